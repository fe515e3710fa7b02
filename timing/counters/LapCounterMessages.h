#pragma once

// The window messages of the lap counters and the object that receives them on the UI thread.

#include "WindowMessages.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <mutex>
#include <optional>

namespace timing {

// Slot lanes: WParam ms since the sampler started, LParam lane index << 16 | state (1 on, 0 off).
inline constexpr unsigned WM_SLOT_LANE = 0x500;
// The sampler's statistics when it ends: WParam ms it ran, LParam number of complete scans.
inline constexpr unsigned WM_SLOT_STATS = 0x501;
// A Kyosho passing waits in the mailbox (TBuzonVueltas); WParam and LParam 0.
inline constexpr unsigned WM_DECODER_LAP = 0x2400;
// The Kyosho reader acknowledged the clock reset.
inline constexpr unsigned WM_DECODER_START = 0x2401;

// One Kyosho passing, handed from the serial reader thread to the UI thread. The time is the decoder's: the paused
// time is subtracted on the UI thread, which owns the race clock.
struct TThreadLapData {
    QString Tag = QStringLiteral("A");
    QString Transponder;
    qint32 TimeMs = 0;
    qint32 Hits = 0;
    qint32 Level = 0;
    qint32 Battery = 0;
    qint32 TagValue = 0;
};

// Passings waiting for the UI thread, oldest first. Filled by a reader thread, emptied by the UI thread.
class TBuzonVueltas {
public:
    void Poner(TThreadLapData dato);
    std::optional<TThreadLapData> Tomar();
    std::size_t Pendientes() const;

private:
    mutable std::mutex mutex_;
    std::deque<TThreadLapData> datos_;
};

// The window handle the detectors, the lane sampler and the Kyosho reader post to. It lives on the UI thread; the
// handler answers the messages it knows (true) and everything else goes on to `Reenviar` (the race window), so
// that the clock's own messages (started, clock, stopped) reach it.
class TReceptorMensajes : public QObject, public platform::WindowMessageHandler {
    Q_OBJECT
public:
    using Manejador = std::function<bool(unsigned message, platform::WPARAM, platform::LPARAM)>;

    explicit TReceptorMensajes(QObject *parent = nullptr) : QObject(parent) {}

    Manejador manejador;
    QObject *Reenviar = nullptr;

    platform::LRESULT windowMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM lParam) override;

    // Runs `accion` on this object's thread: at once when called there, else queued.
    void EnHiloVentana(std::function<void()> accion);

protected:
    bool event(QEvent *event) override;
};

}  // namespace timing
