// The practice session windows and the team windows as the race window keeps them: the sessions panel, its
// toolbar button, "&Mostrar sesiones", and the team windows that follow the race's team cars.

#include "uFrmMain.h"

#include "Prompt.h"
#include "RaceControl.h"
#include "RaceWindowTeams.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "uDBPiloto.h"
#include "uFrmCoche.h"
#include "uFrmEditaEquipo.h"
#include "uFrmEquipo.h"
#include "uFrmPanelSesiones.h"
#include "uFrmSesiones.h"

#include <QAction>

namespace timing {

// Both lists are built with a plain pointer to the panel, so the panel has to be there before them
// and has to go after them. Declaring it first gives that order for construction and for the
// members' own destruction.
struct VentanasSesion {
    // The panel is a window of its own, not owned by the race window; the lists go before it.
    std::unique_ptr<TFrmPanelSesiones> panel;
    std::unique_ptr<TListaSesiones> sesiones;
    std::unique_ptr<TListaEquipos> equipos;

    // The two resets fix the order: team windows, session windows, then the panel when the members
    // are destroyed.
    ~VentanasSesion()
    {
        // The global pointer is cleared only while it still points at this list, so a list that
        // has taken its place stays reachable. This must come before the reset, or the pointer
        // would dangle.
        if (VentanasEquipo == equipos.get())
            VentanasEquipo = nullptr;
        equipos.reset();
        sesiones.reset();
    }
};

void TFrmMain::CrearPanelSesiones()
{
    auto *v = new VentanasSesion;
    // The deleter is made here, where the struct is complete; code that sees only its declaration
    // can then still destroy the holder.
    ventanasSesion_ = {v, [](VentanasSesion *p) { delete p; }};
    v->panel = std::make_unique<TFrmPanelSesiones>();
    v->panel->BotonPulsado = [this](bool pulsado) {
        if (BtnPanelSesiones)
            BtnPanelSesiones->setChecked(pulsado);
    };
    // The lambda asks for the lap store at each call instead of keeping a reference, so the
    // generation it returns is the current one.
    v->sesiones = std::make_unique<TListaSesiones>(v->panel.get(), [this] { return VueltasSesion().Generacion(); });
    // Answers null while there is no race control, and otherwise the car that holds the fastest
    // lap at the moment of the call.
    v->equipos = std::make_unique<TListaEquipos>(v->panel.get(), [this]() -> const TCoche * {
        return Carrera ? Sesion().CocheVueltaRapida : nullptr;
    });
    VentanasEquipo = v->equipos.get();
}

// Null until CrearPanelSesiones has run. The two list accessors below dereference without a test,
// so they may be called only after it.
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
    // The button takes the panel's real state, not the click's: if the panel refuses to close, it
    // is still visible and the button stays pressed.
    BtnPanelSesiones->setChecked(panel->isVisible());
}

void TFrmMain::SesionesEntrenamiento1Click()
{
    if (const TCoche *c = CocheSeleccionado())
        MostrarEntrenosCoche(*this, *c);
}

// Without a selected car nothing happens. A car that has no session window still gets the panel
// opened.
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

// Makes the team windows match the race's car list: windows of cars that left go first, then each
// team car is passed to CrearEquipo, including those that already had a window.
void TFrmMain::SincronizarEquipos()
{
    if (!ventanasSesion_)
        return;
    TListaEquipos &equipos = ListaEquipos();
    const TListaCoches &coches = Configuracion().Coches;
    // Goes backwards because removing a window shortens the list; the indices still to visit stay
    // valid. A car counts as gone when its pointer is not in the list, and since it is then
    // dereferenced, it must not be deleted before this has run.
    for (qsizetype i = equipos.Count() - 1; i >= 0; --i)
        if (TFrmEquipo *w = equipos[i]; w && !coches.contains(w->Coche()))
            equipos.EliminarEquipo(*w->Coche());
    for (TCoche *c : coches)
        if (c->EsEquipo)
            equipos.CrearEquipo(*c);
}

// Must run while the car still exists, as both lists look it up by reference.
void TFrmMain::QuitarVentanasCoche(const TCoche &coche)
{
    if (!ventanasSesion_)
        return;
    ListaSesiones().EliminarSesion(coche);
    ListaEquipos().EliminarEquipo(coche);
}

namespace {

// The team editor's adds go through the drivers window in team mode.
class EditorEquipoVentana : public IEditorEquipo {
public:
    EditorEquipoVentana(TCoche &equipo, manager::TFrmEditaEquipo &ventana) : equipo_(equipo), ventana_(ventana) {}
    TCoche &Equipo() override { return equipo_; }
    // Adds nothing to the team itself. The window is only refreshed, so the member must already be
    // in Miembros, from which Filas builds the rows.
    void AgregarMiembro(TCoche &) override { ventana_.Refrescar(); }

private:
    TCoche &equipo_;
    manager::TFrmEditaEquipo &ventana_;
};

}  // namespace

// Runs the team editor as a modal dialog. Its callbacks hold references to the locals here, which
// works because exec returns before any of them is destroyed. Each change is written to the
// database and to the live team at once, so closing the dialog undoes nothing.
void EditarEquipoCarrera(TFrmMain &v, TCoche &equipo)
{
    if (!FrmPilotos || !equipo.EsEquipo)
        return;
    manager::TFrmEditaEquipo ventana(&v);
    ventana.setWindowTitle(equipo.Nombre);
    const QSqlDatabase db = FrmPilotos->DB();
    // Rows follow the order of Miembros, one for one. The index the window hands to Editar,
    // Eliminar and Activar is therefore used directly as an index into Miembros.
    ventana.Filas = [&equipo] {
        QList<manager::FilaMiembroEquipo> filas;
        for (const TCoche *m : equipo.Miembros)
            filas << manager::FilaMiembroEquipo{m->Nombre, m->Transponder, m == equipo.PilotoActual};
        return filas;
    };
    EditorEquipoVentana editor(equipo, ventana);
    // Members are picked in a drivers window of the editor's own: the program's one may be open below.
    std::unique_ptr<TFrmPilotos> eleccion;
    // The drivers window is made at the first add and reused for later ones. It is given a pointer
    // to the editor, so it is declared after it and destroyed before it.
    ventana.Agregar = [&v, &editor, &equipo, &eleccion] {
        if (!eleccion)
            eleccion = v.CrearVentanaPilotosEquipo(equipo);
        if (eleccion)
            eleccion->ElegirPiloto(&editor, false);
    };
    ventana.Editar = [&v, &equipo, db](int i) {
        TCoche &m = *equipo.Miembros[i];
        TFrmCoche dialogo(&v);
        v.PrepararDialogoCoche(dialogo);
        if (dialogo.CargarDatos(m, !v.CarreraIniciada(), true) != 1)
            return false;
        // The dialog's values go into the member first, because both the driver record and the
        // team row below are written from that object. The transponder is also stored in the row
        // that links this team with this member.
        dialogo.GuardarDatos(m);
        FrmPilotos->Registros().GuardarPiloto(m);
        platform::SqlExec(db, QStringLiteral("UPDATE PILOTO_EQUIPO SET transponder=:tx WHERE id_equipo=:e AND "
                                             "id_miembro=:m"),
                          {{QStringLiteral(":tx"), m.Transponder}, {QStringLiteral(":e"), equipo.IdPiloto},
                           {QStringLiteral(":m"), m.IdPiloto}});
        // The current driver is announced again although it is the same object, since its data
        // have just changed.
        if (&m == equipo.PilotoActual)
            v.ListaEquipos().CambiarPiloto(equipo, &m);
        return true;
    };
    ventana.Eliminar = [&v, &equipo, db](int i) {
        TCoche *m = equipo.Miembros[i];
        // Laps of the session point at the member who drove them.
        if (m->Vueltas > 0) {
            platform::ShowError(platform::Tr("El piloto tiene vueltas en esta sesión"));
            return false;
        }
        if (!platform::AskYesNo(platform::Tr("¿Eliminar a %1 del equipo?").arg(m->Nombre)))
            return false;
        // Only the link between team and member is deleted, not the driver's own record.
        platform::SqlExec(db, QStringLiteral("DELETE FROM PILOTO_EQUIPO WHERE id_equipo=:e AND id_miembro=:m"),
                          {{QStringLiteral(":e"), equipo.IdPiloto}, {QStringLiteral(":m"), m->IdPiloto}});
        equipo.Miembros.removeAt(i);
        // The member has already left the list, so first() is one of those who remain. With A and
        // B in the team and A driving, removing A makes B the driver; removing the last member
        // leaves null.
        if (equipo.PilotoActual == m)
            v.ListaEquipos().CambiarPiloto(equipo, equipo.Miembros.isEmpty() ? nullptr : equipo.Miembros.first());
        if (TFrmEquipo *w = v.ListaEquipos().BuscarEquipo(equipo))
            w->Refrescar();
        // Freed last, after the current driver has been changed and the team window refreshed, as
        // both steps may still look at the old member.
        delete m;
        return true;
    };
    ventana.Activar = [&v, &equipo](int i) { v.ListaEquipos().CambiarPiloto(equipo, equipo.Miembros[i]); };
    ventana.exec();
    // The dialog runs an event loop, so the team may have left the race meanwhile. Only its
    // address is compared here; the object is used again only if it is still listed.
    if (!v.Configuracion().Coches.contains(&equipo))
        return;
    v.ListaEquipos().MostrarEquipo(equipo);
    v.Carrera->Filas.ActualizaCoche(&equipo, true);
}

}  // namespace timing
