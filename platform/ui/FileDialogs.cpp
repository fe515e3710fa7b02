/*
 * Shows Qt's file and folder dialogs with types and icons looked up by name. Each of the three
 * functions builds a dialog on the stack, prepares it, sets its mode and runs it until the user
 * answers. Meanwhile the dialog asks the shared provider for the icon and type of what it lists.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <QMimeDatabase>

namespace platform {

namespace {

// One provider for every dialog: it holds nothing of a dialog and lives as long as the program.
NameOnlyIconProvider &Provider()
{
    static NameOnlyIconProvider provider;
    return provider;
}

QMimeType TypeByName(const QFileInfo &info)
{
    return QMimeDatabase().mimeTypeForFile(info.fileName(), QMimeDatabase::MatchExtension);
}

QString Run(QFileDialog &dialog)
{
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

}  // namespace

QIcon NameOnlyIconProvider::icon(const QFileInfo &info) const
{
    // Asked first, or a folder named `copia.pdf` would take the icon of a PDF.
    if (info.isDir())
        return icon(Folder);
    const QMimeType mime = TypeByName(info);
    const QIcon themed = mime.isDefault() ? QIcon() : QIcon::fromTheme(mime.iconName());
    return themed.isNull() ? icon(File) : themed;
}

QString NameOnlyIconProvider::type(const QFileInfo &info) const
{
    if (info.isDir())
        return QFileDialog::tr("Folder");
    const QMimeType mime = TypeByName(info);
    // An extension the database does not know gives the default type: `a.qqq` shows as QQQ, a name
    // without an extension as a plain file.
    if (mime.isDefault())
        return info.suffix().isEmpty() ? QFileDialog::tr("File") : info.suffix().toUpper();
    return mime.comment().isEmpty() ? mime.name() : mime.comment();
}

void PrepareFileDialog(QFileDialog &dialog)
{
    // The option comes before the provider, which serves only Qt's own widget dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setIconProvider(&Provider());
}

QString OpenFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    return Run(dialog);
}

QString SaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter)
{
    QFileDialog dialog(parent, caption, folder, filter);
    PrepareFileDialog(dialog);
    // The file mode stays at its default, any file, so a name that does not exist yet can be
    // typed.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return Run(dialog);
}

QString ExistingFolder(QWidget *parent, const QString &caption, const QString &folder)
{
    QFileDialog dialog(parent, caption, folder);
    PrepareFileDialog(dialog);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    return Run(dialog);
}

}  // namespace platform
