/*
 * Checks the helpdesk report from its sources to the saved archive, and the about window that
 * launches it. The fixture builds a data folder, a settings file and a live database, and hands
 * them over in a TFuentesHelpdesk; tests either call CrearInformeHelpdesk directly or go through
 * TSplash, which gets the same sources from its Fuentes function. Message boxes and file dialogs
 * are answered by scripts that must be set up before the click that opens them. The remaining
 * tests cover the system information text, its Linux readers, and the splash window in its
 * start-up and about forms.
 */
#include "EventLog.h"
#include "Helpdesk.h"
#include "KolvarTest.h"
#include "ModalAnswer.h"
#include "ScriptedPrompt.h"
#include "VclColor.h"
#include "TempDatabase.h"
#include "TempDir.h"
#include "Translate.h"
#include "ZipArchive.h"
#include "uKolvar.h"
#include "uSplash.h"

#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QSqlQuery>
#include <QWindow>

using namespace timing;
using testsupport::ModalAnswer;
using testsupport::ScriptedPrompt;

namespace {

// Sends a full left click straight to the widget. sendEvent delivers at once, so the effects can
// be checked as soon as this returns. The release carries NoButton as its button state because the
// button is already up by then.
void ClickIzquierdo(QWidget *w)
{
    const QPointF p(10, 10);
    QMouseEvent pulsar(QEvent::MouseButtonPress, p, w->mapToGlobal(p), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QMouseEvent soltar(QEvent::MouseButtonRelease, p, w->mapToGlobal(p), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &pulsar);
    QCoreApplication::sendEvent(w, &soltar);
}

// A data folder with its logs, settings file and a database in WAL mode holding a lap not yet checkpointed.
class HelpdeskTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        datos = db.dir().folder();
        db.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        // Without automatic checkpoints the inserted lap stays in the -wal file, so copying the
        // main database file alone would miss it.
        db.exec(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
        db.exec(QStringLiteral("CREATE TABLE VUELTA (vuelta_id INTEGER PRIMARY KEY, tiempo INTEGER)"));
        db.exec(QStringLiteral("INSERT INTO VUELTA (tiempo) VALUES (12345)"));
        entreno = db.dir().write(QStringLiteral("Entreno.log"), "linea de entreno\r\n");
        db.dir().write(QStringLiteral("kolgest.log"), "linea del gestor\r\n");
        db.dir().write(QStringLiteral("comm1.txt"), "bytes\r\n");
        db.dir().write(QStringLiteral("commP3.txt"), "bytes\r\n");
        // The settings file lives outside the data folder, so it can reach the archive only
        // through ficheroIni. It mixes secrets with plain values such as Puerto and User, which
        // must survive the masking.
        ini = otra.write(QStringLiteral("kolvar.ini"),
                         "[Crononet]\r\nImpinjPwd=lector-secreto\r\nPuerto=COM3\r\n"
                         "[REMOTO]\r\nPassword=visor-secreto\r\nPuerto=5000\r\n"
                         "[LIVE_RESULT_club]\r\nUser=ana\r\nAuthKey=clave-de-cuenta\r\n");
        // Control values dumped as "name = value". EKey repeats the AuthKey of the settings file,
        // so that secret has to be removed from two different entries.
        fuentes.volcado = {QStringLiteral("EPwd = cuenta-secreta"), QStringLiteral("EUsuario = ana"),
                           QStringLiteral("EKey = clave-de-cuenta")};
        fuentes.informeSistema = QStringLiteral("Kolvar version: 1.0\r\n");
        fuentes.ficheroIni = ini;
        fuentes.carpetaDatos = datos;
        fuentes.baseDatos = db.db();
        // Writes one known line in place of the event log. Honouring the append flag shows whether
        // the report added to a log copy or started a new file: appending keeps "linea de entreno"
        // ahead of "evento actual".
        fuentes.guardarRegistro = [](const QString &fichero, bool anadir) {
            QFile f(fichero);
            f.open(anadir ? QIODevice::Append : QIODevice::WriteOnly);
            f.write("evento actual\r\n");
        };
    }

    // Two separate folders: the one of db serves as the program's data folder, while otra takes
    // the settings file and most of the archives.
    testsupport::TempDatabase db;
    testsupport::TempDir otra;
    QString datos, entreno, ini;
    TFuentesHelpdesk fuentes;
};

TEST_F(HelpdeskTest, ArchiveHoldsEverythingAndNoSecret)
{
    const QString zip = otra.file(QStringLiteral("informe.zip"));
    CrearInformeHelpdesk(zip, fuentes);
    const QStringList entradas = platform::ZipArchive::Entradas(zip);
    EXPECT_THAT(entradas, ::testing::UnorderedElementsAre("Settings.txt", "SysInfo.txt", "kolvar.ini", "comm1.txt",
                                                          "commP3.txt", "kolvar.db", "Entreno.log", "kolgest.log"));
    // A second opinion on the archive from an independent tool, skipped on machines that do not
    // have unzip.
    if (!QStandardPaths::findExecutable(QStringLiteral("unzip")).isEmpty()) {
        QProcess unzip;
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-l"), zip});
        unzip.waitForFinished();
        const QString listado = QString::fromUtf8(unzip.readAllStandardOutput());
        for (const QString &e : entradas)
            EXPECT_TRUE(listado.contains(e)) << qPrintable(listado);
    }
    // Every entry is searched for every secret, not just the entry where each one started, so a
    // value leaking into another file is caught too.
    for (const QString &e : entradas) {
        const QByteArray contenido = platform::ZipArchive::Leer(zip, e);
        for (const char *secreto : {"lector-secreto", "visor-secreto", "clave-de-cuenta", "cuenta-secreta"})
            EXPECT_FALSE(contenido.contains(secreto)) << qPrintable(e) << " holds " << secreto;
    }
    const QByteArray ajustes = platform::ZipArchive::Leer(zip, QStringLiteral("Settings.txt"));
    EXPECT_TRUE(ajustes.contains("EUsuario = ana\r\n"));
    EXPECT_TRUE(ajustes.contains("EPwd = ********"));
    const QByteArray copiaIni = platform::ZipArchive::Leer(zip, QStringLiteral("kolvar.ini"));
    EXPECT_TRUE(copiaIni.contains("Puerto=COM3"));
    EXPECT_TRUE(copiaIni.contains("User=ana"));
    // The real settings file keeps its values.
    EXPECT_TRUE(otra.read(QStringLiteral("kolvar.ini")).contains("ImpinjPwd=lector-secreto"));
    // No race loaded: the log copies carry the current event log.
    EXPECT_EQ(platform::ZipArchive::Leer(zip, QStringLiteral("Entreno.log")), "linea de entreno\r\nevento actual\r\n");
}

TEST_F(HelpdeskTest, DatabaseCopyHoldsTheLapStillInTheWriteAheadLog)
{
    // Guards the premise: with an empty -wal file the test would pass without proving anything
    // about uncheckpointed data.
    ASSERT_TRUE(QFileInfo(db.path() + QStringLiteral("-wal")).size() > 0);
    const QString zip = otra.file(QStringLiteral("informe.zip"));
    CrearInformeHelpdesk(zip, fuentes);
    const QString copia = otra.write(QStringLiteral("copia.db"), platform::ZipArchive::Leer(zip, QStringLiteral("kolvar.db")));
    {
        // The connection and its query live in this inner block because removeDatabase must run
        // after both are gone; Qt warns that the connection is still in use otherwise.
        auto c = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("helpdesk-copia"));
        c.setDatabaseName(copia);
        ASSERT_TRUE(c.open());
        QSqlQuery q(c);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA integrity_check")) && q.next());
        EXPECT_EQ(q.value(0).toString(), QStringLiteral("ok"));
        ASSERT_TRUE(q.exec(QStringLiteral("SELECT tiempo FROM VUELTA")) && q.next());
        EXPECT_EQ(q.value(0).toInt(), 12345);
        c.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("helpdesk-copia"));
}

TEST_F(HelpdeskTest, ArchiveInsideTheDataFolderLeavesTheLogsAlone)
{
    // With no race loaded the event log is added to the archived log copies; with "Final" loaded
    // it becomes Final.log. In both cases the originals must stay as they were, even though the
    // archive is written beside them.
    for (const QString &carrera : {QString(), QStringLiteral("Final")}) {
        fuentes.ficheroCarrera = carrera;
        CrearInformeHelpdesk(datos + QStringLiteral("informe.zip"), fuentes);
        EXPECT_EQ(db.dir().read(QStringLiteral("Entreno.log")), "linea de entreno\r\n") << qPrintable(carrera);
        EXPECT_EQ(db.dir().read(QStringLiteral("kolgest.log")), "linea del gestor\r\n");
        // The race log belongs in the archive only; no working file of that name may stay in the
        // data folder.
        EXPECT_FALSE(QFileInfo::exists(datos + QStringLiteral("Final.log")));
    }
    // With a race loaded, its own log goes in beside the unchanged ones.
    const QString zip = datos + QStringLiteral("informe.zip");
    // Both passes wrote to the same path, so this reads the archive of the last one, made with
    // "Final" loaded.
    EXPECT_EQ(platform::ZipArchive::Leer(zip, QStringLiteral("Final.log")), "evento actual\r\n");
    // The first test finds "evento actual" after this text because no race was loaded there; here
    // that line went to Final.log instead.
    EXPECT_EQ(platform::ZipArchive::Leer(zip, QStringLiteral("Entreno.log")), "linea de entreno\r\n");
}

TEST_F(HelpdeskTest, CancellingTheQuestionOrTheSaveDialogWritesNothing)
{
    const QString zip = otra.file(QStringLiteral("informe.zip"));
    {
        TSplash acerca;
        acerca.Fuentes = [this] { return fuentes; };
        acerca.PrepararInfo();
        ScriptedPrompt prompt{platform::Button::No};
        // Answering No ends it at the question, which must warn that the pilots' photos are
        // included.
        acerca.TntSpeedButton1Click();
        ASSERT_EQ(prompt.shown.size(), 1);
        EXPECT_TRUE(prompt.shown[0].text.contains(QStringLiteral("fotos de los pilotos")));
    }
    {
        TSplash acerca;
        acerca.Fuentes = [this] { return fuentes; };
        acerca.PrepararInfo();
        ScriptedPrompt prompt{platform::Button::Yes};
        ModalAnswer dialogos;
        dialogos.Then([](QDialog &d) { d.reject(); });
        acerca.TntSpeedButton1Click();
        EXPECT_EQ(dialogos.shown, QStringList{QStringLiteral("SaveFile")});
        // Only the question was asked: a rejected save dialog brings no success message.
        EXPECT_EQ(prompt.shown.size(), 1);
    }
    EXPECT_TRUE(QDir(otra.path()).entryList({QStringLiteral("*.zip")}).isEmpty());
    EXPECT_TRUE(QDir(datos).entryList({QStringLiteral("*.zip")}).isEmpty());
}

TEST_F(HelpdeskTest, ReportFromTheAboutWindowSavesWhereChosen)
{
    const QString zip = otra.file(QStringLiteral("elegido.zip"));
    TSplash acerca;
    acerca.Fuentes = [this] { return fuentes; };
    acerca.PrepararInfo();
    ScriptedPrompt prompt{platform::Button::Yes};
    ModalAnswer dialogos;
    dialogos.Then([zip](QDialog &d) {
        auto &dialogo = static_cast<QFileDialog &>(d);
        // The dialog opens with a suggested name; only its fixed beginning is checked.
        EXPECT_TRUE(dialogo.selectedFiles().value(0).contains(QStringLiteral("Kolvar_Helpdesk_")));
        // Another folder and a name typed, as a user does.
        dialogo.setDirectory(QFileInfo(zip).absolutePath());
        // "fileNameEdit" is the name field inside Qt's own file dialog. A native dialog has no
        // such child, so this relies on the Qt one being shown.
        d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(QFileInfo(zip).fileName());
        d.accept();
    });
    acerca.TntSpeedButton1Click();
    // Two prompts: the question, then the success message with the path that was typed rather than
    // the suggested one.
    ASSERT_EQ(prompt.shown.size(), 2);
    EXPECT_EQ(prompt.shown[1].text, zip + QStringLiteral(" creado con éxito."));
    EXPECT_TRUE(platform::ZipArchive::Entradas(zip).contains(QStringLiteral("kolvar.db")));
}

// With the message boxes of the program (no scripted answers): the question and the success message open over the
// about window, which does not stay above them.
TEST_F(HelpdeskTest, BoxesOfTheReportOpenOverTheAboutWindow)
{
    // An empty handler makes the program open real message boxes. The previous handler is kept and
    // put back after the run, so that later prompts are scripted again.
    const platform::PromptHandler guion = platform::SetPromptHandler({});
    const QString zip = otra.file(QStringLiteral("cajas.zip"));
    TSplash acerca;
    acerca.Fuentes = [this] { return fuentes; };
    // Checks that a box belongs to the about window both as a widget and as a native window, then
    // presses the given button to close it. The transient parent is what makes the window system
    // keep the box above the about window.
    auto encima = [&acerca](QDialog &d, QMessageBox::StandardButton boton) {
        auto *caja = qobject_cast<QMessageBox *>(&d);
        ASSERT_NE(caja, nullptr) << d.metaObject()->className();
        EXPECT_EQ(caja->parentWidget(), &acerca);
        ASSERT_NE(caja->windowHandle(), nullptr);
        EXPECT_EQ(caja->windowHandle()->transientParent(), acerca.windowHandle());
        caja->button(boton)->click();
    };
    ModalAnswer dialogos;
    // The handlers run in the order the dialogs open: about window, question, save dialog, success
    // message. They refer to local variables, which stay alive because MostrarInfo returns only
    // after the dialogs have been dealt with.
    dialogos.Then([](QDialog &about) {
        EXPECT_FALSE(about.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        // The click is queued with a zero timer so that this handler can return first; clicking
        // directly would open the next dialogs from inside it.
        QTimer::singleShot(0, about.findChild<QAbstractButton *>(QStringLiteral("TntSpeedButton1")),
                           &QAbstractButton::click);
    });
    dialogos.Then([&](QDialog &d) { encima(d, QMessageBox::Yes); });
    dialogos.Then([zip](QDialog &d) {
        d.findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->setText(zip);
        d.accept();
    });
    QString exito;
    dialogos.Then([&](QDialog &d) {
        // The text is copied before encima presses Ok and closes the box.
        exito = static_cast<QMessageBox &>(d).text();
        encima(d, QMessageBox::Ok);
    });
    EXPECT_EQ(acerca.MostrarInfo(), 1);
    platform::SetPromptHandler(guion);
    EXPECT_EQ(dialogos.shown.size(), 4) << dialogos.shown.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(exito, zip + QStringLiteral(" creado con éxito."));
    EXPECT_TRUE(QFileInfo::exists(zip));
}

// "Helpdesk report" in each language the program ships: the whole text shows on the button, which stays clear of
// the other controls of the about window.
TEST(TSplash, ReportButtonFitsItsTextInEveryLanguage)
{
    const QDir catalogos(QCoreApplication::applicationDirPath() + QStringLiteral("/resources/locale"));
    const QStringList idiomas = catalogos.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    // Without this check a missing catalogue folder would leave the loop empty and the test would
    // pass.
    ASSERT_FALSE(idiomas.isEmpty()) << catalogos.path().toStdString();
    for (const QString &idioma : idiomas) {
        ASSERT_TRUE(platform::SetLanguage(idioma)) << idioma;
        // A new window is built after each language change, so its texts and layout come from that
        // language.
        TSplash acerca;
        acerca.PrepararInfo();
        const QToolButton *boton = acerca.TntSpeedButton1;
        EXPECT_EQ(boton->text(), platform::Translate("Helpdesk report"));
        // The size hint is the room the translated text needs, so a narrower button would cut it
        // off.
        EXPECT_GE(boton->width(), boton->sizeHint().width()) << idioma << ": " << boton->text();
        EXPECT_TRUE(acerca.rect().contains(boton->geometry())) << idioma;
        for (const QWidget *otro : {static_cast<QWidget *>(acerca.lVersion), static_cast<QWidget *>(acerca.lCopyright),
                                    static_cast<QWidget *>(acerca.lAviso), static_cast<QWidget *>(acerca.ChkExtraDebug)})
            EXPECT_FALSE(boton->geometry().intersects(otro->geometry())) << idioma << " " << otro->objectName();
    }
    // The language is global to the process, and other tests here expect Spanish messages.
    platform::SetLanguage(QStringLiteral("es"));
}

// The start-up splash: the pixels of its key colour let the screen show through, the picture's others stay.
TEST(TSplash, StartUpSplashLetsItsKeyColourThrough)
{
    TSplash splash;
    // The picture has the size of the splash, so a point in the picture and the same point in the
    // window mask coincide.
    QPixmap imagen(splash.size());
    imagen.fill(Qt::darkBlue);
    {
        QPainter p(&imagen);
        p.fillRect(QRect(0, 0, 30, 30), platform::ToQColor(platform::TColor(TSplash::ColorTransparente)));
    }
    splash.Image1->setPixmap(imagen);
    // The picture has to be set first, since the mask is checked against its pixels: (10, 10) lies
    // in the 30 by 30 key-coloured square and is cut out, while (300, 100) lies in the blue and
    // stays.
    splash.PrepararArranque();
    EXPECT_FALSE(splash.mask().contains(QPoint(10, 10)));
    EXPECT_TRUE(splash.mask().contains(QPoint(300, 100)));
}

TEST(InformeSistema, LinesOfEachSource)
{
    TSondasSistema s;
    s.version = QStringLiteral("1.28.9.0");
    s.monitores = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};
    s.adaptadores = {{QStringLiteral("i915"), QStringLiteral("8086:5916")}};
    // Sizes are in bytes: 8.0 times 1073741824 (2 to the power of 30) is reported as " 8.00 Gb".
    s.memoria = TSondasSistema::Memoria{25.5, 8.0 * 1073741824, 6.0 * 1073741824, 0, 0};
    s.procesos = [] { return QList<TTaskListItem>{{0x1A2B, QStringLiteral("kolvar"), QStringLiteral("/opt/kolvar")}}; };
    const QStringList l = InformeSistema(s).split(QStringLiteral("\r\n"));
    EXPECT_EQ(l.value(0), QStringLiteral("Kolvar version: 1.28.9.0"));
    EXPECT_TRUE(l.contains(QStringLiteral("  Monitor 1 (X:0; Y: 0; H: 1080; W: 1920)")));
    EXPECT_TRUE(l.contains(QStringLiteral("  Monitor 2 (X:1920; Y: 0; H: 1024; W: 1280)")));
    EXPECT_EQ(l.filter(QStringLiteral("  Monitor ")).size(), 2);
    EXPECT_TRUE(l.contains(QStringLiteral("  Display Name           i915")));
    EXPECT_TRUE(l.contains(QStringLiteral("  Display PNPDeviceID    8086:5916")));
    EXPECT_TRUE(l.contains(QStringLiteral(" 8.00 Gb of physical memory")));
    // The pid is written as eight hexadecimal digits, and the name shown is the full path rather
    // than the short "kolvar".
    EXPECT_TRUE(l.contains(QStringLiteral("  PID: 00001A2B; Name: /opt/kolvar")));

    // A missing source gives its heading and no lines; a failing process list gives its line.
    TSondasSistema vacio;
    // The exception must not escape InformeSistema: its message ends up as a line of the report,
    // so one failing source does not lose the others.
    vacio.procesos = []() -> QList<TTaskListItem> { throw std::runtime_error("sin acceso"); };
    const QStringList v = InformeSistema(vacio).split(QStringLiteral("\r\n"));
    const qsizetype memoria = v.indexOf(QStringLiteral("MEMORY"));
    ASSERT_GE(memoria, 0);
    EXPECT_EQ(v.value(memoria + 1), QString());
    EXPECT_TRUE(v.contains(QStringLiteral("  Excepción creando lista de procesos en ejecución: sin acceso")));
}

TEST(InformeSistema, LinuxSourcesFromFiles)
{
    const auto m = MemoriaDeMeminfo("MemTotal:       16384000 kB\nMemFree: 100 kB\nMemAvailable:    4096000 kB\n"
                                    "SwapTotal: 2048000 kB\nSwapFree: 1024000 kB\n");
    ASSERT_TRUE(m);
    // In use is total minus available: (16384000 - 4096000) / 16384000 is 75 %. MemFree, at 100
    // kB, would give almost 100 %.
    EXPECT_DOUBLE_EQ(m->enUso, 75.0);
    EXPECT_FALSE(MemoriaDeMeminfo("garbage"));
    testsupport::TempDir sys;
    sys.write(QStringLiteral("card0/device/uevent"), "DRIVER=i915\nPCI_ID=8086:5916\n");
    sys.write(QStringLiteral("card0/device/label"), "Intel HD 620\n");
    sys.write(QStringLiteral("card0-eDP-1/status"), "connected\n");
    const auto a = AdaptadoresDrm(sys.path());
    // card0-eDP-1 is a connector of the card and must not count as a second adapter. The label is
    // preferred to the driver name i915 as the adapter's name.
    ASSERT_EQ(a.size(), 1);
    EXPECT_EQ(a[0].first, QStringLiteral("Intel HD 620"));
    EXPECT_EQ(a[0].second, QStringLiteral("8086:5916"));
    EXPECT_TRUE(AdaptadoresDrm(sys.file(QStringLiteral("missing"))).isEmpty());
    sys.write(QStringLiteral("proc/42/cmdline"), "x");
    sys.write(QStringLiteral("proc/self/cmdline"), "x");
    const TTaskList procesos(sys.file(QStringLiteral("proc")));
    // Only folders with a numeric name are processes, so "self" is left out. The path stays empty
    // because it is not taken from cmdline, which holds "x".
    ASSERT_EQ(procesos.Items().size(), 1);
    EXPECT_EQ(procesos.Items()[0].pid, 42u);
    EXPECT_EQ(procesos.Items()[0].ruta, QString());
}

TEST(TSplash, PictureClosesTheAboutWindowOnly)
{
    TSplash splash;
    splash.show();
    // Without PrepararInfo the window is the start-up splash: clicking its picture does nothing,
    // and the debug box and report button are out of reach.
    ClickIzquierdo(splash.Image1);
    EXPECT_TRUE(splash.isVisible());
    EXPECT_FALSE(splash.ChkExtraDebug->isEnabled());
    EXPECT_TRUE(splash.TntSpeedButton1->isHidden());

    TSplash acerca;
    acerca.PrepararInfo();
    acerca.show();
    EXPECT_TRUE(acerca.ChkExtraDebug->isEnabled());
    EXPECT_FALSE(acerca.TntSpeedButton1->isHidden());
    ClickIzquierdo(acerca.Image1);
    EXPECT_FALSE(acerca.isVisible());
    EXPECT_EQ(acerca.result(), 1);
}

TEST(TSplash, ExtraDebugSwitchesLevelSixLines)
{
    // OcultarDepuracion is a global, so its value is saved here and restored at the end for the
    // other tests.
    const bool antes = OcultarDepuracion;
    OcultarDepuracion = true;
    TSplash acerca;
    acerca.PrepararInfo();
    TEventLog log;
    log.Agregar(std::nullopt, QStringLiteral("oculta"), 6);
    acerca.ChkExtraDebug->click();
    EXPECT_FALSE(OcultarDepuracion);
    log.Agregar(std::nullopt, QStringLiteral("visible"), 6);
    acerca.ChkExtraDebug->click();
    log.Agregar(std::nullopt, QStringLiteral("oculta otra vez"), 6);
    // The level-6 filter acts when a line is added: the first and third lines were dropped, while
    // "visible" stays in the log even after hiding is switched on again.
    EXPECT_EQ(log.rowCount(), 1);
    EXPECT_TRUE(log.TextosFilas().join(QString()).contains(QStringLiteral("visible")));
    OcultarDepuracion = antes;
}

}  // namespace
