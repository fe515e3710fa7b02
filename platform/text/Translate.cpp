#include "Translate.h"

#include "PluralRule.h"
#include "ScriptFonts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <QtEndian>

#include <atomic>
#include <memory>

namespace platform {

namespace {

struct Catalogue {
    QString language = QStringLiteral("es");
    QString folder;
    QHash<QString, QString> texts;
    // Plural texts: the singular source to its forms, chosen by the catalogue's rule.
    QHash<QString, QStringList> plurals;
    PluralRule rule;
    // The language shown before the last switch, and its translations back to their sources ("" where two sources
    // share one translation), made when first asked for.
    QHash<QString, QString> previous;
    QHash<QString, QString> previousSources;
    bool previousSourcesMade = false;
};

Catalogue &Current()
{
    static Catalogue catalogue;
    return catalogue;
}

std::atomic<int> generation{0};

struct MoTexts {
    QHash<QString, QString> texts;
    QHash<QString, QStringList> plurals;
    QString header;
};

// Reads a GNU .mo file: magic, revision, count, offsets of the original and translated string tables. A plural
// entry's source is "singular\0plural" and its translation the forms, each ended by \0.
bool ReadMo(const QString &path, MoTexts &out)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = f.readAll();
    if (data.size() < 28)
        return false;
    const auto *bytes = reinterpret_cast<const uchar *>(data.constData());
    const quint32 magic = qFromLittleEndian<quint32>(bytes);
    const bool little = magic == 0x950412deU;
    if (!little && qFromBigEndian<quint32>(bytes) != 0x950412deU)
        return false;
    auto word = [&](qsizetype at) -> quint32 {
        if (at < 0 || at + 4 > data.size())
            return 0;
        return little ? qFromLittleEndian<quint32>(bytes + at) : qFromBigEndian<quint32>(bytes + at);
    };
    const quint32 count = word(8), originals = word(12), translations = word(16);
    auto text = [&](quint32 table, quint32 i, QString &s) {
        const quint32 len = word(table + i * 8), off = word(table + i * 8 + 4);
        if (qsizetype(off) + len > data.size())
            return false;
        s = QString::fromUtf8(data.constData() + off, len);
        return true;
    };
    for (quint32 i = 0; i < count; ++i) {
        QString source, target;
        if (!text(originals, i, source) || !text(translations, i, target))
            return false;
        if (source.isEmpty()) {
            out.header = target;
            continue;
        }
        if (target.isEmpty())
            continue;
        const qsizetype cut = source.indexOf(QChar(0));
        if (cut < 0) {
            out.texts.insert(source, target);
            continue;
        }
        QStringList forms = target.split(QChar(0));
        // A form left empty leaves the source text for the numbers that take it.
        if (cut > 0)
            out.plurals.insert(source.left(cut), forms);
    }
    return true;
}

// Qt's own texts (file and colour dialogs, standard buttons, context menus of text fields) in the same language.
void LoadQtTranslation(const QString &language)
{
    static QTranslator *qt = nullptr;
    if (!QCoreApplication::instance())
        return;
    if (qt) {
        QCoreApplication::removeTranslator(qt);
        delete qt;
        qt = nullptr;
    }
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return;
    qt = translator.release();
    QCoreApplication::installTranslator(qt);
}

QString CatalogueFolder()
{
    if (!Current().folder.isEmpty())
        return Current().folder;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/resources/locale");
}

}  // namespace

QString Translate(const QString &source)
{
    const auto &texts = Current().texts;
    auto it = texts.constFind(source);
    return it == texts.cend() ? source : *it;
}

QString Translate(const char *source) { return Translate(QString::fromUtf8(source)); }

QString TranslatePlural(const char *singular, const char *plural, qint64 n)
{
    const Catalogue &c = Current();
    const QString source = QString::fromUtf8(singular);
    const auto it = c.plurals.constFind(source);
    if (it != c.plurals.cend()) {
        const int form = c.rule.Form(n);
        if (form < it->size() && !it->at(form).isEmpty())
            return it->at(form);
    }
    return n == 1 ? source : QString::fromUtf8(plural);
}

bool SetLanguage(const QString &code)
{
    ++generation;  // whatever the outcome, the texts may differ from now on
    Catalogue &c = Current();
    const QString language = code.isEmpty() ? QStringLiteral("es") : code;
    // Loading the shown language again keeps what the windows showed before it.
    if (language.compare(c.language, Qt::CaseInsensitive) != 0) {
        c.previous = std::move(c.texts);
        c.previousSources.clear();
        c.previousSourcesMade = false;
    }
    c.texts.clear();
    c.plurals.clear();
    c.rule = PluralRule();
    c.language = language;
    LoadQtTranslation(c.language);
    if (!UseFontForLanguage(c.language))
        qWarning("No installed font draws the script of %s: its texts show as boxes (Debian: fonts-noto-cjk)",
                 qPrintable(c.language));
    const bool spanish = c.language.compare(QLatin1String("es"), Qt::CaseInsensitive) == 0;
    MoTexts read;
    const QString dir = CatalogueFolder() + QLatin1Char('/') + c.language;
    // Spanish needs no catalogue; the one it may have covers the few texts whose source is English.
    if (!ReadMo(dir + QStringLiteral("/LC_MESSAGES/kolvar.mo"), read))
        return spanish;
    c.texts = std::move(read.texts);
    c.plurals = std::move(read.plurals);
    c.rule = PluralRule::FromHeader(read.header);
    return true;
}

QString SourceOfShown(const QString &shown)
{
    Catalogue &c = Current();
    if (!c.previousSourcesMade) {
        for (auto it = c.previous.cbegin(); it != c.previous.cend(); ++it) {
            auto found = c.previousSources.find(it.value());
            if (found == c.previousSources.end())
                c.previousSources.insert(it.value(), it.key());
            else if (*found != it.key())
                found->clear();
        }
        c.previousSourcesMade = true;
    }
    const auto back = c.previousSources.constFind(shown);
    if (back != c.previousSources.cend() && !back->isEmpty())
        return *back;
    if (c.texts.contains(shown) || c.previous.contains(shown))
        return shown;
    return QString();
}

bool ReadCatalogue(const QString &code, QHash<QString, QString> &texts, const QString &name)
{
    MoTexts read;
    if (!ReadMo(CatalogueFolder() + QLatin1Char('/') + code + QStringLiteral("/LC_MESSAGES/") + name + QStringLiteral(".mo"),
                read))
        return false;
    texts.insert(read.texts);
    return true;
}

QString CurrentLanguage() { return Current().language; }

QLocale LanguageLocale()
{
    const QString code = CurrentLanguage();
    return QLocale(code.isEmpty() ? QStringLiteral("es") : code);
}

int LanguageGeneration() { return generation.load(std::memory_order_relaxed); }

void SetCatalogueFolder(const QString &folder) { Current().folder = folder; }

}  // namespace platform
