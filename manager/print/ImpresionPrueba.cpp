/*
 * Prints the heat sheets, final sheets, run results and classifications of a race from what its
 * results page holds and has selected. Imprimir picks the job from the view shown, and the menu
 * entry points reach the same methods with a heat, a final or a list of their own. Sheets go
 * through the options dialog, an SQL query, Ordenar for its order and Configurar for the shared
 * settings, while run results and classifications print a copy of the detail list. Selecting a
 * node changes what the later steps read, so selection comes before the detail or its title is
 * copied.
 */
#include "ImpresionPrueba.h"

#include "ManagerGlobal.h"
#include "Prompt.h"
#include "ResultadosPrueba.h"
#include "Translate.h"
#include "uDatosUtil.h"
#include "uFrmConfirmaImpresionMangas.h"
#include "uImprimeFinal.h"
#include "uImprimeManga.h"
#include "uEtiquetas.h"
#include "uOrdenSalida.h"
#include "uPrintLV.h"

#include <QGroupBox>
#include <QPushButton>

namespace manager {

using platform::Translate;

namespace {

// The selected node comes back when the print ends, whatever happened. Kept by its key: the window may build its
// tree anew while the dialog or the preview is open; a node that went is not selected again.
class SeleccionGuardada {
public:
    // The key is taken at construction, so the object has to be created before the code that
    // selects another node.
    explicit SeleccionGuardada(ResultadosPrueba &r) : r_(r), clave_(r.ClaveDe(r.Seleccionado())) {}
    ~SeleccionGuardada()
    {
        // A key with a negative lista names no node to return to, and the selection is then left
        // as the print set it.
        NodoCarrera *nodo = clave_.lista < 0 ? nullptr : r_.NodoDeClave(clave_);
        if (nodo && r_.Seleccionado() != nodo)
            r_.Seleccionar(nodo);
    }
    // A copy would run the destructor's restore a second time.
    SeleccionGuardada(const SeleccionGuardada &) = delete;
    SeleccionGuardada &operator=(const SeleccionGuardada &) = delete;

private:
    ResultadosPrueba &r_;
    ClaveNodo clave_;
};

// A heat or final by where it lies (a stage's heats, the finals or a group of finals) and its number, found again
// after a dialog: the window may have loaded its heats anew meanwhile. Null when it is gone.
class MangaGuardada {
public:
    // Records the place of the heat by looking for its address in the stages, then the finals,
    // then the groups; the first hit ends the search. The heat must still be alive here. One found
    // in none of them leaves lugar_ at -1, and Buscar then gives null.
    MangaGuardada(const ResultadosPrueba &r, const TManga &manga) : r_(r), numero_(manga.numero)
    {
        for (std::size_t e = 0; e < r.MangasEtapa.size() && lugar_ < 0; ++e)
            if (Contiene(r.MangasEtapa[e], manga))
                lugar_ = int(e);
        if (lugar_ < 0 && Contiene(r.Finales, manga))
            lugar_ = Finales;
        for (std::size_t g = 0; g < r.FinalesGrupo.size() && lugar_ < 0; ++g)
            if (Contiene(r.FinalesGrupo[g], manga))
                lugar_ = GrupoFinal + int(g);
    }
    TManga *Buscar() const
    {
        const std::vector<std::unique_ptr<TManga>> *lista = nullptr;
        // The bounds are checked against the lists as they are now, since a reload may have left
        // fewer stages than when the place was recorded. For example, place 2 reads
        // MangasEtapa[2], 1000 the finals and 2003 FinalesGrupo[3].
        if (lugar_ >= 0 && lugar_ < int(r_.MangasEtapa.size()))
            lista = &r_.MangasEtapa[std::size_t(lugar_)];
        else if (lugar_ == Finales)
            lista = &r_.Finales;
        else if (lugar_ >= GrupoFinal && lugar_ < GrupoFinal + NumGruposFinales)
            lista = &r_.FinalesGrupo[std::size_t(lugar_ - GrupoFinal)];
        if (lista)
            for (const auto &m : *lista)
                if (m->numero == numero_)
                    return m.get();
        return nullptr;
    }

private:
    // Place codes share one int with the stage indexes, so they start far above any real number of
    // stages; group g is stored as 2000 + g.
    static constexpr int Finales = 1000, GrupoFinal = 2000;
    static bool Contiene(const std::vector<std::unique_ptr<TManga>> &lista, const TManga &manga)
    {
        // Compares addresses, not numbers, because heats of different stages can carry the same
        // number.
        return std::any_of(lista.begin(), lista.end(), [&manga](const auto &m) { return m.get() == &manga; });
    }
    const ResultadosPrueba &r_;
    int numero_;
    int lugar_ = -1;
};

// Null for a stage out of range as well as for one without heats, so callers can pass a leg or
// stage number unchecked.
TManga *PrimeraManga(const ResultadosPrueba &r, int etapa)
{
    if (etapa < 0 || etapa >= int(r.MangasEtapa.size()) || r.MangasEtapa[std::size_t(etapa)].empty())
        return nullptr;
    return r.MangasEtapa[std::size_t(etapa)].front().get();
}

// The names returned are columns of the sheet queries, where "dorsal" is the entry's own number
// and "numero" the one stored with its heat or final. A numbering other than 0 or 2 gives
// "numero".
QString CampoNumeracion(int tipo)
{
    return tipo == 0 ? QStringLiteral("dorsal") : tipo == 2 ? QStringLiteral("licencia") : QStringLiteral("numero");
}

}  // namespace

// The results page is held by reference and has to outlive this object.
TImpresionPrueba::TImpresionPrueba(ResultadosPrueba &resultados, TEntornoListados entorno)
    : r_(resultados), entorno_(std::move(entorno))
{
}

// The sheet gets a pointer to the race's entries, not a copy, so they must stay in place until the
// sheet has been printed.
void TImpresionPrueba::Configurar(TListadoPilotos &listado, const TAjustesImpresion &ajustes) const
{
    listado.TituloColumnaTransponder = r_.ModoSlot() ? Translate("Pista") : Translate("Transponder");
    listado.Cabecera1 = entorno_.Cabecera1;
    listado.Inscripciones = &r_.Inscripciones;
    listado.CampoNumero = CampoNumeracion(ajustes.TipoNumeracion);
    listado.Salida = ajustes.Salida;
    listado.Salidas = entorno_.Salidas;
    listado.Padre = entorno_.Padre;
}

bool TImpresionPrueba::Ordenar(platform::SqlStatement &sql, const TAjustesImpresion &ajustes, int tipoEtapa,
                               const QString &tabla, const QString &grupo, bool porNumeracion) const
{
    // The value indexes the three-element arrays below, so it is forced into range: -1 becomes 0
    // and 7 becomes 2.
    const int numeracion = std::clamp(ajustes.TipoNumeracion, 0, 2);
    const QString dorsal = tabla + QStringLiteral(".dorsal");
    if (ajustes.Salida == SalidaEtiquetas) {
        const QString orden[] = {QStringLiteral(" ORDER BY i.dorsal"), QStringLiteral(" ORDER BY ") + dorsal,
                                 QStringLiteral(" ORDER BY licencia")};
        // The label query is a new statement with the order appended; the caller's sql stays as it
        // was. Labels are ordered by number alone, without grouping by heat.
        if (ImprimirEtiquetas)
            ImprimirEtiquetas(tipoEtapa, ajustes, {sql.sql + orden[numeracion], sql.values});
        // False tells the caller that there is no sheet to print. The callers then return true
        // themselves if the output was labels and a handler exists.
        return false;
    }
    if (ajustes.Salida != SalidaPapel && ajustes.Salida != SalidaHtml)
        return false;
    const QString porNumero[] = {QStringLiteral(", i.dorsal"), QStringLiteral(", ") + dorsal, QStringLiteral(", p.licencia")};
    // With table m, column manga and descending order this appends " ORDER BY m.manga DESC ,
    // m.dorsal". The direction applies to the heat number; the places within a heat stay
    // ascending.
    sql.sql += QStringLiteral(" ORDER BY ") + tabla + QLatin1Char('.') + grupo + QLatin1Char(' ') +
               (ajustes.OrdenDescendente ? QStringLiteral(" DESC ") : QStringLiteral(" ASC ")) +
               (porNumeracion ? porNumero[numeracion] : QStringLiteral(", ") + dorsal);
    return true;
}

void TImpresionPrueba::UsarEtiquetas()
{
    // The handler captures this object by pointer, so it must not outlive it. Circuit, outputs and
    // parent are read when labels are printed, not when the handler is installed.
    ImprimirEtiquetas = [this](int tipoEtapa, const TAjustesImpresion &ajustes, const platform::SqlStatement &sql) {
        TEtiquetas etiquetas(r_.Datos());
        etiquetas.Circuito = r_.Prueba().circuito;
        etiquetas.Salidas = entorno_.Salidas;
        etiquetas.Padre = entorno_.Padre;
        try {
            // A failure is shown here and goes no further, so Ordenar and its caller carry on as
            // after a normal label print.
            etiquetas.ImprimirEtiquetas(tipoEtapa, sql, ajustes.TipoNumeracion);
        } catch (const std::exception &e) {
            platform::ShowError(QString::fromUtf8(e.what()));
        }
    };
}

// With `todas` the leg is sorted in every heat of the stage `manga` belongs to; a heat that lies
// in no stage is handled alone. If no heat has a run of that leg the map comes back empty, which
// still counts as success, unlike nullopt.
std::optional<QHash<int, int>> TImpresionPrueba::OrdenarSerie(TManga &manga, int pierna, bool todas)
{
    const int etapa = r_.EtapaDeManga(manga);
    std::vector<TManga *> mangas;
    if (todas && etapa >= 0 && etapa < int(r_.MangasEtapa.size())) {
        for (const auto &m : r_.MangasEtapa[std::size_t(etapa)])
            mangas.push_back(m.get());
    } else
        mangas.push_back(&manga);
    QHash<int, int> parrilla;
    try {
        for (TManga *m : mangas)
            for (const auto &s : m->Series)
                if (s->numero_carrera == pierna) {
                    // Aplicar has to come first: the loop below reads the start places of the
                    // heat's entries after the order has been applied. An entry met twice keeps
                    // the place read last.
                    TOrdenSalida(r_.Prueba(), r_.ModoSlot()).Aplicar(*s, etapa);
                    for (const TInscripcion *e : m->Inscripciones)
                        parrilla.insert(e->inscripcion_id, e->posicion_salida);
                }
    } catch (const std::exception &e) {
        platform::ShowError(QStringLiteral("Error while sorting heats for printing: ") + QString::fromUtf8(e.what()));
        // The places gathered from earlier heats are dropped too, so a sheet never mixes sorted
        // and unsorted heats.
        return std::nullopt;
    }
    return parrilla;
}

QString TImpresionPrueba::TituloCampeonato() const { return r_.Prueba().TituloCampeonato; }

QString TImpresionPrueba::TituloPrueba() const
{
    return UnirTitulo({TituloCampeonato(), r_.Prueba().nombre}, QStringLiteral(": "));
}

TVistaLista TImpresionPrueba::VistaDetalle(const ResultadosPrueba &r)
{
    TVistaLista v;
    // Column captions are translated here, while the cells below are copied as they stand in the
    // detail list.
    for (const ColumnaDetalle &c : r.Detalle.Columnas)
        v.Columnas.push_back({Translate(c.Titulo), c.Ancho, c.Alineacion});
    for (const FilaDetalle &f : r.Detalle.Filas)
        v.Filas.push_back(f.Celdas);
    return v;
}

bool TImpresionPrueba::PedirAjustes(TFrmConfirmaImpresionMangas &dialogo)
{
    // Set each time the dialog is asked for, since the label handler is public and may be
    // installed or removed between prints.
    dialogo.Button3->setEnabled(bool(ImprimirEtiquetas));
    if (MostrarDialogo)
        return MostrarDialogo(dialogo);
    return dialogo.exec() == QDialog::Accepted;
}

bool TImpresionPrueba::Imprimir()
{
    NodoCarrera *nodo = r_.Seleccionado();
    switch (r_.TipoVista) {
    case VistaManga: {
        TManga *manga = nodo && nodo->MangaNodo ? nodo->MangaNodo : nullptr;
        // A pre-qualifying heat (type 4) is replaced by the first heat of stage 0. With no heat at
        // the node, null is passed on and ImprimirMangas looks for one itself.
        if (manga && manga->tipo_carrera == 4)
            manga = PrimeraManga(r_, 0);
        return ImprimirMangas(manga, nullptr);
    }
    case VistaFinal: return ImprimirFinales(nodo ? nodo->MangaNodo : nullptr, nullptr);
    case VistaSerie: return ImprimirResultadoSerie();
    default: return ImprimirClasificacion();
    }
}

bool TImpresionPrueba::ImprimirMangas(TManga *manga, const TAjustesImpresion *opciones)
{
    const TPrueba &p = r_.Prueba();
    const bool formatoQ = r_.EsFormatoQ();
    const bool mangaDada = manga != nullptr;
    // View and node are noted before the classification is selected below, because the fallback
    // for a missing heat and the finals flag of the report go by what was on show at the start.
    const int vistaInicial = r_.TipoVista;
    NodoCarrera *seleccion = r_.Seleccionado();
    // Must precede the selection below; its destructor then restores the node on each return path,
    // including a cancelled dialog.
    SeleccionGuardada guardada(r_);
    if (NodoCarrera *n = r_.NodoDeLista(&r_.ClasificacionMangas))
        r_.Seleccionar(n);

    // Without a heat from the caller, Qn formats start from the first heat of stage 1 and other
    // formats from the selected node, if that is a heat.
    if (!manga) {
        if (formatoQ) {
            manga = PrimeraManga(r_, 1);
            if (!manga) {
                platform::ShowWarning(Translate("No hay mangas creadas"));
                return false;
            }
        } else if (seleccion && seleccion->tipo == NodoCarrera::Manga)
            manga = seleccion->MangaNodo;
    }
    if (!manga)
        return false;

    TAjustesImpresion ajustes;
    if (opciones)
        ajustes = *opciones;
    else {
        // Number of legs offered by the dialog and the one proposed. Pre-qualifying offers one.
        // With formato_mangas 1 there are three, and a heat of stage 2 proposes leg 3, any other
        // leg 1. The remaining Qn formats propose the stage's own number, with stage -1 or 0
        // raised to 1.
        int series = 1, defecto = 1;
        const int etapa = r_.EtapaDeManga(*manga);
        if (manga->tipo_carrera == 4) {
            series = 1;
        } else if (!formatoQ) {
            series = r_.SeriesManga;
        } else if (p.formato_mangas == 1) {
            series = 3;
            defecto = etapa == 2 ? 3 : 1;
        } else {
            series = r_.NumRondasQ();
            defecto = std::max(1, etapa);
        }
        // Taken while the pointer is still valid; once the dialog has been open, the heat may be a
        // different object with the same place and number.
        const MangaGuardada guardadaManga(r_, *manga);
        TFrmConfirmaImpresionMangas dialogo(entorno_.Padre);
        // The choice between one heat and all of them is open only if the caller named a heat.
        dialogo.rgImprimirTodo->setEnabled(mangaDada);
        dialogo.Preparar(formatoQ, manga->tipo_carrera, &r_.Prueba(), defecto, series);
        if (!PedirAjustes(dialogo))
            return false;
        dialogo.LeerAjustes(ajustes);
        // The old pointer must not be used after the dialog, so the heat is looked up again before
        // anything else reads it.
        manga = guardadaManga.Buscar();
        if (!manga) {
            platform::ShowWarning(Translate("La manga ya no existe"));
            return false;
        }
    }
    const int pierna = ajustes.SerieImpresion;

    // The classification of the TOP 10 block and the result columns.
    const TListaClasificacion *clasificacion = nullptr;
    int tipoClasificacion = p.tipo_clasificacion_mangas;
    // The first leg uses the pre-qualifying list, loaded here and with classification type 1, if
    // the race has practice; otherwise it has no classification. Later legs use the qualifying
    // one, and pre-qualifying sheets get none.
    if (manga->tipo_carrera != 4) {
        if (pierna <= 1) {
            if (p.hay_entrenamiento && !r_.ListasEtapa.empty()) {
                r_.CargarClasificacion(r_.ListasEtapa[0].get(), EtapaPremangas);
                clasificacion = r_.ListasEtapa[0].get();
                tipoClasificacion = 1;
            }
        } else
            clasificacion = &r_.ClasificacionMangas;
    }

    // In Qn formats the leg chosen in the dialog decides the stage. With formato_mangas 1, legs 1
    // and 2 lie in stage 1 and leg 3 in stage 2; with 2, leg n lies in stage n.
    if (formatoQ) {
        if (manga->tipo_carrera == 4)
            manga = PrimeraManga(r_, 0);
        else if (p.formato_mangas == 1)
            manga = PrimeraManga(r_, pierna >= 3 ? 2 : 1);
        else if (p.formato_mangas == 2)
            manga = PrimeraManga(r_, pierna);
        if (!manga)
            return false;
    }
    const QString formato = manga->tipo_carrera == 4 ? Translate("Preclasificatoria %1") : Translate("Manga %1");

    // The clasificatoria value to query: 0 for pre-qualifying, 1 for plain heats. It follows the
    // stage mapping above: with formato_mangas 1, legs 1, 2 and 3 give 1, 1 and 2; in other Qn
    // formats the leg is the value.
    int etapaConsulta = manga->tipo_carrera == 4 ? 0 : 1;
    if (formatoQ && manga->tipo_carrera != 4)
        etapaConsulta = p.formato_mangas == 1 && pierna > 1 ? pierna - 1 : pierna;
    // A transponder alias replaces the transponder when it is not empty, and m.manga>0 leaves out
    // rows with heat number 0. The text ends inside the WHERE clause so that the heat filter and
    // the order can be appended.
    platform::SqlStatement sql{
        QStringLiteral("SELECT p.nombre, p.nick, p.club, p.licencia, i.frecuencia, iif(length(i.transponder_alias)>0 ,"
                       "i.transponder_alias, i.transponder ) as transponder,  m.manga, i.dorsal, m.dorsal as numero, "
                       "i.inscripcion_id, i.prueba_id  FROM INSCRIPCION_PRUEBA i, PILOTO p, inscripcion_manga m  WHERE "
                       "i.prueba_id=:prueba and i.piloto_id=p.piloto_id and m.manga>0  and m.inscripcion_id=i.inscripcion_id "
                       "and m.clasificatoria=:etapa"),
        {{QStringLiteral(":prueba"), p.prueba_id}, {QStringLiteral(":etapa"), etapaConsulta}}};
    if (!ajustes.ImprimirTodo) {
        sql.sql += QStringLiteral(" and m.manga=:manga");
        sql.values.append({QStringLiteral(":manga"), manga->numero});
    }
    // The grid of the leg's run, the one its race file gives the timing program, before the query reads the places:
    // the first leg's too, which the race's start order may change (a random grid).
    std::optional<QHash<int, int>> parrilla;
    if (p.formato_mangas != 2)
        parrilla = OrdenarSerie(*manga, pierna, ajustes.ImprimirTodo);
    // With formato_mangas 2 no grid is made and the stored places are used. Otherwise a missing
    // grid means that sorting failed, and the sheet is ordered by the numbering instead.
    const bool ordenada = p.formato_mangas == 2 || parrilla;
    if (!Ordenar(sql, ajustes, manga->tipo_carrera, QStringLiteral("m"), QStringLiteral("manga"), !ordenada))
        return ajustes.Salida == SalidaEtiquetas && ImprimirEtiquetas;

    TListadoMangas listado(r_.Datos());
    Configurar(listado, ajustes);
    if (parrilla)
        listado.Parrilla = *parrilla;
    listado.Titulo = TituloPrueba() + QStringLiteral(" - ") + Translate("Serie") + QLatin1Char(' ') + QString::number(pierna);
    return listado.ImprimirMangas(formato, sql, ajustes.ImprimirTop10, ajustes.PrimerNumero, tipoClasificacion,
                                  clasificacion, p.formato_carrera, vistaInicial == VistaFinal,
                                  ajustes.ImprimirFrecuencias);
}

bool TImpresionPrueba::ImprimirFinales(TManga *final, const TAjustesImpresion *opciones)
{
    const TPrueba &p = r_.Prueba();
    // Imprimir passes null when its node has no final, so the selected node is tried before giving
    // up.
    if (!final) {
        NodoCarrera *n = r_.Seleccionado();
        final = n && n->tipo == NodoCarrera::Manga ? n->MangaNodo : nullptr;
    }
    if (!final)
        return false;
    TAjustesImpresion ajustes;
    if (opciones)
        ajustes = *opciones;
    else {
        const MangaGuardada guardadaFinal(r_, *final);
        TFrmConfirmaImpresionMangas dialogo(entorno_.Padre);
        // Groups count from 0 and the dialog's legs from 1, so a final of group 1 proposes leg 2.
        // Finals that are not regrouped pass 0 as the number of legs.
        dialogo.Preparar(false, final->tipo_carrera, nullptr, final->grupo_final + 1,
                         p.finales_reagrupadas ? p.series_final : 0);
        if (!PedirAjustes(dialogo))
            return false;
        dialogo.LeerAjustes(ajustes);
        final = guardadaFinal.Buscar();
        if (!final) {
            platform::ShowWarning(Translate("La final ya no existe"));
            return false;
        }
    }
    const int pierna = ajustes.SerieImpresion;
    // f.final is returned as "manga", which gives final sheets the same column name for the group
    // as heat sheets.
    platform::SqlStatement sql{QStringLiteral("SELECT p.nombre, p.nick, p.club, p.licencia, i.frecuencia, i.transponder, f.final as "
                                              "manga, i.dorsal, f.dorsal as numero, i.inscripcion_id FROM INSCRIPCION_PRUEBA i,  "
                                              "inscripcion_final f, PILOTO p WHERE i.inscripcion_id=f.inscripcion_id and "
                                              "i.prueba_id=:prueba and i.piloto_id=p.piloto_id"),
                               {{QStringLiteral(":prueba"), p.prueba_id}}};
    if (!ajustes.ImprimirTodo) {
        sql.sql += QStringLiteral(" and f.final=:final");
        sql.values.append({QStringLiteral(":final"), final->numero});
    }
    const TListaClasificacion *clasificacion = &r_.ClasificacionMangas;
    // The serie column counts from 0, so leg 2 reads serie 1. From the second leg on the finals
    // classification replaces the qualifying one.
    if (p.finales_reagrupadas) {
        sql.sql += QStringLiteral(" and f.serie=:serie");
        sql.values.append({QStringLiteral(":serie"), pierna - 1});
        if (pierna > 1)
            clasificacion = &r_.ClasificacionFinales;
    }
    // porNumeracion keeps its default, so the entries of a final are ordered by f.dorsal.
    if (!Ordenar(sql, ajustes, 1, QStringLiteral("f"), QStringLiteral("final")))
        return ajustes.Salida == SalidaEtiquetas && ImprimirEtiquetas;

    TListadoFinales listado(r_.Datos());
    Configurar(listado, ajustes);
    listado.Cabecera2 = p.circuito;
    listado.Titulo = TituloPrueba();
    return listado.Imprimir(Translate("Final %1"), sql, p.finales_reagrupadas, pierna - 1, ajustes.PrimerNumero,
                            p.tipo_clasificacion_mangas, clasificacion, p.formato_carrera, r_.TipoVista == VistaFinal,
                            ajustes.ImprimirFrecuencias);
}

bool TImpresionPrueba::ImprimirResultadoSerie()
{
    const NodoCarrera *nodo = r_.Seleccionado();
    if (!nodo || !nodo->SerieNodo)
        return false;
    const TPrueba &p = r_.Prueba();
    const QString titulo = r_.TituloDetalle;
    // Splits the detail title at its first hyphen: "A 3 - B 2" gives "A 3" and "B 2". Without a
    // hyphen the whole title is the first half and the second is empty.
    const qsizetype guion = titulo.indexOf(QLatin1Char('-'));
    const QString mitad1 = guion < 0 ? titulo.trimmed() : titulo.left(guion).trimmed();
    const QString mitad2 = guion < 0 ? QString() : titulo.mid(guion + 1).trimmed();
    // Copied before a classification is loaded below, so the table printed is the one that was on
    // show.
    const TVistaLista vista = VistaDetalle(r_);
    const int tipo = nodo->SerieNodo->Manga.tipo_carrera;
    const TListaClasificacion *clasificacion = nullptr;
    int tipoClasificacion = p.tipo_clasificacion_mangas;
    // Types 0 and 2 go with the qualifying classification, and type 4 with the first stage list,
    // as classification type 1. Other types print without one.
    if (tipo == 0 || tipo == 2) {
        r_.CargarClasificacion(&r_.ClasificacionMangas, EtapaMangas);
        clasificacion = &r_.ClasificacionMangas;
    } else if (tipo == 4 && !r_.ListasEtapa.empty()) {
        r_.CargarClasificacion(r_.ListasEtapa[0].get(), EtapaPremangas);
        clasificacion = r_.ListasEtapa[0].get();
        tipoClasificacion = 1;
    }
    return ImprimirListView(TituloCampeonato(), tipoClasificacion, true, &r_.Inscripciones, clasificacion,
                            int(vista.Columnas.size()) - 1, vista, QString(), QString(), mitad2, p.nombre, p.circuito,
                            mitad1, entorno_);
}

bool TImpresionPrueba::ImprimirClasificacion()
{
    const TPrueba &p = r_.Prueba();
    QString titulo;
    NodoCarrera *nodo = r_.Seleccionado();
    // A list without a node leaves the selection unchanged. No SeleccionGuardada is used in this
    // method, so a node selected here stays selected after the print.
    auto seleccionar = [this](const TListaClasificacion *lista) {
        if (NodoCarrera *n = r_.NodoDeLista(lista))
            r_.Seleccionar(n);
    };
    switch (r_.TipoVista) {
    case VistaNinguna:
        seleccionar(&r_.ClasificacionMangas);
        titulo = Translate("Clasificacion para finales");
        break;
    case VistaListaEtapa:
        // A selected node that has a list is kept; otherwise the qualifying classification is
        // shown instead. The title is read afterwards so that it belongs to the list printed.
        if (!nodo || !nodo->Lista)
            seleccionar(&r_.ClasificacionMangas);
        titulo = r_.TituloDetalle;
        break;
    case VistaClasificacionMangas: titulo = r_.TituloDetalle; break;
    case VistaClasificacionFinales:
        seleccionar(&r_.ClasificacionFinales);
        titulo = Translate("Resultados de las finales");
        break;
    case VistaPremangas:
        if (!r_.ListasEtapa.empty())
            seleccionar(r_.ListasEtapa[0].get());
        titulo = Translate("Resultados de las mangas preclasificatorias");
        break;
    case VistaGrupoFinal:
        if (!nodo || !nodo->Lista)
            seleccionar(&r_.ClasificacionFinales);
        titulo = r_.TituloDetalle;
        break;
    default: return false;
    }
    // Read again because the switch may have selected another node than `nodo`.
    const NodoCarrera *mostrado = r_.Seleccionado();
    if (r_.Detalle.Filas.empty()) {
        platform::ShowWarning(Translate("No hay resultados"));
        return false;
    }
    const TVistaLista vista = VistaDetalle(r_);
    return ImprimirListView(TituloCampeonato(), 1, false, &r_.Inscripciones, mostrado ? mostrado->Lista : nullptr,
                            int(vista.Columnas.size()) - 2, vista, QString(), QString(), QString(), p.nombre,
                            p.circuito, titulo, entorno_);
}

bool TImpresionPrueba::ImprimirLista(const TListaClasificacion *lista)
{
    // A null list or one without a node gives false without a message. The list has to be
    // selected, since ImprimirClasificacion prints what the page shows rather than a list it is
    // given.
    NodoCarrera *n = lista ? r_.NodoDeLista(lista) : nullptr;
    if (!n)
        return false;
    r_.Seleccionar(n);
    return ImprimirClasificacion();
}

bool TImpresionPrueba::ImprimirClasificacionPrevia()
{
    return ImprimirLista(r_.ListasEtapa.empty() ? nullptr : r_.ListasEtapa[0].get());
}

bool TImpresionPrueba::ImprimirClasificacionMangas() { return ImprimirLista(&r_.ClasificacionMangas); }
bool TImpresionPrueba::ImprimirClasificacionFinales() { return ImprimirLista(&r_.ClasificacionFinales); }

bool TImpresionPrueba::ImprimirMangasEtapa(int etapa)
{
    // Passing null makes ImprimirMangas start from stage 1 and disables the dialog's choice
    // between one heat and all.
    if (etapa == 1 && r_.EsFormatoQ())
        return ImprimirMangas(nullptr, nullptr);
    TManga *manga = PrimeraManga(r_, etapa);
    return manga && ImprimirMangas(manga, nullptr);
}

bool TImpresionPrueba::ImprimirPrimeraFinal()
{
    // Group 0: the finals themselves, or the first group of regrouped ones.
    TManga *final = r_.PrimeraFinal(0);
    if (!final) {
        platform::ShowWarning(Translate("No hay finales creadas"));
        return false;
    }
    return ImprimirFinales(final, nullptr);
}

}  // namespace manager
