#pragma once

// Free functions, shared values and shared texts that every unit of the timing program uses.
// Durations and instants are doubles counted in days (1 ms = 1/86400000 day).

#include "ProgramEnvironment.h"
#include "WidgetHelpers.h"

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

// Decimals of spoken seconds; the options window writes it (3 when its text is not a number).
inline int DecimalesLectura = 0;

// The decimal separator of screen texts: the current default locale's. It and the texts below are made again
// only when the default locale changes.
QString DecimalSeparator();

// Text of a lap time that does not exist ("--:--" separator "---") and the format of a lap time.
QString SinTiempoVuelta();
QString FormatoVuelta();
// The format of a time under a minute ("ss" separator "zzz").
QString FormatoSegundos();

using platform::ProgramVersion;
using platform::ProgramVersionNumbers;
using platform::VersionPrograma;

// ---------------------------------------------------------------------------------------------------------------
// Shared translatable texts. The Spanish source is the catalogue key; Text() gives the current translation.

enum class SharedText {
    Kolvar,
    Hour, Hours, Minute, Minutes, Second, Seconds,
    SpeechOn, SpeechOff,
    RaceClassification, LapClassification,
    Pos, Driver, Laps, Time, BestLap, Average, Last, Interval, Gap,
    AllCarsReady, Start, FirstPosition, FastLap, PersonalLap, PersonalRecord, StopAndGo,
    RaceEndTrackClosed, PracticeEndTrackClosed, RaceEndFor, ForFinal, TrackRecord, EstimatedLaps,
    PersonalResultImproved, EstimateImproved, Detected, AtTime, MinimumTimeError, DriverChangeIn,
    DriverChangeTimeStart, DriverChangeTimeEnd, TrackOpenForDrivers, TrackOpenForPractice,
    LapsPerDriver, Top10, Transponder, Session,
};

const char *SourceText(SharedText text);
QString Text(SharedText text);

// ---------------------------------------------------------------------------------------------------------------
// Durations and dates

// Milliseconds in a day: race times are days.
inline constexpr double MsPorDia = 86400000.0;

double MsATiempo(std::int64_t ms);
// Whole milliseconds, rounded to the nearest: t x 86400000 + 0.5, truncated (negative values mirror positive ones).
std::int64_t TiempoAMs(double t);
// a < b in whole milliseconds: times that round to the same millisecond are equal.
inline bool MenorMs(double a, double b) { return TiempoAMs(a) < TiempoAMs(b); }
// Whole seconds of a duration, milliseconds dropped.
std::int64_t TiempoASegundos(double t);

// Reads "hh:nn:ss.zzz" (12 characters or more: the hours take all but the last 10), "nn:ss.zzz" (7 to 11) or
// "ss.zzz" (fewer) by position; the separators are not examined. Gives a duration, so hours of 24 or more survive.
// Raises platform::EConvertError for digits that do not convert and minutes or seconds above 59.
double TextoATiempo(const QString &text);

// Display text: "hh:nn:ss" from 1 hour on; "ss<sep>zzz" cut to d + 3 characters under 1 minute; else "nn:ss<sep>z".
QString TiempoATexto(int decimals, double t);
// The format that suits a duration: "hh:nn:ss" from 1 hour, "ss<sep>zzz" under 1 minute, else "nn:ss<sep>zzz".
QString FormatoTiempo(double t);

// Formats a duration with a pattern of h, hh, n, nn, s, ss, z, zzz (any case); other characters and quoted
// parts are copied. The largest unit in the pattern carries the whole duration (25 h gives "25:00:00" with
// "hh:nn:ss", 75 s gives "75.000" with "ss.zzz"); a negative duration gets a leading "-".
QString FormatearTiempo(const QString &pattern, double t);

QString FechaAAAAMMDD(const QDate &date);
// The date of a "yyyymmdd" text; a null date when any part does not convert.
QDate LeerFechaAAAAMMDD(const QString &text);

// A duration as words for the speech engine. `language` is the selected speech language (nullptr: none; the
// shared time words are used then).
QString TiempoALectura(bool decimals, bool words, bool sayZero, double t, bool threeDecimals,
                       const TTTSlanguage *language);
// TiempoALectura with decimals on, say-zero off and three-decimals off, as narrow (UTF-8) text.
QByteArray TiempoALecturaAnsi(bool words, double t, const TTTSlanguage *language);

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
