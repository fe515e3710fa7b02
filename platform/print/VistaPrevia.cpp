/*
 * Shows a print job in a dialog and sends it to a chosen target. The preview widget asks for its
 * pages through paintRequested, the job paints them on a screen-resolution printer, and
 * previewChanged then refreshes the page label and buttons. Printing takes a separate route:
 * Imprimir reads the raw target from the combo box and hands it to the job's PrintTo, without
 * passing on the preview's printer.
 */
#include "VistaPrevia.h"

#include "Prompt.h"
#include "TMWPrintObject.h"
#include "Translate.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace platform {

// The job is kept by reference and painted again on request, so the caller must keep it alive as
// long as the dialog.
TVistaPrevia::TVistaPrevia(const TMWPrintObject &trabajo, const QStringList &destinos, QWidget *padre)
    : QDialog(padre), trabajo_(trabajo), impresora_(std::make_unique<QPrinter>(QPrinter::ScreenResolution))
{
    setObjectName(QStringLiteral("PreviewForm"));
    setWindowTitle(trabajo.Title());
    // The job sets the printer up before the preview widget is built on it, because the pages are
    // laid out with this printer's settings.
    trabajo.PrepararImpresora(*impresora_);

    auto *barra = new QHBoxLayout;
    auto *etiqueta = new QLabel(Translate("Impresora:"), this);
    CBImpresora = new QComboBox(this);
    CBImpresora->setObjectName(QStringLiteral("CBImpresora"));
    // Each item shows the display name but carries the raw target as its data, which is what
    // Imprimir reads back.
    for (const QString &destino : destinos)
        CBImpresora->addItem(TMWPrintObject::NombreMostrado(destino), destino);
    CBImpresora->setMinimumContentsLength(24);
    etiqueta->setBuddy(CBImpresora);
    BtnImprimir = new QPushButton(Translate("&Imprimir"), this);
    BtnImprimir->setObjectName(QStringLiteral("BtnImprimir"));
    BtnImprimir->setEnabled(!destinos.isEmpty());
    BtnAnterior = new QPushButton(QStringLiteral("<"), this);
    BtnAnterior->setObjectName(QStringLiteral("BtnAnterior"));
    BtnSiguiente = new QPushButton(QStringLiteral(">"), this);
    BtnSiguiente->setObjectName(QStringLiteral("BtnSiguiente"));
    LabelPagina = new QLabel(this);
    LabelPagina->setObjectName(QStringLiteral("LabelPagina"));
    BtnCerrar = new QPushButton(Translate("&Cerrar"), this);
    BtnCerrar->setObjectName(QStringLiteral("BtnCerrar"));
    barra->addWidget(etiqueta);
    barra->addWidget(CBImpresora);
    barra->addWidget(BtnImprimir);
    barra->addSpacing(16);
    barra->addWidget(BtnAnterior);
    barra->addWidget(LabelPagina);
    barra->addWidget(BtnSiguiente);
    barra->addStretch(1);
    barra->addWidget(BtnCerrar);

    Vista = new QPrintPreviewWidget(impresora_.get(), this);
    Vista->setObjectName(QStringLiteral("Vista"));
    Vista->setZoomMode(QPrintPreviewWidget::FitInView);
    connect(Vista, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *p) { trabajo_.Pintar(*p); });
    connect(Vista, &QPrintPreviewWidget::previewChanged, this, &TVistaPrevia::MostrarPagina);
    // The buttons' enabled state keeps the page between 1 and the page count, so the handlers do
    // no range check of their own.
    connect(BtnAnterior, &QPushButton::clicked, this, [this] {
        Vista->setCurrentPage(Vista->currentPage() - 1);
        MostrarPagina();
    });
    connect(BtnSiguiente, &QPushButton::clicked, this, [this] {
        Vista->setCurrentPage(Vista->currentPage() + 1);
        MostrarPagina();
    });
    // The dialog closes only after a successful print; a failure or a cancelled file name leaves
    // it open for another try.
    connect(BtnImprimir, &QPushButton::clicked, this, [this] {
        if (Imprimir())
            accept();
    });
    connect(BtnCerrar, &QPushButton::clicked, this, &QDialog::reject);

    auto *columna = new QVBoxLayout(this);
    columna->addLayout(barra);
    columna->addWidget(Vista, 1);
    resize(900, 760);
}

// Defined here, where QPrinter is a complete type, because the header only forward-declares it and
// unique_ptr needs the full type to delete it.
TVistaPrevia::~TVistaPrevia() = default;

void TVistaPrevia::MostrarPagina()
{
    const int total = Vista->pageCount();
    // On the first of three pages this reads "1 / 3" with only the next button enabled; without
    // pages it reads "0 / 0".
    LabelPagina->setText(QStringLiteral("%1 / %2").arg(total > 0 ? Vista->currentPage() : 0).arg(total));
    BtnAnterior->setEnabled(Vista->currentPage() > 1);
    BtnSiguiente->setEnabled(Vista->currentPage() < total);
}

bool TVistaPrevia::Imprimir(const QString &ficheroPdf)
{
    const QString destino = CBImpresora->currentData().toString();
    if (destino.isEmpty())
        return false;
    QString fichero = ficheroPdf;
    const bool pdf = destino.compare(TMWPrintObject::EntradaPdf(), Qt::CaseInsensitive) == 0;
    // A name given by the caller skips the dialog, so the PDF route can run without asking.
    if (pdf && fichero.isEmpty()) {
        QFileDialog dialogo(this, Translate("Imprimir"), QDir::homePath(), Translate("Ficheros PDF (*.pdf)"));
        dialogo.setObjectName(QStringLiteral("SavePdf"));
        dialogo.setOption(QFileDialog::DontUseNativeDialog, true);
        dialogo.setAcceptMode(QFileDialog::AcceptSave);
        dialogo.setDefaultSuffix(QStringLiteral("pdf"));
        if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
            return false;
        fichero = dialogo.selectedFiles().constFirst();
    }
    if (trabajo_.PrintTo(destino, fichero))
        return true;
    // The message names the file for the PDF entry and the printer otherwise.
    ShowError(Translate("No se pudo imprimir en ") + (pdf ? fichero : destino));
    return false;
}

}  // namespace platform
