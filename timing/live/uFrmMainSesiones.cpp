// The practice session windows and the team windows as the race window keeps them: the sessions panel, its
// toolbar button, "&Mostrar sesiones", and the team windows that follow the race's team cars.

#include "uFrmMain.h"

#include "RaceControl.h"
#include "uFrmEquipo.h"
#include "uFrmPanelSesiones.h"
#include "uFrmSesiones.h"

#include <QAction>

namespace timing {

struct VentanasSesion {
    // The panel is a window of its own, not owned by the race window; the lists go before it.
    std::unique_ptr<TFrmPanelSesiones> panel;
    std::unique_ptr<TListaSesiones> sesiones;
    std::unique_ptr<TListaEquipos> equipos;

    ~VentanasSesion()
    {
        if (VentanasEquipo == equipos.get())
            VentanasEquipo = nullptr;
        equipos.reset();
        sesiones.reset();
    }
};

void TFrmMain::CrearPanelSesiones()
{
    auto *v = new VentanasSesion;
    ventanasSesion_ = {v, [](VentanasSesion *p) { delete p; }};
    v->panel = std::make_unique<TFrmPanelSesiones>();
    v->panel->BotonPulsado = [this](bool pulsado) {
        if (BtnPanelSesiones)
            BtnPanelSesiones->setChecked(pulsado);
    };
    v->sesiones = std::make_unique<TListaSesiones>(v->panel.get(), [this] { return VueltasSesion().Generacion(); });
    v->equipos = std::make_unique<TListaEquipos>(v->panel.get(), [this]() -> const TCoche * {
        return Carrera ? Sesion().CocheVueltaRapida : nullptr;
    });
    VentanasEquipo = v->equipos.get();
}

TFrmPanelSesiones *TFrmMain::PanelSesiones() const { return ventanasSesion_ ? ventanasSesion_->panel.get() : nullptr; }

TListaSesiones &TFrmMain::ListaSesiones() { return *ventanasSesion_->sesiones; }

TListaEquipos &TFrmMain::ListaEquipos() { return *ventanasSesion_->equipos; }

void TFrmMain::BtnPanelSesionesClick()
{
    TFrmPanelSesiones *panel = PanelSesiones();
    if (!panel)
        return;
    if (panel->isVisible())
        panel->close();
    else
        panel->show();
    BtnPanelSesiones->setChecked(panel->isVisible());
}

void TFrmMain::Mostrarsesiones1Click()
{
    TCoche *c = CocheSeleccionado();
    if (!c || !ventanasSesion_)
        return;
    if (TFrmSesiones *v = ListaSesiones().BuscarSesion(*c)) {
        v->showNormal();
        v->Acoplar(true);
        v->raise();
    }
    BtnPanelSesiones->setChecked(true);
    PanelSesiones()->show();
}

void TFrmMain::SincronizarEquipos()
{
    if (!ventanasSesion_)
        return;
    TListaEquipos &equipos = ListaEquipos();
    const TListaCoches &coches = Configuracion().Coches;
    for (qsizetype i = equipos.Count() - 1; i >= 0; --i)
        if (TFrmEquipo *w = equipos[i]; w && !coches.contains(w->Coche()))
            equipos.EliminarEquipo(*w->Coche());
    for (TCoche *c : coches)
        if (c->EsEquipo)
            equipos.CrearEquipo(*c);
}

void TFrmMain::QuitarVentanasCoche(const TCoche &coche)
{
    if (!ventanasSesion_)
        return;
    ListaSesiones().EliminarSesion(coche);
    ListaEquipos().EliminarEquipo(coche);
}

}  // namespace timing
