// The general pages of the options window: options, monitor, sounds, colours, speech, network, track, relays.

#include "PaginaAjustes.h"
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
#include <QScrollArea>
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

void PaginaPendiente(TPaginaAjustes *p)
{
    p->nota(QStringLiteral("Estos ajustes se configuran con su propia función."));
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
        p[0]->casilla(v.MostrarEventos, "Mostrar todos los eventos de carrera");
        p[0]->casilla(v.MostrarDiferenciaTiempos, "Mostrar diferencias de tiempos en salida LeMans");
        p[0]->lista(v.MostrarNumeracion, "Identificación", {"Dorsal", "Número", "Licencia"});
        p[0]->casilla(v.CuentasAtras, "Cuenta atrás");
        p[0]->entero(v.ConsolaMaxPilotos, "Máximo número de pilotos  en consola", 0, 999);
        p[0]->texto(v.TiempoGrupoGap, "Agrupación de pilotos (colores) por tiempo");
        p[0]->casilla(v.SemaforoSalida, "Mostrar semáforo de salida");
        p[0]->casilla(v.BloquearGraficos, "Bloquear Gráfica durante la carrera");

        TAjustesCarrera &c = a.Carrera;
        p[1]->casilla(c.IgnorarCochesNoRegistrados, "Ignorar transponders no registrados en carreras");
        p[1]->casilla(c.IgnorarConflicoFreq, "Ignorar conflictos de frecuencias");
        p[1]->casilla(c.StartMinLapLastDetect, "Iniciar contador en última detección para mínimo vuelta");
        p[1]->casilla(c.ControlRuidoVuelta, "Control ruido vueltas. Ignora detecciones inferiores a ");
        p[1]->entero(c.ControlRuidoVueltaMs, "ms", 0, 600000);
        p[1]->entero(c.NumVueltasUltimaMedia, "Vueltas de la media de las últimas", 1, 999);
        p[1]->entero(c.NumPosicionIgnorarPrimreaDeteccion, "Ignorar primera detección tras la posición", 0, 999);
        p[1]->casilla(c.CountFirstLapLeMans, "Contar primera detección");
        p[1]->casilla(c.CountAllLaps, "Completar todas las vueltas");
        p[1]->casilla(c.RegistrarCambioTranspondersCarreras,
                      "Registrar cambios de transponders en la ficha del piloto durante las carreras");

        p[2]->entero(c.TiempoSiguienteCarrera, "Segundos de pausa entre carreras", 0, 86400);
        p[2]->casilla(c.ChkTiempoSiguienteCarrera,
                      "Lanzar automáticamente la siguiente carrera (solo en salida Lanzada)");
        p[2]->casilla(c.PracticaLemansContinua, "Reinicio automático de entrenamiento (solo en modo Le Mans)");
        p[2]->texto(c.TiempoBorradoEntrenamiento, "Tiempo  para eliminar coche de entrenamiento");
        p[2]->texto(a.Alarmas.SegundosAlarmaFin, "Alarma fin de carrera a falta de ");
        p[2]->texto(a.Alarmas.FrecuenciaAlarmaFin, "Repetir cada (seg.)");

        TAjustesGeneral &g = a.General;
        p[3]->casilla(g.WebLive, "Mostrar clasificación web en tiempo real");
        p[3]->lista(g.WebLiveFileFormat, "Formato", {"HTML", "JSON", "XML", "CSV"});
        p[3]->texto(g.WebLiveFile, "Fichero");
        p[3]->texto(g.WebLiveRefresh, "Recarga automática cada");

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
        p[4]->texto(g.LogoPrint, "Logo");
        p[4]->lista(g.AutoPrint, " Impresión automática al finalizar la carrera ",
                    {"Desactivada", "Solicitar confirmación", "Activada"});
        p[4]->texto(g.Impresora, "Impresora");

        p[5]->casilla(g.EnviaClasiKOLGEST, "Enviar clasificación en tiempo real al gestor de campeonatos");
        p[5]->casilla(a.Vueltas.GrabarVueltasEntrenamiento, "Registrar vueltas en base de datos");
        auto *carpeta = new QLineEdit(CarpetaDatos, p[5]);
        carpeta->setObjectName(QStringLiteral("EDatabaseFolder"));
        carpeta->setReadOnly(true);
        p[5]->fila("Carpeta de datos", carpeta);
    }
    {
        TPaginaAjustes *p = pagina(1);
        TAjustesMonitor &m = a.Monitor;
        p->texto(m.PausaMonitorPilotos, "Tiempo entre páginas (seg.)");
        QStringList pantallas;
        for (int i = 1; i <= std::max<int>(1, int(QGuiApplication::screens().size())); ++i)
            pantallas << QString::number(i);
        p->lista(m.Screen2, "Monitor del público", pantallas);
        p->texto(m.MaxDecimales, "Dígitos decimales en tiempos");
        const std::pair<AjusteBool *, const char *> columnas[] = {
            {&m.Numero, "Numero"}, {&m.Estimacion, "Estimación de vueltas"}, {&m.Foto, "Fotografía"},
            {&m.Bandera, "Bandera"}, {&m.Piloto, "Piloto"}, {&m.Vueltas, "Vueltas"}, {&m.Posicion, "Posición"},
            {&m.TiempoUltima, "Tiempo última vuelta"}, {&m.TiempoTotal, "Tiempo Total"},
            {&m.TiempoMejor, "Tiempo mejor vuelta"}, {&m.TiempoMedia, "Tiempo medio"},
            {&m.Diferencia, "Diferencia con siguiente"}, {&m.Gap, "Diferencia con el primero"},
            {&m.Color, "Color"}, {&m.Abreviado, "Abreviado"}, {&m.DesviacionStd, "Desviación Estándar"},
            {&m.Consistencia, "Consistencia"}};
        for (const auto &[ajuste, titulo] : columnas)
            p->casilla(*ajuste, QString::fromUtf8(titulo));
        p->casilla(m.ActivarPaginacion, "Activar presentación de vueltas ")->hide();
        p->texto(m.TamanoLetra, "Tamaño de letra (0=auto)");
        p->casilla(m.Mostrar, "Mostrar monitor del público");
        p->casilla(m.MostrarLogo, "Logo");
        p->texto(m.Logo, "Fichero del logo");
        p->casilla(m.FullScreen2, "Monitor del público a pantalla completa en monitor")
            ->setEnabled(QGuiApplication::screens().size() > 1);
        p->casilla(m.TopQualify, "Mostrar Top Qualify");
        p->casilla(m.TopQualifyPractice, "Mostrar Top vueltas rápidas");
    }
    {
        const auto p = pestanas(2, {"Sonidos(1)", "Sonidos(2)"});
        p[0]->entero(a.Alarmas.volumen, "Vol.", -10000, 10000);
        for (int i = 0; i < NumeroAlarmas; ++i) {
            TPaginaAjustes *hoja = p[i < 9 ? 0 : 1];
            TAjusteAlarma &alarma = a.Alarmas.alarmas[i];
            hoja->grupo(RaizAlarma(TTipoAlarma(i)));
            hoja->casilla(alarma.Enabled, "Activar");
            hoja->texto(alarma.Sound, "Sonido");
        }
    }
    {
        const auto p = pestanas(3, {"Monitor Principal", "Monitor Secundario"});
        TAjustesColores &c = a.Colores;
        const std::pair<AjusteColor *, const char *> colores[] = {
            {&c.Fondo, "Fondo"}, {&c.Texto, "Texto"}, {&c.PrimerPuesto, "Primera posición"},
            {&c.VueltaRapida, "Vuelta Rápida"}, {&c.ListaPilotos, "Posiciones"}, {&c.CronoActivo, "Activo"},
            {&c.CronoPausa, "Pausa"}, {&c.CronoDetenido, "Detenido"}};
        for (const auto &[ajuste, titulo] : colores)
            p[0]->color(*ajuste, QString::fromUtf8(titulo));
        p[0]->casilla(c.ModoNocturno, "Modo Nocturno")->setObjectName(QStringLiteral("ChkModoNocturno"));
        p[0]->grupo("Clasificación de vueltas");
        p[0]->decimal(a.Vueltas.MuyBuena, "Muy buena (seg.)");
        p[0]->decimal(a.Vueltas.Buena, "Buena (seg.)");
        p[0]->decimal(a.Vueltas.Mala, "Mala (seg.)");
        p[0]->decimal(a.Vueltas.MuyMala, "Muy mala (factor)");
        p[0]->entero(a.Vueltas.FontSize, "Tamaño de letra", 1, 99);
        PaginaPendiente(p[1]);
    }
    {
        const auto p = pestanas(4, {"Voz", "Eventos (1)", "Eventos (2)", "Opciones", "Language"});
        TAjustesVoz &v = a.Voz;
        TTextosLocucion &t = v.Textos;
        p[0]->casilla(v.Activar, "Activar sistema &SAPI 5.1");
        p[0]->texto(v.Locutor, "Voz");
        p[0]->entero(v.Volumen, "Volumen", -10000, 10000);
        p[0]->entero(v.Velocidad, "Velocidad", -100, 100);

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
        red_ = new TPaginasRed(a, p[0], p[1], this);
    }
    {
        const auto p = pestanas(6, {"Circuito", "Sondrevo"});
        p[0]->entero(a.Carrera.CircuitoId, "Circuito", 0, 1 << 30);
        TAjustesSondrevo &s = a.Sondrevo;
        p[1]->casilla(s.Enabled, "Activar Sondrevo®");
        p[1]->entero(s.FPS, "F.P.S.", 1, 120);
        p[1]->casilla(s.ShowPath, "Mostrar trazada");
        p[1]->color(s.PathColor, "Color de la trazada");
        p[1]->casilla(s.Embedded, "Acoplado en la lista de vueltas");
    }
    {
        const auto p = pestanas(7, {"Starting Lights", "ScoreBoard"});
        PaginaPendiente(p[0]);
        PaginaPendiente(p[1]);
    }
    {
        TPaginaAjustes *p = pagina(8);
        TAjustesCarrera &c = a.Carrera;
        p->entero(c.MaxTurnoEquipos, "Duración de los turnos (0 para desactivar)", 0, 100000);
        p->hora(c.MargenTurnoEquipos, "Intervalo para cambio de piloto");
        p->hora(c.AvisoTurnoEquipos, "Tiempo para aviso de inicio de cambio de piloto");
        p->lista(c.PosicionVentanaTurno, "Posición del tiempo de turno en la ventana de cambios",
                 {"Inicio", "Mitad", "Fin"});
        p->texto(c.TurnoAviso, "Aviso de cambio");
        p->texto(c.TurnoInicio, "Inicio del cambio");
        p->texto(c.TurnoFin, "Fin del cambio");
    }
    PaginaPendiente(pagina(9));
}

}  // namespace timing
