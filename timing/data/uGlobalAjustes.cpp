/*
 * Checks an INI settings file for its required parts, and moves column widths and window layouts
 * between that file and the widgets. Each function opens its own IniFile on the path it is given,
 * and a layout read is applied to the window at once. Reading and writing use the same key names
 * and the same frame-based position, so a saved layout comes back where it was. Saving a layout
 * also depends on the shared flag EnArranque, which blocks it.
 */
#include "uGlobal.h"

#include "IniFile.h"
#include "WindowPlacement.h"
#include "uKolvar.h"

#include <QTreeView>
#include <QWidget>

namespace timing {

bool ComprobarFicheroConfiguracion(const QString &path)
{
    if (path.isEmpty())
        return false;
    try {
        platform::IniFile ini(path);
        for (const char *section : {"ALARMAS", "CONFIGURACION", "CARRERA", "MONITOR"})
            if (!ini.sectionExists(QString::fromLatin1(section)))
                return false;
        return ini.valueExists(QStringLiteral("CONFIGURACION"), QStringLiteral("CarpetaDatos"));
    } catch (const std::exception &) {
        // A file that raises an exception while being read gets the same answer as one with a
        // missing section.
        return false;
    }
}

void LeerAnchosColumnas(const QString &settingsFile, const QString &section, QTreeView *view)
{
    const QString widths = platform::IniFile(settingsFile).readString(section, QStringLiteral("ColWith"));
    if (!widths.isEmpty())
        AplicarAnchosColumnas(widths, view);
}

void GrabarAnchosColumnas(const QString &settingsFile, const QString &section, const QTreeView *view)
{
    platform::IniFile(settingsFile).writeString(section, QStringLiteral("ColWith"), AnchosColumnas(view));
}

void LeerPosicionVentana(const QString &settingsFile, const QString &section, bool &docked, QWidget *window,
                         bool &autoScroll, int &fontSize, bool visibleDefault)
{
    const platform::IniFile ini(settingsFile);
    // The caller's values serve as defaults here, so docked and autoScroll must be initialised
    // before the call; fontSize is only an output.
    docked = ini.readBool(section, QStringLiteral("Acoplada"), docked);
    autoScroll = ini.readBool(section, QStringLiteral("AutoScroll"), autoScroll);
    const bool visible = ini.readBool(section, QStringLiteral("Visible"), visibleDefault);
    const int top = ini.readInteger(section, QStringLiteral("Top"), 0);
    const int left = ini.readInteger(section, QStringLiteral("Left"), 0);
    const int height = ini.readInteger(section, QStringLiteral("Height"), window->height());
    const int width = ini.readInteger(section, QStringLiteral("Width"), window->width());
    fontSize = ini.readInteger(section, QStringLiteral("FontSize"), window->font().pointSize());
    if (docked) {
        // The saved top and left are ignored when docked. The host takes the width but keeps its
        // own height.
        window->resize(width, height);
        if (QWidget *host = window->parentWidget())
            host->resize(width, host->height());
    } else {
        // The saved place is the frame's, as x() and y() give it; a screen that has gone or shrunk since leaves the
        // window on the one it is mostly on.
        window->resize(width, height);
        window->move(left, top);
        platform::MantenerEnPantalla(window);
    }
    if (visible) {
        // Clears only these two bits; other state flags, such as full screen, stay as they are.
        window->setWindowState(window->windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
        window->show();
        // Checked again after show() because Qt may know the frame's real size only once the
        // window has been shown.
        if (!docked)
            platform::MantenerEnPantalla(window);
    } else {
        window->hide();
    }
}

void GrabarPosicionVentana(const QString &settingsFile, const QString &section, bool docked, const QWidget *window,
                           bool autoScroll, int fontSize)
{
    // Writing now would replace the stored layout with whatever geometry the window has at this
    // moment.
    if (EnArranque)
        return;
    platform::IniFile ini(settingsFile);
    // Declared after ini so that it is destroyed first, while ini still exists.
    platform::IniFile::Batch batch(ini);
    ini.writeBool(section, QStringLiteral("Acoplada"), docked);
    ini.writeBool(section, QStringLiteral("Visible"), window->isVisible());
    ini.writeBool(section, QStringLiteral("AutoScroll"), autoScroll);
    // x() and y() include the frame while width() and height() do not, which matches move() and
    // resize() in LeerPosicionVentana.
    ini.writeInteger(section, QStringLiteral("Top"), window->y());
    ini.writeInteger(section, QStringLiteral("Left"), window->x());
    ini.writeInteger(section, QStringLiteral("Width"), window->width());
    ini.writeInteger(section, QStringLiteral("Height"), window->height());
    ini.writeInteger(section, QStringLiteral("FontSize"), fontSize);
}

}  // namespace timing
