#pragma once

// Free functions, shared values and shared texts that every unit of the timing program uses.
// Durations and instants are doubles counted in days (1 ms = 1/86400000 day): uGlobalTiempo.h.

#include "ProgramEnvironment.h"
#include "WidgetHelpers.h"
#include "uGlobalTextos.h"
#include "uGlobalTiempo.h"

#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <cstdint>

class QAbstractButton;
class QColor;
class QIcon;
class QImage;
class QPainter;
class QRect;
class QTreeView;
class QWidget;

namespace timing {

struct TTTSlanguage;

// ---------------------------------------------------------------------------------------------------------------
// Shared values

inline const QString GUIDNulo = QStringLiteral("{00000000-0000-0000-0000-000000000000}");
inline const QString SinTiempoLargo = QStringLiteral("--:--:--");
inline const QString FormatoHora = QStringLiteral("h:nn:ss");

using platform::ProgramVersion;
using platform::ProgramVersionNumbers;
using platform::VersionPrograma;

// ---------------------------------------------------------------------------------------------------------------
// Numbers and small texts

// Accepts "." and "," as decimal separator; raises platform::EConvertError for a text that does not convert.
double TextoAFloat(const QString &text);
// 0 for an empty text, the default for a text that does not convert.
double TextoAFloatDef(const QString &text, double defaultValue);
// "%.2f" with "." as decimal separator.
QString FloatAPunto(double value);
QString SiNo(bool value);
QString TextoModoRelevo(int mode);
// The log line of a race's minimum lap time (days), in the chosen language.
QString TextoTiempoMinimoVuelta(double t);
int IconoEstado(int runState);

// ---------------------------------------------------------------------------------------------------------------
// Texts and lists

// Takes the text before the first "," out of a comma list (with the comma); without a comma the whole list.
void ExtraerElemento(QString &list, QString &item);
// Non-overlapping occurrences of `part` in `text`; 0 when either is empty.
int ContarOcurrencias(const QString &part, const QString &text);
// The first `width` characters of the text, padded with blanks to width + 1 characters.
QString RellenarDerecha(const QString &text, int width);
// Replaces the sequences \t, \0, \r, \n by TAB, the zero character, CR and LF.
QString DesescaparTexto(const QString &text);
// Index of the first item equal to the text regardless of case; -1 when none.
int IndiceEnLista(const QString &text, const QStringList &list);

// Deletes every owned object of the list, from the last to the first, then empties the list.
template <typename List>
void VaciarListaObjetos(List &list)
{
    for (auto i = list.size(); i-- > 0;)
        delete list[i];
    list.clear();
}

// The text's UTF-16 code units, little-endian, without terminator; size() is the size in bytes.
QByteArray WideABuffer(const QString &text);

// ---------------------------------------------------------------------------------------------------------------
// Data encodings

QString CodificarBase64(const QByteArray &bytes);

// A new random GUID; never the null GUID.
QUuid NuevoGuid();
// 32 lower-case hexadecimal digits of a GUID's 16 bytes in memory order (Data1, Data2, Data3 little-endian,
// then Data4): the form the results service compares.
QString DigestoAHex(const QUuid &guid);
// Lower-case hexadecimal digits of any byte string (a digest), in order.
QString DigestoAHex(const QByteArray &bytes);
// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper case.
QString GuidToText(const QUuid &guid);
// True when both texts name the same GUID, whatever their case and braces.
bool SameGuid(const QString &a, const QString &b);

// "[n bytes] " + the bytes as upper-case hex + " | " + the bytes as characters ("." below 32).
QString VolcadoHex(const QByteArray &bytes);

// Running-key scrambler of the passwords kept in the settings file.
inline constexpr std::uint16_t ScrambleStartKey = 0x5A3C;
QString CifrarTexto(const QByteArray &plain, std::uint16_t startKey);
// A pair of digits that is not hexadecimal counts as 32; a trailing odd digit is ignored.
QByteArray DescifrarTexto(const QString &hex, std::uint16_t startKey);

// ---------------------------------------------------------------------------------------------------------------
// Files

// True when the file exists and can be opened for reading.
bool FicheroLegible(const QString &path);
// True when the settings file has the sections ALARMAS, CONFIGURACION, CARRERA and MONITOR and the key
// CONFIGURACION/CarpetaDatos.
bool ComprobarFicheroConfiguracion(const QString &path);
// Creates the folders and replaces the file with the lines, each ended by CR LF, in UTF-8. Raises
// platform::FileError "Cannot create file: " or "Cannot write file: " with the system's message.
void GrabarFicheroLista(const QString &path, const QStringList &lines);
// Size in bytes; -1 when the file cannot be opened.
std::int64_t TamanoFichero(const QString &path);

// ---------------------------------------------------------------------------------------------------------------
// Processes and command line

enum class ShowMode { Normal = 0, Minimised = 1, Maximised = 2 };

// Starts a program detached with its own argument list (never split by a shell). On failure shows the error box
// "Error reiniciando la aplicación. %d: %s" and gives false. The window system decides the new window's state.
bool EjecutarProceso(const QString &program, const QStringList &arguments, const QString &workingFolder,
                     ShowMode mode = ShowMode::Normal);

struct ProcessCommand {
    QString program;
    QStringList arguments;
    QString workingFolder;
};
// The restart of a program: the same program and arguments in order, then "-forceInstance" (once).
ProcessCommand RestartCommand(const QString &programFile, const QStringList &arguments);
// Starts a new instance of the program with the current arguments and, when it started, quits this one.
void ReiniciarAplicacion();

// The next argument of a command-line text from `position` on; `position` moves past it. Blanks and control
// characters are skipped, and so are empty pairs of double quotes; a double quote starts a quoted part copied
// without the quotes. At most 4096 characters are kept. An empty result means the end of the line.
QString SiguienteParametro(const QString &commandLine, qsizetype &position);
// 0: the program's full file name; n: the n-th argument (empty arguments do not count; empty when fewer).
QString ParametroW(int n);
// Sends "Kolvar: " and the text to the debug output.
void TrazaDepuracion(const QString &text);

// ---------------------------------------------------------------------------------------------------------------
// Environment and version

using platform::CarpetaProgramFiles;
using platform::CarpetaPublica;
using platform::EnProgramFiles;
using platform::EsWindowsVista;
using platform::VariableEntorno;
using platform::VersionFichero;
using platform::VersionWindows;
// "Kolvar", a blank and the program's version: window captions and the log header.
QString TextoVersion();

// ---------------------------------------------------------------------------------------------------------------
// Windows, graphics and controls. Colours are Windows colour values 0x00BBGGRR.

QColor ToQColor(std::uint32_t color);
std::uint32_t FromQColor(const QColor &color);

// The folder chosen in the folder dialog opened on `start`; empty when cancelled.
QString ElegirCarpeta(const QString &start, QWidget *owner);
void CopiarAlPortapapeles(const QString &text);
using platform::GlifoDesdeImagenes;
using platform::JpegDeRecurso;
bool AbrirEnNavegador(const QString &address);
using platform::TextoRectW;

// Black when 0.299 R + 0.587 G + 0.114 B is above 127.5, else white.
std::uint32_t ColorContraste(std::uint32_t color);
// Lightness on the 0-240 scale.
double LuminosidadHSL(std::uint32_t color);
// Each channel times the factor, rounded, not below `lowerBound`, at most 255.
std::uint32_t AjustarColor(std::uint32_t color, double factor, int lowerBound);
// A gradient from the colour x 0.7 (top) to the colour x 1.3 (bottom).
void PintarDegradado(QPainter &painter, const QRect &rect, std::uint32_t color);
// One line per row of the rectangle: row i gets top + i x (bottom - top) / height per channel, rounded.
void Degradado(QPainter &painter, const QRect &rect, std::uint32_t top, std::uint32_t bottom);

// ---------------------------------------------------------------------------------------------------------------
// List views

// The column widths joined by commas, in column order.
QString AnchosColumnas(const QTreeView *view);
// Each column's width from the next comma-separated number (0 when missing or not a number); an empty text
// changes nothing.
void AplicarAnchosColumnas(const QString &widths, QTreeView *view);

struct ListViewMeasures {
    int height = 0;
    int headerHeight = -1;  // 0 when the header is hidden
    int itemHeight = -1;    // -1 without items
    int visibleRows = 0;    // (height - header height) / item height, rounded; 0 when not measurable
};
ListViewMeasures MedidasListView(const QTreeView *view);
void RefrescarListView(QTreeView *view);

// The key "ColWith" of a section of a settings file: read and applied when not empty, or written.
void LeerAnchosColumnas(const QString &settingsFile, const QString &section, QTreeView *view);
void GrabarAnchosColumnas(const QString &settingsFile, const QString &section, const QTreeView *view);

// ---------------------------------------------------------------------------------------------------------------
// Window layouts kept in a settings file

// Reads "Acoplada", "AutoScroll", "Visible", "Top", "Left", "Height", "Width", "FontSize". A free window takes
// its position and size; a docked one only its size, its width also going to its host. A visible window is
// shown in its normal state.
void LeerPosicionVentana(const QString &settingsFile, const QString &section, bool &docked, QWidget *window,
                         bool &autoScroll, int &fontSize, bool visibleDefault);
// Writes the layout in the order "Acoplada", "Visible", "AutoScroll", "Top", "Left", "Width", "Height",
// "FontSize"; nothing while the race window is starting up.
void GrabarPosicionVentana(const QString &settingsFile, const QString &section, bool docked, const QWidget *window,
                           bool autoScroll, int fontSize);

// ---------------------------------------------------------------------------------------------------------------
// Serial-port descriptions

// The settings of a serial port in the texts of its description.
struct TComPortSettings {
    QString port = QStringLiteral("COM1");
    QString baudRate = QStringLiteral("9600");
    QString dataBits = QStringLiteral("8");
    QString parity = QStringLiteral("None");  // None, Odd, Even, Mark, Space
    QString stopBits = QStringLiteral("1");   // 1, 1.5, 2
};

// Applies "port,baud rate,data bits,parity,stop bits". A missing part leaves that setting as it was; so does a
// value that is not understood, and the result is then false. Nothing happens without settings.
bool ConfigurarPuertoSerie(const QString &description, TComPortSettings *settings);
// "port:baud,data bits,parity,stop bits"; "No comport defined" without settings.
QString DescripcionPuertoSerie(const TComPortSettings *settings);

// ---------------------------------------------------------------------------------------------------------------
// Settings report

// Appends the settings of a control and its children to the list. Password edits show "********".
void VolcarControles(QStringList &list, const QWidget *control, const QString &path);

}  // namespace timing
