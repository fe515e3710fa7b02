/*
 * Works the diploma editor as a user would, adding fields, changing fonts, deleting, saving and
 * opening, with its message boxes and file dialogs replaced by values the test sets. Fields are
 * added through the window and then examined in its layout, where the selected field is the link
 * between toolbar and page: a font change goes to it, or to the next new field when nothing is
 * selected. The `Modificado` flag decides whether closing, starting anew or opening asks to save
 * first, and several tests clear it to see which action sets it again.
 */
#include "uFrmDiploma.h"

#include "Prompt.h"
#include "TempDir.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFontComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace manager;

namespace {

// The editor in a folder of its own; boxes answered as the test says and recorded.
class DiplomaEditor : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the window exists. It reads `respuesta` when a question is asked, so a
        // test can change the answer between two steps.
        previo = platform::SetPromptHandler([this](const platform::PromptRequest &r) {
            preguntas << r.text;
            return respuesta;
        });
        TFrmDiploma::Opciones o;
        o.carpetaDatos = dir.folder();
        // Both callbacks return the member's value at the time of the call. An empty name stands
        // for a cancelled dialog.
        o.PedirFicheroGuardar = [this] { return guardarComo; };
        o.PedirFicheroAbrir = [this] { return abrir; };
        ventana = std::make_unique<TFrmDiploma>(nullptr, o);
        ventana->show();
    }
    void TearDown() override
    {
        // The window goes first, so a question asked while it is destroyed would still reach the
        // test's handler.
        ventana.reset();
        platform::SetPromptHandler(previo);
    }
    // Returns the selection after adding, so it relies on a new field becoming the selected one.
    TCapaDiploma *Campo(int tipo)
    {
        ventana->AnadirCampo(tipo);
        return ventana->Diploma().CapaSeleccionada;
    }
    // The key goes to the image view, not to the window.
    void Suprimir()
    {
        QKeyEvent tecla(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
        QApplication::sendEvent(ventana->ImgView, &tecla);
    }

    // Declared before `ventana`, so the folder is removed after the window is gone.
    testsupport::TempDir dir;
    platform::PromptHandler previo;
    QStringList preguntas;
    // No is the default, so a test that expects a save must ask for it with Yes.
    platform::Button respuesta = platform::Button::No;
    QString guardarComo;
    QString abrir;
    std::unique_ptr<TFrmDiploma> ventana;
};

TEST_F(DiplomaEditor, StartsEmptyAndMakesItsFolder)
{
    // The window makes the `Diploma` folder inside the data folder when it opens.
    EXPECT_TRUE(QDir(dir.file(QStringLiteral("Diploma"))).exists());
    EXPECT_FALSE(ventana->Diploma().Modificado);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Editor de diplomas Kolvar - Nuevo"));
    // A font this machine has: the application's, as a new field takes it.
    EXPECT_EQ(ventana->CBFonts->currentText(), QApplication::font().family());
    EXPECT_EQ(TFuenteDiploma().name, QApplication::font().family());
    EXPECT_EQ(ventana->Diploma().Layout().fondo.size(), QSize(640, 480)) << "it opens on a blank page";
    ventana->Nuevo();
    EXPECT_TRUE(ventana->Diploma().Modificado) << "a new layout is unsaved";
    EXPECT_EQ(ventana->Diploma().Layout().fondo.size(), QSize(640, 480));
}

// Fields added one after another land below the ones already at the centre of the view, on the page, each where
// it can be seen and taken.
TEST_F(DiplomaEditor, NewFieldsNeverCoverTheOnesAlreadyThere)
{
    // Five fields, with the driver's twice, so that a repeated kind is placed apart as well.
    QList<QRectF> lugares;
    for (int tipo : {CampoCampeonato, CampoClase, CampoPiloto, CampoPosicion, CampoPiloto})
        lugares << Campo(tipo)->Lugar();
    const QRectF pagina(QPointF(0, 0), QSizeF(ventana->Diploma().Layout().fondo.size()));
    // Each pair is compared once, ten for five fields. Rectangles that merely share an edge do not
    // count as intersecting.
    for (qsizetype i = 0; i < lugares.size(); ++i) {
        EXPECT_TRUE(pagina.contains(lugares[i])) << i;
        for (qsizetype j = i + 1; j < lugares.size(); ++j)
            EXPECT_FALSE(lugares[i].intersects(lugares[j])) << i << " and " << j;
    }
}

TEST_F(DiplomaEditor, FieldsTakeTheToolbarsFontAndANonNumberIsTen)
{
    // Size and style are set before the field is added, since a new field copies the toolbar's
    // font.
    ventana->EFontSize->setText(QStringLiteral("18"));
    ventana->CBEstilo->setCurrentIndex(2);
    TCapaDiploma *piloto = Campo(CampoPiloto);
    ASSERT_TRUE(piloto);
    // 18 points at 96 dots per inch are 18 * 96 / 72 = 24, stored as a negative height.
    EXPECT_EQ(piloto->Datos.Font.height, -24);
    EXPECT_TRUE(piloto->Datos.Font.negrita);
    // A field just added is one unit larger each way than its measured text. After a font change,
    // as checked below, it is exactly the measured size.
    EXPECT_EQ(piloto->Lugar().size(), TDiploma::TamanoCampo(CampoPiloto, piloto->Datos.Font) + QSizeF(1, 1));

    // The field is still selected, so the text typed in the size box reaches it at once.
    ventana->EFontSize->setText(QStringLiteral("abc"));
    EXPECT_EQ(piloto->Datos.Font.height, TFuenteDiploma::AlturaDePuntos(10)) << "a size that is no number applies 10";
    EXPECT_EQ(piloto->Lugar().size(), TDiploma::TamanoCampo(CampoPiloto, piloto->Datos.Font))
        << "the field follows its font";
}

TEST_F(DiplomaEditor, WithNothingSelectedAFontChangeGoesToTheNextField)
{
    TCapaDiploma *clase = Campo(CampoClase);
    // With the selection cleared, the 30 set next must leave `clase` at 10 and wait in the toolbar
    // for `grupo`.
    ventana->Diploma().Seleccionar(nullptr);
    ventana->EFontSize->setText(QStringLiteral("30"));
    EXPECT_EQ(clase->Datos.Font.height, TFuenteDiploma::AlturaDePuntos(10));
    TCapaDiploma *grupo = Campo(CampoGrupo);
    EXPECT_EQ(grupo->Datos.Font.height, TFuenteDiploma::AlturaDePuntos(30));

    // Selecting a field shows its font.
    ventana->Diploma().Seleccionar(clase);
    EXPECT_EQ(ventana->EFontSize->text(), QStringLiteral("10"));
}

TEST_F(DiplomaEditor, DeleteRemovesTheSelectedFieldAndNothingWithoutOne)
{
    Campo(CampoPrueba);
    Campo(CampoPosicion);
    // Cleared after adding the two fields, so that the flag reflects the key presses alone.
    ventana->Diploma().Modificado = false;
    ventana->Diploma().Seleccionar(nullptr);
    Suprimir();
    EXPECT_EQ(ventana->Diploma().Capas().size(), 2);
    EXPECT_FALSE(ventana->Diploma().Modificado);
    // Layers are kept in the order they were added: the first is `CampoPrueba`, and
    // `CampoPosicion` is what must remain.
    ventana->Diploma().Seleccionar(ventana->Diploma().Capas().first());
    Suprimir();
    ASSERT_EQ(ventana->Diploma().Capas().size(), 1);
    EXPECT_EQ(ventana->Diploma().Capas().first()->Datos.Tipo, CampoPosicion);
    EXPECT_TRUE(ventana->Diploma().Modificado);
}

TEST_F(DiplomaEditor, MovingAFieldOrChangingItsFontAsksBeforeClosing)
{
    // Given without an extension; saving adds `.kdp`, which the later checks include in the name.
    guardarComo = dir.file(QStringLiteral("Diploma/podio"));
    TCapaDiploma *piloto = Campo(CampoPiloto);
    ventana->Guardar();
    ASSERT_FALSE(ventana->Diploma().Modificado);
    EXPECT_EQ(ventana->Diploma().Fichero, guardarComo + QStringLiteral(".kdp"));

    // The field is moved directly, without the window's help, and the layout must still notice the
    // change.
    piloto->setPos(piloto->pos() + QPointF(40, 25));
    EXPECT_TRUE(ventana->Diploma().Modificado);
    respuesta = platform::Button::Yes;
    ventana->reject();
    // Comparing the whole list also proves that the first save asked nothing and that closing
    // asked just once.
    EXPECT_EQ(preguntas, QStringList{QStringLiteral("¿Desea guardar los cambios a %1?").arg(guardarComo + ".kdp")});
    EXPECT_FALSE(ventana->isVisible());
    const TLayoutDiploma guardado = AbrirKdp(guardarComo + QStringLiteral(".kdp"));
    ASSERT_EQ(guardado.campos.size(), 1);
    // Positions are stored as whole numbers, so the field's position is rounded the same way
    // before comparing.
    EXPECT_EQ(guardado.campos[0].lugar.topLeft(), QPointF(std::nearbyint(piloto->pos().x()), std::nearbyint(piloto->pos().y())));

    ventana->show();
    ventana->Diploma().Modificado = false;
    ventana->CBEstilo->setCurrentIndex(1);
    EXPECT_TRUE(ventana->Diploma().Modificado) << "a font change is an edit";
}

TEST_F(DiplomaEditor, CancellingTheSaveDialogKeepsTheWindowAndTheLayout)
{
    Campo(CampoCampeonato);
    respuesta = platform::Button::Yes;
    // Yes now leads to a save that cannot finish, and the action that asked must be abandoned as
    // well, or the unsaved field would be lost.
    guardarComo.clear();  // the dialog is cancelled
    ventana->reject();
    EXPECT_TRUE(ventana->isVisible());
    ventana->Nuevo();
    EXPECT_EQ(ventana->Diploma().Capas().size(), 1) << "new is cancelled too";
    // This file is never written; opening has to stop at the cancelled save before it gets that
    // far.
    abrir = dir.file(QStringLiteral("otro.kdp"));
    ventana->AbrirFichero();
    EXPECT_EQ(ventana->Diploma().Capas().size(), 1) << "and open";

    respuesta = platform::Button::No;
    ventana->reject();
    EXPECT_FALSE(ventana->isVisible()) << "No closes without saving";
}

TEST_F(DiplomaEditor, ASavedLayoutOpensAsItWas)
{
    Campo(CampoPiloto);
    // The style changes with the first field selected and stays in the toolbar, so the second
    // field is added in italics too.
    ventana->CBEstilo->setCurrentIndex(1);
    Campo(CampoPosicionGrupo);
    guardarComo = dir.file(QStringLiteral("Diploma/final.kdp"));
    ventana->GuardarComo();
    // A copy, so the `Nuevo` that follows does not change what is compared at the end.
    const TLayoutDiploma antes = ventana->Diploma().Layout();

    ventana->Nuevo();
    // `Nuevo` leaves an unsaved layout, so opening asks first; No drops the blank page.
    respuesta = platform::Button::No;
    abrir = guardarComo;
    ventana->AbrirFichero();
    EXPECT_FALSE(ventana->Diploma().Modificado);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Editor de diplomas Kolvar - ") + guardarComo);
    const TLayoutDiploma despues = ventana->Diploma().Layout();
    ASSERT_EQ(despues.campos.size(), 2);
    EXPECT_TRUE(despues.campos[1].datos.Font.cursiva);
    // Comparing the written form of both layouts covers whatever the file stores, without checking
    // each property by hand.
    EXPECT_EQ(EscribirKdp(despues), EscribirKdp(antes));
    EXPECT_EQ(ventana->Diploma().CapaSeleccionada, ventana->Diploma().Capas().last()) << "the last field read is selected";
}

}  // namespace
