#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The folder with a trailing "/".
QString WithTrailingSeparator(const QString &folder);

// The folder of the running program, with a trailing "/".
QString ProgramFolder();

// The folder that holds the settings file and the practice folder: the program's folder when it is writable,
// else $XDG_DATA_HOME/kolvar (default ~/.local/share/kolvar), created when missing. Trailing "/".
QString ApplicationFolderFor(const QString &programFolder);

// The user's runtime folder for the lock and local sockets.
QString RuntimeFolder();

// A path as stored by older installations ("resources\alarma.wav"): backslashes become "/", and a relative
// path is resolved against `baseFolder`. Empty stays empty.
QString ResolveStoredPath(const QString &stored, const QString &baseFolder);

// The text to store for a folder or file: relative to `baseFolder` ("Datos") when it lies inside it, so that a
// moved program folder keeps finding its own files; the clean absolute path otherwise.
QString StoredPathFor(const QString &path, const QString &baseFolder);

// A serial port name as stored in the settings: a device path stays as it is; "COMn" (any case) and a bare
// number n become /dev/ttyS<n-1>.
QString SerialDeviceName(const QString &stored);

// Serial devices present on this machine: /dev/ttyUSB*, /dev/ttyACM*, /dev/ttyS*, in natural order.
QStringList ListSerialDevices(const QString &deviceFolder = QStringLiteral("/dev"));

}  // namespace platform
