/*
 * Opens the penalty, relaunch and next-race dialogs without a user and checks their texts,
 * defaults and results. Where a dialog blocks in Preguntar or exec, a ModalAnswer is armed
 * beforehand: it clicks the button with the given object name, and an optional callback inspects
 * or fills in the open dialog. The remaining tests call the text, preparing or timer methods
 * directly, so neither a modal loop nor real waiting is involved.
 */
#include "KolvarTest.h"
#include "ModalAnswer.h"
#include "uCoche.h"
#include "Translate.h"
#include "WindowTexts.h"
#include "uFrmRelanzar.h"
#include "uFrmSiguienteCarrera.h"
#include "uFrmStopNGo.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>

using namespace timing;
using testsupport::ModalAnswer;

namespace {

struct CasoMotivo {
    int motivo;
    const char *comentario;
    const char *texto;
};

TEST(TFrmStopNGo, PenaltyTextFromReasonAndComment)
{
    // The reason -1 is what a button group reports with nothing checked, and 4 likewise adds no
    // sentence of its own, so a comment given with either stands alone. A comment of mere white
    // space counts as empty: reason 0 with "  \n" gives just its own sentence.
    const CasoMotivo casos[] = {
        {-1, "", "<no indicado>"},
        {4, "", "<no indicado>"},
        {4, "Cortó la chicane", "Cortó la chicane"},
        {-1, "Cortó la chicane", "Cortó la chicane"},
        {3, "", "Salida anticipada."},
        // Two sentences, without the doubled full stop.
        {3, "Antes del verde", "Salida anticipada. Antes del verde"},
        {0, "  \n", "No facilita adelantamiento."},
    };
    for (const CasoMotivo &c : casos)
        EXPECT_EQ(TFrmStopNGo::TextoMotivo(c.motivo, QString::fromUtf8(c.comentario)), QString::fromUtf8(c.texto))
            << c.motivo << " " << c.comentario;
}

TEST(TFrmStopNGo, StartsEmptyForEachCarAndReturnsTheChosenReason)
{
    TFrmStopNGo dialogo;
    TCoche coche;
    coche.Dorsal = 17;
    coche.SetNombre(QStringLiteral("Ana"));
    // Leaves a reason and a comment behind, as an earlier use would, so that the checks inside the
    // callback show that Preguntar clears both.
    dialogo.SeleccionarMotivo(2);
    dialogo.MComentario->setPlainText(QStringLiteral("antes"));

    ModalAnswer respuesta;
    // Must be armed before Preguntar, which does not return until the dialog closes.
    respuesta.Click(QStringLiteral("Button1"), [](QDialog &d) {
        auto &s = static_cast<TFrmStopNGo &>(d);
        EXPECT_EQ(s.ENumero->text(), QStringLiteral("17"));
        EXPECT_EQ(s.EPiloto->text(), QStringLiteral("Ana"));
        EXPECT_TRUE(s.ENumero->isReadOnly());
        EXPECT_EQ(s.rgMotivo->checkedId(), -1) << "no reason is chosen";
        EXPECT_TRUE(s.MComentario->toPlainText().isEmpty());
        s.rgMotivo->button(3)->click();
        s.MComentario->setPlainText(QStringLiteral("Antes del verde"));
    });
    EXPECT_EQ(dialogo.Preguntar(coche), TFrmStopNGo::Aceptar);
    // Without arguments the text is built from what the closed dialog still holds: button 3 and
    // the comment typed in the callback.
    EXPECT_EQ(dialogo.TextoMotivo(), QStringLiteral("Salida anticipada. Antes del verde"));

    // The same answer object is armed again, since one Click serves one dialog run.
    respuesta.Click(QStringLiteral("Button2"));
    EXPECT_EQ(dialogo.Preguntar(coche), TFrmStopNGo::Cancelar);
}

TEST(TFrmRelanzar, WithoutDataOnlyStartsAnewOrCancels)
{
    TFrmRelanzar d;
    d.Preparar(QString(), false, false);
    EXPECT_EQ(d.lDescripcion->text(), QStringLiteral("Inicio de cronometraje"));
    // isHidden, not isVisible: the dialog is not shown here, so isVisible would be false for its
    // children whatever Preparar did.
    EXPECT_TRUE(d.BtnRelanzar->isHidden());
    EXPECT_TRUE(d.IWarning->isHidden());
    EXPECT_EQ(d.BtnIniciar->text(), QStringLiteral("&Iniciar Carrera"));
    EXPECT_EQ(d.lAvisoRelanzar->text(),
              QStringLiteral("Va a dar la salida una nueva sesión. Pulse en \"Iniciar Carrera\" para empezar (se "
                             "perderá cualquier dato existente)."));

    // The second argument turns the race wording into the practice one; the same dialog is
    // prepared again, so texts of the first call must be replaced.
    d.Preparar(QStringLiteral("Final A"), true, false);
    EXPECT_EQ(d.lDescripcion->text(), QStringLiteral("Final A"));
    EXPECT_EQ(d.BtnIniciar->text(), QStringLiteral("&Iniciar Entreno"));
}

TEST(TFrmRelanzar, WithDataOffersToContinue)
{
    TFrmRelanzar d;
    d.Preparar(QStringLiteral("Final A"), false, true);
    EXPECT_FALSE(d.BtnRelanzar->isHidden());
    EXPECT_FALSE(d.IWarning->isHidden());
    EXPECT_EQ(d.BtnRelanzar->text(), QStringLiteral("&Continuar"));
    EXPECT_EQ(d.lAvisoRelanzar->text(), QStringLiteral("Hay cargados datos de la carrera. Pulse \"Continuar\" para "
                                                       "seguir por donde quedó o \"Iniciar Carrera\" para repetirla."));
}

// In every language the notice names the buttons it speaks of as they read, without their access keys.
TEST(TFrmRelanzar, TheNoticeNamesItsButtonsAsTheyRead)
{
    // Restores Spanish even when the ASSERT in the loop leaves the test early; otherwise later
    // tests would read texts in another language.
    const auto fuente = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    // Strips the access key in both its forms. A bracketed one goes whole with the space before
    // it, in ASCII or full-width brackets, so "Text (&T)" becomes "Text"; elsewhere the ampersand
    // alone goes, so "&Iniciar Carrera" becomes "Iniciar Carrera".
    const QRegularExpression tecla(QStringLiteral("\\s?[(（]&\\w[)）]|&"));
    const QStringList idiomas = testsupport::BuiltInLanguages() << QStringLiteral("es");
    for (const QString &idioma : idiomas) {
        SCOPED_TRACE(idioma.toStdString());
        ASSERT_TRUE(platform::SetLanguage(idioma));
        for (const bool hayDatos : {true, false}) {
            // Built after the language switch, so its texts are made in the language under test.
            TFrmRelanzar d;
            d.Preparar(QStringLiteral("Final A"), false, hayDatos);
            const QString aviso = d.lAvisoRelanzar->text();
            QList<QPushButton *> nombrados{d.BtnIniciar};
            // The continue button is hidden without data, so the notice need not name it then.
            if (hayDatos)
                nombrados.prepend(d.BtnRelanzar);
            for (const QPushButton *b : nombrados) {
                const QString rotulo = QString(b->text()).remove(tecla);
                EXPECT_TRUE(aviso.contains(rotulo)) << aviso.toStdString() << " does not name " << rotulo.toStdString();
            }
        }
    }
}

TEST(TFrmRelanzar, EachButtonGivesItsResult)
{
    const std::pair<const char *, int> casos[] = {
        {"BtnCancelar", TFrmRelanzar::Cancelar},
        {"BtnIniciar", TFrmRelanzar::Iniciar},
        {"BtnRelanzar", TFrmRelanzar::Continuar},
    };
    // One dialog serves the three rounds, so each Preguntar must also put the focus back on the
    // cancel button after the previous answer.
    TFrmRelanzar d;
    for (const auto &[boton, resultado] : casos) {
        ModalAnswer respuesta;
        respuesta.Click(QString::fromLatin1(boton), [](QDialog &dialogo) {
            EXPECT_EQ(dialogo.windowTitle(), QStringLiteral("Lanzamiento de carrera"));
            // The focus the dialog gives, whether or not its window is active on a busy test machine.
            EXPECT_EQ(dialogo.focusWidget(), static_cast<TFrmRelanzar &>(dialogo).BtnCancelar)
                << "a stray Enter keeps the data";
        });
        EXPECT_EQ(d.Preguntar(QStringLiteral("Final A"), false, true), resultado) << boton;
    }
    ModalAnswer cerrar;  // closed without a button: nothing happens either
    // Rules out a start and nothing more; which other result closing gives is left open.
    EXPECT_NE(d.Preguntar(QStringLiteral("Final A"), false, true), TFrmRelanzar::Iniciar);
}

TEST(TFrmSiguienteCarrera, CountsDownAndGoesOnAtZero)
{
    // A pause of 1 reaches zero at the first tick. A pause of 0 is there already, and the tick
    // must end it too instead of counting on below zero.
    for (int pausa : {1, 0}) {
        TFrmSiguienteCarrera d(pausa);
        EXPECT_EQ(d.lContador->text(), QStringLiteral("Siguiente carrera en %1").arg(pausa));
        EXPECT_TRUE(d.Timer1.isActive());
        // Calls the tick handler directly, so the test does not wait for the timer.
        d.Timer1Timer();
        EXPECT_FALSE(d.Timer1.isActive()) << "a pause of " << pausa << " ends at the first tick";
        EXPECT_EQ(d.result(), TFrmSiguienteCarrera::Continuar);
    }
    TFrmSiguienteCarrera d(3);
    d.Timer1Timer();
    EXPECT_EQ(d.lContador->text(), QStringLiteral("Siguiente carrera en 2"));
    EXPECT_TRUE(d.Timer1.isActive());
}

TEST(TFrmSiguienteCarrera, ButtonsDecideAtOnce)
{
    for (const auto &[boton, resultado] : {std::pair{"BtnRelanzar", TFrmSiguienteCarrera::Continuar},
                                           std::pair{"BtnCancelar", TFrmSiguienteCarrera::Cancelar}}) {
        // A count of 60 is far from running out when the click comes, so the result is the
        // button's and not the countdown's.
        TFrmSiguienteCarrera d(60);
        ModalAnswer respuesta;
        respuesta.Click(QString::fromLatin1(boton));
        EXPECT_EQ(d.exec(), resultado) << boton;
    }
}

}  // namespace
