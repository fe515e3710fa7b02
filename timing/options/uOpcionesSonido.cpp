// The options window's sound and speech pages: the alarms with their files, preview and defaults; the local speech
// switch, voice, rate and volume bars, the test text, and the announcement texts' defaults.

#include "PaginaAjustes.h"
#include "FileDialogs.h"
#include "Prompt.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uOpciones.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

namespace timing {

namespace {

using platform::Tr;

// One alarm row: box caption, controls' names, and what "Por defecto" gives (nullptr: the row keeps its values).
struct FilaAlarma {
    // All of these except titulo are object names for the row's controls; titulo is the visible
    // caption and is read as UTF-8.
    const char *caja, *titulo, *campo, *elegir, *reproducir;
    // These two are applied together: porDefecto becomes the tick and ficheroDefecto replaces the
    // file. An empty string therefore clears the file, as for "Lectura errónea", which ends up
    // unticked with no sound.
    bool porDefecto;
    const char *ficheroDefecto;
    // This flag, not the file pointer, decides whether the row keeps its values: SonidosPorDefecto
    // skips a row where it is false. Only the last row sets it so.
    bool cambiaConDefecto = true;
};

using platform::N_;
// A row's position is its alarm number, and row i edits Alarmas.alarmas[i], so the order must
// follow the ta constants. If NumeroAlarmas grew without a new row here, the extra entry would
// hold null names and a null caption.
const FilaAlarma FilasAlarma[NumeroAlarmas] = {
    {"ChkLecturaErronea", N_("Lectura errónea"), "ELecturaErronea", "SpeedButton1", "BPError", false, ""},
    {"ChkMeta", N_("Paso por meta"), "EMeta", "SpeedButton10", "BPMeta", true, "resources/count.wav"},
    {"ChkTiempoPersonal", N_("Mejor Tiempo Personal"), "ETiempoPersonal", "SpeedButton2", "BPTiempoPersonal", true,
     "resources/veloz.wav"},
    {"ChkFinPiloto", N_("Fin de Carrera Piloto"), "EFinPiloto", "SpeedButton3", "BPFinPiloto", false, ""},
    {"ChkMejorVuelta", N_("Mejor Vuelta"), "EMejorVuelta", "SpeedButton4", "BPMejorVuelta", true,
     "resources/best.wav"},
    {"ChkInicioCarrera", N_("Inicio de Carrera"), "EInicioCarrera", "SpeedButton5", "BPInicioCarrera", true,
     "resources/init.wav"},
    {"ChkFinCarrera", N_("Fin de Carrera"), "EFinCarrera", "SpeedButton6", "BPFinCarrera", true, "resources/init.wav"},
    {"ChkPrimerPuesto", N_("Primer Puesto"), "EPrimerPuesto", "SpeedButton7", "BPPrimerPuesto", true,
     "resources/bocina.wav"},
    {"ChkSemaforo", N_("Semaforo"), "ESemaforo", "SpeedButton8", "BPSemaforo", true, "resources/count.wav"},
    {"ChkSalidasLanzadas", N_("Salidas lanzadas"), "ESalidasLanzadas", "SpeedButton9", "BPSalidasLanzadas", true,
     "resources/prestartbeep.wav"},
    {"ChkPuenteVetra", N_("Alarma Puente Vetra"), "EPuenteVetra", "SpeedButton12", "BtnAlarmaPuenteVetra", true,
     "resources/ding.wav"},
    {"ChkRecordPista", N_("Record Circuito"), "ERecordPista", "SpeedButton14", "BtnRecordPista", true,
     "resources/RecordPista.wav"},
    {"ChkRecordPersonal", N_("Record personal"), "ERecordPersonal", "TntSpeedButton2", "BtnAlarmaRecordPersonal", true,
     "resources/personal.wav"},
    {"ChkCocheNoRegistrado", N_("Coche no registrado"), "ECocheNoRegistrado", "TntSpeedButton6", "BPCocheNoregistrado",
     true, "resources/alarma.wav"},
    {"ChkTiempoTerminado", N_("Tiempo terminado"), "ETiempoTerminado", "TntSpeedButton3", "TntSpeedButton7", false, ""},
    {"chkObjetivoVuelta", N_("Objetivo vuelta"), "EObjetivoVuelta", "TntSpeedButton9", "BtnAlarmaObjetivoVuelta", true,
     "resources/target.wav"},
    {"ChkLecturaDebil", N_("Lectura débil"), "ELecturaDebil", "TntSpeedButton17", "TntSpeedButton18", false, "",
     false},
};

// The text is used only when no icon is given, so the play buttons pass an empty text together
// with their icon.
QToolButton *BotonHerramienta(QWidget *padre, const char *nombre, const QString &texto, const QIcon &icono = {})
{
    auto *b = new QToolButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    if (icono.isNull())
        b->setText(texto);
    else
        b->setIcon(icono);
    return b;
}

// Speed label: the share of the bar from its top; volume label: the volume.
QString TextoVelocidad(int posicion) { return QStringLiteral("%1%").arg((10 - posicion) * 100 / 20); }
// Both bars hold inverted positions. Volume position 0 reads 100% and 30 reads 70%; speed position
// -10 reads 100%, 0 reads 50% and 7 reads (10 - 7) * 100 / 20 = 15%.
QString TextoVolumen(int posicion) { return QStringLiteral("%1%").arg(100 - posicion); }

// Alarms 0 to 10, 13 and 14 are on the first tab.
bool AlarmaEnPrimeraPestana(int alarma)
{
    return alarma <= taAlertaPuenteVetra || alarma == taCocheNoRegistrado || alarma == taTiempoTerminado;
}

}  // namespace

void TFrmOpciones::CrearPaginasSonidos(TPaginaAjustes *primera, TPaginaAjustes *segunda)
{
    // The slots below keep references into edicion_, so its contents may change while the window
    // lives, but the object itself must not be replaced.
    TAjustesAlarmas &a = edicion_->Alarmas;

    // "Vol.": 5000..10000; the players get position - 10000.
    auto *volumen = new QSlider(Qt::Horizontal, primera);
    volumen->setObjectName(QStringLiteral("SndVolumen"));
    // The range is set before valueChanged is connected. Raising the minimum moves a new slider
    // off its initial 0, and with the slot already in place that would overwrite the stored
    // volume.
    volumen->setRange(VolumenAlarmaMinimo, VolumenAlarmaMaximo);
    connect(volumen, &QSlider::valueChanged, this, [&a](int v) { a.volumen = v; });
    // The preview waits for the release of the handle; on valueChanged it would restart at every
    // step of a drag. Moves by keyboard store the volume without a preview.
    connect(volumen, &QSlider::sliderReleased, this, [this, &a] {
        // The unregistered-car sound previews the new volume when its box is ticked.
        if (sonidos_ && a[taCocheNoRegistrado].Enabled)
            sonidos_->Previsualizar(a[taCocheNoRegistrado].Sound, a.volumen);
    });
    primera->fila("Vol.", volumen, [volumen, &a] {
        const QSignalBlocker b(volumen);
        // Only the display is clamped. With signals blocked, a stored value below the range shows
        // at the minimum and stays as stored until the user moves the bar.
        volumen->setValue(qBound(VolumenAlarmaMinimo, a.volumen.valor, VolumenAlarmaMaximo));
    });

    for (int i = 0; i < NumeroAlarmas; ++i) {
        const FilaAlarma &f = FilasAlarma[i];
        TPaginaAjustes *hoja = AlarmaEnPrimeraPestana(i) ? primera : segunda;
        // The slots outlive this loop pass, but the reference names the array element itself, so
        // each row goes on editing its own alarm.
        TAjusteAlarma &alarma = a.alarmas[std::size_t(i)];
        auto *fila = new QWidget(hoja);
        auto *caja = new QCheckBox(fila);
        caja->setObjectName(QString::fromLatin1(f.caja));
        platform::Traducible(caja, QString::fromUtf8(f.titulo));
        caja->setMinimumWidth(180);
        auto *campo = new QLineEdit(fila);
        campo->setObjectName(QString::fromLatin1(f.campo));
        campo->setReadOnly(true);
        auto *elegir = BotonHerramienta(fila, f.elegir, QStringLiteral("..."));
        auto *reproducir =
            BotonHerramienta(fila, f.reproducir, {}, style()->standardIcon(QStyle::SP_MediaPlay));
        auto *h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(caja);
        h->addWidget(campo, 1);
        h->addWidget(elegir);
        h->addWidget(reproducir);
        if (i == taLecturaDebil)
            caja->setToolTip(Tr("Un nivel de detección bajo se ha detectado (ver configuración del cuentavueltas)"));

        // toggled also fires on setChecked, which is why the loader below blocks the box's signals
        // while it fills the row.
        connect(caja, &QCheckBox::toggled, this, [&alarma](bool on) { alarma.Enabled = on; });
        // The tooltip gives the whole path when it is wider than the field. The loader blocks only
        // the box, so this also runs when the page is filled.
        connect(campo, &QLineEdit::textChanged, campo, [campo](const QString &t) { campo->setToolTip(t); });
        connect(elegir, &QToolButton::clicked, this, [this, campo, &alarma] {
            const QString fichero =
                platform::OpenFileName(this, {}, {}, Tr("Ficheros de sonido") + QStringLiteral(" (*.wav)"));
            // A cancelled dialog returns an empty string, and the row then keeps its previous
            // file. The field is read-only, so the setting and the text are changed together here.
            if (!fichero.isEmpty()) {
                alarma.Sound = fichero;
                campo->setText(fichero);
            }
        });
        // Play buttons play even with the box unticked.
        connect(reproducir, &QToolButton::clicked, this, [this, &alarma, &a] {
            if (sonidos_)
                sonidos_->Previsualizar(alarma.Sound, a.volumen);
        });
        // Fills the row from the setting, both when the page is shown and after the defaults have
        // been applied.
        hoja->fila({}, fila, [caja, campo, &alarma] {
            const QSignalBlocker b(caja);
            caja->setChecked(alarma.Enabled);
            campo->setText(alarma.Sound.valor);
        });
    }

    auto *defecto = new QPushButton(primera);
    defecto->setObjectName(QStringLiteral("BtnDefaultSounds"));
    platform::Traducible(defecto, QStringLiteral("Por &defecto"));
    connect(defecto, &QPushButton::clicked, this, [this] { SonidosPorDefecto(); });
    primera->fila({}, defecto);
}

void TFrmOpciones::SonidosPorDefecto()
{
    // Any answer but yes leaves the settings untouched. On yes, ticks and files change but the
    // volume does not.
    if (!platform::AskYesNo(
            Tr("Se aplicarán los valores de fábrica para la configuración de sonidos. ¿Continuar?")))
        return;
    for (int i = 0; i < NumeroAlarmas; ++i) {
        const FilaAlarma &f = FilasAlarma[i];
        if (!f.cambiaConDefecto)
            continue;
        edicion_->Alarmas.alarmas[std::size_t(i)].Enabled = f.porDefecto;
        edicion_->Alarmas.alarmas[std::size_t(i)].Sound = QString::fromLatin1(f.ficheroDefecto);
    }
    // The loop changed only the edited settings; the controls pick up the new values here.
    MostrarTodo();
}

void TFrmOpciones::CrearPaginaVoz(TPaginaAjustes *p)
{
    // The voice settings hold bar positions, not engine values; the conversion takes place in
    // aplicar below.
    TAjustesVoz &v = edicion_->Voz;
    QCheckBox *local = p->casilla(v.Activar, "Activar sistema &SAPI 5.1");
    local->setObjectName(QStringLiteral("ChkSAPI51"));

    auto *voces = new QComboBox(p);
    voces->setObjectName(QStringLiteral("cbVoices"));
    auto *velocidad = new QSlider(Qt::Vertical, p);
    velocidad->setObjectName(QStringLiteral("TTSSpeed"));
    // Position -10 is the fastest and 10 the slowest, because the engine gets the negated value.
    velocidad->setRange(-10, 10);
    velocidad->setPageStep(4);
    // The bars' minimum is at the top: fastest and loudest up.
    velocidad->setInvertedAppearance(true);
    auto *volumen = new QSlider(Qt::Vertical, p);
    volumen->setObjectName(QStringLiteral("TTSVol"));
    volumen->setRange(0, 100);
    volumen->setPageStep(20);
    volumen->setInvertedAppearance(true);
    auto *lblSpeed = new QLabel(p);
    lblSpeed->setObjectName(QStringLiteral("lblSpeed"));
    auto *lblVol = new QLabel(p);
    lblVol->setObjectName(QStringLiteral("lblVol"));

    // The engine follows the voice and the bars at once, so the test text sounds as set.
    auto aplicar = [this, &v] {
        // Turns bar positions into engine values. A speed bar at -10, its top, gives rate 10, and
        // a volume position of 30 gives volume 70. The labels must use the same inversion.
        if (sonidos_)
            sonidos_->CambiarVoz(v.Locutor, -v.Velocidad.valor, 100 - v.Volumen.valor);
    };
    // activated is emitted only for a user's choice, so clearing and refilling the list does not
    // overwrite the chosen voice.
    connect(voces, &QComboBox::activated, this, [voces, &v, aplicar](int i) {
        if (i >= 0) {
            v.Locutor = voces->itemText(i);
            aplicar();
        }
    });
    p->fila("Voz", voces, [this, voces, &v] {
        const QSignalBlocker b(voces);
        // The loader runs each time the page is filled, so the old entries go first; otherwise the
        // voices would be listed twice.
        voces->clear();
        // The engine starts when the window is first shown, not while the program starts.
        if (sonidos_ && (voces->window()->isVisible() || sonidos_->VocesCargadas()))
            voces->addItems(sonidos_->Voces());
        // The match ignores case. If the stored voice is not in the list, or the list is still
        // empty, findText returns -1: the box shows no choice and v.Locutor keeps its value.
        voces->setCurrentIndex(voces->findText(v.Locutor.valor, Qt::MatchFixedString));
    });

    // Connects one bar to its setting and label and returns the row widget that holds both. The
    // parameter a is captured by reference and refers to the setting itself, so the slot stays
    // valid after this lambda returns.
    auto barra = [this, p, aplicar](QSlider *s, QLabel *l, AjusteEntero &a, QString (*texto)(int)) {
        connect(s, &QSlider::valueChanged, this, [this, l, &a, texto, aplicar](int pos) {
            // The position has to be stored first, because aplicar takes its values from the
            // settings and not from the slider.
            a = pos;
            l->setText(texto(pos));
            if (sonidos_) {
                // Any reading in progress is stopped before the engine gets its new values.
                sonidos_->DetenerLectura();
                aplicar();
            }
        });
        auto *fila = new QWidget(p);
        auto *h = new QHBoxLayout(fila);
        h->setContentsMargins(0, 0, 0, 0);
        h->addWidget(s);
        h->addWidget(l);
        h->addStretch();
        s->setMinimumHeight(90);
        return fila;
    };
    p->fila("Velocidad", barra(velocidad, lblSpeed, v.Velocidad, TextoVelocidad), [=, &v] {
        const QSignalBlocker b(velocidad);
        velocidad->setValue(qBound(-10, v.Velocidad.valor, 10));
        // The blocked signal does not update the label, so it is written here, from the slider's
        // clamped value. A stored speed of 15 shows the bar at 10 and the label at 0%, while the
        // setting stays 15.
        lblSpeed->setText(TextoVelocidad(velocidad->value()));
    });
    p->fila("Volumen", barra(volumen, lblVol, v.Volumen, TextoVolumen), [=, &v] {
        const QSignalBlocker b(volumen);
        // Clamps and labels as for the speed: a stored 130 puts the bar at 100 and the label at
        // 0%, and leaves the setting alone.
        volumen->setValue(qBound(0, v.Volumen.valor, 100));
        lblVol->setText(TextoVolumen(volumen->value()));
    });

    auto *prueba = new QPlainTextEdit(p);
    prueba->setObjectName(QStringLiteral("MemoTestTTS"));
    prueba->setMaximumHeight(60);
    p->fila("Texto de &Prueba", prueba);
    auto *oir = new QPushButton(p);
    oir->setObjectName(QStringLiteral("BtnTest"));
    platform::Traducible(oir, QStringLiteral("&Oir"));
    connect(oir, &QPushButton::clicked, this, [this, prueba] {
        const QString texto = prueba->toPlainText();
        // Without text or without a sound engine the button does nothing.
        if (texto.isEmpty() || !sonidos_)
            return;
        // Stops the previous reading first, so that repeated clicks do not pile up on one another.
        sonidos_->DetenerLectura();
        sonidos_->Leer(texto, 0, true);
    });
    p->fila({}, oir);

    // Voice, bars and test are usable only with local speech on.
    p->alMostrar([=, &v] {
        for (QWidget *w : std::initializer_list<QWidget *>{voces, velocidad, volumen, prueba, oir})
            w->setEnabled(v.Activar);
    });
    // Uses the signal's own value rather than v.Activar, so it does not matter whether the setting
    // has been stored by the time this slot runs.
    connect(local, &QCheckBox::toggled, this, [=](bool on) {
        for (QWidget *w : std::initializer_list<QWidget *>{voces, velocidad, volumen, prueba, oir})
            w->setEnabled(on);
    });
}

// Takes the object name from the caller so that more than one page can have such a button.
// Whichever is pressed, TextosPorDefecto resets the whole set of texts, not just those of its
// page.
void TFrmOpciones::BotonTextosPorDefecto(TPaginaAjustes *p, const char *nombre)
{
    auto *b = new QPushButton(p);
    b->setObjectName(QString::fromLatin1(nombre));
    platform::Traducible(b, QStringLiteral("Por &defecto"));
    connect(b, &QPushButton::clicked, this, [this] { TextosPorDefecto(); });
    p->fila({}, b);
}

void TFrmOpciones::TextosPorDefecto()
{
    if (!platform::AskYesNo(
            Tr("Se aplicarán los valores de fábrica para la configuración de avisos. ¿Continuar?")))
        return;
    TTextosLocucion &t = edicion_->Voz.Textos;
    // The list holds pointers because the assignment must reach the settings themselves and not
    // copies. Each text supplies its own default. The three turn texts live under Carrera, not
    // with the voice texts, and a new announcement keeps its old value on a reset unless it is
    // added here.
    for (AjusteTextoVoz *texto :
         {&t.Preparados, &t.Lanzada, &t.StopAndGo, &t.FinCarrera, &t.FinCoche, &t.AlarmaFin, &t.FinEntreno,
          &t.PasoPorMeta, &t.PistaAbierta, &t.TiempoEntrenamiento, &t.VueltaTiempoMinimo, &t.MejorVuelta,
          &t.MejorVueltaPersonal, &t.RecordPista, &t.RecordPersonal, &t.Primero, &t.EstimacionVueltas,
          &t.MejoraEstimacion, &t.MejoraResultado, &t.Diferencia, &edicion_->Carrera.TurnoAviso,
          &edicion_->Carrera.TurnoInicio, &edicion_->Carrera.TurnoFin})
        *texto = texto->porDefecto();
    // Fills the pages again, so that the text fields show the defaults just stored.
    MostrarTodo();
}

}  // namespace timing
