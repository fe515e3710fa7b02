/*
 * Lets the user choose the print logo and the printer, writing each choice straight into the
 * settings being edited, a_. A printer entry has two sides: the text shown, from NombreMostrado,
 * and the key kept as item data. The key is what gets stored, so a stored PDF choice does not
 * depend on the language. Code that fills the printer box blocks its signals, because a change of
 * its text is otherwise taken as a new choice.
 */
#include "PaginaImpresion.h"
#include "FileDialogs.h"

#include "PaginaAjustes.h"
#include "Paths.h"
#include "TMWPrintObject.h"
#include "WidgetTranslation.h"
#include "uAjustes.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QSignalBlocker>

namespace timing {

namespace {
// A relative path, resolved against the program folder when the picture is loaded.
const QString kLogoImpresionDefecto = QStringLiteral("resources/logoprint.jpg");
}  // namespace

TPaginaImpresion::TPaginaImpresion(TAjustes &edicion, TPaginaAjustes *p, QObject *parent) : QObject(parent), a_(edicion)
{
    Impresoras = [] { return QPrinterInfo::availablePrinterNames(); };
    PorDefecto = &TPaginaImpresion::ImpresoraPorDefecto;
    ElegirLogo = [p](const QString &actual) {
        return platform::OpenFileName(p, QString(), actual,
                                      QStringLiteral("Images (*.jpg *.jpeg *.png *.bmp *.gif)"));
    };
    ELogoprint = new QLineEdit(p);
    ELogoprint->setObjectName(QStringLiteral("ELogoprint"));
    // textEdited reports typing only, so the stock path that AplicarLogoImpresion puts in the box
    // does not get into the setting by itself.
    connect(ELogoprint, &QLineEdit::textEdited, this, [this](const QString &t) { a_.General.LogoPrint = t; });
    BtnLogoPrint = new QPushButton(QStringLiteral("..."), p);
    BtnLogoPrint->setObjectName(QStringLiteral("BtnLogoPrint"));
    auto *logo = new QWidget(p);
    auto *l = new QHBoxLayout(logo);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(ELogoprint, 1);
    l->addWidget(BtnLogoPrint);
    p->fila(QStringLiteral("Logo"), logo, [this] {
        const QSignalBlocker b(ELogoprint);
        ELogoprint->setText(a_.General.LogoPrint.valor);
    });
    ImgLogoPrint = new QLabel(p);
    ImgLogoPrint->setObjectName(QStringLiteral("ImgLogoPrint"));
    ImgLogoPrint->setFixedSize(180, 50);
    ImgLogoPrint->setToolTip(QStringLiteral("Tamaño recomendado: 180 x 50"));
    p->fila(QString(), ImgLogoPrint);

    ComboImpresoras = new QComboBox(p);
    ComboImpresoras->setObjectName(QStringLiteral("ComboImpresoras"));
    ComboImpresoras->setEditable(true);
    TntSpeedButton13 = new QPushButton(p);
    TntSpeedButton13->setObjectName(QStringLiteral("TntSpeedButton13"));
    platform::Traducible(TntSpeedButton13, "Aju&stes");
    auto *impresora = new QWidget(p);
    auto *li = new QHBoxLayout(impresora);
    li->setContentsMargins(0, 0, 0, 0);
    li->addWidget(ComboImpresoras, 1);
    li->addWidget(TntSpeedButton13);
    p->fila(QStringLiteral("Impresora"), impresora, [this] { CargarImpresoras(a_.General.Impresora.valor); });

    connect(BtnLogoPrint, &QPushButton::clicked, this, &TPaginaImpresion::BtnLogoPrintClick);
    connect(ComboImpresoras, &QComboBox::activated, this, &TPaginaImpresion::ComboImpresorasChange);
    // Runs for picks as well as typing. The PDF entry's shown name, in upper or lower case, is
    // turned back into its key; other text is stored as typed. After a pick, activated follows and
    // stores the item's key.
    connect(ComboImpresoras, &QComboBox::editTextChanged, this, [this](const QString &t) {
        const QString pdf = platform::TMWPrintObject::EntradaPdf();
        a_.General.Impresora = t.compare(platform::TMWPrintObject::NombreMostrado(pdf), Qt::CaseInsensitive) == 0 ? pdf : t;
    });
    connect(TntSpeedButton13, &QPushButton::clicked, this, &TPaginaImpresion::AjustesClick);
}

QString TPaginaImpresion::ImpresoraPorDefecto() { return QPrinterInfo::defaultPrinterName(); }

void TPaginaImpresion::CargarImpresoras(const QString &impresora)
{
    // clear and setCurrentIndex change the box's text, which would overwrite the stored printer
    // while it is being loaded.
    const QSignalBlocker b(ComboImpresoras);
    ComboImpresoras->clear();
    QStringList nombres = Impresoras ? Impresoras() : QStringList();
    if (!nombres.contains(platform::TMWPrintObject::EntradaPdf(), Qt::CaseInsensitive))
        nombres << platform::TMWPrintObject::EntradaPdf();
    // Sorted by key, before the shown names are made.
    nombres.sort(Qt::CaseInsensitive);
    for (const QString &n : std::as_const(nombres))
        ComboImpresoras->addItem(platform::TMWPrintObject::NombreMostrado(n), n);
    // With none chosen the box shows where printing goes: the system's default printer, else the PDF file. The
    // setting itself stays empty, so a default printer set up later is used.
    QString mostrada = impresora.trimmed();
    if (mostrada.isEmpty())
        mostrada = PorDefecto ? PorDefecto() : QString();
    if (mostrada.isEmpty())
        mostrada = platform::TMWPrintObject::EntradaPdf();
    // MatchFixedString ignores case, so a stored "office laser" finds an installed "Office Laser".
    const int i = ComboImpresoras->findData(mostrada, Qt::UserRole, Qt::MatchFixedString);
    ComboImpresoras->setCurrentIndex(i);
    // Index -1 leaves the box empty, so the name of a printer that is not installed is put in as
    // free text.
    if (i < 0)
        ComboImpresoras->setEditText(platform::TMWPrintObject::NombreMostrado(mostrada));
}

void TPaginaImpresion::RotularImpresoras()
{
    const QSignalBlocker b(ComboImpresoras);
    const int actual = ComboImpresoras->currentIndex();
    // Has to be settled before the loop, while the item still has the text the box was filled
    // with; a renamed item would no longer match it.
    const bool listada = actual >= 0 && ComboImpresoras->currentText() == ComboImpresoras->itemText(actual);
    for (int i = 0; i < ComboImpresoras->count(); ++i)
        ComboImpresoras->setItemText(i, platform::TMWPrintObject::NombreMostrado(ComboImpresoras->itemData(i).toString()));
    if (listada)
        ComboImpresoras->setEditText(ComboImpresoras->itemText(actual));
}

void TPaginaImpresion::ComboImpresorasChange(int indice)
{
    // The key is stored, not the shown text; index -1 means no entry and changes nothing.
    if (indice >= 0)
        a_.General.Impresora = ComboImpresoras->itemData(indice).toString();
}

void TPaginaImpresion::AplicarLogoImpresion(const QString &logo)
{
    // A blank setting shows the stock logo without storing its path, so the setting itself stays
    // blank.
    const QString texto = logo.trimmed().isEmpty() ? kLogoImpresionDefecto : logo;
    {
        const QSignalBlocker b(ELogoprint);
        ELogoprint->setText(texto);
    }
    const QImage imagen(platform::ResolveStoredPath(texto, platform::ProgramFolder()));
    // A missing or unreadable picture empties the preview, so it does not go on showing the logo
    // of an earlier path.
    if (imagen.isNull())
        ImgLogoPrint->clear();
    else
        ImgLogoPrint->setPixmap(QPixmap::fromImage(imagen));
}

void TPaginaImpresion::BtnLogoPrintClick()
{
    const QString fichero = ElegirLogo ? ElegirLogo(ELogoprint->text()) : QString();
    if (fichero.isEmpty())
        return;
    // The box is filled by code in the next step, which textEdited does not report, so the setting
    // is written here.
    a_.General.LogoPrint = fichero;
    AplicarLogoImpresion(fichero);
}

void TPaginaImpresion::AjustesClick()
{
    // A listed entry by its key (the PDF entry is shown translated), a typed name as it stands.
    const int i = ComboImpresoras->currentIndex();
    const QString nombre = i >= 0 && ComboImpresoras->currentText() == ComboImpresoras->itemText(i)
                               ? ComboImpresoras->itemData(i).toString()
                               : ComboImpresoras->currentText();
    QPrinter printer;
    // The PDF entry is no system printer, so it is set as an output format. QPrinter also turns to
    // PDF when it is given an empty printer name.
    if (nombre.compare(platform::TMWPrintObject::EntradaPdf(), Qt::CaseInsensitive) == 0)
        printer.setOutputFormat(QPrinter::PdfFormat);
    else
        printer.setPrinterName(nombre);
    QPageSetupDialog dialogo(&printer, ComboImpresoras->window());
    dialogo.exec();
}

}  // namespace timing
