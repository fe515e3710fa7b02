// Files, processes, the command line, the environment and serial-port descriptions.

#include "uGlobal.h"

#include "Exception.h"
#include "Prompt.h"
#include "TextFile.h"
#include "Translate.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>

#include <algorithm>

namespace timing {

// ---------------------------------------------------------------------------------------------------------------
// Files

bool FicheroLegible(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly);
}

void GrabarFicheroLista(const QString &path, const QStringList &lines)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    // The old file stays in place until the new one is completely written. The bytes go in blocks, converted a
    // slice at a time: a long race's page (its lap table is one line) is never held again as UTF-8.
    static constexpr qsizetype Block = 256 << 10;
    platform::ReplaceFileBytes(path, [&lines](const std::function<void(const QByteArray &)> &put) {
        QByteArray block;
        const auto add = [&](const QByteArray &bytes) {
            block += bytes;
            if (block.size() >= Block) {
                put(block);
                block.resize(0);
            }
        };
        for (const QString &line : lines) {
            for (qsizetype at = 0; at < line.size();) {
                qsizetype n = std::min(line.size() - at, Block);
                // A surrogate pair stays whole.
                if (at + n < line.size() && line.at(at + n - 1).isHighSurrogate())
                    --n;
                add(QStringView(line).mid(at, n).toUtf8());
                at += n;
            }
            add(QByteArrayLiteral("\r\n"));
        }
        put(block);
    });
}

std::int64_t TamanoFichero(const QString &path)
{
    // From the file's metadata: opening the file and closing it again would drop this process's POSIX locks on
    // it (the database's among them).
    const QFileInfo info(path);
    if (!info.isFile() || !info.isReadable())
        return -1;
    return info.size();
}

// ---------------------------------------------------------------------------------------------------------------
// Processes and command line

bool EjecutarProceso(const QString &program, const QStringList &arguments, const QString &workingFolder,
                     ShowMode /*mode*/)
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(workingFolder);
    if (process.startDetached())
        return true;
    platform::ShowError(platform::Translate("Error reiniciando la aplicación.") +
                        QStringLiteral(" %1: %2").arg(int(process.error())).arg(process.errorString()));
    return false;
}

ProcessCommand RestartCommand(const QString &programFile, const QStringList &arguments)
{
    const QString force = QStringLiteral("-forceInstance");
    ProcessCommand command{programFile, arguments, QFileInfo(programFile).absolutePath()};
    // Repeated restarts must not pile up the switch.
    if (!arguments.contains(force, Qt::CaseInsensitive))
        command.arguments << force;
    return command;
}

void ReiniciarAplicacion()
{
    const ProcessCommand command =
        RestartCommand(QCoreApplication::applicationFilePath(), QCoreApplication::arguments().mid(1));
    if (EjecutarProceso(command.program, command.arguments, command.workingFolder))
        QCoreApplication::quit();
}

QString SiguienteParametro(const QString &commandLine, qsizetype &position)
{
    constexpr qsizetype MaxLength = 4096;
    const qsizetype n = commandLine.size();
    // A zero character ends the line, as it ends a C string.
    auto atEnd = [&](qsizetype i) { return i >= n || commandLine[i].unicode() == 0; };
    auto isQuote = [&](qsizetype i) { return !atEnd(i) && commandLine[i] == QLatin1Char('"'); };
    position = std::max<qsizetype>(position, 0);
    while (!atEnd(position)) {
        if (commandLine[position].unicode() <= 32)
            ++position;
        else if (isQuote(position) && isQuote(position + 1))
            position += 2;
        else
            break;
    }
    QString argument;
    auto keep = [&](QChar c) {
        if (argument.size() < MaxLength)
            argument += c;
    };
    while (!atEnd(position) && commandLine[position].unicode() > 32) {
        if (!isQuote(position)) {
            keep(commandLine[position++]);
            continue;
        }
        ++position;
        while (!atEnd(position) && !isQuote(position))
            keep(commandLine[position++]);
        if (isQuote(position))
            ++position;
    }
    return argument;
}

QString ParametroW(int n)
{
    if (n == 0)
        return QCoreApplication::applicationFilePath();
    if (n < 0)
        return QString();
    // An empty argument is no token of a command line.
    QStringList arguments = QCoreApplication::arguments().mid(1);
    arguments.removeAll(QString());
    return arguments.value(n - 1);
}

void TrazaDepuracion(const QString &text) { qDebug().noquote() << QStringLiteral("Kolvar: ") + text; }

bool AbrirEnNavegador(const QString &address) { return QDesktopServices::openUrl(QUrl::fromUserInput(address)); }

// ---------------------------------------------------------------------------------------------------------------
// Serial-port descriptions

namespace {

// The canonical spelling of a value from a fixed list; empty when it is not one of them.
QString OneOf(const QString &value, const QStringList &allowed)
{
    const int i = IndiceEnLista(value, allowed);
    return i < 0 ? QString() : allowed[i];
}

QString InRange(const QString &value, int low, int high)
{
    bool ok = false;
    const int n = value.toInt(&ok);
    return ok && n >= low && n <= high ? QString::number(n) : QString();
}

}  // namespace

bool ConfigurarPuertoSerie(const QString &description, TComPortSettings *settings)
{
    if (!settings)
        return false;
    const QStringList parts = description.split(QLatin1Char(','));
    QString *fields[] = {&settings->port, &settings->baudRate, &settings->dataBits, &settings->parity,
                         &settings->stopBits};
    bool understood = true;
    for (qsizetype i = 0; i < parts.size() && i < qsizetype(std::size(fields)); ++i) {
        const QString part = parts[i].trimmed();
        if (part.isEmpty())
            continue;
        QString value;
        switch (i) {
        case 0: value = part; break;
        case 1: value = InRange(part, 1, 100000000); break;
        case 2: value = InRange(part, 5, 8); break;
        case 3: value = OneOf(part, {"None", "Odd", "Even", "Mark", "Space"}); break;
        default: value = OneOf(part, {"1", "1.5", "2"}); break;
        }
        if (value.isEmpty())
            understood = false;
        else
            *fields[i] = value;
    }
    return understood;
}

QString DescripcionPuertoSerie(const TComPortSettings *settings)
{
    if (!settings)
        return platform::Translate("No comport defined");
    return QStringLiteral("%1:%2,%3,%4,%5")
        .arg(settings->port, settings->baudRate, settings->dataBits, settings->parity, settings->stopBits);
}

}  // namespace timing
