/*
 * Tests the transponder debugging window, together with the frame decoding, monitor placement and
 * information window it sits beside. The fixture replaces the window's two outputs, serial bytes
 * and simulated detections, with callbacks that store what they receive, so no port is needed.
 * Several tests depend on process-wide switches, which have to be set before the code under test
 * runs and put back afterwards.
 */
#include "KolvarTest.h"
#include "WindowTexts.h"
#include "uFrmInfo.h"
#include "uFrmTxDebug.h"
#include "uKolvar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTreeWidget>

using namespace timing;

TEST(TramaDepuracion, HashEscapesGiveBytes)
{
    // A # takes the next two characters as one byte, and ## gives a single #. With fewer than two
    // characters left it stays as text, as in "X#" and "#4". The result holding a zero byte needs
    // its length given, since a C string would end there.
    const struct { const char *texto; QByteArray bytes; } casos[] = {
        {"AB#0D#0A", QByteArray("AB\r\n")},
        {"A##B", QByteArray("A#B")},
        {"X#", QByteArray("X#")},
        {"#ff#G1", QByteArray("\xff\x00", 2)},  // characters that are not hexadecimal give 0
        {"#4", QByteArray("#4")},
        {"", QByteArray()},
    };
    for (const auto &c : casos)
        EXPECT_EQ(DecodificarTextoTrama(QString::fromLatin1(c.texto)), c.bytes) << c.texto;
}

class TxDebugTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the window is built, because the constructor decides by it whether the frame
        // panel is offered.
        DepuracionSerie = true;
        ventana = std::make_unique<TFrmTxDebug>();
        ventana->ProcesarDatosSerie = [this](const QByteArray &b) { recibidos << b; };
        ventana->SimularDeteccion = [this](const QString &t) { detecciones << t; };
    }
    // The switch is global, so it would otherwise carry over into later tests.
    void TearDown() override { DepuracionSerie = false; }

    std::unique_ptr<TFrmTxDebug> ventana;
    QList<QByteArray> recibidos;
    QStringList detecciones;
};

TEST_F(TxDebugTest, PastedRowsAreSentInListOrder)
{
    // The final line break adds no fourth, empty row.
    QGuiApplication::clipboard()->setText(QStringLiteral("#01A\r\n#02B\r\n#03C\r\n"));
    ventana->Paste1Click();
    ASSERT_EQ(ventana->LVDebugTx->topLevelItemCount(), 3);
    EXPECT_EQ(ventana->LVDebugTx->topLevelItem(2)->text(0), QStringLiteral("3"));
    // Selected third row first, so the order of sending can be told from the order of selection.
    ventana->LVDebugTx->topLevelItem(2)->setSelected(true);
    ventana->LVDebugTx->topLevelItem(0)->setSelected(true);
    ventana->Send1Click();
    ASSERT_EQ(recibidos.size(), 1);
    // Both rows arrive as one block. The literal is split because "\x01A" would be read as one
    // longer hexadecimal escape.
    EXPECT_EQ(recibidos[0], QByteArray("\x01" "A\x03" "C"));

    // "Sim comm" sends the selection too, and the whole memo once nothing is selected.
    ventana->EComm->setPlainText(QStringLiteral("$#0D"));
    ventana->BtnSimCommClick();
    EXPECT_EQ(recibidos.last(), QByteArray("\x01" "A\x03" "C"));
    ventana->LVDebugTx->clearSelection();
    ventana->BtnSimCommClick();
    EXPECT_EQ(recibidos.last(), QByteArray("$\r"));
}

TEST_F(TxDebugTest, SendWithoutSelectionSendsNothingAndEnviarSimulatesAPassing)
{
    ventana->Send1Click();
    EXPECT_TRUE(recibidos.isEmpty());
    ventana->ETx->setText(QStringLiteral("12345"));
    ventana->Button1Click();
    EXPECT_EQ(detecciones, QStringList{QStringLiteral("12345")});
}

// The window's texts follow a language switch while it is open, and back.
TEST_F(TxDebugTest, EveryTextFollowsALanguageSwitch)
{
    const QStringList spanish{"Depurar transponders", "Transponder", "&Enviar", "N", "Trama", "Simular puerto",
                              "&Pegar", "&Enviar"};
    const QStringList english{"Debug transponders", "Transponder", "&Send", "N", "Frame", "Sim comm", "&Paste",
                              "&Send"};
    // Spanish comes last, which shows the way back and also leaves later tests in that language.
    for (const auto &[idioma, textos] : {std::pair{"en_US", english}, std::pair{"es", spanish}}) {
        testsupport::SwitchLanguage(QString::fromLatin1(idioma));
        EXPECT_EQ(testsupport::WindowTexts(*ventana), textos) << idioma;
    }
}

TEST(TxDebug, FramePanelOnlyWhenDebuggingTheSerialInput)
{
    DepuracionSerie = false;
    TFrmTxDebug ventana;
    // Asks whether the panel would show if its window did; the window is not shown here, so
    // isVisible would be false in either mode.
    EXPECT_FALSE(ventana.panelSimComm->isVisibleTo(&ventana));
    EXPECT_FALSE(ventana.BtnSimComm->isEnabled());
}

TEST(Monitores, MaximiseOnlyOnAMonitorThatExists)
{
    QWidget w;
    w.setGeometry(10, 10, 300, 200);
    w.show();
    const int pantallas = int(QGuiApplication::screens().size());
    // Monitors count from 0, so the number of screens is the first index that does not exist; the
    // window must stay as it was.
    MaximizarEnMonitor(&w, pantallas);
    EXPECT_EQ(w.geometry(), QRect(10, 10, 300, 200));
    EXPECT_FALSE(w.isMaximized());
    MaximizarEnMonitor(&w, 0);
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
}

TEST(Informacion, WithTestSwitchNoWindowStays)
{
    ModoTest = true;
    auto *info = new TFrmInfo;
    info->show();
    MostrarInfo(QStringLiteral("texto"));
    ModoTest = false;
    EXPECT_FALSE(info->isVisible());
    // No event loop is running, so the postponed deletion is carried out by hand. Before this line
    // the window is merely hidden, which is why it can still be read above; afterwards FrmInfo
    // must be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(FrmInfo, nullptr);
}
