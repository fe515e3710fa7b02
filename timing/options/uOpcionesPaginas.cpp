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
    auto *scroll = new QScrollArea(contenedor);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto *p = new TPaginaAjustes(scroll);
    scroll->setWidget(p);
    envoltorio = scroll;
    return p;
}

}  // namespace

TPaginaAjustes *TFrmOpciones::pagina(int indice)
{
    QWidget *envoltorio = nullptr;
    TPaginaAjustes *p = PaginaDesplazable(PanelHostOpciones, envoltorio);
    PanelHostOpciones->addWidget(envoltorio);
    paneles_[indice] = envoltorio;
    paginas_.push_back(p);
    return p;
}

std::vector<TPaginaAjustes *> TFrmOpciones::pestanas(int indice, const QStringList &titulos)
{
    auto *tabs = new QTabWidget(PanelHostOpciones);
    PanelHostOpciones->addWidget(tabs);
    paneles_[indice] = tabs;
    std::vector<TPaginaAjustes *> paginas;
    for (qsizetype i = 0; i < titulos.size(); ++i) {
        QWidget *envoltorio = nullptr;
        TPaginaAjustes *p = PaginaDesplazable(tabs, envoltorio);
        tabs->addTab(envoltorio, QString());
        paginas.push_back(p);
        paginas_.push_back(p);
    }
    PestanasTraducibles(tabs, titulos);
    return paginas;
}

void TFrmOpciones::CrearPaginas()
{
    TAjustes &a = *edicion_;
    TPaginaAjustes *salidaWeb = nullptr;
    {
        const auto p = pestanas(0, {"Presentación", "Transponder control", "Race Control", "Web output", "Impresión",
                                    "Base de datos"});
        TAjustesPantalla &v = a.Pantalla;
        // The interface languages: each entry's data is its code; none chosen means Spanish.
        auto *idioma = new QComboBox(p[0]);
        idioma->setObjectName(QStringLiteral("CBIdioma"));
        connect(idioma, &QComboBox::activated, this, [idioma, &a](int i) {
            a.General.Idioma = i < 0 ? QStringLiteral("es") : idioma->itemData(i).toString();
        });
        p[0]->fila("Idioma", idioma, [this, idioma, &a] {
            const QSignalBlocker b(idioma);
            idioma->clear();
            for (const TDefinicionIdioma &d : modelo_.Idiomas().Idiomas())
                idioma->addItem(d.Nombre, d.Codigo);
            const TDefinicionIdioma *actual = modelo_.Idiomas().BuscarIdioma(a.General.Idioma);
            idioma->setCurrentIndex(actual ? idioma->findData(actual->Codigo) : -1);
        });
        CrearPaginasPresentacion(p[0], p[1], p[2]);
        p[0]->casilla(v.BloquearGraficos, "Bloquear Gráfica durante la carrera");

        TAjustesCarrera &c = a.Carrera;
        p[1]->casilla(c.CountFirstLapLeMans, "Contar primera detección");
        p[1]->casilla(c.CountAllLaps, "Completar todas las vueltas");

        p[2]->texto(a.Alarmas.SegundosAlarmaFin, "Alarma fin de carrera a falta de ");
        p[2]->texto(a.Alarmas.FrecuenciaAlarmaFin, "Repetir cada (seg.)");

        TAjustesGeneral &g = a.General;
        salidaWeb = p[3];  // the network pages fill it

        TAjustesImpresion &i = a.Impresion;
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
        p[0]->grupo("Clasificación de vueltas");
        p[0]->decimal(a.Vueltas.MuyBuena, "Muy buena (seg.)");
        p[0]->decimal(a.Vueltas.Buena, "Buena (seg.)");
        p[0]->decimal(a.Vueltas.Mala, "Mala (seg.)");
        p[0]->decimal(a.Vueltas.MuyMala, "Muy mala (factor)");
        p[0]->entero(a.Vueltas.FontSize, "Tamaño de letra", 1, 99);
    }
    {
        const auto p = pestanas(4, {"Voz", "Eventos (1)", "Eventos (2)", "Opciones", "Language"});
        TAjustesVoz &v = a.Voz;
        TTextosLocucion &t = v.Textos;
        CrearPaginaVoz(p[0]);

        const std::tuple<AjusteBool *, AjusteTextoVoz *, const char *> eventos[] = {
            {&t.PreparadosOn, &t.Preparados, "Coches preparados"},
            {&t.LanzadaOn, &t.Lanzada, "Salida Lanzada"},
            {&t.PrimeroOn, &t.Primero, "Primera posición"},
            {&t.MejorVueltaOn, &t.MejorVuelta, "Mejor vuelta de carrera"},
            {&t.MejorVueltaPersonalOn, &t.MejorVueltaPersonal, "Mejor vuelta personal"},
            {&t.RecordPersonalOn, &t.RecordPersonal, "Record personal"},
            {&t.StopAndGoOn, &t.StopAndGo, "Stop and Go"},
            {&t.FinCarreraOn, &t.FinCarrera, "Fin de carrera"},
            {&t.FinEntrenoOn, &t.FinEntreno, "Fin de entrenaiento"},
            {&t.FinCocheOn, &t.FinCoche, "Fin de coche"},
            {&t.AlarmaFinOn, &t.AlarmaFin, "Alarma fin de carrera"},
            {&t.RecordPistaOn, &t.RecordPista, "Record Circuito"},
            {&t.EstimacionVueltasOn, &t.EstimacionVueltas, "Estimación vueltas"},
            {&t.MejoraResultadoOn, &t.MejoraResultado, "Mejora resultado"},
            {&t.MejoraEstimacionOn, &t.MejoraEstimacion, "Mejora estimación"},
            {&t.LeerVueltaTiempoMinimo, &t.VueltaTiempoMinimo, "Vuelta < Tiempo min."},
            {&t.PasoPorMetaOn, &t.PasoPorMeta, "Paso por meta"},
            {&t.LeerPistaAbierta, &t.PistaAbierta, "Pista abierta"},
            {&t.LeerTiempoEntreno, &t.TiempoEntrenamiento, "Tiempo entrenamiento"}};
        int n = 0;
        for (const auto &[on, texto, titulo] : eventos) {
            TPaginaAjustes *hoja = p[n++ < 10 ? 1 : 2];
            hoja->casilla(*on, QString::fromUtf8(titulo));
            hoja->texto(*texto, {});
        }
        p[2]->texto(t.Diferencia, "Lectura de diferencias");
        BotonTextosPorDefecto(p[1], "SpeedButton11");
        BotonTextosPorDefecto(p[2], "TntSpeedButton1");

        p[3]->texto(t.TTSNumeroPuestosCambioLider, "Posiciones a leer si cambia l&ider .................");
        p[3]->casilla(t.TTSLeerClasificacionCambioLider, "Leer la clasificación si cambia el líder");
        p[3]->texto(t.TTSTiempoMaximoLectura, "Omitir tiempos de vuelta superiores a ............");
        p[3]->texto(t.TTSVueltaInicio, "Iniciar lectura en la vuelta número ....................");
        p[3]->lista(t.TTSDecimalesLectura, "Decimales", EntradasDecimalesLectura);
        p[3]->casilla(t.TTSLeerClasificacionFinal, "&Leer clasificación al finalizar la carrera");
        p[3]->casilla(t.TTSLeerTiemposEntreno, "Leer &tiempos al finalizar entrenamiento");
        p[3]->casilla(t.TTSRecordTQ, "&Leer records vuelta rápida de prueba (3 primeros)");
        p[3]->casilla(t.LeerEstimacionPorValor, "&Leer estimación al cambiar &valor");
        p[3]->casilla(t.OmitirMinutosEstimacion, "Omitir minutos en lectura de estimaciones");
        p[3]->casilla(t.LeerEstimacionPorVueltas, "Leer &estimación cada .........................");
        p[3]->texto(t.EstimacionParaVueltas, "vueltas");
        p[3]->lista(t.TipoLecturaClasificacion, "Estilo de lectura de clasificación durante la carrera",
                    {"Posición", "Intervalo", "Gap", "Vueltas"});
        p[3]->casilla(t.LeerClasificacionPorMinutos, "Leer clasificacion cada");
        p[3]->entero(t.MinutosLeerClasificacion, "min.", 0, 999);
        p[3]->casilla(t.LeerTodasVueltasEntreno, "Leer todas las vueltas de entrenamiento libre");
        p[3]->casilla(t.LeerNombreEnTodas, "Nombre");

        // The speech languages: the first entry (the built-in words) shows for a name the list does not have,
        // which stays stored until another entry is chosen.
        auto *voz = new QComboBox(p[4]);
        voz->setObjectName(QStringLiteral("ComboTTSLanguage"));
        connect(voz, &QComboBox::activated, this, [voz, &t](int i) {
            if (i >= 0)
                t.Idioma = voz->itemText(i);
        });
        p[4]->fila("Idioma de la voz", voz, [this, voz, &t] {
            const QSignalBlocker b(voz);
            voz->clear();
            voz->addItems(modelo_.IdiomasVoz().LlenarLista());
            const int i = voz->findText(t.Idioma.valor, Qt::MatchFixedString);
            voz->setCurrentIndex(i < 0 ? 0 : i);
        });
    }
    {
        const auto p = pestanas(5, {"Live", "Remoto"});
        red_ = new TPaginasRed(a, p[0], p[1], salidaWeb, this);
    }
    {
        const auto p = pestanas(6, {"Circuito", "Sondrevo"});
        circuito_ = new TPaginaCircuito(a, p[0], p[1], this);
        TAjustesSondrevo &s = a.Sondrevo;
        paginaSondrevo_ = p[1];
        p[1]->casilla(s.Enabled, "Activar Sondrevo®")->setObjectName(QStringLiteral("ChkTrackSimulator"));
        p[1]->entero(s.FPS, "F.P.S.", 1, 120)->setObjectName(QStringLiteral("EFPS"));
        p[1]->casilla(s.ShowPath, "Mostrar trazada")->setObjectName(QStringLiteral("ChkTrackSImulatorPath"));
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
    clases_ = new TPaginaClases(PanelHostOpciones);
    PanelHostOpciones->addWidget(clases_);
    paneles_[9] = clases_;
}

}  // namespace timing
