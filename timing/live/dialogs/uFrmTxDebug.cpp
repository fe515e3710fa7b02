/*
 * Lets a user simulate a transponder passing or feed typed and pasted frames to the serial
 * decoder. The typed transponder goes to the SimularDeteccion callback; frame text from the memo
 * or the selected rows goes through DecodificarTrama, which turns it into bytes for
 * ProcesarDatosSerie. Both callbacks are set from outside, and while one is unset its action does
 * nothing. The frame panel is shown and enabled by DepuracionSerie, read once in the constructor.
 */
#include "uFrmTxDebug.h"

#include "Translate.h"
#include "WidgetTranslation.h"
#include "uKolvar.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cctype>

namespace timing {

namespace {

// isxdigit is defined only for unsigned char values and EOF, so the range test comes first; it
// also turns away digits outside ASCII.
bool EsHex(QChar c) { return c.unicode() < 0x80 && std::isxdigit(c.unicode()); }

// Characters up to 0xFF keep their code as the byte; anything above does not fit and becomes "?".
char Byte(QChar c) { return c.unicode() <= 0xFF ? char(c.unicode()) : '?'; }

}  // namespace

QByteArray DecodificarTextoTrama(const QString &texto)
{
    QByteArray bytes;
    // "A#0D##" gives the bytes 41 0D 23 in hexadecimal: the letter, the coded byte and one "#".
    // The extra steps of i skip the characters already used.
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        if (c != u'#' || i + 1 >= texto.size()) {
            bytes += Byte(c);
        } else if (texto[i + 1] == u'#') {
            bytes += '#';
            ++i;
        } else if (i + 2 < texto.size()) {
            const QString par = texto.mid(i + 1, 2);
            // A bad pair such as "#G1" still uses up all three characters and gives one zero byte.
            bytes += char(EsHex(par[0]) && EsHex(par[1]) ? par.toInt(nullptr, 16) : 0);
            i += 2;
        } else {
            bytes += '#';  // "#" and a single last character: both stand for themselves
        }
    }
    return bytes;
}

TFrmTxDebug::TFrmTxDebug(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmTxDebug"));
    platform::Traducible(this, "Debug transponders");
    auto *raiz = new QVBoxLayout(this);

    PanelTx = new QWidget(this);
    auto *tx = new QHBoxLayout(PanelTx);
    auto *etiqueta = new QLabel(PanelTx);
    platform::Traducible(etiqueta, "Transponder");
    tx->addWidget(etiqueta);
    ETx = new QLineEdit(PanelTx);
    Button1 = new QPushButton(PanelTx);
    platform::Traducible(Button1, "&Enviar");
    tx->addWidget(ETx, 1);
    tx->addWidget(Button1);
    raiz->addWidget(PanelTx);

    panelSimComm = new QWidget(this);
    auto *sim = new QVBoxLayout(panelSimComm);
    EComm = new QPlainTextEdit(panelSimComm);
    LVDebugTx = new QTreeWidget(panelSimComm);
    platform::CabecerasTraducibles(LVDebugTx, {QStringLiteral("N"), QStringLiteral("Frame")});
    LVDebugTx->setRootIsDecorated(false);
    LVDebugTx->setSelectionMode(QAbstractItemView::ExtendedSelection);
    LVDebugTx->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVDebugTx->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVDebugTx->setContextMenuPolicy(Qt::CustomContextMenu);
    BtnSimComm = new QPushButton(panelSimComm);
    platform::Traducible(BtnSimComm, "Sim comm");
    sim->addWidget(EComm);
    sim->addWidget(LVDebugTx, 1);
    sim->addWidget(BtnSimComm);
    raiz->addWidget(panelSimComm, 1);

    PopupMenu = new QMenu(this);
    QAction *pegar = PopupMenu->addAction(QString());
    platform::Traducible(pegar, "&Paste");
    connect(pegar, &QAction::triggered, this, &TFrmTxDebug::Paste1Click);
    QAction *enviar = PopupMenu->addAction(QString());
    platform::Traducible(enviar, "&Send");
    connect(enviar, &QAction::triggered, this, &TFrmTxDebug::Send1Click);
    connect(LVDebugTx, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { PopupMenu->popup(LVDebugTx->viewport()->mapToGlobal(p)); });
    connect(LVDebugTx, &QTreeWidget::itemDoubleClicked, this, &TFrmTxDebug::Send1Click);
    connect(Button1, &QPushButton::clicked, this, &TFrmTxDebug::Button1Click);
    connect(BtnSimComm, &QPushButton::clicked, this, &TFrmTxDebug::BtnSimCommClick);

    // Frames can only be fed to a decoder when the program was started to debug its serial input.
    EComm->setEnabled(DepuracionSerie);
    BtnSimComm->setEnabled(DepuracionSerie);
    panelSimComm->setVisible(DepuracionSerie);
    // A hidden frame panel adds nothing to the height, so the window opens just tall enough for
    // the transponder row.
    const int alto = PanelTx->sizeHint().height() + 40 + (DepuracionSerie ? panelSimComm->sizeHint().height() : 0);
    resize(420, alto);
}

void TFrmTxDebug::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        platform::RetraducirVentana(this);
    QDialog::changeEvent(event);
}

void TFrmTxDebug::DecodificarTrama(const QString &texto)
{
    if (ProcesarDatosSerie)
        ProcesarDatosSerie(DecodificarTextoTrama(texto));
}

void TFrmTxDebug::Button1Click()
{
    if (SimularDeteccion)
        SimularDeteccion(ETx->text());
}

void TFrmTxDebug::Paste1Click()
{
    LVDebugTx->clear();
    const QString texto = QGuiApplication::clipboard()->text();
    // "\r\n" comes first in the pattern so that such a pair splits once; the other way round it
    // would add an empty row. "a\r\nb\n" gives the rows a and b, and an empty clipboard gives
    // none.
    const QStringList lineas = texto.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (qsizetype i = 0; i < lineas.size(); ++i) {
        if (i == lineas.size() - 1 && lineas[i].isEmpty())
            break;  // the line break after the last line starts no row
        new QTreeWidgetItem(LVDebugTx, {QString::number(i + 1), lineas[i]});
    }
}

void TFrmTxDebug::Send1Click()
{
    // Walks the rows from top to bottom because selectedItems() promises no list order. The frames
    // are joined with nothing between them.
    QString trama;
    for (int i = 0; i < LVDebugTx->topLevelItemCount(); ++i)
        if (QTreeWidgetItem *fila = LVDebugTx->topLevelItem(i); fila->isSelected())
            trama += fila->text(1);
    // Tests the selection, not the text: selected rows that are empty still send an empty chunk,
    // while no selection sends nothing.
    if (!LVDebugTx->selectedItems().isEmpty())
        DecodificarTrama(trama);
}

void TFrmTxDebug::BtnSimCommClick()
{
    if (LVDebugTx->selectedItems().isEmpty())
        DecodificarTrama(EComm->toPlainText());
    else
        Send1Click();
}

}  // namespace timing
