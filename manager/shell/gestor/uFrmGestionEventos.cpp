// The main window's event windows, the event finder and the services the event windows reach.

#include "uFrmGestion.h"

#include "uServiciosCampeonatoGestor.h"

#include "Prompt.h"
#include "Translate.h"
#include "uFrmBuscaEventos.h"
#include "uFrmEvento.h"
#include "uFrmPrueba.h"
#include "uPrueba.h"

#include <QMdiArea>
#include <QMdiSubWindow>

namespace manager {

using platform::Translate;

// The event windows and the event finder reach the main window through the service methods and
// callbacks here, and runs that have taken place are passed back to the event window holding their
// race. Windows are found by walking the MDI area's children, with event ids compared as GUIDs
// rather than as text. Opening needs an open database; an event already on screen is activated,
// not loaded twice.
void TServiciosEventoGestor::AbrirPrueba(int pruebaId) { gestion_.AbrirPrueba(pruebaId, true); }

void TServiciosEventoGestor::AbrirVentanaPrueba(const TPrueba &prueba) { gestion_.AbrirVentanaPrueba(prueba, true, true); }

// The race window is opened or brought forward first, since it is what starts the run; false when
// it could not be opened or did not start it.
bool TServiciosEventoGestor::IniciarCarrera(int pruebaId, int carreraId)
{
    TFrmPrueba *ventana = gestion_.AbrirPrueba(pruebaId, true);
    return ventana && ventana->IniciarCarrera(carreraId);
}

TEntornoListados TServiciosEventoGestor::EntornoListados(QWidget *padre)
{
    return manager::EntornoListados(gestion_, salida_, padre);
}

// Only a finder that is already open is refreshed; none is created for it.
void TServiciosEventoGestor::EventoCerrado()
{
    if (TFrmBuscaEventos *b = gestion_.BuscadorEventos())
        b->Refrescar();
}

TFrmBuscaEventos *TFrmGestion::BuscadorEventos() const
{
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (auto *b = qobject_cast<TFrmBuscaEventos *>(w->widget()))
            return b;
    return nullptr;
}

TFrmBuscaEventos *TFrmGestion::AbrirBuscadorEventos()
{
    if (!datos_ || !datos_->Abierta())
        return nullptr;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (auto *b = qobject_cast<TFrmBuscaEventos *>(w->widget())) {
            mdi_->setActiveSubWindow(w);
            b->Buscar();
            return b;
        }
    auto *buscador = new TFrmBuscaEventos(*datos_);
    buscador->setAttribute(Qt::WA_DeleteOnClose);
    // AbrirEvento passes on what loading throws, so the finder's call runs under ShowingErrors.
    buscador->AbrirEvento = [this](const QString &id) { platform::ShowingErrors([&] { AbrirEvento(id); }); };
    buscador->CerrarEvento = [this](const QString &id) {
        if (TFrmEvento *e = BuscarVentanaEvento(id))
            if (auto *sub = qobject_cast<QMdiSubWindow *>(e->parentWidget()))
                sub->close();
    };
    QMdiSubWindow *sub = mdi_->addSubWindow(buscador);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    buscador->Buscar();
    return buscador;
}

QList<TFrmEvento *> TFrmGestion::VentanasEvento() const
{
    QList<TFrmEvento *> ventanas;
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if (auto *e = qobject_cast<TFrmEvento *>(w->widget()))
            ventanas << e;
    return ventanas;
}

TFrmEvento *TFrmGestion::BuscarVentanaEvento(const QString &eventoId) const
{
    // Parsing makes the same id match with or without braces and in either letter case. Empty or
    // malformed text parses to a null GUID, which matches no window, so AbrirEvento with an empty
    // id goes on to create a new event.
    const QUuid id(eventoId.trimmed());
    for (TFrmEvento *e : VentanasEvento())
        if (!id.isNull() && QUuid(e->EventoId()) == id)
            return e;
    return nullptr;
}

TFrmEvento *TFrmGestion::AbrirEvento(const QString &eventoId)
{
    if (!datos_ || !datos_->Abierta())
        return nullptr;
    if (TFrmEvento *abierta = BuscarVentanaEvento(eventoId)) {
        for (QMdiSubWindow *w : mdi_->subWindowList())
            if (w->widget() == abierta)
                mdi_->setActiveSubWindow(w);
        return abierta;
    }
    auto *ventana = new TFrmEvento(*datos_, serviciosEvento_.get());
    ventana->setAttribute(Qt::WA_DeleteOnClose);
    // Nothing owns the window until addSubWindow, so both a false result and an exception must
    // delete it here; the exception then goes on to the caller.
    try {
        if (eventoId.isEmpty())
            ventana->NuevoEvento(Translate("Nuevo evento"), QDate::currentDate());
        else if (!ventana->AbrirEvento(eventoId)) {
            delete ventana;
            return nullptr;
        }
    } catch (...) {
        delete ventana;
        throw;
    }
    QMdiSubWindow *sub = mdi_->addSubWindow(ventana);
    sub->showMaximized();
    mdi_->setActiveSubWindow(sub);
    ActualizarMenus();
    return ventana;
}

void TFrmGestion::NotificarSerieEvento(int pruebaId, int carreraId, const QDateTime &inicio, const QDateTime &fin)
{
    // Windows come in the order they were created, and the search stops at the first one holding
    // the race: if two do, the later one is not updated. With none open, nothing is done.
    for (TFrmEvento *e : VentanasEvento())
        if (e->ContienePrueba(pruebaId)) {
            e->ActualizarCarrera(carreraId, inicio, fin);
            return;
        }
}

}  // namespace manager
