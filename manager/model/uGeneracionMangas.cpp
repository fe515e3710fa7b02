/*
 * Splits a stage's entries into heats, gives them race numbers and frequencies, and stores the
 * outcome. The sizes worked out by CapacidadesMangas are what RepartirMangas expects: it builds a
 * heat per size and saves each entry before adding it to its heat. The functions that write open
 * one transaction and one TEscrituraInscripciones for the whole list, so the statements are shared
 * by the entries and the commit comes once, after the last of them.
 */
#include "uGeneracionMangas.h"

#include "SqlTransaction.h"
#include "uDatos.h"
#include "uInscripcion.h"
#include "uManga.h"
#include "uPrueba.h"
#include "uSeleccionFrecuencia.h"

namespace manager {

// A negative number passes through unchanged; CapacidadesMangas is what turns it into 8.
int PilotosPorManga(const QString &texto)
{
    bool ok = false;
    const int n = texto.trimmed().toInt(&ok);
    return ok && n != 0 ? n : 8;
}

std::vector<int> CapacidadesMangas(int n, int c)
{
    if (n <= 0)
        return {};
    if (c <= 0)
        c = 8;
    // With 10 entries and at most 4 per heat, d = 13 / 4 = 3, e = 12 / 3 = 4 and f = 3 - 1 = 2,
    // which gives heats of 3, 3 and 4.
    const int d = (n + c - 1) / c;
    const int e = (n + d - 1) / d;
    const int f = n % d == 0 ? 0 : d - n % d;
    std::vector<int> capacidades(size_t(d), e);
    for (int i = 0; i < f; ++i)
        capacidades[size_t(i)] = e - 1;
    return capacidades;
}

void RepartirMangas(TPrueba &prueba, const TListaInscripciones &inscripciones, const std::vector<int> &capacidades,
                    const TRepartoMangas &r, std::vector<std::unique_ptr<TManga>> &mangas)
{
    const QSqlDatabase db = prueba.Datos().DB();
    platform::SqlTransaction t(db);
    TEscrituraInscripciones escritura(db);
    qsizetype siguiente = 0;
    // The next free number is read once: every entry numbered here becomes the meeting's highest.
    int dorsal = 0;
    for (size_t h = 0; h < capacidades.size(); ++h) {
        const int numero = int(h) + 1;
        mangas.push_back(std::make_unique<TManga>(prueba, r.tipoCarrera, numero, capacidades[h]));
        TManga &manga = *mangas.back();
        for (int asiento = 1; asiento <= capacidades[h] && siguiente < inscripciones.size(); ++asiento) {
            TInscripcion &e = *inscripciones[siguiente++];
            if (r.formatoQ) {
                // Must come before the new heat is set. The zeros reach the database too, because
                // GrabarMangas writes the stages the entry holds even when their heat is 0.
                for (int s = 0; s < e.NumEtapas(); ++s) {
                    e.SetManga(s, 0);
                    e.SetSlot(s, 0);
                }
                e.posicion_manga = 0;
            }
            e.SetManga(r.etapa, numero);
            e.SetSlot(r.etapa, asiento);
            if (e.dorsal == 0) {
                if (dorsal == 0)
                    dorsal = prueba.Datos().SiguienteDorsal(prueba.prueba_id);
                e.dorsal = dorsal;
                if (dorsal > 0)
                    ++dorsal;
            }
            if (r.modoSlot)
                e.transponder = QString::number(asiento);
            e.Actualizar(escritura);
            // An entry that brings its own number at or past the counter pushes it on: with 12
            // next, an entry numbered 15 makes it 16.
            if (dorsal > 0 && e.dorsal >= dorsal)
                dorsal = e.dorsal + 1;
            manga.AnadirInscripcion(&e);
        }
        manga.AsignarTransponders();
    }
    t.Commit();
}

void NumerarDorsales(const TListaInscripciones &inscripciones, const QSqlDatabase &db)
{
    platform::SqlTransaction t(db);
    TEscrituraInscripciones escritura(db);
    for (qsizetype i = 0; i < inscripciones.size(); ++i) {
        inscripciones[i]->dorsal = int(i) + 1;
        inscripciones[i]->Actualizar(escritura);
    }
    t.Commit();
}

void AsignarFrecuenciasMangas(const std::vector<TManga *> &mangas, const QSqlDatabase &db,
                              const std::function<void(TInscripcion &)> &mostrar)
{
    platform::SqlTransaction t(db);
    TEscrituraInscripciones escritura(db);
    TSeleccionFrecuencia seleccion;
    for (auto it = mangas.rbegin(); it != mangas.rend(); ++it) {
        seleccion.SetManga(*it);
        seleccion.Asignar();
        for (TInscripcion *e : (*it)->Inscripciones) {
            if (mostrar)
                mostrar(*e);
            e->Actualizar(escritura);
        }
    }
    t.Commit();
}

}  // namespace manager
