/*
 * Compares the cars of a list pair by pair and reports missing or shared transponders and shared
 * frequencies. A finding goes out as a row flag through marca_, a log line through registro_ and
 * an increment of the caller's count. The set marcados_ makes each car count once, and both checks
 * share it: a car flagged for its transponder is skipped by the frequency check. The set outlives
 * a call, so ReiniciarVerificacion must come before a check that is to look at everything again.
 */
#include "EntryCheck.h"

#include "Translate.h"
#include "uFormatW.h"

namespace timing {

namespace {
QString ConDorsal(const char *formato, int dorsal, const QString &nombre)
{
    return manager::FormatW(QString::fromUtf8(formato), {dorsal, nombre});
}
}  // namespace

void EntryCheck::Marcar(TCoche *coche)
{
    marcados_.insert(coche);
    marca_(coche, true);
}

// For a team member the line joins the team's number with the member's name, while registrado
// tells the log which of the two it is about.
void EntryCheck::SinTransponder(TCoche *coche, const TCoche &registrado, const QString &nombre)
{
    registro_(registrado, ConDorsal("PILOTO SIN TRANSPONDER: %d-%s", coche->Dorsal, nombre));
}

// Reports one side only, so callers call it twice with the cars swapped. The count is of cars, not
// pairs: three cars with one transponder give 2 for the first pair and 1 more for the third car.
void EntryCheck::Conflicto(TCoche *a, const TCoche &b, int &repetidos)
{
    if (marcados_.contains(a))
        return;
    Marcar(a);
    ++repetidos;
    registro_(*a, ConDorsal("CONFLICTO DE TRANSPONDER CON : %d-%s", b.Dorsal, b.Nombre));
}

void EntryCheck::VerificarMiembrosEquipo(TCoche *equipo, int &sinTransponder, int &repetidos)
{
    const TListaCoches &miembros = equipo->Miembros;
    for (qsizetype i = 0; i < miembros.size(); ++i) {
        TCoche *m = miembros[i];
        if (m->Transponder.isEmpty()) {
            // A team is counted once however many of its members lack a transponder.
            if (!marcados_.contains(equipo))
                ++sinTransponder;
            // Must follow the test above, which would otherwise find the team already marked and
            // not count it.
            Marcar(equipo);
            marcados_.insert(m);
            SinTransponder(equipo, *m, m->Nombre);
            continue;
        }
        for (qsizetype k = i + 1; k < miembros.size(); ++k) {
            TCoche *otro = miembros[k];
            if (marcados_.contains(otro))
                continue;
            // Members that carry the team's own transponder are not in conflict with each other.
            if (m->Transponder != equipo->Transponder && m->Transponder == otro->Transponder) {
                Marcar(equipo);
                Conflicto(m, *otro, repetidos);
                Conflicto(otro, *m, repetidos);
            }
        }
    }
}

void EntryCheck::VerificarEquiposCruzados(TCoche *a, TCoche *b, int &repetidos)
{
    for (TCoche *m : a->Miembros) {
        if (m->Transponder.isEmpty())
            continue;
        // Both sides are reported before the cars are flagged, so that each gets its line.
        if (m->Transponder == b->Transponder) {
            Conflicto(m, *b, repetidos);
            Conflicto(b, *m, repetidos);
            // Conflicto has flagged b as one of the two sides; a is flagged here because its clash
            // came through a member, and this adds nothing to the count.
            Marcar(a);
        }
        for (TCoche *k : b->Miembros) {
            if (m->Transponder == k->Transponder) {
                Conflicto(m, *k, repetidos);
                Conflicto(k, *m, repetidos);
                Marcar(a);
                Marcar(b);
            }
        }
    }
}

void EntryCheck::VerificarTransponders(const TListaCoches &coches, int &sinTransponder, int &repetidos)
{
    sinTransponder = 0;
    repetidos = 0;
    // Clears the icons of the whole list but not marcados_, so a car still in the set would be
    // skipped below and stay without its icon.
    for (TCoche *c : coches)
        marca_(c, false);
    for (qsizetype i = 0; i < coches.size(); ++i) {
        TCoche *ci = coches[i];
        if (marcados_.contains(ci))
            continue;
        if (ci->Transponder.isEmpty()) {
            Marcar(ci);
            ++sinTransponder;
            SinTransponder(ci, *ci, ci->Nombre);
            continue;
        }
        // A team is checked inside first; if that flags it, it is not compared with the other
        // cars.
        if (ci->EsEquipo)
            VerificarMiembrosEquipo(ci, sinTransponder, repetidos);
        if (marcados_.contains(ci))
            continue;
        // Car i's own flag is not looked at again in this pass: every later car is compared with it.
        for (qsizetype j = i + 1; j < coches.size(); ++j) {
            TCoche *cj = coches[j];
            if (cj->EsEquipo && !marcados_.contains(cj))
                VerificarMiembrosEquipo(cj, sinTransponder, repetidos);
            if (!marcados_.contains(cj))
                VerificarEquiposCruzados(ci, cj, repetidos);
            // Tested again because the calls above may have just flagged cj. An empty transponder
            // in cj cannot match, as ci has one by now, and is reported on its own turn.
            if (!marcados_.contains(cj) && ci->Transponder == cj->Transponder) {
                Conflicto(ci, *cj, repetidos);
                Conflicto(cj, *ci, repetidos);
            }
        }
    }
}

void EntryCheck::VerificarFrecuencias(const TListaCoches &coches, int &repetidas)
{
    repetidas = 0;
    auto conflicto = [this, &repetidas](TCoche *a, const TCoche &b) {
        if (marcados_.contains(a))
            return;
        Marcar(a);
        ++repetidas;
        registro_(*a, ConDorsal("CONFLICTO DE FRECUENCIA CON : %d-%s", b.Dorsal, b.Nombre));
    };
    for (qsizetype i = 0; i < coches.size(); ++i) {
        TCoche *ci = coches[i];
        if (marcados_.contains(ci))
            continue;
        // Does not undo a flag raised in this pass: a car that matched an earlier one is already
        // in marcados_ and was skipped.
        marca_(ci, false);
        for (qsizetype j = i + 1; j < coches.size(); ++j) {
            TCoche *cj = coches[j];
            // A frequency of 0 is not compared, so cars without one do not clash.
            if (marcados_.contains(cj) || ci->Frecuencia == 0 || cj->Frecuencia != ci->Frecuencia)
                continue;
            conflicto(ci, *cj);
            conflicto(cj, *ci);
        }
    }
}

// Counts of zero are left out, and the second and third phrases bring their own leading space.
// Untranslated, 1, 2 and 0 give "1 coche sin transponder 2 coches con el mismo transponder".
QString EntryCheck::Resumen(int sinTransponder, int repetidos, int frecuencias)
{
    QString texto;
    if (sinTransponder > 0)
        texto += manager::FormatW(
            platform::TranslatePlural("%d coche sin transponder", "%d coches sin transponder", sinTransponder),
            {sinTransponder});
    if (repetidos > 0)
        texto += manager::FormatW(platform::TranslatePlural(" %d coche con el mismo transponder",
                                                            " %d coches con el mismo transponder", repetidos),
                                  {repetidos});
    if (frecuencias > 0)
        texto += manager::FormatW(platform::TranslatePlural(" %d coche con la misma frecuencia",
                                                            " %d coches con la misma frecuencia", frecuencias),
                                  {frecuencias});
    return texto;
}

}  // namespace timing
