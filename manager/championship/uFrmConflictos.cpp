/*
 * Collects styled lines of text, shows them in a read-only view and lays them out on printed
 * pages. Titles, details and lists all end in AgregarTexto, which appends to lineas_; Componer
 * then copies into the view the lines it does not have yet, at once if the dialog is visible and
 * otherwise when it is shown. Printing reads lineas_, not the view, so it does not depend on what
 * the screen holds. The check box counts only after MostrarCasilla reveals it, and its answer is
 * stored as the dialog closes.
 */
#include "uFrmConflictos.h"

#include "TMWPrintObject.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uSplashScreen.h"

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace manager {

using platform::Translate;

namespace {

// Four spaces for each level below the first: level 1 gets none, level 3 gets eight. The max keeps
// level 0 from asking for a negative count.
QString Sangria(const QString &texto, int nivel) { return QString(std::max(0, 4 * (nivel - 1)), QLatin1Char(' ')) + texto; }

// The text area of a page and its header, in millimetres from the paper's top-left corner: one inch on the left
// and at the bottom, three quarters of an inch on the right and at the top.
constexpr double kPulgada = 25.4;
constexpr double kIzquierda = kPulgada;
constexpr double kArriba = kPulgada * 0.75;
constexpr double kDerecha = platform::TMWPrintObject::AnchoPapel - kPulgada * 0.75;
constexpr double kAbajo = platform::TMWPrintObject::AltoPapel - kPulgada;
// Half an inch, 12.7 mm. It serves as the header's left edge and as its top line.
constexpr double kCabecera = kPulgada / 2;
// The header's right text ends at 1.5 of the 21 parts of the page's width; the rule lies 2.5 of the 28.215 parts
// of its height down, less half an inch, plus one line.
constexpr double kFinCabecera = platform::TMWPrintObject::AnchoPapel * (1 - 1.5 / 21);
constexpr double kRegla = platform::TMWPrintObject::AltoPapel * 2.5 / 28.215 - kPulgada / 2;

// The words of a line that fit the width, the rest for the next line.
QStringList Partir(const platform::TMWPrintObject &motor, const QString &texto, double ancho)
{
    QStringList partes;
    QString resto = texto;
    // Shortens the candidate one character at a time until it fits, measuring with the font
    // currently set in motor, so the caller must set the line's font first.
    while (!resto.isEmpty() && motor.TextWidth(resto) > ancho) {
        int corte = int(resto.size()) - 1;
        while (corte > 1 && motor.TextWidth(resto.left(corte)) > ancho)
            --corte;
        // Cuts after the last blank that fits, and inside the word when there is none. If nine
        // characters of "uno dos tres" fit, the blank at index 7 moves the cut to 8, giving "uno
        // dos " and "tres". Later parts start at the left margin, without the line's indent.
        const int blanco = int(resto.lastIndexOf(QLatin1Char(' '), corte - 1));
        if (blanco > 0)
            corte = blanco + 1;
        partes << resto.left(corte);
        resto = resto.mid(corte);
    }
    // An empty text comes back as one empty part, so a blank line still takes its height on paper.
    partes << resto;
    return partes;
}

}  // namespace

// Only lays the pages out in motor; sending them to a printer is left to the caller. Margins, text
// area and page numbering are set before Start, and what is drawn between BeginHeader and
// EndHeader forms the header.
void ImprimirConflictos(platform::TMWPrintObject &motor, const std::vector<TLineaConflicto> &lineas,
                        const QString &tituloPrograma, const QDateTime &momento)
{
    motor.SetTitle(platform::Translate("Kolvar Manager Notes"));
    motor.SetMargins(kCabecera, kAbajo, kCabecera, kFinCabecera);
    motor.SetDetailTop(kArriba);
    motor.SetDetailBottom(kAbajo);
    QFont cabecera(QStringLiteral("Verdana"));
    cabecera.setPointSizeF(8);
    // The %d stays in the text for motor to fill. The date and time come from the caller, so one
    // print carries a single moment.
    motor.SetPageNumbers(TextoFecha(momento.date()) + QLatin1Char(' ') + momento.time().toString(QStringLiteral("HH:mm:ss")) + QStringLiteral(" - ") +
                             Translate("Page %d"),
                         kCabecera, cabecera, false);
    motor.Start();
    motor.BeginHeader();
    motor.SetFont(QStringLiteral("Verdana"), 8);
    motor.SetFontColor(Qt::black);
    motor.WriteLine(kCabecera, kCabecera, tituloPrograma);
    motor.SetPenColor(Qt::black);
    motor.SetBrushColor(QColor());
    // LineHeight depends on the font, so this has to follow the SetFont above.
    const double regla = kRegla + motor.LineHeight();
    // Top and bottom are the same height, which turns the box into a horizontal rule.
    motor.DrawBox(kCabecera, regla, platform::TMWPrintObject::AnchoPapel - kCabecera, regla);
    motor.EndHeader();

    // The text ends at its last character above code 32.
    size_t fin = lineas.size();
    // Blank lines at the end are dropped so they cannot push out an empty page, while those
    // between texts are kept. If every line is blank, fin reaches 0 and no text is written.
    while (fin > 0 && lineas[fin - 1].texto.trimmed().isEmpty())
        --fin;
    double y = kArriba;
    for (size_t i = 0; i < fin; ++i) {
        const TLineaConflicto &l = lineas[i];
        // Set before Partir and LineHeight, since both measure with this font.
        motor.SetFont(l.fuente, l.puntos, l.negrita);
        motor.SetFontColor(l.color);
        for (const QString &parte : Partir(motor, l.texto, kDerecha - kIzquierda)) {
            // Tested for each part and not for each whole line, so a long wrapped line may
            // continue on the next page.
            if (y + motor.LineHeight() > kAbajo) {
                motor.NewPage();
                y = kArriba;
            }
            motor.WriteLine(kIzquierda, y, parte);
            y += motor.LineHeight();
        }
    }
}

TFrmConflictos::TFrmConflictos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmConflictos"));
    QFont f(QStringLiteral("Tahoma"));
    f.setPointSize(10);
    setFont(f);
    Vista = new QTextEdit(this);
    Vista->setObjectName(QStringLiteral("Vista"));
    Vista->setReadOnly(true);
    Vista->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // On screen a long line runs on and is scrolled sideways; on paper Partir wraps it.
    Vista->setLineWrapMode(QTextEdit::NoWrap);
    QFont courier(QStringLiteral("Courier New"));
    courier.setPointSize(8);
    Vista->setFont(courier);
    ChkNoMostrarConflictosVacios = new QCheckBox(this);
    ChkNoMostrarConflictosVacios->setObjectName(QStringLiteral("ChkNoMostrarConflictosVacios"));
    ChkNoMostrarConflictosVacios->setStyleSheet(QStringLiteral("color: red"));
    // Stays hidden until MostrarCasilla, and done ignores it while it is.
    ChkNoMostrarConflictosVacios->setVisible(false);
    BtnImprimir = new QPushButton(this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    Button1 = new QPushButton(this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnImprimir, &QPushButton::clicked, this, &TFrmConflictos::BtnImprimirClick);

    auto *botones = new QHBoxLayout;
    botones->addWidget(ChkNoMostrarConflictosVacios);
    botones->addStretch();
    botones->addWidget(BtnImprimir);
    botones->addWidget(Button1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Vista);
    layout->addLayout(botones);
    resize(640, 520);
    // The widgets were created without texts; they get them here, by the same path a language
    // change uses.
    Traducir();
}

// Covers the window's own labels. Lines already added keep the language they were written in.
void TFrmConflictos::Traducir()
{
    setWindowTitle(Translate("Validación de inscripciones"));
    Button1->setText(Translate("&Cerrar"));
    BtnImprimir->setText(Translate("&Imprimir"));
    ChkNoMostrarConflictosVacios->setText(Translate("No mostrar este mensaje si no aparecen conflictos"));
}

void TFrmConflictos::changeEvent(QEvent *evento)
{
    if (evento->type() == QEvent::LanguageChange)
        Traducir();
    QDialog::changeEvent(evento);
}

void TFrmConflictos::AgregarTexto(const QString &texto, const QString &fuente, bool negrita, bool cursiva,
                                  bool subrayado, const QColor &color, int puntos)
{
    lineas_.push_back({texto, fuente, negrita, cursiva, subrayado, color, puntos});
    if (isVisible())
        Componer();
}

// enVista_ counts the lines already in the document, so showing the dialog again repeats nothing.
// With five lines on screen and two more added, the loop inserts just indexes 5 and 6. This relies
// on lineas_ growing only at its end.
void TFrmConflictos::Componer()
{
    if (enVista_ == lineas_.size())
        return;
    QTextCursor cursor(Vista->document());
    cursor.movePosition(QTextCursor::End);
    // Groups the insertions into one edit, so the document is laid out once for the whole batch.
    cursor.beginEditBlock();
    for (; enVista_ < lineas_.size(); ++enVista_) {
        const TLineaConflicto &l = lineas_[enVista_];
        QTextCharFormat formato;
        formato.setFontFamilies({l.fuente});
        formato.setFontPointSize(l.puntos);
        formato.setFontWeight(l.negrita ? QFont::Bold : QFont::Normal);
        formato.setFontItalic(l.cursiva);
        formato.setFontUnderline(l.subrayado);
        formato.setForeground(l.color);
        // A new document already has one empty block, which the first line fills. Inserting a
        // block for it as well would leave a blank line at the top.
        if (enVista_ > 0)
            cursor.insertBlock(QTextBlockFormat(), formato);
        else
            cursor.setBlockCharFormat(formato);
        cursor.insertText(l.texto, formato);
    }
    cursor.endEditBlock();
    Vista->setTextCursor(cursor);
}

void TFrmConflictos::showEvent(QShowEvent *evento)
{
    // Lines added while the dialog was hidden reach the view here, before it appears.
    Componer();
    QDialog::showEvent(evento);
}

void TFrmConflictos::AgregarTitulo(const QString &texto, int nivel)
{
    // Level 1 is 12 points and bold, level 2 is 10 points, deeper ones 8; the last two are not
    // bold. A level 2 title is also indented by four spaces.
    const int puntos = nivel <= 1 ? 12 : nivel == 2 ? 10 : 8;
    AgregarTexto(Sangria(texto, nivel), QStringLiteral("Verdana"), nivel <= 1, false, false, Qt::black, puntos);
}

void TFrmConflictos::AgregarDetalle(const QString &texto, int nivel)
{
    // The fixed-width font keeps columns aligned when the caller pads them with spaces.
    AgregarTexto(Sangria(texto, nivel), QStringLiteral("Courier New"), false, false, false, Qt::black, 8);
}

void TFrmConflictos::AgregarLista(const QStringList &lista, int nivel)
{
    for (const QString &l : lista)
        AgregarDetalle(l, nivel);
}

void TFrmConflictos::MostrarCasilla()
{
    // The box says "do not show", the opposite of the variable, so the value is negated here and
    // again in done.
    ChkNoMostrarConflictosVacios->setChecked(!MostrarConflictosVacios);
    ChkNoMostrarConflictosVacios->setVisible(true);
}

void TFrmConflictos::done(int resultado)
{
    // QDialog passes accept and reject through done, so the answer is kept however the dialog is
    // closed. Without the test, a box that was never offered, being unchecked, would set
    // MostrarConflictosVacios to true. isHidden looks at the box itself, whereas isVisible would
    // also depend on the dialog being on screen.
    if (!ChkNoMostrarConflictosVacios->isHidden())
        MostrarConflictosVacios = !ChkNoMostrarConflictosVacios->isChecked();
    QDialog::done(resultado);
}

// Works from the stored lines, so it can run without the dialog ever having been shown.
void TFrmConflictos::Imprimir(platform::TMWPrintObject &motor) const
{
    ImprimirConflictos(motor, lineas_, viewer::TituloAplicacion(viewer::VarianteSplash::Gestor), QDateTime::currentDateTime());
}

void TFrmConflictos::BtnImprimirClick()
{
    QPrinter impresora(QPrinter::HighResolution);
    // The print dialog writes the user's choices into impresora, so it must run before Print.
    // Cancelling leaves before anything is laid out.
    QPrintDialog dialogo(&impresora, this);
    if (dialogo.exec() != QDialog::Accepted)
        return;
    platform::TMWPrintObject motor;
    Imprimir(motor);
    motor.Print(impresora);
}

}  // namespace manager
