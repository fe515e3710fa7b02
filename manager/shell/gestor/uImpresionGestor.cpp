/*
 * Connects the printing code to the main window: it supplies the title, logo and output object for
 * reports, finds the logo for written pages and turns a menu item's name into a print job. Files
 * registered through TSalidaGestor collect in the main window's FicherosTemporales, which all
 * instances built on that window share. ImprimirListado builds a fresh output and environment
 * inside the callback it hands to the race window.
 */
#include "uImpresionGestor.h"

#include "ImpresionPrueba.h"
#include "Paths.h"
#include "uArranqueGestor.h"
#include "uFrmGestion.h"
#include "uFrmPrueba.h"

#include <QDir>
#include <QFileInfo>

namespace manager {

// A path already listed is not added again, so a page registered twice still has a single entry.
void TSalidaGestor::RegistrarTemporal(const QString &fichero)
{
    if (!gestion_.FicherosTemporales.contains(fichero))
        gestion_.FicherosTemporales << fichero;
}

// Returns null when the main window gives no race window.
ResultadosPrueba *TVentanasPruebaGestor::AbrirPrueba(int pruebaId)
{
    TFrmPrueba *ventana = gestion_.AbrirPrueba(pruebaId, false);
    return ventana ? &ventana->Resultados() : nullptr;
}

TEntornoListados EntornoListados(TFrmGestion &gestion, TSalidaListados &salida, QWidget *padre)
{
    TEntornoListados e;
    e.Cabecera1 = TituloAplicacion();
    // With a blank setting the logo path keeps its default.
    if (!gestion.LogoImpresion.trimmed().isEmpty())
        e.FicheroLogo = platform::ResolveStoredPath(gestion.LogoImpresion, gestion.CarpetaEjecutable());
    e.Salidas = &salida;
    e.Padre = padre;
    return e;
}

QString LogoPaginas(TFrmGestion &gestion)
{
    QString logo = gestion.LogoImpresion.trimmed();
    // A setting written with Windows separators, such as "img\logo.png", becomes "img/logo.png"
    // before it is looked up.
    logo.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (logo.isEmpty())
        return {};
    if (gestion.Datos()) {
        // QDir::filePath returns an absolute path unchanged, so an absolute setting passes through
        // this test too.
        const QString enDatos = QDir(gestion.Datos()->Carpeta()).filePath(logo);
        if (QFileInfo::exists(enDatos))
            return enDatos;
    }
    // A relative path is tried here against the process's current folder.
    return QFileInfo::exists(logo) ? QFileInfo(logo).absoluteFilePath() : QString();
}

void ImprimirListado(TFrmGestion &gestion, TFrmPrueba &ventana, const QString &accion)
{
    // This list is produced by the race window itself, so it bypasses the print callback.
    if (accion == QLatin1String("Inscripciones1")) {
        ventana.GenerarHTML1Click();
        return;
    }
    ventana.Imprimir([&](ResultadosPrueba &r, QWidget *padre) {
        // Declared before impresion because the environment keeps a pointer to it; it must outlive
        // the printing.
        TSalidaGestor salida(gestion);
        TImpresionPrueba impresion(r, EntornoListados(gestion, salida, padre));
        impresion.UsarEtiquetas();
        // The names must match exactly, and a name outside this chain prints nothing.
        if (accion == QLatin1String("Preclasificatorias1"))
            impresion.ImprimirMangasEtapa(0);
        else if (accion == QLatin1String("Mangas1"))
            impresion.ImprimirMangasEtapa(1);
        else if (accion == QLatin1String("MangasSerie31"))
            impresion.ImprimirMangasEtapa(2);
        else if (accion == QLatin1String("Finales1"))
            impresion.ImprimirPrimeraFinal();
        else if (accion == QLatin1String("ClasificacinPrevia1"))
            impresion.ImprimirClasificacionPrevia();
        else if (accion == QLatin1String("ClasificacionMangas1"))
            impresion.ImprimirClasificacionMangas();
        else if (accion == QLatin1String("ClasificacionFinales1"))
            impresion.ImprimirClasificacionFinales();
    });
}

}  // namespace manager
