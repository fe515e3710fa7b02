#pragma once

// Work that follows the screen: done once a frame for any number of requests, and left for when a widget has room
// on the screen.

#include <QTimer>

#include <functional>
#include <memory>

class QObject;
class QWidget;

namespace platform {

// Calls an action at the next frame of the screen, once for any number of requests before it. Every request of
// the default interval made on the GUI thread waits for one shared frame, so that what changed is done, and painted,
// in one turn of the event loop.
class SiguienteFrame {
public:
    static constexpr int IntervaloMs = 40;  // 25 frames a second

    explicit SiguienteFrame(std::function<void()> accion);
    ~SiguienteFrame();
    SiguienteFrame(const SiguienteFrame &) = delete;
    SiguienteFrame &operator=(const SiguienteFrame &) = delete;

    void Pedir();
    // The frame is done or forgotten: a request after it asks for another.
    void Cancelar();
    bool Pendiente() const;
    // Another interval than the screen's: the action keeps a timer of its own.
    void SetIntervalo(int ms);

private:
    friend class RelojFrames;
    std::function<void()> accion_;
    bool pendiente_ = false;           // waiting for the shared frame
    std::unique_ptr<QTimer> propio_;  // a timer of its own, for another interval or thread
};

// Whether a widget has room on the screen: shown, and neither its width nor its height nothing (a pane closed to
// nothing).
bool ConSitio(const QWidget *widget);

// Calls `accion` on the next turn of the event loop each time `widget` is shown or resized with room, while
// `contexto` lives: what waited for room is done then.
void AlTenerSitio(QWidget *widget, QObject *contexto, std::function<void()> accion);

}  // namespace platform
