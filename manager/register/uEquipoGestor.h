#pragma once

// The racing-team editor as the manager uses it: the members of a team driver of the register or of a team's entry
// in a race, each change written to PILOTO_EQUIPO at once.

#include "FichaPiloto.h"

#include <functional>
#include <memory>
#include <vector>

class QWidget;

namespace manager {

class TDatos;
class TFrmCoche;
class TInscripcion;
class TRegistroPilotos;

// A team given as a driver record or as an entry; exactly one of the two is set.
class TEquipoRegistro {
public:
    TEquipoRegistro(TRegistroPilotos &registro, uFrmCoche::TCoche *coche, TInscripcion *inscripcion);

    int IdEquipo() const;
    QString NombreEquipo() const;
    QString TransponderEquipo() const;
    std::vector<std::shared_ptr<uFrmCoche::TCoche>> &Miembros() const;

    // False for a driver who is a team himself or is listed already.
    bool AgregarMiembro(const uFrmCoche::TCoche &miembro) const;
    // The driver of that id joins the team with his own transponder: true when added. Refused drivers add and
    // write nothing; an insertion error is shown and the member stays listed.
    bool NuevoMiembro(int idPiloto);
    // The member written after the driver dialog changed his record: his driver row with every field and the
    // frequencies. The transponder shown is the team row's (`transponderAnterior` before the edit): changed, it
    // goes to the team row and becomes his own too; unchanged, neither his own nor the team row is touched.
    void GrabarMiembro(int indice, const QString &transponderAnterior);
    void BorrarMiembro(int indice);
    // Every member takes the team's transponder, written to each team row.
    void UsarMismoTransponder();

private:
    TRegistroPilotos &registro_;
    uFrmCoche::TCoche *coche_;
    TInscripcion *inscripcion_;
};

// Shows the team editor for the record or the entry (nothing for none or a driver who is no team). New members
// come from the register's pick window, edits go through the driver dialog.
void EditarEquipo(QWidget *owner, TDatos &datos, uFrmCoche::TCoche *coche);
void EditarEquipoInscripcion(QWidget *owner, TDatos &datos, TInscripcion *inscripcion);

// Gives a driver dialog the manager's operations: the team editor, the club transponder pool and speech (the
// program's speech window, when it exists by then).
void ConectarDialogoCoche(TFrmCoche &dialogo, TDatos &datos);

}  // namespace manager
