/*
 * Shows the Qt SQL driver, connection string and data folder in use, and lets the user change them
 * or repair the schema. The page calls Mostrar() through alMostrar(), once during construction and
 * again at each refresh, and each call reads the connection that BaseDatos() returns at that
 * moment. Default and Apply work on that connection and are refused while CarreraEnCurso() is
 * true. A new folder is only written to the settings file, and the restart that follows brings it
 * into use. The connection, race state, folder dialog and restart are replaceable functions.
 */
#include "PaginaBaseDatos.h"
#include "FileDialogs.h"

#include "ConnectionString.h"
#include "IniFile.h"
#include "PaginaAjustes.h"
#include "Prompt.h"
#include "TimingDatabase.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uDBPiloto.h"
#include "uDataModel.h"
#include "uKolvar.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlDatabase>

namespace timing {

namespace {

using platform::Tr;

// Kept untranslated: the label takes it through Traducible() and the Default button through Tr(),
// so both give the same warning.
const char *const kAvisoCambioBaseDatos =
    "La base de datos no puede cambiarse si hay una sesión de cronometraje en progreso";

// Ties the wait cursor to a scope, so an early return or an exception still restores it. Qt stacks
// override cursors, so each set needs exactly one restore.
class CursorEspera {
public:
    CursorEspera() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~CursorEspera() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TPaginaBaseDatos::TPaginaBaseDatos(TPaginaAjustes *p, QObject *parent) : QObject(parent)
{
    // The defaults have to be in place before alMostrar() below, which runs its action at once and
    // calls BaseDatos and CarreraEnCurso. A function assigned later shows its effect at the next
    // refresh.
    BaseDatos = []() -> TimingDatabase * { return FrmPilotos ? &FrmPilotos->BaseDatos() : nullptr; };
    CarreraEnCurso = [] { return false; };
    ElegirCarpeta = [p](const QString &actual) { return platform::ExistingFolder(p, QString(), actual); };
    Reiniciar = &ReiniciarAplicacion;
    FicheroAjustes = [] { return FicheroIni; };

    cbOleDbProviders = new QComboBox(p);
    cbOleDbProviders->setObjectName(QStringLiteral("cbOleDbProviders"));
    p->fila(QStringLiteral("Provider"), cbOleDbProviders);
    MDBConnectionString = new QPlainTextEdit(p);
    MDBConnectionString->setObjectName(QStringLiteral("MDBConnectionString"));
    MDBConnectionString->setReadOnly(true);
    MDBConnectionString->setMaximumHeight(70);
    p->fila(QStringLiteral("Connection String"), MDBConnectionString);
    EDatabaseFolder = new QLineEdit(p);
    EDatabaseFolder->setObjectName(QStringLiteral("EDatabaseFolder"));
    EDatabaseFolder->setReadOnly(true);
    BtnSetDatabaseFolder = new QPushButton(QStringLiteral("..."), p);
    BtnSetDatabaseFolder->setObjectName(QStringLiteral("BtnSetDatabaseFolder"));
    auto *carpeta = new QWidget(p);
    auto *lc = new QHBoxLayout(carpeta);
    lc->setContentsMargins(0, 0, 0, 0);
    lc->addWidget(EDatabaseFolder, 1);
    lc->addWidget(BtnSetDatabaseFolder);
    p->fila(QStringLiteral("Base de datos"), carpeta, [this] { EDatabaseFolder->setText(CarpetaDatos); });
    const auto boton = [p](const char *nombre, const char *texto) {
        auto *b = new QPushButton(p);
        b->setObjectName(QString::fromLatin1(nombre));
        platform::Traducible(b, texto);
        return b;
    };
    BtnDBApply = boton("BtnDBApply", "&Apply");
    BtnBDDefault = boton("BtnBDDefault", "&Default");
    BtnBDRepair = boton("BtnBDRepair", "Reparar");
    auto *botones = new QWidget(p);
    auto *lb = new QHBoxLayout(botones);
    lb->setContentsMargins(0, 0, 0, 0);
    lb->addWidget(BtnDBApply);
    lb->addWidget(BtnBDDefault);
    lb->addWidget(BtnBDRepair);
    lb->addStretch(1);
    p->fila(QString(), botones);
    lBDAvisoCambio = new QLabel(p);
    lBDAvisoCambio->setObjectName(QStringLiteral("lBDAvisoCambio"));
    lBDAvisoCambio->setWordWrap(true);
    lBDAvisoCambio->setStyleSheet(QStringLiteral("color: #C00000"));
    platform::Traducible(lBDAvisoCambio, kAvisoCambioBaseDatos);
    p->fila(QString(), lBDAvisoCambio);
    // The page's spare height goes below its rows, not between them.
    auto *resto = new QWidget(p);
    resto->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    p->fila(QString(), resto);
    // Comes after all the widgets are made, because the action runs immediately and fills them.
    // The page keeps this closure with `this` inside, so the object has to live for as long as the
    // page can be refreshed.
    p->alMostrar([this] {
        lBDAvisoCambio->setVisible(CarreraEnCurso && CarreraEnCurso());
        Mostrar();
    });

    connect(BtnDBApply, &QPushButton::clicked, this, &TPaginaBaseDatos::BtnDBApplyClick);
    connect(BtnBDDefault, &QPushButton::clicked, this, &TPaginaBaseDatos::BtnBDDefaultClick);
    connect(BtnSetDatabaseFolder, &QPushButton::clicked, this, &TPaginaBaseDatos::BtnSetDatabaseFolderClick);
    connect(BtnBDRepair, &QPushButton::clicked, this, &TPaginaBaseDatos::BtnBDRepairClick);
}

void TPaginaBaseDatos::Mostrar()
{
    CursorEspera espera;
    TimingDatabase *bd = BaseDatos ? BaseDatos() : nullptr;
    const QSignalBlocker b(cbOleDbProviders);
    // The list is rebuilt on each call, so a driver that was picked but not applied gives way to
    // the one of the connection.
    cbOleDbProviders->clear();
    QStringList drivers = QSqlDatabase::drivers();
    drivers.sort(Qt::CaseInsensitive);
    cbOleDbProviders->addItems(drivers);
    // What the connection opens with: an older string's Jet provider is SQLite on the data folder's file.
    const platform::SqlConnectionSettings ajustes = bd ? bd->Ajustes() : platform::SqlConnectionSettings{};
    // MatchFixedString ignores case, so "qsqlite" finds "QSQLITE". Without a connection, or with a
    // driver that is not installed, the index is -1 and nothing is selected.
    cbOleDbProviders->setCurrentIndex(bd ? cbOleDbProviders->findText(ajustes.driver, Qt::MatchFixedString) : -1);
    MDBConnectionString->setPlainText(bd ? CadenaVisible(bd->CadenaConexion(), ajustes) : QString());
    EDatabaseFolder->setText(CarpetaDatos);
}

bool TPaginaBaseDatos::Bloqueada() const { return CarreraEnCurso && CarreraEnCurso(); }

void TPaginaBaseDatos::BtnBDDefaultClick()
{
    if (Bloqueada()) {
        platform::ShowError(Tr(kAvisoCambioBaseDatos));
        return;
    }
    if (TimingDatabase *bd = BaseDatos ? BaseDatos() : nullptr) {
        if (!bd->AbrirBaseDatos(true))
            platform::ShowError(Tr("No se pudo abrir la base de datos"));
    }
    // Runs after success and failure alike, so the page shows the state the attempt left behind.
    Mostrar();
}

void TPaginaBaseDatos::BtnDBApplyClick()
{
    if (Bloqueada()) {
        platform::ShowError(lBDAvisoCambio->text());
        return;
    }
    TimingDatabase *bd = BaseDatos ? BaseDatos() : nullptr;
    // An index of -1 means no driver is selected, so there is no name to pass on.
    if (!bd || cbOleDbProviders->currentIndex() < 0)
        return;
    try {
        bd->CambiarProveedor(cbOleDbProviders->currentText());
    } catch (const std::exception &e) {
        // The old connection is open again and its string kept.
        platform::ShowError(platform::ExceptionText(e));
        Mostrar();
        return;
    }
    Mostrar();
    // The other windows and the background loader still hold what they read through the old connection.
    if (Reiniciar && platform::AskYesNo(Tr("Modificar la base de datos puede provocar inestabilidad en la "
                                           "aplicación. ¿Desea reiniciarla?")))
        Reiniciar();
}

void TPaginaBaseDatos::BtnSetDatabaseFolderClick()
{
    const QString carpeta = ElegirCarpeta ? ElegirCarpeta(EDatabaseFolder->text()) : QString();
    if (carpeta.isEmpty())
        return;
    if (!QFileInfo(carpeta).isDir()) {
        platform::ShowError(Tr("El directorio seleccionado no existe"));
        return;
    }
    // The folder is accepted only if it holds a regular file with the database's name, so the next
    // start is not sent to a folder without one.
    if (!QFileInfo(QDir(carpeta).filePath(TimingDatabase::NombreFichero)).isFile()) {
        platform::ShowError(Tr("El directorio seleccionado no tiene una base de datos válida"));
        return;
    }
    platform::ShowMessage(Tr("La aplicación se reiniciará"));
    platform::IniFile ini(FicheroAjustes ? FicheroAjustes() : FicheroIni);
    // CarpetaDatos in memory stays as it is, so the page and the open connection keep the old
    // folder until the program starts again and reads this key.
    ini.writeString(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"), carpeta);
    if (Reiniciar)
        Reiniciar();
}

void TPaginaBaseDatos::BtnBDRepairClick()
{
    TimingDatabase *bd = BaseDatos ? BaseDatos() : nullptr;
    if (!bd || !bd->Abierta())
        return;
    CursorEspera espera;
    try {
        // The path is joined without a separator, so CarpetaEjecutable has to end in one:
        // "C:/app/" gives "C:/app/resources".
        manager::TDataModel modelo(bd->DB(), CarpetaEjecutable + QStringLiteral("resources"));
        // The check comes before the update; if it throws, the update is skipped and the message
        // is shown.
        modelo.ComprobarEsquema();
        modelo.ActualizarEstructura();
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

}  // namespace timing
