// The main window's entries of the driver register: the register child window, the organisation's transponders,
// the class editor, and the race meeting windows' register picker and entry dialog.

#include "uFrmGestion.h"

#include "ResultadosPrueba.h"
#include "uClases.h"
#include "VentanaPilotos.h"
#include "uFrmClases.h"
#include "DialogoPiloto.h"
#include "uEquipoGestor.h"
#include "uFrmImportarPilotos.h"
#include "uFrmPrueba.h"
#include "uFrmTransponders.h"
#include "uPrueba.h"
#include "uServiciosPruebaGestor.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTextEdit>
#include <QTimer>

namespace manager {

// Keeps at most one register among the child windows. An open one is reused and searched again,
// otherwise one is built, and both paths then clear the report, restore the check box and move the
// focus to the search field.
void TFrmGestion::MostrarRegistroPilotos()
{
    if (!datos_ || !datos_->Abierta())
        return;
    TFrmPilotos *registro = nullptr;
    QMdiSubWindow *sub = nullptr;
    // The cast gives null for a child window of another kind, so after a loop without a match
    // registro is null and sub is unset until the branch below fills both.
    for (QMdiSubWindow *w : mdi_->subWindowList())
        if ((registro = qobject_cast<TFrmPilotos *>(w->widget()))) {
            sub = w;
            break;
        }
    if (!registro) {
        registro = new TFrmPilotos(*datos_);
        // The frame and its widget are both deleted on close, so a closed register is gone from
        // the window list and the next call builds a new one.
        registro->setAttribute(Qt::WA_DeleteOnClose);
        // The choice is kept in the main window, so it outlives this child window and can be put
        // back into the next one's check box.
        registro->SoloActivosCambiado = [this](bool marcado) { SoloPilotosActivos = marcado; };
        sub = mdi_->addSubWindow(registro);
        sub->setAttribute(Qt::WA_DeleteOnClose);
        sub->resize(mdi_->viewport()->size() * 0.8);
    } else {
        // Other windows (the race windows' picker and dialogs, the import) write drivers too.
        registro->Buscar();
    }
    registro->Informe->clear();
    registro->ChkSoloActivos->setChecked(SoloPilotosActivos);
    sub->show();
    mdi_->setActiveSubWindow(sub);
    registro->EBuscar->setFocus();
}

// Runs an already existing dialog modally; without one the call does nothing.
void TFrmGestion::MostrarTranspondersDisponibles()
{
    if (FrmTransponders)
        FrmTransponders->exec();
}

void TFrmGestion::MostrarClases()
{
    if (!datos_ || !datos_->Abierta())
        return;
    // The editor lives on the stack and exec() blocks until it closes, so *datos_ has to stay
    // valid for that whole time.
    TFrmClases ventana(*datos_, this);
    ventana.exec();
}

// ---------------------------------------------------------------------------------------------------------------
// The race meeting windows' entries

TServiciosPruebaGestor::TServiciosPruebaGestor(TFrmGestion &gestion) : gestion_(gestion), salida_(gestion) {}
// Defined in this file because PilotoDeInscripcion is a complete type here, which deleting the
// object held by pilotoPendiente_ requires.
TServiciosPruebaGestor::~TServiciosPruebaGestor() = default;


// Returns true once at least one choice was made in the picker. The free function of the same name
// does the work; its manager:: qualifier keeps the call from resolving to this method.
bool TServiciosPruebaGestor::InscribirPilotos(TPrueba &prueba)
{
    if (!Disponible(TServicioPrueba::InscribirPilotos))
        return false;
    // The callback holds this local by reference, so it must not run after this method has
    // returned.
    bool inscritos = false;
    TFrmGestion &g = gestion_;
    const int id = prueba.prueba_id;
    // Each choice shows at once in the race's window; the window reloads once more when the picker closes.
    manager::InscribirPilotos(&g, *g.Datos(), prueba, [&g, &inscritos, id] {
        inscritos = true;
        for (TFrmPrueba *v : g.VentanasPrueba())
            if (v->PruebaId() == id)
                v->CargarInscripciones();
    });
    return inscritos;
}

// Loads the driver, lets the user edit it and saves it. False means that the data is closed, the
// driver could not be loaded or the dialog was not accepted; nothing is saved in these cases.
bool TServiciosPruebaGestor::EditarPiloto(int pilotoId)
{
    TDatos *datos = gestion_.Datos();
    if (!datos || !datos->Abierta())
        return false;
    uFrmCoche::TCoche coche;
    if (!coche.Cargar(datos->DB(), pilotoId))
        return false;
    std::unique_ptr<TFrmCoche> propio;
    // The shared dialog is preferred. Without it a temporary one is built and connected, and
    // propio destroys it on every way out.
    TFrmCoche *dialogo = FrmCoche;
    if (!dialogo) {
        propio = std::make_unique<TFrmCoche>(*datos, &gestion_);
        ConectarDialogoCoche(*propio, *datos);
        dialogo = propio.get();
    }
    if (dialogo->EditarCoche(coche) != 1)
        return false;
    // The dialog's values go into the record only after acceptance, and the save must follow this
    // read or it would store the values as loaded.
    dialogo->LeerCoche(coche);
    TRegistroPilotos(*datos).GrabarPiloto(coche);
    return true;
}

bool TImportadorGestor::Disponible() const { return gestion_.Datos() && gestion_.Datos()->Abierta(); }

void TImportadorGestor::Importar(const QString &fichero)
{
    if (!Disponible())
        return;
    TFrmImportarPilotos asistente(*gestion_.Datos(), gestion_.ServiciosPrueba(), &gestion_);
    asistente.CargarFichero(fichero);
    // The import runs with a null race, so the wizard has no race meeting to work on.
    asistente.SetPrueba(nullptr);
    asistente.exec();
}

// Returns 0 when the register cannot be used, so callers must not take 0 for a driver id.
int TServiciosPruebaGestor::ElegirPiloto(TPrueba &prueba)
{
    if (!Disponible(TServicioPrueba::ElegirPiloto))
        return 0;
    return ElegirPilotoPrueba(&gestion_, *gestion_.Datos(), prueba);
}

// First half of a two-step save: an accepted dialog leaves the driver's data pending here, and
// GrabarPilotoInscripcion writes it later for the same entry. A dialog that is not accepted leaves
// an earlier pending driver untouched.
bool TServiciosPruebaGestor::DialogoInscripcion(TPrueba &prueba, TInscripcion &inscripcion, bool formatoQ,
                                                bool &cambioTransponder)
{
    if (!Disponible(TServicioPrueba::DialogoInscripcion))
        return false;
    auto piloto = std::make_unique<PilotoDeInscripcion>();
    if (!DialogoInscripcionPrueba(&gestion_, *gestion_.Datos(), prueba, inscripcion, formatoQ, cambioTransponder,
                                  *piloto))
        return false;
    inscripcionPendiente_ = inscripcion.inscripcion_id;
    pilotoPendiente_ = std::move(piloto);
    return true;
}

void TServiciosPruebaGestor::GrabarPilotoInscripcion(const TInscripcion &inscripcion)
{
    // Moving the pointer out empties the pending slot before any check, so one accepted dialog
    // leads to at most one write, even when the checks below refuse it.
    std::unique_ptr<PilotoDeInscripcion> piloto = std::move(pilotoPendiente_);
    // Entry and driver must both match. If the dialog was accepted for entry 12 with driver 40, a
    // call for entry 12 with driver 41 writes nothing and the pending data is discarded.
    if (!piloto || inscripcionPendiente_ != inscripcion.inscripcion_id || piloto->idPiloto != inscripcion.piloto_id
        || !gestion_.Datos())
        return;
    GrabarPilotoDeInscripcion(*gestion_.Datos(), *piloto);
}

// Edits an entry from the open window of its race; when no open window shows that race, nothing
// happens.
void TServiciosPruebaGestor::VerInscripcion(TInscripcion &inscripcion)
{
    if (!Disponible(TServicioPrueba::DialogoInscripcion))
        return;
    for (TFrmPrueba *v : gestion_.VentanasPrueba()) {
        if (v->PruebaId() != inscripcion.prueba_id)
            continue;
        ResultadosPrueba &r = v->Resultados();
        if (!EditarInscripcionPrueba(v, *gestion_.Datos(), r.Prueba(), inscripcion, r.EsFormatoQ()))
            return;
        // The entry lives in the list being shown: the window reloads once the double click is over.
        QTimer::singleShot(0, v, [v = QPointer<TFrmPrueba>(v)] {
            if (v)
                v->ActualizarSerie(0);
        });
        return;
    }
}

}  // namespace manager
