// The race window's geometry, panels, colour scheme, night mode, language and caption.

#include "uFrmMain.h"

#include "ConsoleLayout.h"
#include "IniFile.h"
#include "PaginaCircuito.h"
#include "RaceControl.h"
#include "Translate.h"
#include "uAjustes.h"
#include "uClases.h"
#include "uFormatW.h"
#include "uFrmInfo.h"
#include "uGlobal.h"
#include "uKolvar.h"
#include "uLVLog.h"
#include "WidgetTranslation.h"
#include "Exception.h"
#include "RoutineLine.h"
#include "LapLog.h"
#include "uOpciones.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QTreeView>

namespace timing {

namespace {

const QString SeccionConfiguracion = QStringLiteral("CONFIGURACION");
const QString ClaveAnchoConsola = QStringLiteral("PanelLogContainerWidth");
const QString ClaveAnchoLapLog = QStringLiteral("PanelLapLogWidth");

// The panel and its labels take the scheme; entry fields, check boxes and radio buttons keep the desktop's field
// colours, so that an unticked box or an editor stays visible on any background (black in night mode).
void Colores(QWidget *w, platform::TColor fondo, platform::TColor texto)
{
    QPalette p = w->palette();
    p.setColor(QPalette::Window, platform::ToQColor(fondo));
    p.setColor(QPalette::WindowText, platform::ToQColor(texto));
    const QPalette escritorio = QApplication::palette();
    for (QPalette::ColorRole campo : {QPalette::Base, QPalette::Text, QPalette::Button, QPalette::ButtonText})
        p.setColor(campo, escritorio.color(campo));
    w->setAutoFillBackground(true);
    w->setPalette(p);
}

void ColorTexto(QWidget *w, platform::TColor texto)
{
    QPalette p = w->palette();
    p.setColor(QPalette::WindowText, platform::ToQColor(texto));
    w->setPalette(p);
}

}  // namespace

void TFrmMain::ConfigurarGeometria()
{
    if (RestablecerVista) {
        RestablecerVistaConsola();
    } else {
        if (QScreen *s = QGuiApplication::primaryScreen())
            setGeometry(s->availableGeometry());
        const int pantalla = Ajustes.Monitor.Screen1;
        if (!ModoConsola && QGuiApplication::screens().size() > pantalla)
            MaximizarEnMonitor(this, pantalla);
    }
    const QRect g = geometry();
    EscribirLog(manager::FormatW(QStringLiteral("Setup Monitor geometry left:%d; top:%d, width:%d, height: %d"),
                                 {g.left(), g.top(), g.width(), g.height()}),
                6);
}

void TFrmMain::RestablecerVistaConsola()
{
    MaximizarEnMonitor(this, 0);
    const QScreen *s = QGuiApplication::primaryScreen();
    const TAnchosConsola a = AnchosVistaConsola(s ? s->geometry().width() : width());
    const int resto = std::max(0, TntSplitter1->width() - a.consola - TntSplitter1->handleWidth());
    TntSplitter1->setSizes({a.consola, resto});
    Splitter2->setSizes({a.log, std::max(0, a.consola - a.log - Splitter2->handleWidth())});
}

void TFrmMain::CargarVentanasAcopladas(const QString &ficheroIni)
{
    if (ficheroIni.isEmpty())
        return;
    bool abierto = true;
    if (FrmLapLog) {
        try {
            abierto = FrmLapLog->CargarConfiguracion(ficheroIni);
        } catch (const std::exception &e) {
            EscribirLog(platform::RoutineLine("TFrmLapLog.CargarConfiguracion", platform::ExceptionText(e)), 4);
        }
    }
    // -resetView opens it again.
    CargarAnchoPaneles(ficheroIni, abierto || RestablecerVista);
}

void TFrmMain::GuardarVentanasAcopladas(const QString &ficheroIni)
{
    GuardarAnchoPaneles(ficheroIni);
    if (FrmLapLog && !ficheroIni.isEmpty())
        FrmLapLog->GuardarConfiguracion(ficheroIni, !FrmLapLog->Acoplada() || LapLogAbierto());
}

bool TFrmMain::LapLogAbierto() const { return !PanelLapLog->isHidden() && Splitter2->sizes().value(1) > 0; }

void TFrmMain::CargarAnchoPaneles(const QString &ficheroIni, bool lapLogAbierto)
{
    if (ficheroIni.isEmpty())
        return;
    // The panels may not be laid out yet: widths are taken against the window's width, and a window maximised
    // before it is first shown still has its normal width then.
    int total = std::max(width(), TntSplitter1->width());
    if (isMaximized()) {
        const QScreen *s = QGuiApplication::screenAt(geometry().center());
        if (!s)
            s = QGuiApplication::primaryScreen();
        if (s)
            total = std::max(total, s->availableGeometry().width());
    }
    int consola = AnchosVistaConsola(total).consola;
    int lapLog = 0;
    // -resetView: the standard layout, whatever the file holds.
    if (!RestablecerVista) {
        const platform::IniFile ini(ficheroIni);
        consola = ini.readInteger(SeccionConfiguracion, ClaveAnchoConsola, consola);
        lapLog = ini.readInteger(SeccionConfiguracion, ClaveAnchoLapLog, 0);
        if (consola <= 0)
            consola = AnchosVistaConsola(total).consola;
    }
    // A width of 0 is that of a lap log never laid out (older files hold it): the standard one.
    if (lapLog <= 0)
        lapLog = AnchoLapLogVistaConsola(consola, Splitter2->handleWidth());
    if (FrmLapLog)
        FrmLapLog->AsignarAnchoAcoplada(lapLog);
    TntSplitter1->setSizes({consola, std::max(1, total - consola)});
    // Called before the window is first shown: a docked lap log is "not hidden", not yet "visible".
    if (PanelLapLog->isHidden())
        return;
    if (lapLogAbierto)
        Splitter2->setSizes({std::max(0, consola - lapLog - Splitter2->handleWidth()), lapLog});
    else
        Splitter2->setSizes({consola, 0});
}

void TFrmMain::GuardarAnchoPaneles(const QString &ficheroIni)
{
    if (arrancando_ || ficheroIni.isEmpty() || ModoConsola)
        return;
    // A floating or shut lap log keeps the width it had docked.
    const int lapLog = PanelLapLog->isVisible() ? Splitter2->sizes().value(1) : 0;
    if (FrmLapLog)
        FrmLapLog->AsignarAnchoAcoplada(lapLog);
    platform::IniFile ini(ficheroIni);
    ini.writeInteger(SeccionConfiguracion, ClaveAnchoConsola, TntSplitter1->sizes().value(0));
    ini.writeInteger(SeccionConfiguracion, ClaveAnchoLapLog,
                     lapLog > 0 || !FrmLapLog ? lapLog : FrmLapLog->AnchoAcoplada());
}

void TFrmMain::AlternarPanelConsola() { PanelVentanasConsola->setVisible(PanelVentanasConsola->isHidden()); }

void TFrmMain::DesacoplarLapLog()
{
    PanelLapLog->hide();
    Splitter2->setSizes({PanelVentanasConsola->width(), 0});
}

void TFrmMain::AcoplarLapLog(int ancho)
{
    const int consola = PanelVentanasConsola->width();
    const int log = AnchoLogAcoplado(consola, ancho, Splitter2->handleWidth());
    PanelLapLog->show();
    Splitter2->setSizes({log, std::max(0, consola - log - Splitter2->handleWidth())});
}

void TFrmMain::AjustarPanelesLog(int anchoLapLog)
{
    if (arrancando_ || !PanelLapLog->isVisible())
        return;
    TPanelesLog p;
    p.consola = PanelVentanasConsola->width();
    p.lapView = PanelVueltas->width();
    p.eventos = PanelEventos->width();
    p.splitter = Splitter2->handleWidth();
    p.log = Splitter2->sizes().value(0);
    p.lapLog = Splitter2->sizes().value(1);
    p = timing::AjustarPanelesLog(p, anchoLapLog);
    Splitter2->setSizes({p.log, p.lapLog});
}

void TFrmMain::UsarPantallaGamma(std::unique_ptr<IPantallaGamma> pantalla)
{
    if (rampaGuardada_ && gamma_)
        gamma_->Escribir(rampaInicial_);
    gamma_ = std::move(pantalla);
    rampaGuardada_ = gamma_ && gamma_->Leer(rampaInicial_);
    gammaNocturna_ = false;
}

void TFrmMain::AlternarModoNocturno(bool nocturno)
{
    Ajustes.Colores.ModoNocturno = nocturno;
    AplicarColores();
}

void TFrmMain::AplicarColores()
{
    modoNocturno_ = Ajustes.Colores.ModoNocturno;
    esquema_ = CalcularEsquema(modoNocturno_, Ajustes.Colores);
    // The display is dimmed where it offers a gamma ramp; the window's own colours follow night mode either way.
    // The ramp is only written when night mode changes, so other programs' changes to it are left alone.
    if (gamma_ && rampaGuardada_ && modoNocturno_ != gammaNocturna_) {
        gamma_->Escribir(modoNocturno_ ? GammaNocturna(rampaInicial_) : rampaInicial_);
        gammaNocturna_ = modoNocturno_;
    }
    Colores(centralWidget(), esquema_.Fondo, esquema_.Texto);
    Colores(Panel1, esquema_.Fondo, esquema_.Texto);
    Colores(Panel3, esquema_.Fondo, esquema_.Texto);
    Colores(lDescripcion, esquema_.Fondo, esquema_.Texto);
    for (QLabel *l : {lVueltas, PEnPista, lCrono})
        ColorTexto(l, esquema_.TextoMarcadores);
    const platform::TColor contraste = platform::TColor(ColorContraste(std::uint32_t(esquema_.VueltaRapida)));
    Colores(lRecordCircuito, esquema_.VueltaRapida, contraste);
    Colores(PVueltaRapida, esquema_.VueltaRapida, contraste);
    Colores(PPrimero, ColorCajaLider(esquema_.Fondo), esquema_.PrimerPuesto);
    MostrarEstadoSesion();
    QPalette p = LVCoches->palette();
    p.setColor(QPalette::Base, platform::ToQColor(esquema_.Lista));
    p.setColor(QPalette::Text, platform::ToQColor(esquema_.TextoLista));
    LVCoches->setPalette(p);
    RefrescarFilas();
}

void TFrmMain::CambiarIdioma(const QString &codigo)
{
    // Texts the race data holds in the language they were made in.
    const QString practicaAntes = platform::Translate("MODO ENTRENAMIENTO");
    const QString sinClaseAntes = TextoNoRegistrada();
    // Cars of unknown transponders still named as they came on: named again in the new language.
    QList<std::pair<TCoche *, bool>> sinPiloto;
    if (Carrera)
        for (TCoche *c : Configuracion().Coches)
            if (c->IdPiloto <= 0)
                for (bool carril : {false, true})
                    if (c->Nombre == NombreSinPiloto(c->Transponder, carril))
                        sinPiloto.append({c, carril});
    if (codigo != platform::CurrentLanguage())
        platform::SetLanguage(codigo);
    for (const auto &[c, carril] : sinPiloto) {
        const QString antes = c->Nombre;
        const bool voz = c->NombreTTS == antes;
        c->SetNombre(NombreSinPiloto(c->Transponder, carril));
        if (voz)
            c->SetNombreTTS(c->Nombre);
        Carrera->Filas.ActualizaCoche(c, true);
    }
    const QString practica = platform::Translate("MODO ENTRENAMIENTO");
    if (Carrera && lDescripcion && practica != practicaAntes && lDescripcion->text().startsWith(practicaAntes))
        Carrera->S.Pantallas->MostrarDescripcion(practica + lDescripcion->text().mid(practicaAntes.size()), QString());
    if (Carrera && TextoNoRegistrada() != sinClaseAntes)
        for (TCoche *c : Configuracion().Coches)
            if (c->NombreClase == sinClaseAntes) {
                c->SetClase(QString());
                Carrera->Filas.ActualizaCoche(c, false);
            }
    // The fonts that draw a name's or class's letters may differ from one language to another.
    anchosTexto_.clear();
    anchosCoches_ = {};
    // Every open window, docked ones included, takes the new language.
    platform::CambiarIdiomaVentanas(codigo);
    Retraducir();
}

bool TFrmMain::eventFilter(QObject *objeto, QEvent *e)
{
    if (objeto == LVCoches && e->type() == QEvent::KeyPress && TeclaVentana(static_cast<QKeyEvent *>(e)))
        return true;
    if (LVCoches && objeto == LVCoches->viewport() && e->type() == QEvent::Resize) {
        if (pistaListaVacia_)
            pistaListaVacia_();
        EncajarColumnas();
    }
    if (objeto == imgTrack) {
        // A click opens the circuit's options page once it is clearly not the first half of a double click.
        if (e->type() == QEvent::MouseButtonDblClick) {
            ++clicPista_;
            trasDobleClicPista_ = true;
            imgTrackDblClick();
            return true;
        }
        if (e->type() == QEvent::MouseButtonRelease) {
            if (std::exchange(trasDobleClicPista_, false))
                return true;
            const int clic = ++clicPista_;
            QTimer::singleShot(QApplication::doubleClickInterval(), this, [this, clic] {
                if (clic == clicPista_)
                    Propiedades2Click();
            });
            return true;
        }
    }
    if (e->type() == QEvent::MouseButtonRelease) {
        if (objeto == lCrono)
            lCronoClick();
        else if (objeto == LabelContador)
            PanelContadorClick();
    }
    return QMainWindow::eventFilter(objeto, e);
}

void TFrmMain::imgTrackDblClick()
{
    if (FrmOpciones)
        FrmOpciones->PaginaCircuito().BtnCambiarCircutoClick();
}

void TFrmMain::Propiedades2Click()
{
    if (!FrmOpciones)
        return;
    FrmOpciones->MostrarPanel(6);
    AbrirOpciones(false);
}

void TFrmMain::MostrarTitulo()
{
    setWindowTitle(manager::FormatW(platform::Translate("%s       Data: %s"), {TextoVersion(), CarpetaDatos}));
}

void TFrmMain::MostrarPanelEventos(bool mostrar)
{
    PanelEventos->setVisible(mostrar);
    Panel3->parentWidget()->setVisible(mostrar || Panel3->isVisible());
    if (BtnMostrarEventos)
        BtnMostrarEventos->setChecked(mostrar);
    if (mostrar)
        AjustarAlturaListaCoches();
}

void TFrmMain::MostrarPanelParametros(bool mostrar)
{
    Panel3->setVisible(mostrar);
    if (BtnMostrarParametros)
        BtnMostrarParametros->setChecked(mostrar);
}

void TFrmMain::AjustarAlturaListaCoches()
{
    // A row of the list stands for the text height plus one; the header and the scroll bar come on top.
    const int fila = ListaCoches().isEmpty() ? QFontMetrics(LVCoches->font()).height() + 1
                                             : LVCoches->sizeHintForRow(0);
    const int extra = LVCoches->header()->sizeHint().height() +
                      LVCoches->horizontalScrollBar()->sizeHint().height() - fila;
    const int alto = AlturaListaCoches(int(ListaCoches().size()), Ajustes.Pantalla.ConsolaMaxPilotos, fila - 1,
                                       height()) +
                     (ListaCoches().isEmpty() ? 0 : std::max(0, extra));
    const int total = SplitterLista->height();
    SplitterLista->setSizes({alto, std::max(0, total - alto)});
}

void TFrmMain::PedirAjusteAlturaListaCoches()
{
    if (alturaPedida_)
        return;
    alturaPedida_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            alturaPedida_ = false;
            AjustarAlturaListaCoches();
        },
        Qt::QueuedConnection);
}

void TFrmMain::lCronoClick() { CuentaAtras = !CuentaAtras; }

void TFrmMain::BtnActivarVozClick()
{
    Silenciado = !Silenciado;
    if (BtnActivarVoz)
        BtnActivarVoz->setChecked(!Silenciado);
    if (frmMonitor_)
        frmMonitor_->MostrarEstadoVoz(!Silenciado);
    if (Silenciado)
        Sesion().Voz->DetenerLectura();
}

void TFrmMain::MostrarEstadoSesion()
{
    const TSesionCarrera &s = Sesion();
    const bool enCurso = s.SesionEnCurso || CarreraIniciada();
    const platform::TColor reloj = ColorReloj(esquema_, enCurso, s.EnPausa);
    Colores(lCrono, reloj, TextoLegible(esquema_.TextoMarcadores, reloj));
    Colores(PEnPista, reloj, TextoLegible(esquema_.TextoMarcadores, reloj));
    // The start button stops a prepared or running session; pause only then.
    BtnInicio->setIcon(style()->standardIcon(enCurso ? QStyle::SP_MediaStop : QStyle::SP_MediaPlay));
    platform::AyudaTraducible(BtnInicio, enCurso ? "Detener carrera" : "Iniciar carrera");
    platform::Traducible(BtnInicio, enCurso ? "Detener carrera" : "Iniciar carrera");
    BtnPausa->setEnabled(enCurso);
    platform::Traducible(BtnPausa, s.EnPausa ? "&Continuar" : "&Pausa");
    platform::AyudaTraducible(BtnPausa, s.EnPausa ? "Continuar" : "Pausa");
    BtnPausa->setIcon(style()->standardIcon(s.EnPausa ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    BtnEntrenar->setEnabled(!enCurso);
    BtnReiniciarSesion->setEnabled(!enCurso);
    BtnImprimir->setEnabled(!enCurso && !InicioEntrenamiento);
    // Speech reads the running session: standings and time left.
    for (QAction *voz : {BtnLeerClasificacion, BtnLeeTop3, BtnLeeTiempo})
        voz->setEnabled(enCurso);
    if (pistaListaVacia_)
        pistaListaVacia_();
}

}  // namespace timing
