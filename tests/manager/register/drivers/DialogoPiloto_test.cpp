/*
 * Drives the driver dialog through its own widgets and checks what it shows, what it refuses and
 * what ends up in the database. A dialog test prepares its rows, queues an answer with
 * `respuestas.Then`, and only then makes the call that opens the dialog; the answer works the
 * widgets and has to close the dialog so that the call can return. Messages gather in
 * `prompt.shown` and the names of opened dialogs in `respuestas.shown`, so a loop clears or counts
 * them per case. The dialog is reached directly through the fixture, from the register window or
 * from the editing of a race entry. Tests about stored data reopen the database before reading it
 * back, and the closing tests look up flags with no dialog at all.
 */
#include "Translate.h"
#include "RegistroTestSupport.h"

#include "CamaraFalsa.h"
#include "BanderasPaises.h"
#include "DialogoPiloto.h"
#include "TempDir.h"
#include "VentanaPilotos.h"
#include "uClases.h"
#include "uFrmCapturaFoto.h"
#include "uInscripcion.h"
#include "uPrueba.h"
#include "uTransponders.h"

#include <QScopeGuard>
#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QTreeWidget>

using manager::TFrmCoche;
using Ficha = manager::uFrmCoche::TCoche;

namespace {

// The cast is unchecked: use it only in an answer queued for the driver dialog. Answers for the
// transponder list or the photo window cast to their own types instead.
TFrmCoche &Coche(QDialog &d) { return static_cast<TFrmCoche &>(d); }

// Holds one dialog built on the base's `datos` and keeps it for the whole test, so a test can open
// it several times and see what one opening leaves for the next. Tests that go through the
// register window or the entry editor do not use this dialog to edit.
class Dialogo : public testsupport::Registro {
protected:
    // The photo test points this global at a window on its own stack. That window is gone by the
    // time the fixture is destroyed, so the pointer is reset here and does not reach the next
    // test.
    ~Dialogo() override { manager::FrmCapturaFoto = nullptr; }
    void SetUp() override
    {
        // The base goes first: `datos` is dereferenced on the next line.
        Registro::SetUp();
        dialogoPropio = std::make_unique<TFrmCoche>(*datos);
    }

    // Held by pointer so that it can be destroyed and built again around a reopening of the
    // database.
    std::unique_ptr<TFrmCoche> dialogoPropio;
    TFrmCoche &dialogo() { return *dialogoPropio; }

    // The database closed and opened again, with a new dialog on it.
    void ReabrirConDialogo()
    {
        // The dialog was built on `*datos`, so it goes before the database is closed and is built
        // again only once the database is open.
        dialogoPropio.reset();
        Reabrir();
        dialogoPropio = std::make_unique<TFrmCoche>(*datos);
    }
    // "&Propiedades" on the driver in the register window: `cambiar` works the dialog and closes it.
    void EditarEnRegistro(int id, std::function<void(TFrmCoche &)> cambiar)
    {
        // A window is built for each call, so the edit starts from a fresh register window and not
        // from one kept since an earlier edit.
        manager::TFrmPilotos ventana(*datos);
        // A failed ASSERT leaves only this helper: the calling test goes on, with the failure
        // recorded and no answer queued.
        ASSERT_TRUE(ventana.SeleccionarId(id));
        // Queued before the click that opens the dialog. `cambiar` is copied into the answer,
        // which casts the dialog once so that callers receive it with its own type.
        respuestas.Then([cambiar](QDialog &d) { cambiar(Coche(d)); });
        ventana.Propiedades1Click();
        // The last name in the list belongs to the dialog just answered. With an empty list the
        // index is -1 and `value` gives an empty string, so the check fails instead of reading out
        // of range.
        EXPECT_EQ(respuestas.shown.value(respuestas.shown.size() - 1), QStringLiteral("FrmCoche"));
    }
    // Edits entry `inscripcion` of race `prueba` from the race window's entry list: `responder` works the dialog.
    void EditarEntrada(int prueba, int inscripcion, std::function<void(QDialog &)> responder)
    {
        // Race and entry are loaded again by their ids, so the dialog starts from what the rows
        // hold and not from objects the test filled in memory.
        manager::TPrueba carrera(*datos);
        carrera.prueba_id = prueba;
        ASSERT_TRUE(carrera.Cargar());
        manager::TInscripcion e;
        e.inscripcion_id = inscripcion;
        e.prueba_id = prueba;
        e.Cargar(db());
        respuestas.Then(std::move(responder));
        ASSERT_TRUE(manager::EditarInscripcionPrueba(nullptr, *datos, carrera, e, false));
    }
    // Reads one value of one row. SQL cannot bind table or column names, so these go into the text
    // and must be literals from the tests; only the id is bound.
    QVariant Columna(const char *tabla, const char *columna, const char *clave, int id)
    {
        return platform::SqlScalar(db(), QStringLiteral("SELECT %1 FROM %2 WHERE %3=:id")
                                              .arg(QString::fromLatin1(columna), QString::fromLatin1(tabla),
                                                   QString::fromLatin1(clave)),
                                   {{QStringLiteral(":id"), id}});
    }
    QVariant DePiloto(const char *columna, int id) { return Columna("PILOTO", columna, "piloto_id", id); }
};

// An accepted dialog returns 1 and a cancelled one 2, so the return value tells whether the
// licence was let through. Ana holds the only licence, "L-1": it is refused for Bea and for a new
// driver but not for Ana herself, and an empty or blank licence never counts as repeated.
TEST_F(Dialogo, TheLicenceRuleDecidesWhetherTheDialogCloses)
{
    const int ana = Nuevo(QStringLiteral("Ana"), QStringLiteral("L-1"));
    const int bea = Nuevo(QStringLiteral("Bea"));
    const int eva = Nuevo(QStringLiteral("Eva"));
    const struct {
        int piloto;
        const char *licencia;
        bool cierra;
    } casos[] = {
        {bea, "L-1", false},  // another driver's licence
        {ana, "L-1", true},   // his own
        {eva, "", true},      // a second empty licence
        {0, "L-1", false},    // a new driver
        {0, "  ", true},
    };
    for (const auto &c : casos) {
        Ficha coche;
        if (c.piloto) {
            ASSERT_TRUE(coche.Cargar(db(), c.piloto));
        }
        // Messages from the case before would spoil the count checked below.
        prompt.shown.clear();
        respuestas.Then([&c](QDialog &d) {
            // A new driver has no name yet and would be refused for that, whatever the licence;
            // the name leaves the licence as the only thing to decide.
            if (!c.piloto)
                Coche(d).ENombre->setText(QStringLiteral("Nuevo"));
            Coche(d).ELicencia->setText(QString::fromUtf8(c.licencia));
            Coche(d).BtnAceptar->click();
            // After a refusal the dialog is still open, and without this click the call below
            // would not return. It is also what turns the result into 2.
            if (d.isVisible())
                Coche(d).BtnCancelar->click();
        });
        EXPECT_EQ(dialogo().EditarCoche(coche), c.cierra ? 1 : 2) << c.piloto << " " << c.licencia;
        // ASSERT and not EXPECT, because the next check reads element 0.
        ASSERT_EQ(prompt.shown.size(), c.cierra ? 0 : 1);
        if (!c.cierra) {
            EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Número de licencia ya existe"));
        }
    }
}

// A driver needs a name: "&Aceptar" without one, in either mode, says so and keeps the dialog open with what was
// typed; "Componentes" does not store a new team without one either.
TEST_F(Dialogo, ANameIsNeededAndARefusalKeepsWhatWasTyped)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    auto prueba = Prueba(QStringLiteral("R1"));
    manager::TInscripcion *inscripcion = Inscribir(prueba->prueba_id, ana);
    // `inscripcion` chooses the mode: true edits Ana's entry in the race, false edits a driver,
    // which is a new one when `piloto` is 0. A name of blanks must be refused like an empty one.
    const struct {
        const char *caso;
        bool inscripcion;
        int piloto;
        const char *nombre;
        bool cierra;
    } casos[] = {
        {"new driver, empty", false, 0, "", false},
        {"new driver, blanks", false, 0, "   ", false},
        {"stored driver, cleared", false, ana, "", false},
        {"entry, cleared", true, ana, " ", false},
        {"new driver, named", false, 0, "Bea", true},
        {"entry, named", true, ana, "Ana María", true},
    };
    for (const auto &c : casos) {
        prompt.shown.clear();
        // Noted inside the answer, right after the click on "&Aceptar". Once the call has returned
        // the dialog is closed in either case and the difference can no longer be seen.
        bool abierto = false;
        QString nick, licencia;
        respuestas.Then([&](QDialog &d) {
            Coche(d).ENombre->setText(QString::fromUtf8(c.nombre));
            Coche(d).ENick->setText(QStringLiteral("Rayo"));
            Coche(d).ELicencia->setText(QStringLiteral("L-9"));
            Coche(d).BtnAceptar->click();
            abierto = d.isVisible();
            // Read after the click, so these values show that a refusal did not load the fields
            // again or empty them.
            nick = Coche(d).ENick->text();
            licencia = Coche(d).ELicencia->text();
            if (abierto) {
                // The refusal also takes the user to the field that has to be filled in.
                EXPECT_EQ(d.focusWidget(), Coche(d).ENombre) << c.caso;
                Coche(d).BtnCancelar->click();
            }
        });
        Ficha coche;
        if (c.piloto && !c.inscripcion) {
            ASSERT_TRUE(coche.Cargar(db(), c.piloto));
        }
        const int resultado = c.inscripcion ? dialogo().EditarInscripcion(*prueba, *inscripcion, false)
                                            : dialogo().EditarCoche(coche);
        EXPECT_EQ(resultado, c.cierra ? 1 : 2) << c.caso;
        EXPECT_EQ(abierto, !c.cierra) << c.caso;
        EXPECT_EQ(nick, QStringLiteral("Rayo")) << c.caso;
        EXPECT_EQ(licencia, QStringLiteral("L-9")) << c.caso;
        ASSERT_EQ(prompt.shown.size(), c.cierra ? 0 : 1) << c.caso;
        if (!c.cierra) {
            EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Debe dar un nombre al piloto")) << c.caso;
        }
    }

    // A new team is not written by "Componentes" while it has no name.
    prompt.shown.clear();
    // With the team box ticked, "Componentes" would need a stored team to work on. The refusal
    // must leave this dialog open and not go on to the team's own dialog, which the count of
    // "FrmEditaEquipo" confirms at the end.
    respuestas.Then([](QDialog &d) {
        Coche(d).ChkEquipo->setChecked(true);
        Coche(d).BtnComponentes->click();
        EXPECT_TRUE(d.isVisible());
        Coche(d).BtnCancelar->click();
    });
    Ficha equipo;
    EXPECT_EQ(dialogo().EditarCoche(equipo), 2);
    // An id of 0 means the team got no row.
    EXPECT_EQ(equipo.Id, 0);
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Debe dar un nombre al piloto"));
    // The one row is Ana's. "Bea" was accepted in the loop above and still has no row, so
    // `EditarCoche` returning 1 does not store a new driver: writing is left to the caller.
    EXPECT_EQ(Filas(QStringLiteral("PILOTO")), 1);
    EXPECT_EQ(respuestas.shown.count(QStringLiteral("FrmEditaEquipo")), 0);
}

// Each listed transponder carries its own class and alias. Going from "TA" to "TB" must therefore
// move the class from 81 to 82 and the alias from "Coche A" to "Coche B", with no click on the
// class box.
TEST_F(Dialogo, ATransponderOfTheClassBListSelectsClassB)
{
    Clases({{81, "A"}, {82, "B"}});
    const int ana = Nuevo(QStringLiteral("Ana"), {}, 81,
                          {{QStringLiteral("TA"), QStringLiteral("Coche A"), 81}, {QStringLiteral("TB"), QStringLiteral("Coche B"), 82}});
    Ficha coche;
    ASSERT_TRUE(coche.Cargar(db(), ana));
    // Set on the loaded record, so the dialog opens on "TA" and choosing "TB" is a real change.
    coche.Transponder = QStringLiteral("TA");
    respuestas.Then([](QDialog &d) {
        EXPECT_EQ(timing::Clases.ClaseSeleccionada(Coche(d).CBClase), 81);
        Coche(d).ETransponder->setCurrentText(QStringLiteral("TB"));
        EXPECT_EQ(timing::Clases.ClaseSeleccionada(Coche(d).CBClase), 82);
        EXPECT_EQ(Coche(d).lTransponderAlias->text(), QStringLiteral("Coche B"));
        Coche(d).BtnAceptar->click();
    });
    ASSERT_EQ(dialogo().EditarCoche(coche), 1);
    // The dialog object outlives its closing, so the accepted values can still be read from its
    // fields into `coche`, where the checks look for them.
    dialogo().LeerCoche(coche);
    EXPECT_EQ(coche.Transponder, QStringLiteral("TB"));
    EXPECT_EQ(coche.Clase, 82);
    EXPECT_EQ(coche.AliasTransponder, QStringLiteral("Coche B"));
}

// The transponder list edited with "..." and closed without choosing a row: the transponder the driver races with
// stays unless it was a listed one the list no longer has.
TEST_F(Dialogo, EditingTheTransponderListKeepsTheTransponderShownUnlessItLeftTheList)
{
    // `antes` is the stored list and `despues` the list after editing. "2002" was never listed, so
    // it stays even when the new list has a single row. "2003" was listed and is deleted: with
    // only "2004" left that one is taken, with "2004" and "2005" left there is no single choice
    // and the field is emptied. With no transponder before, the single new one is taken.
    const struct {
        const char *caso;
        const char *principal;
        QStringList antes, despues;
        const char *mostrado;
    } casos[] = {
        {"a spare added", "2002", {}, {"2003"}, "2002"},
        {"spares added to spares", "2002", {"2003"}, {"2003", "2004"}, "2002"},
        {"a listed one kept", "2003", {"2003"}, {"2003", "2004"}, "2003"},
        {"the listed one deleted, one left", "2003", {"2003", "2004"}, {"2004"}, "2004"},
        {"the listed one deleted, two left", "2003", {"2003", "2004", "2005"}, {"2004", "2005"}, ""},
        {"none before", "", {}, {"2003"}, "2003"},
    };
    for (const auto &c : casos) {
        QList<timing::TTransponderExtra> lista;
        for (const QString &codigo : c.antes)
            lista.append({codigo, QString(), 0});
        // A new driver for each case, so that no list carries over to the next one.
        const int id = Nuevo(QString::fromLatin1(c.caso), {}, 0, lista);
        Ficha coche;
        ASSERT_TRUE(coche.Cargar(db(), id));
        coche.Transponder = QString::fromLatin1(c.principal);
        // None of the cases expects "?", so the check fails if the delayed answer never ran.
        QString mostrado = QStringLiteral("?");
        respuestas.Then([&mostrado](QDialog &d) {
            // The list is answered once this answer has returned.
            QTimer::singleShot(0, &d, [&d, &mostrado] {
                Coche(d).BtnTranspondersClick();
                mostrado = Coche(d).ETransponder->currentText();
                Coche(d).BtnCancelar->click();
            });
        });
        // Queued second because the transponder list opens second, from within the driver dialog;
        // the answers are used in the order of opening.
        respuestas.Then([&c](QDialog &d) {
            auto &v = static_cast<timing::TFrmTransponders &>(d);
            v.LVTransponders->clear();
            // A tree item built with the tree as its parent is added to it and owned by it, so
            // nothing has to be deleted here.
            for (const QString &codigo : c.despues)
                new QTreeWidgetItem(v.LVTransponders, {codigo, QString(), QString()});
            // With no current row the list closes without handing back a chosen transponder, which
            // is the situation under test.
            v.LVTransponders->setCurrentItem(nullptr);
            v.TntSpeedButton4->click();
        });
        dialogo().EditarCoche(coche);
        EXPECT_EQ(mostrado, QString::fromLatin1(c.mostrado)) << c.caso;
    }
}

// Emptying the list in the nested dialog must change only what the driver dialog shows. The rows
// go when the driver is accepted, and both stay when he is cancelled, even though the nested list
// itself was confirmed.
TEST_F(Dialogo, TheTransponderListIsWrittenOnlyWhenTheDriverIsConfirmed)
{
    const int ana = Nuevo(QStringLiteral("Ana"), {}, 0, {{QStringLiteral("1"), QString(), 0}, {QStringLiteral("2"), QString(), 0}});
    const QString deAna = QStringLiteral("piloto_id=:p");
    const platform::SqlBindings b{{QStringLiteral(":p"), ana}};
    manager::TFrmPilotos ventana(*datos);
    // Cancelling has to come first: it leaves the two rows in place, so the accepting round starts
    // from the same list. The other way round, the second round would have nothing to delete.
    for (const char *boton : {"BtnCancelar", "BtnAceptar"}) {
        ASSERT_TRUE(ventana.SeleccionarId(ana));
        // The nested dialog is answered once this answer has returned.
        respuestas.Then([boton](QDialog &d) {
            QTimer::singleShot(0, &d, [&d, boton] {
                Coche(d).BtnTransponders->click();  // the list is emptied there
                // The box follows the edited list at once, before the driver is accepted or
                // cancelled.
                EXPECT_EQ(Coche(d).ETransponder->count(), 0);
                d.findChild<QPushButton *>(QString::fromLatin1(boton))->click();
            });
        });
        respuestas.Then([](QDialog &d) {
            auto &lista = static_cast<timing::TFrmTransponders &>(d);
            // Deletes through the list's own button code, which works on the current row. The top
            // row is made current each time, and the loop ends only because each call removes one.
            while (lista.LVTransponders->topLevelItemCount() > 0) {
                lista.LVTransponders->setCurrentItem(lista.LVTransponders->topLevelItem(0));
                lista.BtnEliminarClick();
            }
            lista.BtnSeleccionar->click();
        });
        ventana.Propiedades1Click();
        // Only the last two names are compared, as the list grows over both rounds. Their order
        // shows that the transponder list was opened from the driver dialog.
        EXPECT_EQ(respuestas.shown.mid(respuestas.shown.size() - 2),
                  (QStringList{QStringLiteral("FrmCoche"), QStringLiteral("FrmTransponders")}));
        EXPECT_EQ(Filas(QStringLiteral("TRANSPONDER_PILOTO"), deAna, b), QString::fromLatin1(boton) == QLatin1String("BtnCancelar") ? 2 : 0)
            << boton;
    }
}

// The grid shows a heat as a letter and the database keeps it as a number: 2 appears as "B", and
// "c" typed for stage 2 is stored as 3. Emptying the letter of stage 1 stores 0 and leaves no row
// placing the entry in a heat of that stage.
TEST_F(Dialogo, ClearingAStagesHeatLetterTakesTheEntryOutOfThatStagesHeats)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    auto prueba = Prueba(QStringLiteral("R1"));
    prueba->num_qualifies = 3;
    // Stage 1, heat 2, position 4: the grid shows these as "B" and "4" in row 1.
    manager::TInscripcion *e = Inscribir(prueba->prueba_id, ana, 1, 2, 4);
    e->nombre = QStringLiteral("Ana");
    // Stage 2 starts in heat 1, so the 3 read back at the end can only come from the "c" typed in
    // the grid.
    e->SetManga(2, 1);
    e->Grabar(db());
    respuestas.Then([](QDialog &d) {
        QTableWidget *grid = Coche(d).GridQualify;
        ASSERT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(1, 1)->text(), QStringLiteral("B"));
        EXPECT_EQ(grid->item(1, 2)->text(), QStringLiteral("4"));
        // Column 1 takes one letter, in either case, or nothing; column 2 takes a position or
        // nothing. Two letters, a digit as a heat, a text as a position and a negative position
        // are refused. These are four refusals, each with its message, which is the count checked
        // after the dialog.
        const struct {
            int fila, columna;
            const char *texto;
            bool aceptado;
        } casos[] = {
            {2, 1, "AB", false}, {2, 1, "7", false}, {2, 1, "c", true}, {2, 2, "x", false}, {2, 2, "-1", false},
            {2, 2, "", true},    {1, 1, "", true},
        };
        for (const auto &c : casos)
            EXPECT_EQ(Coche(d).GridQualifySetEditText(c.fila, c.columna, QString::fromLatin1(c.texto)), c.aceptado)
                << c.fila << "," << c.columna << " " << c.texto;
        grid->item(1, 1)->setText(QString());
        Coche(d).BtnAceptar->click();
    });
    // Starts as true, so the false checked below must have been written by the call.
    bool cambio = true;
    ASSERT_TRUE(manager::EditarInscripcionPrueba(nullptr, *datos, *prueba, *e, true, &cambio));
    EXPECT_FALSE(cambio);
    EXPECT_EQ(prompt.shown.size(), 4);
    const platform::SqlBindings b{{QStringLiteral(":i"), e->inscripcion_id}};
    // The filter on `manga>0` counts only rows that place the entry in a heat, so a row kept with
    // heat 0 would not fail the check.
    EXPECT_EQ(Filas(QStringLiteral("INSCRIPCION_MANGA"), QStringLiteral("inscripcion_id=:i AND clasificatoria=1 AND manga>0"), b), 0);
    EXPECT_EQ(Filas(QStringLiteral("INSCRIPCION_PRUEBA"), QStringLiteral("inscripcion_id=:i AND q1=0 AND q2=3"), b), 1);
    // A new object given only its ids: the heats checked below come from the database, not from
    // the values `e` holds in memory.
    manager::TInscripcion leida;
    leida.inscripcion_id = e->inscripcion_id;
    leida.prueba_id = prueba->prueba_id;
    leida.Cargar(db());
    EXPECT_EQ(leida.GetManga(1), 0);
    EXPECT_EQ(leida.GetManga(2), 3);
}

// The argument of `CapturarImagen` and `QuitarImagen` chooses the picture: false is the photo,
// true the flag. This test calls them on the dialog without opening it, so the only answers queued
// are for the capture window.
TEST_F(Dialogo, APhotoTakenFromAFileIsReducedAndACancelledOneChangesNothing)
{
    // Declared before the window whose camera updates it, so it is destroyed after that window and
    // its count can be read at the end.
    testsupport::CamaraFalsa::Estado camara;
    manager::TFrmCapturaFoto captura(nullptr, std::make_unique<testsupport::CamaraFalsa>(camara));
    captura.ConfiguracionDispositivo = QStringLiteral("cam0");
    manager::FrmCapturaFoto = &captura;
    testsupport::TempDir dir;
    // Twice as wide as high, so that the reduced sizes show whether the proportions were kept: 95
    // wide gives 47.5 high, rounded to 48, and 60 wide gives 30.
    const QString fichero = testsupport::FicheroImagen(dir.folder(), 640, 320, Qt::darkGreen);
    ASSERT_FALSE(fichero.isEmpty());
    auto desdeFichero = [fichero](QDialog &d) {
        auto &v = static_cast<manager::TFrmCapturaFoto &>(d);
        v.EFicheroFoto->setText(fichero);
        v.BitBtn1->click();
        v.TntButton2->click();
    };
    respuestas.Then(desdeFichero);
    dialogo().CapturarImagen(false);
    EXPECT_EQ(dialogo().ImagenFoto().size(), QSize(95, 48));
    // The label is on view only while there is no photo; it comes back when the photo is removed
    // below.
    EXPECT_TRUE(dialogo().TntLabel1->isHidden());
    respuestas.Then(desdeFichero);
    dialogo().CapturarImagen(true);
    EXPECT_EQ(dialogo().ImagenBandera().size(), QSize(60, 30));

    // This time a picture is really taken, as the camera's count of 1 confirms, and the window is
    // then cancelled.
    respuestas.Then([](QDialog &d) {
        auto &v = static_cast<manager::TFrmCapturaFoto &>(d);
        v.TntButton4->click();
        v.TntButton3->click();
    });
    dialogo().CapturarImagen(false);
    EXPECT_EQ(camara.fotos, 1);
    EXPECT_EQ(dialogo().ImagenFoto().size(), QSize(95, 48));
    // The size alone would not tell the kept photo from another one reduced to the same measures,
    // so the colour is compared too.
    EXPECT_EQ(dialogo().ImagenFoto().pixelColor(10, 10).green(), QColor(Qt::darkGreen).green());

    dialogo().QuitarImagen(false);
    EXPECT_TRUE(dialogo().ImagenFoto().isNull());
    EXPECT_FALSE(dialogo().TntLabel1->isHidden());
}

// Editing a driver in the register or his entry in a race, without touching his pictures, leaves the bytes his
// row holds as they are: a JPEG is not encoded again, a PNG or damaged picture the dialog cannot show stays.
TEST_F(Dialogo, EditingADriverKeepsThePicturesHisRowHolds)
{
    // Ana gets the PNG as her photo and Bea the damaged bytes; both get the JPEG as flag. That
    // puts a picture the dialog can show next to one it cannot in either row.
    const QByteArray png = FicheroImagen("png");
    const QByteArray jpeg = FicheroImagen("jpeg", 60);
    const QByteArray damaged = QByteArray::fromHex("ffd8ffe0") + " broken";
    const int ana = Nuevo(QStringLiteral("Ana"));
    const int bea = Nuevo(QStringLiteral("Bea"));
    auto prueba = Prueba(QStringLiteral("R1"));
    const int pruebaId = prueba->prueba_id;
    // Only the ids are kept, because the race and entry objects are released before the database
    // is reopened.
    const int inscripcionId = Inscribir(pruebaId, bea)->inscripcion_id;
    for (int id : {ana, bea})
        platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET foto=:f, bandera=:b WHERE piloto_id=:id"),
                          {{QStringLiteral(":f"), id == ana ? png : damaged}, {QStringLiteral(":b"), jpeg}, {QStringLiteral(":id"), id}});
    // Race, entries and dialog all go before the reopening, so the edits below can only start from
    // what the rows hold.
    prueba.reset();
    inscripciones.clear();
    ReabrirConDialogo();

    EditarEnRegistro(ana, [](TFrmCoche &d) {
        // The dialog shows no photo for Ana although her row has one. An empty picture here must
        // therefore not be taken as "no photo" when the row is saved.
        EXPECT_TRUE(d.ImagenFoto().isNull());
        EXPECT_FALSE(d.ImagenBandera().isNull());
        // The changed nick is read back below and proves that the row was written. Without it,
        // unchanged pictures could simply mean that nothing was saved.
        d.ENick->setText(QStringLiteral("Rayo"));
        d.BtnAceptar->click();
    });
    EditarEntrada(pruebaId, inscripcionId, [](QDialog &d) {
        Coche(d).ENick->setText(QStringLiteral("Bala"));
        Coche(d).BtnAceptar->click();
    });
    ReabrirConDialogo();
    EXPECT_EQ(DePiloto("nick", ana).toString(), QStringLiteral("Rayo"));
    EXPECT_EQ(DePiloto("nick", bea).toString(), QStringLiteral("Bala"));
    // The bytes are compared, not the decoded pictures: a JPEG encoded again would look much the
    // same and still fail here.
    EXPECT_EQ(Imagen(ana, "foto"), png);
    EXPECT_EQ(Imagen(ana, "bandera"), jpeg);
    EXPECT_EQ(Imagen(bea, "foto"), damaged);
    EXPECT_EQ(Imagen(bea, "bandera"), jpeg);
}

// Texts longer than the fields take (from an import or the timing program) are shown and kept whole while the user
// does not change them; a changed text longer than its column takes is refused, naming the field.
TEST_F(Dialogo, LongStoredTextsAreKeptAndTypedOnesMustFitTheirColumns)
{
    // Longer than the dialog accepts for typed text: 60 letters where the name takes 50, and 5
    // where the abbreviation takes 3.
    const QString nombre(60, u'N'), nick(55, u'K'), voz(45, u'V'), abreviado = QStringLiteral("ABCDE");
    const QString motor(45, u'M'), chasis(25, u'C');
    const int ana = Nuevo(QStringLiteral("Ana"));
    // Written with SQL because the dialog would refuse texts of this length if they were typed.
    platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET nombre=:n, nick=:k, nombre_tts=:v, shortname=:a WHERE piloto_id=:id"),
                      {{QStringLiteral(":n"), nombre}, {QStringLiteral(":k"), nick}, {QStringLiteral(":v"), voz},
                       {QStringLiteral(":a"), abreviado}, {QStringLiteral(":id"), ana}});
    auto prueba = Prueba(QStringLiteral("R1"));
    const int pruebaId = prueba->prueba_id;
    const int inscripcionId = Inscribir(pruebaId, ana)->inscripcion_id;
    platform::SqlExec(db(), QStringLiteral("UPDATE INSCRIPCION_PRUEBA SET motor=:m, chasis=:c WHERE inscripcion_id=:i"),
                      {{QStringLiteral(":m"), motor}, {QStringLiteral(":c"), chasis}, {QStringLiteral(":i"), inscripcionId}});
    prueba.reset();
    inscripciones.clear();
    ReabrirConDialogo();

    EditarEnRegistro(ana, [&](TFrmCoche &d) {
        EXPECT_EQ(d.ENombre->text(), nombre);
        EXPECT_EQ(d.ENick->text(), nick);
        EXPECT_EQ(d.ENombreTTS->text(), voz);
        EXPECT_EQ(d.EAbreviado->text(), abreviado);
        // One short field is changed so that the save has something to write. The long texts
        // around it are untouched and must not stop it.
        d.ERanking->setText(QStringLiteral("9"));
        d.BtnAceptar->click();
    });
    EditarEntrada(pruebaId, inscripcionId, [&](QDialog &d) {
        EXPECT_EQ(Coche(d).EMotor->text(), motor);
        EXPECT_EQ(Coche(d).EChasis->text(), chasis);
        Coche(d).BtnAceptar->click();
    });
    ReabrirConDialogo();
    EXPECT_EQ(DePiloto("ranking", ana).toInt(), 9);
    EXPECT_EQ(DePiloto("nombre", ana).toString(), nombre);
    EXPECT_EQ(DePiloto("nick", ana).toString(), nick);
    EXPECT_EQ(DePiloto("nombre_tts", ana).toString(), voz);
    EXPECT_EQ(DePiloto("shortname", ana).toString(), abreviado);
    EXPECT_EQ(Columna("INSCRIPCION_PRUEBA", "motor", "inscripcion_id", inscripcionId).toString(), motor);
    EXPECT_EQ(Columna("INSCRIPCION_PRUEBA", "chasis", "inscripcion_id", inscripcionId).toString(), chasis);

    // Changed texts: each must fit the column it goes to.
    const struct {
        const char *campo;
        QString texto;
        const char *error;  // null: stored
    } casos[] = {
        {"ENombre", nombre.left(55), "El campo Nombre admite como máximo 50 caracteres"},
        {"EAbreviado", QStringLiteral("ABCD"), "El campo Abreviado admite como máximo 3 caracteres"},
        {"ENombreTTS", QString(30, u'v'), nullptr},
        {"ENombre", nombre.left(50), nullptr},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.campo);
        prompt.shown.clear();
        EditarEnRegistro(ana, [&](TFrmCoche &d) {
            // Found by object name, so `campo` in the table has to match the widget's name
            // exactly.
            auto *campo = d.findChild<QLineEdit *>(QString::fromLatin1(c.campo));
            campo->setText(c.texto);
            d.BtnAceptar->click();
            if (d.isVisible()) {
                // The refusal puts the focus on the field its message names.
                EXPECT_EQ(d.focusWidget(), campo);
                d.BtnCancelar->click();
            }
        });
        ASSERT_EQ(prompt.shown.size(), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(prompt.shown[0].text, QString::fromUtf8(c.error));
        }
    }
    ReabrirConDialogo();
    EXPECT_EQ(DePiloto("nombre_tts", ana).toString(), QString(30, u'v'));
    EXPECT_EQ(DePiloto("nombre", ana).toString(), nombre.left(50));
    // "ABCD" was refused, so the five letters stored at the start are still there.
    EXPECT_EQ(DePiloto("shortname", ana).toString(), abreviado);
}

// 0 and -1 both mean "no class": the dialog shows either as the empty entry and keeps what is stored unless the
// user chooses a class (a transponder whose class is -1 chooses none).
TEST_F(Dialogo, NoClassIsKeptAsStoredUnlessAClassIsChosen)
{
    Clases({{81, "A"}, {82, "B"}});
    // Makes an answer that picks the item holding `clase` as its data. The empty entry holds 0, so
    // `elegir(0)` chooses no class.
    const auto elegir = [](int clase) {
        return [clase](TFrmCoche &d) { d.CBClase->setCurrentIndex(d.CBClase->findData(clase)); };
    };
    const auto transponderSinClase = [](TFrmCoche &d) { d.ETransponder->setCurrentText(QStringLiteral("TX")); };
    // What is stored changes only if the choice shown changes. With -1 stored the empty entry is
    // already on view, so choosing it keeps -1; with 81 stored it is a change and stores 0. Class
    // 99 is not in the list: no item is shown, and 99 survives the save.
    const struct {
        const char *caso;
        int guardada;
        int mostrada;  // the item's class id, -1 for none shown
        std::function<void(TFrmCoche &)> cambiar;
        int queda;
    } casos[] = {
        {"0 untouched", 0, 0, [](TFrmCoche &) {}, 0},
        {"-1 untouched", -1, 0, [](TFrmCoche &) {}, -1},
        {"0, a transponder of class -1", 0, 0, transponderSinClase, 0},
        {"-1, the empty entry chosen", -1, 0, elegir(0), -1},
        {"a class the list lacks, untouched", 99, -1, [](TFrmCoche &) {}, 99},
        {"A, the empty entry chosen", 81, 81, elegir(0), 0},
        {"0, B chosen", 0, 0, elegir(82), 82},
        {"-1, A chosen", -1, 0, elegir(81), 81},
    };
    for (const auto &c : casos) {
        SCOPED_TRACE(c.caso);
        // The only listed transponder has class -1, for the case that selects it and must not
        // disturb the stored 0.
        const int id = Nuevo(QString::fromLatin1(c.caso), {}, 0, {{QStringLiteral("TX"), QString(), -1}});
        // The class is set with SQL so that the row holds exactly 0, -1 or 99, whatever the usual
        // way of saving would make of it.
        platform::SqlExec(db(), QStringLiteral("UPDATE PILOTO SET clase=:c, transponder='' WHERE piloto_id=:id"),
                          {{QStringLiteral(":c"), c.guardada}, {QStringLiteral(":id"), id}});
        ReabrirConDialogo();
        // Starts at -2, which no case expects, so an answer that never ran is noticed.
        int mostrada = -2;
        EditarEnRegistro(id, [&](TFrmCoche &d) {
            // No item selected is told apart from the empty entry, whose data is 0.
            mostrada = d.CBClase->currentIndex() < 0 ? -1 : d.CBClase->currentData().toInt();
            c.cambiar(d);
            d.BtnAceptar->click();
        });
        EXPECT_EQ(mostrada, c.mostrada);
        ReabrirConDialogo();
        EXPECT_EQ(DePiloto("clase", id).toInt(), c.queda);
    }
}

// The dialog opens on the name, in either mode and however it was left last time.
TEST_F(Dialogo, TheDialogOpensOnTheName)
{
    const int ana = Nuevo(QStringLiteral("Ana"));
    auto prueba = Prueba(QStringLiteral("R1"));
    manager::TInscripcion *e = Inscribir(prueba->prueba_id, ana);
    e->nombre = QStringLiteral("Ana");
    // The four openings share the fixture's dialog, so each one after the first finds the focus
    // where the previous answer left it. The stored driver comes twice to cover the return from
    // entry mode.
    for (const char *caso : {"new driver", "stored driver", "entry", "stored driver again"}) {
        SCOPED_TRACE(caso);
        QWidget *foco = nullptr;
        respuestas.Then([&foco](QDialog &d) {
            // For a window this is the child that has the focus or would get it on activation, so
            // the check does not depend on the window being active.
            foco = d.focusWidget();
            // Left elsewhere for the next opening.
            Coche(d).ELicencia->setFocus();
            Coche(d).BtnCancelar->click();
        });
        Ficha coche;
        // Matches both "stored driver" and "stored driver again"; a new driver keeps the empty
        // record.
        if (QByteArray(caso).startsWith("stored")) {
            ASSERT_TRUE(coche.Cargar(db(), ana));
        }
        if (QByteArray(caso) == "entry")
            dialogo().EditarInscripcion(*prueba, *e, false);
        else
            dialogo().EditarCoche(coche);
        EXPECT_EQ(foco, dialogo().ENombre);
    }
}

}  // namespace

namespace {

// The country's flag comes from the first folder that has it, in any of the names a flag set uses; a country with
// no flag shows none (not the last one), and no country hides the picture.
TEST_F(Dialogo, TheCountryShowsItsFlagFromTheFirstFolderThatHasIt)
{
    testsupport::TempDir propias, sistema;
    auto guardar = [](const QString &fichero, Qt::GlobalColor color) {
        QImage i(16, 11, QImage::Format_RGB32);
        i.fill(color);
        ASSERT_TRUE(i.save(fichero));
    };
    // "ES" is in both folders in different colours, so red proves that the first folder wins. "FR"
    // is only in the second, so green proves that the search goes on.
    guardar(propias.file(QStringLiteral("ES.bmp")), Qt::red);
    guardar(sistema.file(QStringLiteral("es.png")), Qt::blue);
    guardar(sistema.file(QStringLiteral("fr.png")), Qt::green);
    propias.write(QStringLiteral("IT.bmp"), "not a picture");
    // The last folder does not exist and must simply add nothing to the search.
    dialogo().CarpetasBanderas = {propias.folder(), sistema.folder(), propias.file(QStringLiteral("no-existe"))};
    Ficha coche;
    coche.Nombre = QStringLiteral("Ana");
    coche.IsoPais = QStringLiteral("ES");
    // The checks are inside the answer and would be skipped without a failure if it never ran;
    // this flag makes that visible.
    bool visto = false;
    respuestas.Then([&visto](QDialog &d) {
        TFrmCoche &c = Coche(d);
        struct Caso {
            const char *iso;
            QColor color;  // invalid: no picture
            bool visible;
        };
        // The order matters: "DE" has no file and follows "FR", so a green flag left behind would
        // be caught. "IT" has a file that is not a picture and must look the same as having none.
        // The null code selects no country, and only then is the picture hidden.
        const Caso casos[] = {{"ES", Qt::red, true},  {"FR", Qt::green, true}, {"DE", QColor(), true},
                              {"IT", QColor(), true}, {"ES", Qt::red, true},   {nullptr, QColor(), false}};
        bool primero = true;
        for (const Caso &caso : casos) {
            SCOPED_TRACE(caso.iso ? caso.iso : "none");
            // The first case leaves the box alone, which checks the flag shown on opening for the
            // country of the record. The later ones check the change of country.
            if (!primero)
                c.CBPais->setCurrentIndex(caso.iso ? c.CBPais->findData(QString::fromLatin1(caso.iso)) : -1);
            primero = false;
            EXPECT_EQ(!c.ImgCountry->isHidden(), caso.visible);
            if (!caso.visible)
                continue;
            const QPixmap bandera = c.ImgCountry->pixmap();
            EXPECT_EQ(bandera.isNull(), !caso.color.isValid());
            if (caso.color.isValid() && !bandera.isNull()) {
                EXPECT_EQ(bandera.toImage().pixelColor(0, 0), caso.color);
            }
        }
        visto = true;
        c.BtnCancelar->click();
    });
    dialogo().EditarCoche(coche);
    EXPECT_TRUE(visto);
}

// The country box names the countries in the language shown and in its alphabetical order; the stored code is
// what the box keeps.
TEST_F(Dialogo, TheCountryBoxNamesCountriesInTheLanguageShown)
{
    // The language is shared by the whole process. The guard sets Spanish again even when an
    // ASSERT leaves the test early, as other tests compare Spanish messages.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    // "Égypte" before "Espagne" and "Österreich" before "Polen" need the order of the language: by
    // character code, É and Ö come after every plain letter and both pairs would be reversed.
    struct Caso {
        const char *idioma, *suecia, *antes, *despues;  // two names the language puts in that order
    } casos[] = {{"fr_FR", "Suède", "Égypte", "Espagne"}, {"de_DE", "Schweden", "Österreich", "Polen"},
                 {"es", "Suecia", "Egipto", "España"}, {"en_US", "Sweden", "Egypt", "Spain"}};
    for (const Caso &caso : casos) {
        SCOPED_TRACE(caso.idioma);
        // The call comes first in the condition, so the language is set in every round; for "es"
        // its result is not required to be true.
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(caso.idioma)) || QLatin1String(caso.idioma) == "es");
        Ficha coche;
        coche.Nombre = QStringLiteral("Åke");
        coche.IsoPais = QStringLiteral("SE");
        bool visto = false;
        respuestas.Then([&](QDialog &d) {
            TFrmCoche &c = Coche(d);
            EXPECT_EQ(c.CBPais->currentText(), QString::fromUtf8(caso.suecia));
            EXPECT_EQ(c.CBPais->currentData().toString(), QStringLiteral("SE"));
            const int antes = c.CBPais->findText(QString::fromUtf8(caso.antes));
            const int despues = c.CBPais->findText(QString::fromUtf8(caso.despues));
            // `findText` gives -1 for a missing name, and -1 would pass the comparison of the two
            // positions by itself.
            EXPECT_GE(antes, 0);
            EXPECT_LT(antes, despues);
            visto = true;
            c.BtnCancelar->click();
        });
        dialogo().EditarCoche(coche);
        EXPECT_TRUE(visto);
    }
}

// A code is trimmed and its case ignored, so " es " finds "ES.bmp". "x.png" exists on purpose: "x"
// has to be refused for not being a country code, not for lack of a file. The codes with "../"
// must not be used as paths.
TEST(BanderasPaises, CodesThatAreNoCountryCodeFindNothing)
{
    testsupport::TempDir dir;
    QImage i(4, 4, QImage::Format_RGB32);
    i.fill(Qt::red);
    ASSERT_TRUE(i.save(dir.file(QStringLiteral("ES.bmp"))));
    ASSERT_TRUE(i.save(dir.file(QStringLiteral("x.png"))));
    EXPECT_FALSE(manager::BanderaPais(QStringLiteral(" es "), {dir.folder()}).isNull());
    for (const char *codigo : {"", "E", "../ES", "ES/../ES", "x"})
        EXPECT_TRUE(manager::BanderaPais(QString::fromLatin1(codigo), {dir.folder()}).isNull()) << codigo;
}

// The system's flag set, when its package is installed, has the common countries.
TEST(BanderasPaises, TheInstalledFlagSetIsFound)
{
    // The Spanish flag tells whether the set is installed; without it the test is skipped and does
    // not fail.
    if (!QFileInfo::exists(QStringLiteral("/usr/share/flags/countries/16x11/es.png")))
        GTEST_SKIP() << "famfamfam-flag-png is not installed";
    for (const char *codigo : {"ES", "FR", "GB", "PT", "IT", "DE", "US"})
        EXPECT_FALSE(manager::BanderaPais(QString::fromLatin1(codigo), manager::CarpetasBanderasPorDefecto()).isNull())
            << codigo;
}

}  // namespace
