/*
 * Opens, in table order, the lap-counter interfaces that the settings switch on. Each row carries
 * a family with its four log texts, so one loop serves them all. A refusal to open becomes an
 * exception that the same pass catches and logs, so the next family still gets its turn.
 */
#include "InterfaceStartup.h"

#include "Exception.h"
#include "Translate.h"

namespace timing {

namespace {

// Texts are kept untranslated and go through Tr when they are logged.
struct TArranqueInterfaz {
    TFamiliaContador familia;
    const char *conectando;
    const char *activo;
    const char *fallo;
    const char *desactivado;  // "%s" takes the failure
};

// Row order is opening order. The two Kolvar rows share their first three texts, so only the last
// one tells serial from LAN in the log.
const TArranqueInterfaz kInterfaces[] = {
    {TFamiliaContador::Vetra, "Conectando con sistema VETRA ..... ", "Sistema VETRA activo",
     "No se puede conectar con sistema Vetra",
     "Sistema VETRA desactivado (%s) Para configurarlo utilice la ventana de opciones"},
    {TFamiliaContador::Ricino, "RiCino conectando ...", "RiCino Activo", "RiCino - Error de conexión",
     "Sistema RiCino desactivado (%s) Para configurarlo utilice la ventana de opciones"},
    {TFamiliaContador::KolvarLCSerie, "Kolvar conectando ...", "Kolvar Activo", "Kolvar - Error de conexión",
     "Sistema Kolvar serial desactivado (%s) Para configurarlo utilice la ventana de opciones"},
    {TFamiliaContador::KolvarLCLan, "Kolvar conectando ...", "Kolvar Activo", "Kolvar - Error de conexión",
     "Sistema Kolvar LAN desactivado (%s) Para configurarlo utilice la ventana de opciones"},
    {TFamiliaContador::MRC, "Mini Race Challenge conectando ...", "Mini Race Challenge Activo",
     "Mini Race Challenge  - Error de conexión",
     "Sistema Mini Race Challenge desactivado (%s) Para configurarlo utilice la ventana de opciones"},
    {TFamiliaContador::CronoNet, "CronoNet conectando ...", "CronoNet Activo", "CronoNet - Error de conexión",
     "Sistema CronoNet desactivado (%s) Para configurarlo utilice la ventana de opciones"},
};

QString Tr(const char *texto) { return platform::Translate(texto); }

}  // namespace

void AbrirInterfacesArranque(const TAjustesContadores &ajustes, IInterfacesContador &interfaces,
                             const std::function<void(TFamiliaContador)> &desactivar,
                             const std::function<void(const QString &, int)> &registro)
{
    for (const TArranqueInterfaz &i : kInterfaces) {
        if (!ajustes.Activar(i.familia).valor)
            continue;
        try {
            registro(Tr(i.conectando), 1);
            if (!interfaces.Abrir(i.familia)) {
                // The activation box is cleared before the throw, because the handler below only
                // writes the log line.
                desactivar(i.familia);
                // This text ends up inside the brackets of the "desactivado" line: untranslated,
                // RiCino logs "Sistema RiCino desactivado (RiCino - Error de conexión) Para
                // configurarlo ...".
                throw platform::Exception(Tr(i.fallo));
            }
            registro(Tr(i.activo), 1);
        } catch (const std::exception &e) {
            // Plain substitution: the failure text may itself hold "%".
            QString linea = Tr(i.desactivado);
            // A translation has to keep "%s", otherwise the reason is missing from the log line.
            linea.replace(QStringLiteral("%s"), platform::ExceptionText(e));
            registro(linea, 4);
        }
    }
}

}  // namespace timing
