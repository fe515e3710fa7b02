// The race window's side of the manager: the pipe, the runs it hands over and the saving of results.

#include "uFrmMain.h"

#include "ManagerServices.h"
#include "RaceControl.h"
#include "RaceStoreWindow.h"

#include <QAction>

namespace timing {

// Needs Carrera, so it follows CrearCarrera. The services come first because the store is built
// with a reference to them, and race control then gets a plain pointer to the store, which the
// window keeps alive.
void TFrmMain::CrearGestor()
{
    serviciosGestor_ = std::make_shared<ManagerServices>(*this);
    AsignarServicios(serviciosGestor_.get(), visores_);
    almacen_ = std::make_shared<RaceStoreWindow>(*this, *serviciosGestor_);
    Carrera->S.Almacen = almacen_.get();
    // The toolbar actions are found by object name; if one is absent its connection is simply left
    // out.
    if (auto *abrir = findChild<QAction *>(QStringLiteral("BtnAbrirCarrera")))
        connect(abrir, &QAction::triggered, this, &TFrmMain::BtnAbrirCarreraClick);
    if (auto *guardar = findChild<QAction *>(QStringLiteral("BtnGuardar")))
        connect(guardar, &QAction::triggered, this, &TFrmMain::BtnGrabarClick);
}

// The services are used without a null test here and in the methods below, so CrearGestor must
// have run.
ManagerServices &TFrmMain::ServiciosGestor() const { return *serviciosGestor_; }

void TFrmMain::BtnAbrirCarreraClick() { serviciosGestor_->BtnAbrirCarreraClick(); }

void TFrmMain::BtnGrabarClick() { serviciosGestor_->BtnGrabarClick(); }

bool TFrmMain::GuardarResultados() { return serviciosGestor_->Guardado().GuardarResultados(); }

void TFrmMain::EnviarMensajeGestor(const QString &texto) { serviciosGestor_->Canal().EnviarMensajeGestor(texto); }

void TFrmMain::EnviarActualizacion() { serviciosGestor_->Canal().EnviarActualizacion(); }

}  // namespace timing
