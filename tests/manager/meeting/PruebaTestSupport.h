/*
 * Gives the meeting tests a fake set of the services a race window calls and a fixture that
 * creates races, entries and windows on a test database. The fake answers from fields and
 * functions that a test sets beforehand and records the calls for the test to read afterwards. The
 * fixture passes its one instance to the windows it opens, so an answer must be set before the
 * action that asks for it. The remaining helpers read lists and trees by text, so tests need not
 * know row or node positions.
 */
#pragma once

#include "ModeloCarreraTestSupport.h"
#include "ResultadosPrueba.h"
#include "uClases.h"
#include "uFrmPrueba.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QTreeWidget>

#include <set>

namespace testsupport {

// The other windows and the timing program as a race meeting window meets them, scripted and recorded.
class ServiciosFalsos : public manager::TServiciosPrueba {
public:
    // The set starts empty, so no service is available until a test inserts its number.
    bool Disponible(manager::TServicioPrueba s) const override { return disponibles.count(int(s)) > 0; }
    bool InscribirPilotos(manager::TPrueba &p) override
    {
        ++inscripciones;
        // With no function set the answer is false, as if nobody had been entered; the call is
        // counted either way.
        return inscribir && inscribir(p);
    }
    bool DialogoInscripcion(manager::TPrueba &, manager::TInscripcion &e, bool, bool &cambio) override
    {
        ++dialogos;
        // Leaving editar unset plays a cancelled dialog: neither the entry nor cambio is touched.
        // Otherwise the function changes the entry and cambio is set from cambioTransponder.
        if (!editar)
            return false;
        editar(e);
        cambio = cambioTransponder;
        return true;
    }
    int ElegirPiloto(manager::TPrueba &) override { return pilotoElegido; }
    void GrabarPilotoInscripcion(const manager::TInscripcion &e) override { pilotosGrabados << e.piloto_id; }
    void AgregarReciente(const manager::TPrueba &p) override { recientes << p.prueba_id; }
    void ActualizarCampeonato(const manager::TPrueba &) override { ++campeonatos; }
    QString LogoImpresion() const override { return logo; }
    void AbrirPaginaTemporal(const QString &fichero) override { paginas << fichero; }

    bool CheckPipe() override { return conectado; }
    // A connected program counts as running, so a test that sets only conectado gets a consistent
    // answer.
    bool KolvarEnMarcha() override { return enMarcha || conectado; }
    bool PipeConectado() override { return conectado; }
    bool ConectarPipe(int esperaMs) override
    {
        // Nothing is waited for: the time is recorded and the outcome is taken from
        // conectaAlEsperar. That also means a connection already open is lost when this flag is
        // false.
        esperas << esperaMs;
        conectado = conectaAlEsperar;
        return conectado;
    }
    void ConectarPipeMasTarde(int esperaMs) override { esperasMasTarde << esperaMs; }
    bool EnviarPipe(const QString &orden) override
    {
        // An order sent without a connection is refused and not recorded, so enviadas holds only
        // what went through.
        if (!conectado)
            return false;
        enviadas << orden;
        return true;
    }
    manager::TOpcionesKolvar OpcionesKolvar() const override { return opciones; }
    void BloquearDeteccion(bool bloquear) override { bloqueos << bloquear; }
    bool EditarResultado(manager::TResultadoCarrera &r) override
    {
        // Unset, this plays a cancelled edit; set, it changes the result in place and the edit
        // counts as accepted.
        if (!editarResultado)
            return false;
        editarResultado(r);
        return true;
    }
    bool OpcionesVueltaRapida(int &vueltas, int &metodo, int &consecutivas) override
    {
        return opcionesVueltaRapida && opcionesVueltaRapida(vueltas, metodo, consecutivas);
    }
    void MostrarInforme(const QString &titulo, const std::vector<manager::LineaInforme> &lineas) override
    {
        // Titles pile up over the test, but only the lines of the latest report are kept. Tests
        // clear informes when earlier reports would disturb the count.
        informes << titulo;
        ultimoInforme = lineas;
    }

    std::set<int> disponibles;
    std::function<bool(manager::TPrueba &)> inscribir;
    std::function<void(manager::TInscripcion &)> editar;
    bool cambioTransponder = false;
    int inscripciones = 0, dialogos = 0, campeonatos = 0;
    QList<int> pilotosGrabados, recientes;
    QString logo;
    QStringList paginas;

    bool conectado = false, enMarcha = false, conectaAlEsperar = false;
    QList<int> esperas, esperasMasTarde;
    QStringList enviadas;
    QList<bool> bloqueos;
    manager::TOpcionesKolvar opciones;
    std::function<void(manager::TResultadoCarrera &)> editarResultado;
    std::function<bool(int &, int &, int &)> opcionesVueltaRapida;
    QStringList informes;
    std::vector<manager::LineaInforme> ultimoInforme;
    int pilotoElegido = 0;
};

// A database with races and entries, and race meeting windows on it.
class PruebaVentana : public ModeloCarrera {
protected:
    void SetUp() override
    {
        // The base set-up goes first because it provides the database. The classes live in a
        // shared object, so they are loaded anew from the database of this test.
        ModeloCarrera::SetUp();
        timing::Clases.Cargar(db());
    }

    // A race as the office keeps them: a minimum lap of 9 s.
    std::unique_ptr<manager::TPrueba> Carrera(const QString &nombre, const manager::TCampeonato *c = nullptr)
    {
        auto p = std::make_unique<manager::TPrueba>(*datos, c);
        p->nombre = nombre;
        p->tiempo_minimo_vuelta = 9;
        // Saved here because callers use prueba_id to add entries and to open windows.
        p->Grabar();
        return p;
    }
    std::unique_ptr<manager::TFrmPrueba> Ventana(int pruebaId)
    {
        // The window receives a pointer to the fixture's services, so it must not outlive the
        // test.
        return std::make_unique<manager::TFrmPrueba>(*datos, pruebaId, &servicios);
    }
    // Entries with rankings n..1, so that the list (by ranking, highest first) shows them in creation order.
    QList<manager::TInscripcion *> Entradas(int pruebaId, int n, const QString &prefijo = QStringLiteral("Piloto"))
    {
        QList<manager::TInscripcion *> l;
        for (int i = 1; i <= n; ++i) {
            // The number is padded to two digits, giving "Piloto 01", "Piloto 02" and so on, so
            // that sorting by text agrees with the order of creation.
            auto *e = Inscribir(pruebaId, Piloto(QStringLiteral("%1 %2").arg(prefijo).arg(i, 2, 10, QLatin1Char('0'))), 1, 0, 0);
            // For n = 3 the rankings are 3, 2, 1 and the transponders 101, 102, 103, so no two
            // entries clash unless a test makes them.
            e->ranking = n - i + 1;
            e->transponder = QString::number(100 + i);
            e->Grabar(db());
            l << e;
        }
        return l;
    }
    static QStringList Columna(const QTreeWidget *lista, int columna)
    {
        QStringList r;
        for (int i = 0; i < lista->topLevelItemCount(); ++i)
            r << lista->topLevelItem(i)->text(columna);
        return r;
    }
    static QStringList Hijos(const QTreeWidgetItem *item)
    {
        QStringList r;
        // A null item gives an empty list, so a failed lookup shows up in the comparison and does
        // not crash the test.
        for (int i = 0; item && i < item->childCount(); ++i)
            r << item->child(i)->text(0);
        return r;
    }
    QVariant Valor(const QString &sql, const platform::SqlBindings &b = {}) const { return platform::SqlScalar(db(), sql, b); }
    // A race of one run per heat and per final that promotes nobody between finals; its id.
    int CarreraUnaSerie(const QString &nombre, int accesoDirecto = 0)
    {
        // The race object lives only for this statement; the id is enough, since the settings are
        // then changed directly in its row.
        const int id = Carrera(nombre)->prueba_id;
        platform::SqlExec(db(),
                          QStringLiteral("UPDATE PRUEBA SET num_series_por_manga=1, series_final=1, Pilotos_promocion_final=0, "
                                         "Pilotos_promocion_final_final=0, Pilotos_acceso_directo_final=:a WHERE prueba_id=:p"),
                          {{QStringLiteral(":p"), id}, {QStringLiteral(":a"), accesoDirecto}});
        return id;
    }
    // The tree item whose caption starts with each text of the path in turn; null when one is missing.
    static QTreeWidgetItem *NodoArbol(const QTreeWidget *arbol, const QStringList &ruta)
    {
        // Null stands for the root: the first text is looked for among the top-level items, the
        // following ones among the children of the node just found. An empty path also gives null.
        QTreeWidgetItem *item = nullptr;
        for (const QString &texto : ruta) {
            QTreeWidgetItem *hallado = nullptr;
            const int n = item ? item->childCount() : arbol->topLevelItemCount();
            // The first match in tree order wins, so a text must be long enough to tell siblings
            // apart.
            for (int i = 0; i < n && !hallado; ++i) {
                QTreeWidgetItem *x = item ? item->child(i) : arbol->topLevelItem(i);
                if (x->text(0).startsWith(texto))
                    hallado = x;
            }
            if (!hallado)
                return nullptr;
            item = hallado;
        }
        return item;
    }
    // The node as a user looks at it: clicked unless it already is the one shown; false when it is missing.
    static bool MostrarNodo(QTreeWidget *arbol, const QStringList &ruta)
    {
        QTreeWidgetItem *item = NodoArbol(arbol, ruta);
        // Selecting the item that is already current would emit no change signal, so it is left
        // alone.
        if (item && arbol->currentItem() != item)
            arbol->setCurrentItem(item);
        return item != nullptr;
    }
    // The column of a list by its heading; -1 when none.
    static int ColumnaDeTitulo(const QTreeWidget *lista, const QString &titulo)
    {
        for (int c = 0; c < lista->columnCount(); ++c)
            if (lista->headerItem()->text(c) == titulo)
                return c;
        return -1;
    }

    // Belongs to the fixture, so it is still alive when the windows a test holds in local
    // variables are destroyed.
    ServiciosFalsos servicios;
};

}  // namespace testsupport
