/*
 * Implements two dialogs: a small one that asks for the name and size of a new scoring table, and
 * the main one that edits the points of a chosen table. The combo box holds table names with their
 * ids, and a QSqlTableModel filtered by the current id feeds the grid, so cell edits go straight
 * to PUNTOS. Creating, deleting and importing go through datos_ and end in LlenarLista, which
 * rebuilds the list, picks an id and reopens the grid. An id of 0 means that no table is selected.
 * Closing reloads the shared PuntuacionGeneral.
 */
#include "uFrmPuntos.h"

#include "CursorEspera.h"
#include "ManagerGlobal.h"
#include "Prompt.h"
#include "PuntuacionCSV.h"
#include "Translate.h"
#include "uDatos.h"
#include "uDatosUtil.h"
#include "uFormatW.h"
#include "WidgetHelpers.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSqlTableModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace manager {

using platform::Translate;

namespace {

// The double semicolon separates the two filters in a Qt file dialog. As a function, it translates
// the text at each call.
QString FiltroCSV() { return Translate("Ficheros CSV (*.csv);;Todos los archivos (*.*)"); }

}  // namespace

// ---------------------------------------------------------------------------------------------------------------

TFrmCreaPuntos::TFrmCreaPuntos(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FrmCreaPuntos"));
    setWindowTitle(Translate("Sistema de puntuación"));
    ENombre = new QLineEdit(this);
    ENombre->setObjectName(QStringLiteral("ENombre"));
    platform::TextoLimitado(ENombre, kAnchoNombrePuntuacion, [] { return AvisoLimiteCampo("Nombre", kAnchoNombrePuntuacion); });
    EPosiciones = new QLineEdit(QStringLiteral("0"), this);
    EPosiciones->setObjectName(QStringLiteral("EPosiciones"));
    // Only digits can be typed, but the pattern also matches an empty text, so BtnAceptarClick
    // still has to check for that.
    EPosiciones->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), EPosiciones));
    // Sets both button pointers, so it has to come before the connect below.
    QHBoxLayout *botones = platform::FilaAceptarCancelar(this, BtnAceptar, BtnCancelar);
    connect(BtnAceptar, &QPushButton::clicked, this, &TFrmCreaPuntos::BtnAceptarClick);
    auto *campos = new QFormLayout;
    campos->addRow(Translate("Nombre"), ENombre);
    campos->addRow(Translate("Posiciones puntuables"), EPosiciones);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(campos);
    layout->addLayout(botones);
}

QString TFrmCreaPuntos::Nombre() const { return ENombre->text().trimmed(); }

// Gives 0 when the text is not a number that fits an int, so read it only once BtnAceptarClick has
// accepted the dialog.
int TFrmCreaPuntos::Posiciones() const { return EPosiciones->text().trimmed().toInt(); }

// The first check that fails shows its message, puts the focus on its field and leaves the dialog
// open.
void TFrmCreaPuntos::BtnAceptarClick()
{
    if (Nombre().isEmpty()) {
        platform::ShowError(Translate("Debe indicar un nombre para el sistema de puntos"));
        ENombre->setFocus();
        return;
    }
    bool ok = false;
    // ok is false for an empty field and also for digits too large for an int, such as
    // 99999999999.
    const int posiciones = EPosiciones->text().trimmed().toInt(&ok);
    if (!ok) {
        platform::ShowError(Translate("Debe indicar el número de posiciones puntuables"));
        EPosiciones->setFocus();
        return;
    }
    // The maximum itself is still accepted, and so is 0, the text the field starts with.
    if (posiciones > MaxPosicionesPuntuacion) {
        platform::ShowError(FormatW(Translate("Un sistema de puntos admite %d posiciones como máximo."),
                                    {MaxPosicionesPuntuacion}));
        EPosiciones->setFocus();
        return;
    }
    accept();
}

// ---------------------------------------------------------------------------------------------------------------

TFrmPuntos::TFrmPuntos(TDatos &datos, QWidget *parent) : QDialog(parent), datos_(datos)
{
    setObjectName(QStringLiteral("FrmPuntos"));
    setWindowTitle(Translate("Puntuaciones"));
    Label1 = new QLabel(Translate("Sistema de puntos"), this);
    CBPuntos = new QComboBox(this);
    CBPuntos->setObjectName(QStringLiteral("CBPuntos"));
    CBPuntos->setMinimumWidth(220);
    Rejilla = new QTableView(this);
    Rejilla->setObjectName(QStringLiteral("Rejilla"));
    Rejilla->verticalHeader()->setVisible(false);
    TablaPuntos = new QSqlTableModel(this, datos_.DB());
    // Each cell change is submitted on its own, so there is nothing to save or cancel at the end
    // and the close button merely accepts.
    TablaPuntos->setEditStrategy(QSqlTableModel::OnFieldChange);
    Rejilla->setModel(TablaPuntos);
    auto boton = [this](const char *nombre, const char *texto) {
        auto *b = new QPushButton(Translate(texto), this);
        b->setObjectName(QString::fromLatin1(nombre));
        return b;
    };
    BtnCrear = boton("BtnCrear", "&Crear ...");
    BtnEliminar = boton("BtnEliminar", "&Eliminar");
    BtnImportar = boton("BtnImportar", "&Importar");
    BtnExportar = boton("BtnExportar", "E&xportar");
    Button1 = boton("Button1", "&Cerrar");
    connect(CBPuntos, &QComboBox::currentIndexChanged, this, &TFrmPuntos::CBPuntosChange);
    connect(BtnCrear, &QPushButton::clicked, this, &TFrmPuntos::BtnCrearClick);
    connect(BtnEliminar, &QPushButton::clicked, this, &TFrmPuntos::BtnEliminarClick);
    connect(BtnImportar, &QPushButton::clicked, this, &TFrmPuntos::BtnImportarClick);
    connect(BtnExportar, &QPushButton::clicked, this, &TFrmPuntos::BtnExportarClick);
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);

    auto *arriba = new QHBoxLayout;
    arriba->addWidget(Label1);
    arriba->addWidget(CBPuntos, 1);
    auto *botones = new QVBoxLayout;
    for (QPushButton *b : {BtnCrear, BtnEliminar, BtnImportar, BtnExportar})
        botones->addWidget(b);
    botones->addStretch();
    botones->addWidget(Button1);
    auto *centro = new QHBoxLayout;
    centro->addWidget(Rejilla, 1);
    centro->addLayout(botones);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(arriba);
    layout->addLayout(centro);
    resize(420, 420);

    // Default dialogs behind the handlers. Each can be replaced after construction, because the
    // handlers call them only through these members.
    PedirFicheroImportar = [this] { return QFileDialog::getOpenFileName(this, QString(), QString(), FiltroCSV()); };
    PedirFicheroExportar = [this](const QString &propuesto) {
        QString f = QFileDialog::getSaveFileName(this, QString(), propuesto, FiltroCSV());
        // A cancelled dialog must stay an empty text, as BtnExportarClick tests for it. Otherwise
        // "puntos" becomes "puntos.csv", while "puntos.txt" is kept.
        if (!f.isEmpty() && QFileInfo(f).suffix().isEmpty())
            f += QStringLiteral(".csv");
        return f;
    };
    // No value means cancelled, while a confirmed empty text is a value, which makes
    // BtnImportarClick ask again.
    PedirNombre = [this](const QString &propuesto) -> std::optional<QString> {
        bool ok = false;
        const QString r = QInputDialog::getText(this, Translate("Importar puntuaciones"), Translate("Nombre"),
                                                QLineEdit::Normal, propuesto, &ok);
        return ok ? std::optional<QString>(r) : std::nullopt;
    };
    MostrarCrear = [](TFrmCreaPuntos &d) { return d.exec() == QDialog::Accepted; };

    LlenarLista(0);
}

TFrmPuntos::~TFrmPuntos() = default;

// Falls back to the first entry when the id is not in the list, which is how callers passing 0 get
// a default.
void TFrmPuntos::LlenarLista(int seleccionar)
{
    // Without the blocker, clearing, filling and selecting would run CBPuntosChange on half-built
    // contents, and in the constructor before the model has a table. It lasts until the method
    // returns, so AbrirTabla has to be called explicitly.
    const QSignalBlocker bloqueo(CBPuntos);
    CBPuntos->clear();
    TListaCodigos lista = datos_.ListaPuntuaciones();
    // Sorts by the rules of the user's locale; names that compare equal keep the order in which
    // datos_ gave them.
    std::stable_sort(lista.begin(), lista.end(),
                     [](const TItemCodigo &a, const TItemCodigo &b) { return QString::localeAwareCompare(a.texto, b.texto) < 0; });
    for (const TItemCodigo &i : lista)
        CBPuntos->addItem(i.texto, i.codigo);
    const int indice = CBPuntos->findData(seleccionar);
    // The wanted entry, else the first, else -1 for an empty list.
    CBPuntos->setCurrentIndex(indice >= 0 ? indice : CBPuntos->count() > 0 ? 0 : -1);
    AbrirTabla();
}

// setTable resets the model, filter and sort included, so both are set again after it and before
// select. It also loads the column names that fieldIndex looks up.
void TFrmPuntos::AbrirTabla()
{
    TablaPuntos->setTable(QStringLiteral("PUNTOS"));
    TablaPuntos->setFilter(QStringLiteral("id_puntuacion = %1").arg(PuntuacionSeleccionada()));
    TablaPuntos->setSort(TablaPuntos->fieldIndex(QStringLiteral("posicion")), Qt::AscendingOrder);
    TablaPuntos->select();
    TablaPuntos->setHeaderData(TablaPuntos->fieldIndex(QStringLiteral("posicion")), Qt::Horizontal, Translate("Pos"));
    TablaPuntos->setHeaderData(TablaPuntos->fieldIndex(QStringLiteral("puntos")), Qt::Horizontal, Translate("Puntos"));
    // The filter gives every row the same id, so the column would tell the user nothing.
    Rejilla->setColumnHidden(TablaPuntos->fieldIndex(QStringLiteral("id_puntuacion")), true);
}

int TFrmPuntos::PuntuacionSeleccionada() const { return CBPuntos->currentIndex() < 0 ? 0 : CBPuntos->currentData().toInt(); }

void TFrmPuntos::SeleccionarPuntuacion(int idPuntuacion)
{
    const int i = CBPuntos->findData(idPuntuacion);
    if (i >= 0)
        CBPuntos->setCurrentIndex(i);
    // setCurrentIndex emits no signal when the index stays the same, so the rows are reloaded here
    // in any case. An unknown id keeps the current selection.
    CBPuntosChange();
}

// Changes only the filter; the table, sort order and headings set by AbrirTabla stay in force.
void TFrmPuntos::CBPuntosChange()
{
    TablaPuntos->setFilter(QStringLiteral("id_puntuacion = %1").arg(PuntuacionSeleccionada()));
    TablaPuntos->select();
}

void TFrmPuntos::BtnCrearClick()
{
    TFrmCreaPuntos dialogo(this);
    if (!MostrarCrear(dialogo))
        return;
    try {
        // Created after the create dialog has closed and destroyed when the try block is left, so
        // it no longer exists when the catch shows its message.
        CursorEspera cursor;
        const int id = datos_.CrearPuntuacion(dialogo.Nombre(), dialogo.Posiciones());
        LlenarLista(id);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmPuntos::BtnEliminarClick()
{
    const int id = PuntuacionSeleccionada();
    if (id == 0)
        return;
    try {
        // Checked before the question, so the user is not asked to confirm a deletion that would
        // be refused.
        if (datos_.PuntuacionEnUso(id)) {
            platform::ShowError(Translate("Este sistema de puntos no se puede eliminar porque es utilizado el algún campeonato"));
            return;
        }
        if (!platform::AskYesNo(FormatW(Translate("¿Desea eliminar el sistema de puntos %s?"), {CBPuntos->currentText()})))
            return;
        datos_.BorrarPuntuacion(id);
        // The deleted id is gone, so the first remaining table is shown, or an empty grid if there
        // is none.
        LlenarLista(0);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
}

void TFrmPuntos::BtnImportarClick()
{
    const QString fichero = PedirFicheroImportar();
    if (fichero.isEmpty())
        return;
    // Drops only the last suffix: "liga.final.csv" proposes "liga.final".
    QString nombre = QFileInfo(fichero).completeBaseName();
    // Asks until the name is neither empty nor taken, proposing the last answer each time.
    // Cancelling abandons the whole import.
    for (;;) {
        const std::optional<QString> respuesta = PedirNombre(nombre);
        if (!respuesta)
            return;
        nombre = respuesta->trimmed();
        if (nombre.isEmpty())
            platform::ShowError(Translate("Debe indicar un nombre para el sistema de puntos"));
        else if (datos_.ExistePuntuacion(nombre))
            platform::ShowError(Translate("El esquema de puntos ya existe. Pruebe con otro nombre"));
        else
            break;
    }
    try {
        const TPuntuacionCSV tabla = LeerPuntuacionCSV(fichero);
        // Problems in the file's contents arrive as a text and stop the import before anything is
        // written to the database.
        if (!tabla.error.isEmpty()) {
            platform::ShowError(tabla.error);
            return;
        }
        CursorEspera cursor;
        // The import returns the id of the new table, which the list then selects.
        LlenarLista(ImportarPuntuacion(datos_, nombre, tabla.filas));
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        // Reads the grid again from the database after a failed import, for whatever table the
        // combo box now shows.
        AbrirTabla();
    }
}

void TFrmPuntos::BtnExportarClick()
{
    const int id = PuntuacionSeleccionada();
    if (id == 0)
        return;
    const QString fichero = PedirFicheroExportar(CBPuntos->currentText() + QStringLiteral(".csv"));
    if (fichero.isEmpty())
        return;
    QString error;
    const QStringList lineas = LineasPuntuacion(datos_, id, CBPuntos->currentText(), &error);
    // This text is only shown; the lines obtained are still written below.
    if (!error.isEmpty())
        platform::ShowMessage(error);
    try {
        GrabarFicheroLista(fichero, lineas);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
    }
    Rejilla->selectRow(0);
}

// QDialog passes through here for accept and reject alike, so the button, Escape and the window's
// close box all reload the points. The reload comes before the base call, so code waiting on exec
// already finds the new values.
void TFrmPuntos::done(int resultado)
{
    // Edits of the program-wide table take effect at once.
    PuntuacionGeneral.Cargar(datos_.DB(), 2);
    QDialog::done(resultado);
}

}  // namespace manager
