/*
 * Drives the start light and scoreboard tabs of the options window against real device objects and
 * checks that edits reach them without pressing OK. The fixture hands the window both devices,
 * both ports and a log, then gives each device its own port. Tests type into fields or click
 * boxes, then read the result from the device, the controls or the log. Sharing moves the
 * scoreboard to the start light's port and back, so the two ports must stay separate objects. The
 * titles test changes the language for the whole program and has to restore Spanish.
 */
#include "VentanaOpcionesTest.h"

#include "ComPort.h"
#include "uScoreboard.h"
#include "uStartLight.h"
#include "Translate.h"
#include "WindowTexts.h"

#include <QCheckBox>
#include <QLabel>
#include <QScopeGuard>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>

using namespace timing;

namespace {

class PaginaSemaforo : public opcionestest::VentanaOpcionesTest {
protected:
    PaginaSemaforo()
    {
        ventana->UsarSemaforo(luz, marcador, puertoLuz, puertoMarcador,
                              [this](const QString &t, int) { log << t; });
        marcador.AsignarPuerto(&puertoMarcador);
        luz.AsignarPuerto(&puertoLuz);
    }
    void Escribir(const char *nombre, const QString &texto)
    {
        // As typed: the edit's text changes and the edit says so.
        auto *e = control<QLineEdit>(nombre);
        e->setText(texto);
        emit e->textEdited(texto);
    }

    // The ports are declared before the devices that point to them. Members are destroyed in
    // reverse order, so the ports outlive both devices.
    TComPort puertoLuz, puertoMarcador;
    TStartLight luz;
    TScoreboard marcador;
    QStringList log;
};

TEST_F(PaginaSemaforo, EditsReachTheDevicesAtOnce)
{
    Escribir("ESeparadorCampos", QStringLiteral(";"));
    EXPECT_EQ(luz.Ajustes.SeparadorCampo.valor, QStringLiteral(";"));
    Escribir("ELuzStartLight", QStringLiteral("L<n>=<state>"));
    EXPECT_EQ(luz.Ajustes.LightCmd.valor, QStringLiteral("L<n>=<state>"));
    control<QRadioButton>("ChkMasterStartLights")->click();
    EXPECT_TRUE(luz.Maestro());
    control<QCheckBox>("chkStartLightsMains")->click();
    EXPECT_TRUE(luz.Ajustes.SoloFinales.valor);

    // The 7 comes first so that the fallback to 10 for an empty text is a visible change. A text
    // that is not a number gives 10 too.
    for (const auto &[texto, valor] : std::vector<std::pair<QString, int>>{{"7", 7}, {"", 10}, {"x", 10}}) {
        Escribir("EMaxPosScroreboard", texto);
        EXPECT_EQ(marcador.Ajustes.MaxPosiciones.valor, valor) << texto.toStdString();
    }

    // Restores the defaults in the device and the controls together: the separator goes from ;
    // back to a comma and the master role back to slave.
    control<QPushButton>("TntSpeedButton8")->click();
    EXPECT_EQ(luz.Ajustes.SeparadorCampo.valor, QStringLiteral(","));
    EXPECT_FALSE(luz.Maestro());
    EXPECT_EQ(control<QLineEdit>("ESeparadorCampos")->text(), QStringLiteral(","));
    EXPECT_TRUE(control<QRadioButton>("ChkSlaveStartLights")->isChecked());
}

TEST_F(PaginaSemaforo, SharedPortShowsTheStartLightsPortOnTheScoreboardTab)
{
    auto *compartir = control<QCheckBox>("ChkShareCOMScoreboard");
    auto *puerto = control<QLineEdit>("EPortScoreBoard");
    compartir->click();
    EXPECT_TRUE(marcador.Compartido());
    // Comparing addresses proves that the scoreboard uses the very same port object, not another
    // one with equal settings.
    EXPECT_EQ(marcador.Puerto(), &puertoLuz);
    EXPECT_FALSE(puerto->isEnabled());
    EXPECT_EQ(puerto->text(), QStringLiteral("COM1,9600,8,N,1"));

    auto *tabs = qobject_cast<QTabWidget *>(ventana->Panel(7));
    ASSERT_NE(tabs, nullptr);
    // The port is edited on the first tab and the scoreboard's field is read after moving to the
    // second, which must then show the new text.
    tabs->setCurrentIndex(0);
    Escribir("EPortStartLights", QStringLiteral("/dev/ttyUSB3,19200,8,N,1"));
    tabs->setCurrentIndex(1);
    EXPECT_EQ(puerto->text(), QStringLiteral("/dev/ttyUSB3,19200,8,N,1"));

    compartir->click();
    EXPECT_FALSE(marcador.Compartido());
    EXPECT_EQ(marcador.Puerto(), &puertoMarcador);
    EXPECT_TRUE(puerto->isEnabled());
}

// In every built-in language the two tabs title each field and name each box in that language: no text stays the
// Spanish one unless the language's catalogue writes it the same.
TEST_F(PaginaSemaforo, EveryTitleIsInTheLanguageShown)
{
    QWidget *panel = ventana->Panel(7);
    ASSERT_NE(panel, nullptr);
    QList<QPair<QObject *, QString>> espanol;
    const auto texto = [](QObject *o) {
        if (auto *l = qobject_cast<QLabel *>(o))
            return l->text();
        return qobject_cast<QAbstractButton *>(o)->text();
    };
    // Only labels tied to a field through a buddy count as titles, so other labels are left out.
    for (QLabel *l : panel->findChildren<QLabel *>())
        if (l->buddy())
            espanol.append({l, l->text()});
    for (QAbstractButton *b : panel->findChildren<QAbstractButton *>())
        if (!b->text().isEmpty())
            espanol.append({b, b->text()});
    // Keeps the test from passing on an empty list if the searches find nothing.
    ASSERT_GE(espanol.size(), 20);
    // Runs even when an ASSERT leaves the test early, so later tests that expect Spanish texts
    // still get them.
    const auto fuente = qScopeGuard([] { testsupport::SwitchLanguage(QStringLiteral("es")); });
    for (const QString &idioma : testsupport::BuiltInLanguages()) {
        testsupport::SwitchLanguage(idioma);
        QHash<QString, QString> catalogo;
        ASSERT_TRUE(platform::ReadCatalogue(idioma, catalogo));
        QStringList espanoles;
        // A text missing from the catalogue looks up as an empty string, which differs from the
        // Spanish, so an untranslated title is reported as well.
        for (const auto &[objeto, antes] : espanol)
            if (texto(objeto) == antes && catalogo.value(antes) != antes)
                espanoles << antes;
        EXPECT_TRUE(espanoles.isEmpty()) << idioma.toStdString() << ": " << espanoles.join(QStringLiteral(", ")).toStdString();
    }
}

TEST_F(PaginaSemaforo, AFailedOpenIsLoggedAndTheSwitchStaysOn)
{
    Escribir("EPortStartLights", QStringLiteral("/dev/kolvar-no-such-box,9600,8,N,1"));
    control<QCheckBox>("ChkActivarStartLights")->click();
    // Separates what the user asked for from what happened: the switch stays on although the port
    // did not open.
    EXPECT_TRUE(luz.Activado());
    EXPECT_FALSE(luz.Activo());
    // Stops here if the log is empty, before its first entry is read, and also proves that the
    // failure was reported once.
    ASSERT_EQ(log.size(), 1);
    EXPECT_TRUE(log[0].startsWith(QStringLiteral("Semáforo: Error de configuración. "))) << log[0].toStdString();
}

}  // namespace
