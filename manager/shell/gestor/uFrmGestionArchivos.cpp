// The main window's archive and database commands of "&Archivo".

#include "uFrmGestion.h"

#include "FileDialogs.h"
#include "Prompt.h"
#include "Translate.h"
#include "uFormCampeonato.h"
#include "uFrmArchivos.h"
#include "uFrmPrueba.h"
#include "uPrueba.h"

namespace manager {

namespace {

TFrmProgreso *Progreso(const TFrmGestion &gestion)
{
    return gestion.findChild<TFrmProgreso *>();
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
    ExportarZipPreguntando(this, *datos_, 1, carpeta, ventana->Campeonato()->nombre, Progreso(*this));
}

void TFrmGestion::ImportarBaseDatos()
{
    if (datos_ && datos_->Abierta())
        ImportarZipPreguntando(this, *datos_, Progreso(*this));
}

void TFrmGestion::CambiarBaseDatos()
{
    if (!datos_)
        return;
    const QString carpeta = platform::ExistingFolder(this, QString(), datos_->Carpeta());
    if (!carpeta.isEmpty())
        CambiarBaseDatos(carpeta);
}

bool TFrmGestion::CambiarBaseDatos(const QString &carpeta)
{
    try {
        datos_->CambiarCarpeta(carpeta);
    } catch (const std::exception &e) {
        platform::ShowError(platform::ExceptionText(e));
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
