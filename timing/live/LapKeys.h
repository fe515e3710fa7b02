#pragma once

// Lap keys count whatever window of the program has the focus: the race window, a dialog or a box it shows, the
// monitor or another window. An application-wide filter takes them before any widget can swallow them.

#include <QObject>

#include <functional>

namespace timing {

class LapKeyFilter : public QObject {
public:
    struct Acciones {
        std::function<bool(int teclaQt)> esTecla;  // the key counts a lap now (a race runs and a car has it)
        std::function<void(int teclaQt)> contar;   // counts it
    };

    explicit LapKeyFilter(Acciones acciones, QObject *parent = nullptr);

    bool eventFilter(QObject *objeto, QEvent *evento) override;

private:
    Acciones acciones_;
};

}  // namespace timing
