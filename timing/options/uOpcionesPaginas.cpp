// The general pages of the options window: options, monitor, sounds, colours, speech, network, track, relays.

#include "PaginaAjustes.h"
#include "PaginaBaseDatos.h"
#include "PaginaCircuito.h"
#include "PaginaClases.h"
#include "PaginaImpresion.h"
#include "PaginasRed.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uKolvar.h"
#include "uOpciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QSignalBlocker>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTabWidget>

namespace timing {

namespace {

using platform::Tr;

// A page inside a scroll area, so long pages fit the window.
TPaginaAjustes *PaginaDesplazable(QWidget *contenedor, QWidget *&envoltorio)
{
    // Two widgets come back: the page, to be filled with rows, and the scroll area around it,
    // which is what goes into the stack or the tabs. The scroll area owns the page, and
    // setWidgetResizable lets the page grow with the window instead of keeping its own size.
    auto *scroll = new QScrollArea(contenedor);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *p = new TPaginaAjustes(scroll);
    scroll->setWidget(p);
    envoltorio = scroll;
    return p;
}

}  // namespace

// Makes a panel with a single page. The scroll area is filed in paneles_ under its index, for
// showing, and the page inside it goes to paginas_. An index should be used once: a second call
// would replace the entry in paneles_ while the first panel stayed in the stack.
TPaginaAjustes *TFrmOpciones::pagina(int indice)
{
    QWidget *envoltorio = nullptr;
    TPaginaAjustes *p = PaginaDesplazable(PanelHostOpciones, envoltorio);
    PanelHostOpciones->addWidget(envoltorio);
    paneles_[indice] = envoltorio;
    paginas_.push_back(p);
    return p;
}

// Makes a panel with one tab for each title, filed in paneles_ as a single entry, while each tab's
// page goes to paginas_ separately. The result follows the order of the titles, and callers pick
// pages by position, so adding or moving a title means checking each p[n] of that caller.
std::vector<TPaginaAjustes *> TFrmOpciones::pestanas(int indice, const QStringList &titulos)
{
    auto *tabs = new QTabWidget(PanelHostOpciones);
    PanelHostOpciones->addWidget(tabs);
    paneles_[indice] = tabs;
    std::vector<TPaginaAjustes *> paginas;
    for (qsizetype i = 0; i < titulos.size(); ++i) {
        QWidget *envoltorio = nullptr;
        TPaginaAjustes *p = PaginaDesplazable(tabs, envoltorio);
        // The tabs are added without text; PestanasTraducibles names them all after the loop, once
        // they exist.
        tabs->addTab(envoltorio, QString());
        paginas.push_back(p);
        paginas_.push_back(p);
    }
    platform::PestanasTraducibles(tabs, titulos);
    return paginas;
}

// Builds the panels in order, with indices 0 to 9. The index is the key by which paneles_ finds a
// panel, so it must not change when a block is moved. The pages are created here, but their values
// come from the loaders given to each row.
void TFrmOpciones::CrearPaginas()
{
    TAjustes &a = *edicion_;
    // Declared outside the blocks because two of them share it: the first creates the "Web output"
    // tab and the one for panel 5 passes it to the network pages. The first must therefore run
    // before the other.
    TPaginaAjustes *salidaWeb = nullptr;
    {
        const auto p = pestanas(0, {"Presentación", "Transponder control", "Race Control", "Web output", "Impresión",
                                    "Base de datos"});
        TAjustesPantalla &v = a.Pantalla;
        // The interface languages: each entry's data is its code; none chosen means Spanish.
        auto *idioma = new QComboBox(p[0]);
        idioma->setObjectName(QStringLiteral("CBIdioma"));
        // Sent only when the user picks an entry, so filling the list in the loader below leaves
        // the stored code alone.
        connect(idioma, &QComboBox::activated, this, [idioma, &a](int i) {
            a.General.Idioma = i < 0 ? QStringLiteral("es") : idioma->itemData(i).toString();
        });
        p[0]->fila("Idioma", idioma, [this, idioma, &a] {
            // Clearing and refilling moves the selection several times; the blocker keeps those
            // steps from reaching listeners.
            const QSignalBlocker b(idioma);
            idioma->clear();
            for (const TDefinicionIdioma &d : modelo_.Idiomas().Idiomas())
                idioma->addItem(d.Nombre, d.Codigo);
            const TDefinicionIdioma *actual = modelo_.Idiomas().BuscarIdioma(a.General.Idioma);
            // The entry is found by the language's code, not by its name or place in the list. A
            // stored code that the model does not know leaves the combo with nothing selected and
            // the setting as it was.
            idioma->setCurrentIndex(actual ? idioma->findData(actual->Codigo) : -1);
        });
        CrearPaginasPresentacion(p[0], p[1], p[2]);
        p[0]->casilla(v.BloquearGraficos, "Bloquear Gráfica durante la carrera");

        TAjustesCarrera &c = a.Carrera;
        p[1]->casilla(c.CountFirstLapLeMans, "Contar primera detección");
        p[1]->casilla(c.CountAllLaps, "Completar todas las vueltas");

        // Whole seconds only: a text that is not one is refused as it is typed, and an emptied field keeps the
        // value it had, so that nothing the race cannot use reaches the settings file.
        p[2]->numero(a.Alarmas.SegundosAlarmaFin, "Alarma fin de carrera a falta de ")
            ->setObjectName(QStringLiteral("ETiempoAlarmaFin"));
        p[2]->numero(a.Alarmas.FrecuenciaAlarmaFin, "Repetir cada (seg.)")
            ->setObjectName(QStringLiteral("EFrecuenciaAlarmaFin"));

        TAjustesGeneral &g = a.General;
        salidaWeb = p[3];  // the network pages fill it

        TAjustesImpresion &i = a.Impresion;
        // Ties each column switch to its title; the order here is the order of the boxes on the
        // page. Pointers are used so that each box works on the setting itself and not on a copy.
        const std::pair<AjusteBool *, const char *> columnas[] = {
            {&i.ColNum, "Numero"}, {&i.ColEst, "Estimación de vueltas"}, {&i.ColPiloto, "Piloto"},
            {&i.ColLaps, "Vueltas"}, {&i.ColPos, "Posición"}, {&i.ColLast, "Tiempo última vuelta"},
            {&i.ColTime, "Tiempo Total"}, {&i.ColBest, "Tiempo mejor vuelta"}, {&i.ColMean, "Tiempo medio"},
            {&i.ColDIFF, "Diferencia con siguiente"}, {&i.ColGap, "Diferencia con el primero"},
            {&i.ColDevStd, "Desviación Estándar"}, {&i.ColConsistencia, "Consistencia"},
            {&i.ColMediaUltimas, "Media Últimas"}};
        for (const auto &[ajuste, titulo] : columnas)
            p[4]->casilla(*ajuste, QString::fromUtf8(titulo));
        p[4]->texto(i.FontSize, "Tamaño de letra");
        p[4]->texto(i.FontSizeLaps, "Tamaño de letra de las vueltas");
        p[4]->casilla(i.PrintTop10, "Imprimir Top10");
        p[4]->lista(g.AutoPrint, " Impresión automática al finalizar la carrera ",
                    {"Desactivada", "Solicitar confirmación", "Activada"});
        impresion_ = new TPaginaImpresion(a, p[4], this);

        baseDatos_ = new TPaginaBaseDatos(p[5], this);
    }
    {
        CrearPaginaMonitor(pagina(1));
    }
    {
        const auto p = pestanas(2, {"Sonidos(1)", "Sonidos(2)"});
        CrearPaginasSonidos(p[0], p[1]);
    }
    {
        const auto p = pestanas(3, {"Monitor Principal", "Monitor Secundario"});
        CrearPaginasColores(p[0], p[1]);
        // Comes after CrearPaginasColores so that this group stands below the colours on the same
        // tab.
        p[0]->grupo("Clasificación de vueltas");
        p[0]->decimal(a.Vueltas.MuyBuena, "Muy buena (seg.)");
        p[0]->decimal(a.Vueltas.Buena, "Buena (seg.)");
        p[0]->decimal(a.Vueltas.Mala, "Mala (seg.)");
        // Unlike the three limits above, which are in seconds, this one is a factor.
        p[0]->decimal(a.Vueltas.MuyMala, "Muy mala (factor)");
        p[0]->entero(a.Vueltas.FontSize, "Tamaño de letra", 1, 99);
    }
    {
        const auto p = pestanas(4, {"Voz", "Eventos (1)", "Eventos (2)", "Opciones", "Language"});
        TTextosLocucion &t = a.Voz.Textos;
        CrearPaginaVoz(p[0]);

        // One row for each spoken event: its switch, its text, the title of the box and the object
        // names of box and field. A new event needs a row here and no other code on this page, but
        // its place decides the tab it lands on.
        const struct {
            AjusteBool *on;
            AjusteTextoVoz *texto;
            const char *titulo, *caja, *campo;
        } eventos[] = {
            {&t.PreparadosOn, &t.Preparados, "Coches preparados", "ChkTTSPreparados", "ETTSPreparados"},
            {&t.LanzadaOn, &t.Lanzada, "Salida Lanzada", "ChkTTSLanzada", "ETTSLanzada"},
            {&t.PrimeroOn, &t.Primero, "Primera posición", "ChkTTSPrimero", "ETTSPrimero"},
            {&t.MejorVueltaOn, &t.MejorVuelta, "Mejor vuelta de carrera", "CHKTTSMejorVuelta", "ETTSMejorVuelta"},
            {&t.MejorVueltaPersonalOn, &t.MejorVueltaPersonal, "Mejor vuelta personal", "ChkTTSMejorVueltaPersonal",
             "ETTSMejorVueltaPersonal"},
            {&t.RecordPersonalOn, &t.RecordPersonal, "Record personal", "ChkTTSRecordPersonal", "ETTSRecordPersonal"},
            {&t.StopAndGoOn, &t.StopAndGo, "Stop and Go", "ChkTTSStop", "ETTSStop"},
            {&t.FinCarreraOn, &t.FinCarrera, "Fin de carrera", "ChkTTSFin", "ETTSFin"},
            {&t.FinEntrenoOn, &t.FinEntreno, "Fin de entrenaiento", "ChkTTSFinEntreno", "ETTSFinEntreno"},
            {&t.FinCocheOn, &t.FinCoche, "Fin de coche", "ChkTTSFinCoche", "ETTSFinCoche"},
            {&t.AlarmaFinOn, &t.AlarmaFin, "Alarma fin de carrera", "ChkTTSAlarmaFin", "ETTSAlarmaFin"},
            {&t.RecordPistaOn, &t.RecordPista, "Record Circuito", "ChkTTSRecordPista", "ETTSRecordPista"},
            {&t.EstimacionVueltasOn, &t.EstimacionVueltas, "Estimación vueltas", "ChkEstimacionVueltas",
             "EEstimacionVueltas"},
            {&t.MejoraResultadoOn, &t.MejoraResultado, "Mejora resultado", "ChkTTSMejoraResultado",
             "ETTSMejoraResultado"},
            {&t.MejoraEstimacionOn, &t.MejoraEstimacion, "Mejora estimación", "ChkTTSMejoraEstimacion",
             "ETTSMejoraEstimacion"},
            {&t.LeerVueltaTiempoMinimo, &t.VueltaTiempoMinimo, "Vuelta < Tiempo min.", "ChkTTSVueltaTiempoMinimo",
             "ETTSVueltaTiempoMinimo"},
            {&t.PasoPorMetaOn, &t.PasoPorMeta, "Paso por meta", "ChkPasoPorMeta", "EPasoPorMeta"},
            {&t.LeerPistaAbierta, &t.PistaAbierta, "Pista abierta", "ChkTTSPistaAbierta", "ETTSPistaAbierta"},
            {&t.LeerTiempoEntreno, &t.TiempoEntrenamiento, "Tiempo entrenamiento", "ChkTTSTiempoEntreno",
             "ETTSTiempoEntreno"}};
        int n = 0;
        for (const auto &e : eventos) {
            // The first ten events, "Coches preparados" to "Fin de coche", go to "Eventos (1)" and
            // the other nine to "Eventos (2)". A row inserted among the first ten pushes "Fin de
            // coche" to the second tab.
            TPaginaAjustes *hoja = p[n++ < 10 ? 1 : 2];
            hoja->casilla(*e.on, QString::fromUtf8(e.titulo))->setObjectName(QString::fromLatin1(e.caja));
            // The text has no title of its own, since the box just above names the event.
            hoja->texto(*e.texto, {})->setObjectName(QString::fromLatin1(e.campo));
        }
        // Added outside the table because this text has no switch.
        p[2]->texto(t.Diferencia, "Lectura de diferencias")->setObjectName(QStringLiteral("ETTSDiferencia"));
        // Both event tabs get their own button for the default texts, with different object names
        // so that each can be found.
        BotonTextosPorDefecto(p[1], "SpeedButton11");
        BotonTextosPorDefecto(p[2], "TntSpeedButton1");

        CrearPaginaOpcionesLectura(p[3]);
        CrearPaginaVocabulario(p[4]);
    }
    {
        const auto p = pestanas(5, {"Live", "Remoto"});
        // Fills three tabs in two panels: "Live" and "Remoto" here, and the "Web output" tab kept
        // from panel 0.
        red_ = new TPaginasRed(a, p[0], p[1], salidaWeb, this);
    }
    {
        const auto p = pestanas(6, {"Circuito", "Sondrevo"});
        circuito_ = new TPaginaCircuito(a, p[0], p[1], this);
        TAjustesSondrevo &s = a.Sondrevo;
        paginaSondrevo_ = p[1];
        QCheckBox *activar = p[1]->casilla(s.Enabled, "Activar Sondrevo®");
        activar->setObjectName(QStringLiteral("ChkTrackSimulator"));
        QSpinBox *fps = p[1]->entero(s.FPS, "F.P.S.", 1, 120);
        fps->setObjectName(QStringLiteral("EFPS"));
        QCheckBox *trazada = p[1]->casilla(s.ShowPath, "Mostrar trazada");
        trazada->setObjectName(QStringLiteral("ChkTrackSImulatorPath"));
        // The toggled and valueChanged signals are also sent when code sets a control whose
        // signals are not blocked, so AplicarSondrevoEditado has to cope with calls while values
        // are being loaded. The path colour and the docking box below are not connected to it
        // here.
        connect(activar, &QCheckBox::toggled, this, &TFrmOpciones::AplicarSondrevoEditado);
        connect(fps, &QSpinBox::valueChanged, this, &TFrmOpciones::AplicarSondrevoEditado);
        connect(trazada, &QCheckBox::toggled, this, &TFrmOpciones::AplicarSondrevoEditado);
        p[1]->color(s.PathColor, "Color de la trazada")->setObjectName(QStringLiteral("ColorTrackPath"));
        p[1]->casilla(s.Embedded, "Acoplado en la lista de vueltas");
    }
    {
        // Filled once the race window gives its start light and scoreboard (UsarSemaforo).
        paginasSemaforo_ = pestanas(7, {"Starting Lights", "ScoreBoard"});
    }
    {
        CrearPaginaRelevos(pagina(8));
    }
    // This page is put into the stack directly, without pagina or pestanas, so it gets no scroll
    // area from here and no entry in paginas_. Code that goes through paginas_ does not reach it
    // and has to use clases_.
    clases_ = new TPaginaClases(PanelHostOpciones);
    PanelHostOpciones->addWidget(clases_);
    paneles_[9] = clases_;
}

}  // namespace timing
