#pragma once

// General, output and network settings: print logo and printer, interface language, the results sent to the
// manager, the web output, the live-results switch and server, and the viewer server (REMOTO).

#include "uAjustesValor.h"

namespace timing {

// Address of the live-results service when the account section names none. There is no public service to point
// at by default: an account must name its server before anything is sent.
inline const char *const ServidorResultadosLivePorDefecto = "";

struct TAjustesGeneral {
    AjusteTexto LogoPrint{"CONFIGURACION", "LogoPrint", "resources/logoprint.jpg"};
    AjusteEntero AutoPrint{"CONFIGURACION", "AutoPrint", 0};  // 0 off, 1 ask, 2 on
    AjusteTexto Impresora{"CONFIGURACION", "Impresora", ""};   // default: the system's default printer
    AjusteBool EnviaClasiKOLGEST{"CONFIGURACION", "EnviaClasiKOLGEST", true};
    AjusteTexto Idioma{"CONFIGURACION", "Idioma", "es"};       // interface language code
    AjusteBool WebLive{"CONFIGURACION", "WebLive", true};
    AjusteEntero WebLiveFileFormat{"CONFIGURACION", "WebLiveFileFormat", 0};  // 0 HTML, 1 JSON, 2 XML, 3 CSV
    AjusteTexto WebLiveFile{"CONFIGURACION", "WebLiveFile", ""};  // stored as its UTF-8 bytes, one per character
    AjusteTexto WebLiveRefresh{"CONFIGURACION", "WebLiveRefresh", "10"};
    AjusteBool CuentaAtrasVoz{"CONFIGURACION", "CuentaAtrasVoz", false};
    AjusteBool LiveResultsOnline{"CONFIGURACION", "LiveResultsOnline", false};

    // Read, never written by the timing program.
    AjusteTexto LiveResult{"CONFIGURATION", "LiveResult", "LIVE_RESULT"};  // names the account section
    QString ServidorResultadosLive;  // that section's Server
};

struct TAjustesRemoto {
    AjusteNumero Puerto{"REMOTO", "Puerto", "5000", 5000};  // a text that is not a number becomes "5000"
    AjusteBool Activar{"REMOTO", "Activar", false};
    // What a viewer must send to log on (a line client: the password only). Stored scrambled; an empty password
    // leaves the service open to every logon.
    AjusteTexto Usuario{"REMOTO", "Usuario", "Dravu"};
    AjusteTexto Password{"REMOTO", "Password", "tamvilo"};
    // The edit "Max. conexiones": not stored; a text that is not a number allows 10.
    QString MaxConexiones = QStringLiteral("10");
};

inline constexpr int NumeroFormatosWeb = 4;
// The file extension of each web output format, in the order of WebLiveFileFormat.
inline constexpr const char *ExtensionesFormatoWeb[NumeroFormatosWeb] = {"html", "json", "xml", "csv"};

// The live results file named with the extension of its format, in place of the extension it had. A format
// out of range or an empty name leave the name as it is.
QString FicheroSalidaWeb(const QString &fichero, int formato);

// WebLiveFile as stored (each UTF-8 byte one character) and back. A stored text that is not such a byte string
// is taken as it stands.
QString CodificarBytesUtf8(const QString &texto);
QString DecodificarBytesUtf8(const QString &almacenado);

// The live-results server: CONFIGURATION/LiveResult names the section whose Server key holds it.
void CargarServidorLive(const TLectorAjustes &lector, TAjustesGeneral &g);
void CargarRemoto(const TLectorAjustes &lector, TAjustesRemoto &r);
void GuardarRemoto(TEscritorAjustes &escritor, const TAjustesRemoto &r);

}  // namespace timing
