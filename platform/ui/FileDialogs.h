#pragma once

// File and folder dialogs that never read a file's content. The stock dialog sniffs each listed file's content
// for its type and icon; on Linux, closing any descriptor of a file drops every POSIX lock the process holds on
// it, so a dialog shown on the data folder would silently take SQLite's locks off the open database (and another
// program would then delete its write-ahead log). Every program uses these in place of QFileDialog's own.

#include <QFileIconProvider>
#include <QString>

class QFileDialog;
class QWidget;

namespace platform {

// Types and icons from the name alone: folders are folders, files take the type their extension gives.
class NameOnlyIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
    QIcon icon(const QFileInfo &info) const override;
    QString type(const QFileInfo &info) const override;
};

// Gives a dialog built by its caller the name-only lookup (and the widget dialog: a desktop's native one reads
// files too). Call it right after the dialog is built, before the event loop runs.
void PrepareFileDialog(QFileDialog &dialog);

// The dialogs of QFileDialog's static functions; an empty result when cancelled.
QString OpenFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QString SaveFileName(QWidget *parent, const QString &caption, const QString &folder, const QString &filter);
QString ExistingFolder(QWidget *parent, const QString &caption, const QString &folder);

}  // namespace platform
