/*
 * Shows the current circuit on its options page and handles changing it or deleting its records.
 * SeleccionarCircuito() loads a circuit by id, while BtnCambiarCircutoClick() takes the values
 * from the list dialog; both fill the labels and pass the picture and length on to Servicio().
 * HacerActual() is where the id changes, and it keeps IdCircuitoActual, the edited settings a_ and
 * the global Ajustes equal. The picture goes through MostrarImagen() first, because imagen_ is
 * what Servicio() is given afterwards.
 */
#include "PaginaCircuito.h"

#include "CircuitPicture.h"
#include "PaginaAjustes.h"
#include "Prompt.h"
#include "RaceRecords.h"
#include "RaceSettings.h"
#include "SqlDate.h"
#include "SqlQuery.h"
#include "Translate.h"
#include "WidgetTranslation.h"
#include "uAjustes.h"
#include "uCircuito.h"
#include "uDBPiloto.h"
#include "uFrmCircuito.h"
#include "uKolvar.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>

#include <cmath>

namespace timing {

namespace {

using platform::Tr;

// A day count of zero or less stands for no date and gives an empty text.
QString FechaCircuito(double dias)
{
    return dias > 0 ? platform::LanguageLocale().toString(platform::FromDayCount(dias).date(), QLocale::ShortFormat) : QString();
}

}  // namespace

// Takes a time in days and gives minutes, seconds and tenths. It rounds to whole milliseconds
// first, so that 12.3 s stored as 12.29999 does not become "0:12.2", then cuts the tenths: 62.38 s
// is 62380 ms and gives "1:02.3". Negative times count as 0, and whole hours are dropped.
QString TextoMinimoPagina(double dias)
{
    const qint64 ms = std::max<qint64>(0, qint64(std::floor(dias * 86400000.0 + 0.5)));
    return QStringLiteral("%1:%2.%3")
        .arg(ms / 60000 % 60)
        .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'))
        .arg(ms % 1000 / 100);
}

TPaginaCircuito::TPaginaCircuito(TAjustes &edicion, TPaginaAjustes *p, QWidget *sondrevo, QObject *parent)
    : QObject(parent), a_(edicion), sondrevo_(sondrevo)
{
    BaseDatos = [] { return FrmPilotos ? FrmPilotos->DB() : QSqlDatabase(); };
    const auto etiqueta = [p](const char *nombre, const QString &texto) {
        auto *l = new QLabel(texto, p);
        l->setObjectName(QString::fromLatin1(nombre));
        return l;
    };
    lCircuitoId = etiqueta("lCircuitoId", QStringLiteral("#"));
    lNombreCircuito = etiqueta("lNombreCircuito", QStringLiteral("-"));
    QFont f = lNombreCircuito->font();
    f.setBold(true);
    f.setPointSize(f.pointSize() + 3);
    lNombreCircuito->setFont(f);
    lAutorCircuito = etiqueta("lAutorCircuito", QString());
    lFechaCircuito = etiqueta("lFechaCircuito", QStringLiteral("--/--/----"));
    lLongitudCircuito = etiqueta("lLongitudCircuito", QString());
    lMinVueltaCircuito = etiqueta("lMinVueltaCircuito", TextoMinimoPagina(0));
    imgTrack = etiqueta("imgTrack", QString());
    // MostrarImagen() scales to this size, so it is fixed and does not depend on the layout: a
    // 720x240 picture is drawn at 360x120.
    imgTrack->setFixedSize(360, 240);
    imgTrack->setAlignment(Qt::AlignCenter);
    imgTrack->setFrameShape(QFrame::StyledPanel);
    BtnCambiarCircuto = new QPushButton(p);
    BtnCambiarCircuto->setObjectName(QStringLiteral("BtnCambiarCircuto"));
    platform::Traducible(BtnCambiarCircuto, "&Cambiar");
    TntSpeedButton4 = new QPushButton(p);
    TntSpeedButton4->setObjectName(QStringLiteral("TntSpeedButton4"));
    platform::Traducible(TntSpeedButton4, "&Borrar Records");

    p->fila(QStringLiteral("#"), lCircuitoId);
    p->fila(QStringLiteral("Nombre del circuito"), lNombreCircuito);
    p->fila(QStringLiteral("Autor"), lAutorCircuito);
    p->fila(QStringLiteral("Fecha"), lFechaCircuito);
    p->fila(QStringLiteral("Longitud (m.)"), lLongitudCircuito);
    p->fila(QStringLiteral("Min"), lMinVueltaCircuito);
    p->fila(QString(), imgTrack);
    auto *botones = new QWidget(p);
    auto *l = new QHBoxLayout(botones);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(BtnCambiarCircuto);
    l->addWidget(TntSpeedButton4);
    l->addStretch(1);
    p->fila(QString(), botones);
    // The rows above have no closures of their own, so a page refresh updates just this button;
    // the labels change when a circuit is selected.
    p->alMostrar([this] { TntSpeedButton4->setEnabled(IdCircuitoActual >= 1); });

    connect(BtnCambiarCircuto, &QPushButton::clicked, this, &TPaginaCircuito::BtnCambiarCircutoClick);
    connect(TntSpeedButton4, &QPushButton::clicked, this, &TPaginaCircuito::BorrarRecordsClick);
}

// Writes the id to both settings objects, so the change holds in the running program at once and
// is not undone when the edited settings are used. Labels and Servicio() are left to the caller.
void TPaginaCircuito::HacerActual(int id)
{
    IdCircuitoActual = id;
    a_.Carrera.CircuitoId = id;
    Ajustes.Carrera.CircuitoId = id;
    TntSpeedButton4->setEnabled(id >= 1);
}

void TPaginaCircuito::MostrarImagen(const QImage &imagen)
{
    // Keeps the picture at its full size for Servicio(); only the label gets the scaled copy.
    imagen_ = imagen;
    if (imagen.isNull())
        imgTrack->clear();
    else
        imgTrack->setPixmap(QPixmap::fromImage(imagen.scaled(imgTrack->size(), Qt::KeepAspectRatio)));
}

void TPaginaCircuito::Vaciar()
{
    lAutorCircuito->clear();
    lLongitudCircuito->clear();
    lFechaCircuito->clear();
}

void TPaginaCircuito::SeleccionarCircuito(int id)
{
    id = std::max(id, 0);
    if (id == IdCircuitoActual)
        return;
    HacerActual(id);
    if (id < 1) {
        Servicio().MostrarPista(QImage());
        lNombreCircuito->setText(QStringLiteral("-"));
        Vaciar();
        return;
    }
    // The dialog is never executed here; it serves to load the record and draw its layout. A
    // failed load is logged and the steps below go on with what the circuit object holds.
    TFrmCircuito dialogo(BaseDatos(), CarpetaDatos);
    dialogo.EscribirLog = [this](const QString &t, int n) { Servicio().EscribirLog(t, n); };
    TCircuito &c = dialogo.Circuito();
    try {
        c.id = id;
        c.Cargar();
    } catch (const std::exception &e) {
        Servicio().EscribirLog(platform::ExceptionText(e), 4);
    }
    dialogo.CargarTrazado();
    lCircuitoId->setText(QStringLiteral("#%1").arg(id));
    MostrarImagen(dialogo.Imagen());
    lNombreCircuito->setText(c.Nombre);
    lAutorCircuito->setText(c.Autor);
    // asprintf() writes a decimal point in any locale: 123.456 gives "123.46".
    lLongitudCircuito->setText(QString::asprintf("%.2f", c.Longitud));
    lFechaCircuito->setText(FechaCircuito(c.Fecha));
    lMinVueltaCircuito->setText(TextoMinimoPagina(c.MinTiempoVuelta));
    Servicio().MostrarPista(imagen_.width() >= 1 ? imagen_ : QImage());
    Servicio().AsignarLongitudPista(c.Longitud);
}

void TPaginaCircuito::BtnCambiarCircutoClick()
{
    const int antes = IdCircuitoActual;
    TFrmListaCircuitos lista(BaseDatos(), CarpetaDatos, imgTrack->window());
    lista.EscribirLog = [this](const QString &t, int n) { Servicio().EscribirLog(t, n); };
    lista.RecargarCircuito = [this] { Servicio().RecargarCircuito(); };
    lista.Ubicar(IdCircuitoActual);
    lista.GridCircuitosCellClick();
    if (lista.exec() != 1) {
        // A cancelled dialog normally changes nothing. The exception is a current circuit that
        // became none while the list was open: the page, both settings objects and Servicio() then
        // have to let go of it, the simulator included.
        if (antes >= 1 && IdCircuitoActual < 1) {
            HacerActual(0);
            lCircuitoId->setText(QStringLiteral("#%1").arg(IdCircuitoActual));
            lNombreCircuito->clear();
            Vaciar();
            MostrarImagen(lista.VistaPrevia());
            Servicio().MostrarPista(QImage());
            sondrevo_->setEnabled(false);
            Servicio().HabilitarSimulador(false);
            a_.Sondrevo.Enabled = false;
            Ajustes.Sondrevo.Enabled = false;
            Servicio().CargarImagenPista(QImage());
        }
        return;
    }
    lNombreCircuito->setText(lista.Nombre());
    lAutorCircuito->setText(lista.Autor());
    lLongitudCircuito->setText(lista.Longitud());
    lFechaCircuito->setText(lista.Fecha());
    lMinVueltaCircuito->setText(TextoMinimoPagina(lista.TiempoMinimoVuelta()));
    MostrarImagen(lista.VistaPrevia());
    // Days become whole milliseconds and then seconds: 0.0005 days is 43200 ms, passed on as 43.2.
    // A negative time is not passed on, but zero is.
    const qint64 minimoMs = qint64(std::floor(lista.TiempoMinimoVuelta() * 86400000.0 + 0.5));
    if (minimoMs >= 0)
        Servicio().AsignarTiempoMinimo(double(minimoMs) / 1000.0);
    Servicio().MostrarPista(imagen_.width() >= 1 ? imagen_ : QImage());
    Servicio().AsignarLongitudPista(lista.LongitudMetros());
    const bool simulador = lista.EsSimulador();
    sondrevo_->setEnabled(simulador);
    Servicio().HabilitarSimulador(simulador);
    if (simulador) {
        // This object is not loaded from the database; it only turns the source file's name into
        // the path of the layout.
        TCircuito c(BaseDatos(), CarpetaDatos);
        c.FicheroOrigen = lista.FicheroOrigen();
        Servicio().CargarTrazadoSimulador(c.RutaTrazado());
    } else {
        // Without a simulator file the option is switched off in both settings objects. The branch
        // above leaves it as it was and only makes its controls available.
        a_.Sondrevo.Enabled = false;
        Ajustes.Sondrevo.Enabled = false;
        Servicio().CargarImagenPista(imagen_);
    }
    // Accepting the circuit that is already current refreshes the page without a reload. For
    // another one, the id has to be set before RecargarCircuito() runs.
    if (lista.Id() != IdCircuitoActual) {
        HacerActual(lista.Id());
        lCircuitoId->setText(QStringLiteral("#%1").arg(lista.Id()));
        Servicio().RecargarCircuito();
    }
}

void TPaginaCircuito::BorrarRecordsClick()
{
    // The id is held in a local, so the counts, the question and the deletion all concern the same
    // circuit.
    const int id = IdCircuitoActual;
    if (id < 1)
        return;
    const QSqlDatabase db = BaseDatos();
    const platform::SqlBindings k{{QStringLiteral(":c"), id}};
    qint64 entrenos = 0, carreras = 0;
    try {
        // Rows of CARRERA without a prueba_id are counted as training sessions, those with one as
        // races. If either count fails, the user is not asked and nothing is deleted.
        entrenos = platform::SqlInteger(
            db, QStringLiteral("SELECT count(*) FROM CARRERA WHERE prueba_id IS NULL AND circuito_id=:c"), k);
        carreras = platform::SqlInteger(
            db, QStringLiteral("SELECT count(*) FROM CARRERA WHERE prueba_id IS NOT NULL AND circuito_id=:c"), k);
    } catch (const std::exception &e) {
        Servicio().EscribirLog(platform::ExceptionText(e), 4);
        return;
    }
    const QString aviso =
        Tr("Se van a ELIMINAR TODOS los mejores tiempos registrados. Esta operación no se pude deshacer") +
        QLatin1Char('\n') +
        Tr("Se borrarán las %1 sesiones de entrenamiento del circuito y sus %2 carreras dejarán de estar asociadas a él.")
            .arg(entrenos)
            .arg(carreras) +
        QLatin1Char('\n') + Tr("¿desea continuar?");
    if (platform::Prompt(platform::PromptKind::Warning, aviso, {platform::Button::Yes, platform::Button::No}) !=
        platform::Button::Yes)
        return;
    Servicio().LimpiarRecordsCircuito();
    Servicio().GuardarRecordCircuito();
    try {
        // If the deletion throws, the error is shown and the reload below is skipped.
        RaceRecords(db.connectionName()).EliminarDatosCircuito(id);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    Servicio().RecargarCircuito();
}

}  // namespace timing
