/*
 * Asks for the reason of a car's stop-and-go penalty and turns the answer into one text. Preguntar
 * has Preparar fill in the car and clear the previous answer, then runs the dialog modally;
 * TextoMotivo reads the radio group and the memo afterwards. Button ids, positions in Motivos()
 * and the reason index are the same number, which ties the parts together.
 */
#include "uFrmStopNGo.h"

#include "Translate.h"
#include "uCoche.h"

#include <QButtonGroup>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace timing {

namespace {
using platform::Tr;
// Position of "Otros" in Motivos(). TextoMotivo gives no fixed sentence from this index on, so it
// has to stay in step with the list.
constexpr int Otros = 4;
}  // namespace

// The texts are kept untranslated and pass through Tr where they are used. Reordering them changes
// what an index means to SeleccionarMotivo and TextoMotivo.
const QStringList &TFrmStopNGo::Motivos()
{
    static const QStringList motivos{QStringLiteral("No facilita adelantamiento"),
                                     QStringLiteral("Conducción temeraria"), QStringLiteral("Ignora a juez de pista"),
                                     QStringLiteral("Salida anticipada"), QStringLiteral("Otros")};
    return motivos;
}

TFrmStopNGo::TFrmStopNGo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmStopNGo"));
    setModal(true);
    ENumero = new QLineEdit(this);
    ENumero->setObjectName(QStringLiteral("ENumero"));
    ENumero->setReadOnly(true);
    EPiloto = new QLineEdit(this);
    EPiloto->setObjectName(QStringLiteral("EPiloto"));
    EPiloto->setReadOnly(true);
    auto *grupo = new QGroupBox(this);
    grupo->setObjectName(QStringLiteral("rgMotivo"));
    grupo->setTitle(Tr("Motivo"));
    auto *gl = new QVBoxLayout(grupo);
    rgMotivo = new QButtonGroup(this);
    for (int i = 0; i < Motivos().size(); ++i) {
        auto *r = new QRadioButton(Tr(Motivos()[i]), grupo);
        // The explicit id equals the list index, so checkedId() can go straight to TextoMotivo.
        rgMotivo->addButton(r, i);
        gl->addWidget(r);
    }
    MComentario = new QPlainTextEdit(this);
    MComentario->setObjectName(QStringLiteral("MComentario"));
    Button1 = new QPushButton(Tr("&Aceptar"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    Button2 = new QPushButton(Tr("&Cancelar"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    connect(Button1, &QPushButton::clicked, this, [this] { done(Aceptar); });
    connect(Button2, &QPushButton::clicked, this, [this] { done(Cancelar); });

    auto *datos = new QFormLayout;
    datos->addRow(Tr("Número"), ENumero);
    datos->addRow(Tr("Piloto"), EPiloto);
    auto *botones = new QHBoxLayout;
    botones->addStretch(1);
    botones->addWidget(Button1);
    botones->addWidget(Button2);
    auto *l = new QVBoxLayout(this);
    l->addLayout(datos);
    l->addWidget(grupo);
    l->addWidget(new QLabel(Tr("Comentario"), this));
    l->addWidget(MComentario);
    l->addLayout(botones);
}

void TFrmStopNGo::SeleccionarMotivo(int motivo)
{
    // An exclusive group cannot go back to no selection on its own.
    rgMotivo->setExclusive(false);
    // Ids run from 0 to 4, so -1 matches no button and clears them all.
    for (QAbstractButton *b : rgMotivo->buttons())
        b->setChecked(rgMotivo->id(b) == motivo);
    rgMotivo->setExclusive(true);
}

void TFrmStopNGo::Preparar(const TCoche &coche)
{
    setWindowTitle(QStringLiteral("Stop & Go"));
    ENumero->setText(QString::number(coche.Dorsal));
    EPiloto->setText(coche.Nombre);
    SeleccionarMotivo(-1);
    MComentario->clear();
}

int TFrmStopNGo::Preguntar(const TCoche &coche)
{
    Preparar(coche);
    return exec();
}

// checkedId() is -1 with no button chosen, which the static overload takes as no reason.
QString TFrmStopNGo::TextoMotivo() const { return TextoMotivo(rgMotivo->checkedId(), MComentario->toPlainText()); }

QString TFrmStopNGo::TextoMotivo(int motivo, const QString &comentario)
{
    // A reason and a comment read as two sentences: "reason. comment".
    const QString razon = motivo >= 0 && motivo < Otros ? Tr(Motivos()[motivo]) + QLatin1Char('.') : QString();
    const QString nota = comentario.trimmed();
    // With no translation, reason 3 and " tarde " give "Salida anticipada. tarde", and reason 3
    // alone gives "Salida anticipada.". For index 4, -1 or one out of range the trimmed comment
    // stands alone, and if that is empty too the placeholder is returned.
    QString texto = razon.isEmpty() ? nota : nota.isEmpty() ? razon : razon + QLatin1Char(' ') + nota;
    return texto.isEmpty() ? Tr("<no indicado>") : texto;
}

TFrmStopNGo::~TFrmStopNGo()
{
    // The program-wide pointer must not outlive the dialog.
    if (FrmStopNGo == this)
        FrmStopNGo = nullptr;
}

}  // namespace timing
