/*
 * Asks for a server and remembers the ones used before. The combo box itself is the history:
 * CargarRecientes fills it from the ini file, BtnConectarClick puts the typed text on top, and the
 * destructor writes it back. Servidor and Puerto split the current text anew at each call, so
 * PuertoDefecto can still be changed after construction.
 */
#include "uFrmInputServer.h"

#include "FileDialogs.h"
#include "IniFile.h"
#include "Translate.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace viewer {

using platform::Tr;

namespace {

const QString Seccion = QStringLiteral("Recientes");
const QString Total = QStringLiteral("Total");

// Keys count from 1, and Servidor1 is the top of the list.
QString Clave(int n)
{
    return QStringLiteral("Servidor") + QString::number(n);
}

}  // namespace

// With a default of 5000, "pista:6000" gives pista and 6000, ":6000" gives localhost and 6000, and
// "pista:70000" gives pista and 5000. The range is tested on the int, before the cast to quint16
// could wrap 70000 to 4464.
ServidorPuerto SepararServidor(const QString &texto, quint16 puertoDefecto)
{
    ServidorPuerto r;
    const qsizetype dos = texto.indexOf(QLatin1Char(':'));
    r.host = (dos < 0 ? texto : texto.left(dos)).trimmed();
    if (r.host.isEmpty())
        r.host = QStringLiteral("localhost");
    r.puerto = puertoDefecto;
    if (dos >= 0) {
        bool ok = false;
        const int puerto = texto.mid(dos + 1).trimmed().toInt(&ok);
        if (ok && puerto > 0 && puerto <= 65535)
            r.puerto = quint16(puerto);
    }
    return r;
}

TfrmInputServer::TfrmInputServer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmInputServer"));
    setWindowTitle(Tr("Servidor Kolvar"));
    auto *l = new QGridLayout(this);
    lServidor = new QLabel(Tr("Servidor &Kolvar"), this);
    CBServidor = new QComboBox(this);
    CBServidor->setObjectName(QStringLiteral("CBServidor"));
    CBServidor->setEditable(true);
    // The combo box must not add typed text by itself: AgregarReciente decides the order and drops
    // duplicates.
    CBServidor->setInsertPolicy(QComboBox::NoInsert);
    CBServidor->setMinimumWidth(260);
    lServidor->setBuddy(CBServidor);
    l->addWidget(lServidor, 0, 0);
    l->addWidget(CBServidor, 0, 1);
    lURL = new QLabel(Tr("URL Diseño circuito"), this);
    EURLTrack = new QLineEdit(this);
    EURLTrack->setObjectName(QStringLiteral("EURLTrack"));
    lURL->setBuddy(EURLTrack);
    BtnExplorarPista = new QPushButton(QStringLiteral("..."), this);
    BtnExplorarPista->setObjectName(QStringLiteral("BtnExplorarPista"));
    // Keeps Enter for the default button, BtnConectar.
    BtnExplorarPista->setAutoDefault(false);
    auto *pista = new QHBoxLayout();
    pista->addWidget(EURLTrack, 1);
    pista->addWidget(BtnExplorarPista);
    l->addWidget(lURL, 1, 0);
    l->addLayout(pista, 1, 1);
    ChkAutoConnect = new QCheckBox(Tr("Auto &reconexión"), this);
    ChkAutoConnect->setObjectName(QStringLiteral("ChkAutoConnect"));
    ChkAutoConnect->setChecked(true);
    l->addWidget(ChkAutoConnect, 2, 1);
    auto *botones = new QHBoxLayout();
    botones->addStretch(1);
    BtnConectar = new QPushButton(Tr("C&onectar"), this);
    BtnConectar->setObjectName(QStringLiteral("BtnConectar"));
    BtnConectar->setDefault(true);
    BtnCancelar = new QPushButton(Tr("&Cancelar"), this);
    BtnCancelar->setObjectName(QStringLiteral("BtnCancelar"));
    botones->addWidget(BtnConectar);
    botones->addWidget(BtnCancelar);
    l->addLayout(botones, 3, 0, 1, 2);
    connect(BtnConectar, &QPushButton::clicked, this, &TfrmInputServer::BtnConectarClick);
    connect(BtnCancelar, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnExplorarPista, &QPushButton::clicked, this, &TfrmInputServer::BtnExplorarPistaClick);
}

TfrmInputServer::~TfrmInputServer()
{
    // An exception that left a destructor would end the program. The combo box is still alive
    // here, as child widgets are deleted later, by the base class.
    try {
        GuardarRecientes();
    } catch (const std::exception &) {
        // A history that cannot be written is not worth a box.
    }
}

void TfrmInputServer::AgregarReciente(const QString &texto)
{
    if (texto.isEmpty())
        return;
    // Runs backwards because removeItem shifts the entries after it.
    for (int i = CBServidor->count() - 1; i >= 0; --i)
        if (CBServidor->itemText(i).compare(texto, Qt::CaseInsensitive) == 0)
            CBServidor->removeItem(i);
    CBServidor->insertItem(0, texto);
    CBServidor->setCurrentIndex(0);
}

void TfrmInputServer::CargarRecientes(const QString &carpeta)
{
    carpeta_ = carpeta;
    const platform::IniFile ini(QDir(carpeta).filePath(QStringLiteral("miradex.ini")));
    const int total = ini.readInteger(Seccion, Total, 0);
    // Reads from the last key to the first, as each entry goes in at the top: with a total of 3,
    // Servidor3, Servidor2 and Servidor1 are added in turn and Servidor1 ends up first.
    for (int i = 0; i < total; ++i)
        AgregarReciente(ini.readString(Seccion, Clave(total - i)));
    if (CBServidor->count() > 0)
        CBServidor->setCurrentIndex(0);
}

QStringList TfrmInputServer::Recientes() const
{
    QStringList lista;
    for (int i = 0; i < CBServidor->count(); ++i)
        lista << CBServidor->itemText(i);
    return lista;
}

void TfrmInputServer::GuardarRecientes()
{
    // Without CargarRecientes there is no folder, and the stored history stays untouched.
    if (carpeta_.isEmpty())
        return;
    platform::IniFile ini(QDir(carpeta_).filePath(QStringLiteral("miradex.ini")));
    platform::IniFile::Batch lote(ini);
    const int anterior = ini.readInteger(Seccion, Total, 0);
    const QStringList lista = Recientes();
    ini.writeInteger(Seccion, Total, int(lista.size()));
    for (int i = 0; i < lista.size(); ++i)
        ini.writeString(Seccion, Clave(i + 1), lista[i]);
    // A list that shrank from 5 to 3 leaves Servidor4 and Servidor5 behind; they are deleted here.
    for (int i = int(lista.size()) + 1; i <= anterior; ++i)
        ini.deleteKey(Seccion, Clave(i));
}

QString TfrmInputServer::Servidor() const
{
    return SepararServidor(CBServidor->currentText(), PuertoDefecto).host;
}

quint16 TfrmInputServer::Puerto() const
{
    return SepararServidor(CBServidor->currentText(), PuertoDefecto).puerto;
}

void TfrmInputServer::BtnExplorarPistaClick()
{
    const QString fichero = platform::OpenFileName(
        this, Tr("URL Diseño circuito"), carpeta_,
        QStringLiteral("Kolvar Track Simulator (*.kts);;") + Tr("Todos los archivos (*.*)") + QStringLiteral(" (*)"));
    if (!fichero.isEmpty())
        EURLTrack->setText(fichero);
}

void TfrmInputServer::BtnConectarClick()
{
    // The added text becomes the current one, so Servidor and Puerto still read what was typed.
    AgregarReciente(CBServidor->currentText());
    accept();
}

}  // namespace viewer
