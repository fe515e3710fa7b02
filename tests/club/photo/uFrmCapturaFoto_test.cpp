/*
 * Drives the photo capture window with a fake camera, from the choice of a device through preview
 * and grab to accepting or cancelling. The window owns the fake, but both work on the fixture's
 * Estado, so a test can change the camera's behaviour or read what the window asked of it at any
 * time. Dialogs get answers queued beforehand, and messages are collected in the prompt.
 */
#include "KolvarTest.h"

#include "CamaraFalsa.h"
#include "EventLoopWait.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "TempDir.h"
#include "uFrmCapturaFoto.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

using manager::TFrmCapturaFoto;
using testsupport::CamaraFalsa;

namespace {

// The window is shown without a modal loop, so that only the dialogs it opens are answered.
struct Captura : ::testing::Test {
    Captura() { ventana->setModal(false); }

    // Must stay above the window: the fake camera holds a reference to it, and members are
    // destroyed in reverse order, so the window and its camera go first.
    CamaraFalsa::Estado camara;
    std::unique_ptr<TFrmCapturaFoto> ventana =
        std::make_unique<TFrmCapturaFoto>(nullptr, std::make_unique<CamaraFalsa>(camara));
    testsupport::ModalAnswer respuestas;
    testsupport::ScriptedPrompt prompt;
    testsupport::TempDir dir;

    QString Fichero(int ancho, int alto) { return testsupport::FicheroImagen(dir.folder(), ancho, alto, Qt::darkGreen); }
};

}  // namespace

TEST_F(Captura, TheFirstShowWithoutADeviceOpensTheDeviceChoiceAndThePreviewStarts)
{
    // Queued before show(), because the device dialog opens by itself. Row 1 is the second format,
    // 1280x720.
    respuestas.Then([](QDialog &d) {
        auto *formatos = d.findChild<QListWidget *>(QStringLiteral("LBFormatos"));
        ASSERT_NE(formatos, nullptr);
        EXPECT_EQ(formatos->count(), 2);
        formatos->setCurrentRow(1);
        d.findChild<QPushButton *>(QStringLiteral("BtnAceptar"))->click();
    });
    ventana->show();
    ASSERT_TRUE(testsupport::WaitUntil([&] { return !camara.iniciada.isEmpty(); }, 5000));
    EXPECT_EQ(respuestas.shown, QStringList{QStringLiteral("FrmDispositivosCaptura")});
    EXPECT_EQ(ventana->ConfiguracionDispositivo, QStringLiteral("cam0"));
    EXPECT_EQ(camara.formato, 1);
    EXPECT_EQ(ventana->cbVModes->currentText(), QStringLiteral("1280x720"));
    ventana->TntButton4->click();
    // With format 1 the fake makes frames of 1280x720; 640 here would mean that the choice never
    // reached the camera.
    EXPECT_EQ(ventana->Imagen().width(), 1280);
    ventana->TntButton2->click();
    EXPECT_EQ(ventana->FotoCapturada.width(), 1280);
    EXPECT_TRUE(camara.iniciada.isEmpty());  // closing stops the preview

    // The next show starts the chosen device at once.
    ventana->show();
    testsupport::Settle(50);
    EXPECT_EQ(camara.iniciada, QStringLiteral("cam0"));
    // Still the one dialog from the first show: the stored device is used without asking again.
    EXPECT_EQ(respuestas.shown.size(), 1);
    ventana->TntButton3->click();
}

TEST_F(Captura, CancelAfterAGrabLeavesTheCallersPictureUnchanged)
{
    // With a device already set no choice dialog comes first, so the queued answer meets the
    // capture window itself and the cast in it holds.
    ventana->ConfiguracionDispositivo = QStringLiteral("cam0");
    // CapturarImagen works on this global. It is cleared again below because the fixture destroys
    // the window, which would leave the pointer dangling.
    manager::FrmCapturaFoto = ventana.get();
    respuestas.Then([](QDialog &d) {
        auto &v = static_cast<TFrmCapturaFoto &>(d);
        v.TntButton4->click();
        EXPECT_FALSE(v.Imagen().isNull());
        v.TntButton3->click();
    });
    EXPECT_TRUE(manager::CapturarImagen(nullptr).isNull());
    manager::FrmCapturaFoto = nullptr;
    // A picture was really taken, so the null result comes from the cancel.
    EXPECT_EQ(camara.fotos, 1);
}

TEST_F(Captura, APictureFileIsLoadedAndAnUnreadableOneIsReported)
{
    const QString f = Fichero(640, 320);
    ventana->EFicheroFoto->setText(f);
    ventana->BitBtn1Click();
    EXPECT_EQ(ventana->Imagen().size(), QSize(640, 320));
    ventana->EFicheroFoto->setText(dir.write(QStringLiteral("roto.png"), "no picture"));
    ventana->BitBtn1Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].kind, platform::PromptKind::Error);
    EXPECT_EQ(ventana->Imagen().size(), QSize(640, 320));  // the picture shown stays
}

TEST_F(Captura, WithoutACameraOnlyTheFileSourceIsOfferedAndARefusedGrabIsReported)
{
    camara.hayCamara = false;
    ventana->show();
    testsupport::Settle(50);
    EXPECT_TRUE(respuestas.shown.isEmpty());
    EXPECT_FALSE(ventana->GBDispositivo->isEnabled());
    EXPECT_TRUE(ventana->GBDispositivo->title().endsWith(QStringLiteral("No se ha encontrado ninguna cámara")))
        << "the greyed source says why";
    EXPECT_TRUE(prompt.shown.isEmpty());
    ventana->TntButton3->click();

    camara.hayCamara = true;
    // The preview still starts; only Capturar returns false.
    camara.rechaza = true;
    ventana->ConfiguracionDispositivo = QStringLiteral("cam0");
    ventana->show();
    ventana->TntButton4Click();
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Imposible tomar la foto"));
    ventana->TntButton3->click();
}
