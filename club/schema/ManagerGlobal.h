#pragma once

#include "ProgramEnvironment.h"
#include "WidgetHelpers.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

#include <cstdint>

// Small shared routines of the manager: GUIDs, texts and numbers, durations.
namespace manager {

// The null GUID "{00000000-0000-0000-0000-000000000000}".
extern const QUuid GuidVacio;

QUuid NuevoGuid();
bool GuidIguales(const QUuid &a, const QUuid &b);
bool GuidNulo(const QUuid &g);
// The 16 bytes in the order the GUID structure keeps them in memory (the first three fields little-endian), as 32
// lower-case hexadecimal digits.
QString GuidAHex(const QUuid &g);
// Braced upper-case text, as GUID columns hold them.
QString GuidATexto(const QUuid &g);

QString BoolATexto(bool value);  // "true" / "false"
// The text before its first "." among all characters but the last; the whole text when there is none.
QString QuitarExtension(const QString &text);
// Index of the first item equal to the text regardless of case; -1 when none.
int IndiceEnLista(const QString &text, const QStringList &list);
// Appends ` name='value'` to a hand-built XML element, with the value's special characters as entities.
void AnadirAtributo(QString &element, const QString &name, const QString &value);
// A database field as text: empty for null, otherwise trimmed of characters below code 33.
QString CampoATexto(const QVariant &field);

// A number typed with either decimal separator; throws platform::EConvertError when it is not a number.
double TextoAFloat(const QString &text);
// 0 for the empty text, the number when the text converts with the locale's own separator, else the default.
double TextoAFloatDef(const QString &text, double defaultValue);

// The display pattern of a duration in days: "ss.zzz" below a minute, "nn:ss.zzz" below an hour, else
// "hh:nn:ss.zzz".
QString FormatoTiempo(double days);
// The duration as a time of day in that pattern (":" as the locale's time separator, "." as a point).
QString TiempoATexto(double days);
// Minutes split into hours, minutes and seconds (the fraction of a minute rounded to whole seconds).
void MinutosAHMS(double minutes, int &hours, int &mins, int &seconds);

// Luma of a colour (0.299 R + 0.587 G + 0.114 B) / 255; a system colour is first resolved to its RGB value.
double Luma(std::int32_t color);
// Text colour on a coloured background: white when the luma is below 0.4, yellow up to 0.6, else black.
std::int32_t ColorTextoSobreFondo(std::int32_t color);
// Black when the luma is above 0.5, else white.
std::int32_t ColorContraste(std::int32_t color);

// Running-key scrambler of the passwords kept in the settings file, with the timing program's constants so that
// both programs read what the other wrote. The result is upper-case hexadecimal; either case is read back.
inline constexpr std::uint16_t ClaveCifradoGestor = 0x5A3C;
QString CifrarTexto(const QByteArray &texto, std::uint16_t claveInicial);
// A pair that is not hexadecimal gives a blank byte; an odd last digit is ignored.
QByteArray DescifrarTexto(const QString &cifrado, std::uint16_t claveInicial);

// Race formats 1 and 4 (the Qn qualifying scheme); only the low byte counts.
bool EsFormatoQ(int formatoCarrera);
// "Final" for stage type 1, else "Manga" (translated).
QString NombreTipoCarrera(int tipoCarrera);

// Placeholders and display patterns of times, with the locale's decimal separator as the program started:
// "--:--:--", "--:--,---", "nn:ss,zzz", "s,zzz", "h:nn:ss", "h:nn:ss,zzz" (here with a comma).
QString TiempoVacio();
QString TiempoVueltaVacio();
QString FormatoTiempoVuelta();
QString FormatoSegundos();
QString FormatoHora();
QString FormatoHoraMs();

// File writers: each creates the missing folders and replaces the file whole (the old file stays until the new one
// is written). They raise platform::FileError "Cannot create file: " or "Cannot write file: " with the reason.
void GrabarFicheroAnsi(const QString &fichero, const QByteArray &texto);  // the bytes unchanged
void GrabarFicheroUTF8(const QString &fichero, const QString &texto);     // UTF-8 without byte order mark
// The lines joined with CR LF (no line end after the last), in UTF-8.
void GrabarFicheroLista(const QString &fichero, const QStringList &lineas);
// UTF-8 with the flag; without it UTF-16LE with byte order mark and CR LF after every line.
void GrabarTextoFichero(const QString &fichero, const QString &texto, bool utf8);
// A new empty file "KLV...." in the temporary folder, left in place; its name with ".html" appended.
QString FicheroTemporalHtml();

using platform::BuscarItemPorDato;
using platform::CarpetaProgramFiles;
using platform::CarpetaPublica;
using platform::EnProgramFiles;
using platform::EsWindowsVista;
using platform::GlifoDesdeImagenes;
using platform::JpegDeRecurso;
using platform::ListViewAPortapapeles;
using platform::TextoListView;
using platform::TextoRectW;
using platform::TextoW;
using platform::VariableEntorno;
using platform::VersionFichero;
using platform::VersionPrograma;
using platform::VersionWindows;
// The file's version in the format; empty when it has none.
QString VersionFichero(const QString &fichero, const QString &formato);

// Starts a program with its own argument list (never split by a shell), detached, in the folder. On failure shows
// the message (by default "Error reiniciando la aplicación.") and, on a line of its own, why (MotivoSinArrancar),
// and gives false.
bool EjecutarProceso(const QString &programa, const QStringList &argumentos, const QString &carpeta,
                     const QString &mensajeError = {});
// Why a program did not start, in the user's language and naming it with its whole path: it does not exist, it may
// not be run, or else the system's error text.
QString MotivoSinArrancar(const QString &programa, const QString &errorSistema);
// Starts the program again with the same arguments and, when it started, asks this one to end.
void ReiniciarAplicacion();

}  // namespace manager
