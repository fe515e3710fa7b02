#pragma once

#include <QString>
#include <QStringList>
#include <QUuid>
#include <QVariant>

// Small shared routines of the manager: GUIDs, texts and numbers, durations.
namespace manager {

// The null GUID "{00000000-0000-0000-0000-000000000000}".
extern const QUuid GuidVacio;

QUuid NuevoGuid();
bool GuidIguales(const QUuid &a, const QUuid &b);
bool GuidNulo(const QUuid &g);
// The 16 bytes in the order the GUID structure keeps them in memory (the first three fields little-endian), as 32
// upper-case hexadecimal digits.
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

}  // namespace manager
