// The main window's archive and database commands of "&Archivo".

#include "uFrmGestion.h"

#include "ArchivoDatos.h"
#include "DataFolderLock.h"
#include "FileDialogs.h"
#include "ManagerGlobal.h"
#include "SqlQuery.h"
#include "VentanaPilotos.h"
#include "uFrmBuscaCampeonato.h"
#include "uFrmBuscaCarreras.h"
#include "uFrmBuscaEventos.h"
#include "uFrmEvento.h"
#include "Prompt.h"
#include "Translate.h"
#include "uFormCampeonato.h"
#include "uFrmArchivos.h"
#include "uFrmPrueba.h"
#include "uPrueba.h"

#include <QDir>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

namespace manager {

namespace {

TFrmProgreso *Progreso(const TFrmGestion &gestion)
{
    return gestion.findChild<TFrmProgreso *>();
}

// A timing program at work on the data folder, of whatever login session, keeps the manager on it: the runs the
// manager hands it are stored there, and the settings both read would send its next start elsewhere. Told when so.
bool CarpetaEnUso(const QString &carpeta)
{
    const auto ocupante = timing::DataFolderLock::Ocupante(carpeta);
    if (ocupante)
        platform::ShowError(platform::Translate("No se puede cambiar de base de datos mientras el programa de "
                                                "cronometraje usa la carpeta de datos %1 (%2). Ciérrelo y vuelva a "
                                                "intentarlo.")
                                .arg(QDir::toNativeSeparators(carpeta), timing::DataFolderLock::Quien(*ocupante)));
    return ocupante.has_value();
}

}  // namespace

void TFrmGestion::ExportarCarrera()
{
    TFrmPrueba *ventana = VentanaPruebaActiva();
    if (!ventana || !datos_)
        return;
    const TPrueba &prueba = ventana->Prueba();
    const QString nombre = prueba.NombreCampeonato + QLatin1Char('-') + prueba.nombre;
    const QString carpeta = ventana->RutaCarpetaPrueba(true);
    ExportarZipPreguntando(this, *datos_, 2, carpeta, nombre, Progreso(*this));
}

void TFrmGestion::ExportarCampeonato()
{
    TFrmCampeonato *ventana = VentanaCampeonatoActiva();
    if (!ventana || !datos_ || !ventana->Campeonato())
        return;
    const QString carpeta = ventana->CarpetaCampeonato();
    if (carpeta.isEmpty())
        return;
    // The archive takes the standings files of the races as they are now.
    ventana->Actualizar();
    ventana->EsperarClasificacionHTML();
    ExportarZipPreguntando(this, *datos_, 1, carpeta, ventana->Campeonato()->nombre, Progreso(*this));
}

namespace {

// How to open a closed window again on the data of then: a race or championship by its GUID, an event by its id.
using Reapertura = std::function<void(TFrmGestion &)>;

int IdPorGuid(TDatos &datos, const QString &tabla, const QString &columna, const QUuid &guid)
{
    if (guid.isNull())
        return 0;
    return int(platform::SqlInteger(datos.DB(),
                                    QStringLiteral("SELECT ") + columna + QStringLiteral(" FROM ") + tabla +
                                        QStringLiteral(" WHERE guid_code=:g COLLATE NOCASE"),
                                    {{QStringLiteral(":g"), GuidATexto(guid)}}));
}

Reapertura ComoReabrir(QWidget *w)
{
    if (auto *p = qobject_cast<TFrmPrueba *>(w)) {
        const QUuid guid = p->Prueba().guid_code;
        return [guid](TFrmGestion &g) {
            if (const int id = IdPorGuid(*g.Datos(), QStringLiteral("PRUEBA"), QStringLiteral("prueba_id"), guid))
                g.AbrirPrueba(id, true);
        };
    }
    if (auto *c = qobject_cast<TFrmCampeonato *>(w)) {
        const QUuid guid = c->Campeonato() ? c->Campeonato()->guid_code : QUuid();
        return [guid](TFrmGestion &g) {
            if (const int id = IdPorGuid(*g.Datos(), QStringLiteral("CAMPEONATO"), QStringLiteral("campeonato_id"), guid))
                g.AbrirCampeonato(id);
        };
    }
    if (auto *e = qobject_cast<TFrmEvento *>(w)) {
        const QString id = e->EventoId();
        return [id](TFrmGestion &g) {
            if (!id.isEmpty())
                g.AbrirEvento(id);
        };
    }
    if (qobject_cast<TFrmBuscaCarreras *>(w))
        return [](TFrmGestion &g) { g.AbrirBuscadorCarreras(); };
    if (qobject_cast<TFrmBuscaCampeonato *>(w))
        return [](TFrmGestion &g) { g.AbrirBuscadorCampeonatos(); };
    if (qobject_cast<TFrmBuscaEventos *>(w))
        return [](TFrmGestion &g) { g.AbrirBuscadorEventos(); };
    if (qobject_cast<TFrmPilotos *>(w))
        return [](TFrmGestion &g) { g.MostrarRegistroPilotos(); };
    return {};
}

}  // namespace

bool TFrmGestion::CerrarVentanasDatos(QList<std::function<void(TFrmGestion &)>> &reaperturas)
{
    // The active window opens again last, so that it is the active one again.
    QList<QMdiSubWindow *> ventanas = mdi_->subWindowList();
    if (QMdiSubWindow *activa = mdi_->activeSubWindow(); ventanas.removeOne(activa))
        ventanas << activa;
    for (QMdiSubWindow *sub : std::as_const(ventanas)) {
        const Reapertura reabrir = ComoReabrir(sub->widget());
        QPointer<QMdiSubWindow> ventana(sub);
        if (!sub->close())
            return false;
        // Gone now, not later: nothing may find the closed window while the data changes.
        delete ventana.data();
        if (reabrir)
            reaperturas << reabrir;
    }
    ActualizarMenus();
    return true;
}

void TFrmGestion::RenovarRecientes()
{
    recientes_.Renovar([this](int pruebaId, QString &titulo, QString &nombre) {
        TPrueba prueba(*datos_);
        prueba.prueba_id = pruebaId;
        if (!prueba.Cargar())
            return false;
        titulo = prueba.TituloCampeonato;
        nombre = prueba.nombre;
        return true;
    });
    MenuRecientesReconstruir();
}

void TFrmGestion::ImportarBaseDatos()
{
    if (!datos_ || !datos_->Abierta())
        return;
    const QString fichero = ElegirArchivoImportacion(this);
    if (fichero.isEmpty())
        return;
    try {
        ComprobarImportacion(fichero, datos_->Carpeta());
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        return;
    }
    // The windows close first, each storing what it holds in the database of now: none may write the rows it
    // loaded into the imported one. Those that can are opened again on what the import leaves.
    QList<Reapertura> reaperturas;
    const bool cerradas = CerrarVentanasDatos(reaperturas);
    std::optional<ImportacionHecha> hecha;
    if (cerradas) {
        hecha = ImportarZip(*datos_, fichero, Progreso(*this));
        if (hecha)
            RenovarRecientes();
    }
    for (const Reapertura &reabrir : std::as_const(reaperturas))
        platform::ShowingErrors([&] { reabrir(*this); });
    if (hecha)
        MostrarImportacionTerminada(fichero, *hecha);
}

void TFrmGestion::CambiarBaseDatos()
{
    if (!datos_ || CarpetaEnUso(datos_->Carpeta()))
        return;
    const QString carpeta = platform::ExistingFolder(this, QString(), datos_->Carpeta());
    if (!carpeta.isEmpty())
        CambiarBaseDatos(carpeta);
}

bool TFrmGestion::CambiarBaseDatos(const QString &carpeta)
{
    if (CarpetaEnUso(datos_->Carpeta()))
        return false;
    // The open windows show the rows of the database of now: they close first, each storing what it holds there,
    // and open again only when the database stays.
    QList<Reapertura> reaperturas;
    if (!CerrarVentanasDatos(reaperturas))
        return false;
    const auto reabrir = [&] {
        for (const Reapertura &r : std::as_const(reaperturas))
            platform::ShowingErrors([&] { r(*this); });
    };
    try {
        datos_->CambiarCarpeta(carpeta);
    } catch (const CreacionBaseDatosRechazada &) {
        reabrir();
        return false;  // the user's own No: nothing to tell
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
        reabrir();
        return false;
    }
    ActualizarTitulo(datos_->Carpeta());
    datos_->CargarListas();
    GrabarConfiguracion();
    if (platform::AskYesNo(platform::Translate("Modificar la base de datos puede provocar inestabilidad en la "
                                               "aplicación. ¿Desea reiniciarla?")) &&
        Reiniciar)
        Reiniciar();
    return true;
}

void TFrmGestion::CompactarBaseDatos()
{
    if (!datos_)
        return;
    const QString texto = platform::Translate("Se creará una copia de seguridad con la fecha de hoy en la carpeta de "
                                              "datos.\r\n  \"%1\"\r\nLa base de datos reducirá su tamaño y mejorará "
                                              "el rendimiento de la aplicación.\r\n¿Desea continuar?")
                              .arg(datos_->Carpeta());
    if (platform::Prompt(platform::PromptKind::Question, texto, {platform::Button::Yes, platform::Button::No}) ==
        platform::Button::No)
        return;
    // The compaction shows its own errors; the success box only follows a compaction that was done.
    if (datos_->CompactarBD())
        platform::Prompt(platform::PromptKind::Information, platform::Translate("Base de datos compactada"));
}

void TFrmGestion::RepararEstructura()
{
    if (!datos_ || !datos_->Abierta())
        return;
    const QString titulo = windowTitle();
    setWindowTitle(platform::Translate("Reparando base de datos"));
    const bool reparada = datos_->RevisarModelo();
    setWindowTitle(titulo);
    if (reparada)
        platform::Prompt(platform::PromptKind::Question, platform::Translate("Base de datos reparada"));
}

}  // namespace manager
