// Championship standings and best results.

#include "ClasificacionCampeonato.h"

#include "ManagerGlobal.h"
#include "SqlQuery.h"
#include "SqlRowReader.h"
#include "Translate.h"
#include "uClasificacion.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "uPrueba.h"

#include <QSet>

#include <algorithm>

namespace manager {

using platform::SqlQuery;
using platform::Tr;

namespace {

// Fila puts this text in the cells, total and average of a new row. AnotarPuntos replaces it where
// there is a result, and Totalizar replaces the last two.
const QString kSinResultado = QStringLiteral("---");

QString TextoPuntos(double puntos) { return FormatW(QStringLiteral("%.0n"), {puntos}); }

// Standings order: group, total, then the count-back of equal totals: the best counted result, the second best and
// so on (a result beats none); still equal, the result of the latest race.
bool Antes(const TClasificacionPiloto &a, const TClasificacionPiloto &b, bool ascendente)
{
    // GrupoId holds the group's `orden`, as PuntosPorPrueba passes it to Fila, so the groups
    // follow that order and not their names or keys.
    if (a.GrupoId != b.GrupoId)
        return a.GrupoId < b.GrupoId;
    // The rule for "better" is shared by the total, the count-back and the latest race: fewer
    // points win in a low-points table, more in a high-points one.
    const auto mejor = [ascendente](int x, int y) { return ascendente ? x < y : x > y; };
    if (a.Total != b.Total)
        return mejor(a.Total, b.Total);
    // Contados runs from the best counted result to the worst. In a high-points table with totals
    // of 50, {30, 20} goes before {25, 25}, since 30 beats 25 at the first step.
    for (size_t i = 0; i < std::max(a.Contados.size(), b.Contados.size()); ++i) {
        // The loop runs to the longer list, so at most one row has run out here, and the row that
        // still has a result goes first.
        if (i >= a.Contados.size() || i >= b.Contados.size())
            return i < a.Contados.size();
        if (a.Contados[i] != b.Contados[i])
            return mejor(a.Contados[i], b.Contados[i]);
    }
    // The cells are compared from the last column back to the first, dropped ones included,
    // because PuntosPorPrueba keeps every cell in column order. The test decrements k before its
    // use, which lets an unsigned index reach cell 0 and stop there.
    for (size_t k = std::min(a.PuntosPorPrueba.size(), b.PuntosPorPrueba.size()); k-- > 0;)
        if (a.PuntosPorPrueba[k].Puntos != b.PuntosPorPrueba[k].Puntos)
            return mejor(a.PuntosPorPrueba[k].Puntos, b.PuntosPorPrueba[k].Puntos);
    // Two equal rows must give false in both directions: std::stable_sort needs a strict order,
    // and only then keeps such rows as they came.
    return false;
}

}  // namespace

// The row index porPiloto_ holds plain pointers to rows owned by filas_, so both are emptied
// together; a pointer left behind would make Fila return a destroyed row.
void TClasificacionCampeonato::Limpiar()
{
    filas_.clear();
    porPiloto_.clear();
    columnas_.clear();
    carreras_.clear();
    numCeldas_ = 0;
    calculada_ = false;
    // The texts follow the language's number format of the next calculation.
    textosPuntos_.clear();
    textosCelda_.clear();
    textosMedia_.clear();
}

// The steps depend on each other: the points table and the races are read first, AnadirColumnas
// fixes the number of cells, and only then can Fila size the rows that the scoring fills. Totals
// come once all points and bonuses are in, then the order, then the position texts. A second call
// starts from nothing.
void TClasificacionCampeonato::Calcular(const TCampeonato &c, bool porGrupos, bool incluirPosicion)
{
    Limpiar();
    // Groups are used only when the championship has them and the caller asks for them. The flag
    // shifts all text columns by one, so it must be set before AnadirColumnas and Fila run.
    grupos_ = c.agrupar_pilotos && porGrupos;
    incluirPosicion_ = incluirPosicion;
    descartes_ = c.num_pruebas_descartar;
    puntuacion_.Cargar(datos_->DB(), c.id_puntuacion);
    LeerCarreras(c);
    AnadirColumnas(c);
    if (c.tipo_puntuacion == 1)
        PuntosPorFinal(c);
    else
        PuntosPorPrueba(c);
    for (auto &f : filas_)
        Totalizar(*f);
    // Rows equal to the end of the count-back keep the order in which the drivers first appeared.
    // Most rows differ in group or total: those are compared side by side, without reaching the rows.
    struct Clave {
        // Copies of the row's GrupoId and Total, taken after Totalizar; they must not change while
        // the sort runs.
        int grupo, total;
        std::unique_ptr<TClasificacionPiloto> fila;
    };
    std::vector<Clave> claves;
    claves.reserve(filas_.size());
    // A braced list is evaluated from left to right, so group and total are read before the row is
    // moved out. Until the rows are put back below, filas_ holds null pointers; the row objects
    // stay where they are, so porPiloto_ remains valid.
    for (auto &f : filas_)
        claves.push_back({f->GrupoId, f->Total, std::move(f)});
    const bool ascendente = puntuacion_.Ascendente();
    // The first two tests must agree with those at the start of Antes, or the order would
    // contradict itself. Antes is reached only when group and total are equal.
    std::stable_sort(claves.begin(), claves.end(), [ascendente](const Clave &a, const Clave &b) {
        if (a.grupo != b.grupo)
            return a.grupo < b.grupo;
        if (a.total != b.total)
            return ascendente ? a.total < b.total : a.total > b.total;
        return Antes(*a.fila, *b.fila, ascendente);
    });
    for (size_t i = 0; i < claves.size(); ++i)
        filas_[i] = std::move(claves[i].fila);
    // The position texts come from the index in filas_, so they can be written only in the final
    // order.
    Posiciones();
    // Set last: an exception on the way leaves the standings marked as not calculated.
    calculada_ = true;
}

// The order of this query is the order of the columns. The id as last key keeps it fixed for races
// with the same date and name.
void TClasificacionCampeonato::LeerCarreras(const TCampeonato &c)
{
    SqlQuery q(datos_->DB(), QStringLiteral("SELECT nombre, prueba_id FROM PRUEBA WHERE campeonato_id=:c ORDER BY fecha, nombre, prueba_id"));
    q.Bind(QStringLiteral(":c"), c.campeonato_id).Exec();
    while (q.Next())
        carreras_.push_back({q.Value(1).toInt(), q.Value(0).toString().trimmed(), 1, 0});
    q.Finish();
    if (c.tipo_puntuacion != 1)
        return;
    // Each race's own count of scoring final runs, read as the race reads it: it lays out the race's cells, fills
    // them and places its bonuses.
    int primera = 0;
    // Each race gets a block of neighbouring cells, and `primera` is the running sum of the blocks
    // before it: races with 2, 1 and 3 runs start at cells 0, 2 and 3. A race that can't be
    // loaded, or that has a count below 1, still takes one cell.
    for (Carrera &r : carreras_) {
        TPrueba p(*datos_, &c);
        p.prueba_id = r.pruebaId;
        if (p.Cargar())
            r.series = std::max(1, p.series_final_puntuan);
        r.primera = primera;
        primera += r.series;
    }
}

// The columns must match the layout of Textos that Fila builds: group if used, position, driver,
// club, the cells, total and average. A column added on one side only would put texts under the
// wrong title.
void TClasificacionCampeonato::AnadirColumnas(const TCampeonato &c)
{
    auto columna = [this](const QString &titulo, int ancho, Qt::Alignment a) { columnas_.push_back({titulo, ancho, a}); };
    if (grupos_)
        columna(Tr("Grupo"), 100, Qt::AlignLeft);
    columna(Tr("Pos"), 30, Qt::AlignLeft);
    columna(Tr("Piloto"), 120, Qt::AlignLeft);
    columna(Tr("Club"), 100, Qt::AlignLeft);
    const int creadas = int(carreras_.size());
    if (c.tipo_puntuacion == 1) {
        for (const Carrera &r : carreras_)
            for (int k = 1; k <= r.series; ++k)
                columna(r.nombre + QStringLiteral(" #") + QString::number(k), 80, Qt::AlignRight);
        // Races planned but not yet created have no count of their own, so the championship's is
        // used. With 5 planned and 3 created, columns for races 4 and 5 are added; with more
        // created than planned, none are.
        const int series = std::max(1, c.series_final_puntuan);
        for (int n = creadas + 1; n <= c.num_pruebas; ++n)
            for (int k = 1; k <= series; ++k)
                columna(FormatW(Tr("Prueba %d #%d"), {n, k}), 80, Qt::AlignRight);
    } else {
        for (const Carrera &r : carreras_)
            columna(r.nombre, 80, Qt::AlignRight);
        for (int n = creadas + 1; n <= c.num_pruebas; ++n)
            columna(Tr("Prueba ") + QString::number(n), 80, Qt::AlignRight);
    }
    // Counted before the total and average are added, so only race columns are cells. Three
    // leading columns, two races of 2 runs and one planned race of 2 runs make 9 columns and 6
    // cells.
    numCeldas_ = int(columnas_.size()) - PrimeraCelda();
    columna(Tr("TOTAL"), 80, Qt::AlignRight);
    columna(Tr("Media"), 80, Qt::AlignRight);
}

int TClasificacionCampeonato::PuntosTabla(int posicion) const
{
    // A low-points table gives a place without a row its default (last) points; a high-points table gives none.
    if (puntuacion_.Ascendente())
        return puntuacion_.PuntosDe(posicion);
    // Unlike the low-points branch, a place missing from the table is worth 0 here.
    const TPuntos *p = puntuacion_.Buscar(posicion);
    return p ? p->puntos : 0;
}

// The points are those already stored with each entry; the points table only tells which direction
// wins and what a missing result costs. Each race has one cell, so the index in carreras_ is also
// the cell.
void TClasificacionCampeonato::PuntosPorPrueba(const TCampeonato &c)
{
    // The entries of the whole championship in one query; they are put in the order of the columns (race by race,
    // each race's entries in the order they were made) here, which is much quicker than by the database.
    QString sql = QStringLiteral("SELECT ins.piloto_id, ins.puntos, ins.posicion_final, ins.posicion_grupo, ins.puntos_grupo, "
                                 "ins.prueba_id, ins.inscripcion_id, pil.nombre, pil.nick, pil.club");
    // The group fields go at the end so that the field numbers 0 to 9 read below are the same with
    // and without groups.
    if (grupos_)
        sql += QStringLiteral(", gr.grupo_campeonato_id, gr.orden, gr.descripcion");
    sql += QStringLiteral(" FROM PRUEBA pru, PILOTO pil, INSCRIPCION_PRUEBA ins");
    if (grupos_)
        sql += QStringLiteral(", PILOTO_GRUPO_CAMPEONATO pgr, GRUPO_CAMPEONATO gr");
    sql += QStringLiteral(" WHERE pru.prueba_id=ins.prueba_id AND pil.piloto_id=ins.piloto_id AND pru.campeonato_id=:c");
    // These joins also leave out drivers who belong to no group of this championship.
    if (grupos_)
        sql += QStringLiteral(" AND ins.piloto_id=pgr.piloto_id AND pgr.grupo_campeonato_id=gr.grupo_campeonato_id "
                              "AND pru.campeonato_id=gr.campeonato_id");
    QHash<int, int> columna;
    for (int r = 0; r < int(carreras_.size()); ++r)
        columna.insert(carreras_[size_t(r)].pruebaId, r);
    struct Entrada {
        int columna, inscripcion, piloto, puntos, posicion, grupo;
    };
    std::vector<Entrada> entradas;
    // Each driver's names, and each group's, read at his first entry and his group's first.
    struct Nombres {
        QString nombre, nick, club;
    };
    QHash<int, Nombres> pilotos;
    QHash<int, std::pair<int, QString>> grupos;
    {
        // Texts are made only where asked: a driver's names at his first entry.
        platform::SqlRowReader q(datos_->DB(), sql, {{QStringLiteral(":c"), c.campeonato_id}});
        while (q.Next()) {
            // An entry whose race is not among the columns read by LeerCarreras has no cell and is
            // skipped.
            const int r = columna.value(int(q.Integer(5)), -1);
            if (r < 0)
                continue;
            const int piloto = int(q.Integer(0)), grupo = grupos_ ? int(q.Integer(10)) : 0;
            // With groups, the points and place within the group (fields 4 and 3) are taken
            // instead of the overall ones (1 and 2).
            entradas.push_back({r, int(q.Integer(6)), piloto, int(q.Integer(grupos_ ? 4 : 1)), int(q.Integer(grupos_ ? 3 : 2)), grupo});
            if (!pilotos.contains(piloto))
                pilotos.insert(piloto, {q.Text(7).trimmed(), q.Text(8).trimmed(), q.Text(9).trimmed()});
            if (grupos_ && !grupos.contains(grupo))
                grupos.insert(grupo, {int(q.Integer(11)), q.Text(12).trimmed()});
        }
    }
    // The order matters twice: it decides which driver's row is created first, which settles full
    // ties, and when a driver has two entries in one race the later one overwrites the cell.
    std::stable_sort(entradas.begin(), entradas.end(), [](const Entrada &a, const Entrada &b) {
        return a.columna != b.columna ? a.columna < b.columna : a.inscripcion < b.inscripcion;
    });
    const bool ascendente = puntuacion_.Ascendente();
    for (const Entrada &e : entradas) {
        // A driver's names and group are taken at the first race only.
        TClasificacionPiloto *leida = porPiloto_.value(e.piloto, nullptr);
        // The row is created before the test for a missing place, so a driver whose entries all
        // lack a place still appears in a low-points table.
        if (!leida) {
            const Nombres &nombres = pilotos[e.piloto];
            // Without groups nothing was stored under key 0; the lookup then creates order 0 with
            // an empty name, which puts all rows in the same group.
            const std::pair<int, QString> &grupo = grupos[e.grupo];
            leida = &Fila(e.piloto, nombres.nombre, nombres.nick, nombres.club, grupo.first, grupo.second);
        }
        // In a low-points table an entry without a place has no result: the cell keeps its default points.
        if (ascendente && e.posicion <= 0)
            continue;
        AnotarPuntos(*leida, e.columna, e.puntos, e.posicion);
    }
}

// Each scoring final run has its own cell, and its points are looked up in the points table by
// place. For each race the rows are read, places are made continuous across the finals, cells are
// filled run by run, and the bonuses come last.
void TClasificacionCampeonato::PuntosPorFinal(const TCampeonato &c)
{
    // The statement is made once and run again for each race with its id. Sorting by final first
    // is needed by the shifting of places below, which must finish one final before the next.
    SqlQuery q(datos_->DB(),
               QStringLiteral("SELECT pru.prueba_id, pil.piloto_id, pil.nombre, pil.nick, pil.club, fin.grupo AS final, "
                              "fin.posicion, fin.descalificado, ins.posicion_grupo, ins.puntos_grupo, "
                              "ins.posicion_para_final, ins.inscripcion_id, fin.tramo FROM PRUEBA pru, PILOTO pil, "
                              "INSCRIPCION_PRUEBA ins, RESULTADO_CARRERA fin WHERE pru.prueba_id=ins.prueba_id AND "
                              "pil.piloto_id=ins.piloto_id AND fin.inscripcion_id=ins.inscripcion_id AND "
                              "fin.tipo_carrera=1 AND pru.prueba_id=:p ORDER BY fin.grupo, fin.descalificado, "
                              "fin.posicion, fin.numero_carrera, ins.inscripcion_id"));
    const bool ascendente = puntuacion_.Ascendente();
    for (const Carrera &carrera : carreras_) {
        std::vector<TResultadoSerieFinal> filas;
        QHash<int, int> apariciones;
        q.Bind(QStringLiteral(":p"), carrera.pruebaId).Exec();
        while (q.Next()) {
            TResultadoSerieFinal f;
            f.LeerRegistro(q);
            // Numbers a driver's rows in the order of the query, where the place comes before the
            // run number: with places 3 and 1 in the same final, the 1 gets Secuencia 1.
            f.Secuencia = ++apariciones[f.piloto_id];
            filas.push_back(f);
        }
        // Final B continues after the last driver of final A, C after B.
        QHash<int, int> maximoFinal;
        int finalActual = 0, desplazamiento = 0;
        for (TResultadoSerieFinal &f : filas) {
            if (f.final != finalActual) {
                finalActual = f.final;
                // The maximum stored is the shifted one, so the offsets add up: with 8 places in
                // final 1 and 7 in final 2, first place in final 2 becomes 9 and first place in
                // final 3 becomes 16.
                desplazamiento = f.final > 1 ? maximoFinal.value(f.final - 1, 0) : 0;
            }
            f.posicion += desplazamiento;
            maximoFinal[f.final] = std::max(maximoFinal.value(f.final, 0), f.posicion);
        }
        int rapida = 0;
        double tiempo = 0;
        datos_->VueltaRapidaPrueba(carrera.pruebaId, c.puntos_vuelta_solo_final, rapida, tiempo);
        int pilotoRapida = 0, pilotoPole = 0;
        for (int k = 1; k <= carrera.series; ++k) {
            // Cells beyond this limit stay without a result.
            if (k > MaxSeriesPuntuan)
                break;
            for (const TResultadoSerieFinal &f : filas) {
                // Rows numbered above the race's count of scoring runs match no k and give no
                // points.
                if (f.Secuencia != k)
                    continue;
                int puntos = PuntosTabla(f.posicion);
                // A disqualified driver gets the worst the table has to give whatever his place,
                // but the cell still counts as a result and shows the place.
                if (f.descalificado)
                    puntos = ascendente ? puntuacion_.PuntosDefecto() : 0;
                // `rapida` is the id of an entry, while the bonus needs the driver, under whose id
                // porPiloto_ finds the row. Both driver ids stay 0 if no scored row matches, and
                // then no row is found.
                if (rapida != 0 && f.inscripcion_id == rapida)
                    pilotoRapida = f.piloto_id;
                if (f.posicion_para_final == 1)
                    pilotoPole = f.piloto_id;
                AnotarPuntos(Fila(f.piloto_id, f.nombre, f.nick, f.club, 0, QString()), carrera.primera + k - 1,
                             puntos, f.posicion);
            }
        }
        // The bonuses must follow the loop over the runs, since they go to a cell already filled
        // and a later AnotarPuntos would overwrite them. A driver who earns both gets them one
        // after the other: 25 with bonuses of 2 and 1 becomes 27, then 28.
        SumarBonificacion(pilotoRapida, carrera, c.puntos_vuelta_rapida);
        SumarBonificacion(pilotoPole, carrera, c.puntos_pole_position);
    }
}

void TClasificacionCampeonato::SumarBonificacion(int pilotoId, const Carrera &carrera, int bonus)
{
    TClasificacionPiloto *fila = porPiloto_.value(pilotoId, nullptr);
    if (!fila || bonus == 0)
        return;
    TPuntosPrueba *mejor = nullptr;
    for (int i = carrera.primera; i < carrera.primera + carrera.series && i < numCeldas_; ++i) {
        TPuntosPrueba *p = &fila->PuntosPorPrueba[size_t(i)];
        // Only cells with a result qualify, so a bonus never turns an empty cell into a result.
        // Among equal points the first cell is kept.
        if (p->ConResultado && (!mejor || p->Puntos > mejor->Puntos))
            mejor = p;
    }
    // Writing through AnotarPuntos with the same place renews the cell's text along with its
    // points.
    if (mejor)
        AnotarPuntos(*fila, mejor->Indice, mejor->Puntos + bonus, mejor->Posicion);
}

// Gives the driver's row, creating it at the first call. For a row that exists, the names and
// group passed are ignored. The reference stays valid while filas_ grows, because the vector holds
// pointers to the rows and not the rows themselves.
TClasificacionPiloto &TClasificacionCampeonato::Fila(int pilotoId, const QString &nombre, const QString &nick,
                                                     const QString &club, int grupoOrden, const QString &grupo)
{
    if (TClasificacionPiloto *f = porPiloto_.value(pilotoId, nullptr))
        return *f;
    auto f = std::make_unique<TClasificacionPiloto>();
    f->piloto_id = pilotoId;
    f->Titulo = NombreConApodo(nombre, nick);
    f->Nombre = nombre;
    f->Nick = nick;
    f->Club = club;
    f->GrupoId = grupoOrden;
    f->Grupo = grupo;
    f->Textos.reserve(PrimeraCelda() + numCeldas_ + 2);
    // Sized once: ListaPuntos points into it.
    f->PuntosPorPrueba.resize(size_t(numCeldas_));
    f->ListaPuntos.reserve(size_t(numCeldas_));
    f->Textos << QString();
    if (grupos_)
        f->Textos << QString();
    f->Textos << f->Titulo << club;
    for (int i = 0; i < numCeldas_; ++i) {
        TPuntosPrueba &p = f->PuntosPorPrueba[size_t(i)];
        // Totalizar reorders ListaPuntos, so each cell carries its own index to be found again.
        p.Indice = i;
        f->ListaPuntos.push_back(&p);
        f->Textos << kSinResultado;
    }
    f->Textos << kSinResultado << kSinResultado;
    // The plain pointer is stored before ownership moves to filas_; the move does not change the
    // row's address.
    porPiloto_.insert(pilotoId, f.get());
    filas_.push_back(std::move(f));
    return *filas_.back();
}

// Replaces what the cell held and adds nothing to it: a caller that wants a sum, as
// SumarBonificacion does, must pass the sum.
void TClasificacionCampeonato::AnotarPuntos(TClasificacionPiloto &fila, int celda, int puntos, int posicion)
{
    if (celda < 0 || celda >= numCeldas_)
        return;
    TPuntosPrueba &p = fila.PuntosPorPrueba[size_t(celda)];
    p.Puntos = puntos;
    p.Posicion = posicion;
    p.ConResultado = true;
    // A championship repeats few texts of points and places: each is made once and shared.
    const qint64 clave = (qint64(puntos) << 32) | quint32(incluirPosicion_ ? posicion : 0);
    // The key has the points in its upper 32 bits and the place in the lower. With places shown,
    // 25 points at place 2 and at place 3 are two texts; without them the lower half is 0 and both
    // share one.
    auto texto = textosCelda_.constFind(clave);
    if (texto == textosCelda_.cend()) {
        QString t = TextoDePuntos(puntos);
        if (incluirPosicion_)
            t += QStringLiteral(" (%1)").arg(posicion);
        texto = textosCelda_.insert(clave, t);
    }
    fila.Textos[PrimeraCelda() + celda] = *texto;
}

QString TClasificacionCampeonato::TextoDePuntos(int puntos) const
{
    auto texto = textosPuntos_.constFind(puntos);
    if (texto == textosPuntos_.cend())
        texto = textosPuntos_.insert(puntos, TextoPuntos(puntos));
    return *texto;
}

// Tells whether the cell is among the first `descartes_` of ListaPuntos and also records the
// answer in Descartada. It relies on the worst-first order Totalizar has just made; asked earlier,
// it would drop the first columns.
bool TClasificacionCampeonato::EsDescarte(TClasificacionPiloto &fila, int celda) const
{
    // A driver can't drop more cells than he has.
    const int d = std::min<int>(descartes_, int(fila.ListaPuntos.size()));
    bool descartada = false;
    for (int i = 0; i < d; ++i)
        if (fila.ListaPuntos[size_t(i)]->Indice == celda)
            descartada = true;
    if (celda >= 0 && celda < int(fila.PuntosPorPrueba.size()))
        fila.PuntosPorPrueba[size_t(celda)].Descartada = descartada;
    return descartada;
}

void TClasificacionCampeonato::Totalizar(TClasificacionPiloto &fila)
{
    const bool ascendente = puntuacion_.Ascendente();
    // This covers every cell without a result, also those of planned races not yet created. Only
    // the number changes: the cell's text stays "---", while the points enter the sorting and the
    // total.
    if (ascendente)
        for (auto &p : fila.PuntosPorPrueba)
            if (!p.ConResultado)
                p.Puntos = puntuacion_.PuntosDefecto();
    // The cells to drop come first: fewest points in a high-points table, most in a low-points one; among equal
    // points the later race.
    // Each cell has its own index: the order is total, no stable sort (and its buffer) is needed.
    std::sort(fila.ListaPuntos.begin(), fila.ListaPuntos.end(), [ascendente](const TPuntosPrueba *a, const TPuntosPrueba *b) {
        // With two drops in a high-points table, cells of 10, 0, 25 and 0 points sort as cells 3,
        // 1, 0, 2, so cells 3 and 1 are dropped.
        if (a->Puntos != b->Puntos)
            return ascendente ? a->Puntos > b->Puntos : a->Puntos < b->Puntos;
        return a->Indice > b->Indice;
    });
    fila.Total = 0;
    fila.Contadas = 0;
    for (int i = 0; i < numCeldas_; ++i) {
        const TPuntosPrueba &p = fila.PuntosPorPrueba[size_t(i)];
        // The call is needed for every cell, since it also sets the Descartada mark that the list
        // of counted results below reads.
        if (EsDescarte(fila, i))
            continue;
        // A high-points table counts the cells that scored; in a low-points table every kept cell is a result.
        if (ascendente || p.Puntos != 0) {
            // In a high-points table, 25, 0 and 18 give a total of 43 over 2 counted cells: the
            // zero does not lower the average.
            fila.Total += p.Puntos;
            ++fila.Contadas;
        }
    }
    // The cell list goes from the worst result to the best.
    fila.Contados.clear();
    // Read backwards, the worst-first list gives the best result first, as the count-back in Antes
    // expects. The condition must stay the same as for the total.
    for (auto p = fila.ListaPuntos.rbegin(); p != fila.ListaPuntos.rend(); ++p)
        if (!(*p)->Descartada && (ascendente || (*p)->Puntos != 0))
            fila.Contados.push_back((*p)->Puntos);
    const int total = PrimeraCelda() + numCeldas_;
    fila.Textos[total] = TextoDePuntos(fila.Total);
    // The average depends on both numbers, so both are in the key: 43 over 2 and 43 over 3 need
    // different texts. With nothing counted the average is 0.
    const qint64 clave = (qint64(fila.Total) << 32) | quint32(fila.Contadas);
    auto media = textosMedia_.constFind(clave);
    if (media == textosMedia_.cend())
        media = textosMedia_.insert(clave, FormatW(QStringLiteral("%.1n"), {fila.Contadas > 0 ? double(fila.Total) / fila.Contadas : 0.0}));
    fila.Textos[total + 1] = *media;
}

// Each row gets its own number, also after a full tie; no place is shared.
void TClasificacionCampeonato::Posiciones()
{
    int posicion = 0;
    for (size_t i = 0; i < filas_.size(); ++i) {
        TClasificacionPiloto &f = *filas_[i];
        if (!grupos_) {
            f.Textos[0] = QString::number(i + 1);
            continue;
        }
        // The rows are sorted by GrupoId, so a larger value marks the first row of the next group.
        // Only that row shows the group's name, and the numbering starts again at 1.
        if (i == 0 || f.GrupoId > filas_[i - 1]->GrupoId) {
            f.Textos[0] = f.Grupo;
            posicion = 0;
        } else {
            f.Textos[0].clear();
        }
        f.Textos[1] = QString::number(++posicion);
    }
}

// This text describes the count-back in Antes and must change with it.
QString TClasificacionCampeonato::ReglaDesempate()
{
    return platform::Translate("Empates: decide el mejor resultado, luego el segundo mejor, y así; después, la prueba más "
                               "reciente.");
}

// The average rounded to a whole number, halves upwards: 43 over 2 is 21.5 and gives 22. Nothing
// counted gives 0.
int TClasificacionCampeonato::Ranking(const TClasificacionPiloto &fila)
{
    return fila.Contadas > 0 ? int(double(fila.Total) / fila.Contadas + 0.5) : 0;
}

QString TClasificacionCampeonato::TotalFichero(const TClasificacionPiloto &fila) { return TotalFichero(fila.Total); }

QString TClasificacionCampeonato::MediaFichero(const TClasificacionPiloto &fila) { return MediaFichero(fila.Total, fila.Contadas); }

// QString::number ignores the language's number format, unlike the texts of the table, so files
// read the same in every language.
QString TClasificacionCampeonato::TotalFichero(int total) { return QString::number(total); }

// One decimal with a point: 43 over 3 gives "14.3". Nothing counted gives "0.0".
QString TClasificacionCampeonato::MediaFichero(int total, int contadas)
{
    return QString::number(contadas > 0 ? double(total) / contadas : 0.0, 'f', 1);
}

// ---------------------------------------------------------------------------------------------------------------
// Best results

const std::vector<TColumnaLista> &ColumnasMejoresResultados()
{
    // Made again after a change of language.
    static std::vector<TColumnaLista> columnas;
    // The texts are kept between calls and made when the language generation differs from the one
    // they were made for. The caller gets a reference to this one list, whose contents are
    // replaced by the first call after a language change.
    static int generacion = -1;
    if (generacion != platform::LanguageGeneration()) {
        generacion = platform::LanguageGeneration();
        const Qt::Alignment d = Qt::AlignRight, i = Qt::AlignLeft, c = Qt::AlignHCenter;
        // The ten columns follow the order in which MejoresResultados adds its texts.
        columnas = {{Tr("Pos"), 35, d},     {Tr("Piloto"), 150, i}, {Tr("Prueba"), 150, i}, {Tr("Grupo"), 75, c},
                    {Tr("Serie"), 35, c},   {Tr("Vueltas"), 50, d}, {Tr("T.Total"), 90, d}, {Tr("T.Medio"), 90, d},
                    {Tr("T.Mejor"), 90, d}, {Tr("V.Mejor"), 50, d}};
    }
    return columnas;
}

// Lists each driver once, with his best result of the championship's finals or of its other runs.
// All results are ranked together, and then the first one of each driver is taken.
std::vector<TMejorResultado> MejoresResultados(TDatos &datos, const TCampeonato &c, bool finales)
{
    SqlQuery q(datos.DB(),
               QStringLiteral("SELECT p.nombre, p.piloto_id, p.nick, i.prueba_id, u.nombre AS NombrePrueba, i.puntos, r.* "
                              "FROM RESULTADO_CARRERA r, INSCRIPCION_PRUEBA i, PILOTO p, PRUEBA u WHERE "
                              "r.inscripcion_id=i.inscripcion_id AND i.piloto_id=p.piloto_id AND i.prueba_id=u.prueba_id AND "
                              "u.campeonato_id=:c AND ") +
                   (finales ? QStringLiteral("r.tipo_carrera=1") : QStringLiteral("r.tipo_carrera IN (0,2)")) +
                   QStringLiteral(" ORDER BY r.posicion, r.inscripcion_id, r.numero_carrera"));
    q.Bind(QStringLiteral(":c"), c.campeonato_id).Exec();
    TListaClasificacion lista;
    // The race's name is kept beside the result, under its address. That address stays the same
    // when ownership passes to the list and while the list is sorted.
    QHash<const TResultadoCarrera *, QString> carreras;
    while (q.Next()) {
        auto r = std::make_unique<TResultadoCarrera>();
        r->LeerRegistro(q);
        r->piloto_id = q.Value(QStringLiteral("piloto_id")).toInt();
        carreras.insert(r.get(), q.Value(QStringLiteral("NombrePrueba")).toString().trimmed());
        lista.Add(std::move(r));
    }
    // Finals and heats each have their own setting for ranking by time or by laps.
    if ((finales ? c.tipo_clasificacion_final : c.tipo_clasificacion_mangas) == 1)
        ClasificarMejorResultadoTiempo(lista);
    else
        ClasificarMejorResultadoVueltas(lista);
    std::vector<TMejorResultado> filas;
    QSet<int> listados;
    for (const PResultado &r : lista.Items) {
        // The list is ranked best first, so later results of a driver already listed are worse and
        // are skipped.
        if (listados.contains(r->piloto_id))
            continue;
        listados.insert(r->piloto_id);
        TMejorResultado f;
        f.piloto_id = r->piloto_id;
        // The position counts listed drivers, not results: if the first two results belong to one
        // driver, the next driver is second.
        f.Textos << QString::number(filas.size() + 1) << r->Titulo << carreras.value(r.get()) << r->NombreManga
                 << QString::number(r->numero_carrera) << QString::number(r->numero_vueltas) << TiempoATexto(r->tiempo_total)
                 << TiempoATexto(r->tiempo_medio) << TiempoATexto(r->tiempo_mejor) << QString::number(r->vuelta_mejor);
        filas.push_back(std::move(f));
    }
    return filas;
}

}  // namespace manager
