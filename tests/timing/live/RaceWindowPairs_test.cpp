// The race window's commands one after another, every ordered pair of them, from four states: a race and a practice
// that run with laps, and each of them once it was stopped. A pair walk of n commands is n² runs: the commands are
// the ones that change what the window shows and stores (the toolbar's session, print, options "Aceptar", help-desk
// report and monitor buttons, the car list's and the lap grid's corrections), not every entry. No pair may crash (the
// walk runs in the sanitizer build), leave a box open or show an error, and the list, the laps and the grid go on
// agreeing. Between pairs the operator's own reset runs (stop, "Borra pilotos registrados", the entries pasted
// again, the session started), not a new program: what the pairs act on is made anew by it.

#include "KolvarTest.h"
#include "LiveTestSupport.h"
#include "ProgramFolder.h"
#include "ProgramTestSupport.h"

#include "ProgramaKolvar.h"
#include "ScriptedPrompt.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uDBPiloto.h"
#include "uFrmInfo.h"
#include "uFrmListaVueltas.h"
#include "uFrmMain.h"
#include "uFrmPanelSesiones.h"
#include "uFrmTxDebug.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QTreeView>

#include <functional>
#include <iostream>
#include <set>

using namespace timing;

namespace {

// Every modal window a command opens is answered as the operator would: the options with "Aceptar", a file
// dialog with a new file of the work folder, the start question with "Iniciar Carrera", the about window with its
// help-desk report when the command asked for it; any other is cancelled. What was answered is kept.
class Respuestas {
public:
    explicit Respuestas(const QString &carpeta) : carpeta_(carpeta)
    {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Atender(); });
        timer_.start();
    }
    bool informe = false;  // the next about window makes its help-desk report
    QStringList vistas;

private:
    void Atender()
    {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || !w->isVisible() || w == ultima_)
            return;
        ultima_ = w;
        QTimer::singleShot(0, &timer_, [this] { ultima_ = nullptr; });
        vistas << (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName());
        auto *d = qobject_cast<QDialog *>(w);
        if (!d) {
            w->close();
            return;
        }
        if (auto *opciones = qobject_cast<TFrmOpciones *>(d)) {
            opciones->BtnAceptar->click();
        } else if (auto *fichero = qobject_cast<QFileDialog *>(d)) {
            const QString ruta = QStringLiteral("%1/fichero%2.%3")
                                     .arg(carpeta_)
                                     .arg(++ficheros_)
                                     .arg(fichero->defaultSuffix().isEmpty() ? QStringLiteral("txt") : fichero->defaultSuffix());
            fichero->selectFile(ruta);
            if (auto *nombre = fichero->findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
                nombre->setText(ruta);
            d->accept();
        } else if (auto *iniciar = d->findChild<QAbstractButton *>(QStringLiteral("BtnIniciar"))) {
            iniciar->click();
        } else if (auto *boton = d->findChild<QAbstractButton *>(QStringLiteral("TntSpeedButton1")); boton && informe) {
            informe = false;
            // Its button opens a dialog of its own: clicked once this answer has returned.
            QTimer::singleShot(0, boton, &QAbstractButton::click);
        } else {
            d->reject();
        }
    }

    QString carpeta_;
    QTimer timer_;
    QWidget *ultima_ = nullptr;
    int ficheros_ = 0;
};

enum class Estado { Carrera, Entreno, CarreraTerminada, EntrenoTerminado };

class ParesVentanaCarrera : public ::testing::Test {
protected:
    void SetUp() override { MultiInstancia = false; }
    void TearDown() override { livetest::CerrarPrograma(); }

    static QAction *Boton(const char *nombre) { return FrmMain->ToolBar1->findChild<QAction *>(QString::fromLatin1(nombre)); }
    static void Tecla(int tecla)
    {
        livetest::Settle(10);
        QKeyEvent e(QEvent::KeyPress, tecla, Qt::NoModifier);
        QCoreApplication::sendEvent(FrmMain->LVCoches, &e);
    }
    // The entry of the car list's menu with that text, once the menu was prepared for the selected row; null
    // when the operator could not click it.
    static QAction *Entrada(const QString &texto)
    {
        FrmMain->PopupMenu1Popup();
        for (QAction *a : FrmMain->PopupMenu1->actions())
            if (a->text() == texto)
                return a->isVisible() && a->isEnabled() ? a : nullptr;
        ADD_FAILURE() << "no entry " << texto.toStdString();
        return nullptr;
    }
    static void Menu(const char *texto, int paso)
    {
        if (!FrmMain->ListaCoches().isEmpty())
            FrmMain->SeleccionarCocheBuscado(paso % int(FrmMain->ListaCoches().size()));
        if (QAction *a = Entrada(QString::fromUtf8(texto)))
            a->trigger();
    }
    // The lap grid's menu on a lap of a car column, as the operator right-clicks a cell.
    static void Rejilla(QAction *TFrmListaVueltas::*accion, int paso)
    {
        TFrmListaVueltas &v = *FrmMain->FrmListaVueltas;
        const LapGridModel &r = v.Rejilla();
        if (r.Columnas() < 2 || r.Filas() < 1)
            return;
        v.SeleccionarCelda(1 + paso % (r.Columnas() - 1), 1 + paso % std::max(1, std::min(2, r.Filas())));
        v.PopupMenu2Popup();
        QAction *a = v.*accion;
        if (a->isVisible() && a->isEnabled())
            a->trigger();
    }

    struct Comando {
        const char *nombre;
        std::function<void(ParesVentanaCarrera &, int paso)> hacer;
    };
    static const std::vector<Comando> &Comandos();

    // Back to the state the pairs start from: any session stopped, the windows the commands showed hidden, the
    // session reset, three entries pasted and, for a running state, the session started with laps of each car.
    bool Preparar(Estado estado)
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (w != FrmMain && w->isVisible())
                w->hide();
        if (FrmMain->PanelSesiones())
            FrmMain->PanelSesiones()->hide();
        if (FrmMain->Sesion().SesionEnCurso || FrmMain->CarreraIniciada())
            FrmMain->FinalizarCarrera(true);
        if (!FrmMain->ReiniciarSesion())
            return false;
        FrmMain->PegarInscripciones(QStringLiteral("0\t1\tAna\n0\t2\tBea\n0\t3\tCris\n"));
        FrmMain->ECuentaAtras->setText(QStringLiteral("0"));
        FrmMain->Sesion().Param.CuentaAtras = QStringLiteral("0");
        const bool entreno = estado == Estado::Entreno || estado == Estado::EntrenoTerminado;
        (entreno ? FrmMain->BtnEntrenar : FrmMain->BtnInicio)->trigger();
        // The clock's first tick starts it, by hand rather than a second later.
        FrmMain->Sesion().UltimoSegundo = QDateTime();
        FrmMain->TimerCronoTimer();
        if (!FrmMain->CarreraIniciada())
            return false;
        for (int tecla : {Qt::Key_F1, Qt::Key_F2, Qt::Key_F3, Qt::Key_F1})
            Tecla(tecla);
        if (estado == Estado::CarreraTerminada || estado == Estado::EntrenoTerminado)
            FrmMain->BtnInicio->trigger();  // "¿Desea detener la carrera?": Yes
        QCoreApplication::processEvents();
        return FrmMain->VueltasSesion().Count() > 0;
    }

    // What must hold after any command: no box left open, the car list showing race control's cars, every lap
    // hanging from a car of the race and, once the views repainted, the grid's columns cars of the race.
    void Comprobar(const std::string &cuando)
    {
        SCOPED_TRACE(cuando);
        QCoreApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *d = qobject_cast<QDialog *>(w); d && d->isVisible() && d->isModal())
                ADD_FAILURE() << "box left open: " << d->metaObject()->className() << " " << d->objectName().toStdString();
        const TListaCoches &coches = FrmMain->Configuracion().Coches;
        const std::set<const TCoche *> enCarrera(coches.begin(), coches.end());
        EXPECT_EQ(FrmMain->ModeloCoches().rowCount(), FrmMain->ListaCoches().size());
        for (const TCoche *c : FrmMain->ListaCoches())
            EXPECT_TRUE(enCarrera.count(c)) << "a row of a car that left: " << c;
        for (const TVueltaCorredor *v : FrmMain->VueltasSesion())
            EXPECT_TRUE(enCarrera.count(v->Coche)) << "a lap of a car that left";
        // Repaints read the rows and cells as they are now.
        FrmMain->RefrescarFilas();
        FrmMain->RepintarRejilla();
        FrmMain->LVCoches->viewport()->repaint();
        FrmMain->FrmListaVueltas->GridVueltas->viewport()->repaint();
        QCoreApplication::processEvents();
        const LapGridModel &rejilla = FrmMain->FrmListaVueltas->Rejilla();
        for (int columna = 1; columna < rejilla.Columnas(); ++columna)
            if (const TCoche *c = rejilla.CocheColumna(columna)) {
                EXPECT_TRUE(enCarrera.count(c)) << "a grid column of a car that left: " << columna;
            }
    }

    void Recorrer(Estado estado)
    {
#if !defined(__SANITIZE_ADDRESS__)
        // A few minutes of pairs: paid once, in the sanitizer run, where a pair that reads freed memory stops.
        GTEST_SKIP() << "walked by the sanitizer build (scripts/test-asan.sh)";
#endif
        ProgramaKolvar programa({}, livetest::OpcionesRapidas(programa_.dir.path(), programa_.shipped));
        ASSERT_TRUE(programa.Arrancar());
        livetest::WaitUntil([] { return !EnArranque; }, 10000);
        FrmMain->ETiempoMinimo->setText(QStringLiteral("0"));
        FrmMain->ETiempoMinimoChange();
        // Prints go to a PDF file; speech is not heard.
        Ajustes.General.Impresora = QStringLiteral("PDF file");
        FrmMain->show();
        testsupport::ScriptedPrompt preguntas;  // every question: its first button, "Yes"
        Respuestas respuestas(programa_.dir.path());
        respuestas_ = &respuestas;
        QElapsedTimer reloj;
        reloj.start();
        int paso = 0;
        const std::vector<Comando> &comandos = Comandos();
        QElapsedTimer preparar;
        qint64 enPreparar = 0;
        for (const Comando &a : comandos)
            for (const Comando &b : comandos) {
                const std::string par = std::string(a.nombre) + " then " + b.nombre;
                SCOPED_TRACE(par);
                preparar.start();
                ASSERT_TRUE(Preparar(estado)) << par;
                enPreparar += preparar.elapsed();
                const qsizetype avisos = preguntas.shown.size();
                for (const Comando *c : {&a, &b}) {
                    c->hacer(*this, paso++);
                    Comprobar(c->nombre);
                }
                for (qsizetype i = avisos; i < preguntas.shown.size(); ++i)
                    EXPECT_NE(preguntas.shown[i].kind, platform::PromptKind::Error) << preguntas.shown[i].text.toStdString();
                if (HasFailure())
                    return;
            }
        std::cout << comandos.size() * comandos.size() << " pairs in " << reloj.elapsed() << " ms, " << enPreparar
                  << " ms of it resetting" << std::endl;
    }

    livetest::RuntimeFolder runtime_;
    livetest::ProgramFolder programa_;
    Respuestas *respuestas_ = nullptr;
};

const std::vector<ParesVentanaCarrera::Comando> &ParesVentanaCarrera::Comandos()
{
    using P = ParesVentanaCarrera;
    static const std::vector<Comando> comandos{
        // The toolbar.
        {"start or stop", [](P &, int) { FrmMain->BtnInicio->trigger(); }},
        {"practice", [](P &, int) {
             if (FrmMain->BtnEntrenar->isEnabled())
                 FrmMain->BtnEntrenar->trigger();
         }},
        {"pause", [](P &, int) {
             if (FrmMain->BtnPausa->isEnabled())
                 FrmMain->BtnPausa->trigger();
         }},
        {"print", [](P &, int) { FrmMain->BtnImprimir->trigger(); }},
        {"options Aceptar", [](P &, int) { Boton("BtnOpciones")->trigger(); }},
        {"help-desk report", [](P &t, int) {
             t.respuestas_->informe = true;
             Boton("BtnInfo")->trigger();
             t.respuestas_->informe = false;
         }},
        {"monitor", [](P &, int) { FrmMain->BtnVistaMonitor->trigger(); }},
        // The car list's menu, on one car of the list.
        {"stop car", [](P &, int paso) { Menu("&Detener crono", paso); }},
        {"add lap", [](P &, int paso) { Menu("&Añadir vuelta", paso); }},
        {"delete entry", [](P &, int paso) { Menu("&Borrar inscripción", paso); }},
        // The lap grid's menu.
        {"delete lap", [](P &, int paso) { Rejilla(&TFrmListaVueltas::Eliminar2, paso); }},
        {"join laps", [](P &, int paso) { Rejilla(&TFrmListaVueltas::DoblarDesdoblar1, paso); }},
        {"split lap", [](P &, int paso) { Rejilla(&TFrmListaVueltas::Desdoblar1, paso); }},
    };
    return comandos;
}

// One suite a state: CTest runs them side by side.
class ParesEnCarrera : public ParesVentanaCarrera {};
class ParesEnEntreno : public ParesVentanaCarrera {};
class ParesTrasCarrera : public ParesVentanaCarrera {};
class ParesTrasEntreno : public ParesVentanaCarrera {};

TEST_F(ParesEnCarrera, EveryCommandAfterEveryOtherLeavesNoBoxOpenAndTheViewsWhole) { Recorrer(Estado::Carrera); }
TEST_F(ParesEnEntreno, EveryCommandAfterEveryOtherLeavesNoBoxOpenAndTheViewsWhole) { Recorrer(Estado::Entreno); }
TEST_F(ParesTrasCarrera, EveryCommandAfterEveryOtherLeavesNoBoxOpenAndTheViewsWhole) { Recorrer(Estado::CarreraTerminada); }
TEST_F(ParesTrasEntreno, EveryCommandAfterEveryOtherLeavesNoBoxOpenAndTheViewsWhole) { Recorrer(Estado::EntrenoTerminado); }

}  // namespace
