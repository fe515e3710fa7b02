/*
 * Tests the car dialog in two layers: the plain functions behind it (lap target text, transponder
 * list, licence check) and TFrmCoche itself, driven without being run modally. Preparar loads a
 * car into the widgets, the test edits them or calls a handler, and GuardarDatos copies the texts
 * back. Hot keys and photos differ: they change the car at once, with no GuardarDatos. Warnings
 * are caught by a ScriptedPrompt and modal windows answered by a ModalAnswer, so nothing waits for
 * a user.
 */
#include "KolvarTest.h"
#include "../data/RaceDataDatabase.h"
#include "ScriptedPrompt.h"
#include "Translate.h"

#include "CarDialogLogic.h"
#include "uClases.h"
#include "uCoche.h"
#include "uFrmCoche.h"
#include "uGlobal.h"

#include "CamaraFalsa.h"
#include "ModalAnswer.h"
#include "TempDir.h"
#include "uFrmCapturaFoto.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

using namespace timing;

TEST(CarDialog, LapTargetTexts)
{
    // 01:05.250 is 60000 + 5250 = 65250 ms, and an empty mask counts as no target, 0. Minutes and
    // seconds both stop at 59, and each digit of the mask is needed, so 1:05.250 is refused.
    const struct {
        const char *texto;
        qint64 ms;  // -1: refused
    } casos[] = {
        {"01:05.250", 65250}, {"  :  .   ", 0}, {"00:59.999", 59999}, {"59:59.999", 3599999},
        {"01:65.000", -1},    {"75:00.000", -1}, {"1:05.250", -1},    {"ab:cd.efg", -1},
    };
    for (const auto &c : casos) {
        if (c.ms < 0) {
            EXPECT_THROW(LeerObjetivoVuelta(QString::fromLatin1(c.texto)), FormatoObjetivoVuelta) << c.texto;
        } else {
            EXPECT_EQ(TiempoAMs(LeerObjetivoVuelta(QString::fromLatin1(c.texto))), c.ms) << c.texto;
            // Writing a time out and reading it back gives the same milliseconds, for 0 too.
            EXPECT_EQ(TiempoAMs(LeerObjetivoVuelta(TextoObjetivoVuelta(MsATiempo(c.ms)))), c.ms);
        }
    }
    // The table has shown that this text throws; here the wording matters, which repeats the
    // refused text and names the expected format.
    try {
        LeerObjetivoVuelta(QStringLiteral("01:65.000"));
    } catch (const FormatoObjetivoVuelta &e) {
        EXPECT_EQ(platform::ExceptionText(e),
                  QStringLiteral("El formato de tiempo 01:65.000 no es correcto. Debe usarse MM:ss.mmm"));
    }
}

TEST(CarDialog, TransponderBoxAddsTheCarsOwnCodeLast)
{
    TCoche c;
    c.AgregarTransponder(QStringLiteral("11"), QStringLiteral("a"), 0);
    c.AgregarTransponder(QStringLiteral("22"), QStringLiteral("b"), 0);
    c.Transponder = QStringLiteral("33");
    // Code 33 is not among the two listed, so it is appended and selected at index 2.
    TranspondersCoche t = ListaTranspondersCoche(c);
    EXPECT_EQ(t.codigos, (QStringList{"11", "22", "33"}));
    EXPECT_EQ(t.seleccion, 2);
    // A code already listed is not added twice; its existing entry, index 1, is selected.
    c.Transponder = QStringLiteral("22");
    t = ListaTranspondersCoche(c);
    EXPECT_EQ(t.codigos, (QStringList{"11", "22"}));
    EXPECT_EQ(t.seleccion, 1);
}

TEST(CarDialog, LicenceCheckIsBoundAndSkipsTheIdOfACarWithoutRow)
{
    racedatatest::SchemaDatabase db;
    // The doubled quote is SQL's escape: the stored licence is L'1, which only a bound parameter
    // or proper escaping can look up.
    db.Exec(QStringLiteral("INSERT INTO PILOTO (piloto_id, nombre, licencia) VALUES (1, 'Ana', 'L''1')"));
    // The licence is driver 1's own, so it is valid for him and taken for driver 2.
    EXPECT_TRUE(LicenciaValida(db.db(), 1, QStringLiteral("L'1")));
    EXPECT_FALSE(LicenciaValida(db.db(), 2, QStringLiteral("L'1")));
    // A negative id marks a car without a driver row. There is no own row to leave out, yet a
    // licence held by somebody else is still refused.
    EXPECT_FALSE(LicenciaValida(db.db(), -2, QStringLiteral("L'1")));
    EXPECT_TRUE(LicenciaValida(db.db(), -2, QStringLiteral("X")));
    EXPECT_TRUE(LicenciaValida(db.db(), 2, QString()));
}

TEST(CarDialog, AWrongLapTargetKeepsTheDialogOpenAndTheCarUnchanged)
{
    TCoche c;
    c.SetNombre(QStringLiteral("Ana"));
    c.IdPiloto = -2;
    c.Transponder = QStringLiteral("7");
    TFrmCoche d;
    d.Preparar(c, true, false);
    EXPECT_TRUE(d.ENumero->text().isEmpty());
    EXPECT_FALSE(d.ENick->isEnabled());
    d.ENombre->setText(QStringLiteral("Bea"));
    for (const char *malo : {"01:65.000", "75:00.000"}) {
        // A new prompt for each text, so that the count of one message covers this attempt alone.
        testsupport::ScriptedPrompt prompt;
        d.EObjetivoVuelta->setText(QString::fromLatin1(malo));
        d.btnAceptarClick();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.startsWith(QStringLiteral("El formato de tiempo")));
        EXPECT_EQ(d.result(), 0) << "still open";
    }
    // "Bea" is already in the edit box, but the car keeps its name until GuardarDatos.
    EXPECT_EQ(c.NombrePiloto, QStringLiteral("Ana"));
    d.EObjetivoVuelta->setText(QStringLiteral("01:05.250"));
    d.btnAceptarClick();
    // Accepting only checks and closes, with 1 as the result; the values move to the car in the
    // next call.
    EXPECT_EQ(d.result(), 1);
    d.GuardarDatos(c);
    EXPECT_EQ(TiempoAMs(c.ObjetivoVuelta), 65250);
    EXPECT_EQ(c.NombrePiloto, QStringLiteral("Bea"));
}

// The dialog opens in the language chosen in the program (a switch cannot happen while this modal dialog is open).
TEST(CarDialog, OpensInTheChosenLanguage)
{
    const struct {
        const char *idioma;
        const char *activo;
        const char *parada;
        const char *aceptar;
    } casos[] = {{"en_US", "Active", "Restart after a stop", "&OK"}, {"es", "Activo", "Reiniciar por parada", "&Aceptar"}};
    for (const auto &caso : casos) {
        // Set before the dialog is built, since that is when its texts are taken.
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(caso.idioma)));
        TCoche c;
        TFrmCoche d;
        d.Preparar(c, true, false);
        EXPECT_EQ(d.ChkActivo->text(), QString::fromUtf8(caso.activo)) << caso.idioma;
        EXPECT_EQ(d.ChkReiniciarParado->text(), QString::fromUtf8(caso.parada)) << caso.idioma;
        EXPECT_EQ(d.btnAceptar->text(), QString::fromUtf8(caso.aceptar)) << caso.idioma;
    }
    // The language is shared by the whole program, and other tests here compare Spanish messages.
    platform::SetLanguage(QStringLiteral("es"));
}

// Letters typed into the frequency are refused as they come, instead of being dropped silently on save.
TEST(CarDialog, TheFrequencyTakesDigitsOnly)
{
    TCoche c;
    c.Frecuencia = 5;
    TFrmCoche d;
    d.Preparar(c, true, false);
    ASSERT_TRUE(d.EFrecuencia->isEnabled());
    d.EFrecuencia->clear();
    // One character at a time, as from a keyboard: x, a and the comma are refused singly while 7
    // and 2 stay. Inserted as one string, the letters could spoil the digits too.
    for (const QChar tecla : QStringLiteral("x7a2,"))
        d.EFrecuencia->insert(QString(tecla));
    EXPECT_EQ(d.EFrecuencia->text(), QStringLiteral("72"));
    d.GuardarDatos(c);
    EXPECT_EQ(c.Frecuencia, 72);
}

TEST(CarDialog, AHotKeyInUseIsRefused)
{
    TCoche c;
    c.Tecla = 0x71;  // F2
    TFrmCoche d;
    // Stands for the other cars' keys: only 0x70, F1, is taken. Cars hold Windows virtual key
    // codes, whereas AsignarTecla is given Qt's, so F3 arrives as Qt::Key_F3 and is kept as 0x72.
    d.TeclaRapidaEnUso = [](const TCoche &, int tecla) { return tecla == 0x70; };
    d.Preparar(c, true, true);
    testsupport::ScriptedPrompt prompt;
    EXPECT_FALSE(d.AsignarTecla(Qt::Key_F1));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("La tecla está en uso: F1"));
    // A refused key leaves the earlier one, F2, in place.
    EXPECT_EQ(c.Tecla, 0x71);
    EXPECT_TRUE(d.AsignarTecla(Qt::Key_F3));
    EXPECT_EQ(c.Tecla, 0x72);
    EXPECT_EQ(d.lHotKey->text(), QStringLiteral("F3"));
}

TEST(CarDialog, ATakenPhotoIsReducedIntoTheCar)
{
    TCoche c;
    TFrmCoche d;
    QImage grande(200, 100, QImage::Format_RGB888);
    grande.fill(Qt::blue);
    d.CapturarFoto = [&] { return grande; };
    d.Preparar(c, true, false);
    // False takes the photo, true the flag. Each is reduced to its own width with the proportions
    // kept: 200x100 becomes 95x48 (47.5 rounded up) and 60x30.
    d.TomarFoto(false);
    EXPECT_EQ(c.Foto.size(), QSize(95, 48));
    d.TomarFoto(true);
    EXPECT_EQ(c.Bandera.size(), QSize(60, 30));
    d.QuitarFoto(false);
    EXPECT_TRUE(c.Foto.isNull());
    // A null image is how the source says that nothing was taken.
    d.CapturarFoto = [] { return QImage(); };
    d.TomarFoto(true);
    EXPECT_EQ(c.Bandera.size(), QSize(60, 30)) << "nothing taken changes nothing";
}

// Without a photo source of its own the dialog uses the program's capture window, the one the manager uses too.
TEST(CarDialog, APhotoComesThroughTheProgramsCaptureWindow)
{
    testsupport::CamaraFalsa::Estado camara;
    // With no camera, the picture has to come from a file.
    camara.hayCamara = false;
    manager::TFrmCapturaFoto captura(nullptr, std::make_unique<testsupport::CamaraFalsa>(camara));
    // The dialog finds the window through this global pointer. It must be cleared before the test
    // ends, because captura is a local object.
    manager::FrmCapturaFoto = &captura;
    testsupport::TempDir dir;
    const QString ruta = testsupport::FicheroImagen(dir.folder(), 640, 480, Qt::yellow);
    ASSERT_FALSE(ruta.isEmpty());
    // Answers are used up in order, one for each window opened: the first picks the file and
    // accepts, the second cancels.
    testsupport::ModalAnswer respuestas;
    respuestas.Then([ruta](QDialog &d) {
        auto &v = static_cast<manager::TFrmCapturaFoto &>(d);
        v.EFicheroFoto->setText(ruta);
        v.BitBtn1->click();
        v.TntButton2->click();
    });
    respuestas.Then([](QDialog &d) { static_cast<manager::TFrmCapturaFoto &>(d).TntButton3->click(); });
    TCoche c;
    TFrmCoche d;
    d.Preparar(c, true, false);
    d.TomarFoto(false);
    EXPECT_EQ(respuestas.shown, QStringList{QStringLiteral("FrmCapturaFoto")});
    // 640x480 at a width of 95 gives a height of 71.25, rounded to 71.
    EXPECT_EQ(c.Foto.size(), QSize(95, 71));
    d.TomarFoto(false);  // cancelled
    // Cancelling keeps the photo taken before.
    EXPECT_EQ(c.Foto.size(), QSize(95, 71));
    manager::FrmCapturaFoto = nullptr;
}
