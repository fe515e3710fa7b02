/*
 * Turns pasted text into new cars for a race. CochesPegados splits the text into lines, has
 * LeerLineaInscripcion read each one, and gives a car without a usable number the one
 * PrimerNumeroLibre finds.
 */
#include "CarEntries.h"

#include <QRegularExpression>
#include <QSet>
#include <QStringList>

namespace timing {

namespace {
constexpr int IdPilotoPegado = -2;

int Entero(const QString &texto)
{
    // Blank, non-numeric or overflowing text becomes 0, which the callers treat as "not given".
    bool ok = false;
    const int v = texto.trimmed().toInt(&ok);
    return ok ? v : 0;
}
}  // namespace

bool LeerLineaInscripcion(const QString &linea, TLineaInscripcion &inscripcion)
{
    const QStringList campos = linea.split(QLatin1Char('\t'));
    inscripcion = {};
    // value() yields an empty string for a missing field, so a short line is rejected below
    // instead of failing here.
    inscripcion.dorsal = Entero(campos.value(0));
    inscripcion.transponder = Entero(campos.value(1));
    inscripcion.nombre = campos.value(2).trimmed();
    return inscripcion.transponder > 0 && !inscripcion.nombre.isEmpty();
}

int PrimerNumeroLibre(const TListaCoches &coches)
{
    QSet<int> usados;
    for (const TCoche *c : coches)
        usados.insert(c->Dorsal);
    // Numbers 1, 2 and 4 in use give 3.
    int n = 1;
    while (usados.contains(n))
        ++n;
    return n;
}

std::vector<std::unique_ptr<TCoche>> CochesPegados(const QString &texto, const TListaCoches &coches)
{
    std::vector<std::unique_ptr<TCoche>> nuevos;
    TListaCoches todos = coches;
    const QStringList lineas = texto.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")));
    for (const QString &linea : lineas) {
        TLineaInscripcion l;
        if (!LeerLineaInscripcion(linea, l))
            continue;
        auto coche = std::make_unique<TCoche>();
        coche->Dorsal = l.dorsal >= 1 ? l.dorsal : PrimerNumeroLibre(todos);
        if (todos.IndicePorDorsal(coche->Dorsal) > 0)
            continue;
        // Counts the cars pasted so far as well: in a race of three the first gets 4, the next 5.
        // It is set before AsignarTecla, which depends on it.
        coche->Numero = int(todos.size()) + 1;
        coche->AsignarTecla();
        coche->Transponder = QString::number(l.transponder);
        coche->IdPiloto = IdPilotoPegado;
        coche->SetNombre(l.nombre);
        // Later lines must see this car's number as taken. The list only borrows the pointer;
        // nuevos owns the car, and moving the unique_ptr does not change its address.
        todos.append(coche.get());
        nuevos.push_back(std::move(coche));
    }
    return nuevos;
}

}  // namespace timing
