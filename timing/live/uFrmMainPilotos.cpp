// The drivers window and the search window as the race window uses them: the drivers table, entering drivers
// into the race, finding a car of the race.

#include "uFrmMain.h"

#include "uAjustes.h"
#include "uDBPiloto.h"
#include "uFrmBuscar.h"
#include "InterfacesContador.h"
#include "RaceRecords.h"
#include "RaceWindowTeams.h"
#include "uFrmEquipo.h"
#include "RaceSettings.h"
#include "SqlQuery.h"
#include "uFrmCoche.h"
#include "uFrmEntrenos.h"
#include "PaginaCircuito.h"
#include "uOpciones.h"
#include "uNuevoTransponder.h"
#include "uGlobal.h"

#include <QCheckBox>
#include <QCursor>
#include <QMenu>
#include <QTreeView>
#include <QLineEdit>

namespace timing {

// Ties the drivers, search and car dialogs to the running race by filling their callbacks with
// lambdas, which look up the session when called. A double click or the drivers window's edit
// callback leads to EditarCoche, which sets up a TFrmCoche through PrepararDialogoCoche, stores
// the driver through the global FrmPilotos, then refreshes the car's row and registration. Cars
// are raw pointers, and a driver is meant to hold one car per race, so choosing a driver already
// entered removes and deletes the other car.
void TFrmMain::ConectarVentanaPilotos(TFrmPilotos &pilotos)
{
    // Members added or loaded: the team's window follows its current driver.
    pilotos.Registros().CambiarPiloto = [this](TCoche &equipo, TCoche &miembro) {
        if (ventanasSesion_)
            ListaEquipos().CambiarPiloto(equipo, &miembro);
        else
            equipo.SetPilotoActual(&miembro);
    };
    pilotos.IdsPilotosEnCarrera = [this] {
        QList<int> ids;
        // Cars are not filtered, so the list also carries the zero or negative ids of cars without
        // a stored driver.
        for (const TCoche *c : Configuracion().Coches)
            ids << c->IdPiloto;
        return ids;
    };
    pilotos.PrepararCoche = [this](TCoche &c) {
        AsignarPistaLibre(&c);
        c.AsignarTecla();
    };
    pilotos.AgregarCoche = [this](TCoche *c) {
        AgregarCocheCarrera(c);
        TSesionCarrera &s = Sesion();
        s.Salidas->EnviarResultadosLive(TiempoAMs(LeerTiempoCarrera()), CarreraIniciada(), s.Config.Coches);
    };
    // A driver edited from the drivers window, in the race or not: stored on OK.
    pilotos.EditarCoche = [this](TCoche &c) {
        // The test compares pointers, not driver ids: a separate TCoche with the same IdPiloto
        // counts as outside the race and takes the short path below, with no row or registration
        // update.
        if (Configuracion().Coches.contains(&c))
            return EditarCoche(&c, false);
        TFrmCoche dialogo(this);
        PrepararDialogoCoche(dialogo);
        if (dialogo.CargarDatos(c, !CarreraIniciada(), false) != 1)
            return false;
        dialogo.GuardarDatos(c);
        FrmPilotos->Registros().GuardarPiloto(c);
        return true;
    };
}

void TFrmMain::BtnPilotosClick()
{
    if (!FrmPilotos)
        return;
    FrmPilotos->ChkSoloActivos->setChecked(Ajustes.Carrera.SoloPilotosActivos);
    FrmPilotos->MostrarPilotos();
}

void TFrmMain::Nuevocoches1Click()
{
    if (FrmPilotos)
        FrmPilotos->ElegirPiloto(nullptr, true);
}

void TFrmMain::MostrarBuscar()
{
    if (ListaCoches().isEmpty())
        return;
    // Built on first use and then kept, with this window as parent, so the selection callback is
    // set just once.
    if (!frmBuscar_) {
        frmBuscar_ = new TFrmBuscar(this);
        frmBuscar_->OnSeleccion = [this](int indice) { SeleccionarCocheBuscado(indice); };
    }
    // Set again at each opening, so a reused window searches the current list.
    frmBuscar_->Coches = &ListaCoches();
    frmBuscar_->show();
    frmBuscar_->raise();
    frmBuscar_->ENombre->setFocus();
}

}  // namespace timing

namespace timing {

void TFrmMain::PrepararDialogoCoche(TFrmCoche &dialogo)
{
    // FrmPilotos is used here without a null test, so it must exist before this call; EditarCoche
    // checks it first.
    dialogo.DB = FrmPilotos->DB();
    dialogo.ModoSlot = Ajustes.Contadores.Slot.Activar;
    dialogo.TeclaRapidaEnUso = [this](const TCoche &c, int tecla) { return TeclaRapidaEnUso(&c, tecla); };
    dialogo.GuardarMejorTiempo = [](const TCoche &c) { FrmPilotos->Registros().GuardarMejorTiempo(c); };
    dialogo.CargarMejoresDeCoche = [](TCoche &c) {
        // This hook is optional, hence the test before calling it.
        if (FrmPilotos->Registros().CargarMejoresDeCoche)
            FrmPilotos->Registros().CargarMejoresDeCoche(c);
    };
    dialogo.Leer = [this](const QString &texto) { Sesion().Hablar(texto, 0, true); };
    dialogo.Transponders.vetraActivado = [] { return bool(Ajustes.Contadores.Vetra.Activar); };
    dialogo.Transponders.leer = [this] { return Contadores().DecoderVetra.ReadTransponderId(); };
    dialogo.Transponders.grabar = [this](int id) { return Contadores().DecoderVetra.WriteTransponderId(id); };
    dialogo.Transponders.libre = [] { return FrmPilotos->Registros().TransponderLibre(); };
    dialogo.MostrarEntrenos = [this](TCoche &c) { MostrarEntrenosCoche(*this, c); };
    dialogo.EditarEquipo = [this](TCoche &c) { EditarEquipoCarrera(*this, c); };
    dialogo.GuardarPiloto = [](TCoche &c) { FrmPilotos->Registros().GuardarPiloto(c); };
}

void MostrarEntrenosCoche(TFrmMain &v, const TCoche &coche)
{
    if (!FrmPilotos)
        return;
    const QSqlDatabase db = FrmPilotos->DB();
    TFrmEntrenos ventana(db, &v);
    // The lambdas hold their own copy of db, which in Qt still refers to the same connection;
    // RaceRecords finds it by connection name.
    ventana.RecordCircuito = [db](int piloto, int circuito, QDateTime &fecha, double &tiempo) {
        RaceRecords(db.connectionName()).RecordCircuito(piloto, circuito, fecha, tiempo);
    };
    ventana.VueltasEntrenamiento = [db](int piloto, int circuito) {
        return RaceRecords(db.connectionName()).VueltasEntrenamiento(piloto, circuito);
    };
    TFrmEntrenos::Circuito circuito;
    circuito.id = IdCircuitoActual;
    circuito.nombre = platform::SqlScalar(db, QStringLiteral("SELECT nombre FROM CIRCUITO WHERE circuito_id=:c"),
                                          {{QStringLiteral(":c"), IdCircuitoActual}})
                          .toString();
    if (FrmOpciones)
        circuito.imagen = QPixmap::fromImage(FrmOpciones->PaginaCircuito().Imagen());
    ventana.CargarEntrenosPiloto(coche, circuito);
    ventana.exec();
}

bool TFrmMain::EditarCoche(TCoche *coche, bool teclas)
{
    if (!coche || !FrmPilotos)
        return false;
    TSesionCarrera &s = Sesion();
    const bool enCarrera = Configuracion().Coches.contains(coche);
    // With id -1 there is no driver to edit, so one is picked from the drivers window instead of
    // opening the car dialog. The list is filtered by the car's transponder, except in slot mode,
    // where the filter is empty. Cancelling, or a chosen id of 0 or less, returns false before the
    // car is touched.
    if (coche->IdPiloto == -1) {
        const QString filtro = Ajustes.Contadores.Slot.Activar ? QString() : coche->Transponder;
        if (FrmPilotos->ElegirPilotoTransponder(filtro) != QDialog::Accepted || FrmPilotos->PilotoElegido <= 0)
            return false;
        const int id = FrmPilotos->PilotoElegido;
        // If car A takes driver 12 and car B already has 12, B is removed and deleted before 12 is
        // loaded into A. The loop must stop there, because the list may have changed and otro is
        // no longer valid.
        for (TCoche *otro : Configuracion().Coches)
            if (otro != coche && otro->IdPiloto == id) {
                EliminarCoche(otro);
                delete otro;
                break;
            }
        FrmPilotos->Registros().CargarPiloto(*coche, id);
        Carrera->Filas.ActualizaCoche(coche, true);
        if (s.Config.registration)
            gestor_->RegistrarInscripcionCoche(coche);
        return true;
    }
    TFrmCoche dialogo(this);
    PrepararDialogoCoche(dialogo);
    if (enCarrera) {
        dialogo.PracticaEnMarcha = s.Entrenamiento && CarreraIniciada();
        dialogo.Detectar = [this](TFrmCoche &d, TCoche &c) {
            FrmCocheDetectando = &d;
            Sesion().CocheEsperandoTransponder = &c;
        };
        // The dialog is local, so the pointer to it must not outlive this call. Closing it ends
        // the wait for a transponder, but only if this dialog is still the one detecting.
        connect(&dialogo, &QDialog::finished, this, [this, &dialogo] {
            if (FrmCocheDetectando != &dialogo)
                return;
            FrmCocheDetectando = nullptr;
            Sesion().CocheEsperandoTransponder = nullptr;
        });
    }
    if (dialogo.CargarDatos(*coche, !CarreraIniciada(), teclas) != 1)
        return false;
    // A failed copy is logged and returns false, which skips the database write, the row refresh
    // and the registration.
    try {
        dialogo.GuardarDatos(*coche);
    } catch (const std::exception &e) {
        EscribirLog(coche->Dorsal, QStringLiteral("Exception GuardaCoche(L8317): ") + platform::ExceptionText(e), 4);
        return false;
    }
    // Id -2 is kept out of the drivers table, yet a race car with it still goes through the
    // refresh and registration below.
    if (coche->IdPiloto != -2)
        FrmPilotos->Registros().GuardarPiloto(*coche);
    if (!enCarrera)
        return true;
    Carrera->Filas.ActualizaCoche(coche, true);
    // Registration mode wins over the manager check, so just one of the two branches runs. In the
    // second, the local registration is updated before the change is sent.
    if (s.Config.registration) {
        gestor_->RegistrarInscripcionCoche(coche);
    } else if (s.Config.manager == TConfiguracion::Kolgest) {
        FrmPilotos->Registros().UpdateTxRegistration_CM(coche);
        gestor_->EnviarActualizacionInscripcion(coche);
    }
    ActualizarClasificacion();
    return true;
}

void TFrmMain::LVCochesDblClick()
{
    TCoche *c = CocheSeleccionado();
    if (!c)
        return;
    const TSesionCarrera &s = Sesion();
    // Covers 0 and the negative ids. The menu is prepared by hand first, then opened at the cursor
    // in place of any dialog.
    if (c->IdPiloto <= 0 && s.Config.manager == TConfiguracion::Kolgest && !s.Config.registration) {
        PopupMenu1Popup();
        PopupMenu1->popup(QCursor::pos());
        return;
    }
    if (c->IdPiloto == 0) {
        const int r = PreguntarTransponderNuevo(this);
        // Answer 6 links the transponder to a driver, 7 opens the car dialog, and any other answer
        // leaves the car as it is.
        if (r == 6) {
            if (FrmPilotos->AsociarTransponder(*c)) {
                // Runs after the link because it compares with the id c has now; as in
                // EditarCoche, the other car with that driver is dropped.
                for (TCoche *otro : Configuracion().Coches)
                    if (otro != c && otro->IdPiloto == c->IdPiloto) {
                        EliminarCoche(otro);
                        delete otro;
                        break;
                    }
                Carrera->Filas.ActualizaCoche(c, true);
            }
        } else if (r == 7) {
            EditarCoche(c, true);
        }
    } else {
        EditarCoche(c, true);
    }
    LVCoches->viewport()->update();
}

}  // namespace timing
