/*
 * Shows one race result in a form and writes the edited values back into it. Times are held as
 * fractions of a day, and two pairs of static functions convert them to and from "mm:ss.zzz" and
 * "ss.zzz" texts. MostrarResultado has to run before LeerResultado, because it records the
 * displayed time texts in mostrado_ and the reading side parses only the fields that differ from
 * them.
 */
#include "uFrmResultadoCarrera.h"

#include "Prompt.h"
#include "Translate.h"
#include "WidgetHelpers.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uResultadoCarrera.h"
#include "WidgetHelpers.h"

#include <QFontMetrics>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include <algorithm>

namespace manager {

using platform::Translate;

namespace {

// Milliseconds in a day, the divisor that turns a time into a day fraction: 43200000 ms is 0.5.
constexpr double kMsDia = 86400000.0;

// The text of a masked field without its blanks.
QString SinBlancos(const QString &texto)
{
    // An underscore marks an unfilled mask position, so "_1:05.250" becomes "1:05.250".
    QString t = texto;
    t.remove(QLatin1Char('_'));
    return t.trimmed();
}

// Shared parser of both time formats; no value means that the text does not match or is out of
// range.
std::optional<double> Tiempo(const QString &texto, const QRegularExpression &patron, bool conMinutos)
{
    const QRegularExpressionMatch m = patron.match(SinBlancos(texto));
    if (!m.hasMatch())
        return std::nullopt;
    // Walks the capture groups: minutes, seconds and thousandths are 1, 2 and 3, but without
    // minutes the seconds come first. "01:02.500" gives 62 * 1000 + 500 = 62500 ms.
    int i = 1;
    const int minutos = conMinutos ? m.captured(i++).toInt() : 0;
    const int segundos = m.captured(i++).toInt();
    const int ms = m.captured(i).toInt();
    // The patterns accept any two digits, so "75.000" matches and is refused only here.
    if (minutos > 59 || segundos > 59)
        return std::nullopt;
    // The sum is at most 3599999 and fits an int; dividing by a double keeps the fraction.
    return ((minutos * 60 + segundos) * 1000 + ms) / kMsDia;
}

// Pads with zeros to a minimum width: 7 becomes "07" here and "007" in Tres.
QString Dos(qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }
QString Tres(qint64 v) { return QStringLiteral("%1").arg(v, 3, 10, QLatin1Char('0')); }

// What a title bar takes for the caption in that font, with room for its buttons and icon.
int AnchoTitulo(const QString &titulo, const QFont &fuente)
{
    // Adds a quarter to the measured text and then this fixed room: 200 pixels give 250 + 140 =
    // 390.
    constexpr int kBotonesTitulo = 140;
    return QFontMetrics(fuente).horizontalAdvance(titulo) * 5 / 4 + kBotonesTitulo;
}

// An empty or unreadable field keeps the earlier number.
int EnteroO(const QLineEdit *e, int anterior)
{
    bool ok = false;
    const int n = e->text().trimmed().toInt(&ok);
    return ok ? n : anterior;
}

}  // namespace

// Takes one or two minute digits and a point or a comma, but exactly three decimals, so a
// half-filled mask is refused.
std::optional<double> TFrmResultadoCarrera::LeerTiempoTotal(const QString &texto)
{
    static const QRegularExpression patron(QStringLiteral("^(\\d{1,2}):(\\d{2})[.,](\\d{3})$"));
    return Tiempo(texto, patron, true);
}

std::optional<double> TFrmResultadoCarrera::LeerSegundos(const QString &texto)
{
    static const QRegularExpression patron(QStringLiteral("^(\\d{1,2})[.,](\\d{3})$"));
    return Tiempo(texto, patron, false);
}

// Whole hours are dropped: 3725250 ms, or 1 h 2 min 5.25 s, reads "02:05.250".
QString TFrmResultadoCarrera::TextoTiempoTotal(double dias)
{
    const qint64 ms = DiasAMs(dias);
    return Dos(ms / 60000 % 60) + QLatin1Char(':') + Dos(ms / 1000 % 60) + QLatin1Char('.') + Tres(ms % 1000);
}

// Whole minutes are dropped in the same way: 65250 ms reads "05.250".
QString TFrmResultadoCarrera::TextoSegundos(double dias)
{
    const qint64 ms = DiasAMs(dias);
    return Dos(ms / 1000 % 60) + QLatin1Char('.') + Tres(ms % 1000);
}

TFrmResultadoCarrera::TFrmResultadoCarrera(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmResultadoCarrera"));
    setWindowTitle(Translate("Registro de información de carrera"));
    auto campo = [this](const char *nombre, bool soloLectura) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(nombre));
        e->setReadOnly(soloLectura);
        return e;
    };
    EInscripcion = campo("EInscripcion", true);
    EPiloto = campo("EPiloto", true);
    EGrupo = campo("EGrupo", true);
    ESerie = campo("ESerie", true);
    EVueltas = campo("EVueltas", false);
    EMejorVuelta = campo("EMejorVuelta", false);
    ETiempoTotal = campo("ETiempoTotal", false);
    // Times with a point before the thousandths, as every list shows them.
    ETiempoTotal->setInputMask(QStringLiteral("09:99.999;_"));
    ETiempoMedio = campo("ETiempoMedio", false);
    EMejorTiempo = campo("EMejorTiempo", false);
    EDesviacionStd = campo("EDesviacionStd", false);
    // In a Qt mask 9 requires a digit and 0 merely allows one, so the first digit may stay blank;
    // the character after the semicolon stands for blanks.
    for (QLineEdit *e : {ETiempoMedio, EMejorTiempo, EDesviacionStd})
        e->setInputMask(QStringLiteral("09.999;_"));
    ETramo = campo("ETramo", false);
    ETramo->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), ETramo));
    // Kept as a member so that MostrarResultado can hide the label together with its field.
    LTramo = new QLabel(Translate("Tramo"), this);
    QHBoxLayout *botones = platform::FilaAceptarCancelar(this, BtnAceptar, BtnCancelar);
    // Accepts without checking the fields; texts are parsed only when LeerResultado is called.
    connect(BtnAceptar, &QPushButton::clicked, this, &QDialog::accept);

    auto *campos = new QFormLayout;
    campos->addRow(Translate("Inscripción"), EInscripcion);
    campos->addRow(Translate("Piloto"), EPiloto);
    campos->addRow(Translate("Grupo"), EGrupo);
    campos->addRow(Translate("Serie"), ESerie);
    campos->addRow(Translate("Vueltas"), EVueltas);
    campos->addRow(Translate("Tiempo total"), ETiempoTotal);
    campos->addRow(Translate("Tiempo medio"), ETiempoMedio);
    campos->addRow(Translate("Mejor tiempo"), EMejorTiempo);
    campos->addRow(Translate("Vuelta mejor"), EMejorVuelta);
    campos->addRow(Translate("Desviación"), EDesviacionStd);
    campos->addRow(LTramo, ETramo);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botones);
    // Wide enough for its caption whole: a window manager cut it in the middle ("Registro ... e carrera").
    QFont titulo = font();
    // The bold copy is used only for measuring; the dialog's own font stays as it is.
    titulo.setBold(true);
    setMinimumWidth(std::max(minimumSizeHint().width(), AnchoTitulo(windowTitle(), titulo)));
}

// A null result leaves the form and the recorded texts untouched.
void TFrmResultadoCarrera::MostrarResultado(const TResultadoCarrera *r)
{
    if (!r)
        return;
    EInscripcion->setText(QString::number(r->inscripcion_id));
    EPiloto->setText(r->Titulo);
    EGrupo->setText(LetraManga(r->grupo));
    ESerie->setText(QString::number(r->numero_carrera));
    EVueltas->setText(QString::number(r->numero_vueltas));
    EMejorVuelta->setText(QString::number(r->vuelta_mejor));
    ETiempoTotal->setText(TextoTiempoTotal(r->tiempo_total));
    ETiempoMedio->setText(TextoSegundos(r->tiempo_medio));
    EMejorTiempo->setText(TextoSegundos(r->tiempo_mejor));
    EDesviacionStd->setText(TextoSegundos(r->desviacionstd));
    ETramo->setText(QString::number(r->tramo));
    // The entry's name is shown whole, however long: the dialog grows with it.
    platform::AnchoParaTexto(EPiloto);
    // The field is filled even when hidden, so LeerResultado reads the same number back.
    LTramo->setVisible(ModoSlotActivo);
    ETramo->setVisible(ModoSlotActivo);
    // Taken from the fields and not from the conversions, so the later comparison is between texts
    // that passed through the same input mask.
    mostrado_ = {ETiempoTotal->text(), ETiempoMedio->text(), EMejorTiempo->text(), EDesviacionStd->text()};
}

void TFrmResultadoCarrera::LeerResultado(TResultadoCarrera *r) const
{
    if (!r)
        return;
    r->numero_vueltas = EnteroO(EVueltas, r->numero_vueltas);
    r->vuelta_mejor = EnteroO(EMejorVuelta, r->vuelta_mejor);
    r->tramo = EnteroO(ETramo, r->tramo);
    // A time shown as it was keeps its value: a total of an hour or more does not fit the field.
    auto leer = [](const QLineEdit *e, const QString &mostrado, double &valor, bool total) {
        // With 1 h 2 min 5.25 s shown as "02:05.250", parsing the untouched text would shrink the
        // total to 125250 ms.
        if (e->text() == mostrado)
            return;
        const std::optional<double> t = total ? LeerTiempoTotal(e->text()) : LeerSegundos(e->text());
        if (!t)
            platform::ShowError(Translate("Error en formato de tiempo"));
        // A text that cannot be parsed is reported and stored as 0, unlike the whole numbers
        // above, which keep their earlier value. The remaining fields are still read.
        valor = t.value_or(0);
    };
    leer(ETiempoTotal, mostrado_.total, r->tiempo_total, true);
    leer(ETiempoMedio, mostrado_.medio, r->tiempo_medio, false);
    leer(EMejorTiempo, mostrado_.mejor, r->tiempo_mejor, false);
    leer(EDesviacionStd, mostrado_.desviacion, r->desviacionstd, false);
}

}  // namespace manager
