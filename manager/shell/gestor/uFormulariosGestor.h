#pragma once

// The forms that the manager's start-up creates and that later work fills: each is a dialog of its name,
// created in its place and never shown until it has its contents.

#include <QDialog>

namespace manager {

class TFormularioPendiente : public QDialog {
    Q_OBJECT
public:
    TFormularioPendiente(const QString &nombre, const QString &titulo, QWidget *parent);
};

#define KOLGEST_FORMULARIO_PENDIENTE(Clase, Titulo)                                                                  \
    class Clase : public TFormularioPendiente {                                                                      \
    public:                                                                                                          \
        explicit Clase(QWidget *parent = nullptr) : TFormularioPendiente(QStringLiteral(#Clase).mid(1), Titulo, parent) {} \
    };

// Entry and car dialog, transponder pool, track simulator options, progress of archives, properties of a run of an
// event. (The results web account window comes from the program, see ProgramaGestor::Opciones.) (The speech settings are TFrmSAPI5 of uSAPI5.h.)
KOLGEST_FORMULARIO_PENDIENTE(TFrmCoche, QStringLiteral("Piloto"))
KOLGEST_FORMULARIO_PENDIENTE(TFrmTransponders, QStringLiteral("Transponders disponibles"))
KOLGEST_FORMULARIO_PENDIENTE(TFrmTrackOptions, QStringLiteral("Track"))
KOLGEST_FORMULARIO_PENDIENTE(TFrmProgreso, QStringLiteral("Progreso"))
KOLGEST_FORMULARIO_PENDIENTE(TFrmEventRound, QStringLiteral("Carrera"))

#undef KOLGEST_FORMULARIO_PENDIENTE

}  // namespace manager
