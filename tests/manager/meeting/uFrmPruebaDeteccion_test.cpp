// Free practice and registration by detection from the race meeting window, with a scripted timing program.
#include "FicheroSesion.h"
#include "LanzadorCarrera.h"
#include "PruebaTestSupport.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "TextFile.h"

#include <QAction>
#include <QDir>
#include <QFile>

namespace {

using manager::TFrmPrueba;
using platform::Button;
using testsupport::ScriptedPrompt;

// Each test gets a fresh fixture holding one current race, while the inherited servicios double
// records what the window asks of the program around it: enviadas lists the files handed over,
// bloqueos the lock and unlock calls. Tests open the window with Reunion, act on it, then compare
// those records, the widgets and the database rows.
class DeteccionTest : public testsupport::PruebaVentana {
protected:
    // A race of three entries with transponders 101..103, and its window; no timing program to start.
    std::unique_ptr<TFrmPrueba> Reunion(const QString &nombre = QStringLiteral("Open"))
    {
        // Every call replaces prueba and entradas, so in a test that loops over cases they
        // describe the latest race only.
        prueba = Carrera(nombre);
        entradas = Entradas(prueba->prueba_id, 3, nombre);
        // Set on each call because a test may have reset servicios just before. The folder is an
        // empty temporary one, so a detection without a connection has no program it could start.
        servicios.opciones.carpetaPrograma = sinPrograma.path();
        return Ventana(prueba->prueba_id);
    }
    static QString Fichero(const TFrmPrueba &v, const QString &nombre) { return QDir(v.RutaCarpetaPrueba(false)).filePath(nombre); }
    // The column name is spliced into the SQL, since a placeholder can bind only a value; pass
    // literals only. An entry that no longer exists yields an invalid QVariant, which the last
    // test uses to tell that the row was deleted.
    QVariant Campo(const char *campo, int inscripcionId) const
    {
        return Valor(QStringLiteral("SELECT %1 FROM INSCRIPCION_PRUEBA WHERE inscripcion_id=:i").arg(QLatin1String(campo)),
                     {{QStringLiteral(":i"), inscripcionId}});
    }
    // An entry of the race as the timing program makes one for a detected driver.
    int EntradaDeKolvar(int pruebaId, int clase)
    {
        // Inserted straight into the table, so an open window does not know the entry until
        // InscripcionDetectada is called with the returned id. The counter gives every driver a
        // different name within a test: Detectado 1, Detectado 2 and so on.
        return int(platform::SqlInsert(db(),
                                       QStringLiteral("INSERT INTO INSCRIPCION_PRUEBA (prueba_id, piloto_id, transponder, clase) "
                                                      "VALUES (:p, :d, '777', :c)"),
                                       {{QStringLiteral(":p"), pruebaId},
                                        {QStringLiteral(":d"), Piloto(QStringLiteral("Detectado %1").arg(++detectados))},
                                        {QStringLiteral(":c"), clase}}));
    }

    std::unique_ptr<manager::TPrueba> prueba;
    QList<manager::TInscripcion *> entradas;
    testsupport::TempDir sinPrograma;
    int detectados = 0;
};

TEST_F(DeteccionTest, DetectingHandsTheRegistrationFileToTheTimingProgramUntilTheSessionEnds)
{
    auto v = Reunion();
    EXPECT_TRUE(v->BtnSesionInscripciones->isEnabled());
    EXPECT_EQ(v->BtnSesionInscripciones->text(), QStringLiteral("D&etectar"));
    // With a connection the file is sent to the running program. Left false, the window would try
    // to start one and show the message tested in the next test.
    servicios.conectado = true;
    v->BtnSesionInscripciones->trigger();

    const QString ruta = Fichero(*v, QStringLiteral("registration.rcf"));
    // Comparing the whole list also proves that the file was sent exactly once.
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("inscripcion:") + ruta});
    QFile f(ruta);
    // Read as raw bytes first, because the decoded lines below could not show which encoding the
    // file has.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_TRUE(f.readAll().startsWith("\xFF\xFE")) << "UTF-16LE with its byte order mark";
    const QStringList lineas = platform::LoadTextLines(ruta);
    ASSERT_FALSE(lineas.isEmpty());
    EXPECT_EQ(lineas.first(), QStringLiteral("description: Open - INSCRIPCIONES"));
    EXPECT_TRUE(lineas.contains(QStringLiteral("race: %1").arg(prueba->prueba_id)));
    EXPECT_TRUE(lineas.contains(QStringLiteral("registration: 1")));

    // Running: every window's button locked, this one captioned so.
    EXPECT_EQ(servicios.bloqueos, QList<bool>{true});
    EXPECT_FALSE(v->BtnSesionInscripciones->isEnabled());
    EXPECT_EQ(v->BtnSesionInscripciones->text(), QStringLiteral("D&etección en curso"));
    EXPECT_TRUE(v->DeteccionEnCurso());

    // The stop reply or the loss of the pipe ends it.
    v->FinDeteccion();
    // The list keeps the full history, so this checks one lock followed by one release, not just
    // the final state.
    EXPECT_EQ(servicios.bloqueos, (QList<bool>{true, false}));
    EXPECT_TRUE(v->BtnSesionInscripciones->isEnabled());
    EXPECT_EQ(v->BtnSesionInscripciones->text(), QStringLiteral("D&etectar"));
    EXPECT_FALSE(v->DeteccionEnCurso());
}

TEST_F(DeteccionTest, ADetectionThatCannotStartLeavesTheButtonFree)
{
    struct Caso {
        const char *nombre;
        // Runs once the window is open and before the click, to set up the one condition that
        // makes the detection fail.
        std::function<void(testsupport::ServiciosFalsos &, TFrmPrueba &)> preparar;
        const char *mensaje;  // the beginning of the box shown
        bool libre;           // the button is enabled afterwards
    } casos[] = {
        {"a closed race",
         [](testsupport::ServiciosFalsos &s, TFrmPrueba &v) {
             s.conectado = true;
             // The flag changes only the race held by the window; the call after it brings the
             // buttons into line.
             v.Prueba().cerrada = true;
             v.MostrarEstadoCerrada(true);
         },
         "La prueba ha finalizado. No se puede volver a lanzar ninguna carrera", false},
        {"a file that cannot be written",
         [](testsupport::ServiciosFalsos &s, TFrmPrueba &v) {
             s.conectado = true;
             // A directory occupying the file's own path makes opening it for writing fail. The
             // ASSERT leaves only this lambda on failure, not the test.
             ASSERT_TRUE(QDir().mkpath(Fichero(v, QStringLiteral("registration.rcf"))));
         },
         "No se ha podido generar el fichero de configuración \"", true},
        {"no timing program to start", [](testsupport::ServiciosFalsos &, TFrmPrueba &) {}, "No se ha podido iniciar Kolvar", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // Must come before Reunion, which stores the program folder in servicios; the other way
        // round that setting would be lost. It also empties the records of the previous case.
        servicios = {};
        auto v = Reunion(QString::fromUtf8(c.nombre));
        c.preparar(servicios, *v);
        ScriptedPrompt avisos;
        // Called directly because trigger() does nothing on a disabled action, and the closed race
        // has its button disabled. The handler must refuse by itself.
        v->BtnSesionInscripcioneClick();
        ASSERT_EQ(avisos.shown.size(), 1);
        EXPECT_TRUE(avisos.shown.first().text.startsWith(QString::fromUtf8(c.mensaje))) << avisos.shown.first().text;
        EXPECT_TRUE(servicios.enviadas.isEmpty());
        EXPECT_FALSE(v->DeteccionEnCurso());
        EXPECT_EQ(v->BtnSesionInscripciones->text(), QStringLiteral("D&etectar"));
        EXPECT_EQ(v->BtnSesionInscripciones->isEnabled(), c.libre);
        // A failure may come before the windows are locked or after, so both an empty history and
        // one ending in a release pass.
        EXPECT_TRUE(servicios.bloqueos.isEmpty() || !servicios.bloqueos.last()) << "no window left locked";
    }
}

TEST_F(DeteccionTest, PracticeHandsItsFileToTheTimingProgramAndAClosedRaceRefusesIt)
{
    auto v = Reunion();
    servicios.conectado = true;
    ASSERT_TRUE(v->BtnIniciarEntreno->isEnabled());
    v->BtnIniciarEntreno->trigger();
    const QString ruta = Fichero(*v, QStringLiteral("entreno.rcf"));
    EXPECT_EQ(servicios.enviadas, QStringList{QStringLiteral("entreno:") + ruta});
    const QStringList lineas = platform::LoadTextLines(ruta);
    // value(0) gives an empty string when the file has no lines, so the check fails instead of
    // reading out of range.
    EXPECT_EQ(lineas.value(0), QStringLiteral("description: Open"));
    EXPECT_TRUE(lineas.contains(QStringLiteral("TQCount: 3"))) << lineas.join(QLatin1Char('|')).toStdString();

    v->Prueba().cerrada = true;
    v->MostrarEstadoCerrada(true);
    EXPECT_FALSE(v->BtnIniciarEntreno->isEnabled());
    ScriptedPrompt avisos;
    v->BtnIniciarEntrenoClick();
    ASSERT_EQ(avisos.shown.size(), 1);
    EXPECT_EQ(avisos.shown.first().text, QStringLiteral("La prueba ha finalizado. No se puede volver a lanzar ninguna carrera"));
    // Still the one file sent before the race was closed.
    EXPECT_EQ(servicios.enviadas.size(), 1);
}

TEST_F(DeteccionTest, ADetectedTransponderReplacesTheEntrysOwnButNeverInAClosedRace)
{
    auto v = Reunion();
    // The second entry, which starts with transponder 102 and sits in row 1 of the list.
    const int id = entradas[1]->inscripcion_id;
    v->InscripcionDetectada(id, QStringLiteral("555"), QStringLiteral("Azul"));
    EXPECT_EQ(Campo("transponder", id).toString(), QStringLiteral("555")) << "it had 102";
    EXPECT_EQ(Campo("transponder_alias", id).toString(), QStringLiteral("Azul"));
    EXPECT_EQ(Columna(v->LVInscripcion, 4).value(1), QStringLiteral("Azul")) << "the row shows the alias";

    // Only the flag is set here, without refreshing the buttons: a detection arrives without a
    // click, so the method has to look at the flag itself.
    v->Prueba().cerrada = true;
    v->InscripcionDetectada(id, QStringLiteral("999"), QString());
    // Two entries are tried, one already changed to 555 and one still holding its original 103,
    // and both must keep what they have.
    v->InscripcionDetectada(entradas[2]->inscripcion_id, QStringLiteral("999"), QString());
    EXPECT_EQ(Campo("transponder", id).toString(), QStringLiteral("555"));
    EXPECT_EQ(Campo("transponder", entradas[2]->inscripcion_id).toString(), QStringLiteral("103"));
}

TEST_F(DeteccionTest, AnEntryTheTimingProgramMadeJoinsTheListAfterTheClassCheck)
{
    const int otraClase = int(platform::SqlInsert(db(), QStringLiteral("INSERT INTO CLASE (nombre) VALUES ('GT')")));
    struct Caso {
        const char *nombre;
        bool otraPrueba;
        bool claseDistinta;
        // Aggregate initialisation keeps the arrays behind these lists alive as long as casos; a
        // list copied out of it would not extend that.
        std::initializer_list<Button> respuestas;
        bool enLista;    // the window lists it
        // Separate from enLista because an entry can be missing from the list for two reasons: a
        // refused one is deleted, while one of another race stays in the table untouched.
        bool guardada;   // its row is kept
        int preguntas;   // boxes shown
    } casos[] = {
        {"the race's class", false, false, {}, true, true, 0},
        {"another class, entered anyway", false, true, {Button::Yes}, true, true, 1},
        {"another class, refused", false, true, {Button::No}, false, false, 1},
        {"another race's entry", true, false, {}, false, true, 0},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        auto v = Reunion(QString::fromUtf8(c.nombre));
        auto otra = Carrera(QStringLiteral("Otra"));
        // Class 0 raises no question in these races, whereas the GT class does. The second race is
        // created in every case but receives the entry only in the last one.
        const int id = EntradaDeKolvar(c.otraPrueba ? otra->prueba_id : prueba->prueba_id, c.claseDistinta ? otraClase : 0);
        ScriptedPrompt avisos(c.respuestas);
        v->InscripcionDetectada(id, QStringLiteral("777"), QString());
        EXPECT_EQ(int(avisos.shown.size()), c.preguntas);
        EXPECT_EQ(Columna(v->LVInscripcion, 0).contains(QString::number(id)), c.enLista);
        // The three entries from Reunion, plus the detected one when it is accepted.
        EXPECT_EQ(v->LVInscripcion->topLevelItemCount(), c.enLista ? 4 : 3);
        EXPECT_EQ(Campo("inscripcion_id", id).isValid(), c.guardada);
    }
}

}  // namespace
