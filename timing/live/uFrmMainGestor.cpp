// The race window's side of the manager: the pipe, the runs it hands over and the saving of results.

#include "uFrmMain.h"

#include "ManagerServices.h"

#include <QAction>

namespace timing {

void TFrmMain::CrearGestor()
{
    serviciosGestor_ = std::make_shared<ManagerServices>(*this);
    AsignarServicios(serviciosGestor_.get(), visores_);
    // The race data's link to the window was made with the do-nothing manager, and a link keeps the manager it
    // was made with: the next race definition makes it again with this one (until then the race data goes
    // without, which it allows).
    enlaceVentana_.reset();
    Configuracion().Servicios.ventana = nullptr;
    if (auto *abrir = findChild<QAction *>(QStringLiteral("BtnAbrirCarrera")))
        connect(abrir, &QAction::triggered, this, &TFrmMain::BtnAbrirCarreraClick);
    if (auto *guardar = findChild<QAction *>(QStringLiteral("BtnGuardar")))
        connect(guardar, &QAction::triggered, this, &TFrmMain::BtnGrabarClick);
}

ManagerServices &TFrmMain::ServiciosGestor() const { return *serviciosGestor_; }

void TFrmMain::BtnAbrirCarreraClick() { serviciosGestor_->BtnAbrirCarreraClick(); }

void TFrmMain::BtnGrabarClick() { serviciosGestor_->BtnGrabarClick(); }

bool TFrmMain::GuardarResultados() { return serviciosGestor_->Guardado().GuardarResultados(); }

void TFrmMain::EnviarMensajeGestor(const QString &texto) { serviciosGestor_->Canal().EnviarMensajeGestor(texto); }

void TFrmMain::EnviarActualizacion() { serviciosGestor_->Canal().EnviarActualizacion(); }

}  // namespace timing
