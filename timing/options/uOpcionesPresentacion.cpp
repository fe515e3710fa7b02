// The colour, monitor, presentation, lap-control, race-control and relay pages of the options window.

#include "PaginaAjustes.h"
#include "FileDialogs.h"
#include "Paths.h"
#include "ReglasOpciones.h"
#include "WidgetHelpers.h"
#include "uLVLog.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uOpciones.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSignalBlocker>

namespace timing {

namespace {

using platform::Tr;

// The monitor's columns: number (the box's tag), setting, caption, box name.
struct TColumnaMonitor {
    // Matched by AlternarDatoMonitor to find the column. It is not the array index: 17 is not
    // used, so the entry numbered 18 sits at index 16.
    int numero;
    // A pointer to member rather than a plain pointer, so one table row can be applied both to the
    // values being edited and to the values in force.
    AjusteBool TAjustesMonitor::*ajuste;
    const char *titulo;
    const char *nombre;
};
using platform::N_;
// The order here is the order on screen: CrearPaginaMonitor fills a grid nine boxes high from it,
// so moving an entry moves its box. AlternarDatoMonitor goes by the number and does not mind the
// order.
const TColumnaMonitor kColumnasMonitor[] = {
    {1, &TAjustesMonitor::Posicion, N_("Posición"), "ChkMonitorPosicion"},
    {2, &TAjustesMonitor::Numero, N_("Numero"), "ChkMonitorNumero"},
    {3, &TAjustesMonitor::Color, N_("Color"), "ChkMonitorColor"},
    {4, &TAjustesMonitor::Abreviado, N_("Abreviado"), "ChkMonitorAbreviado"},
    {5, &TAjustesMonitor::Bandera, N_("Bandera"), "ChkMonitorBandera"},
    {6, &TAjustesMonitor::Piloto, N_("Piloto"), "ChkMonitorPiloto"},
    {7, &TAjustesMonitor::Foto, N_("Fotografía"), "ChkMonitorFoto"},
    {8, &TAjustesMonitor::Vueltas, N_("Vueltas"), "ChkMonitorVueltas"},
    {9, &TAjustesMonitor::TiempoTotal, N_("Tiempo Total"), "ChkMonitorTotal"},
    {10, &TAjustesMonitor::Diferencia, N_("Diferencia con siguiente"), "ChkMonitorDiferencia"},
    {11, &TAjustesMonitor::Gap, N_("Diferencia con el primero"), "ChkMonitorGAP"},
    {12, &TAjustesMonitor::TiempoUltima, N_("Tiempo última vuelta"), "ChkMonitorUltima"},
    {13, &TAjustesMonitor::TiempoMejor, N_("Tiempo mejor vuelta"), "ChkMonitorMejor"},
    {14, &TAjustesMonitor::TiempoMedia, N_("Tiempo medio"), "ChkMonitorMedia"},
    {15, &TAjustesMonitor::Estimacion, N_("Estimación de vueltas"), "ChkMonitorEstimacion"},
    // 16 "Estimación tiempo" shares the estimate's setting: the settings file has one key for both.
    {16, &TAjustesMonitor::Estimacion, N_("Estimación tiempo"), "ChkMonitorEstimacionTiempo"},
    {18, &TAjustesMonitor::DesviacionStd, N_("Desviación Estándar"), "ChkMonitorDesviacionStd"},
    {19, &TAjustesMonitor::Consistencia, N_("Consistencia"), "ChkMonitorConsistencia"},
};

// The noise filter's row: its box, its field of milliseconds (digits only; not a number stores 1000) and the unit.
QWidget *FilaRuido(TPaginaAjustes *p, TAjustesCarrera &c)
{
    // The row adds itself to the page further down, so a caller may ignore the returned widget.
    auto *fila = new QWidget(p);
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    auto *casilla = new QCheckBox(fila);
    casilla->setObjectName(QStringLiteral("ChkCOntrolRuidoVUelta"));
    platform::Traducible(casilla, "Control ruido vueltas. Ignora detecciones inferiores a ");
    auto *campo = new QLineEdit(fila);
    campo->setObjectName(QStringLiteral("EMsRuidoVueltas"));
    campo->setMaximumWidth(90);
    platform::SoloNumeros(campo);
    auto *unidad = new QLabel(fila);
    platform::Traducible(unidad, "ms.");
    h->addWidget(casilla);
    h->addWidget(campo);
    h->addWidget(unidad);
    h->addStretch(1);
    // The handlers on this row keep references into the settings passed in, so that object has to
    // stay at the same address for as long as the widgets exist.
    QObject::connect(casilla, &QCheckBox::toggled, casilla, [&c](bool on) { c.ControlRuidoVuelta = on; });
    AjusteEntero &ms = c.ControlRuidoVueltaMs;
    // textChanged also fires when code sets the text, not only when the user types. That is why
    // the refill below has to block the field's signals.
    QObject::connect(campo, &QLineEdit::textChanged, campo,
                     [&ms](const QString &t) { ms = ValorCampo(ms.seccion, ms.clave, t, ms.valor); });
    p->fila({}, fila, [casilla, campo, &c] {
        // Without the blockers, refilling the row would run the two handlers above and write the
        // values just read back into the settings.
        const QSignalBlocker a(casilla), b(campo);
        casilla->setChecked(c.ControlRuidoVuelta.valor);
        campo->setText(QString::number(c.ControlRuidoVueltaMs.valor));
    });
    return fila;
}

}  // namespace

// ---- Presentation, transponder control and race control (tabs of "Opciones") ----

void TFrmOpciones::CrearPaginasPresentacion(TPaginaAjustes *p, TPaginaAjustes *t, TPaginaAjustes *r)
{
    // Both references point into the edited copy. The controls change that copy; the values in
    // force stay as they are unless a handler goes through modelo_.
    TAjustesPantalla &v = edicion_->Pantalla;
    TAjustesCarrera &c = edicion_->Carrera;
    p->casilla(v.MostrarEventos, "Mostrar todos los eventos de carrera")->setObjectName(QStringLiteral("ChkEventos"));
    QCheckBox *diferencias = p->casilla(v.MostrarDiferenciaTiempos, "Mostrar diferencias de tiempos en salida LeMans");
    diferencias->setObjectName(QStringLiteral("ChkVerDiferencias"));
    // clicked is emitted for the user's clicks but not for setChecked, so refilling the page
    // leaves the monitor alone. A real click changes the difference column at once, without
    // waiting for the rest of the options to be applied.
    connect(diferencias, &QCheckBox::clicked, this,
            [this](bool on) { modelo_.monitor().ActualizarColumnaDiferencia(on); });
    p->numero(v.TiempoGrupoGap, "Agrupación de pilotos (colores) por tiempo", "seg.")
        ->setObjectName(QStringLiteral("EGrupoGap"));
    p->grupo("Numeración");
    // Numbering: 1 number, 0 dorsal, 2 licence.
    auto *numeracion = new QButtonGroup(p);
    // The first element is both the button's id in the group and the value stored in
    // MostrarNumeracion, so the display order can differ from the numeric order.
    for (auto [modo, nombre, titulo] :
         {std::tuple{1, "rbNumero", N_("Número")}, std::tuple{0, "rbDorsal", N_("Dorsal")},
          std::tuple{2, "rbLicencia", N_("Licencia")}}) {
        auto *rb = new QRadioButton(p);
        rb->setObjectName(QString::fromLatin1(nombre));
        platform::Traducible(rb, titulo);
        numeracion->addButton(rb, modo);
        // Each button refreshes on its own. Qt ignores setChecked(false) on the checked button of
        // an exclusive group, so a change from 1 to 0 happens when rbDorsal is checked and the
        // group releases rbNumero. A stored value outside 0 to 2 leaves the earlier choice
        // showing.
        p->fila({}, rb, [rb, modo, &v] {
            const QSignalBlocker b(rb);
            rb->setChecked(v.MostrarNumeracion.valor == modo);
        });
    }
    // idClicked delivers the id given to addButton, so it is stored without conversion: clicking
    // "Licencia" stores 2.
    connect(numeracion, &QButtonGroup::idClicked, this, [&v](int modo) { v.MostrarNumeracion = modo; });
    p->casilla(v.CuentasAtras, "Cuenta atrás")->setObjectName(QStringLiteral("ChkCuentaAtras"));
    // This one belongs to the race settings, although it is shown on the presentation page.
    p->numero(c.TiempoBorradoEntrenamiento, "Tiempo  para eliminar coche de entrenamiento", "min.")
        ->setObjectName(QStringLiteral("ETiempoPausaEntreno"));
    p->numero(v.ConsolaMaxPilotos, "Máximo número de pilotos  en consola")
        ->setObjectName(QStringLiteral("EConsolaMaxRacers"));

    t->casilla(c.StartMinLapLastDetect, "Iniciar contador en última detección para mínimo vuelta")
        ->setObjectName(QStringLiteral("ChkStartMinLapLastDetect"));
    FilaRuido(t, c);
    t->casilla(c.IgnorarCochesNoRegistrados, "Ignorar transponders no registrados en carreras")
        ->setObjectName(QStringLiteral("ChkIgnorarNoRegistrados"));
    t->casilla(c.IgnorarConflicoFreq, "Ignorar conflictos de frecuencias")
        ->setObjectName(QStringLiteral("ChkIgnorarConflictos"));
    t->casilla(edicion_->General.EnviaClasiKOLGEST, "Enviar clasificación en tiempo real al gestor de campeonatos")
        ->setObjectName(QStringLiteral("ChkEnviaClasiKOLGEST"));
    t->numero(c.NumVueltasUltimaMedia, "Seguimiento de ritmo de carrera sobre las últimas", "vueltas")
        ->setObjectName(QStringLiteral("ENumVueltasUltimaMedia"));
    t->numero(c.NumPosicionIgnorarPrimreaDeteccion, "Ignorar primera detección tras la posición")
        ->setObjectName(QStringLiteral("ENumPosicionIgnorarPrimeraDeteccion"));
    t->nota("Línea de detección en mitad de la parrilla de salida");
    t->casilla(c.RegistrarCambioTranspondersCarreras,
               "Registrar cambios de transponders en la ficha del piloto durante las carreras")
        ->setObjectName(QStringLiteral("ChkRegistrarCambioTranspondersCarreras"));

    r->grupo("ENTRENAMIENTO");
    r->casilla(c.PracticaLemansContinua, "Reinicio automático de entrenamiento (solo en modo Le Mans)")
        ->setObjectName(QStringLiteral("ChkPracticaLemansContinua"));
    r->casilla(edicion_->Vueltas.GrabarVueltasEntrenamiento, "Registrar vueltas en base de datos")
        ->setObjectName(QStringLiteral("chkGuardaVueltasEntreno"));
    r->grupo("CARRERA DESATENDIDA");
    QCheckBox *siguiente =
        r->casilla(c.ChkTiempoSiguienteCarrera, "Lanzar automáticamente la siguiente carrera (solo en salida Lanzada)");
    siguiente->setObjectName(QStringLiteral("ChkTiempoSiguienteCarrera"));
    QLineEdit *pausa = r->numero(c.TiempoSiguienteCarrera, "Segundos de pausa entre carreras");
    pausa->setObjectName(QStringLiteral("ETiempoSiguienteCarrera"));
    // The number field sits inside a row widget together with its unit. Hiding that parent hides
    // both, and it is also the widget the form layout knows, so the caption has to be looked up
    // through it and not through the field.
    QWidget *filaPausa = pausa->parentWidget();
    QWidget *etiquetaPausa = nullptr;
    // The cast gives null if the page does not use a form layout; the caption then stays null,
    // which the code below checks for.
    if (auto *form = qobject_cast<QFormLayout *>(r->layout()))
        etiquetaPausa = form->labelForField(filaPausa);
    if (etiquetaPausa)
        etiquetaPausa->setObjectName(QStringLiteral("lTiempoSiguienteCarrera"));
    // Shared by the click handler and the page refresh, so both decide visibility in the same way.
    // It reads the stored setting and not the box.
    auto visibles = [filaPausa, etiquetaPausa, &c] {
        filaPausa->setVisible(c.ChkTiempoSiguienteCarrera.valor);
        if (etiquetaPausa)
            etiquetaPausa->setVisible(c.ChkTiempoSiguienteCarrera.valor);
    };
    // Unticked, the pause goes back to 0 whatever the field held.
    connect(siguiente, &QCheckBox::clicked, this, [pausa, visibles, &c](bool on) {
        if (!on) {
            // The text and the setting are both reset, so the field shows the same 0 that is
            // stored. Ticking the box again brings the row back with 0, not with the former pause.
            pausa->setText(QStringLiteral("0"));
            c.TiempoSiguienteCarrera = 0;
        }
        // Relies on the box's own handler having stored the new tick already, since visibles looks
        // at the setting and not at the on argument.
        visibles();
    });
    // Runs the same rule when the page is refilled; otherwise the row would keep the visibility of
    // the last click even after other settings were loaded.
    r->alMostrar(visibles);
}

// ---- Relays ----

void TFrmOpciones::CrearPaginaRelevos(TPaginaAjustes *p)
{
    TAjustesCarrera &c = edicion_->Carrera;
    p->grupo("Configuración");
    p->numero(c.MaxTurnoEquipos, "Duración de los turnos (0 para desactivar)", "min.")
        ->setObjectName(QStringLiteral("ETurnoMinutos"));
    p->hora(c.MargenTurnoEquipos, "Intervalo para cambio de piloto")->setObjectName(QStringLiteral("ETurnoCambio"));
    p->hora(c.AvisoTurnoEquipos, "Tiempo para aviso de inicio de cambio de piloto")
        ->setObjectName(QStringLiteral("ETurnoAviso"));
    auto *posicion = new QWidget(p);
    auto *h = new QHBoxLayout(posicion);
    h->setContentsMargins(0, 0, 0, 0);
    auto *grupo = new QButtonGroup(posicion);
    // The index in this array is the button id and the stored value: Inicio 0, Mitad 1, Fin 2.
    // Reordering the captions would change the meaning of values already saved.
    const char *posiciones[] = {N_("Inicio"), N_("Mitad"), N_("Fin")};
    for (int i = 0; i < 3; ++i) {
        auto *rb = new QRadioButton(posicion);
        platform::Traducible(rb, posiciones[i]);
        grupo->addButton(rb, i);
        h->addWidget(rb);
    }
    h->addStretch(1);
    posicion->setObjectName(QStringLiteral("rgRelayPosition"));
    connect(grupo, &QButtonGroup::idClicked, this, [&c](int i) { c.PosicionVentanaTurno = i; });
    // No signal blocker is needed here, because idClicked is not emitted by setChecked. button()
    // returns null for an id that is not in the group, so a stored value outside 0 to 2 leaves the
    // radios as they were.
    p->fila("Posición del tiempo de turno en la ventana de cambios", posicion, [grupo, &c] {
        if (QAbstractButton *b = grupo->button(c.PosicionVentanaTurno.valor))
            b->setChecked(true);
    });
    p->grupo("Lectura");
    p->texto(c.TurnoAviso, "Aviso de cambio")->setObjectName(QStringLiteral("ETTSTurnoAviso"));
    p->texto(c.TurnoInicio, "Inicio del cambio")->setObjectName(QStringLiteral("ETTSTurnoInicio"));
    p->texto(c.TurnoFin, "Fin del cambio")->setObjectName(QStringLiteral("ETTSTurnoFin"));
}

// ---- Monitor ----

void TFrmOpciones::CrearPaginaMonitor(TPaginaAjustes *p)
{
    TAjustesMonitor &m = edicion_->Monitor;
    auto *columnas = new QWidget(p);
    columnas->setObjectName(QStringLiteral("PanelOpcionesMonitor"));
    auto *rejilla = new QGridLayout(columnas);
    rejilla->setContentsMargins(0, 0, 0, 0);
    int i = 0;
    for (const TColumnaMonitor &col : kColumnasMonitor) {
        auto *caja = new QCheckBox(columnas);
        caja->setObjectName(QString::fromLatin1(col.nombre));
        caja->setProperty("columna", col.numero);
        platform::Traducible(caja, col.titulo);
        // Fills downwards, nine boxes to a grid column: i = 8 goes to row 8, column 0; i = 9
        // starts again at row 0, column 1. The 18 entries make two full columns.
        rejilla->addWidget(caja, i % 9, i / 9);
        ++i;
        // Resolves the table's member pointer to the actual setting in the edited copy. Columns 15
        // and 16 resolve to the same object. The lambdas below keep this reference, so the edited
        // settings must outlive the boxes.
        AjusteBool &ajuste = m.*(col.ajuste);
        // The setting is stored first because AplicarMonitorEditado reads the edited copy. The
        // refresh afterwards matters for columns 15 and 16: ticking one changes the setting behind
        // both, and the other box would go on showing the old state.
        connect(caja, &QCheckBox::clicked, this, [this, &ajuste](bool on) {
            ajuste = on;
            AplicarMonitorEditado();
            MostrarTodo();
        });
        // The blocker only guards the refill; the click handler above would not react to
        // setChecked in any case.
        p->alMostrar([caja, &ajuste] {
            const QSignalBlocker b(caja);
            caja->setChecked(ajuste.valor);
        });
    }
    p->grupo("Columnas");
    p->fila({}, columnas);
    QLineEdit *decimales = p->numero(m.MaxDecimales, "Dígitos decimales en tiempos");
    decimales->setObjectName(QStringLiteral("EMonitorNumDecimales"));
    // textEdited fires for typing but not for setText, so the monitor follows the user's
    // keystrokes and not the refills. The section, key and final 3 are the same as in
    // AplicarMonitorEditado, so the preview and the full apply give the same number of decimals.
    connect(decimales, &QLineEdit::textEdited, this, [this](const QString &t) {
        modelo_.monitor().AsignarDecimales(ValorCampo(QStringLiteral("MONITOR"), QStringLiteral("MaxDecimales"), t, 3));
    });

    QCheckBox *conLogo = p->casilla(m.MostrarLogo, "Logo");
    conLogo->setObjectName(QStringLiteral("ChkLogoMonitor"));
    QLineEdit *logo = p->texto(m.Logo, {});
    logo->setObjectName(QStringLiteral("ELogoMonitor"));
    auto *examinar = new QPushButton(QStringLiteral("..."), p);
    examinar->setObjectName(QStringLiteral("BtnBrowseLogo"));
    examinar->setFixedWidth(32);
    auto *imagen = new QLabel(p);
    imagen->setObjectName(QStringLiteral("imgLogo"));
    imagen->setFixedSize(160, 60);
    imagen->setAlignment(Qt::AlignCenter);
    p->fila({}, examinar);
    p->fila({}, imagen);
    connect(examinar, &QPushButton::clicked, this, [this, logo, &m] {
        // Qt separates patterns with spaces and filters with ";;". The first replace turns every
        // semicolon into a space, which makes each ";;" a double space; the second turns double
        // spaces back into ";;". So "(*.jpg;*.jpeg;*.bmp);;JPEG" becomes "(*.jpg *.jpeg
        // *.bmp);;JPEG". A filter name containing two spaces in a row would be split.
        const QString f = platform::OpenFileName(
            this, {}, logo->text(),
            QStringLiteral("All (*.jpg;*.jpeg;*.bmp);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;Bitmaps (*.bmp)")
                .replace(QLatin1Char(';'), QLatin1Char(' ')).replace(QStringLiteral("  "), QStringLiteral(";;")));
        // An empty name means the dialog was cancelled, so the current logo is kept.
        if (f.isEmpty())
            return;
        // Has to be stored before AplicarLogoMonitor, which takes the path from the edited
        // settings. If the logo box is unticked the path is kept but no picture is shown.
        m.Logo = f;
        logo->setText(f);
        AplicarLogoMonitor();
    });
    // Refilling the page therefore also sends the edited logo to the public monitor, not just to
    // the small preview.
    p->alMostrar([this] { AplicarLogoMonitor(); });
    p->texto(m.TamanoLetra, "Tamaño de letra (0=auto)")->setObjectName(QStringLiteral("EMonitorTamanoLetra"));
    p->casilla(edicion_->Pantalla.SemaforoSalida, "Mostrar semáforo de salida")
        ->setObjectName(QStringLiteral("ChkSemaforoSalida"));
    p->casilla(m.FullScreen2, "Monitor del público a pantalla completa en monitor")
        ->setObjectName(QStringLiteral("ChkMonitorFullScreen"));
    auto *pantalla = new QComboBox(p);
    pantalla->setObjectName(QStringLiteral("CBMonitor2"));
    // Stores the item's text, not its index: the second entry is saved as "2". With no selection
    // (index -1) it stores an empty string. The signal also fires for changes made by code, which
    // LlenarMonitores both guards against and makes use of.
    connect(pantalla, &QComboBox::currentIndexChanged, this,
            [pantalla, &m](int i) { m.Screen2 = i < 0 ? QString() : pantalla->itemText(i); });
    p->fila("Monitor", pantalla);
    for (auto [ajuste, titulo, nombre] :
         {std::tuple{&m.TopQualifyPractice, N_("Mostrar Top vueltas rápidas"), "ChkMostrarTopQPractice"},
          std::tuple{&m.TopQualify, N_("Mostrar Top Qualify"), "ChkMostrarTopQualify"}}) {
        QCheckBox *caja = p->casilla(*ajuste, titulo);
        caja->setObjectName(QString::fromLatin1(nombre));
        // These two boxes take effect on the monitor at the click, without the "Aplicar" button.
        connect(caja, &QCheckBox::clicked, this, [this] { AplicarMonitorEditado(); });
    }
    // Kept for the settings file, not shown.
    p->casilla(m.ActivarPaginacion, "Activar presentación de vueltas ")->hide();
    QLineEdit *pausa = p->texto(m.PausaMonitorPilotos, "Tiempo entre páginas (seg.)");
    pausa->hide();
    // Here the line edit is itself the form's field, so the caption is found directly from it,
    // unlike the pause between races, which sits in a row widget.
    if (auto *form = qobject_cast<QFormLayout *>(p->layout()); form && form->labelForField(pausa))
        form->labelForField(pausa)->hide();
    QCheckBox *mostrar = p->casilla(m.Mostrar, "Mostrar monitor del público");
    mostrar->hide();
    auto *aplicar = new QPushButton(p);
    aplicar->setObjectName(QStringLiteral("BtnAplicarMonitor"));
    platform::Traducible(aplicar, "Ap&licar");
    p->fila({}, aplicar);
    // The lambda is needed: clicked carries a bool, and a direct connection would pass it as
    // editados. For a plain button it is false, so the values in force would be applied instead of
    // the edited ones.
    connect(aplicar, &QPushButton::clicked, this, [this] { AplicarMonitorEditado(); });
}

void TFrmOpciones::AplicarMonitorEditado(bool editados)
{
    // With editados true the monitor previews the unsaved edits; with false it gets the values in
    // force again, which undoes a preview.
    const TAjustesMonitor &m = editados ? edicion_->Monitor : modelo_.Valores().Monitor;
    IMonitorAjustes &monitor = modelo_.monitor();
    modelo_.ventana().ActualizarTopQ();
    monitor.AplicarColumnas(m);
    // With the logo off, the path is sent empty, even though the setting keeps the file for when
    // the box is ticked again.
    monitor.AplicarLogoMonitor(m.MostrarLogo.valor, m.MostrarLogo.valor ? m.Logo.valor : QString());
    monitor.AsignarDecimales(ValorCampo(QStringLiteral("MONITOR"), QStringLiteral("MaxDecimales"), m.MaxDecimales, 3));
    monitor.AplicarColores(m.Colores);
}

void TFrmOpciones::AplicarLogoMonitor()
{
    // Works on the edited copy only; it has no counterpart to the editados switch of
    // AplicarMonitorEditado.
    const TAjustesMonitor &m = edicion_->Monitor;
    const QString fichero = m.MostrarLogo.valor ? m.Logo.valor : QString();
    modelo_.monitor().AplicarLogoMonitor(m.MostrarLogo.valor, fichero);
    // The label is searched for by name, so the monitor is still updated if the page with the
    // preview does not exist.
    if (auto *imagen = findChild<QLabel *>(QStringLiteral("imgLogo"))) {
        // A stored path may be relative, and is resolved against the program's folder. A missing
        // or unreadable picture gives a null pixmap, which clears the preview. Otherwise it is
        // fitted into the 160 by 60 label with its proportions kept: a 320 by 60 picture is drawn
        // at 160 by 30.
        const QPixmap px(platform::ResolveStoredPath(fichero, QCoreApplication::applicationDirPath()));
        imagen->setPixmap(px.isNull() ? QPixmap()
                                      : px.scaled(imagen->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
}

void TFrmOpciones::AlternarDatoMonitor(int columna)
{
    // A number that is not in the table, such as 17, ends the loop without changing anything.
    // Number 16 flips the setting it shares with 15, so both change together.
    for (const TColumnaMonitor &col : kColumnasMonitor) {
        if (col.numero != columna)
            continue;
        // An action of the monitor window: in force at once, and in the values being edited.
        AjusteBool &enVigor = modelo_.Valores().Monitor.*(col.ajuste);
        // Only the value in force is negated, and the result is then copied to the edited one.
        // Negating each separately would keep them apart if the user had an unapplied change: with
        // true in force and false in edition, both end up false.
        enVigor = !enVigor.valor;
        (edicion_->Monitor.*(col.ajuste)) = enVigor.valor;
        MostrarTodo();
        modelo_.ventana().ActualizarTopQ();
        // Sends the values in force, not the edited ones, so pending changes to other columns are
        // not applied by this action.
        modelo_.monitor().AplicarColumnas(modelo_.Valores().Monitor);
        return;
    }
}

void TFrmOpciones::LlenarMonitores()
{
    auto *lista = findChild<QComboBox *>(QStringLiteral("CBMonitor2"));
    if (!lista)
        return;
    // NumeroPantallas, when set, replaces Qt's own screen count. The result is never below 1, so
    // the list has at least one entry.
    const int n = std::max(1, NumeroPantallas ? NumeroPantallas() : int(QGuiApplication::screens().size()));
    // Copied before the list is touched, because the index changes further down run the combo's
    // handler, which overwrites Screen2.
    const QString elegida = edicion_->Monitor.Screen2.valor;
    {
        // clear() and the first addItem both change the current index. Unblocked, the handler
        // would store an empty string and then "1" over the user's choice.
        const QSignalBlocker b(lista);
        lista->clear();
        for (int i = 1; i <= n; ++i)
            lista->addItem(QString::number(i));
    }
    const int i = lista->findText(elegida);
    // Filling the list has already selected index 0, and selecting it again would emit nothing.
    // Going through -1 guarantees a change, so the handler stores what is finally shown. Example:
    // with "3" saved and two screens, findText gives -1, entry 0 is selected and Screen2 becomes
    // "1".
    lista->setCurrentIndex(-1);
    lista->setCurrentIndex(i < 0 ? 0 : i);
    // With a single screen there is nothing to choose, so the list and the full-screen box are
    // disabled; their settings are still kept.
    lista->setEnabled(n > 1);
    if (auto *caja = findChild<QCheckBox *>(QStringLiteral("ChkMonitorFullScreen")))
        caja->setEnabled(n > 1);
}

// ---- Colours ----

void TFrmOpciones::CrearPaginasColores(TPaginaAjustes *principal, TPaginaAjustes *secundario)
{
    TAjustesColores &c = edicion_->Colores;
    TPaginaAjustes *p = principal;
    p->grupo("General");
    QPushButton *fondo = p->color(c.Fondo, "Fondo");
    fondo->setObjectName(QStringLiteral("EFondo"));
    // Runs after the button's own handler has taken the chosen colour.
    connect(fondo, &QPushButton::clicked, this, [&c] {
        Log(QStringLiteral("COLOR: Luminosity:%1").arg(Luminosidad240(platform::ColorToRGB(c.Fondo.valor))), 6);
    });
    p->color(c.Texto, "Texto")->setObjectName(QStringLiteral("ETexto"));
    p->grupo("Clasificación");
    p->color(c.VueltaRapida, "Vuelta Rápida")->setObjectName(QStringLiteral("EVueltaRapida"));
    p->color(c.PrimerPuesto, "Primera posición")->setObjectName(QStringLiteral("EPrimero"));
    p->color(c.ListaPilotos, "Posiciones")->setObjectName(QStringLiteral("EPosicion"));
    p->grupo("Crono");
    p->color(c.CronoActivo, "Activo")->setObjectName(QStringLiteral("EActivo"));
    p->color(c.CronoPausa, "Pausa")->setObjectName(QStringLiteral("EPausa"));
    p->color(c.CronoDetenido, "Detenido")->setObjectName(QStringLiteral("EDetenido"));
    p->casilla(c.ModoNocturno, "Modo Nocturno")->setObjectName(QStringLiteral("ChkModoNocturno"));
    auto *aplicar = new QPushButton(p);
    aplicar->setObjectName(QStringLiteral("BtnAplicarColores"));
    platform::Traducible(aplicar, "&Aplicar");
    p->fila({}, aplicar);
    connect(aplicar, &QPushButton::clicked, this, &TFrmOpciones::AplicarColores);

    // The second page edits the colours of the public monitor, which live in the monitor settings
    // and not in the general colours used above.
    TColoresMonitor &m = edicion_->Monitor.Colores;
    TPaginaAjustes *s = secundario;
    // MostrarColoresMonitor2 finds the page by this name. If the two differ, the presets still
    // change the colours but the buttons are not refreshed.
    s->setObjectName(QStringLiteral("PaginaMonitor2"));
    // Adds a colour button whose click also previews on the monitor. It relies on the page's own
    // handler, connected first, having stored the chosen colour by the time AplicarMonitorEditado
    // reads it.
    auto color = [this, s](AjusteColor &a, const char *titulo, const char *nombre) {
        QPushButton *b = s->color(a, titulo);
        b->setObjectName(QString::fromLatin1(nombre));
        connect(b, &QPushButton::clicked, this, [this] { AplicarMonitorEditado(); });
        return b;
    };
    // Group heading (or none), colour, caption, field name.
    const std::tuple<const char *, AjusteColor *, const char *, const char *> colores[] = {
        {N_("Cabecera"), &m.CabeceraFondo, N_("Fondo"), "EMonitor2CabeceraFondo"},
        {nullptr, &m.CabeceraTexto, N_("Texto"), "EMonitor2CabeceraTexto"},
        {N_("Listado"), &m.Texto, N_("Texto"), "EMonitor2ColorTexto"},
        {nullptr, &m.Texto2, N_("Texto 2"), "EMonitor2ColorTexto2"},
        {nullptr, &m.Sombra, N_("Sombra"), "EMonitor2ColorSombra"},
        {N_("Finalizado"), &m.FinalizadoFondo, N_("Fondo"), "EMonito2ColorFondoFinalizado"},
        {nullptr, &m.FinalizadoTexto, N_("Texto"), "EMonitor2ColorLetraFinalizado"},
        {N_("Detenido"), &m.DetenidoFondo, N_("Fondo"), "EMonitor2ColorFondoStop"},
        {nullptr, &m.DetenidoTexto, N_("Texto"), "EMonitor2ColorTextoStop"},
    };
    // An entry without a heading stays in the group opened before it, so the order of the table
    // matters: CabeceraTexto belongs under "Cabecera" only because it follows CabeceraFondo.
    for (const auto &[grupo, ajuste, titulo, nombre] : colores) {
        if (grupo)
            s->grupo(grupo);
        color(*ajuste, titulo, nombre);
    }

    s->grupo("Fondo");
    auto *porDefecto = new QRadioButton(s);
    auto *conFichero = new QRadioButton(s);
    auto *conColor = new QRadioButton(s);
    porDefecto->setObjectName(QStringLiteral("chkMonitor2FondoDefault"));
    conFichero->setObjectName(QStringLiteral("ChkMonitor2FicheroFondo"));
    conColor->setObjectName(QStringLiteral("chkMonitor2ColorFondo"));
    platform::Traducible(porDefecto, "Por defecto (degradado azul)");
    platform::Traducible(conFichero, "Fichero");
    platform::Traducible(conColor, "Color");
    // An explicit group is needed because conFichero is moved into a row widget of its own. Radio
    // buttons exclude each other by default only among children of the same parent.
    auto *radios = new QButtonGroup(s);
    for (QRadioButton *rb : {porDefecto, conFichero, conColor})
        radios->addButton(rb);
    auto *fichero = new QLineEdit(s);
    fichero->setObjectName(QStringLiteral("EMonitor2Fichero"));
    // Read-only, so the text comes from the file dialog, from the stored setting or from the two
    // other radios, and no typing handler is needed.
    fichero->setReadOnly(true);
    auto *elegir = new QPushButton(QStringLiteral("..."), s);
    elegir->setObjectName(QStringLiteral("BMonitor2Fichero"));
    elegir->setFixedWidth(32);
    s->fila({}, porDefecto);
    auto *filaFichero = new QWidget(s);
    auto *h = new QHBoxLayout(filaFichero);
    h->setContentsMargins(0, 0, 0, 0);
    conFichero->setParent(filaFichero);
    fichero->setParent(filaFichero);
    elegir->setParent(filaFichero);
    h->addWidget(conFichero);
    h->addWidget(fichero, 1);
    h->addWidget(elegir);
    s->fila({}, filaFichero);
    s->fila({}, conColor);
    QPushButton *fondoColor = color(m.Fondo, "Color", "EMonitor2FondoColor");

    auto habilitarFichero = [fichero, elegir](bool on) {
        fichero->setEnabled(on);
        elegir->setEnabled(on);
    };
    // Only enables the file controls. FicheroFondo keeps its earlier value until a file is picked,
    // so a refresh before that goes back to the radio matching the stored value.
    connect(conFichero, &QRadioButton::clicked, this, [habilitarFichero] { habilitarFichero(true); });
    connect(conColor, &QRadioButton::clicked, this, [this, habilitarFichero, fichero, fondoColor, &m] {
        habilitarFichero(false);
        fondoColor->setEnabled(true);
        fichero->clear();
        // One string holds the whole choice: empty means the plain colour, "default" the gradient,
        // and anything else is the path of a picture. It must be set before AplicarMonitorEditado
        // reads it.
        m.FicheroFondo = QString();
        AplicarMonitorEditado();
    });
    connect(porDefecto, &QRadioButton::clicked, this, [this, habilitarFichero, fichero, &m] {
        habilitarFichero(false);
        fichero->setText(QStringLiteral("default"));
        m.FicheroFondo = QStringLiteral("default");
        AplicarMonitorEditado();
    });
    connect(elegir, &QPushButton::clicked, this, [this, fichero, &m] {
        const QString f = platform::OpenFileName(this, {}, fichero->text(),
                                                 QStringLiteral("Images (*.jpg *.jpeg *.bmp *.png)"));
        // Cancelling the dialog leaves both the field and the stored background untouched.
        if (f.isEmpty())
            return;
        fichero->setText(f);
        m.FicheroFondo = f;
        AplicarMonitorEditado();
    });
    s->alMostrar([porDefecto, conFichero, conColor, fichero, habilitarFichero, &m] {
        const QSignalBlocker b(fichero);
        fichero->setText(m.FicheroFondo.valor);
        // The radio is worked out from the stored string. setChecked does not emit clicked, so
        // showing the page neither rewrites the setting nor touches the monitor.
        switch (FondoMonitor(m.FicheroFondo.valor)) {
        case TFondoMonitor::PorDefecto: porDefecto->setChecked(true); break;
        case TFondoMonitor::Fichero: conFichero->setChecked(true); break;
        case TFondoMonitor::Color: conColor->setChecked(true); break;
        }
        // Has to follow the switch, since it reads the radio that was just set.
        habilitarFichero(conFichero->isChecked());
    });

    auto *blancoNegro = new QPushButton(s);
    blancoNegro->setObjectName(QStringLiteral("BMonitor2BlancoNegro"));
    platform::Traducible(blancoNegro, "Blanco y negro");
    auto *restablecer = new QPushButton(s);
    restablecer->setObjectName(QStringLiteral("TntSpeedButton11"));
    platform::Traducible(restablecer, "Restablecer");
    auto *presets = new QWidget(s);
    auto *hp = new QHBoxLayout(presets);
    hp->setContentsMargins(0, 0, 0, 0);
    blancoNegro->setParent(presets);
    restablecer->setParent(presets);
    hp->addWidget(blancoNegro);
    hp->addWidget(restablecer);
    hp->addStretch(1);
    s->fila({}, presets);
    // The presets change colours only: the background radio stays as it was unless the picture changed.
    connect(blancoNegro, &QPushButton::clicked, this, [this, &m] {
        // The preset rewrites the edited colours in place. The page is then refilled so the
        // buttons show them, and last the monitor receives them.
        ColoresMonitorBlancoNegro(m);
        MostrarColoresMonitor2();
        AplicarMonitorEditado();
    });
    connect(restablecer, &QPushButton::clicked, this, [this, &m] {
        ColoresMonitorRestablecer(m);
        MostrarColoresMonitor2();
        AplicarMonitorEditado();
    });
}

void TFrmOpciones::MostrarColoresMonitor2()
{
    // Refills just this page from the edited settings; if the page has not been created, nothing
    // happens.
    if (auto *s = findChild<TPaginaAjustes *>(QStringLiteral("PaginaMonitor2")))
        s->Mostrar();
}

void TFrmOpciones::AplicarColores()
{
    const TAjustesColores &c = edicion_->Colores;
    // The title background is not a setting of its own: it is derived from the edited background
    // and text colours, so it follows whenever either is changed and applied.
    const TColoresDerivados d = ColoresDerivados(c.Fondo, c.Texto);
    const QColor texto = platform::ToQColor(platform::ColorToRGB(c.Texto));
    const QColor titulo = platform::ToQColor(d.titulo);
    // Only the title panel of this window is restyled here, as a sample of the edited colours; the
    // values in force are not written. name() gives the #rrggbb form that style sheets accept.
    PanelTituloOpcion->setStyleSheet(QStringLiteral("font-weight: bold; padding: 4px; background-color: %1; color: %2")
                                         .arg(titulo.name(), texto.name()));
}

}  // namespace timing
