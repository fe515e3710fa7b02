#pragma once

// New shared databases for tests, copied from a template instead of created each time: building the schema with
// its seeds is the slowest part of a database test's set-up, and every test runs in a process of its own. The first
// test of a build creates the template beside the test program; the others copy it. A test program that changes
// (a rebuild) or seed scripts that change make a new template. Include it only where uDataModel is linked.

#include "uDataModel.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>

namespace testsupport {

// What the template depends on: the test program's build and the seed scripts in `resources`.
inline QString TemplateDatabaseKey(const QString &resources)
{
    QCryptographicHash hash(QCryptographicHash::Sha1);
    const QFileInfo program(QCoreApplication::applicationFilePath());
    hash.addData(QByteArray::number(program.lastModified().toMSecsSinceEpoch()));
    hash.addData(QByteArray::number(program.size()));
    hash.addData(QDir(resources).absolutePath().toUtf8());
    for (const QFileInfo &f : QDir(resources + QStringLiteral("/sql")).entryInfoList(QDir::Files, QDir::Name)) {
        hash.addData(f.fileName().toUtf8());
        hash.addData(QByteArray::number(f.lastModified().toMSecsSinceEpoch()));
        hash.addData(QByteArray::number(f.size()));
    }
    return QString::fromLatin1(hash.result().toHex().left(16));
}

// Whether a copied database holds the schema (its run table), read through a connection of its own.
inline bool HasTheSchema(const QString &path)
{
    const QString name = QStringLiteral("template-check-%1").arg(QCoreApplication::applicationPid());
    bool whole = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery q(db);
            whole = q.exec(QStringLiteral("SELECT 1 FROM sqlite_master WHERE type='table' AND name='CARRERA'")) &&
                    q.next();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return whole;
}

// A new database at `path` (its folder is made), as manager::TDataModel::CrearBaseDatos makes it.
inline void CopyNewDatabase(const QString &path, const QString &resources)
{
    const QString folder = QCoreApplication::applicationDirPath() + QStringLiteral("/test-templates");
    const QString prefix = QFileInfo(QCoreApplication::applicationFilePath()).fileName() + QLatin1Char('-');
    const QString model = folder + QLatin1Char('/') + prefix + TemplateDatabaseKey(resources) + QStringLiteral(".db");
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (!QFileInfo::exists(model) && QDir().mkpath(folder)) {
        // Built under a name of this process's own; the rename makes it visible whole. The templates of earlier
        // builds of this program go.
        const QString building = model + QStringLiteral(".%1").arg(QCoreApplication::applicationPid());
        QFile::remove(building);
        manager::TDataModel::CrearBaseDatos(building, resources);
        if (!QFile::rename(building, model))
            QFile::remove(building);  // another test was quicker: its template serves
        for (const QString &old : QDir(folder).entryList({prefix + QStringLiteral("*.db")}, QDir::Files))
            if (folder + QLatin1Char('/') + old != model)
                QFile::remove(folder + QLatin1Char('/') + old);
    }
    if (!QFile::copy(model, path) || !HasTheSchema(path)) {
        // No template, or one without the schema: a database of its own, and the next test makes a new template.
        if (QFileInfo::exists(model) && !HasTheSchema(model))
            QFile::remove(model);
        QFile::remove(path);
        manager::TDataModel::CrearBaseDatos(path, resources);
        return;
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

}  // namespace testsupport
