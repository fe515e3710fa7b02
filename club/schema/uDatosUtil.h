#pragma once

#include "Translate.h"

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVariant>

// Small free functions of the data module: fields as text, dates as bound values, the accent-blind search pattern,
// heat letters, captions, durations and the race folders.
namespace manager {

// The field's text; the default when the field is null.
QString CampoToStr(const QVariant &campo, const QString &defecto = {});

// The value to bind for a date column: the date and time, or without `conHora` the date at midnight.
QVariant FechaSQL(bool conHora, const QDateTime &fecha);

// Every blank replaced by an underscore (result file names).
QString EspaciosAGuiones(const QString &texto);

// The parts that are not blank, trimmed and joined by the separator: a missing part leaves no stray separator.
QString UnirTitulo(const QStringList &partes, const QString &separador);

// Dates as the user reads them, in every window: the locale's short date format with the year in four digits
// (a two-digit year cannot be typed back unambiguously). Never for files or SQL.
QString FormatoFecha(const QLocale &locale = platform::LanguageLocale());
// The date in that format; empty for an invalid date.
QString TextoFecha(const QDate &fecha, const QLocale &locale = platform::LanguageLocale());

// The language of the pages the manager writes, for their "lang" attribute: the BCP 47 name of the language shown
// ("ja", "nl").
QString IdiomaHtml(const QLocale &locale = platform::LanguageLocale());

// The name, followed by " (nick)" when the nick is not empty and differs from the name regardless of case.
QString NombreConApodo(const QString &nombre, const QString &apodo);

// A GLOB pattern that finds the name whatever its case and accents: the name folded as the SQL function
// SIN_ACENTOS folds a column (platform::FoldForSearch), GLOB's own special characters matched as themselves. The
// caller adds the wildcards around it ("*" + pattern + "*") and binds it: `SIN_ACENTOS(nombre) GLOB :patron`.
QString PatronSinAcentos(const QString &nombre);

// What the database keeps of the text columns typed in the manager's windows, in characters (a column of plain
// text keeps 255): the fields that edit them stop there.
inline constexpr int kAnchoTexto = 255;
inline constexpr int kAnchoNombreCampeonato = kAnchoTexto;  // CAMPEONATO.nombre
inline constexpr int kAnchoNombrePrueba = kAnchoTexto;      // PRUEBA.nombre
inline constexpr int kAnchoCircuito = kAnchoTexto;          // PRUEBA.circuito
inline constexpr int kAnchoNombreClase = kAnchoTexto;       // CLASE.nombre
inline constexpr int kAnchoVozClase = 50;                   // CLASE.voz
inline constexpr int kAnchoNombreEvento = 100;              // EVENTO.nombre
inline constexpr int kAnchoNombrePuntuacion = 50;           // TIPO_PUNTUACION.descripcion
inline constexpr int kAnchoGrupo = 50;                      // GRUPO_CAMPEONATO.descripcion
// The notice of a field that takes no more characters, with the field's label (a catalogue text).
QString AvisoLimiteCampo(const char *campo, int maximo);

// The letter code of heat or final n: "-" for 0, then A..Z, A1..Z1, A2...
QString LetraManga(int n);

// A duration setting in seconds: laps stay as they are, minutes become seconds.
double DuracionSegundos(bool enVueltas, double valor);

// A duration for a whole-second column, rounded to the nearest second (half away from zero): SQLite would keep
// the fraction of a value bound as a number in an INTEGER column.
qint64 SegundosEnteros(double segundos);

// Why a race, championship or class name cannot name a folder (empty, ".", "..", ending in a dot or a blank, or
// holding one of " * / : < > ? \ |); the empty text when it can.
QString ComprobarNombreCarpeta(const QString &nombre);

// The name as the name of a folder: every character no folder name may hold (" * / : < > ? \ | and control
// characters) becomes "_", trailing dots and blanks go, "." and ".." become "_", and a name longer than a file
// system takes is cut and told apart by a short hash of the whole. A name that can name a folder as it stands is
// kept as it is, so that the folders made for it before stay where they are. Empty for an empty name.
QString NombreCarpeta(const QString &nombre);

// True when the path, with ".." and links resolved, lies strictly below the folder.
bool RutaBajoCarpeta(const QString &ruta, const QString &carpeta);

// The folder of a name inside `base` (NombreCarpeta); empty when the name is empty or its folder would resolve
// outside `base`.
QString CarpetaDeNombre(const QString &base, const QString &nombre);

// Sends a file or folder below `carpetaBase` to the trash. False for a missing path, a path outside the base or a
// failed move; nothing is shown.
bool EliminarCarpeta(const QString &ruta, const QString &carpetaBase);

// Copies the files and folders of `origen` into `destino` (created when missing), both below `carpetaBase`.
// Existing files are never replaced. On any failure shows "Error duplicando los ficheros de la carrera" and gives
// false; what was copied stays.
bool CopiarCarpetaPrueba(const QString &origen, const QString &destino, const QString &carpetaBase);

}  // namespace manager
