/*
 * Builds and runs the modal dialog that edits one car. Preparar fills the controls from the car,
 * the user edits them, and GuardarDatos copies most of them back in a separate call, because
 * accepting only validates and closes. Class, hot key, pictures, reset flag and the cleared best
 * lap go into the car at once from their handlers. Those handlers share coche_, the car being
 * edited: while it is null they leave the car alone, which is how the controls can be refilled
 * without side effects. Optional callbacks lent by the program do the storing, the speech and the
 * detection.
 */
#include "uFrmCoche.h"

#include "CarDialogLogic.h"
#include "Prompt.h"
#include "Translate.h"
#include "VclColor.h"
#include "WidgetHelpers.h"
#include "uClases.h"
#include "uCoche.h"
#include "uFormatW.h"
#include "uFotos.h"
#include "uFrmCapturaFoto.h"
#include "uGlobal.h"
#include "uTransponders.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimeEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace timing {

namespace {

using platform::Tr;

// These widths size the picture labels and are also handed to ReducirFoto, so a frame and the
// picture captured for it follow the same number.
constexpr int AnchoFoto = 95;
constexpr int AnchoBandera = 60;

// The limit given here is the one MostrarTexto remembers as the box's normal length.
QLineEdit *Edicion(QWidget *padre, const char *nombre, int maximo = 50)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    e->setMaxLength(maximo);
    return e;
}

QLineEdit *SoloLectura(QWidget *padre, const char *nombre)
{
    QLineEdit *e = Edicion(padre, nombre);
    e->setReadOnly(true);
    return e;
}

}  // namespace

// Creates, wires and lays out the controls with no car attached: coche_ stays null until Preparar
// sets it, so a signal raised in between changes no car.
TFrmCoche::TFrmCoche(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCoche"));
    titulo_ = Tr("Propiedades del coche");
    setWindowTitle(titulo_);
    setModal(true);
    ENumero = SoloLectura(this, "ENumero");
    EDorsal = SoloLectura(this, "EDorsal");
    Elicencia = Edicion(this, "Elicencia", 20);
    lHotKey = SoloLectura(this, "lHotKey");
    // The box is read-only, so its key presses are caught by eventFilter and become the hot key
    // instead of text.
    lHotKey->installEventFilter(this);
    ENombre = Edicion(this, "ENombre");
    ENick = Edicion(this, "ENick");
    EAbreviatura = Edicion(this, "EAbreviatura", 3);
    ENombreTTS = Edicion(this, "ENombreTTS");
    EClub = Edicion(this, "EClub");
    lColor = new QLabel(this);
    lColor->setObjectName(QStringLiteral("lColor"));
    lColor->setMinimumSize(60, 20);
    // PintarColor shows the colour through the palette's Window role, which a label paints only
    // with its background filled.
    lColor->setAutoFillBackground(true);
    // A label takes no focus by default. With it, a key press can reach eventFilter and open the
    // colour picker without a mouse.
    lColor->setFocusPolicy(Qt::StrongFocus);
    lColor->installEventFilter(this);
    ETransponder = new QComboBox(this);
    ETransponder->setObjectName(QStringLiteral("ETransponder"));
    ETransponder->setEditable(true);
    ETransponder->setToolTip(
        Tr("Transponder temporal usado SOLO en esta carrera. Para asignarlo permanentemente haz doble click"));
    lTransponderAlias = new QLabel(this);
    lTransponderAlias->setObjectName(QStringLiteral("lTransponderAlias"));
    CBClase = new QComboBox(this);
    CBClase->setObjectName(QStringLiteral("CBClase"));
    ChkActivo = new QCheckBox(Tr("Activo"), this);
    ChkActivo->setObjectName(QStringLiteral("ChkActivo"));
    EFrecuencia = Edicion(this, "EFrecuencia", 10);
    platform::SoloNumeros(EFrecuencia);
    EMejorVuelta = SoloLectura(this, "EMejorVuelta");
    EFechaMejorVuelta = SoloLectura(this, "EFechaMejorVuelta");
    dtTiempoEntreno = new QTimeEdit(this);
    dtTiempoEntreno->setObjectName(QStringLiteral("dtTiempoEntreno"));
    dtTiempoEntreno->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    ChkReiniciarParado = new QCheckBox(Tr("Reiniciar por parada"), this);
    ChkReiniciarParado->setObjectName(QStringLiteral("ChkReiniciarParado"));
    EObjetivoVuelta = Edicion(this, "EObjetivoVuelta", 9);
    // The mask gives nine characters, such as 01:05.250, matching the length limit. Its digits are
    // optional, so the text can hold gaps and is parsed in btnAceptarClick before the dialog
    // closes.
    EObjetivoVuelta->setInputMask(QStringLiteral("00:00.000;_"));
    ChkEquipo = new QCheckBox(Tr("Ficha de equipo"), this);
    ChkEquipo->setObjectName(QStringLiteral("ChkEquipo"));
    Foto = new QLabel(this);
    Foto->setObjectName(QStringLiteral("Foto"));
    Bandera = new QLabel(this);
    Bandera->setObjectName(QStringLiteral("Bandera"));
    for (QLabel *l : {Foto, Bandera}) {
        l->setFixedSize(AnchoFoto, 110);
        l->setAlignment(Qt::AlignCenter);
        l->setFrameShape(QFrame::Box);
        l->setWordWrap(true);
        l->installEventFilter(this);
    }
    // Replaces the size the loop has just set: the flag's frame is 60 + 4 = 64 wide and 50 high.
    Bandera->setFixedSize(AnchoBandera + 4, 50);
    auto herramienta = [this](const char *nombre, const QString &texto) {
        auto *b = new QToolButton(this);
        b->setObjectName(QString::fromLatin1(nombre));
        b->setText(texto);
        return b;
    };
    btnEscuchaNombre = herramienta("btnEscuchaNombre", QString());
    btnEscuchaNombre->setIcon(style()->standardIcon(QStyle::SP_MediaVolume));
    SpeedButton1 = herramienta("SpeedButton1", QStringLiteral("\u2716"));
    TntLabel2 = herramienta("TntLabel2", QStringLiteral("x"));
    TntLabel4 = herramienta("TntLabel4", QStringLiteral("x"));
    for (QToolButton *x : {TntLabel2, TntLabel4})
        x->setStyleSheet(QStringLiteral("color:red;font-weight:bold"));
    auto boton = [this](const char *nombre, const QString &texto) {
        auto *b = new QPushButton(texto, this);
        b->setObjectName(QString::fromLatin1(nombre));
        return b;
    };
    btnAceptar = boton("btnAceptar", Tr("&Aceptar"));
    btnAceptar->setDefault(true);
    BtnCancelar = boton("BtnCancelar", Tr("&Cancelar"));
    BtnTransponders = boton("BtnTransponders", QStringLiteral("+"));
    BtnDetectar = boton("BtnDetectar", Tr("&Detectar"));
    BtnEntrenos = boton("BtnEntrenos", Tr("Entrenamientos"));
    BtnComponentes = boton("BtnComponentes", Tr("Componentes"));
    // Shown when the program lends what they open.
    for (QPushButton *b : {BtnDetectar, BtnEntrenos, BtnComponentes})
        b->setVisible(false);
    connect(BtnDetectar, &QPushButton::clicked, this, &TFrmCoche::BtnDetectarClick);
    connect(BtnEntrenos, &QPushButton::clicked, this, [this] {
        if (coche_ && MostrarEntrenos)
            MostrarEntrenos(*coche_);
    });
    connect(BtnComponentes, &QPushButton::clicked, this, &TFrmCoche::BtnComponentesClick);
    // The signal comes only when the state changes, so Preparar also sets the button itself for a
    // car whose value equals the previous one.
    connect(ChkEquipo, &QCheckBox::toggled, this, [this](bool marcado) { BtnComponentes->setEnabled(marcado); });

    auto *datos = new QGridLayout;
    int fila = 0;
    // Puts a caption in the given column and its control in the next one, so column 2 uses 2 and
    // 3; an extra widget shares the control's cell. The row is captured by reference, and each
    // ++fila moves the later calls down.
    auto par = [&](const QString &titulo, QWidget *w, int columna = 0, QWidget *extra = nullptr) {
        datos->addWidget(new QLabel(titulo, this), fila, columna);
        if (extra) {
            auto *h = new QHBoxLayout;
            h->addWidget(w, 1);
            h->addWidget(extra);
            datos->addLayout(h, fila, columna + 1);
        } else {
            datos->addWidget(w, fila, columna + 1);
        }
    };
    par(Tr("Id."), ENumero);
    par(Tr("Dorsal"), EDorsal, 2);
    ++fila;
    par(Tr("Licencia"), Elicencia);
    lTituloTecla = new QLabel(Tr("TECLA"), this);
    datos->addWidget(lTituloTecla, fila, 2);
    datos->addWidget(lHotKey, fila, 3);
    ++fila;
    par(Tr("Nombre"), ENombre);
    par(Tr("Nick"), ENick, 2);
    ++fila;
    par(Tr("Abreviado"), EAbreviatura);
    par(Tr("Color"), lColor, 2);
    ++fila;
    par(Tr("Voz"), ENombreTTS, 0, btnEscuchaNombre);
    par(Tr("Club"), EClub, 2);
    ++fila;
    par(Tr("Tx"), ETransponder, 0, BtnTransponders);
    par(Tr("Clase"), CBClase, 2);
    ++fila;
    datos->addWidget(lTransponderAlias, fila, 1);
    datos->addWidget(ChkActivo, fila, 3);
    ++fila;
    par(Tr("Frec."), EFrecuencia);
    datos->addWidget(new QLabel(QStringLiteral("(0 for 2.4GHz)"), this), fila, 2);
    ++fila;
    par(Tr("Vuelta Rápida"), EMejorVuelta, 0, SpeedButton1);
    datos->addWidget(EFechaMejorVuelta, fila, 3);
    ++fila;
    par(Tr("Tiempo entrenamiento"), dtTiempoEntreno);
    datos->addWidget(ChkReiniciarParado, fila, 3);
    ++fila;
    par(Tr("Objetivo vuelta rápida"), EObjetivoVuelta);
    datos->addWidget(ChkEquipo, fila, 3);

    auto *imagenes = new QVBoxLayout;
    auto *filaFoto = new QHBoxLayout;
    filaFoto->addWidget(Foto);
    filaFoto->addWidget(TntLabel2, 0, Qt::AlignTop);
    auto *filaBandera = new QHBoxLayout;
    filaBandera->addWidget(Bandera);
    filaBandera->addWidget(TntLabel4, 0, Qt::AlignTop);
    imagenes->addWidget(new QLabel(Tr("Foto"), this));
    imagenes->addLayout(filaFoto);
    imagenes->addWidget(new QLabel(Tr("Bandera"), this));
    imagenes->addLayout(filaBandera);
    imagenes->addStretch(1);
    auto *arriba = new QHBoxLayout;
    arriba->addLayout(datos, 1);
    arriba->addLayout(imagenes);
    auto *botones = new QHBoxLayout;
    botones->addWidget(BtnDetectar);
    botones->addWidget(BtnEntrenos);
    botones->addWidget(BtnComponentes);
    botones->addStretch(1);
    botones->addWidget(btnAceptar);
    botones->addWidget(BtnCancelar);
    auto *l = new QVBoxLayout(this);
    l->addLayout(arriba);
    l->addLayout(botones);

    connect(btnAceptar, &QPushButton::clicked, this, &TFrmCoche::btnAceptarClick);
    // Cancel closes with 2, as Escape does in keyPressEvent, instead of QDialog's own 0.
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { done(2); });
    connect(SpeedButton1, &QToolButton::clicked, this, &TFrmCoche::SpeedButton1Click);
    connect(BtnTransponders, &QPushButton::clicked, this, &TFrmCoche::BtnTranspondersClick);
    connect(TntLabel2, &QToolButton::clicked, this, [this] { QuitarFoto(false); });
    connect(TntLabel4, &QToolButton::clicked, this, [this] { QuitarFoto(true); });
    connect(btnEscuchaNombre, &QToolButton::clicked, this, [this] {
        if (Leer)
            Leer(ENombreTTS->text());
    });
    // Listens to clicked, which setChecked does not emit, so filling the box in Preparar never
    // writes to a car.
    connect(ChkReiniciarParado, &QCheckBox::clicked, this, [this](bool marcado) {
        if (coche_)
            coche_->PeticionReset = marcado;
    });
    // Runs for typed text, a chosen row and a code set by TransponderDetectado alike. The alias
    // belonged to the previous code, so it is cleared, and GuardarDatos will store whatever the
    // label then holds.
    connect(ETransponder, &QComboBox::currentTextChanged, this, [this](const QString &texto) {
        if (!coche_)
            return;
        lTransponderAlias->clear();
        // The first entry with this code decides the class; a code the car does not list leaves
        // the class as it is.
        for (const TTransponderExtra &t : coche_->Transponders)
            if (t.codigo == texto) {
                AsignarClase(t.clase);
                break;
            }
        if (CargarMejoresDeCoche)
            CargarMejoresDeCoche(*coche_);
    });
    // The activated signal comes only from a choice by the user, so AsignarClase can select a row
    // in code without returning here.
    connect(CBClase, &QComboBox::activated, this, [this] {
        AsignarClase(Clases.ClaseSeleccionada(CBClase));
        if (coche_ && CargarMejoresDeCoche)
            CargarMejoresDeCoche(*coche_);
    });
}

// Fills every control from the car and keeps a pointer to it, so the car must outlive the editing.
// The callbacks and the flags PracticaEnMarcha and ModoSlot must be set beforehand, because they
// decide here which buttons show and what is enabled.
void TFrmCoche::Preparar(TCoche &coche, bool frecuenciaEditable, bool mostrarTecla)
{
    coche_ = nullptr;  // the change handlers stay quiet while the controls are filled
    Clases.LlenarCombo(CBClase);
    setWindowTitle(titulo_ + QStringLiteral(" #") + QString::number(coche.Numero));
    lHotKey->setVisible(mostrarTecla);
    lTituloTecla->setVisible(mostrarTecla);
    ChkEquipo->setChecked(coche.EsEquipo);
    BtnDetectar->setVisible(bool(Detectar));
    BtnDetectar->setEnabled(PracticaEnMarcha);
    BtnEntrenos->setVisible(bool(MostrarEntrenos));
    BtnComponentes->setVisible(bool(EditarEquipo));
    BtnComponentes->setEnabled(coche.EsEquipo);
    MostrarTexto(Elicencia, coche.Licencia);
    // A car with IdPiloto -2 has its nick and club locked, and its number box is left blank below.
    ENick->setEnabled(coche.IdPiloto != -2);
    EClub->setEnabled(coche.IdPiloto != -2);
    lTransponderAlias->setText(coche.AliasTransponder());
    EFrecuencia->setEnabled(frecuenciaEditable && !ModoSlot);
    // The date, not the time, tells whether there is a best lap; SpeedButton1Click empties it for
    // that reason.
    if (coche.FechaMejorPersonal.isEmpty()) {
        EMejorVuelta->clear();
        EFechaMejorVuelta->clear();
    } else {
        // The best lap is held as a fraction of a day, and 86400 turns it into seconds: 0.00025
        // becomes 21.6.
        EMejorVuelta->setText(manager::FormatW(QStringLiteral("%.3n"), {coche.MejorPersonal * 86400.0}));
        EFechaMejorVuelta->setText(coche.FechaMejorPersonal);
    }
    ENumero->setText(coche.IdPiloto == -2 ? QString() : QString::number(coche.IdPiloto));
    MostrarTexto(ENombre, coche.NombrePiloto);
    MostrarTexto(ENick, coche.Nick);
    MostrarTexto(ENombreTTS, coche.NombreLocucion());
    MostrarTexto(EClub, coche.Club);
    PintarColor(coche.Color);
    MostrarTexto(EAbreviatura, coche.Abreviatura);
    const TranspondersCoche tx = ListaTranspondersCoche(coche);
    ETransponder->clear();
    ETransponder->addItems(tx.codigos);
    ETransponder->setCurrentIndex(tx.seleccion);
    EFrecuencia->setText(QString::number(coche.Frecuencia));
    EDorsal->setText(QString::number(coche.Dorsal));
    // The training time, also in days, is shown as an offset from midnight: 0.0625 appears as
    // 01:30:00. GuardarDatos does the reverse.
    dtTiempoEntreno->setTime(QTime(0, 0).addMSecs(int(TiempoAMs(coche.TiempoEntreno))));
    EObjetivoVuelta->setText(TextoObjetivoVuelta(coche.ObjetivoVuelta));
    ChkReiniciarParado->setChecked(coche.PeticionReset);
    ChkActivo->setChecked(coche.Activo);
    lHotKey->setText(NombreTecla(coche.Tecla));
    MostrarFoto(Foto, coche.Foto, Tr("Haz doble click aquí"));
    MostrarFoto(Bandera, coche.Bandera, Tr("Bandera"));
    Clases.SeleccionarClaseGuardada(CBClase, coche.Clase);
    // A transponder lent for this race only cannot be changed here.
    ETransponder->setEditable(!coche.TransponderTemporal);
    ETransponder->setStyleSheet(coche.TransponderTemporal ? QStringLiteral("background:rgb(214,90,90)") : QString());
    // Attached last, when all controls hold their values; from here on the user's changes reach
    // the car.
    coche_ = &coche;
}

// Returns the dialog's result and does not copy the controls; that takes a call to GuardarDatos
// after a 1.
int TFrmCoche::CargarDatos(TCoche &coche, bool frecuenciaEditable, bool mostrarTecla)
{
    Preparar(coche, frecuenciaEditable, mostrarTecla);
    const int r = exec();
    // After any result but 1 the car is dropped, so a transponder detected late changes only the
    // box. After a 1 the pointer stays until the next Preparar.
    coche_ = r == 1 ? coche_ : nullptr;
    return r;
}

// The normal limit is remembered on first use, before it can be raised. A box limited to 3 that
// receives 5 characters accepts 5 for this car, and goes back to 3 when the next car brings 2.
void TFrmCoche::MostrarTexto(QLineEdit *edicion, const QString &texto)
{
    // A longer stored value (the manager's, an import's) is shown whole, never cut.
    if (!limites_.contains(edicion))
        limites_.insert(edicion, edicion->maxLength());
    edicion->setMaxLength(std::max(limites_.value(edicion), int(texto.size())));
    edicion->setText(texto);
    mostrados_.insert(edicion, texto);
}

// Compares texts, not a modified flag, so an edit undone by hand counts as untouched. A stored "
// Club " left alone keeps its spaces, while " Club A " typed in its place is read as "Club A".
QString TFrmCoche::Leido(const QLineEdit *edicion, const QString &actual) const
{
    const QString texto = edicion->text();
    return texto == mostrados_.value(edicion) ? actual : texto.trimmed();
}

// A label holds either a text or a picture, and setting one drops the other. The wanted content is
// therefore set last in each branch.
void TFrmCoche::MostrarFoto(QLabel *destino, const QImage &imagen, const QString &pista)
{
    if (imagen.width() < 1) {
        destino->setPixmap(QPixmap());
        destino->setText(pista);
    } else {
        destino->setText(QString());
        destino->setPixmap(QPixmap::fromImage(imagen));
    }
}

// The number kept in color_ is what GuardarDatos stores and where the picker starts; the palette
// only displays it.
void TFrmCoche::PintarColor(unsigned color)
{
    color_ = color;
    QPalette p = lColor->palette();
    p.setColor(QPalette::Window, platform::ToQColor(platform::TColor(color)));
    lColor->setPalette(p);
}

void TFrmCoche::BtnDetectarClick()
{
    if (!coche_ || !Detectar)
        return;
    // Disabled before the call, so a second request cannot start while one is pending, and an
    // answer given during the call still leaves the button enabled.
    BtnDetectar->setEnabled(false);
    Detectar(*this, *coche_);
}

// Setting the text runs the currentTextChanged handler, so class and best laps follow the detected
// code. If Preparar made the box non-editable, only a code already in its list is taken.
void TFrmCoche::TransponderDetectado(const QString &transponder)
{
    ETransponder->setCurrentText(transponder);
    BtnDetectar->setEnabled(true);
    ETransponder->setFocus();
}

void TFrmCoche::BtnComponentesClick()
{
    if (!coche_ || !EditarEquipo)
        return;
    // An id of 0 marks a driver not stored yet. The typed values must be in the car before
    // GuardarPiloto runs, and the id is shown again afterwards because that call may assign one.
    if (coche_->IdPiloto == 0) {
        GuardarDatos(*coche_);
        if (GuardarPiloto)
            GuardarPiloto(*coche_);
        ENumero->setText(QString::number(coche_->IdPiloto));
    }
    EditarEquipo(*coche_);
    // The team editor receives the car itself and may change its transponder, so the box is read
    // again from the car.
    ETransponder->setCurrentText(coche_->TransponderPropio());
}

// Checks the input without touching the car. Each failed check shows its message, puts the focus
// on the field and leaves the dialog open.
void TFrmCoche::btnAceptarClick()
{
    try {
        // The result is dropped: the call is made for the exception that a badly formed target
        // throws.
        LeerObjetivoVuelta(platform::TextoMascara(EObjetivoVuelta));
    } catch (const FormatoObjetivoVuelta &e) {
        platform::ShowError(platform::ExceptionText(e));
        EObjetivoVuelta->setFocus();
        return;
    }
    const QString licencia = Elicencia->text().trimmed();
    // Without a valid database connection the licence is accepted unchecked.
    if (DB.isValid() && !LicenciaValida(DB, ENumero->text().toInt(), licencia)) {
        platform::ShowError(Tr("Número de licencia ya existe"));
        Elicencia->setFocus();
        return;
    }
    done(1);
}

// Reads the controls into the car it is given, whatever coche_ holds. Hot key, pictures and reset
// flag are not copied, as their handlers have already written them.
void TFrmCoche::GuardarDatos(TCoche &c)
{
    c.AsignarTransponderPropio(ETransponder->currentText().trimmed());
    bool ok = false;
    // Text that is no whole number, such as an emptied box, keeps the car's frequency.
    const int f = EFrecuencia->text().toInt(&ok);
    if (ok)
        c.Frecuencia = f;
    c.SetNombre(Leido(ENombre, c.NombrePiloto));
    c.SetNick(Leido(ENick, c.Nick));
    c.Club = Leido(EClub, c.Club);
    c.Activo = ChkActivo->isChecked();
    c.Color = platform::TColor(color_);
    c.Abreviatura = Leido(EAbreviatura, c.Abreviatura);
    c.Licencia = Leido(Elicencia, c.Licencia);
    c.EsEquipo = ChkEquipo->isChecked();
    // The box shows what speech says, "car 5" while cars are called by number: untouched, the name stays.
    if (ENombreTTS->text() != mostrados_.value(ENombreTTS))
        c.SetNombreTTS(ENombreTTS->text().trimmed());
    c.ObjetivoVuelta = LeerObjetivoVuelta(platform::TextoMascara(EObjetivoVuelta));
    c.TransponderAlias = lTransponderAlias->text();
    // The class is normally in the car already through AsignarClase, so this acts only when the
    // list and the car still differ.
    if (const int clase = Clases.ClaseLeida(CBClase, c.Clase); clase != c.Clase) {
        c.Clase = clase;
        c.SetClase(CBClase->currentText());
        const TClase *k = Clases.BuscarClase(clase);
        // A class that cannot be found gets the largest 32-bit signed order, which no other order
        // exceeds.
        c.OrdenClase = k ? k->orden : 0x7FFFFFFF;
    }
    const double entreno = QTime(0, 0).msecsTo(dtTiempoEntreno->time()) / MsPorDia;
    // Compared in milliseconds, so a rounding difference in the day fraction does not count as a
    // change and does not reload the best laps.
    if (TiempoAMs(entreno) != TiempoAMs(c.TiempoEntreno)) {
        c.SetTiempoEntreno(entreno);
        if (CargarMejoresDeCoche)
            CargarMejoresDeCoche(c);
    }
}

// Keeps the car's class id, name and order in step; change them together.
void TFrmCoche::AsignarClase(int claseId)
{
    if (!coche_)
        return;
    // A transponder's "no class" may be stored as -1: the car has none.
    claseId = std::max(claseId, 0);
    coche_->Clase = claseId;
    // The row must be selected first, because the class name is then read from the text of the
    // list.
    Clases.SeleccionarClase(CBClase, claseId);
    coche_->SetClase(CBClase->currentText());
    const TClase *k = Clases.BuscarClase(claseId);
    coche_->OrdenClase = k ? k->orden : 0x7FFFFFFF;
}

// After a confirmation, empties the best lap on screen and in the car, then hands the car to
// GuardarMejorTiempo to store it.
void TFrmCoche::SpeedButton1Click()
{
    if (!coche_)
        return;
    if (platform::Prompt(platform::PromptKind::Question, Tr("¿Borrar la información de mejor tiempo?"),
                         {platform::Button::Yes, platform::Button::No}) == platform::Button::No)
        return;
    EMejorVuelta->clear();
    EFechaMejorVuelta->clear();
    coche_->MejorPersonal = 0;
    coche_->FechaMejorPersonal.clear();
    if (GuardarMejorTiempo)
        GuardarMejorTiempo(*coche_);
}

// Lets the user edit the car's transponders and rebuilds the box from the result. The selection is
// the row taken with OK, else the code shown before, else the only entry.
void TFrmCoche::BtnTranspondersClick()
{
    if (!coche_)
        return;
    const QString actual = ETransponder->currentText();
    TFrmTransponders lista(Transponders, this);
    lista.lPiloto->setText(coche_->Nombre);
    lista.Mostrar(coche_->Transponders);
    int seleccion = -1;
    if (lista.exec() == 1 && lista.LVTransponders->currentItem()) {
        // The row number is used below as the index in the box, so Lista has to return the codes
        // in the order of the rows.
        seleccion = lista.LVTransponders->indexOfTopLevelItem(lista.LVTransponders->currentItem());
        lTransponderAlias->setText(lista.LVTransponders->currentItem()->text(1));
        Clases.SeleccionarClaseGuardada(CBClase, lista.LVTransponders->currentItem()->data(0, Qt::UserRole).toInt());
    }
    // The list is read back whatever exec returned; only taking a row depends on the 1.
    const QList<TTransponderExtra> nuevos = lista.Lista();
    TCoche *c = coche_;
    coche_ = nullptr;  // the box is refilled without its change handler
    ETransponder->clear();
    for (const TTransponderExtra &t : nuevos) {
        ETransponder->addItem(t.codigo);
        // The entry just added is the last one: with A, B, C and B shown before, the count is 2 at
        // the match and the selection 1.
        if (seleccion < 0 && t.codigo == actual)
            seleccion = ETransponder->count() - 1;
    }
    if (seleccion < 0 && ETransponder->count() == 1)
        seleccion = 0;
    ETransponder->setCurrentIndex(seleccion);
    // Index -1 leaves the edit field empty, so a code missing from the new list is put back as
    // text.
    if (seleccion < 0)
        ETransponder->setEditText(actual);
    c->Transponders = nuevos;
    // The change handler skipped the refill, so class and best laps are updated explicitly below.
    coche_ = c;
    // Without a row taken the car keeps its class, also one the list lacks.
    AsignarClase(Clases.ClaseLeida(CBClase, c->Clase));
    if (CargarMejoresDeCoche)
        CargarMejoresDeCoche(*c);
}

// Stores the key as a Windows code, not Qt's. A key that TeclaRapidaEnUso reports as taken changes
// neither car nor box and gives false; without that callback no key is refused.
bool TFrmCoche::AsignarTecla(int teclaQt)
{
    const int codigo = CodigoTeclaWindows(teclaQt);
    if (coche_ && TeclaRapidaEnUso && TeclaRapidaEnUso(*coche_, codigo)) {
        platform::ShowError(Tr("La tecla está en uso: ") + NombreTecla(codigo));
        return false;
    }
    if (coche_)
        coche_->Tecla = codigo;
    lHotKey->setText(NombreTecla(codigo));
    return true;
}

void TFrmCoche::TomarFoto(bool bandera)
{
    QImage imagen = CapturarFoto ? CapturarFoto() : manager::CapturarImagen(this);
    // A null image means nothing was taken, and the present picture stays.
    if (imagen.isNull())
        return;
    // Reduced before it is shown and stored, so label and car hold the same image.
    manager::ReducirFoto(imagen, bandera ? AnchoBandera : AnchoFoto);
    MostrarFoto(bandera ? Bandera : Foto, imagen, QString());
    if (coche_)
        (bandera ? coche_->Bandera : coche_->Foto) = imagen;
}

// An empty image makes MostrarFoto show the hint again and leaves the car without that picture.
void TFrmCoche::QuitarFoto(bool bandera)
{
    MostrarFoto(bandera ? Bandera : Foto, QImage(), bandera ? Tr("Bandera") : Tr("Haz doble click aquí"));
    if (coche_)
        (bandera ? coche_->Bandera : coche_->Foto) = QImage();
}

// Returning true consumes the event. On the hot key box this covers every key press, so Tab or
// Escape becomes a candidate key there instead of moving the focus or closing the dialog.
bool TFrmCoche::eventFilter(QObject *objeto, QEvent *event)
{
    if (objeto == lHotKey && event->type() == QEvent::KeyPress) {
        AsignarTecla(static_cast<QKeyEvent *>(event)->key());
        return true;
    }
    if (objeto == lColor && (event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::KeyPress)) {
        const QColor elegido = QColorDialog::getColor(platform::ToQColor(platform::TColor(color_)), this);
        // A cancelled picker gives an invalid colour, and the current one stays.
        if (elegido.isValid())
            PintarColor(platform::FromQColor(elegido));
        return true;
    }
    if ((objeto == Foto || objeto == Bandera) && event->type() == QEvent::MouseButtonDblClick) {
        TomarFoto(objeto == Bandera);
        return true;
    }
    return QDialog::eventFilter(objeto, event);
}

// QDialog would answer Escape with 0; closing here gives 2, the same as the Cancel button.
void TFrmCoche::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        done(2);
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace timing
