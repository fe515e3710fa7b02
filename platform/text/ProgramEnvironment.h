#pragma once

#include <QImage>
#include <QString>

// What the programs ask of the system about themselves and their surroundings: their version, the environment,
// the folders of an installation, pictures shipped beside them.
namespace platform {

// The program's version: from the build's version numbers.
struct ProgramVersion {
    int major = 0, minor = 0, release = 0, build = 0;
};
ProgramVersion ProgramVersionNumbers();
// The version of a file put into the format ("Kolvar": "%d.%d.%d Build %d"; "%d" places take the four numbers in
// order, "%%" is a percent sign). Only the program itself (an empty file name or its own path) has a version; for
// other files the text is empty and the result false.
bool VersionFichero(const QString &file, const QString &format, QString &text);
// The program's version in the "Kolvar" form.
QString VersionPrograma();

// There is no Windows version here: 0 and false.
int VersionWindows();
bool EsWindowsVista();
// The variable's value, up to 200 characters; the name is matched regardless of case when no exact one exists.
QString VariableEntorno(const QString &name);
QString CarpetaPublica();
QString CarpetaProgramFiles();
// True when the path begins with the program-files folder, regardless of case; false when that is not set.
bool EnProgramFiles(const QString &path);

// The JPEG picture resources/<name>.jpg beside the program; a null image when it does not load.
QImage JpegDeRecurso(const QString &name);

}  // namespace platform
