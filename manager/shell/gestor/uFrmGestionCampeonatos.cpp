// The main window's championship windows, the scoring tables and the folder command.

#include "uFrmGestion.h"

#include "uServiciosCampeonatoGestor.h"

#include "Prompt.h"
#include "uFormCampeonato.h"
#include "uFrmBuscaCampeonato.h"
#include "uFrmBuscaCarreras.h"
#include "uFrmPrueba.h"
#include "uFrmPuntos.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>

namespace manager {

// Each request looks through the MDI area's sub-window list instead of keeping pointers to the
// windows, so a closed window leaves nothing stale behind. The opening methods give null unless
// the database is open, bring forward a matching child if there is one, and otherwise create a
// window that deletes itself on close, add it to the area and activate it. The service methods
// pass what a championship window asks for on to the main window, which owns the windows and the
// callbacks.
void TServiciosCampeonatoGestor::AbrirVentanaPrueba(const TPrueba &prueba, bool ocultarPaginas)
{
    gestion_.AbrirVentanaPrueba(prueba, true, ocultarPaginas);
}

// The list is a copy, so closing a window inside the loop does not disturb it. The result of
// close() is not looked at: a window that refuses stays open and the caller is not told.
void TServiciosCampeonatoGestor::CerrarVentanaPrueba(int pruebaId)
{
    for (QMdiSubWindow *w : gestion_.Mdi()->subWindowList()) {
        auto *p = qobject_cast<TFrmPrueba *>(w->widget());
        if (p && p->PruebaId() == pruebaId)
            w->close();
    }
}

void TServiciosCampeonatoGestor::RefrescarBuscador()
{
    if (TFrmBuscaCampeonato *b = gestion_.BuscadorCampeonatos())
        b->Refrescar();
}

int TServiciosCampeonatoGestor::ElegirCampeonato(QWidget *padre)
{
    // With no data module assigned the chooser is not shown and the answer is 0.
    return gestion_.Datos() ? TFrmBuscaCampeonato::Elegir(*gestion_.Datos(), padre) : 0;
}

TEnvioWebCampeonato &TServiciosCampeonatoGestor::EnvioWeb() { return gestion_.EnvioWeb(); }

void TServiciosCampeonatoGestor::AbrirCarpeta(const QString &carpeta)
{
    // Calling an empty std::function throws, so the callback is tested first; without one the
    // request does nothing.
    if (gestion_.AbrirEnSistema)
        gestion_.AbrirEnSistema(carpeta);
}

TEntornoListados TServiciosCampeonatoGestor::EntornoListados(QWidget *padre)
{
    return manager::EntornoListados(gestion_, salida_, padre);
}

void TFrmGestion::AsignarEnvioWeb(std::unique_ptr<TEnvioWebCampeonato> envio)
{
    // Null becomes a base object, which keeps EnvioWeb() free to dereference the pointer. The
    // former object is destroyed here, so a reference obtained earlier must not be kept across
    // this call.
    envioWeb_ = envio ? std::move(envio) : std::make_unique<TEnvioWebCampeonato>();
}

QList<TFrmCampeonato *> TFrmGestion::VentanasCampeonato() const
{
    QList<TFrmCampeonato *> ventanas;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (auto *c = qobject_cast<TFrmCampeonato *>(w->widget()))
            ventanas << c;
    return ventanas;
}

TFrmCampeonato *TFrmGestion::VentanaCampeonatoActiva() const
{
    QMdiSubWindow *w = mdi_->activeSubWindow();
    // Null covers both no active child and an active child of another kind, so callers need one
    // test only.
    return w ? qobject_cast<TFrmCampeonato *>(w->widget()) : nullptr;
}

TFrmCampeonato *TFrmGestion::AbrirCampeonato(int campeonatoId)
{
    if (!datos_ || !datos_->Abierta())
        return nullptr;
    // Id 0 skips the search: two calls with 0 give two new championship windows, while two calls
    // with 7 give the same one.
    if (campeonatoId > 0)
        for (QMdiSubWindow *w : mdi_->subWindowList()) {
            auto *c = qobject_cast<TFrmCampeonato *>(w->widget());
            if (c && c->CampeonatoId() == campeonatoId) {
                mdi_->setActiveSubWindow(w);
                return c;
            }
        }
    auto *ventana = new TFrmCampeonato(*datos_, serviciosCampeonato_.get());
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // Loading comes before the window joins the MDI area, so a failed load shows nothing and a
    // plain delete is enough.
    if (!ventana->Abrir(campeonatoId)) {
        delete ventana;
        return nullptr;
    }
    QMdiSubWindow *sub = mdi_->addSubWindow(ventana);
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    ActualizarMenus();
    return ventana;
}

TFrmBuscaCampeonato *TFrmGestion::BuscadorCampeonatos() const
{
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (auto *b = qobject_cast<TFrmBuscaCampeonato *>(w->widget()))
            return b;
    return nullptr;
}

TFrmBuscaCampeonato *TFrmGestion::AbrirBuscadorCampeonatos()
{
    if (!datos_ || !datos_->Abierta())
        return nullptr;
    if (TFrmBuscaCampeonato *b = BuscadorCampeonatos()) {
        for (QMdiSubWindow *w : mdi_->subWindowList())
            if (w->widget() == b)
                mdi_->setActiveSubWindow(w);
        // An open finder searches again, so its list follows the data of now.
        b->Buscar();
        return b;
    }
    auto *buscador = new TFrmBuscaCampeonato(*datos_);
    buscador->setAttribute(Qt::WA_DeleteOnClose);
    buscador->AbrirCampeonato = [this](int id) { AbrirCampeonato(id); };
    QMdiSubWindow *sub = mdi_->addSubWindow(buscador);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    buscador->Buscar();
    return buscador;
}

TFrmBuscaCarreras *TFrmGestion::AbrirBuscadorCarreras()
{
    if (!datos_ || !datos_->Abierta())
        return nullptr;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (auto *b = qobject_cast<TFrmBuscaCarreras *>(w->widget())) {
            mdi_->setActiveSubWindow(w);
            b->Buscar();
            return b;
        }
    auto *buscador = new TFrmBuscaCarreras(*datos_);
    buscador->setAttribute(Qt::WA_DeleteOnClose);
    buscador->AbrirPrueba = [this](int id) { AbrirPrueba(id, true); };
    // A temporary service object will do, as CerrarVentanaPrueba uses only its reference to the
    // main window.
    buscador->CerrarPrueba = [this](int id) { TServiciosCampeonatoGestor(*this).CerrarVentanaPrueba(id); };
    QMdiSubWindow *sub = mdi_->addSubWindow(buscador);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    buscador->Buscar();
    return buscador;
}

void TFrmGestion::MostrarPuntuaciones()
{
    if (!datos_ || !datos_->Abierta())
        return;
    TFrmPuntos puntos(*datos_, this);
    puntos.exec();
}

void TFrmGestion::AbrirCarpetaActiva()
{
    QString carpeta;
    // The championship window opens its folder itself; only a race's path is fetched here, and it
    // stays empty when neither kind is active.
    if (TFrmCampeonato *c = VentanaCampeonatoActiva()) {
        c->AbrirCarpeta();
        return;
    }
    if (TFrmPrueba *p = VentanaPruebaActiva())
        carpeta = p->RutaCarpetaPrueba(true);
    if (!carpeta.isEmpty() && AbrirEnSistema)
        AbrirEnSistema(carpeta);
}

}  // namespace manager
