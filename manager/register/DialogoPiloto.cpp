// The driver and entry dialog.

#include "DialogoPiloto.h"

#include "BanderasPaises.h"
#include "BotonNombrado.h"
#include "Prompt.h"
#include "RegistroPilotos.h"
#include "Translate.h"
#include "VclColor.h"
#include "WidgetHelpers.h"
#include "uDatosUtil.h"
#include "SqlTransaction.h"
#include "uClases.h"
#include "uEquipoGestor.h"
#include "uFormatW.h"
#include "uFotos.h"
#include "uFrmCapturaFoto.h"
#include "uInscripcion.h"
#include "uPrueba.h"
#include "uTransponders.h"

#include <QCheckBox>
#include <QDebug>
#include <QColorDialog>
#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace manager {

using platform::Tr;

namespace {

// Shows one modal form for editing either a driver's register record or his entry in a race, and
// stores the results of the entry case. EditarCoche and EditarInscripcion point coche_ or
// inscripcion_ at the caller's object, fill the controls and run the dialog, which ends with 1 for
// accept and 2 for cancel. The text fields go back to the object when LeerCoche or LeerInscripcion
// is called afterwards. For entries, the free functions at the end wrap that sequence, work out
// which driver data changed, and save entry and driver in one transaction.
constexpr int kAnchoFoto = 95;
constexpr int kAnchoBandera = 60;
// The widths of the columns the text fields are stored in; the speech name and the engine take what their columns
// and the timing program's car dialog take.
constexpr int kMaxNombre = 50;
constexpr int kMaxNick = 50;
constexpr int kMaxVoz = 50;
constexpr int kMaxAbreviado = 3;
constexpr int kMaxMotor = 50;
constexpr int kMaxChasis = 20;

// The object name is set along with the field so that the control can be found by name; the parent
// given here owns it.
QLineEdit *Edicion(QWidget *padre, const char *nombre)
{
    auto *e = new QLineEdit(padre);
    e->setObjectName(QString::fromLatin1(nombre));
    return e;
}


QLabel *Etiqueta(QWidget *padre, const char *nombre, const QString &texto)
{
    auto *l = new QLabel(texto, padre);
    l->setObjectName(QString::fromLatin1(nombre));
    return l;
}

// A whole number typed in the field, else the old value.
int EnteroO(const QLineEdit *e, int anterior)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : anterior;
}

// Turns a heat number into its letter: 1 gives A, 3 gives C, 26 gives Z. Anything outside 1 to 26,
// such as the 0 of a stage without a heat, gives an empty string, which the grid shows as a blank
// cell. GridQualifySetEditText does the reverse.
QString Letra(int manga) { return manga >= 1 && manga <= 26 ? QString(QChar(u'A' + manga - 1)) : QString(); }

}  // namespace

// The object is built once and can be opened many times, so nothing about a particular driver is
// set here. CapturarFoto gets a default that asks manager::CapturarImagen for a picture; being a
// member, it can be replaced before the dialog is used.
TFrmCoche::TFrmCoche(TDatos &datos, QWidget *parent)
    : QDialog(parent), CarpetasBanderas(CarpetasBanderasPorDefecto()), datos_(datos)
{
    setObjectName(QStringLiteral("FrmCoche"));
    setWindowTitle(Tr("Piloto"));
    setModal(true);
    CrearControles();
    CapturarFoto = [this] { return manager::CapturarImagen(this); };
}

TFrmCoche::~TFrmCoche()
{
    // FrmCoche is the shared dialog that DialogoInscripcionPrueba looks for first. It is cleared
    // only when it points at this object, so destroying a temporary dialog leaves the shared one
    // in place.
    if (FrmCoche == this)
        FrmCoche = nullptr;
}

// Creates the register helper on first use and keeps it for the life of the dialog; the validation
// and the early save in BtnComponentesClick share it.
TRegistroPilotos &TFrmCoche::Registro()
{
    if (!registro_)
        registro_ = std::make_unique<TRegistroPilotos>(datos_);
    return *registro_;
}

// Builds the controls, lays them out and connects the signals, once per dialog. The order matters:
// the fields exist before Limitar registers them, and the event filter and connections come last,
// when every control they name has been created.
void TFrmCoche::CrearControles()
{
    ENumero = Edicion(this, "ENumero");
    ENumero->setReadOnly(true);
    // Shown only: Tab passes it by.
    ENumero->setFocusPolicy(Qt::ClickFocus);
    ChkActivo = new QCheckBox(Tr("Activo"), this);
    ChkActivo->setObjectName(QStringLiteral("ChkActivo"));
    ELicencia = Edicion(this, "ELicencia");
    ENombre = Edicion(this, "ENombre");
    ENick = Edicion(this, "ENick");
    ENombreTTS = Edicion(this, "ENombreTTS");
    btnEscuchaNombre = BotonNombrado(this, "btnEscuchaNombre", QStringLiteral("♪"));
    btnEscuchaNombre->setToolTip(Tr("Escuchar"));
    EAbreviado = Edicion(this, "EAbreviado");
    pColor = BotonNombrado(this, "pColor", QString());
    pColor->setFixedWidth(60);
    EClub = new QComboBox(this);
    EClub->setObjectName(QStringLiteral("EClub"));
    EClub->setEditable(true);
    CBPais = new QComboBox(this);
    CBPais->setObjectName(QStringLiteral("CBPais"));
    ImgCountry = Etiqueta(this, "ImgCountry", QString());
    ImgCountry->setFixedSize(32, 22);
    ImgCountry->setScaledContents(true);
    ERanking = Edicion(this, "ERanking");
    EF1 = Edicion(this, "EF1");
    EF2 = Edicion(this, "EF2");
    EF3 = Edicion(this, "EF3");
    ETransponder = new QComboBox(this);
    ETransponder->setObjectName(QStringLiteral("ETransponder"));
    ETransponder->setEditable(true);
    BtnTransponders = BotonNombrado(this, "BtnTransponders", QStringLiteral("..."));
    BtnTransponders->setFixedWidth(30);
    lTransponderAlias = Etiqueta(this, "lTransponderAlias", QString());
    BtnClub = BotonNombrado(this, "BtnClub", Tr("&Club"));
    CBGrupos = new QComboBox(this);
    CBGrupos->setObjectName(QStringLiteral("CBGrupos"));
    lGrupo = Etiqueta(this, "lGrupo", Tr("Grupo"));
    CBClase = new QComboBox(this);
    CBClase->setObjectName(QStringLiteral("CBClase"));
    ChkEquipo = new QCheckBox(Tr("Ficha de equipo"), this);
    ChkEquipo->setObjectName(QStringLiteral("ChkEquipo"));
    BtnComponentes = BotonNombrado(this, "BtnComponentes", Tr("Componentes"));
    Foto = Etiqueta(this, "Foto", QString());
    // The frame is 4 pixels wider than the pictures, 95 + 4 = 99, which leaves 2 pixels on each
    // side. The hint label is a child placed at offset 2 to cover just the picture area.
    Foto->setFixedSize(kAnchoFoto + 4, 120);
    Foto->setFrameShape(QFrame::Box);
    Foto->setAlignment(Qt::AlignCenter);
    Bandera = Etiqueta(this, "Bandera", QString());
    Bandera->setFixedSize(kAnchoBandera + 4, 44);
    Bandera->setFrameShape(QFrame::Box);
    Bandera->setAlignment(Qt::AlignCenter);
    // The hint lies over the frame and receives the mouse while it is visible, so eventFilter has
    // to accept double clicks from both the label and the frame beneath it.
    TntLabel1 = Etiqueta(Foto, "TntLabel1", Tr("Haz doble click aquí"));
    TntLabel1->setWordWrap(true);
    TntLabel1->setAlignment(Qt::AlignCenter);
    TntLabel1->setGeometry(2, 2, kAnchoFoto, 116);
    TntLabel2 = Etiqueta(Bandera, "TntLabel2", Tr("Bandera"));
    TntLabel2->setAlignment(Qt::AlignCenter);
    TntLabel2->setGeometry(2, 2, kAnchoBandera, 40);
    TntLabel4 = Etiqueta(this, "TntLabel4", QStringLiteral("x"));
    TntLabel5 = Etiqueta(this, "TntLabel5", QStringLiteral("x"));
    for (QLabel *x : {TntLabel4, TntLabel5}) {
        x->setCursor(Qt::PointingHandCursor);
        x->setToolTip(Tr("Quitar"));
    }
    BtnAceptar = BotonNombrado(this, "BtnAceptar", Tr("&Aceptar"));
    BtnAceptar->setDefault(true);
    BtnCancelar = BotonNombrado(this, "BtnCancelar", Tr("&Cancelar"));

    Panel1 = new QGroupBox(Tr("Frecuencia en competición"), this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    EFrecuencia = Edicion(Panel1, "EFrecuencia");
    EMotor = Edicion(Panel1, "EMotor");
    EChasis = Edicion(Panel1, "EChasis");
    EFinal = Edicion(Panel1, "EFinal");
    EFinal->setReadOnly(true);
    // Registers the fields that have a storage width. DatosValidos goes through this same list, so
    // a field left out here is not checked for length on accept.
    Limitar(ENombre, kMaxNombre, "Nombre");
    Limitar(ENick, kMaxNick, "Nick");
    Limitar(ENombreTTS, kMaxVoz, "Voz");
    Limitar(EAbreviado, kMaxAbreviado, "Abreviado");
    Limitar(EMotor, kMaxMotor, "Motor");
    Limitar(EChasis, kMaxChasis, "Chasis");
    GridQualify = new QTableWidget(Panel1);
    GridQualify->setObjectName(QStringLiteral("GridQualify"));
    GridQualify->setColumnCount(3);
    GridQualify->setHorizontalHeaderLabels({QStringLiteral("Q"), Tr("Manga"), Tr("Posición")});
    GridQualify->verticalHeader()->hide();
    GridQualify->verticalHeader()->setDefaultSectionSize(20);
    GridQualify->setColumnWidth(0, 40);
    GridQualify->setColumnWidth(1, 50);
    GridQualify->setColumnWidth(2, 60);
    auto *lp = new QGridLayout(Panel1);
    lp->addWidget(new QLabel(Tr("Frecuencia"), Panel1), 0, 0);
    lp->addWidget(EFrecuencia, 0, 1);
    lp->addWidget(new QLabel(Tr("Final"), Panel1), 0, 2);
    lp->addWidget(EFinal, 0, 3);
    lp->addWidget(new QLabel(Tr("Motor"), Panel1), 1, 0);
    lp->addWidget(EMotor, 1, 1);
    lp->addWidget(new QLabel(Tr("Chasis"), Panel1), 1, 2);
    lp->addWidget(EChasis, 1, 3);
    lp->addWidget(GridQualify, 2, 0, 1, 4);

    auto *g = new QGridLayout;
    int fila = 0;
    // Adds one row to the form and moves on to the next. The controls share columns 1 to 3: one
    // alone spans all three, with two the second spans two, and three take one each. An empty text
    // leaves the label column blank, as the alias row does.
    auto linea = [&](const QString &texto, QWidget *a, QWidget *b = nullptr, QWidget *c = nullptr) {
        if (!texto.isEmpty())
            g->addWidget(new QLabel(texto, this), fila, 0);
        if (a)
            g->addWidget(a, fila, 1, 1, b ? 1 : 3);
        if (b)
            g->addWidget(b, fila, 2, 1, c ? 1 : 2);
        if (c)
            g->addWidget(c, fila, 3);
        ++fila;
    };
    linea(Tr("Número"), ENumero, ChkActivo);
    linea(Tr("Licencia"), ELicencia);
    linea(Tr("Nombre"), ENombre);
    linea(Tr("Nick"), ENick);
    linea(Tr("Voz"), ENombreTTS, btnEscuchaNombre);
    linea(Tr("Abreviado"), EAbreviado, new QLabel(Tr("Color"), this), pColor);
    linea(Tr("Club"), EClub);
    auto *pais = new QHBoxLayout;
    pais->addWidget(CBPais, 1);
    pais->addWidget(ImgCountry);
    g->addWidget(new QLabel(Tr("País"), this), fila, 0);
    g->addLayout(pais, fila++, 1, 1, 3);
    linea(Tr("Ranking"), ERanking);
    auto *frecuencias = new QHBoxLayout;
    frecuencias->addWidget(EF1);
    frecuencias->addWidget(EF2);
    frecuencias->addWidget(EF3);
    g->addWidget(new QLabel(QStringLiteral("F1 / F2 / F3"), this), fila, 0);
    g->addLayout(frecuencias, fila++, 1, 1, 3);
    auto *transponder = new QHBoxLayout;
    transponder->addWidget(ETransponder, 1);
    transponder->addWidget(BtnTransponders);
    transponder->addWidget(BtnClub);
    g->addWidget(new QLabel(Tr("Transponder"), this), fila, 0);
    g->addLayout(transponder, fila++, 1, 1, 3);
    linea(QString(), lTransponderAlias);
    g->addWidget(lGrupo, fila, 0);
    g->addWidget(CBGrupos, fila++, 1, 1, 3);
    linea(Tr("Clase"), CBClase);
    linea(QString(), ChkEquipo, BtnComponentes);

    auto *imagenes = new QGridLayout;
    imagenes->addWidget(Foto, 0, 0);
    imagenes->addWidget(TntLabel4, 0, 1, Qt::AlignTop);
    imagenes->addWidget(Bandera, 1, 0);
    imagenes->addWidget(TntLabel5, 1, 1, Qt::AlignTop);
    imagenes->setRowStretch(2, 1);

    auto *arriba = new QHBoxLayout;
    arriba->addLayout(g, 1);
    arriba->addLayout(imagenes);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(BtnAceptar);
    botones->addWidget(BtnCancelar);
    auto *l = new QVBoxLayout(this);
    l->addLayout(arriba);
    l->addWidget(Panel1, 1);
    l->addLayout(botones);

    // Labels have no clicked signal, so their mouse events are caught in eventFilter instead.
    for (QWidget *w : QList<QWidget *>{Foto, Bandera, TntLabel1, TntLabel2, TntLabel4, TntLabel5})
        w->installEventFilter(this);

    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmCoche::BtnAceptarClick);
    // Cancel ends with 2, the same result reject() gives, so callers compare with 1 to know
    // whether the form was accepted.
    connect(BtnCancelar, &QPushButton::clicked, this, [this] { done(2); });
    connect(BtnTransponders, &QPushButton::clicked, this, &TFrmCoche::BtnTranspondersClick);
    connect(BtnClub, &QPushButton::clicked, this, &TFrmCoche::BtnClubClick);
    connect(BtnComponentes, &QPushButton::clicked, this, &TFrmCoche::BtnComponentesClick);
    // toggled fires only when the state really changes. Opening a record whose box already has the
    // right state sends nothing, which is why both Editar methods also set the button themselves.
    connect(ChkEquipo, &QCheckBox::toggled, BtnComponentes, &QWidget::setEnabled);
    // The text changes while the list is being refilled too. Without the llenando_ test that
    // refill would run ETransponderChange, which clears the alias and may pick another class.
    connect(ETransponder, &QComboBox::currentTextChanged, this, [this] {
        if (!llenando_)
            ETransponderChange();
    });
    connect(CBPais, &QComboBox::currentIndexChanged, this, &TFrmCoche::CBPaisChange);
    connect(pColor, &QPushButton::clicked, this, &TFrmCoche::PColorClick);
    connect(btnEscuchaNombre, &QPushButton::clicked, this, [this] {
        if (Hablar)
            Hablar(ENombreTTS->text());
    });
    // A cell edit goes to the entry at once through GridQualifySetEditText, not later through
    // LeerInscripcion. The llenando_ test keeps LlenarEtapas from having its own cells treated as
    // edits.
    connect(GridQualify, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        if (llenando_ || !item)
            return;
        if (!GridQualifySetEditText(item->row(), item->column(), item->text())) {
            // The refused text goes back to what the entry holds.
            const QSignalBlocker bloqueo(GridQualify);
            const int etapa = item->row();
            item->setText(item->column() == 1 ? Letra(inscripcion_ ? inscripcion_->GetManga(etapa) : 0)
                                              : (inscripcion_ && inscripcion_->GetSlot(etapa) > 0
                                                     ? QString::number(inscripcion_->GetSlot(etapa))
                                                     : QString()));
        }
    });
}

// Gives the id of the driver being edited in either mode. It is 0 for a register record that has
// not been stored yet, and also when nothing is being edited.
int TFrmCoche::IdPiloto() const
{
    if (coche_)
        return coche_->Id;
    if (inscripcion_)
        return inscripcion_->piloto_id;
    return 0;
}

// Puts the length limit on the field and remembers it together with the text last shown, empty for
// now. MostrarTexto updates that text and DatosValidos compares against it. The name pointer is
// kept, not copied, so it must be a string literal or live as long as the dialog.
void TFrmCoche::Limitar(QLineEdit *edicion, int maximo, const char *nombre)
{
    platform::TextoLimitado(edicion, maximo, [nombre, maximo] { return AvisoLimiteCampo(nombre, maximo); });
    limitados_.push_back({edicion, maximo, nombre, QString()});
}

// Limited fields must be filled through here and not with setText: the text is recorded as shown,
// and that record lets an over-long stored value pass DatosValidos while it stays unedited.
void TFrmCoche::MostrarTexto(QLineEdit *edicion, const QString &texto)
{
    for (CampoLimitado &c : limitados_)
        if (c.edicion == edicion)
            c.mostrado = texto;
    // A longer stored value (an import's, the timing program's) is shown whole, never cut.
    platform::MostrarTextoLimitado(edicion, texto);
}

int TFrmCoche::ClaseLeida(int guardada) const
{
    return timing::Clases.ClaseLeida(CBClase, guardada);
}

void TFrmCoche::EmpezarPorNombre() { ENombre->setFocus(Qt::OtherFocusReason); }

// Resets what the previous opening left behind. It must run after coche_ or inscripcion_ is set,
// since the transponder button depends on them, and before the alias is written and a closed race
// disables its fields, because it would undo both.
void TFrmCoche::Preparar()
{
    // A closed race's entry disabled these last time.
    for (QWidget *w : QList<QWidget *>{ERanking, ETransponder, EFrecuencia, BtnAceptar})
        w->setEnabled(true);
    // The optional callbacks are looked at on each opening, so they can be assigned after the
    // dialog is built. A button whose callback is empty stays disabled.
    btnEscuchaNombre->setEnabled(bool(Hablar));
    BtnClub->setEnabled(bool(ElegirTransponderClub));
    BtnTransponders->setEnabled(coche_ || inscripcion_);
    lTransponderAlias->clear();
    TranspondersCambiados = false;
    CambioTransponder = false;
}

void TFrmCoche::CargaClubes(const QString &club)
{
    EClub->clear();
    EClub->addItems(datos_.Clubes);
    // MatchFixedString ignores case, so a club stored as "NORTE" selects a listed "Norte" and is
    // read back in the list's spelling. A club that is not listed is kept as typed text.
    const int i = EClub->findText(club, Qt::MatchFixedString);
    if (i >= 0)
        EClub->setCurrentIndex(i);
    else
        EClub->setEditText(club);
}

void TFrmCoche::CargarClases(int claseId)
{
    // The shared class list is read again from an open database at each opening; with a closed one
    // the combo is filled from what the list already holds. The selection comes last because it
    // needs the filled combo.
    if (datos_.Abierta())
        timing::Clases.Cargar(datos_.DB());
    timing::Clases.LlenarCombo(CBClase);
    SeleccionarClase(claseId);
}

void TFrmCoche::SeleccionarClase(int claseId)
{
    timing::Clases.SeleccionarClaseGuardada(CBClase, claseId);
}

void TFrmCoche::CargarPaises(const QString &iso)
{
    // Signals are held back while the combo is refilled, so the flag is not looked up for each
    // intermediate selection; the call to CBPaisChange at the end does it once.
    const QSignalBlocker bloqueo(CBPais);
    CBPais->clear();
    for (const TPais &p : Paises.EnIdiomaMostrado())
        CBPais->addItem(p.nombre, p.iso);
    // An empty or unknown code gives index -1, so no country is selected and the flag is hidden.
    // The read methods turn that index back into an empty code.
    CBPais->setCurrentIndex(iso.isEmpty() ? -1 : CBPais->findData(iso));
    ImgCountry->setPixmap(QPixmap());
    CBPaisChange();
}

void TFrmCoche::CBPaisChange()
{
    if (CBPais->currentIndex() < 0) {
        ImgCountry->hide();
        return;
    }
    ImgCountry->show();
    // A country without a flag shows none rather than the last country's.
    ImgCountry->setPixmap(QPixmap::fromImage(BanderaPais(CBPais->currentData().toString(), CarpetasBanderas)));
}

// Refills the combo from Transponders and selects the given code. It leaves the alias and the
// class alone, so callers set those themselves when they need to.
void TFrmCoche::MostrarTransponders(const QString &actual)
{
    llenando_ = true;
    ETransponder->clear();
    for (const timing::TTransponderExtra &t : Transponders)
        ETransponder->addItem(t.codigo);
    int i = ETransponder->findText(actual, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // A code the list lacks is still shown, as an extra line in the combo only; Transponders
    // itself does not gain it. The match is exact and respects case, so "ab1" does not select
    // "AB1".
    if (i < 0 && !actual.isEmpty()) {
        ETransponder->addItem(actual);
        i = ETransponder->count() - 1;
    }
    ETransponder->setCurrentIndex(i);
    if (i < 0)
        ETransponder->setEditText(QString());
    llenando_ = false;
}

// Keeps both pictures in foto_ and bandera_, the copies that are read back later, and shows them.
// An image without width becomes null, which brings the hint back over its frame. Both are set on
// each call, so a caller changing one passes the other's current value.
void TFrmCoche::MostrarImagenes(const QImage &foto, const QImage &bandera)
{
    foto_ = foto.width() > 0 ? foto : QImage();
    bandera_ = bandera.width() > 0 ? bandera : QImage();
    Foto->setPixmap(foto_.isNull() ? QPixmap() : QPixmap::fromImage(foto_));
    Bandera->setPixmap(bandera_.isNull() ? QPixmap() : QPixmap::fromImage(bandera_));
    TntLabel1->setVisible(foto_.isNull());
    TntLabel2->setVisible(bandera_.isNull());
}

// color_ is the value that gets saved; the button's background only displays it.
void TFrmCoche::PintarColor(platform::TColor color)
{
    color_ = color;
    pColor->setStyleSheet(QStringLiteral("background-color: %1").arg(platform::ToQColor(color).name()));
}

void TFrmCoche::LlenarGrupos(const TListaCodigos &grupos, int grupoId)
{
    CBGrupos->clear();
    for (const TItemCodigo &g : grupos)
        CBGrupos->addItem(g.texto, g.codigo);
    const int i = CBGrupos->findData(grupoId);
    // With no groups nothing is selected and both controls are hidden, which LeerInscripcion reads
    // as group 0. When there are groups but the given id is not among them, the first one is
    // selected.
    CBGrupos->setCurrentIndex(grupos.isEmpty() ? -1 : (i >= 0 ? i : 0));
    CBGrupos->setVisible(!grupos.isEmpty());
    lGrupo->setVisible(!grupos.isEmpty());
}

// ---------------------------------------------------------------------------------------------------------------
// Register mode

int TFrmCoche::EditarCoche(uFrmCoche::TCoche &coche, const TListaCodigos *grupos, int grupoId)
{
    // The two modes exclude each other: the handlers test coche_ and inscripcion_ to know which
    // one is active, so each Editar method sets its own and clears the other. The record is held
    // by pointer and must outlive the dialog's run.
    coche_ = &coche;
    inscripcion_ = nullptr;
    prueba_ = nullptr;
    CargarClases(coche.Clase);
    CargaClubes(coche.Club);
    Panel1->hide();
    ChkActivo->show();
    ENombre->setEnabled(true);
    Preparar();
    ELicencia->setText(coche.Licencia);
    ENumero->setText(coche.Id > 0 ? QString::number(coche.Id) : QString());
    MostrarTexto(ENombre, coche.Nombre);
    MostrarTexto(EAbreviado, coche.Abreviado);
    PintarColor(coche.Color);
    ERanking->setText(QString::number(coche.Ranking));
    // A stored driver whose list arrives empty gets it from the database. A new record has no rows
    // there, so the list it carries is used as it is.
    Transponders = coche.Id > 0 && coche.Transponders.isEmpty() ? uFrmCoche::CargarTransponders(datos_.DB(), coche.Id)
                                                                : coche.Transponders;
    MostrarTransponders(coche.Transponder);
    lTransponderAlias->setText(coche.AliasTransponder);
    EFrecuencia->setText(QString::number(coche.Frecuencia));
    EF1->setText(QString::number(coche.F1));
    EF2->setText(QString::number(coche.F2));
    EF3->setText(QString::number(coche.F3));
    MostrarTexto(ENick, coche.Nick);
    MostrarTexto(ENombreTTS, coche.NombreTTS);
    ChkEquipo->setChecked(coche.EsEquipo);
    BtnComponentes->setEnabled(coche.EsEquipo);
    ChkActivo->setChecked(coche.Activo);
    MostrarImagenes(coche.Foto, coche.Bandera);
    LlenarGrupos(grupos ? *grupos : TListaCodigos(), grupoId);
    CargarPaises(coche.IsoPais);
    adjustSize();
    EmpezarPorNombre();
    return exec();
}

// Copies the form into the record without validating; DatosValidos is expected to have passed.
// With sinTransponder the race code and the four frequencies keep their old values, while the
// transponder list is still copied.
void TFrmCoche::LeerCoche(uFrmCoche::TCoche &coche, bool sinTransponder)
{
    if (!sinTransponder) {
        coche.Transponder = ETransponder->currentText().trimmed();
        coche.Frecuencia = EnteroO(EFrecuencia, coche.Frecuencia);
        coche.F1 = EnteroO(EF1, coche.F1);
        coche.F2 = EnteroO(EF2, coche.F2);
        coche.F3 = EnteroO(EF3, coche.F3);
    }
    // The class name is rewritten only together with a different class id, so an untouched class
    // keeps the name stored with it.
    if (const int clase = ClaseLeida(coche.Clase); clase != coche.Clase) {
        coche.Clase = clase;
        coche.NombreClase = CBClase->currentText();
    }
    coche.Nombre = ENombre->text();
    coche.Club = EClub->currentText();
    coche.Nick = ENick->text();
    coche.NombreTTS = ENombreTTS->text();
    coche.Ranking = EnteroO(ERanking, coche.Ranking);
    coche.Licencia = ELicencia->text();
    coche.IsoPais = CBPais->currentIndex() < 0 ? QString() : CBPais->currentData().toString();
    coche.AliasTransponder = lTransponderAlias->text();
    coche.Abreviado = EAbreviado->text().trimmed();
    coche.Color = color_;
    // The active box is hidden for entries and its state then says nothing about the driver, so it
    // is read in register mode only.
    if (!ModoInscripcion())
        coche.Activo = ChkActivo->isChecked();
    coche.EsEquipo = ChkEquipo->isChecked();
    coche.Foto = foto_;
    coche.Bandera = bandera_;
    coche.Transponders = Transponders;
}

// ---------------------------------------------------------------------------------------------------------------
// Entry mode

int TFrmCoche::EditarInscripcion(TPrueba &prueba, TInscripcion &e, bool todasLasEtapas)
{
    coche_ = nullptr;
    inscripcion_ = &e;
    prueba_ = &prueba;
    CargaClubes(e.club);
    Panel1->show();
    CargarClases(e.clase);
    ChkActivo->hide();
    Preparar();
    QImage foto, bandera;
    {
        // If the driver has no row both images stay null and the hints are shown. The inner block
        // ends the query before the rest of the form is filled.
        platform::SqlQuery q(datos_.DB(), QStringLiteral("SELECT foto, bandera FROM PILOTO WHERE piloto_id=:id"));
        q.Bind(QStringLiteral(":id"), e.piloto_id).Exec();
        if (q.Next()) {
            foto = CargarFoto(q.Value(0).toByteArray());
            bandera = CargarFoto(q.Value(1).toByteArray());
        }
    }
    MostrarImagenes(foto, bandera);
    ENumero->setText(QString::number(e.dorsal));
    MostrarTexto(ENombre, e.nombre);
    MostrarTexto(ENombreTTS, e.nombre_tts);
    MostrarTexto(EAbreviado, e.shortname);
    PintarColor(e.color);
    ERanking->setText(QString::number(e.ranking));
    ChkEquipo->setChecked(e.es_equipo);
    BtnComponentes->setEnabled(e.es_equipo);
    Transponders = uFrmCoche::CargarTransponders(datos_.DB(), e.piloto_id);
    MostrarTransponders(e.transponder);
    EFrecuencia->setText(QString::number(e.frecuencia));
    EFinal->setText(QString::number(e.final));
    MostrarTexto(ENick, e.nick);
    ELicencia->setText(e.licencia);
    EF1->setText(QString::number(e.f1));
    EF2->setText(QString::number(e.f2));
    EF3->setText(QString::number(e.f3));
    MostrarTexto(EMotor, e.motor);
    MostrarTexto(EChasis, e.chasis);
    CargarPaises(e.Pais);
    lTransponderAlias->setText(e.transponder_alias);
    TListaCodigos grupos;
    // Groups are offered only in races that group their drivers; otherwise the empty list hides
    // the combo.
    if (prueba.agrupar_pilotos)
        grupos = datos_.GruposCampeonato(e.campeonato_id);
    LlenarGrupos(grupos, grupos.isEmpty() ? 0 : datos_.GrupoDePiloto(prueba.campeonato_id, e.piloto_id));
    // A closed race is only shown.
    for (QWidget *w : QList<QWidget *>{ERanking, ETransponder, EFrecuencia, BtnAceptar})
        w->setEnabled(!prueba.cerrada);
    // At least one row is shown, and never fewer than the entry has stages. With 2 stages in the
    // entry and 4 qualifies in the race, todasLasEtapas gives 4 rows and its absence gives 2.
    LlenarEtapas(std::max(e.NumEtapas(), todasLasEtapas ? prueba.num_qualifies : 1));
    adjustSize();
    EmpezarPorNombre();
    return exec();
}

// Makes one row per stage, numbered from 0 like the row index that is passed to GetManga and
// GetSlot. It needs inscripcion_ to be set. The number column is made read-only; the letter and
// the position can be edited.
void TFrmCoche::LlenarEtapas(int etapas)
{
    llenando_ = true;
    GridQualify->setRowCount(etapas);
    for (int s = 0; s < etapas; ++s) {
        auto *q = new QTableWidgetItem(QString::number(s));
        q->setFlags(q->flags() & ~Qt::ItemIsEditable);
        GridQualify->setItem(s, 0, q);
        GridQualify->setItem(s, 1, new QTableWidgetItem(Letra(inscripcion_->GetManga(s))));
        const int slot = inscripcion_->GetSlot(s);
        GridQualify->setItem(s, 2, new QTableWidgetItem(slot > 0 ? QString::number(slot) : QString()));
    }
    llenando_ = false;
}

// Checks an edited cell and, if it is valid, stores it in the entry. Returns false for a refused
// value, and the caller then puts the old text back.
bool TFrmCoche::GridQualifySetEditText(int fila, int columna, const QString &texto)
{
    if (!inscripcion_ || fila < 0)
        return false;
    const QString t = texto.trimmed();
    if (columna == 1) {
        if (t.isEmpty()) {
            inscripcion_->SetManga(fila, 0);
            return true;
        }
        // Text of any length other than one becomes a null character, which falls below A and is
        // refused by the same test. Case does not matter: "c" and "C" both store 3. A blank cell
        // was handled above and stores 0, meaning no heat.
        const QChar c = t.size() == 1 ? t.at(0).toUpper() : QChar();
        if (c < u'A' || c > u'Z') {
            platform::ShowError(Tr("Solo se permiten los grupos de la A a la Z (Déjalo en blanco si no quieres incluirlo en "
                                   "la clasificatoria)"));
            return false;
        }
        inscripcion_->SetManga(fila, c.unicode() - u'A' + 1);
        return true;
    }
    if (columna == 2) {
        // A blank position counts as valid and stores 0, which LlenarEtapas shows as blank again.
        bool ok = t.isEmpty();
        const int n = t.isEmpty() ? 0 : t.toInt(&ok);
        if (!ok || n < 0) {
            platform::ShowError(Tr("Debe indicar el orden de salida en la manga. Solo números del 1 en adelante"));
            return false;
        }
        inscripcion_->SetSlot(fila, n);
        return true;
    }
    return false;
}

// Copies the form into the entry after it was accepted. The heats and positions are not read here,
// since the grid has already stored them.
void TFrmCoche::LeerInscripcion(TInscripcion &e)
{
    const QString transponder = ETransponder->currentText().trimmed();
    const int frecuencia = EnteroO(EFrecuencia, e.frecuencia);
    const int f1 = EnteroO(EF1, e.f1), f2 = EnteroO(EF2, e.f2), f3 = EnteroO(EF3, e.f3);
    // Must be worked out before the assignments below, while the entry still holds the old values.
    // A frequency field that is not a number falls back to the old value and so does not count as
    // a change.
    CambioTransponder =
        transponder != e.transponder || frecuencia != e.frecuencia || f1 != e.f1 || f2 != e.f2 || f3 != e.f3;
    e.transponder = transponder;
    e.frecuencia = frecuencia;
    e.ranking = EnteroO(ERanking, e.ranking);
    e.nombre = ENombre->text();
    e.nombre_tts = ENombreTTS->text();
    e.color = color_;
    e.shortname = EAbreviado->text().trimmed();
    e.licencia = ELicencia->text();
    e.f1 = f1;
    e.f2 = f2;
    e.f3 = f3;
    e.club = EClub->currentText();
    e.nick = ENick->text();
    e.grupo_campeonato_id = CBGrupos->currentIndex() < 0 ? 0 : CBGrupos->currentData().toInt();
    // A dorsal of 0 means the entry has no number yet, so the next one of its race is taken. An
    // existing number is kept.
    if (e.dorsal == 0)
        e.dorsal = datos_.SiguienteDorsal(e.prueba_id);
    e.motor = EMotor->text();
    e.chasis = EChasis->text();
    e.es_equipo = ChkEquipo->isChecked();
    e.transponder_alias = lTransponderAlias->text();
    if (const int clase = ClaseLeida(e.clase); clase != e.clase) {
        e.clase = clase;
        e.claseNombre = CBClase->currentText();
    }
    e.Pais = CBPais->currentIndex() < 0 ? QString() : CBPais->currentData().toString();
}

// ---------------------------------------------------------------------------------------------------------------
// Handlers

bool TFrmCoche::DatosValidos()
{
    if (ENombre->text().trimmed().isEmpty()) {
        platform::ShowError(Tr("Debe dar un nombre al piloto"));
        ENombre->setFocus();
        return false;
    }
    for (const CampoLimitado &c : limitados_) {
        const QString texto = c.edicion->text();
        // Length is checked only on text that was changed. A 25-character chassis from an import
        // passes if left alone, but editing it to 24 is refused because the limit is 20.
        if (texto != c.mostrado && texto.size() > c.maximo) {
            platform::ShowError(AvisoLimiteCampo(c.nombre, c.maximo));
            c.edicion->setFocus();
            return false;
        }
    }
    // The driver's id goes along with the licence, 0 for a new one, so that his own record can be
    // told apart from the others.
    if (!Registro().LicenciaUnica(IdPiloto(), ELicencia->text())) {
        platform::ShowError(Tr("Número de licencia ya existe"));
        ELicencia->setFocus();
        return false;
    }
    return true;
}

void TFrmCoche::BtnAceptarClick()
{
    if (DatosValidos())
        done(1);
}

// Qt calls reject() for Escape and for closing the window, so both end with the same 2 as the
// cancel button.
void TFrmCoche::reject() { done(2); }

void TFrmCoche::BtnTranspondersClick()
{
    if (!coche_ && !inscripcion_)
        return;
    timing::TFrmTransponders dialogo(timing::ServiciosTransponder{}, this);
    dialogo.lPiloto->setText(ENombre->text());
    dialogo.Mostrar(Transponders);
    const QString anterior = ETransponder->currentText().trimmed();
    const auto listado = [&anterior](const QList<timing::TTransponderExtra> &lista) {
        return std::any_of(lista.begin(), lista.end(),
                           [&anterior](const timing::TTransponderExtra &t) { return t.codigo == anterior; });
    };
    // Taken before the dialog runs, because the list is replaced afterwards. It separates a code
    // that was listed and then deleted from one that was never in the list.
    const bool estaba = listado(Transponders);
    const bool ok = dialogo.exec() == 1;
    // The row belongs to the dialog's tree, so it can be used only while dialogo exists. It is
    // null unless the dialog ended with 1 and a row was current.
    const QTreeWidgetItem *elegida = ok ? dialogo.LVTransponders->currentItem() : nullptr;
    if (elegida) {
        lTransponderAlias->setText(elegida->text(1));
        SeleccionarClase(elegida->data(0, Qt::UserRole).toInt());
    }
    Transponders = dialogo.Lista();
    TranspondersCambiados = true;
    // The chosen row, else the code typed before when listed, else the only code. A code the list never held
    // stays: adding a spare transponder to the list does not replace the one the driver races with.
    QString actual;
    if (elegida)
        actual = elegida->text(0);
    else if (listado(Transponders) || (!anterior.isEmpty() && !estaba))
        actual = anterior;
    else if (Transponders.size() == 1)
        actual = Transponders.first().codigo;
    MostrarTransponders(actual);
}

// When the code matches a listed transponder, brings in its alias and its class. An unlisted code
// leaves the alias empty and the class as it was.
void TFrmCoche::ETransponderChange()
{
    // A driver without an id is not stored yet, so his alias and class are left as they are.
    if (IdPiloto() <= 0)
        return;
    const QString codigo = ETransponder->currentText();
    lTransponderAlias->clear();
    for (const timing::TTransponderExtra &t : Transponders)
        if (t.codigo == codigo) {
            // A transponder of no class says nothing of the driver's class.
            if (t.clase > 0)
                SeleccionarClase(t.clase);
            lTransponderAlias->setText(t.descripcion);
            return;
        }
}

void TFrmCoche::BtnClubClick()
{
    QString codigo, descripcion;
    if (!ElegirTransponderClub || !ElegirTransponderClub(codigo, descripcion))
        return;
    // The alias comes from the club's choice and not from the driver's list. Without the flag,
    // setting the text would run ETransponderChange and could change the class as well.
    llenando_ = true;
    ETransponder->setEditText(codigo);
    llenando_ = false;
    lTransponderAlias->setText(descripcion);
}

void TFrmCoche::BtnComponentesClick()
{
    if (coche_) {
        // Only a record that has no id yet is saved here. If the checks or the save fail, the
        // method returns before the team editor opens and the form stays open with what was typed.
        if (coche_->Id == 0) {
            // The members' rows need the team's id: the record is stored first, once it would pass "&Aceptar".
            if (!DatosValidos())
                return;
            LeerCoche(*coche_);
            try {
                Registro().GrabarPiloto(*coche_);
            } catch (const std::exception &e) {
                platform::ShowError(platform::ExceptionText(e));
                return;
            }
            ENumero->setText(QString::number(coche_->Id));
            // LeerCoche has already put the list into the record just saved, so it is no longer
            // pending.
            TranspondersCambiados = false;
        }
        if (EditarEquipo)
            EditarEquipo(*coche_);
        // The team editor works on the record itself, so the code is shown again from there.
        MostrarTransponders(coche_->Transponder);
    } else if (inscripcion_) {
        if (EditarEquipoInscripcion)
            EditarEquipoInscripcion(*inscripcion_);
        MostrarTransponders(inscripcion_->transponder);
    }
}

// Asks for a picture and reduces it to a width of 60 for the flag or 95 for the photo. A null
// image, as when there is no capture function, changes nothing. In register mode the record gets
// the picture at once; for an entry it waits in the dialog's copy.
void TFrmCoche::CapturarImagen(bool bandera)
{
    QImage imagen = CapturarFoto ? CapturarFoto() : QImage();
    if (imagen.isNull())
        return;
    ReducirFoto(imagen, bandera ? kAnchoBandera : kAnchoFoto);
    MostrarImagenes(bandera ? foto_ : imagen, bandera ? imagen : bandera_);
    if (coche_)
        (bandera ? coche_->Bandera : coche_->Foto) = imagen;
}

void TFrmCoche::QuitarImagen(bool bandera)
{
    MostrarImagenes(bandera ? foto_ : QImage(), bandera ? QImage() : bandera_);
    if (coche_)
        (bandera ? coche_->Bandera : coche_->Foto) = QImage();
}

void TFrmCoche::PColorClick()
{
    // A cancelled colour dialog returns an invalid colour, and the current one then stays.
    const QColor elegido = QColorDialog::getColor(platform::ToQColor(color_), this);
    if (elegido.isValid())
        PintarColor(platform::FromQColor(elegido));
}

// Double clicks on the frames or their hints capture a picture, and releasing the button on an "x"
// removes it. Returning true ends the event there; everything else goes on to QDialog.
bool TFrmCoche::eventFilter(QObject *objeto, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (objeto == Foto || objeto == TntLabel1) {
            CapturarImagen(false);
            return true;
        }
        if (objeto == Bandera || objeto == TntLabel2) {
            CapturarImagen(true);
            return true;
        }
    }
    if (event->type() == QEvent::MouseButtonRelease) {
        if (objeto == TntLabel4) {
            QuitarImagen(false);
            return true;
        }
        if (objeto == TntLabel5) {
            QuitarImagen(true);
            return true;
        }
    }
    return QDialog::eventFilter(objeto, event);
}

// ---------------------------------------------------------------------------------------------------------------

bool DialogoInscripcionPrueba(QWidget *owner, TDatos &datos, TPrueba &prueba, TInscripcion &e, bool todasLasEtapas,
                              bool &cambioTransponder, PilotoDeInscripcion &piloto)
{
    // Owns the temporary dialog made when there is no shared one and destroys it on return. That
    // is why the results are copied into piloto instead of referring to the dialog.
    std::unique_ptr<TFrmCoche> propio;
    TFrmCoche *dialogo = FrmCoche;
    if (!dialogo) {
        propio = std::make_unique<TFrmCoche>(datos, owner);
        ConectarDialogoCoche(*propio, datos);
        dialogo = propio.get();
    }
    if (dialogo->EditarInscripcion(prueba, e, todasLasEtapas) != 1)
        return false;
    // Must be copied before LeerInscripcion overwrites the entry, as it is the reference for what
    // the user changed. If the entry showed no country and none was chosen, both copies are empty
    // and the driver's row keeps its own.
    const TInscripcion mostrada = e;
    dialogo->LeerInscripcion(e);
    cambioTransponder = dialogo->CambioTransponder;
    piloto = {};
    piloto.idPiloto = e.piloto_id;
    // Left unset when the transponder dialog was not used, so that saving does not touch the
    // stored list.
    if (dialogo->TranspondersCambiados)
        piloto.transponders = dialogo->Transponders;
    uFrmCoche::TCoche coche;
    // When the driver's row cannot be loaded, piloto.coche stays unset and
    // GrabarPilotoDeInscripcion skips the row.
    if (coche.Cargar(datos.DB(), e.piloto_id)) {
        // The driver's row takes only the fields the user changed: what the entry showed of him may be older or
        // emptier than his row (a country, a class another entry gave him).
        const auto cambiado = [](auto &campo, const auto &antes, const auto &ahora) {
            if (ahora != antes)
                campo = ahora;
        };
        cambiado(coche.Nombre, mostrada.nombre, e.nombre);
        cambiado(coche.Nick, mostrada.nick, e.nick);
        cambiado(coche.NombreTTS, mostrada.nombre_tts, e.nombre_tts);
        cambiado(coche.Club, mostrada.club, e.club);
        cambiado(coche.Licencia, mostrada.licencia, e.licencia);
        cambiado(coche.Color, mostrada.color, e.color);
        cambiado(coche.Abreviado, mostrada.shortname, e.shortname);
        cambiado(coche.EsEquipo, mostrada.es_equipo, e.es_equipo);
        cambiado(coche.IsoPais, mostrada.Pais, e.Pais);
        if (e.clase != mostrada.clase) {
            coche.Clase = e.clase;
            coche.NombreClase = e.claseNombre;
        }
        // The pictures need no comparison: the form loaded them from the driver's own row, so
        // unchanged ones go back as they were.
        coche.Foto = dialogo->ImagenFoto();
        coche.Bandera = dialogo->ImagenBandera();
        coche.Transponders = dialogo->Transponders;
        piloto.coche = std::move(coche);
    }
    return true;
}

// Saves what DialogoInscripcionPrueba collected; each part is optional. A failure storing the
// transponder list goes up to the caller before the commit, while a failure storing the driver's
// row is only logged.
void GrabarPilotoDeInscripcion(TDatos &datos, PilotoDeInscripcion &piloto)
{
    const QSqlDatabase db = datos.DB();
    platform::SqlTransaction t(db);
    if (piloto.transponders)
        uFrmCoche::GuardarTransponders(db, piloto.idPiloto, *piloto.transponders);
    if (piloto.coche) {
        try {
            // The row has a transaction scope of its own inside the outer one. If GrabarPiloto
            // throws, this scope ends without a commit and the catch lets the outer one go on to
            // commit the transponder list.
            platform::SqlTransaction fila(db);
            TRegistroPilotos(datos).GrabarPiloto(*piloto.coche, {false, false, false});
            fila.Commit();
        } catch (const std::exception &ex) {
            qWarning().noquote() << "Driver" << piloto.idPiloto << "not saved:" << platform::ExceptionText(ex);
        }
    }
    t.Commit();
}

// Runs the dialog and saves the accepted result. Returns false without saving if the user cancels.
// The pointer for the transponder change may be null when the caller has no use for it.
bool EditarInscripcionPrueba(QWidget *owner, TDatos &datos, TPrueba &prueba, TInscripcion &e, bool todasLasEtapas,
                             bool *cambioTransponder)
{
    bool cambio = false;
    PilotoDeInscripcion piloto;
    if (!DialogoInscripcionPrueba(owner, datos, prueba, e, todasLasEtapas, cambio, piloto))
        return false;
    if (cambioTransponder)
        *cambioTransponder = cambio;
    // Opened only after the dialog has closed, so no transaction waits on the user. The entry and
    // the driver's data share it: an exception from either leaves before the commit.
    platform::SqlTransaction t(datos.DB());
    e.Actualizar(datos.DB());
    GrabarPilotoDeInscripcion(datos, piloto);
    t.Commit();
    return true;
}

}  // namespace manager
