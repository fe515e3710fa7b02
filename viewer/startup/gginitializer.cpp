/*
 * Sets the settings folder, then reads the interface language from it and applies that to the
 * viewer and Qt. IniciarVisor must run first, since the file paths build on the shared
 * CarpetaAplicacion it fills. CambiarIdioma later repeats the switch and stores the choice.
 */
#include "gginitializer.h"

#include "IniFile.h"
#include "Paths.h"
#include "Translate.h"
#include "WidgetTranslation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace viewer {

namespace {

const QString kConfiguracion = QStringLiteral("CONFIGURACION");
const QString kIdioma = QStringLiteral("Idioma");

// Qt's own texts (standard buttons, dialogs) in the language, when its catalogue is installed.
void TraducirQt(const QString &idioma)
{
    // The application owns the translator as its parent; if it destroys it, QPointer turns null
    // and the next call won't delete it twice.
    static QPointer<QTranslator> actual;
    if (!QCoreApplication::instance())
        return;
    if (actual) {
        QCoreApplication::removeTranslator(actual);
        delete actual;
    }
    auto *t = new QTranslator(QCoreApplication::instance());
    if (t->load(QStringLiteral("qtbase_") + idioma, QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(t);
        actual = t;
    } else {
        // The previous translator is already gone, so Qt's texts fall back to their built-in
        // wording.
        delete t;
    }
}

}  // namespace

QString CalcularCarpetaAjustes(const QString &carpetaPrograma)
{
    return platform::ApplicationFolderFor(platform::WithTrailingSeparator(carpetaPrograma));
}

QString LeerIdioma(const QString &ficheroKolvar)
{
    const QString idioma = platform::IniFile(ficheroKolvar).readString(kConfiguracion, kIdioma, QStringLiteral("es"));
    // An empty value also becomes "es", so callers never get an empty code.
    return idioma.isEmpty() ? QStringLiteral("es") : idioma;
}

QString IniciarVisor(const QString &carpetaPrograma)
{
    CarpetaAplicacion = CalcularCarpetaAjustes(carpetaPrograma.isEmpty() ? platform::ProgramFolder() : carpetaPrograma);
    const QString idioma = LeerIdioma(FicheroKolvar());
    platform::SetLanguage(idioma);
    TraducirQt(idioma);
    return idioma;
}

void CambiarIdioma(const QString &codigo)
{
    platform::CambiarIdiomaVentanas(codigo);
    TraducirQt(codigo);
    platform::IniFile(FicheroKolvar()).writeString(kConfiguracion, kIdioma, codigo);
}

// Needs the folder's trailing "/": "/a/" gives "/a/kolvar.ini", "/a" would give "/akolvar.ini".
QString FicheroKolvar() { return CarpetaAplicacion + QStringLiteral("kolvar.ini"); }
QString FicheroMiradex() { return CarpetaAplicacion + QStringLiteral("miradex.ini"); }
QString CarpetaGrabaciones() { return CarpetaAplicacion + QStringLiteral("Datos"); }

}  // namespace viewer
