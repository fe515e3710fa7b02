/*
 * Drives the options window the way an operator would and checks the three places where a setting
 * can live: the window's own edits, the globals Ajustes and EstadoContadores, and the ini file on
 * disk. Before each test the fixture resets those globals, writes a small kolvar.ini and loads it
 * into a new window. The tests then click controls found by caption or by lap-counter family, and
 * read results from the globals or through a fresh IniFile. Edits stay in the window until Aceptar
 * or the OK button commits them, and Cancel drops them.
 */
#include "IniFile.h"
#include "KolvarTest.h"
#include "TempDir.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QAbstractButton>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>

using namespace timing;
using testsupport::TempDir;

namespace {

class OpcionesTest : public ::testing::Test {
protected:
    // The globals outlive a test, so they are reset before the window is built. FicheroIni must
    // name the temporary file as well, because saving through OK takes no path and the tests
    // expect the result there.
    OpcionesTest()
    {
        EnArranque = false;
        Ajustes = TAjustes{};
        EstadoContadores = TEstadoContadores{};
        // The KOLGEST_LOG_FILE section has no control in these tests; it is there to show that
        // saving keeps sections it does not edit.
        ini = dir.write(QStringLiteral("kolvar.ini"), "[CARRERA]\r\nDuracion=900\r\n[KOLGEST_LOG_FILE]\r\nA=1\r\n");
        FicheroIni = ini;
        ventana = std::make_unique<TFrmOpciones>();
        ventana->Modelo().setRegistro([](const QString &, int) {});
        ventana->CargarConfiguracion(ini);
    }

    // Matches the caption exactly, accents and trailing spaces included, and returns the first
    // hit. A missing box records a failure without ending the test and yields null, which callers
    // that chain a call onto the result do not check.
    QCheckBox *casilla(const QString &texto) const
    {
        for (QCheckBox *c : ventana->findChildren<QCheckBox *>())
            if (c->text() == texto)
                return c;
        ADD_FAILURE() << "no check box " << texto;
        return nullptr;
    }

    // Members are destroyed in reverse order, so the window goes before the folder that holds its
    // file.
    TempDir dir;
    QString ini;
    std::unique_ptr<TFrmOpciones> ventana;
};

}  // namespace

TEST_F(OpcionesTest, OpensWithEveryPage)
{
    ventana->show();
    QTreeWidget *arbol = ventana->TVConfiguracion;
    ASSERT_EQ(arbol->topLevelItemCount(), TFrmOpciones::NumeroNodosPrincipales);
    EXPECT_EQ(arbol->topLevelItem(TFrmOpciones::NodoCuentaVueltas)->childCount(), NumeroNodosContador);
    // Literal positions pin the order of the tree, which a renumbering of the constants alone
    // would not reveal.
    EXPECT_EQ(arbol->topLevelItem(7)->text(0), QStringLiteral("Scoreboard / Lights"));
    EXPECT_EQ(arbol->topLevelItem(10)->child(3)->text(0), QStringLiteral("dNaNo"));
    for (int i = 0; i < TFrmOpciones::NumeroNodos; ++i) {
        // The lap-counter node only groups its children and has no page, so it is left out of the
        // page check and tried separately at the end.
        if (i == TFrmOpciones::NodoCuentaVueltas) {
            EXPECT_EQ(ventana->Panel(i), nullptr);
            continue;
        }
        // Stops the test here, since with a null page the comparison below could pass for a node
        // that shows nothing.
        ASSERT_NE(ventana->Panel(i), nullptr) << i;
        arbol->setCurrentItem(ventana->Nodo(i));
        EXPECT_EQ(ventana->PanelHostOpciones->currentWidget(), ventana->Panel(i)) << i;
        EXPECT_EQ(ventana->PanelTituloOpcion->text(), ventana->Nodo(i)->text(0)) << i;
    }
    // The lap-counter node itself keeps the page and the title of the node before it.
    arbol->setCurrentItem(ventana->Nodo(22));
    arbol->setCurrentItem(ventana->Nodo(TFrmOpciones::NodoCuentaVueltas));
    EXPECT_EQ(ventana->PanelHostOpciones->currentWidget(), ventana->Panel(22));
    EXPECT_EQ(ventana->PanelTituloOpcion->text(), QStringLiteral("Slot"));
}

TEST_F(OpcionesTest, CaptionShowsTheEndOfLongFileNames)
{
    // Forty characters are still shown whole.
    const QString cuarenta(40, QLatin1Char('a'));
    ventana->MostrarFicheroConfiguracion(cuarenta);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Configuración de Kolvar - ") + cuarenta);
    // This name has 43 characters, "/x" and 41 letters b. The title drops the first two and puts
    // "..." in their place, leaving the last 41.
    const QString largo = QStringLiteral("/x") + QString(41, QLatin1Char('b'));
    ventana->MostrarFicheroConfiguracion(largo);
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Configuración de Kolvar - ...") + QString(41, QLatin1Char('b')));
}

TEST_F(OpcionesTest, OkSavesTheEdits)
{
    ventana->show();
    QCheckBox *semaforo = casilla(QStringLiteral("Mostrar semáforo de salida"));
    // The file has no SemaforoSalida key, so the box is ticked by default. The null test comes
    // first because casilla may find nothing.
    ASSERT_TRUE(semaforo && semaforo->isChecked());
    semaforo->click();
    EXPECT_TRUE(Ajustes.Pantalla.SemaforoSalida.valor);  // the model waits for OK
    ventana->BtnAceptar->click();
    EXPECT_EQ(ventana->result(), QDialog::Accepted);
    EXPECT_FALSE(Ajustes.Pantalla.SemaforoSalida.valor);
    // A new reader takes the values from the saved file, not from the window's memory. An unticked
    // box is stored as "0", and the keys that were not edited keep their values.
    platform::IniFile f(ini);
    EXPECT_EQ(f.readString(QStringLiteral("CONFIGURACION"), QStringLiteral("SemaforoSalida")), QStringLiteral("0"));
    EXPECT_EQ(f.readString(QStringLiteral("CARRERA"), QStringLiteral("Duracion")), QStringLiteral("900"));
    EXPECT_EQ(f.readString(QStringLiteral("KOLGEST_LOG_FILE"), QStringLiteral("A")), QStringLiteral("1"));
}

TEST_F(OpcionesTest, CancelLeavesTheFileAndTheModelAsTheyWere)
{
    // Comparing raw bytes also catches a rewrite that keeps the values but changes the order or
    // the line endings.
    const QByteArray antes = dir.read(QStringLiteral("kolvar.ini"));
    ventana->show();
    casilla(QStringLiteral("Mostrar semáforo de salida"))->click();
    // A lap-counter choice is a second kind of edit: besides a setting it could switch the active
    // counter, so the test also checks the counter type and the list of interface calls.
    ventana->CajaContador(TFamiliaContador::DCD)->click();
    ventana->BtnCancelar->click();
    EXPECT_EQ(ventana->result(), QDialog::Rejected);
    EXPECT_EQ(dir.read(QStringLiteral("kolvar.ini")), antes);
    EXPECT_TRUE(Ajustes.Pantalla.SemaforoSalida.valor);
    EXPECT_EQ(EstadoContadores.TipoContadorActivo, 0);
    EXPECT_TRUE(ventana->Modelo().RegistroInterfaces().llamadas.isEmpty());
    // Shown again, the window shows the model, not the dropped edits.
    ventana->show();
    EXPECT_TRUE(casilla(QStringLiteral("Mostrar semáforo de salida"))->isChecked());
    EXPECT_FALSE(ventana->CajaContador(TFamiliaContador::DCD)->isChecked());
}

TEST_F(OpcionesTest, LapCounterBoxesChooseOneAndOkSwitchesIt)
{
    ventana->show();
    ventana->CajaContador(TFamiliaContador::DCD)->click();
    // The boxes exclude each other: ticking Vetra has to untick DCD, and the bold tree node moves
    // with the choice, from node 13 to node 17.
    ventana->CajaContador(TFamiliaContador::Vetra)->click();
    EXPECT_FALSE(ventana->CajaContador(TFamiliaContador::DCD)->isChecked());
    EXPECT_TRUE(ventana->CajaContador(TFamiliaContador::Vetra)->isChecked());
    EXPECT_TRUE(ventana->Nodo(17)->font(0).bold());
    EXPECT_FALSE(ventana->Nodo(13)->font(0).bold());
    ventana->SeleccionarContadorActivo();
    EXPECT_EQ(ventana->TVConfiguracion->currentItem(), ventana->Nodo(17));

    ASSERT_TRUE(ventana->Aceptar());
    // One family carries two different numbers here, 4 as the counter type and 5 as the serial
    // protocol, so the two must not be swapped.
    EXPECT_EQ(EstadoContadores.TipoContadorActivo, 4);
    EXPECT_EQ(EstadoContadores.ProtocoloSerieActivo, 5);
    // The list fixes the order, with Robitronic disarmed before Vetra is opened. DCD is absent
    // although it was clicked first, because clicks alone open nothing.
    EXPECT_EQ(ventana->Modelo().RegistroInterfaces().llamadas, (QStringList{"Desarmar Robitronic", "Abrir Vetra"}));
    EXPECT_TRUE(ventana->VetraActivado());
    EXPECT_EQ(platform::IniFile(ini).readString(QStringLiteral("VETRA"), QStringLiteral("Activar")), QStringLiteral("1"));
}

TEST_F(OpcionesTest, LoadingAnotherFileMakesItCurrentSavingAsDoesNot)
{
    const QString otro = dir.write(QStringLiteral("otro.ini"), "[CARRERA]\r\nDuracion=60\r\n[VETRA]\r\nComm=7\r\n");
    ventana->CargarDesde(otro);
    EXPECT_EQ(FicheroIni, otro);
    // right(41) returns the whole path when it is shorter, so the check holds whether or not the
    // title was cut.
    EXPECT_TRUE(ventana->windowTitle().endsWith(otro.right(41)));
    EXPECT_EQ(ventana->Edicion().Carrera.Duracion.valor, 60);
    // The file holds only the number 7; the accessor puts "COM" in front of it.
    EXPECT_EQ(ventana->PuertoVetra(), QStringLiteral("COM7"));

    const QString copia = dir.file(QStringLiteral("copia.ini"));
    // Saving a copy writes the edited values to the new path but leaves FicheroIni on the file
    // loaded before, so a later OK still goes there.
    ventana->GuardarComo(copia);
    EXPECT_EQ(FicheroIni, otro);
    EXPECT_EQ(platform::IniFile(copia).readString(QStringLiteral("CARRERA"), QStringLiteral("Duracion")),
              QStringLiteral("60"));
}

TEST_F(OpcionesTest, AccessorsReadTheModel)
{
    // Writes over the fixture's kolvar.ini and loads it again, so keys left out of this text fall
    // back to their defaults, such as the driver-list colour and the locked chart.
    ventana->CargarConfiguracion(dir.write(QStringLiteral("kolvar.ini"),
                                           "[COLORES]\r\nFondo=clWhite\r\n[SLOT]\r\nPuerto=LPT2\r\nPausaMuestras=4\r\n"
                                           "[AMB]\r\nPuerto=/dev/ttyUSB0\r\n"));
    EXPECT_EQ(ventana->ColorFondo(), platform::clWhite);
    EXPECT_EQ(ventana->ColorListaPilotos(), platform::TColor(0x00FFF7F7));
    // LPT2 is turned into its customary I/O base address, 0x278.
    EXPECT_EQ(ventana->DireccionPuertoSlot(), 0x278);
    EXPECT_EQ(ventana->PausaSlot(), 4);
    // A device path comes back unchanged, unlike the bare number used for Vetra.
    EXPECT_EQ(ventana->PuertoAMB(), QStringLiteral("/dev/ttyUSB0"));
    EXPECT_TRUE(ventana->GraficaBloqueada());
    // The setter has to change both the value behind the accessor and the box on screen.
    ventana->BloquearGrafica(false);
    EXPECT_FALSE(ventana->GraficaBloqueada());
    EXPECT_FALSE(casilla(QStringLiteral("Bloquear Gráfica durante la carrera"))->isChecked());
}

namespace {

// Stands in for links that cannot be opened. The base method still runs, so the attempt is
// recorded in llamadas, but the caller is told it failed.
class EnlacesQueFallan : public TInterfacesContadorRegistro {
public:
    bool Abrir(TFamiliaContador f) override
    {
        TInterfacesContadorRegistro::Abrir(f);
        return false;
    }
};

}  // namespace

TEST_F(OpcionesTest, ConnectionStateShowsInLightsAndButtons)
{
    // Only the displayed state is set here; no link is opened. The button's caption names the next
    // action, so a connected family offers "Desconectar".
    ventana->MostrarConexionDCD(true);
    EXPECT_TRUE(ventana->Conectado(TFamiliaContador::DCD));
    EXPECT_EQ(ventana->BotonConectar(TFamiliaContador::DCD)->text(), QStringLiteral("Desconectar"));
    EXPECT_TRUE(ventana->Luz(TFamiliaContador::DCD)->styleSheet().contains(QStringLiteral("green")));
    ventana->MostrarConexionDCD(false);
    EXPECT_EQ(ventana->BotonConectar(TFamiliaContador::DCD)->text(), QStringLiteral("Conectar"));
    EXPECT_TRUE(ventana->Luz(TFamiliaContador::DCD)->styleSheet().contains(QStringLiteral("red")));
    // Not every family has a connect button, so callers must allow for null. Vetra has one, but
    // its caption offers a test instead of a connection; the ampersand marks the keyboard
    // shortcut.
    EXPECT_EQ(ventana->BotonConectar(TFamiliaContador::CronoNet), nullptr);
    EXPECT_EQ(ventana->BotonConectar(TFamiliaContador::Vetra)->text(), QStringLiteral("&Probar"));
}

TEST_F(OpcionesTest, AConnectButtonWhoseLinkFailsUnticksItsFamily)
{
    EnlacesQueFallan enlaces;
    ventana->Modelo().setInterfacesContador(&enlaces);
    ventana->CargarConfiguracion(dir.write(QStringLiteral("kolvar.ini"), "[MRC]\r\nActivar=1\r\n"));
    ASSERT_TRUE(ventana->MRCActivado());
    ventana->show();
    // The click asks the failing link to open. The refusal must untick the family in the edits and
    // on screen, and leave the active counter type at 0.
    ventana->BotonConectar(TFamiliaContador::MRC)->click();
    EXPECT_FALSE(ventana->MRCActivado());
    EXPECT_FALSE(ventana->CajaContador(TFamiliaContador::MRC)->isChecked());
    EXPECT_EQ(EstadoContadores.TipoContadorActivo, 0);
    EXPECT_TRUE(enlaces.llamadas.contains(QStringLiteral("Abrir Mini Race Challenge")));
    // The recorder is a local and dies before the fixture's window, so the model has to let go of
    // it first.
    ventana->Modelo().setInterfacesContador(nullptr);
}

TEST_F(OpcionesTest, FamilyControlsFollowTheirBoxes)
{
    ventana->show();
    QWidget *usb = ventana->BotonConectar(TFamiliaContador::QuinxUSB);
    EXPECT_FALSE(usb->isEnabled());
    ventana->CajaContador(TFamiliaContador::QuinxUSB)->click();
    EXPECT_TRUE(usb->isEnabled());
    // Choosing another family unticks QuinxUSB, and its button must be disabled by that indirect
    // change too, not only by a click on its own box.
    ventana->CajaContador(TFamiliaContador::Robitronic)->click();
    EXPECT_FALSE(usb->isEnabled());

    QCheckBox *reinicio = casilla(QStringLiteral("Reiniciar Vetra automáticamente"));
    EXPECT_FALSE(reinicio->isEnabled());  // the Vetra clock is used by default
    // The dependency is inverted: unticking the Vetra clock is what enables the automatic restart.
    // The trailing space belongs to the caption.
    casilla(QStringLiteral("Usar cronómetro de Vetra "))->click();
    EXPECT_TRUE(reinicio->isEnabled());
}

TEST_F(OpcionesTest, LanguageListsOfTheLoadedFile)
{
    dir.write(QStringLiteral("ttslanguages.ini"), "[Euskara]\r\nvuelta=itzuli\r\n");
    // Must be set before the load below, which looks for ttslanguages.ini in this folder.
    CarpetaAplicacion = dir.folder();
    ventana->CargarConfiguracion(dir.write(QStringLiteral("kolvar.ini"),
                                           "[IDIOMAS]\r\nEuskara=eu\r\n[TEXTOS]\r\nIdioma=Klingon\r\n"));
    ventana->show();
    auto *idioma = ventana->findChild<QComboBox *>(QStringLiteral("CBIdioma"));
    ASSERT_NE(idioma, nullptr);
    EXPECT_EQ(idioma->count(), 13);
    EXPECT_EQ(idioma->currentData().toString(), QStringLiteral("es"));
    auto *voz = ventana->findChild<QComboBox *>(QStringLiteral("ComboTTSLanguage"));
    ASSERT_NE(voz, nullptr);
    // Euskara is the entry at index 1. Klingon matches nothing, so the list rests on index 0 while
    // the stored word stays untouched.
    EXPECT_EQ(voz->count(), 2);
    EXPECT_EQ(voz->currentIndex(), 0);
    // An unknown speech language is kept until another is chosen.
    ASSERT_TRUE(ventana->Aceptar());
    EXPECT_EQ(platform::IniFile(FicheroIni).readString(QStringLiteral("TEXTOS"), QStringLiteral("Idioma")),
              QStringLiteral("Klingon"));
    // QComboBox emits activated only for a user's choice, not for setCurrentIndex, so the test
    // emits it by hand; otherwise the window would not learn of the new choice.
    voz->setCurrentIndex(1);
    emit voz->activated(1);
    idioma->setCurrentIndex(idioma->findData(QStringLiteral("eu")));
    emit idioma->activated(idioma->currentIndex());
    ASSERT_TRUE(ventana->Aceptar());
    EXPECT_EQ(Ajustes.Voz.Textos.Idioma.valor, QStringLiteral("Euskara"));
    EXPECT_EQ(Ajustes.General.Idioma.valor, QStringLiteral("eu"));
    // The fixture's constructor resets neither the interface language nor the application folder,
    // so both are put back for the tests that follow.
    ventana->EstablecerIdioma(QStringLiteral("es"));
    CarpetaAplicacion.clear();
}

// What the window shows are values and words: never a colour's stored name ("clYellow", "$00FFF7F7") nor a
// control's name cut into a caption; the colour buttons show the colour as "#RRGGBB".
TEST_F(OpcionesTest, NoInternalNamesOnScreen)
{
    ventana->show();
    // The anchors make it match only a caption that is an identifier as a whole. "clYellow"
    // matches, while "clave" does not, because a capital must follow "cl".
    const QRegularExpression identificador(QStringLiteral("^(cl[A-Z]\\w*|\\$[0-9A-Fa-f]{8}|t[A-Z]\\w*)$"));
    QStringList textos;
    for (QLabel *l : ventana->findChildren<QLabel *>())
        textos << l->text();
    for (QAbstractButton *b : ventana->findChildren<QAbstractButton *>())
        textos << b->text();
    for (const QString &t : textos)
        EXPECT_FALSE(identificador.match(t.trimmed()).hasMatch()) << t.toStdString();
    QStringList colores;
    for (QPushButton *b : ventana->findChildren<QPushButton *>())
        if (b->text().startsWith(QLatin1Char('#')))
            colores << b->text();
    EXPECT_EQ(colores.size(), 19) << colores.join(QLatin1Char(' ')).toStdString();
    for (const QString &c : colores)
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^#[0-9A-F]{6}$")).match(c).hasMatch()) << c.toStdString();
    EXPECT_TRUE(textos.contains(QStringLiteral("IP del cliente")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Puerto del cliente")));
    EXPECT_TRUE(textos.contains(QStringLiteral("Formato de mensaje del lector")));
}

// The help-desk report's dump of the window: every page heads its settings, each setting on a line of its own under
// a name, and hidden texts stay hidden.
TEST_F(OpcionesTest, SettingsReportHoldsTheSettingsOfEveryPage)
{
    QStringList lineas;
    VolcarControles(lineas, ventana->PanelHostOpciones, QString());
    for (const char *panel : {"PanelOpciones", "PanelMonitor", "PanelSonidos", "PanelColores", "PanelLectura",
                              "PanelRed", "PanelTrazado", "PanelScoreboard", "PanelRelevos", "PanelAMB",
                              "PanelVetra", "PanelUSec", "PanelKolvarLC", "PanelCronoNet"})
        EXPECT_TRUE(lineas.contains(QStringLiteral("------------ PanelHostOpciones.%1 -------------------")
                                        .arg(QString::fromLatin1(panel))))
            << panel;
    EXPECT_TRUE(lineas.contains(QStringLiteral("------------ PanelHostOpciones.PanelOpciones.Base de datos -------------------")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("ETiempoAlarmaFin = 60")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("Contar primera detección = NO")));
    EXPECT_TRUE(lineas.contains(QStringLiteral("EDatabaseFolder = ") + CarpetaDatos));
    // The pattern skips the headings, which start with a dash, and counts only lines of the form
    // "name = value".
    EXPECT_GT(lineas.filter(QRegularExpression(QStringLiteral("^[^-].* = "))).size(), 100);
    // Every setting has a name: the control's, or the text or label the operator sees it by.
    EXPECT_TRUE(lineas.filter(QRegularExpression(QStringLiteral("^(|Q[A-Z][A-Za-z]+) = "))).isEmpty())
        << lineas.filter(QRegularExpression(QStringLiteral("^(|Q[A-Z][A-Za-z]+) = "))).join(QLatin1Char('\n'));
    for (QLineEdit *e : ventana->PanelHostOpciones->findChildren<QLineEdit *>()) {
        // Empty fields are left out because every string contains the empty string, so the check
        // would fail with nothing disclosed.
        if (e->echoMode() != QLineEdit::Normal && !e->text().isEmpty()) {
            EXPECT_FALSE(lineas.join(QLatin1Char('\n')).contains(e->text())) << e->objectName();
        }
    }
}
