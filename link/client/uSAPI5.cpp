/*
 * Builds the speech settings dialog and passes its choices on to a TSpeaker. The constructor
 * creates the engine, the output and the speaker, then the controls, then lists the voices, and
 * only then puts the stored settings into the controls, whose change signals carry them to the
 * speaker. From then on the controls are the only copy of the settings: Speak, LeerPista and
 * LlamadaRecogecoches read them directly, and Ajustes collects them for saving. Closing the dialog
 * passes through done, which saves before the window goes away.
 */
#include "uSAPI5.h"

#include "EspeakSynthesizer.h"
#include "IniFile.h"
#include "Prompt.h"
#include "Translate.h"
#include "uSpeaker.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QVBoxLayout>

namespace manager {

namespace {
// The untranslated phrase: Construir shows its translation, and changeEvent compares with it to
// tell whether the user has typed something else.
const char *const kFraseDePrueba = "En un lugar de la mancha, de cuyo nombre no quiero acordarme.";
}  // namespace

using platform::Tr;

namespace {

const QString kTTS = QStringLiteral("TTS");
const QString kSlot = QStringLiteral("SLOT");

QString ClaveLeerVueltas(int pista) { return QStringLiteral("LeerVueltas%1").arg(pista); }

// The first voice named after the language ("Spanish (Spain)" for "es"), or -1.
int VozDelIdioma(const QStringList &voces, const QString &idioma)
{
    // Qt gives the language name in English, which is what the voice descriptions are expected to
    // begin with. For "es" and the voices "English (America)" and "Spanish (Spain)" the result is
    // 1.
    const QString nombre = QLocale::languageToString(QLocale(idioma).language());
    for (qsizetype i = 0; i < voces.size(); ++i)
        if (voces[i].startsWith(nombre, Qt::CaseInsensitive))
            return int(i);
    return -1;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------------------
// Settings

QString TAjustesVoz::RecogecochesPorDefecto() { return Tr("Aviso para recoger coches a: %s"); }

void TAjustesVoz::Leer(const platform::IniFile &miradex, const platform::IniFile *timing)
{
    Activar = miradex.readBool(kTTS, QStringLiteral("Activar"), false);
    Voz = miradex.readString(kTTS, QStringLiteral("Voz"));
    Volumen = miradex.readInteger(kTTS, QStringLiteral("Volumen"), 0);
    Velocidad = miradex.readInteger(kTTS, QStringLiteral("Velocidad"), 0);
    for (int i = 0; i < Pistas; ++i)
        LeerVueltas[std::size_t(i)] = miradex.readBool(kSlot, ClaveLeerVueltas(i + 1), false);
    LeerSolitario = miradex.readBool(kSlot, QStringLiteral("LeerSolitario"), true);
    // Without a timing file the call is the default text in the current language, and Grabar then
    // stores no text for it.
    Recogecoches = timing ? timing->readString(kTTS, QStringLiteral("Recogecoches"), RecogecochesPorDefecto())
                          : RecogecochesPorDefecto();
}

void TAjustesVoz::Grabar(platform::IniFile &miradex, platform::IniFile *timing) const
{
    {
        // The inner block ends the batch on miradex.ini before the timing file is written.
        platform::IniFile::Batch lote(miradex);
        miradex.writeBool(kTTS, QStringLiteral("Activar"), Activar);
        miradex.writeString(kTTS, QStringLiteral("Voz"), Voz);
        miradex.writeInteger(kTTS, QStringLiteral("Volumen"), Volumen);
        miradex.writeInteger(kTTS, QStringLiteral("Velocidad"), Velocidad);
        for (int i = 0; i < Pistas; ++i)
            miradex.writeBool(kSlot, ClaveLeerVueltas(i + 1), LeerVueltas[std::size_t(i)]);
        miradex.writeBool(kSlot, QStringLiteral("LeerSolitario"), LeerSolitario);
    }
    if (timing)
        timing->writeString(kTTS, QStringLiteral("Recogecoches"), Recogecoches);
}

// ---------------------------------------------------------------------------------------------------------------
// Window

TFrmSAPI5::TFrmSAPI5(QWidget *parent, TOpcionesSAPI5 opciones)
    : QDialog(parent), opciones_(std::move(opciones))
{
    setObjectName(QStringLiteral("FrmSAPI5"));
    setModal(true);
    // An engine or output handed in through the options replaces the real one. Both must exist
    // before the speaker, which is built on them and does not own them.
    sintetizador_ = opciones_.sintetizador ? std::move(opciones_.sintetizador)
                                           : std::make_unique<timing::SintetizadorEspeak>();
    dispositivo_ = opciones_.dispositivo ? std::move(opciones_.dispositivo)
                                         : std::make_unique<timing::DispositivoAudioQt>();
    ficheroMiradex_ = QDir(opciones_.carpetaAjustes).filePath(QStringLiteral("miradex.ini"));
    speaker_ = std::make_unique<timing::TSpeaker>(opciones_.carpetaAjustes, *sintetizador_, *dispositivo_,
                                                  timing::TSpeaker::Registro());
    Construir();
    // removeTab takes the page out of view without deleting it, so the lane boxes still exist and
    // LeerPista, Ajustes and Grabar work the same in the manager.
    if (opciones_.gestor)
        PageControl1->removeTab(PageControl1->indexOf(TabDSRouter));
    CargarVoces();

    TAjustesVoz a;
    const platform::IniFile miradex(ficheroMiradex_);
    if (opciones_.ficheroTiming.isEmpty()) {
        a.Leer(miradex, nullptr);
    } else {
        const platform::IniFile timing(opciones_.ficheroTiming);
        a.Leer(miradex, &timing);
    }
    {
        // Without the block, a stored "on" would run ChkSAPI5Click and list all the voices a
        // second time.
        const QSignalBlocker bloqueo(ChkSAPI5);
        ChkSAPI5->setChecked(a.Activar);
    }
    if (cbVoices->count() > 0) {
        // None chosen yet: one of the program's language. A voice that is no longer installed: the first one.
        const int i = a.Voz.isEmpty() ? VozDelIdioma(speaker_->Voces(), platform::CurrentLanguage())
                                      : int(cbVoices->findText(a.Voz));
        cbVoices->setCurrentIndex(i < 0 ? 0 : i);
        // Called directly because setCurrentIndex emits nothing when the index is already the
        // current one, as when the first voice is chosen again.
        AplicarVoz();
    }
    // These go through the change handlers, which update the label and the speaker. They come
    // after CargarVoces, which sets the bars from the voice and would overwrite the stored
    // positions.
    TTSVol->setValue(a.Volumen);
    TTSSpeed->setValue(a.Velocidad);
    for (int i = 0; i < TAjustesVoz::Pistas; ++i)
        ChkPista[std::size_t(i)]->setChecked(a.LeerVueltas[std::size_t(i)]);
    ChkLeerTodasUnPiloto->setChecked(a.LeerSolitario);
    ELlamadaRecogecoches->setText(a.Recogecoches);
}

void TFrmSAPI5::changeEvent(QEvent *event)
{
    // What the window makes of its texts: the numbered track boxes, and the test phrase and the marshal call while
    // the user left them as they came.
    if (event->type() == QEvent::LanguageChange) {
        for (int i = 0; i < TAjustesVoz::Pistas; ++i)
            ChkPista[std::size_t(i)]->setText(Tr("Pista &%1").arg(i + 1));
        if (platform::SourceOfShown(MemoTestTTS->toPlainText()) == QString::fromUtf8(kFraseDePrueba))
            MemoTestTTS->setPlainText(Tr(kFraseDePrueba));
        // This literal must stay the same as the one in RecogecochesPorDefecto; if they differ, an
        // untouched call is taken for the user's own and keeps the old language.
        if (platform::SourceOfShown(ELlamadaRecogecoches->text()) == QStringLiteral("Aviso para recoger coches a: %s"))
            ELlamadaRecogecoches->setText(TAjustesVoz::RecogecochesPorDefecto());
    }
    QDialog::changeEvent(event);
}

TFrmSAPI5::~TFrmSAPI5()
{
    // Clears the global pointer only when it refers to this window, so that VentanaVoz does not
    // return a destroyed one and can make another.
    if (FrmSAPI5 == this)
        FrmSAPI5 = nullptr;
    // The speaker goes first, while the engine and the output it uses are still alive.
    speaker_.reset();
}

void TFrmSAPI5::Construir()
{
    setWindowTitle(Tr("Parámetros de Lectura"));
    auto *raiz = new QVBoxLayout(this);
    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    raiz->addWidget(PageControl1);

    TabServidor = new QWidget;
    TabServidor->setObjectName(QStringLiteral("TabServidor"));
    PageControl1->addTab(TabServidor, Tr("&Servidor de Voz"));
    auto *g = new QGridLayout(TabServidor);
    // A control across the row, its caption in the first column.
    auto conEtiqueta = [g](QWidget *control, const char *nombre, const char *etiqueta, int fila) {
        control->setObjectName(QString::fromLatin1(nombre));
        auto *l = new QLabel(Tr(etiqueta));
        l->setBuddy(control);
        g->addWidget(l, fila, 0);
        g->addWidget(control, fila, 1, 1, 3);
    };
    cbVoices = new QComboBox;
    conEtiqueta(cbVoices, "cbVoices", "&Locutor", 0);
    MemoTestTTS = new QPlainTextEdit(Tr(kFraseDePrueba));
    MemoTestTTS->setObjectName(QStringLiteral("MemoTestTTS"));
    g->addWidget(MemoTestTTS, 1, 0, 3, 2);
    BtnOir = new QPushButton(Tr("&Oir"));
    BtnOir->setObjectName(QStringLiteral("BtnOir"));
    g->addWidget(BtnOir, 4, 0, 1, 2, Qt::AlignLeft);

    // The slider and label arguments are references to the member pointers, so each call fills in
    // the window's own fields.
    auto barra = [&](QSlider *&slider, QLabel *&valor, const char *nombre, const char *etiqueta, const char *nombreValor,
                     int minimo, int maximo, int columna) {
        slider = new QSlider(Qt::Vertical);
        slider->setObjectName(QString::fromLatin1(nombre));
        slider->setRange(minimo, maximo);
        // The lowest position at the top; Up moves the handle up.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        slider->setTickPosition(QSlider::TicksBothSides);
        // Ten steps over the range: a tick every 2 for the speed (-10 to 10) and every 10 for the
        // volume (0 to 100).
        slider->setTickInterval((maximo - minimo) / 10);
        // Disabled until CargarVoces has found at least one voice.
        slider->setEnabled(false);
        valor = new QLabel;
        valor->setObjectName(QString::fromLatin1(nombreValor));
        valor->setAlignment(Qt::AlignCenter);
        auto *titulo = new QLabel(Tr(etiqueta));
        titulo->setAlignment(Qt::AlignCenter);
        g->addWidget(titulo, 1, columna);
        g->addWidget(slider, 2, columna, Qt::AlignHCenter);
        g->addWidget(valor, 3, columna);
    };
    barra(TTSSpeed, lblSpeed, "TTSSpeed", "Velocidad", "lblSpeed", -10, 10, 2);
    barra(TTSVol, lblVolumen, "TTSVol", "Volumen", "lblVolumen", 0, 100, 3);
    ChkSAPI5 = new QCheckBox(Tr("Activar"));
    ChkSAPI5->setObjectName(QStringLiteral("ChkSAPI5"));
    g->addWidget(ChkSAPI5, 4, 2, 1, 2);
    ELlamadaRecogecoches = new QLineEdit;
    conEtiqueta(ELlamadaRecogecoches, "ELlamadaRecogecoches", "Aviso", 5);
    // Only the row with the sliders takes up extra height.
    g->setRowStretch(2, 1);

    TabDSRouter = new QWidget;
    TabDSRouter->setObjectName(QStringLiteral("TabDSRouter"));
    PageControl1->addTab(TabDSRouter, Tr("DS &Router"));
    auto *v = new QVBoxLayout(TabDSRouter);
    auto *grupo = new QGroupBox(Tr(" Lectura de todas las vueltas por pista "));
    auto *gp = new QGridLayout(grupo);
    for (int i = 0; i < TAjustesVoz::Pistas; ++i) {
        auto *c = new QCheckBox(Tr("Pista &%1").arg(i + 1));
        c->setObjectName(QStringLiteral("ChkPista%1").arg(i + 1));
        ChkPista[std::size_t(i)] = c;
        // Fills the boxes down the columns, four to each: lane 6 has i = 5 and lands in row 1,
        // column 1.
        gp->addWidget(c, i % 4, i / 4);
    }
    v->addWidget(grupo);
    ChkLeerTodasUnPiloto = new QCheckBox(Tr("Leer &todas si solo hay un coche en pista"));
    ChkLeerTodasUnPiloto->setObjectName(QStringLiteral("ChkLeerTodasUnPiloto"));
    v->addWidget(ChkLeerTodasUnPiloto);
    v->addStretch();

    auto *botones = new QDialogButtonBox(QDialogButtonBox::Close);
    botones->button(QDialogButtonBox::Close)->setText(Tr("&Cerrar"));
    raiz->addWidget(botones);
    // The Close button has the reject role. It ends in done like Escape does, so there is no way
    // to leave the dialog that discards the changes.
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    connect(cbVoices, &QComboBox::currentIndexChanged, this, [this] { cbVoicesChange(); });
    connect(TTSSpeed, &QSlider::valueChanged, this, [this] { TTSSpeedChange(); });
    connect(TTSVol, &QSlider::valueChanged, this, [this] { TTSVolChange(); });
    connect(BtnOir, &QPushButton::clicked, this, [this] { BtnOirClick(); });
    connect(ChkSAPI5, &QCheckBox::toggled, this, [this] { ChkSAPI5Click(); });
}

void TFrmSAPI5::CargarVoces()
{
    // Taken before the reload so that the same voice can be selected again; if it is gone, the
    // first one is shown.
    const QString actual = speaker_->VozActual();
    QStringList voces;
    try {
        speaker_->CargarVoces();
        voces = speaker_->Voces();
    } catch (const std::exception &) {
        // Speech stays silent.
    }
    {
        // Filling the list would otherwise run cbVoicesChange for a selection the user did not
        // make, and send the bars' values to the speaker before they are set below.
        const QSignalBlocker bloqueo(cbVoices);
        cbVoices->clear();
        cbVoices->addItems(voces);
        cbVoices->setCurrentIndex(voces.isEmpty() ? -1 : std::max<int>(0, int(voces.indexOf(actual))));
    }
    const bool hay = !voces.isEmpty();
    const QSignalBlocker b1(TTSSpeed), b2(TTSVol);
    TTSSpeed->setEnabled(hay);
    TTSVol->setEnabled(hay);
    lblSpeed->setEnabled(hay);
    lblVolumen->setEnabled(hay);
    // A rate of 3 puts the bar at -3 and a volume of 80 puts it at 20, while the labels show 3 and
    // 80. The labels are written by hand because the blocked signals do not run the handlers that
    // normally do it.
    TTSSpeed->setValue(-speaker_->Velocidad());
    TTSVol->setValue(100 - speaker_->Volumen());
    lblSpeed->setText(QString::number(-TTSSpeed->value()));
    lblVolumen->setText(QString::number(100 - TTSVol->value()));
}

TFrmSAPI5 *VentanaVoz()
{
    // The factory runs only while there is no window, so later calls return the same one.
    if (!FrmSAPI5 && CrearFrmSAPI5)
        FrmSAPI5 = CrearFrmSAPI5();
    return FrmSAPI5;
}

bool TFrmSAPI5::HayVoz() const { return !speaker_->VozActual().isEmpty(); }
QString TFrmSAPI5::VozActual() const { return speaker_->VozActual(); }
int TFrmSAPI5::Rate() const { return speaker_->Velocidad(); }
int TFrmSAPI5::Volume() const { return speaker_->Volumen(); }

void TFrmSAPI5::AplicarVoz()
{
    // Rate and volume are sent again after the voice, so a newly selected voice speaks with what
    // the bars show.
    speaker_->SeleccionarVoz(cbVoices->currentText());
    speaker_->AsignarVelocidad(-TTSSpeed->value());
    speaker_->AsignarVolumen(100 - TTSVol->value());
}

void TFrmSAPI5::cbVoicesChange() { AplicarVoz(); }

void TFrmSAPI5::TTSSpeedChange()
{
    // Callar runs before the new rate is set, at each step of the bar and not just when it is
    // released.
    speaker_->Callar();
    lblSpeed->setText(QString::number(-TTSSpeed->value()));
    speaker_->AsignarVelocidad(-TTSSpeed->value());
}

void TFrmSAPI5::TTSVolChange()
{
    speaker_->Callar();
    lblVolumen->setText(QString::number(100 - TTSVol->value()));
    speaker_->AsignarVolumen(100 - TTSVol->value());
}

void TFrmSAPI5::BtnOirClick()
{
    const QString texto = MemoTestTTS->toPlainText();
    if (texto.isEmpty() || !HayVoz())
        return;
    speaker_->Callar();
    // With force off, the test phrase is heard only while "Activar" is checked.
    Speak(texto, false, false);
}

void TFrmSAPI5::ChkSAPI5Click()
{
    // Checking the box lists the voices again, which picks up any installed since. Unchecking
    // needs no work, as Speak tests the box itself.
    if (ChkSAPI5->isChecked())
        CargarVoces();
}

void TFrmSAPI5::Speak(const QString &text, bool purge, bool force)
{
    // force overrides the check box but not the need for a voice.
    if (!(force || ChkSAPI5->isChecked()) || !HayVoz())
        return;
    speaker_->Leer(text, purge, 0);
}

QString TFrmSAPI5::LlamadaRecogecoches(const QString &nombres) const
{
    // Works on a copy, so the typed text stays as it is. With "1, 3" the default becomes "Aviso
    // para recoger coches a: 1, 3"; a text without "%s" comes back unchanged, without the names.
    QString texto = ELlamadaRecogecoches->text();
    return texto.replace(QStringLiteral("%s"), nombres);
}

void TFrmSAPI5::RenderizarWav(const QString &texto, const QString &fichero)
{
    // Does not look at "Activar": a file can be rendered while speech is off.
    speaker_->RenderizarWav(texto, fichero, speaker_->Volumen());
}

bool TFrmSAPI5::LeerPista(int pista) const
{
    // The range is tested first because the array is indexed from 0: lane 1 is box 0, and lanes 0
    // or 9 give false.
    return pista >= 1 && pista <= TAjustesVoz::Pistas && ChkPista[std::size_t(pista - 1)]->isChecked();
}

bool TFrmSAPI5::LeerTodasUnPiloto() const { return ChkLeerTodasUnPiloto->isChecked(); }

TAjustesVoz TFrmSAPI5::Ajustes() const
{
    TAjustesVoz a;
    a.Activar = ChkSAPI5->isChecked();
    a.Voz = cbVoices->currentText();
    // The bar's position, not the volume: 20 here stands for a volume of 80. The constructor puts
    // it back into the bar unchanged.
    a.Volumen = TTSVol->value();
    a.Velocidad = TTSSpeed->value();
    for (int i = 0; i < TAjustesVoz::Pistas; ++i)
        a.LeerVueltas[std::size_t(i)] = ChkPista[std::size_t(i)]->isChecked();
    a.LeerSolitario = ChkLeerTodasUnPiloto->isChecked();
    a.Recogecoches = ELlamadaRecogecoches->text();
    return a;
}

void TFrmSAPI5::Grabar()
{
    platform::IniFile miradex(ficheroMiradex_);
    // The viewer has no timing file, so an edited marshal call lasts only as long as the window
    // object.
    if (opciones_.ficheroTiming.isEmpty()) {
        Ajustes().Grabar(miradex, nullptr);
    } else {
        platform::IniFile timing(opciones_.ficheroTiming);
        Ajustes().Grabar(miradex, &timing);
    }
}

void TFrmSAPI5::done(int resultado)
{
    // A failed save is shown to the user and the dialog still closes. The exception must not leave
    // this method, since Qt calls it from event handling, which does not support exceptions
    // passing through.
    try {
        Grabar();
    } catch (const std::exception &e) {
        platform::ShowError(QString::fromUtf8(e.what()));
    }
    QDialog::done(resultado);
}

}  // namespace manager
