#pragma once

// Work that follows the screen: done once a frame for any number of requests, and left for when a widget has room
// on the screen.

#include <QTimer>

#include <functional>

class QObject;
class QWidget;

namespace platform {

// Calls an action at the next frame of the screen, once for any number of requests before it.
class SiguienteFrame {
public:
    static constexpr int IntervaloMs = 40;  // 25 frames a second

    explicit SiguienteFrame(std::function<void()> accion);
    SiguienteFrame(const SiguienteFrame &) = delete;
    SiguienteFrame &operator=(const SiguienteFrame &) = delete;

    void Pedir();
    // The frame is done or forgotten: a request after it asks for another.
    void Cancelar() { timer_.stop(); }
    bool Pendiente() const { return timer_.isActive(); }
    void SetIntervalo(int ms) { timer_.setInterval(ms); }

private:
    QTimer timer_;
};

// Whether a widget has room on the screen: shown, and neither its width nor its height nothing (a pane closed to
// nothing).
bool ConSitio(const QWidget *widget);

// Calls `accion` on the next turn of the event loop each time `widget` is shown or resized with room, while
// `contexto` lives: what waited for room is done then.
void AlTenerSitio(QWidget *widget, QObject *contexto, std::function<void()> accion);

}  // namespace platform
