#pragma once

// The car dialog's rules that need no window: the lap target's text, the transponder box, the licence check and
// the hot keys' Windows key codes.

#include "Exception.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace timing {

class TCoche;

// The lap target as "MM:ss.mmm" (hours are not shown).
QString TextoObjetivoVuelta(double objetivo);
// The lap target of a text "MM:ss.mmm" (blanks read as 0), in days; throws FormatoObjetivoVuelta with the
// program's message when the text is not that or minutes or seconds pass 59.
double LeerObjetivoVuelta(const QString &texto);
class FormatoObjetivoVuelta : public platform::Exception {
public:
    using platform::Exception::Exception;
};

// The transponder box: the codes of the car's extra transponders, then the car's transponder when it is not
// among them; `seleccion` is the item of the car's transponder.
struct TranspondersCoche {
    QStringList codigos;
    int seleccion = -1;
};
TranspondersCoche ListaTranspondersCoche(const TCoche &coche);

// No other driver holds the licence; an empty licence is always valid. `idPiloto` 0 or less: a car without a
// row of its own, which no row is left out for.
bool LicenciaValida(const QSqlDatabase &db, int idPiloto, const QString &licencia);

// Windows key codes (the drivers table and the race keep them) of Qt keys and back.
int CodigoTeclaWindows(int teclaQt);
int TeclaQtDeWindows(int codigo);
// The keyboard's name of a Windows key code; empty for 0.
QString NombreTecla(int codigo);

}  // namespace timing
