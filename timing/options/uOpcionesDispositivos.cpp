// The lap-counter device pages of the options window: U-Sec gauges, Vetra transponder and clock tools, Mini Race
// Challenge identity and light test, slot lanes' port, pins and track power. The tools act on the race window's
// lap-counter objects on the UI thread; a tool whose interface is off is disabled.

#include "InterfacesContador.h"
#include "PaginaAjustes.h"
#include "PotenciaSlot.h"
#include "Prompt.h"
#include "ReglasOpciones.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uOpciones.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QPolygonF>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>

#include <algorithm>

namespace timing {

namespace {

using F = TFamiliaContador;
using platform::Tr;

// The slot pin fields in page order, by connector pin.
constexpr std::array<std::pair<const char *, int>, 8> kCamposPin{{{"slot13", 13}, {"Slot12", 12}, {"Slot11", 11},
                                                                   {"Slot10", 10}, {"Slot16", 16}, {"Slot15", 15},
                                                                   {"Slot14", 14}, {"Slot1", 1}}};

// The 25-pin connector seen from the front, the lane pins in green, with the mode's name: the pictures
// `ImageLPTSPP` and `ImageLPTECP`.
QPixmap DibujoConector(const QString &modo)
{
    // Pins 1 to 13 make the upper row and 14 to 25 the lower one, shifted half a pitch to the
    // right. At 20 pixels a pin, pin 13 lands at x = 30 + 12 * 20 = 270 and pin 25 at x = 40 + 11
    // * 20 = 260, so both rows stay inside the grey body drawn from 10 to 290. A change of width
    // or pitch has to keep that fit.
    constexpr int ancho = 300, alto = 96, paso = 20, radio = 6;
    QPixmap imagen(ancho, alto);
    imagen.fill(Qt::transparent);
    QPainter pintor(&imagen);
    pintor.setRenderHint(QPainter::Antialiasing);
    const QPolygonF cuerpo{{10, 24}, {ancho - 10, 24}, {ancho - 30, 84}, {30, 84}};
    pintor.setPen(QPen(Qt::darkGray, 2));
    pintor.setBrush(QColor(0xD8, 0xD8, 0xD8));
    pintor.drawPolygon(cuerpo);
    // The green pins come from the same table as the edit fields, so picture and fields cannot
    // disagree: pins 1 and 10 to 16 are green, the rest white.
    auto esCarril = [](int pin) {
        return std::any_of(kCamposPin.begin(), kCamposPin.end(), [pin](const auto &c) { return c.second == pin; });
    };
    for (int pin = 1; pin <= 25; ++pin) {
        const bool arriba = pin <= 13;
        const double x = arriba ? 30 + (pin - 1) * paso : 40 + (pin - 14) * paso;
        const double y = arriba ? 42 : 66;
        pintor.setPen(QPen(Qt::black, 1));
        pintor.setBrush(esCarril(pin) ? QColor(0x20, 0xB0, 0x20) : QColor(Qt::white));
        pintor.drawEllipse(QPointF(x, y), radio, radio);
    }
    QFont f = pintor.font();
    f.setBold(true);
    pintor.setFont(f);
    pintor.drawText(QRectF(0, 0, ancho, 20), Qt::AlignCenter, modo);
    return imagen;
}

// Turns a connector pin number into its position in the detector's NumerosPin, which is also the
// order of pinesEdicion_. A pin that is not there gives -1. The callers index with the result
// directly, so each pin put in kCamposPin must also be in NumerosPin.
int IndicePin(int numeroPin)
{
    for (std::size_t i = 0; i < TSlotThreadDetector::NumerosPin.size(); ++i)
        if (TSlotThreadDetector::NumerosPin[i] == numeroPin)
            return int(i);
    return -1;
}

// The object name is more than a label: HabilitarHerramientas finds the buttons by it, so a name
// changed here has to change there too. The text goes through Traducible instead of setText so
// that it is translated.
QPushButton *Boton(QWidget *padre, const char *nombre, const char *texto)
{
    auto *b = new QPushButton(padre);
    b->setObjectName(QString::fromLatin1(nombre));
    platform::Traducible(b, texto);
    return b;
}

// The user can select and copy the text but not edit it. The program fills the field later,
// finding it by its object name.
QLineEdit *CampoLectura(QWidget *padre, const char *nombre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setReadOnly(true);
    return e;
}

// A row of widgets, left aligned.
QWidget *Fila(QWidget *padre, std::initializer_list<QWidget *> widgets)
{
    auto *fila = new QWidget(padre);
    auto *h = new QHBoxLayout(fila);
    h->setContentsMargins(0, 0, 0, 0);
    // The widgets arrive with the page as parent and are moved into the row, which owns them from
    // then on. The stretch added after them takes the spare width and so keeps them to the left.
    for (QWidget *w : widgets) {
        w->setParent(fila);
        h->addWidget(w);
    }
    h->addStretch(1);
    return fila;
}

// The label a form row shows for its field.
QWidget *EtiquetaDe(QWidget *campo)
{
    // The field may sit inside a row widget made by Fila, and then the form knows only the row. So
    // the search climbs from the field through its parents, asking at each step whether the
    // parent's layout is a form with a label for that widget. It ends with null when no form on
    // the way has one.
    for (QWidget *w = campo; w && w->parentWidget(); w = w->parentWidget())
        if (auto *form = qobject_cast<QFormLayout *>(w->parentWidget()->layout()))
            if (QWidget *l = form->labelForField(w))
                return l;
    return nullptr;
}

}  // namespace

// Reads the switch from the model's values, not from the copy being edited, so ticking a family's
// box does not by itself enable its tools. A true result also means that contadores_ is not null,
// and the tool methods rely on that when they use the decoders after this check.
bool TFrmOpciones::HerramientaActiva(TFamiliaContador f) const
{
    return contadores_ && modelo_.Valores().Contadores.Activar(f).valor;
}

void TFrmOpciones::HabilitarHerramientas()
{
    // A name that is not found is skipped, so this may run before the pages exist.
    auto habilitar = [this](const char *nombre, bool on) {
        if (auto *w = findChild<QWidget *>(QString::fromLatin1(nombre)))
            w->setEnabled(on);
    };
    const bool vetra = HerramientaActiva(F::Vetra);
    habilitar("BLecturaVetra", vetra);
    habilitar("BEscrituraVetra", vetra);
    habilitar("BtnMRCTestLights", HerramientaActiva(F::MRC));
    // Two sources on purpose: the interface must be on in the model's values, while the S&G switch
    // is read from the edited copy, so the two power buttons follow that box as soon as it is
    // clicked.
    const bool potencia = HerramientaActiva(F::Slot) && edicion_->Contadores.Slot.ActivarSG.valor;
    habilitar("BtnSlotActivarPistas", potencia);
    habilitar("BtnSlotDesactivarpistas", potencia);
    // The restart button depends on the Vetra interface and on the stopwatch box together, so its
    // state is worked out in one place.
    HabilitarAlertaPuente();
}

// ---- U-Sec RcTimer ----

void TFrmOpciones::PaginaUlvo(TPaginaAjustes *p)
{
    TAjustesContadores &c = edicion_->Contadores;
    cajaContador(p, F::Ulvo, "Activar sistema");
    p->texto(c.Ulvo.Puerto, "Puerto");
    conexion(p, F::Ulvo);
    auto *bateria = new QProgressBar(p);
    bateria->setObjectName(QStringLiteral("NivelBateriaUlvo"));
    // The bar takes the reading as it comes, without scaling; the volts appear only as text beside
    // it. QProgressBar ignores a value outside its range, so a reading above 1023 would leave the
    // bar where it was.
    bateria->setRange(0, 1023);
    bateria->setValue(0);
    bateria->setTextVisible(false);
    // This text stands until the first readable battery value arrives.
    auto *voltios = new QLabel(SinVoltiosUlvo, p);
    voltios->setObjectName(QStringLiteral("lVoltiosUlvo"));
    p->fila("Batería", Fila(p, {bateria, voltios}));
    auto *sensor = new QProgressBar(p);
    sensor->setObjectName(QStringLiteral("NivelSensorUlvo"));
    sensor->setRange(0, 1023);
    sensor->setValue(0);
    sensor->setTextVisible(false);
    p->fila("Sensor", sensor);
}

// Bar and label are set from one parsed number, so they always agree. A text that LecturaUlvo
// cannot read changes neither, and the last good reading stays on screen.
void TFrmOpciones::MostrarBateriaUlvo(const QString &texto)
{
    const std::optional<int> v = LecturaUlvo(texto);
    if (!v)
        return;
    if (auto *g = findChild<QProgressBar *>(QStringLiteral("NivelBateriaUlvo")))
        g->setValue(*v);
    if (auto *l = findChild<QLabel *>(QStringLiteral("lVoltiosUlvo")))
        l->setText(TextoVoltiosUlvo(*v));
}

// Follows the battery's rule: an unreadable text leaves the last level showing, and nothing
// happens while the page has no such bar.
void TFrmOpciones::MostrarNivelSensorUlvo(const QString &texto)
{
    const std::optional<int> v = LecturaUlvo(texto);
    if (auto *g = findChild<QProgressBar *>(QStringLiteral("NivelSensorUlvo")); g && v)
        g->setValue(*v);
}

// ---- Vetra ----

void TFrmOpciones::PaginaVetra(TPaginaAjustes *p)
{
    TAjustesContadores &c = edicion_->Contadores;
    cajaContador(p, F::Vetra, "Activar sistema Vetra");
    p->texto(c.Vetra.Comm, "Puerto");
    conexion(p, F::Vetra, QStringLiteral("&Probar"));

    p->grupo("Lectura de Transponder");
    p->nota("Coloque el transponder bajo el puente y pulse \"Leer\"");
    QPushButton *leer = Boton(p, "BLecturaVetra", "&Leer");
    // Button and field become children of the row, not of the page. The click handlers still find
    // them by name because findChild searches the whole tree below the window.
    p->fila({}, Fila(p, {leer, CampoLectura(p, "ELecturaVetra")}));
    connect(leer, &QPushButton::clicked, this, &TFrmOpciones::BLecturaVetraClick);

    p->grupo("Grabación de Transponder");
    p->nota("Coloque el transponder bajo el puente y pulse \"Escribir\"");
    auto *escritura = new QLineEdit(p);
    escritura->setObjectName(QStringLiteral("EEscrituraVetra"));
    escritura->setMaximumWidth(90);
    QPushButton *escribir = Boton(p, "BEscrituraVetra", "&Escribir");
    p->fila({}, Fila(p, {escribir, escritura}));
    connect(escribir, &QPushButton::clicked, this, &TFrmOpciones::BEscrituraVetraClick);

    p->grupo("Cronómetro de carrera");
    QCheckBox *crono = p->casilla(c.Vetra.UsarCrono, "Usar cronómetro de Vetra ");
    crono->setObjectName(QStringLiteral("ChkCronoVetra"));
    p->numero(c.Vetra.AlertaPuente, "Minutos para alerta de reajuste")->setObjectName(QStringLiteral("EAlertaPuente"));
    p->casilla(c.Vetra.AutoReset, "Reiniciar Vetra automáticamente")->setObjectName(QStringLiteral("ChkVetraAutoReset"));
    QPushButton *reiniciar = Boton(p, "BtnReiniciarCronoVetra", "Reiniciar Puente");
    p->fila({}, reiniciar);
    p->nota("(Solo para carreras inferiores a 4h39m)");
    connect(reiniciar, &QPushButton::clicked, this, &TFrmOpciones::BtnReiniciarCronoVetraClick);
    // The slot reads UsarCrono from the edited settings and not from the box, so the new value
    // must already be stored there when it runs. The clicked signal is not sent when code sets the
    // box, which is why HabilitarHerramientas calls the same method.
    connect(crono, &QCheckBox::clicked, this, &TFrmOpciones::HabilitarAlertaPuente);
}

// The alert minutes, the automatic reset and the restart button are for races not timed by the
// Vetra stopwatch: with UsarCrono on, all three are greyed out, and the label of the minutes with
// them.
void TFrmOpciones::HabilitarAlertaPuente()
{
    auto *alerta = findChild<QLineEdit *>(QStringLiteral("EAlertaPuente"));
    // The minutes field stands for the whole Vetra page: without it there is nothing to enable.
    if (!alerta)
        return;
    const bool on = !edicion_->Contadores.Vetra.UsarCrono.valor;
    alerta->setEnabled(on);
    if (QWidget *l = EtiquetaDe(alerta))
        l->setEnabled(on);
    if (auto *w = findChild<QWidget *>(QStringLiteral("ChkVetraAutoReset")))
        w->setEnabled(on);
    // Unlike the two settings above, this button acts on the running system, so it also needs the
    // interface to be on.
    if (auto *w = findChild<QWidget *>(QStringLiteral("BtnReiniciarCronoVetra")))
        w->setEnabled(on && HerramientaActiva(F::Vetra));
}

void TFrmOpciones::BLecturaVetraClick()
{
    // The buttons are greyed out while the interface is off, but the check is repeated here
    // because it also guards the use of contadores_ below. The other tool methods do the same.
    if (!HerramientaActiva(F::Vetra))
        return;
    const int id = contadores_->DecoderVetra.ReadTransponderId();
    // An id below 1 counts as a failed read. The number still goes into the field after the
    // warning, so a result of 0 leaves "0" there in place of the previous id.
    if (id < 1)
        platform::ShowWarning(Tr("No se ha podido realizar la lectura"));
    if (auto *e = findChild<QLineEdit *>(QStringLiteral("ELecturaVetra")))
        e->setText(QString::number(id));
}

void TFrmOpciones::BEscrituraVetraClick()
{
    if (!HerramientaActiva(F::Vetra))
        return;
    const QString texto = findChild<QLineEdit *>(QStringLiteral("EEscrituraVetra"))->text();
    // The text is checked before the decoder is touched: a text that IdVetraValido refuses is
    // quoted back in the error message and nothing is written to the transponder.
    const std::optional<int> id = IdVetraValido(texto);
    if (!id) {
        platform::ShowError(MensajeIdVetraNoValido(texto));
        return;
    }
    if (!contadores_->DecoderVetra.WriteTransponderId(*id))
        platform::ShowWarning(Tr("No se ha podido realizar la grabación"));
}

void TFrmOpciones::BtnReiniciarCronoVetraClick()
{
    if (!HerramientaActiva(F::Vetra))
        return;
    // The question comes before anything is done because the restart puts the Vetra time counter
    // back to 0, which a race in progress would notice.
    if (!platform::AskYesNo(Tr("Se reiniciará el sistema de detección. El contador de tiempos Vetra vuelve a 0. "
                               "¿Está seguro?")))
        return;
    // The restart itself is a callback given from outside this class's pages. It may be unset, and
    // then a "yes" has no effect.
    if (ReiniciarCronoVetra)
        ReiniciarCronoVetra();
}

// ---- Mini Race Challenge ----

void TFrmOpciones::PaginaMRC(TPaginaAjustes *p)
{
    TAjustesContadores &c = edicion_->Contadores;
    cajaContador(p, F::MRC, "Activar sistema Mini Race Challenge");
    p->texto(c.MRC.Puerto, "Puerto");
    QCheckBox *semaforo = p->casilla(c.MRC.Semaforo, "Activar semáforo");
    semaforo->setObjectName(QStringLiteral("MRCSemaforo"));
    // The unit's light flag follows the box at once.
    connect(semaforo, &QCheckBox::clicked, this, [this](bool on) {
        // Only the object's existence is checked here, not whether the interface is on, so the
        // flag is already right if the interface is switched on later.
        if (contadores_)
            contadores_->DecoderMRC.LightsEnabled = on;
    });
    conexion(p, F::MRC);
    // The three fields start empty and are filled by MostrarInfoMRC, which looks them up by these
    // same names.
    p->fila("MacId", CampoLectura(p, "EMRCMacId"));
    p->fila("Firmware Version", CampoLectura(p, "EMRCFWVersion"));
    p->fila("HW Version", CampoLectura(p, "EMRCHWVersion"));
    QPushButton *test = Boton(p, "BtnMRCTestLights", "&Test");
    p->fila({}, test);
    connect(test, &QPushButton::clicked, this, &TFrmOpciones::BtnMRCTestLightsClick);
    auto *descripcion = new QLabel(p);
    descripcion->setObjectName(QStringLiteral("TntLabel131"));
    descripcion->setWordWrap(true);
    // Set as plain text and not through Traducible, unlike the button above it.
    descripcion->setText(QStringLiteral(
        "The timing system specifically designed for extremely small sized radio controlled cars, from 1:76 (Turbo "
        "Racing) to 1:57 (Coke Can Cars) and more."));
    p->fila({}, descripcion);
}

void TFrmOpciones::MostrarInfoMRC(const QString &macId, const QString &firmware, const QString &hardware)
{
    // The pairs hold pointers to the arguments, so no string is copied. A field that does not
    // exist is passed over and the others are still filled.
    for (auto [nombre, texto] : {std::pair{"EMRCMacId", &macId}, std::pair{"EMRCFWVersion", &firmware},
                                 std::pair{"EMRCHWVersion", &hardware}})
        if (auto *e = findChild<QLineEdit *>(QString::fromLatin1(nombre)))
            e->setText(*texto);
}

void TFrmOpciones::BtnMRCTestLightsClick()
{
    if (HerramientaActiva(F::MRC))
        contadores_->DecoderMRC.StartCountdown(6, true);
}

// ---- Slot ----

void TFrmOpciones::PaginaSlot(TPaginaAjustes *p)
{
    // The lambdas below keep this reference for the life of the page, so the settings object
    // behind edicion_ must stay in place and be changed by assignment, not replaced by a new one.
    TAjustesSlot &s = edicion_->Contadores.Slot;
    cajaContador(p, F::Slot, "Activar sistema Slot");
    QStringList puertos;
    for (const TPuertoParalelo &lpt : PuertosParalelos)
        puertos << QString::fromLatin1(lpt.nombre);
    auto *puerto = new QComboBox(p);
    puerto->setObjectName(QStringLiteral("CBPuertoSlot"));
    // The names go in before the signal is connected. Adding items to an empty combo selects the
    // first one and emits currentIndexChanged, which would overwrite the stored port if the lambda
    // below were already listening.
    puerto->addItems(puertos);
    auto *direccion = new QLabel(QStringLiteral("378h"), p);
    direccion->setObjectName(QStringLiteral("labelPuertoSlot"));
    connect(puerto, &QComboBox::currentIndexChanged, this, [this, puerto, direccion, &s](int i) {
        // The name is stored first because the address on the next line is asked of the edited
        // settings. With no entry selected the stored name becomes empty.
        s.Puerto = i < 0 ? QString() : puerto->itemText(i);
        direccion->setText(TextoDireccionPuerto(edicion_->Contadores.DireccionPuertoSlot()));
    });
    p->fila("Puerto Paralelo", Fila(p, {puerto, direccion}), [this, puerto, direccion, &s] {
        // Showing the page must not write to the settings. A stored name that the list lacks gives
        // index -1, which the lambda above would turn into an empty name; with the signal blocked
        // the stored name survives. The address label then has to be set by hand.
        const QSignalBlocker b(puerto);
        puerto->setCurrentIndex(puerto->findText(s.Puerto.valor));
        direccion->setText(TextoDireccionPuerto(edicion_->Contadores.DireccionPuertoSlot()));
    });
    p->lista(s.PausaMuestras, "Pausa entre muestras", EntradasPausaSlot)->setObjectName(QStringLiteral("CBPausaSlot"));

    p->grupo("Modo puerto paralelo");
    auto *spp = new QRadioButton(QStringLiteral("SPP"), p);
    auto *ecp = new QRadioButton(QStringLiteral("ECP"), p);
    spp->setObjectName(QStringLiteral("rSlotSPP"));
    ecp->setObjectName(QStringLiteral("rSlotECP"));
    auto *modos = new QButtonGroup(p);
    modos->addButton(spp);
    modos->addButton(ecp);
    // Each click writes both flags, so after a choice by the user exactly one mode is on, whatever
    // the file held before.
    connect(spp, &QRadioButton::clicked, this, [&s] {
        s.ModoSPP = true;
        s.ModoECP = false;
    });
    connect(ecp, &QRadioButton::clicked, this, [&s] {
        s.ModoSPP = false;
        s.ModoECP = true;
    });
    auto *imagenSPP = new QLabel(p);
    auto *imagenECP = new QLabel(p);
    imagenSPP->setObjectName(QStringLiteral("ImageLPTSPP"));
    imagenECP->setObjectName(QStringLiteral("ImageLPTECP"));
    imagenSPP->setPixmap(DibujoConector(QStringLiteral("SPP")));
    imagenECP->setPixmap(DibujoConector(QStringLiteral("ECP")));
    // The chosen mode's picture shows, the other hides.
    auto mostrarImagen = [imagenSPP, imagenECP, spp, ecp] {
        // A radio button has already changed state when it emits clicked, so both pictures can be
        // chosen from isChecked.
        imagenSPP->setVisible(spp->isChecked());
        imagenECP->setVisible(ecp->isChecked());
    };
    connect(spp, &QRadioButton::clicked, this, mostrarImagen);
    connect(ecp, &QRadioButton::clicked, this, mostrarImagen);
    p->fila({}, Fila(p, {spp, ecp}), [spp, ecp, modos, &s] {
        // Neither on is a state of the file: the group lets both go off for it.
        modos->setExclusive(false);
        spp->setChecked(s.ModoSPP.valor);
        // If the file has both modes on, SPP wins and ECP shows as off. This has to be settled
        // here because the group is not exclusive at this moment and would let both be on.
        ecp->setChecked(s.ModoECP.valor && !s.ModoSPP.valor);
        modos->setExclusive(true);
    });
    // After the radios, so that a shown page pictures the stored mode.
    p->fila({}, Fila(p, {imagenSPP, imagenECP}), mostrarImagen);

    // The lane of each connector pin: digits 1 to 8 only.
    auto *pines = new QWidget(p);
    auto *rejilla = new QGridLayout(pines);
    rejilla->setContentsMargins(0, 0, 0, 0);
    int columna = 0;
    for (const auto &[nombre, numeroPin] : kCamposPin) {
        auto *e = new QLineEdit(pines);
        e->setObjectName(QString::fromLatin1(nombre));
        e->setMaxLength(1);
        e->setFixedWidth(32);
        e->setAlignment(Qt::AlignCenter);
        // The validator accepts an empty field or one digit from 0 to 8; a 9 or a letter cannot be
        // typed. CarrilDeTextoPin decides what lane the accepted text gives. The field is the
        // validator's parent and deletes it.
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-8]?")), e));
        // The page shows the pins in the order of kCamposPin, while pinesEdicion_ follows
        // NumerosPin. The index is worked out once for each field and captured by value, so typing
        // in a field changes the right element.
        const int indice = IndicePin(numeroPin);
        // Typing changes pinesEdicion_ alone; the detector keeps its lanes until AplicarPinesSlot.
        // The signal also fires when code sets the text, so MostrarPinesSlot blocks it.
        connect(e, &QLineEdit::textChanged, this,
                [this, indice](const QString &t) { pinesEdicion_[std::size_t(indice)] = CarrilDeTextoPin(t); });
        rejilla->addWidget(new QLabel(QStringLiteral("Pin %1").arg(numeroPin), pines), 0, columna);
        rejilla->addWidget(e, 1, columna++);
    }
    // After the eight pins columna is 8, an empty column that takes the spare width and keeps the
    // fields together on the left.
    rejilla->setColumnStretch(columna, 1);
    p->fila("Carril por pin", pines);

    // The double ampersand shows as a single one; a lone ampersand would mark a keyboard shortcut.
    QCheckBox *sg = p->casilla(s.ActivarSG, "Habilitar S && G");
    sg->setObjectName(QStringLiteral("chkSlotSG"));
    connect(sg, &QCheckBox::clicked, this, &TFrmOpciones::chkSlotSGClick);
    QPushButton *on = Boton(p, "BtnSlotActivarPistas", "ON");
    QPushButton *off = Boton(p, "BtnSlotDesactivarpistas", "OFF");
    p->fila("Pistas", Fila(p, {on, off}));
    connect(on, &QPushButton::clicked, this, &TFrmOpciones::BtnSlotActivarPistasClick);
    connect(off, &QPushButton::clicked, this, &TFrmOpciones::BtnSlotDesactivarpistasClick);
    conexion(p, F::Slot, {});
}

// Starts again from the detector's lanes when there is one, dropping lane edits that were not
// applied. Without a detector it shows what pinesEdicion_ already holds.
void TFrmOpciones::MostrarPinesSlot()
{
    if (contadores_)
        pinesEdicion_ = contadores_->DetectorSlot.Pines;
    for (const auto &[nombre, numeroPin] : kCamposPin) {
        if (auto *e = findChild<QLineEdit *>(QString::fromLatin1(nombre))) {
            // Without the blocker, setText would send the shown text back through CarrilDeTextoPin
            // into the array being shown.
            const QSignalBlocker b(e);
            e->setText(TextoPinDeCarril(pinesEdicion_[std::size_t(IndicePin(numeroPin))]));
        }
    }
}

// The counterpart of MostrarPinesSlot: hands the whole set of lanes to the detector at once. With
// no lap-counter objects the edits remain in pinesEdicion_.
void TFrmOpciones::AplicarPinesSlot()
{
    if (contadores_)
        contadores_->DetectorSlot.Pines = pinesEdicion_;
}

// Shared path of the ON and OFF buttons. It needs the slot interface running and the S&G box on,
// the same condition that enables the buttons.
void TFrmOpciones::PotenciaPistas(bool encender)
{
    if (!HerramientaActiva(F::Slot) || !edicion_->Contadores.Slot.ActivarSG.valor)
        return;
    TSlotThreadDetector &d = contadores_->DetectorSlot;
    // The detector is prepared from the edited settings before each command, so the switch acts
    // with what the page shows, even if it has not been saved.
    PrepararPotenciaSlot(d, edicion_->Contadores);
    if (encender)
        d.ActivarPistas();
    else
        d.DesactivarPistas();
}

void TFrmOpciones::chkSlotSGClick()
{
    // Done before the check below, so the power buttons follow the box even when the interface is
    // off.
    HabilitarHerramientas();
    if (!HerramientaActiva(F::Slot))
        return;
    TAjustesContadores ajustes = edicion_->Contadores;
    // The interface is on in the model's values, but its box on the page may already be unticked
    // and not saved. The copy is marked as active so that the S&G switch is applied to the
    // interface that is running; edicion_ keeps what the user chose.
    ajustes.Slot.Activar = true;
    AplicarInterruptorSG(contadores_->DetectorSlot, ajustes);
}

}  // namespace timing
