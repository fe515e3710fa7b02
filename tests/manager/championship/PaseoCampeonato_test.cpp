// Every command of the championship window after every other, on a small championship: nothing the window shows
// or does may rest on rows another command deleted or reloaded, and the database stays whole.

#include "uFormCampeonato.h"

#include "CambioIdioma.h"
#include "CampeonatoTestSupport.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "ServiciosCampeonato.h"
#include "TMWPrintObject.h"
#include "uFormClasificacionVueltaRapida.h"
#include "uFrmBuscaCampeonato.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QSqlTableModel>
#include <QTabWidget>
#include <QTreeWidget>

#include <nlohmann/json.hpp>

using namespace manager;

namespace {

// The rest of the manager as the window meets it: race windows, the picker, the results account and printed lists.
class ServiciosPaseo : public TServiciosCampeonato {
public:
    // Takes the place of the real list output: each finished list is saved as a numbered PDF, so
    // no printer or window is needed.
    class Pdf : public TSalidaListados {
    public:
        bool Terminar(platform::TMWPrintObject &motor, QWidget *) override
        {
            // The counter goes up before the name is built, so the first file is lista1.pdf and
            // later lists never overwrite earlier ones. It keeps counting through all pairs of
            // commands.
            return motor.SaveAsPdf(QDir(carpeta).filePath(QStringLiteral("lista%1.pdf").arg(++impresos)));
        }
        // Must be set before anything is printed; the test points it at its temporary folder.
        QString carpeta;
        int impresos = 0;
    };
    // Opening and closing a race window only notes the race's id, so no real window appears.
    void AbrirVentanaPrueba(const TPrueba &p, bool) override { abiertas << p.prueba_id; }
    void CerrarVentanaPrueba(int pruebaId) override { cerradas << pruebaId; }
    bool PuedeElegirCampeonato() const override { return true; }
    // Answers at once with the id a command stored in `elegido`, where a real picker would wait
    // for the user.
    int ElegirCampeonato(QWidget *) override { return elegido; }
    TEntornoListados EntornoListados(QWidget *padre) override
    {
        // The environment points to the `pdf` member and doesn't own it, so this object must
        // outlive every list printed through it.
        TEntornoListados e;
        e.Salidas = &pdf;
        e.Padre = padre;
        return e;
    }
    QList<int> abiertas, cerradas;
    int elegido = 0;
    Pdf pdf;
};

// Holds what all pairs of commands share: the data they start from, the way back to it, the checks
// on the rows and the table of commands. The services are a member, so they outlive the window
// that each pair creates in the test's body.
class PaseoCampeonato : public testsupport::ModeloCampeonato {
protected:
    // The fixture: championship "Liga" (three races counted, one discarded) with two races held by three drivers,
    // the first also in an event, and championship "Copa" to copy settings from.
    struct Fijo {
        int liga = 0, copa = 0;
    };
    // Fills the database once and returns the ids of both championships. Later steps use the ids
    // of earlier ones: class and points table, then championships, drivers, races and entries.
    Fijo Montar()
    {
        Fijo f;
        const int gt = Clase(QStringLiteral("GT"));
        EXPECT_TRUE(QDir(datos->Carpeta()).mkpath(QStringLiteral("GT")));
        const int tabla = Tabla(QStringLiteral("Alta"), {10, 8, 6});
        // The record is handed back after Grabar because the callers go on to use its
        // campeonato_id.
        auto campeonato = [&](const QString &nombre, int pruebas, int descartes, int formato) {
            TCampeonato c;
            c.clase_id = gt;
            c.nombre = nombre;
            c.num_pruebas = pruebas;
            c.num_pruebas_descartar = descartes;
            c.formato_carrera = formato;
            c.id_puntuacion = tabla;
            Grabar(c);
            return c;
        };
        const TCampeonato liga = campeonato(QStringLiteral("Liga"), 3, 1, 0);
        f.liga = liga.campeonato_id;
        // "Copa" differs from "Liga" in race count, discards and format, so copying its settings
        // is a real change.
        f.copa = campeonato(QStringLiteral("Copa"), 6, 0, 1).campeonato_id;
        QList<int> pilotos;
        for (const char *nombre : {"Ana", "Bea", "Carla"})
            pilotos << Piloto(QString::fromLatin1(nombre));
        for (int dia = 1; dia <= 2; ++dia) {
            const int prueba = Carrera(liga, QStringLiteral("Carrera %1").arg(dia), dia);
            for (int i = 0; i < pilotos.size(); ++i) {
                // The shift by day changes the finishing order: on day 1 it is Bea, Carla, Ana and
                // on day 2 Carla, Ana, Bea. No driver has the same place twice.
                const int entrada = Inscripcion(prueba, pilotos[(i + dia) % 3]);
                Puntos(entrada, datos->PuntosPosicion(tabla, i + 1), i + 1);
                Resultado(entrada, 0, 1, 1, i + 1);
                // The last value grows by one with each place, so no two entries of a race have
                // the same one.
                Final(entrada, 1, 1, i + 1, false, 20000 + i);
                platform::SqlExec(db(), QStringLiteral("INSERT INTO INSCRIPCION_FINAL (inscripcion_id, prueba_id, final, dorsal, "
                                                       "posicion, serie) VALUES (:i, :p, 1, :d, :d, 0)"),
                                  {{QStringLiteral(":i"), entrada}, {QStringLiteral(":p"), prueba}, {QStringLiteral(":d"), i + 1}});
            }
            // One run for each race, so that deleting a race has a CARRERA row to clear away and
            // Huerfanos can notice one left behind.
            platform::SqlExec(db(), QStringLiteral("INSERT INTO CARRERA (prueba_id, tipo_carrera, grupo, numero_carrera, "
                                                   "duracion, tipo_duracion) VALUES (:p, 0, 1, 1, 300, 0)"),
                              {{QStringLiteral(":p"), prueba}});
            // Just the first race gets an event row, so the commands meet a race with one and a
            // race without.
            if (dia == 1) {
                platform::SqlExec(db(), QStringLiteral("INSERT INTO EVENTO (evento_id, nombre) VALUES "
                                                       "('{11111111-2222-3333-4444-555555555555}', 'Gran Día')"));
                platform::SqlExec(db(), QStringLiteral("INSERT INTO EVENTO_PRUEBA (evento_id, prueba_id, orden) VALUES "
                                                       "('{11111111-2222-3333-4444-555555555555}', :p, 1)"),
                                  {{QStringLiteral(":p"), prueba}});
            }
        }
        return f;
    }

    // The database's rows as in the copy `limpia` (same schema), and no web folder.
    void Restaurar(const QString &limpia)
    {
        // Copying rows back is enough because commands change data and not the schema. The open
        // connection stays in use for all pairs.
        QStringList tablas;
        {
            // SQLite's own tables are left out, except sqlite_sequence: it holds the counters of
            // AUTOINCREMENT keys, and with it restored new rows get the same ids whichever pair
            // ran before.
            platform::SqlQuery q(db(), QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND (name NOT "
                                                      "LIKE 'sqlite_%' OR name='sqlite_sequence')"));
            // The names are collected first and the query ends with this block, so no statement is
            // still reading the schema when the copy is attached and the tables are rewritten.
            q.Exec();
            while (q.Next())
                tablas << q.Value(0).toString();
        }
        // Table names come from the schema itself: they are no input.
        platform::SqlExec(db(), QStringLiteral("ATTACH DATABASE :f AS limpia"), {{QStringLiteral(":f"), limpia}});
        for (const QString &t : tablas) {
            platform::SqlExec(db(), QStringLiteral("DELETE FROM main.\"%1\"").arg(t));
            // SELECT * matches columns by position, which holds because the copy was made from
            // this very database.
            platform::SqlExec(db(), QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM limpia.\"%1\"").arg(t));
        }
        // Frees the name `limpia`; without this the next call could not attach the copy under it
        // again.
        platform::SqlExec(db(), QStringLiteral("DETACH DATABASE limpia"));
        // The classes are also held in memory, outside the database, so they are loaded again to
        // match the restored rows.
        timing::Clases.Cargar(db());
        // Removes what the previous pair wrote under the class, so that a championship.json found
        // later comes from the current pair. The empty folder is made again, as Montar left it.
        QDir(QDir(datos->Carpeta()).filePath(QStringLiteral("GT"))).removeRecursively();
        QDir(datos->Carpeta()).mkpath(QStringLiteral("GT"));
    }

    // Rows that lost what they hang from.
    QStringList Huerfanos() const
    {
        // Each query counts rows whose parent is gone. The first one looks only at a campeonato_id
        // above 0, since a race may belong to no championship.
        const struct {
            const char *nombre, *sql;
        } consultas[] = {
            {"race of no championship", "SELECT COUNT(*) FROM PRUEBA WHERE campeonato_id>0 AND campeonato_id NOT IN "
                                        "(SELECT campeonato_id FROM CAMPEONATO)"},
            {"entry of no race", "SELECT COUNT(*) FROM INSCRIPCION_PRUEBA WHERE prueba_id NOT IN (SELECT prueba_id FROM PRUEBA)"},
            {"result of no entry", "SELECT COUNT(*) FROM RESULTADO_CARRERA WHERE inscripcion_id NOT IN "
                                   "(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA)"},
            {"heat row of no entry", "SELECT COUNT(*) FROM INSCRIPCION_MANGA WHERE inscripcion_id NOT IN "
                                     "(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA)"},
            {"final row of no entry", "SELECT COUNT(*) FROM INSCRIPCION_FINAL WHERE inscripcion_id NOT IN "
                                      "(SELECT inscripcion_id FROM INSCRIPCION_PRUEBA) OR prueba_id NOT IN "
                                      "(SELECT prueba_id FROM PRUEBA)"},
            {"run of no race", "SELECT COUNT(*) FROM CARRERA WHERE prueba_id NOT IN (SELECT prueba_id FROM PRUEBA)"},
            {"lap of no run", "SELECT COUNT(*) FROM VUELTA WHERE carrera_id NOT IN (SELECT carrera_id FROM CARRERA)"},
            {"event row of no race", "SELECT COUNT(*) FROM EVENTO_PRUEBA WHERE prueba_id NOT IN (SELECT prueba_id FROM PRUEBA)"},
            {"group of no championship", "SELECT COUNT(*) FROM GRUPO_CAMPEONATO WHERE campeonato_id NOT IN "
                                         "(SELECT campeonato_id FROM CAMPEONATO)"},
            {"driver of no group", "SELECT COUNT(*) FROM PILOTO_GRUPO_CAMPEONATO WHERE grupo_campeonato_id NOT IN "
                                   "(SELECT grupo_campeonato_id FROM GRUPO_CAMPEONATO)"},
        };
        // Only counts above zero are listed, as in "run of no race: 2". A whole database gives an
        // empty list, and a failed comparison prints exactly what was left hanging.
        QStringList l;
        for (const auto &c : consultas)
            if (const qint64 n = Count(QString::fromLatin1(c.sql)); n > 0)
                l << QStringLiteral("%1: %2").arg(QLatin1String(c.nombre)).arg(n);
        return l;
    }
    // The races of the championship as the database orders them.
    QList<int> PruebasGuardadas(int campeonatoId) const
    {
        QList<int> ids;
        // The order matters as much as the ids: the result is compared with the window's rows one
        // by one, so a list in another order fails too.
        platform::SqlQuery q(db(), QStringLiteral("SELECT prueba_id FROM PRUEBA WHERE campeonato_id=:c ORDER BY fecha, nombre"));
        q.Bind(QStringLiteral(":c"), campeonatoId).Exec();
        while (q.Next())
            ids << q.Value(0).toInt();
        return ids;
    }
    static QList<int> PruebasVentana(const TFrmCampeonato &w)
    {
        QList<int> ids;
        // Each row carries its race's id as user data in the first column, so the comparison
        // doesn't depend on the texts shown.
        for (int i = 0; i < w.LVCampeonato->topLevelItemCount(); ++i)
            ids << w.LVCampeonato->topLevelItem(i)->data(0, Qt::UserRole).toInt();
        return ids;
    }
    static void Elegir(TFrmCampeonato &w, bool ultima)
    {
        // With no races left nothing is selected, and the command that follows has to cope with
        // that. This happens when earlier commands deleted them.
        const int n = w.LVCampeonato->topLevelItemCount();
        w.LVCampeonato->clearSelection();
        if (n > 0) {
            QTreeWidgetItem *item = w.LVCampeonato->topLevelItem(ultima ? n - 1 : 0);
            // The row is made both current and selected, so it doesn't matter which of the two a
            // command goes by.
            w.LVCampeonato->setCurrentItem(item);
            item->setSelected(true);
        }
    }

    // A command: what the user does in the window; `fuera` when it changes the data behind the window's back.
    struct Comando {
        // The name goes into the failure trace. The function gets the fixture, the window and the
        // ids, so the commands need no state of their own.
        const char *nombre;
        std::function<void(PaseoCampeonato &, TFrmCampeonato &, const Fijo &)> hacer;
        bool fuera = false;
    };
    // A member, so that the functions in the table can reach the fixture's protected helpers and
    // counters.
    static const std::vector<Comando> &Comandos();

    ServiciosPaseo servicios;
    // Not reset between pairs, so every duplicate gets a name of its own: "Copia 1", "Copia 2" and
    // so on.
    int copias = 0;
};

const std::vector<PaseoCampeonato::Comando> &PaseoCampeonato::Comandos()
{
    // Built on the first call and kept, so the references and pointers the test takes to its
    // commands stay valid. A new command added here is paired with all others without further
    // work.
    static const std::vector<Comando> comandos{
        {"new race", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) { w.BtnNuevaPruebaClick(); }},
        {"delete race", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             // Deletes the first row while duplicating and opening take the last, so a pair of
             // them works on different races as long as there are two.
             Elegir(w, false);
             w.Button1Click();
         }},
        {"duplicate race", [](PaseoCampeonato &t, TFrmCampeonato &w, const Fijo &) {
             Elegir(w, true);
             const QString nombre = QStringLiteral("Copia %1").arg(++t.copias);
             // Answers the question for a name without a dialog. The function stays set on the
             // window after this command returns, so it holds its own copy of the name and not a
             // reference.
             w.PedirTexto = [nombre](const QString &, const QString &, const QString &, bool &ok) {
                 ok = true;
                 return nombre;
             };
             w.BtnDuplicarClick();
         }},
        {"open race", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             Elegir(w, true);
             w.LVCampeonatoDblClick();
         }},
        {"discards", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             w.PageControl1->setCurrentIndex(TFrmCampeonato::PagConfiguracion);
             // The number of races follows the list, so it is always two above what exists: with
             // the two starting races it becomes 4, with 2 discarded. With an empty list both are
             // 2.
             w.EPruebas->setText(QString::number(w.LVCampeonato->topLevelItemCount() + 2));
             w.EPruebasDescartadas->setText(QStringLiteral("2"));
             w.BtnGrabarClick();
             w.PageControl1->setCurrentIndex(TFrmCampeonato::PagPruebas);
         }},
        {"points", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             w.PageControl1->setCurrentIndex(TFrmCampeonato::PagPuntos);
             w.EPuntosVueltaRapida->setText(QStringLiteral("2"));
             w.rbPuntuacionPorFinal->setChecked(!w.rbPuntuacionPorFinal->isChecked());
             // click() acts like the user's mouse and emits clicked(), which a plain setChecked()
             // would not.
             w.ChkPuntosVueltaSoloFinales->click();
             w.Button2->click();
             w.PageControl1->setCurrentIndex(TFrmCampeonato::PagPruebas);
         }},
        {"format", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             // The format is looked up by its stored value and not by its place in the list, so
             // reordering the list doesn't change the test.
             w.CBFormatoCarrera->setCurrentIndex(w.CBFormatoCarrera->findData(1));
             w.CBFormatoCarreraChange();
             // Setting an index or a check mark from code doesn't emit the signals that only a
             // user's action sends, so the handlers are called here directly, in the order a user
             // would cause them.
             w.ChkTripleA->setChecked(true);
             w.ChkTripleAClick();
             w.BtnGrabarClick();
         }},
        {"standings", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             w.PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
             w.ChkIncluirPosicion->click();
         }},
        {"best results", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             w.PageControl1->setCurrentIndex(TFrmCampeonato::PagMejorResultado);
             w.rMejorFinales->click();
         }},
        {"copy lists", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             w.BtnCopiarClasificacionClick();
             w.BtnCopiarResultadosClick();
         }},
        {"ranking", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) { w.BtnAsignarRankingClick(); }},
        {"print", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             w.BtnImprimirClick();
             w.BtnImprimirResultadosClick();
         }},
        {"web", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) { w.BtnKLVLiveResultClick(); }},
        {"refresh", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) { w.Actualizar(); }},
        {"reopen", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &f) { w.Abrir(f.liga); }},
        {"copy settings", [](PaseoCampeonato &t, TFrmCampeonato &w, const Fijo &f) {
             // The choice must be in place before the button is pressed, because ElegirCampeonato
             // returns it at once. Saving afterwards makes the copied settings reach the database.
             t.servicios.elegido = f.copa;
             w.BtnCopySettingClick();
             w.BtnGrabarClick();
         }},
        {"colour", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) { w.FijarColor(platform::TColor(0x0000FF)); }},
        {"fast-lap options", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             // Stands in for showing the dialog: sets a value and reports it as accepted. The cast
             // is unchecked and holds only while the dialog passed in is the fast-lap one, so a
             // command that opens another kind through MostrarDialogo must set its own function.
             w.MostrarDialogo = [](QDialog &d) {
                 static_cast<TFormClasificacionVueltaRapida &>(d).UpDown1->setValue(3);
                 return true;
             };
             w.EditarVueltaRapida(true);
             w.BtnGrabarClick();
         }},
        {"groups", [](PaseoCampeonato &t, TFrmCampeonato &w, const Fijo &) {
             w.ChkHabilitarGrupos->setChecked(true);
             // Without a successful save and a standings table there is nothing to group, so the
             // command stops here, before it dereferences the championship and looks up rows in
             // tPuntos.
             if (!w.BtnGrabarClick() || w.tPuntos->tableName().isEmpty())
                 return;
             const int grupo = t.Grupo(*w.Campeonato(), QStringLiteral("Senior"), 1);
             // The driver with the lowest id joins the group, so that deleting it has a
             // PILOTO_GRUPO_CAMPEONATO row to clear away.
             t.EnGrupo(grupo, int(t.Count(QStringLiteral("SELECT MIN(piloto_id) FROM PILOTO"))));
             w.ActualizarGrupos();
             w.PageControl1->setCurrentIndex(TFrmCampeonato::PagClasificacion);
             testsupport::ModalAnswer informe;
             // The row count is asked again at each step, since deleting a group may change the
             // rows while the loop runs. The row is found by the group's id, as its position isn't
             // known beforehand.
             for (int i = 0; i < w.tPuntos->rowCount(); ++i)
                 if (w.tPuntos->index(i, w.tPuntos->fieldIndex(QStringLiteral("grupo_campeonato_id"))).data().toInt() == grupo)
                     w.BorrarGrupo(i);
         }},
        {"language", [](PaseoCampeonato &, TFrmCampeonato &w, const Fijo &) {
             testsupport::CambioIdioma idioma(&w);
             idioma.Cambiar(QStringLiteral("en_US"));
         }},
        // Behind the window's back: another window deletes a race, the finder deletes the championship.
        {"race deleted elsewhere",
         [](PaseoCampeonato &t, TFrmCampeonato &, const Fijo &f) {
             // The ids come from the database and not from the window, which isn't told of the
             // change. The list may be empty after another command, hence the check before
             // first().
             const QList<int> pruebas = t.PruebasGuardadas(f.liga);
             if (!pruebas.isEmpty())
                 t.datos->EliminarPrueba(nullptr, pruebas.first());
         },
         true},
        {"championship deleted",
         [](PaseoCampeonato &t, TFrmCampeonato &, const Fijo &f) {
             TFrmBuscaCampeonato buscador(*t.datos);
             buscador.Buscar();
             // Looks for the championship by id. If an earlier command already deleted it, no row
             // matches, and Eliminar runs without this loop having chosen one.
             for (int i = 0; i < buscador.LVCampeonato->topLevelItemCount(); ++i)
                 if (buscador.LVCampeonato->topLevelItem(i)->data(0, Qt::UserRole).toInt() == f.liga)
                     buscador.LVCampeonato->setCurrentItem(buscador.LVCampeonato->topLevelItem(i));
             buscador.Eliminar();
         },
         true},
    };
    return comandos;
}

TEST_F(PaseoCampeonato, EveryCommandAfterEveryOtherLeavesTheDatabaseWhole)
{
    const std::vector<Comando> &comandos = Comandos();
    testsupport::TempDir trabajo;
    // Set before any command runs, so that printed lists land in the temporary folder.
    servicios.pdf.carpeta = trabajo.path();
    // Hundreds of pairs on one database: none of it needs to survive a power cut.
    platform::SqlExec(db(), QStringLiteral("PRAGMA synchronous=OFF"));
    const Fijo f = Montar();
    const QString limpia = trabajo.file(QStringLiteral("limpia.db"));
    // The clean copy is taken after Montar, so it holds the full fixture, and before the first
    // command. VACUUM INTO writes a complete database file in one step, schema included.
    platform::SqlExec(db(), QStringLiteral("VACUUM INTO :f"), {{QStringLiteral(":f"), limpia}});
    // The pairs are ordered and include each command after itself: "delete race" then "new race"
    // is a different case from the reverse, and "delete race" twice empties the list of two.
    for (const Comando &primero : comandos)
        for (const Comando &segundo : comandos) {
            SCOPED_TRACE(std::string(primero.nombre) + " then " + segundo.nombre);
            // Comes before the window is created, so that the window reads restored rows and keeps
            // nothing from the previous pair.
            Restaurar(limpia);
            {
                // Declared before the window and so destroyed after it: questions asked while the
                // window closes are still answered.
                testsupport::ScriptedPrompt respuestas;  // every question answered Yes, every message OK
                TFrmCampeonato w(*datos, &servicios);
                ASSERT_TRUE(w.Abrir(f.liga));
                // Both commands act on the same open window. That is the point of the pair: the
                // second meets whatever the first left in its lists, pages and settings.
                for (const Comando *c : {&primero, &segundo})
                    c->hacer(*this, w, f);
                EXPECT_EQ(Huerfanos(), QStringList());
                // After the championship is deleted there are no stored races to compare and no
                // file to expect; the checks on orphans and standings still apply.
                const bool existe = Count(QStringLiteral("SELECT COUNT(*) FROM CAMPEONATO WHERE campeonato_id=:c"),
                                          {{QStringLiteral(":c"), f.liga}}) == 1;
                // The race list shows the stored races, unless the last change came from elsewhere.
                if (existe && !primero.fuera && !segundo.fuera) {
                    // One outside change anywhere in the pair skips this check, even when a
                    // command of the window follows it.
                    EXPECT_EQ(PruebasVentana(w), PruebasGuardadas(f.liga));
                }
                // The standings shown are the ones calculated; the JSON file written from them reads back.
                EXPECT_EQ(w.LVClasificacion->topLevelItemCount(), int(w.Clasificacion().Filas().size()));
                // Many pairs never write this file, so failing to open it is no error; only a file
                // that exists has to be valid.
                QFile json(QDir(w.CarpetaCampeonato()).filePath(QStringLiteral("championship.json")));
                if (existe && json.open(QIODevice::ReadOnly)) {
                    // parse() throws on malformed text. Caught here, that counts as a failure of
                    // this pair and the remaining pairs still run.
                    EXPECT_NO_THROW(EXPECT_FALSE(nlohmann::json::parse(json.readAll().toStdString()).is_discarded()));
                }
            }
        }
}

}  // namespace
