/*
 * Asks what to print of the heats or finals and how. The constructor builds the widgets with their
 * defaults, and Preparar then fills the series list and adapts the options to the race type. Three
 * of the buttons store their output kind in salida_ and accept the dialog, while the fourth
 * rejects it. After that LeerAjustes copies the state of the widgets into the settings, so it
 * needs the dialog still alive.
 */
#include "uFrmConfirmaImpresionMangas.h"

#include "Translate.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace manager {

using platform::Translate;

TFrmConfirmaImpresionMangas::TFrmConfirmaImpresionMangas(QWidget *padre) : QDialog(padre)
{
    setObjectName(QStringLiteral("FrmConfirmaImpresionMangas"));
    setWindowTitle(Translate("Impresión configuración de pilotos"));
    QFont fuente(QStringLiteral("Verdana"));
    fuente.setPointSize(8);
    setFont(fuente);

    rgImprimirTodo = new QGroupBox(Translate("Manga/Final a imprimir"), this);
    rgImprimirTodo->setObjectName(QStringLiteral("rgImprimirTodo"));
    // Both radio buttons share the group box as parent, which makes them exclusive without a
    // button group.
    rbActual = new QRadioButton(Translate("Actual"), rgImprimirTodo);
    rbActual->setObjectName(QStringLiteral("rbActual"));
    rbTodas = new QRadioButton(Translate("Todas"), rgImprimirTodo);
    rbTodas->setObjectName(QStringLiteral("rbTodas"));
    rbTodas->setChecked(true);
    auto *todo = new QVBoxLayout(rgImprimirTodo);
    todo->addWidget(rbActual);
    todo->addWidget(rbTodas);

    auto *grupoSerie = new QGroupBox(Translate("Serie"), this);
    CBSerie = new QComboBox(grupoSerie);
    CBSerie->setObjectName(QStringLiteral("CBSerie"));
    (new QVBoxLayout(grupoSerie))->addWidget(CBSerie);
    auto *grupoOrden = new QGroupBox(Translate("Orden"), this);
    CBOrden = new QComboBox(grupoOrden);
    CBOrden->setObjectName(QStringLiteral("CBOrden"));
    // The position matters, not the text: LeerAjustes takes index 1 as descending.
    CBOrden->addItems({Translate("Ascendente (A->Z)"), Translate("Descendente (Z->A)")});
    CBOrden->setCurrentIndex(0);
    (new QVBoxLayout(grupoOrden))->addWidget(CBOrden);

    rgTipoEtiqueta = new QGroupBox(Translate("Tipo de numeración"), this);
    rgTipoEtiqueta->setObjectName(QStringLiteral("rgTipoEtiqueta"));
    GrupoTipoEtiqueta = new QButtonGroup(this);
    auto *tipos = new QVBoxLayout(rgTipoEtiqueta);
    // N_ only marks the texts for translation; Translate looks them up when the buttons are made.
    // Their order fixes the ids 0, 1 and 2, which LeerAjustes hands on as TipoNumeracion, so a new
    // kind belongs at the end.
    const char *const textos[] = {platform::N_("Dorsales"), platform::N_("Por manga/final"), platform::N_("Licencia")};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QRadioButton(Translate(textos[i]), rgTipoEtiqueta);
        b->setObjectName(QStringLiteral("rgTipoEtiqueta%1").arg(i));
        GrupoTipoEtiqueta->addButton(b, i);
        tipos->addWidget(b);
    }
    GrupoTipoEtiqueta->button(1)->setChecked(true);

    auto *grupoNumero = new QGroupBox(Translate("Número de carrera inicial"), this);
    ERaceNumber = new QLineEdit(QStringLiteral("1"), grupoNumero);
    ERaceNumber->setObjectName(QStringLiteral("ERaceNumber"));
    // Digits only; editing keys still work.
    ERaceNumber->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ERaceNumber));
    (new QVBoxLayout(grupoNumero))->addWidget(ERaceNumber);

    ChkImprimirFrecuencias = new QCheckBox(Translate("Imprimir &frecuencias"), this);
    ChkImprimirFrecuencias->setObjectName(QStringLiteral("ChkImprimirFrecuencias"));
    ChkPrintTop10 = new QCheckBox(Translate("Imprimir &Top 10"), this);
    ChkPrintTop10->setObjectName(QStringLiteral("ChkPrintTop10"));
    // Starts from the choice that done() stored when a dialog was last closed.
    ChkPrintTop10->setChecked(RecordarTop10);

    Button1 = new QPushButton(Translate("&Imprimir"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button3 = new QPushButton(Translate("&Etiquetas"), this);
    Button3->setObjectName(QStringLiteral("Button3"));
    BtnHTML = new QPushButton(Translate("&HTML"), this);
    BtnHTML->setObjectName(QStringLiteral("BtnHTML"));
    Button2 = new QPushButton(Translate("&Cerrar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, &TFrmConfirmaImpresionMangas::Button1Click);
    connect(Button3, &QPushButton::clicked, this, &TFrmConfirmaImpresionMangas::Button3Click);
    connect(BtnHTML, &QPushButton::clicked, this, &TFrmConfirmaImpresionMangas::BtnHTMLClick);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // These layouts have no parent yet; addLayout() below hands them over to the outer ones, which
    // then own them.
    auto *izquierda = new QVBoxLayout;
    izquierda->addWidget(rgImprimirTodo);
    izquierda->addWidget(grupoSerie);
    izquierda->addWidget(grupoOrden);
    auto *derecha = new QVBoxLayout;
    derecha->addWidget(rgTipoEtiqueta);
    derecha->addWidget(grupoNumero);
    derecha->addWidget(ChkImprimirFrecuencias);
    derecha->addWidget(ChkPrintTop10);
    derecha->addStretch(1);
    auto *columnas = new QHBoxLayout;
    columnas->addLayout(izquierda);
    columnas->addLayout(derecha);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    for (QPushButton *b : {Button1, Button3, BtnHTML, Button2})
        botones->addWidget(b);
    auto *todoLayout = new QVBoxLayout(this);
    todoLayout->addLayout(columnas);
    todoLayout->addLayout(botones);
    setModal(true);
}

TFrmConfirmaImpresionMangas::~TFrmConfirmaImpresionMangas() = default;

// Call before showing the dialog, as the series list is empty until then. Series numbers count
// from 1, while the list's indexes count from 0.
void TFrmConfirmaImpresionMangas::Preparar(bool rondasQ, int tipoCarrera, TPrueba *prueba, int serieDefecto,
                                           int numSeries)
{
    Q_UNUSED(rondasQ)
    prueba_ = prueba;
    tipoCarrera_ = tipoCarrera;
    serieDefecto_ = serieDefecto;
    // Emptied first, so that a second call does not add the series twice.
    CBSerie->clear();
    int items = std::max(0, numSeries);
    // Type 1 offers no Top 10 and starts in descending order; its series list can be used only
    // when there is at least one series.
    if (tipoCarrera == 1) {
        CBSerie->setEnabled(numSeries >= 1);
        ChkPrintTop10->setChecked(false);
        ChkPrintTop10->setEnabled(false);
        CBOrden->setCurrentIndex(1);
    } else if (tipoCarrera == 4) {
        // Type 4 gets a single series whatever numSeries says.
        items = 1;
    }
    for (int n = 1; n <= items; ++n)
        CBSerie->addItem(QStringLiteral("%1 %2").arg(Translate("Serie")).arg(n));
    // With four series, a default of 3 selects index 2; with two series the same default is out of
    // range and the first is selected.
    if (CBSerie->count() > 0)
        CBSerie->setCurrentIndex(serieDefecto >= 1 && serieDefecto <= CBSerie->count() ? serieDefecto - 1 : 0);
}

// The validator lets an empty field through, and toInt() fails on that as well as on digits too
// large for an int; both give 1. "007" gives 7, and "0" stays 0.
int TFrmConfirmaImpresionMangas::PrimerNumero() const
{
    bool ok = false;
    const int n = ERaceNumber->text().trimmed().toInt(&ok);
    return ok ? n : 1;
}

void TFrmConfirmaImpresionMangas::LeerAjustes(TAjustesImpresion &ajustes) const
{
    ajustes.Salida = salida_;
    ajustes.ImprimirTodo = rbTodas->isChecked();
    // checkedId() is -1 when no button is checked; that becomes 0, race numbers.
    ajustes.TipoNumeracion = std::max(0, GrupoTipoEtiqueta->checkedId());
    ajustes.ImprimirTop10 = ChkPrintTop10->isChecked();
    ajustes.PrimerNumero = PrimerNumero();
    ajustes.ImprimirFrecuencias = ChkImprimirFrecuencias->isChecked();
    // Back to counting from 1; an empty list has index -1 and so gives 0.
    ajustes.SerieImpresion = CBSerie->currentIndex() + 1;
    ajustes.OrdenDescendente = CBOrden->currentIndex() == 1;
}

// Output kinds are 0 for print, 1 for labels and 2 for HTML. salida_ is set before accept(),
// because accept() emits signals whose handlers may already call LeerAjustes. Closing with Button2
// leaves salida_ as it was, so the dialog's result must be checked first.
void TFrmConfirmaImpresionMangas::Button1Click()
{
    salida_ = 0;
    accept();
}

void TFrmConfirmaImpresionMangas::Button3Click()
{
    salida_ = 1;
    accept();
}

void TFrmConfirmaImpresionMangas::BtnHTMLClick()
{
    salida_ = 2;
    accept();
}

// accept() and reject() both end here, so the Top 10 choice is kept even when the dialog is
// cancelled. It is stored before the base call, which hides the dialog and emits its closing
// signals.
void TFrmConfirmaImpresionMangas::done(int resultado)
{
    RecordarTop10 = ChkPrintTop10->isChecked();
    QDialog::done(resultado);
}

}  // namespace manager
