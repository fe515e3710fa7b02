/*
 * Drives the race window's tree, detail list and actions, then checks what each operation leaves
 * in the database. A test enters drivers, stores any results by SQL, opens a window on the race,
 * selects a tree node and then triggers an action or hands over a drop. Data goes into the tables
 * before the window is opened on them. Stored values are read back by SQL with an index into the
 * list of entry ids, so the checks don't rest on what the window shows alone.
 */
#include "PruebaTestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QMenu>
#include <QSqlRecord>
#include <QTreeWidgetItemIterator>

namespace {

using platform::Button;
using testsupport::ScriptedPrompt;

// Pilotos and DosRondas append to ids, while Resultado, FilaResultado and Campo take an index into
// it. Drivers must therefore be entered before any of those three is called, and a test that makes
// several races clears the list between them.
class HerramientasArbol : public testsupport::PruebaVentana {
protected:
    // Three drivers in heat 1 at slots 1..3, or entered into final 1.
    void Pilotos(int prueba, bool final, const QString &sufijo = {})
    {
        int slot = 0;
        for (const char *nombre : {"Ana", "Bea", "Carla"}) {
            auto *e = Inscribir(prueba, Piloto(QString::fromLatin1(nombre) + sufijo), 1, 1, ++slot);
            if (final) {
                e->final = 1;
                e->Grabar(db());
                e->InsertarFinal(db(), 1, 0, slot);
            }
            ids << e->inscripcion_id;
        }
    }
    // Run 1 of heat or final 1 (stage type `tipo`): each driver's place and laps, in entry order.
    void Resultados(int tipo, std::initializer_list<std::pair<int, int>> filas)
    {
        // Row n of the list belongs to ids[n]: {{2, 15}, {3, 10}, {1, 20}} makes Ana second with
        // 15 laps, Bea third with 10 and Carla first with 20. The list must not be longer than
        // ids.
        int fila = 0;
        for (const auto &[posicion, vueltas] : filas)
            Resultado(tipo, fila++, posicion, vueltas);
    }
    void Resultado(int tipo, int fila, int posicion, int vueltas)
    {
        // Group, run number and times are the same in each row, so drivers differ in place and
        // laps. descalificado starts at 0, which lets a test see it turn to 1.
        platform::SqlExec(db(),
                          QStringLiteral("INSERT INTO RESULTADO_CARRERA (inscripcion_id, tipo_carrera, grupo, numero_carrera, posicion, "
                                         "numero_vueltas, tiempo_total, tiempo_mejor, numero_corredor, tiempo_medio, vuelta_mejor, tramo, "
                                         "posicion_salida, descalificado, desviacionStd) VALUES (:i, :t, 1, 1, :p, :v, 300000, 12000, 0, "
                                         "12500, 3, 0, 0, 0, 150)"),
                          {{QStringLiteral(":i"), ids[fila]}, {QStringLiteral(":t"), tipo}, {QStringLiteral(":p"), posicion},
                           {QStringLiteral(":v"), vueltas}});
    }
    // Joins each column of the driver's result as name=value, so comparing the text from before
    // and after an operation catches a change in any column, not just in the ones a test thinks
    // of. The query has no run filter: a driver with two results would get both in one text.
    QString FilaResultado(int fila) const
    {
        platform::SqlQuery q(db(), QStringLiteral("SELECT * FROM RESULTADO_CARRERA WHERE inscripcion_id=:i"));
        q.Bind(QStringLiteral(":i"), ids[fila]).Exec();
        QStringList c;
        while (q.Next())
            for (int i = 0; i < q.Raw().record().count(); ++i)
                c << q.Raw().record().fieldName(i) + QLatin1Char('=') + q.Value(i).toString();
        return c.join(QLatin1Char('|'));
    }
    // The query must name its one parameter :i. toInt() turns a NULL or non-numeric value into 0,
    // so an expected 0 would not tell these apart from a stored 0.
    int Campo(const QString &sql, int fila) const { return Valor(sql, {{QStringLiteral(":i"), ids[fila]}}).toInt(); }
    // Selects the tree node that satisfies the test.
    static bool Elegir(manager::TFrmPrueba &v, const std::function<bool(const manager::NodoCarrera &)> &cumple)
    {
        // Makes each item current in turn, because Seleccionado() reports the node of the current
        // item. A match leaves that node selected for the steps that follow; without a match the
        // last item stays current and the caller's ASSERT_TRUE ends the test.
        for (QTreeWidgetItemIterator it(v.TVCarreras); *it; ++it) {
            v.TVCarreras->setCurrentItem(*it);
            if (const manager::NodoCarrera *n = v.Resultados().Seleccionado(); n && cumple(*n))
                return true;
        }
        return false;
    }
    // Looks for the name in any column and takes the first row whose text is exactly equal, so
    // names made with a suffix must be passed with it. A missing row is a non-fatal failure: the
    // test is marked as failed but goes on.
    static void FilaDe(manager::TFrmPrueba &v, const QString &nombre)
    {
        for (int i = 0; i < v.LVDetalle->topLevelItemCount(); ++i)
            for (int c = 0; c < v.LVDetalle->columnCount(); ++c)
                if (v.LVDetalle->topLevelItem(i)->text(c) == nombre) {
                    v.LVDetalle->setCurrentItem(v.LVDetalle->topLevelItem(i));
                    return;
                }
        ADD_FAILURE() << "no row " << nombre.toStdString();
    }
    // Searches the window's descendants by object name, so the string has to match the name set on
    // the action and not its visible text.
    static QAction *Accion(manager::TFrmPrueba &v, const char *nombre) { return v.findChild<QAction *>(QString::fromLatin1(nombre)); }
    // A race of two Qn rounds: in Q1 Ana and Bea in heat A, Carla in heat B; in Q2 everyone in heat A. Its window
    // shows Q1's heat A with Ana's row selected.
    std::unique_ptr<manager::TFrmPrueba> DosRondas(const QString &sufijo = {})
    {
        auto p = Carrera(QStringLiteral("Open") + sufijo);
        // Runs before Ventana, so the window loads the race as one with two rounds. There is no
        // WHERE, so races made by earlier calls are set again to the values they already have.
        platform::SqlExec(db(), QStringLiteral("UPDATE PRUEBA SET formato_carrera=1, formato_mangas=2, num_qualifies=2"));
        int n = 0;
        for (const char *nombre : {"Ana", "Bea", "Carla"}) {
            // With n = 0, 1, 2 this gives Ana heat 1 slot 1, Bea heat 1 slot 2 and Carla heat 2
            // slot 1. Round 2 below puts them in heat 1 at slots 1, 2 and 3.
            auto *e = Inscribir(p->prueba_id, Piloto(QString::fromLatin1(nombre) + sufijo), 1, n < 2 ? 1 : 2, n % 2 + 1);
            e->SetManga(2, 1);
            e->SetSlot(2, n + 1);
            e->Grabar(db());
            ids << e->inscripcion_id;
            ++n;
        }
        auto v = Ventana(p->prueba_id);
        if (QTreeWidgetItem *q1a = Item(*v, QStringLiteral("Q1"), QStringLiteral("Manga A")))
            v->TVCarreras->setCurrentItem(q1a);
        FilaDe(*v, QStringLiteral("Ana") + sufijo);
        // The moves under test work on the selected rows, so the selection is made explicitly. The
        // check covers a row that FilaDe did not find, which can leave no current item.
        if (v->LVDetalle->currentItem())
            v->LVDetalle->currentItem()->setSelected(true);
        return v;
    }
    // The tree item of a heat of a round, or of one of its runs.
    static QTreeWidgetItem *Item(manager::TFrmPrueba &v, const QString &ronda, const QString &manga, const QString &serie = {})
    {
        for (QTreeWidgetItemIterator it(v.TVCarreras); *it; ++it) {
            QTreeWidgetItem *x = *it;
            if (!serie.isEmpty() && x->text(0) != serie)
                continue;
            // Without a run name the item itself must be the heat; with one, its parent must be.
            // The heat then needs a parent whose text is the round, which rules out top-level
            // items. The heat's text is matched by its start, so "Manga B" also finds a label that
            // goes on after the letter.
            const QTreeWidgetItem *heat = serie.isEmpty() ? x : x->parent();
            if (heat && heat->text(0).startsWith(manga) && heat->parent() && heat->parent()->text(0) == ronda)
                return x;
        }
        return nullptr;
    }
    // Entry ids in order of entry: after one call of Pilotos, 0 is Ana, 1 is Bea and 2 is Carla. A
    // second call without clear() would start at 3, and index 0 would still mean the first race's
    // Ana.
    QList<int> ids;
};

TEST_F(HerramientasArbol, DisqualifyingARunsResultTwiceRestoresItsRow)
{
    auto p = Carrera(QStringLiteral("Open"));
    Pilotos(p->prueba_id, false);
    Resultados(0, {{1, 20}, {2, 15}, {3, 10}});
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(Elegir(*v, [](const manager::NodoCarrera &n) { return n.SerieNodo && n.SerieNodo->Manga.numero == 1 && n.SerieNodo->numero_carrera == 1; }));
    // Taken before the first trigger, as the second one has to bring back this exact row, place
    // included.
    const QString antes = FilaResultado(0);
    FilaDe(*v, QStringLiteral("Ana"));
    QAction *accion = Accion(*v, "DescalificarCalificar1");
    // A disabled action ignores trigger(), so this check tells an action that is off from one that
    // does the wrong thing.
    ASSERT_TRUE(accion->isEnabled());
    accion->trigger();
    EXPECT_EQ(Campo(QStringLiteral("SELECT descalificado FROM RESULTADO_CARRERA WHERE inscripcion_id=:i"), 0), 1);
    EXPECT_EQ(Campo(QStringLiteral("SELECT posicion FROM RESULTADO_CARRERA WHERE inscripcion_id=:i"), 1), 1) << "Bea moves up";
    // The second trigger acts on the current row without choosing Ana again, so the list must
    // still have a current row after the first one.
    ASSERT_TRUE(v->LVDetalle->currentItem());
    accion->trigger();
    EXPECT_EQ(FilaResultado(0), antes);
    EXPECT_EQ(Campo(QStringLiteral("SELECT posicion FROM RESULTADO_CARRERA WHERE inscripcion_id=:i"), 1), 2);
}

TEST_F(HerramientasArbol, TheFinalsClassificationDisqualifiesAndTakesNewPoints)
{
    auto p = Carrera(QStringLiteral("Open"));
    Pilotos(p->prueba_id, true);
    Resultados(1, {{1, 20}, {2, 15}, {3, 10}});
    auto v = Ventana(p->prueba_id);
    // The classification node is known by the address of the list it shows. That list belongs to
    // this window's results, so the address is of no use for another window.
    ASSERT_TRUE(Elegir(*v, [&v](const manager::NodoCarrera &n) { return n.Lista == &v->Resultados().ClasificacionFinales; }));
    const QString antes = FilaResultado(0);
    FilaDe(*v, QStringLiteral("Ana"));
    Accion(*v, "DescalificarCalificar1")->trigger();
    EXPECT_EQ(Campo(QStringLiteral("SELECT descalificado FROM RESULTADO_CARRERA WHERE inscripcion_id=:i"), 0), 1);
    Accion(*v, "DescalificarCalificar1")->trigger();
    EXPECT_EQ(FilaResultado(0), antes);

    // Points are edited on the closed race, whose classification shows the entries' points as stored.
    p->cerrada = true;
    p->Grabar();
    // The closed state was stored after the first window had loaded the race, so a new window is
    // opened. The lambda below captures v by reference and so compares with the new window's list.
    v = Ventana(p->prueba_id);
    ASSERT_TRUE(Elegir(*v, [&v](const manager::NodoCarrera &n) { return n.Lista == &v->Resultados().ClasificacionFinales; }));
    struct Caso {
        const char *respuesta;  // null: cancelled
        int puntos;
        // The cases run in order on the same entry: 25 is stored, "x1" is refused with a message
        // and leaves 25, a cancelled prompt leaves 25 without a message, and " 7 " is accepted
        // despite its spaces.
        bool error;
    } casos[] = {{"25", 25, false}, {"x1", 25, true}, {nullptr, 25, false}, {" 7 ", 7, false}};
    for (const Caso &c : casos) {
        FilaDe(*v, QStringLiteral("Bea"));
        QString titulo;
        // Stands in for the points prompt: it keeps the title for the check below and returns the
        // case's answer, or nullopt for a cancelled prompt.
        v->PedirPuntos = [&](const QString &t, const QString &) -> std::optional<QString> {
            titulo = t;
            return c.respuesta ? std::optional<QString>(QString::fromLatin1(c.respuesta)) : std::nullopt;
        };
        ScriptedPrompt avisos;
        Accion(*v, "Editarpuntos1")->trigger();
        EXPECT_EQ(titulo, QStringLiteral("Nueva puntuación para Bea")) << c.respuesta;
        EXPECT_EQ(Campo(QStringLiteral("SELECT puntos FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i"), 1), c.puntos) << c.respuesta;
        // Has to be fatal, because the text check below reads shown[0].
        ASSERT_EQ(avisos.shown.size(), c.error ? 1 : 0) << c.respuesta;
        if (c.error) {
            EXPECT_EQ(avisos.shown[0].text, QStringLiteral("Valor de puntuación incorrecta. Puntos no asignados"));
        }
    }
}

TEST_F(HerramientasArbol, OrderingAHeatByTheClassificationStoresItsSlots)
{
    auto p = Carrera(QStringLiteral("Open"));
    Pilotos(p->prueba_id, false);
    // The places differ from the entry order on purpose. Ana, Bea and Carla start in slots 1, 2, 3
    // and finish 2nd, 3rd and 1st, so the stored slots must become 2, 3, 1; an action that did
    // nothing would fail.
    Resultados(0, {{2, 15}, {3, 10}, {1, 20}});
    auto v = Ventana(p->prueba_id);
    ASSERT_TRUE(Elegir(*v, [](const manager::NodoCarrera &n) { return n.tipo == manager::NodoCarrera::Manga && n.MangaNodo && n.MangaNodo->numero == 1; }));
    Accion(*v, "Ordenarporclasificacin1")->trigger();
    const QString sql = QStringLiteral("SELECT dorsal FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=1");
    EXPECT_EQ((QList<int>{Campo(sql, 0), Campo(sql, 1), Campo(sql, 2)}), (QList<int>{2, 3, 1}));
}

// Assigning transponders by order rebuilds the tree; the heat stays the selected node.
TEST_F(HerramientasArbol, AssigningTranspondersByOrderKeepsTheHeatSelected)
{
    auto p = Carrera(QStringLiteral("Open"));
    Pilotos(p->prueba_id, false);
    for (const char *codigo : {"X", "Y", "Z"})
        platform::SqlExec(db(), QStringLiteral("INSERT INTO TRANSPONDER_CLUB (transponder) VALUES (:t)"),
                          {{QStringLiteral(":t"), QString::fromLatin1(codigo)}});
    auto v = Ventana(p->prueba_id);
    // Knows the heat by its type and number and not by its address, so the same test can be used
    // on the node selected after the tree is rebuilt.
    auto heat1 = [](const manager::NodoCarrera &n) { return n.tipo == manager::NodoCarrera::Manga && n.MangaNodo && n.MangaNodo->numero == 1; };
    ASSERT_TRUE(Elegir(*v, heat1));
    ScriptedPrompt avisos{Button::Yes};
    Accion(*v, "Asignartransponders1")->trigger();
    ASSERT_EQ(avisos.shown.size(), 1) << avisos.shown.last().text.toStdString();
    // Asked for again after the action, since a node pointer taken before the rebuild can't be
    // relied on.
    const manager::NodoCarrera *elegido = v->Resultados().Seleccionado();
    ASSERT_TRUE(elegido);
    EXPECT_TRUE(heat1(*elegido));
    EXPECT_EQ(v->LVDetalle->topLevelItemCount(), 3);
    // A NULL transponder also fails the <> '' comparison, so the count is 1 only if Ana's entry
    // holds a non-empty code.
    EXPECT_EQ(Campo(QStringLiteral("SELECT count(*) FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i AND transponder<>''"), 0), 1);
}

// Rows dragged within a heat take the slots of their new places.
TEST_F(HerramientasArbol, RowsDroppedWithinAHeatGiveTheNewSlots)
{
    struct Caso {
        QList<int> seleccion;
        int fila;
        QStringList orden;
    } casos[] = {
        {{2}, 0, {"Carla", "Ana", "Bea"}},
        {{0}, -1, {"Bea", "Carla", "Ana"}},
        {{0, 2}, 1, {"Ana", "Carla", "Bea"}},
    };
    int n = 0;
    for (const Caso &c : casos) {
        // The cases share one database, so each gets its own race and driver names, and ids has to
        // start again for index 0 to be this race's Ana.
        ids.clear();
        auto p = Carrera(QStringLiteral("Open %1").arg(++n));
        Pilotos(p->prueba_id, false, QString::number(n));
        auto v = Ventana(p->prueba_id);
        ASSERT_TRUE(Elegir(*v, [](const manager::NodoCarrera &n) { return n.tipo == manager::NodoCarrera::Manga && n.MangaNodo; }));
        ASSERT_EQ(v->LVDetalle->topLevelItemCount(), 3);
        for (int f : c.seleccion)
            v->LVDetalle->topLevelItem(f)->setSelected(true);
        v->SoltarEnDetalle(c.fila);
        const QStringList nombres{QStringLiteral("Ana"), QStringLiteral("Bea"), QStringLiteral("Carla")};
        QStringList orden(3);
        // Turns slots back into an order by writing each name at its slot minus one. Ana 2, Bea 3,
        // Carla 1 gives Carla, Ana, Bea. The slots must lie in 1..3 to be valid indexes, and the
        // names carry no suffix, so they match the expected lists.
        for (int i = 0; i < 3; ++i)
            orden[Campo(QStringLiteral("SELECT dorsal FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=1"), i) - 1] = nombres[i];
        EXPECT_EQ(orden, c.orden) << c.fila;
    }
}

// Rows of a heat go onto another heat of the same round only.
TEST_F(HerramientasArbol, RowsDroppedOnAHeatOfTheSameRoundMoveThereOthersAreRefused)
{
    auto v = DosRondas();
    auto item = [&v](const QString &ronda, const QString &manga, const QString &serie = {}) { return Item(*v, ronda, manga, serie); };
    QTreeWidgetItem *q1a = item(QStringLiteral("Q1"), QStringLiteral("Manga A"));
    ASSERT_TRUE(q1a);
    struct Caso {
        const char *nombre;
        QTreeWidgetItem *destino;
        bool acepta;
    } casos[] = {
        {"another heat of the round", item(QStringLiteral("Q1"), QStringLiteral("Manga B")), true},
        {"the heat itself", q1a, false},
        {"a heat of another round", item(QStringLiteral("Q2"), QStringLiteral("Manga A")), false},
        {"a run", item(QStringLiteral("Q1"), QStringLiteral("Manga B"), QStringLiteral("Serie 1")), false},
        {"nothing", nullptr, false},
    };
    for (const Caso &c : casos) {
        // A null target is meant only in the "nothing" case. Elsewhere it means that the tree
        // lacks the item, and a case expecting a refusal could then pass without testing its
        // place.
        if (c.destino || std::string(c.nombre) == "nothing")
            EXPECT_EQ(v->PuedeSoltarEnArbol(c.destino), c.acepta) << c.nombre;
        else
            ADD_FAILURE() << "no tree item for " << c.nombre;
    }
    const QString manga = QStringLiteral("SELECT manga FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=%1");
    // Calls the drop directly, without asking PuedeSoltarEnArbol first, to show that the drop
    // itself refuses a heat of another round.
    v->SoltarEnArbol(item(QStringLiteral("Q2"), QStringLiteral("Manga A")));
    EXPECT_EQ(Campo(manga.arg(1), 0), 1) << "refused: nothing moves";
    // Looked up again instead of taken from casos, so it doesn't depend on the items outliving the
    // previous drop.
    v->SoltarEnArbol(item(QStringLiteral("Q1"), QStringLiteral("Manga B")));
    EXPECT_EQ(Campo(manga.arg(1), 0), 2);
    EXPECT_EQ(Campo(manga.arg(2), 0), 1) << "the other round keeps its heats";
    // Bea shared the heat but was not selected, so she stays.
    EXPECT_EQ(Campo(manga.arg(1), 1), 1);
    // The source heat is shown again, without the moved driver.
    ASSERT_TRUE(v->TVCarreras->currentItem());
    EXPECT_TRUE(v->TVCarreras->currentItem()->text(0).startsWith(QStringLiteral("Manga A"))) << v->TVCarreras->currentItem()->text(0).toStdString();
    EXPECT_EQ(v->LVDetalle->topLevelItemCount(), 1);
}

// The shown heat's selected row dragged over the tree, as the window receives it: a drag from the detail list onto
// another heat of the round is taken and moves the row; a drag from elsewhere, or onto a place that does not take
// rows, is refused and moves nothing.
TEST_F(HerramientasArbol, ADragOverTheTreeIsTakenOnlyFromTheDetailListOntoAHeatThatTakesRows)
{
    struct Caso {
        const char *nombre;
        bool desdeDetalle;
        const char *ronda, *manga, *serie;
        bool acepta;
    } casos[] = {
        {"detail row onto another heat of the round", true, "Q1", "Manga B", "", true},
        {"entry list row onto that heat", false, "Q1", "Manga B", "", false},
        {"detail row onto a run", true, "Q1", "Manga B", "Serie 1", false},
        {"detail row onto a heat of another round", true, "Q2", "Manga A", "", false},
    };
    const QString manga = QStringLiteral("SELECT manga FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=%1");
    int n = 0;
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        ids.clear();
        auto v = DosRondas(QString::number(++n));
        // The window needs a size and a layout before item rectangles can be turned into points
        // for the events.
        v->resize(1000, 700);
        v->show();
        ASSERT_EQ(v->LVDetalle->selectedItems().size(), 1);
        QObject *origen = c.desdeDetalle ? static_cast<QObject *>(v->LVDetalle) : v->LVInscripcion;
        // Events sent by hand have no running drag behind them, so Qt can't name their source;
        // this hook supplies it.
        v->OrigenArrastre = [origen](const QDropEvent &) { return origen; };
        // The drag comes in over heat B of the round, then goes on to the case's place and is dropped there.
        v->TVCarreras->expandAll();
        auto centro = [&v](QTreeWidgetItem *item) {
            const QPoint p = v->TVCarreras->visualItemRect(item).center();
            EXPECT_EQ(v->TVCarreras->itemAt(p), item);
            return p;
        };
        QTreeWidgetItem *entrada = Item(*v, QStringLiteral("Q1"), QStringLiteral("Manga B"));
        QTreeWidgetItem *destino = Item(*v, QString::fromLatin1(c.ronda), QString::fromLatin1(c.manga), QString::fromLatin1(c.serie));
        ASSERT_TRUE(entrada && destino);
        const QPoint inicio = centro(entrada);
        const QPoint punto = centro(destino);
        // The caller owns the data the model returns, and the events below keep a bare pointer to
        // it, so it must outlive them. The entry list case carries this same data, which leaves
        // the source as the one difference that gets it refused.
        const std::unique_ptr<QMimeData> datos(
            v->LVDetalle->model()->mimeData(v->LVDetalle->selectionModel()->selectedIndexes()));
        ASSERT_TRUE(datos);

        QDragEnterEvent entra(inicio, Qt::CopyAction | Qt::MoveAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        // Cleared before sending, here and for the next two events, so that an accepted event can
        // only come from the handling of it.
        entra.ignore();
        QApplication::sendEvent(v->TVCarreras->viewport(), &entra);
        // Each case enters over heat B of Q1, a place that takes rows, so at this point the source
        // alone decides.
        EXPECT_EQ(entra.isAccepted(), c.desdeDetalle);
        QDragMoveEvent encima(punto, Qt::CopyAction | Qt::MoveAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        encima.ignore();
        QApplication::sendEvent(v->TVCarreras->viewport(), &encima);
        EXPECT_EQ(encima.isAccepted(), c.acepta);
        QDropEvent suelta(QPointF(punto), Qt::CopyAction | Qt::MoveAction, datos.get(), Qt::LeftButton, Qt::NoModifier);
        suelta.ignore();
        QApplication::sendEvent(v->TVCarreras->viewport(), &suelta);
        EXPECT_EQ(suelta.isAccepted(), c.acepta);
        if (c.acepta) {
            // After a drag that ends as a move, a Qt item view removes the dragged rows itself.
            // Reporting a copy prevents that, and the window shows the heat again from what was
            // stored.
            EXPECT_EQ(suelta.dropAction(), Qt::CopyAction) << "the dragged rows stay the list's own";
        }

        // Ana (heat A of Q1) moves to heat B only when the drop was taken; the other round keeps its heats.
        EXPECT_EQ(Campo(manga.arg(1), 0), c.acepta ? 2 : 1);
        EXPECT_EQ(Campo(manga.arg(2), 0), 1);
        EXPECT_EQ(Campo(manga.arg(1), 1), 1);
        EXPECT_EQ(v->LVDetalle->topLevelItemCount(), c.acepta ? 1 : 2);
    }
}

// "Pasar a manga" offers the other heats of the round and moves the selected row there.
TEST_F(HerramientasArbol, PasarAMangaOffersTheRoundsOtherHeatsAndMovesTheRowThere)
{
    auto v = DosRondas();
    QMenu *menu = Accion(*v, "Pasaramanga1")->menu();
    ASSERT_TRUE(menu);
    EXPECT_TRUE(Accion(*v, "Pasaramanga1")->isEnabled());
    // The menu is never opened here, so the signal is sent by hand to have the destinations filled
    // in before they are read.
    Q_EMIT menu->aboutToShow();
    QStringList destinos;
    for (QAction *a : menu->actions())
        destinos << a->text();
    ASSERT_EQ(destinos.size(), 1) << destinos.join(QLatin1Char('|')).toStdString();
    // The tree's label may go on after the heat's name, so the menu text is compared with its
    // start.
    EXPECT_TRUE(Item(*v, QStringLiteral("Q1"), QStringLiteral("Manga B"))->text(0).startsWith(destinos[0])) << destinos[0].toStdString();
    menu->actions().first()->trigger();
    const QString manga = QStringLiteral("SELECT manga FROM INSCRIPCION_MANGA WHERE inscripcion_id=:i AND clasificatoria=%1");
    EXPECT_EQ(Campo(manga.arg(1), 0), 2);
    EXPECT_EQ(Campo(manga.arg(2), 0), 1) << "the other round keeps its heats";
    const manager::NodoCarrera *elegido = v->Resultados().Seleccionado();
    ASSERT_TRUE(elegido && elegido->MangaNodo);
    EXPECT_EQ(elegido->MangaNodo->numero, 1) << "the source heat stays selected";
}

}  // namespace
