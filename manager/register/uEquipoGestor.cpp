// The racing-team editor with the manager's operations.

#include "uEquipoGestor.h"

#include "Prompt.h"
#include "RegistroPilotos.h"
#include "SqlQuery.h"
#include "SqlTransaction.h"
#include "Translate.h"
#include "VentanaPilotos.h"
#include "uFormatW.h"
#include "DialogoPiloto.h"
#include "uFrmEditaEquipo.h"
#include "uFrmTransponders.h"
#include "uInscripcion.h"
#include "uSAPI5.h"

#include <algorithm>

namespace manager {

using platform::Tr;

// The register and both pointers are held without ownership, so they must outlive this object. The
// accessors test `coche_` first and otherwise dereference `inscripcion_` unchecked: one of the two
// has to be set.
TEquipoRegistro::TEquipoRegistro(TRegistroPilotos &registro, uFrmCoche::TCoche *coche, TInscripcion *inscripcion)
    : registro_(registro), coche_(coche), inscripcion_(inscripcion)
{
}

// For an entry this is its piloto_id, so both forms hand the register's member operations the same
// kind of id.
int TEquipoRegistro::IdEquipo() const { return coche_ ? coche_->Id : inscripcion_->piloto_id; }

QString TEquipoRegistro::NombreEquipo() const { return coche_ ? coche_->Nombre : inscripcion_->nombre; }

QString TEquipoRegistro::TransponderEquipo() const { return coche_ ? coche_->Transponder : inscripcion_->transponder; }

// The list itself, not a copy: what is added or erased through it changes the record or the entry
// directly, even though the method is const.
std::vector<std::shared_ptr<uFrmCoche::TCoche>> &TEquipoRegistro::Miembros() const
{
    return coche_ ? coche_->Miembros : inscripcion_->Miembros;
}

// Only tests whether the driver may join; NuevoMiembro does the adding.
bool TEquipoRegistro::AgregarMiembro(const uFrmCoche::TCoche &miembro) const
{
    if (miembro.EsEquipo)
        return false;
    return std::none_of(Miembros().begin(), Miembros().end(),
                        [&miembro](const auto &m) { return m->Id == miembro.Id; });
}

bool TEquipoRegistro::NuevoMiembro(int idPiloto)
{
    // A cancelled pick arrives here as 0, and a team cannot be a member of itself.
    if (idPiloto <= 0 || idPiloto == IdEquipo())
        return false;
    auto miembro = std::make_shared<uFrmCoche::TCoche>();
    // The record has to be loaded first, because AgregarMiembro decides on its `EsEquipo` and
    // `Id`.
    if (!miembro->Cargar(registro_.DB(), idPiloto) || !AgregarMiembro(*miembro))
        return false;
    Miembros().push_back(miembro);
    try {
        registro_.InsertarMiembro(IdEquipo(), miembro->Id, miembro->Transponder);
    } catch (const std::exception &e) {
        platform::ShowError(FormatW(Tr("No puedo añadir el piloto %s al equipo %s. Error: %s"),
                                    {miembro->Nombre, NombreEquipo(), platform::ExceptionText(e)}));
    }
    return true;
}

void TEquipoRegistro::GrabarMiembro(int indice, const QString &transponderAnterior)
{
    // at() throws on a bad index before anything is written; -1 turns into a huge size_t and is
    // caught the same way.
    uFrmCoche::TCoche &m = *Miembros().at(size_t(indice));
    // Example: the team row shows 1234 and the driver's own code is 5678. Left at 1234, 5678 is
    // read back below and written with the rest of his record; changed to 9999, both he and the
    // team row get 9999.
    const bool nuevoTransponder = m.Transponder != transponderAnterior;
    // The record holds the team row's transponder: the driver's own one stays unless the user changed it.
    uFrmCoche::TCoche piloto = m;
    const QSqlDatabase db = registro_.DB();
    if (!nuevoTransponder) {
        platform::SqlQuery q(db, QStringLiteral("SELECT transponder FROM PILOTO WHERE piloto_id=:id"));
        q.Bind(QStringLiteral(":id"), m.Id).Exec();
        piloto.Transponder = q.Next() ? q.Value(0).toString().trimmed() : QString();
    }
    // The driver row and the team row are written in one transaction, and Commit is reached only
    // when both writes went through.
    platform::SqlTransaction t(db);
    registro_.GrabarPiloto(piloto);
    if (nuevoTransponder)
        registro_.GrabarTransponderMiembro(IdEquipo(), m.Id, m.Transponder);
    t.Commit();
    // GrabarPiloto worked on the copy, so its picture fields are taken back one by one. Assigning
    // the whole copy would replace the team row's transponder in the list with the driver's own.
    m.FotoGuardada = piloto.FotoGuardada;
    m.BanderaGuardada = piloto.BanderaGuardada;
}

void TEquipoRegistro::BorrarMiembro(int indice)
{
    auto &miembros = Miembros();
    // The stored row goes first: if that throws, the list still holds the member. The checked at()
    // here also covers the unchecked iterator arithmetic of the erase.
    registro_.BorrarMiembro(IdEquipo(), miembros.at(size_t(indice))->Id);
    miembros.erase(miembros.begin() + indice);
}

void TEquipoRegistro::UsarMismoTransponder()
{
    const QString transponder = TransponderEquipo();
    for (const auto &m : Miembros()) {
        m->Transponder = transponder;
        registro_.GrabarTransponderMiembro(IdEquipo(), m->Id, transponder);
    }
}

// ---------------------------------------------------------------------------------------------------------------

namespace {

// The functions given to the window capture locals and parameters by reference, which holds
// because exec() blocks until it is closed. `Activar` is not given, so its button stays hidden.
void MostrarEditor(QWidget *owner, TDatos &datos, TEquipoRegistro &equipo)
{
    TFrmEditaEquipo ventana(owner);
    ventana.Filas = [&equipo] {
        QList<FilaMiembroEquipo> filas;
        for (const auto &m : equipo.Miembros())
            filas << FilaMiembroEquipo{m->Nombre, m->Transponder, false, m->Id};
        return filas;
    };
    ventana.Agregar = [&ventana, &datos, &equipo] {
        int id = 0;
        {
            // The inner block destroys the pick window before the member is loaded and an error
            // can be shown. Passing the team's id makes a double click choose the row.
            TFrmPilotos eleccion(datos, &ventana);
            id = eleccion.ElegirPiloto(equipo.IdEquipo());
        }
        equipo.NuevoMiembro(id);
    };
    ventana.Editar = [&ventana, &datos, &equipo](int i) {
        uFrmCoche::TCoche &m = *equipo.Miembros().at(size_t(i));
        // Copied before the dialog opens, since LeerCoche overwrites the member and GrabarMiembro
        // needs the earlier value to tell whether the transponder changed.
        const QString transponder = m.Transponder;
        TFrmCoche dialogo(datos, &ventana);
        ConectarDialogoCoche(dialogo, datos);
        if (dialogo.EditarCoche(m) == 1) {
            dialogo.LeerCoche(m);
            try {
                equipo.GrabarMiembro(i, transponder);
            } catch (const std::exception &e) {
                platform::ShowError(platform::ExceptionText(e));
            }
        }
        // True after a cancel too, so the list is redrawn in either case.
        return true;
    };
    ventana.Eliminar = [&equipo](int i) {
        equipo.BorrarMiembro(i);
        return true;
    };
    ventana.UsarMismoTransponder = [&equipo] {
        if (platform::Prompt(platform::PromptKind::Question, Tr("¿Desea usar el mismo transponder para todos los pilotos?"),
                             {platform::Button::Yes, platform::Button::No}) != platform::Button::No)
            equipo.UsarMismoTransponder();
    };
    ventana.exec();
}

}  // namespace

void EditarEquipo(QWidget *owner, TDatos &datos, uFrmCoche::TCoche *coche)
{
    if (!coche)
        return;
    // The register and the team wrapper live on this stack frame; MostrarEditor returns only after
    // the window closes, so its functions never outlive them.
    TRegistroPilotos registro(datos);
    TEquipoRegistro equipo(registro, coche, nullptr);
    MostrarEditor(owner, datos, equipo);
}

void EditarEquipoInscripcion(QWidget *owner, TDatos &datos, TInscripcion *inscripcion)
{
    if (!inscripcion)
        return;
    TRegistroPilotos registro(datos);
    TEquipoRegistro equipo(registro, nullptr, inscripcion);
    MostrarEditor(owner, datos, equipo);
}

// The functions set here keep references to the dialog and to `datos`, so `datos` must live at
// least as long as the dialog.
void ConectarDialogoCoche(TFrmCoche &dialogo, TDatos &datos)
{
    // The listen button says the speech name with the program's speech settings; without them it stays disabled.
    if (FrmSAPI5 || CrearFrmSAPI5)
        dialogo.Hablar = [](const QString &texto) {
            // The speech window is asked for at each click instead of being captured, and a null
            // result just says nothing.
            if (TFrmSAPI5 *voz = VentanaVoz())
                voz->Speak(texto, true, true);
        };
    dialogo.EditarEquipo = [&dialogo, &datos](uFrmCoche::TCoche &coche) { EditarEquipo(&dialogo, datos, &coche); };
    dialogo.EditarEquipoInscripcion = [&dialogo, &datos](TInscripcion &e) {
        EditarEquipoInscripcion(&dialogo, datos, &e);
    };
    dialogo.ElegirTransponderClub = [](QString &codigo, QString &descripcion) {
        // Only a result of 1 means a row was picked. Otherwise both output strings are left as the
        // caller had them.
        if (!FrmTransponders || FrmTransponders->Elegir() != 1)
            return false;
        codigo = FrmTransponders->TransponderElegido;
        descripcion = FrmTransponders->DescripcionElegida;
        return true;
    };
}

}  // namespace manager
