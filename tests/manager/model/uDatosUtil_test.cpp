/*
 * Checks the functions that turn race data into texts, dates, search patterns and folder names,
 * and those that copy and remove folders. Most tests walk a table of inputs and expected results
 * with EXPECT checks, so one failing row does not hide the others. Search patterns are judged by a
 * real SQLite query instead of by their text, and the folder tests work on temporary folders. The
 * language, the default locale and HOME belong to the whole process, so the tests that change them
 * set them again through scope guards, even when an ASSERT leaves the test early.
 */
#include "uDatosUtil.h"

#include "ScriptedPrompt.h"
#include "SearchFold.h"
#include "SqlDatabase.h"
#include "SqlDate.h"
#include "TempDir.h"

#include "KolvarTest.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

using namespace manager;

// Numbers 1 to 26 give A to Z; after that the alphabet starts again with the count of finished
// rounds behind the letter. 53 is two rounds of 26 plus 1, hence A2, while 52 still belongs to the
// second round and gives Z1. Zero and negative numbers give a dash.
TEST(DatosUtil, LetraManga)
{
    const std::pair<int, const char *> casos[] = {{0, "-"}, {-3, "-"}, {1, "A"}, {26, "Z"}, {27, "A1"}, {52, "Z1"}, {53, "A2"}};
    for (const auto &[n, letra] : casos)
        EXPECT_EQ(LetraManga(n), QString::fromLatin1(letra)) << n;
}

// The nickname is added in parentheses only when it says something new: one that differs from the
// name just in case is left out, as a blank one is.
TEST(DatosUtil, NombreConApodo)
{
    const struct {
        const char *nombre, *apodo, *texto;
    } casos[] = {{"Ana Gil", "ana gil", "Ana Gil"}, {"Ana Gil", "", "Ana Gil"}, {"Ana Gil", "Flash", "Ana Gil (Flash)"}};
    for (const auto &c : casos)
        EXPECT_EQ(NombreConApodo(QString::fromUtf8(c.nombre), QString::fromUtf8(c.apodo)), QString::fromUtf8(c.texto));
}

// A missing part of a title leaves no separator behind.
TEST(DatosUtil, UnirTituloLeavesOutBlankParts)
{
    // Each part is trimmed before it is judged, so a part of spaces counts as missing and " Liga "
    // joins as "Liga". A gap in the middle gives one separator, not two: A, nothing and C make "A
    // - C".
    const struct {
        QStringList partes;
        const char *separador, *titulo;
    } casos[] = {
        {{QStringLiteral("[Buggy] Liga"), QStringLiteral("Open Diciembre")}, " / ", "[Buggy] Liga / Open Diciembre"},
        {{QString(), QStringLiteral("Open Buggy Diciembre")}, " / ", "Open Buggy Diciembre"},
        {{QStringLiteral("  "), QStringLiteral("Open Buggy Diciembre")}, ": ", "Open Buggy Diciembre"},
        {{QStringLiteral("[Buggy] Liga"), QString()}, ": ", "[Buggy] Liga"},
        {{QStringLiteral(" Liga "), QStringLiteral(" Open ")}, ": ", "Liga: Open"},
        {{QStringLiteral("A"), QString(), QStringLiteral("C")}, " - ", "A - C"},
        {{QString(), QString()}, " / ", ""},
        {{}, " / ", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(UnirTitulo(c.partes, QString::fromLatin1(c.separador)), QString::fromUtf8(c.titulo)) << c.titulo;
}

// One date format for the user: the locale's short one, with four-digit years.
TEST(DatosUtil, TextoFechaIsTheLocalesShortDateWithAFourDigitYear)
{
    // A day above 12 cannot pass for a month, so an exchange of day and month shows in the text.
    const QDate dia(2026, 12, 16);
    const struct {
        QLocale locale;
        const char *formato, *texto;
    } casos[] = {
        {QLocale(QLocale::Spanish, QLocale::Spain), "d/M/yyyy", "16/12/2026"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "M/d/yyyy", "12/16/2026"},
        {QLocale(QLocale::German, QLocale::Germany), "dd.MM.yyyy", "16.12.2026"},
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "dd/MM/yyyy", "16/12/2026"},
        {QLocale::c(), "d MMM yyyy", "16 Dec 2026"},
    };
    for (const auto &c : casos) {
        // The format is checked apart from the text because callers also use it to read dates
        // back. With a two-digit year Qt would by default read 26 as 1926, and the round trip
        // below would fail.
        EXPECT_EQ(FormatoFecha(c.locale), QString::fromLatin1(c.formato)) << c.locale.name().toStdString();
        EXPECT_EQ(TextoFecha(dia, c.locale), QString::fromUtf8(c.texto)) << c.locale.name().toStdString();
        // What is shown reads back as the same day.
        EXPECT_EQ(c.locale.toDate(TextoFecha(dia, c.locale), FormatoFecha(c.locale)), dia);
    }
    // An invalid date gives an empty text, not a placeholder.
    EXPECT_EQ(TextoFecha(QDate()), QString());
}

// Without a locale named, dates follow the language shown, whatever the system's locale: a French or German club
// never reads an English month.
TEST(DatosUtil, TextoFechaFollowsTheLanguageShown)
{
    const QDate dia(2026, 11, 15);
    // Sets Spanish instead of the language found before, since other tests here compare messages
    // in Spanish.
    const auto espanol = qScopeGuard([] { platform::SetLanguage(QStringLiteral("es")); });
    // A default-constructed QLocale copies the current default, so it has to be taken before
    // setDefault replaces it.
    const QLocale antes;
    // With the C locale as default, a date that used it by mistake would come out as "15 Nov 2026"
    // and match none of the rows.
    QLocale::setDefault(QLocale::c());
    const auto sistema = qScopeGuard([antes] { QLocale::setDefault(antes); });
    const struct {
        const char *idioma, *texto;
    } casos[] = {{"es", "15/11/2026"}, {"fr_FR", "15/11/2026"}, {"de_DE", "15.11.2026"}, {"en_US", "11/15/2026"}};
    for (const auto &c : casos) {
        platform::SetLanguage(QString::fromLatin1(c.idioma));
        EXPECT_EQ(TextoFecha(dia), QString::fromLatin1(c.texto)) << c.idioma;
        // Both calls leave out the locale, so this also checks that text and format follow the
        // same language.
        EXPECT_EQ(platform::LanguageLocale().toDate(TextoFecha(dia), FormatoFecha()), dia) << c.idioma;
    }
}

TEST(DatosUtil, DuracionSegundosAndSmallTexts)
{
    // The flag tells whether the value is already in seconds; otherwise it is in minutes,
    // fractions included: 2.5 minutes are 150 seconds.
    EXPECT_EQ(DuracionSegundos(true, 12), 12);
    EXPECT_EQ(DuracionSegundos(false, 5), 300);
    EXPECT_EQ(DuracionSegundos(false, 2.5), 150);
    EXPECT_EQ(SegundosEnteros(DuracionSegundos(false, 0.2075)), 12);  // 12.45 s
    // Rounding is to the nearest second with halves going up, so 12.5 gives 13 while the 12.45
    // above gives 12.
    EXPECT_EQ(SegundosEnteros(12.5), 13);
    EXPECT_EQ(SegundosEnteros(DuracionSegundos(true, 7)), 7);
    // Each space becomes its own underscore, so two in a row give two; other characters, ñ
    // included, stay.
    EXPECT_EQ(EspaciosAGuiones(QStringLiteral("Gran Premio de  Otoño")), QStringLiteral("Gran_Premio_de__Otoño"));
    // The second argument stands in for a null field only; a number is turned into its text.
    EXPECT_EQ(CampoToStr(QVariant(), QStringLiteral("?")), QStringLiteral("?"));
    EXPECT_EQ(CampoToStr(QVariant(7), QStringLiteral("?")), QStringLiteral("7"));
}

// The flag decides whether the time of day is kept. Without it the value is the day count of
// midnight, so all moments of one day give the same number. An invalid moment gives a null
// variant, which binds as NULL instead of as some day.
TEST(DatosUtil, FechaSQLIsABoundDayCount)
{
    const QDateTime momento(QDate(2024, 3, 5), QTime(17, 30, 12));
    EXPECT_DOUBLE_EQ(FechaSQL(true, momento).toDouble(), platform::ToDayCount(momento));
    EXPECT_DOUBLE_EQ(FechaSQL(false, momento).toDouble(), platform::ToDayCount(QDateTime(QDate(2024, 3, 5), QTime(0, 0))));
    EXPECT_TRUE(FechaSQL(false, QDateTime()).isNull());
}

namespace {

// Runs `SIN_ACENTOS(nombre) GLOB '*' || pattern || '*'` in SQLite, as the drivers search does.
bool Encuentra(const QString &buscado, const QString &nombre)
{
    // SIN_ACENTOS is not one of SQLite's built-in functions, so this comes before the connection
    // below is opened.
    platform::EnsureSqlCollations();
    // The false asks Qt not to open the connection, only to look it up by name. The first call
    // finds none and creates it; later calls use it again, as adding the same name twice would
    // replace it with a warning. The query reads no table, so an empty database in memory is
    // enough.
    auto db = QSqlDatabase::database(QStringLiteral("glob"), false);
    if (!db.isValid()) {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("glob"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        db.open();
    }
    QSqlQuery q(db);
    q.prepare(QStringLiteral("SELECT SIN_ACENTOS(:nombre) GLOB :patron"));
    q.bindValue(QStringLiteral(":nombre"), nombre);
    // The outer asterisks are added after PatronSinAcentos has treated the typed text, so they
    // alone act as wildcards and let the text match anywhere in the name.
    q.bindValue(QStringLiteral(":patron"), QString(QLatin1Char('*') + PatronSinAcentos(buscado) + QLatin1Char('*')));
    EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
    // The query gives a single row holding 1 or 0. If it failed, the value is invalid and reads as
    // 0, so the caller gets false besides the failure reported above.
    q.next();
    return q.value(0).toInt() == 1;
}

}  // namespace

// The search finds a name whatever its case and accents, either way round, for the letters that decompose and for
// those that do not; ñ is a letter of its own; GLOB's own characters are matched as themselves.
TEST(DatosUtil, PatronSinAcentos)
{
    // GLOB minds case, unlike LIKE, so both the name and the pattern have to be folded the same
    // way. Letters such as ł, ø and ß have no decomposition in Unicode and need replacements of
    // their own, some longer than one letter: ß gives ss, þ gives th. The false rows guard against
    // folding or matching too much: "nu" must not find "Ñu", and "Lu*" must not find "Luis".
    const struct {
        const char *buscado, *nombre;
        bool encontrado;
    } casos[] = {
        {"jose", "José Pérez", true},       {"JOSÉ", "jose perez", true},       {"peña", "PEÑA Ruiz", true},
        {"muller", "Thomas Müller", true},  {"URSULA", "úrsula", true},         {"O'Neil", "Pat O'Neil", true},
        {"Lu*", "Luis", false},             {"Lu*", "Lu* Team", true},          {"a?b", "axb", false},
        {"a?b", "a?b", true},               {"[x]", "[x] Racing", true},        {"garcia", "Gómez", false},
        {"françois", "Francois", true},     {"emile", "Émile Roux", true},      {"ake", "Åke Berg", true},
        {"cagla", "Çağla Demir", true},     {"lukasz", "Łukasz Nowak", true},   {"oster", "Jens Øster", true},
        {"yilmaz", "Ali Yılmaz", true},     {"simek", "Petr Šimek", true},      {"ÅKE", "ake berg", true},
        {"Łukasz", "LUKASZ", true},         {"dordevic", "Đorđević", true},     {"strasse", "Hauptstraße", true},
        {"STRASSE", "HAUPTSTRASSE", true},  {"aeron", "Æron", true},            {"oeuvre", "Œuvre", true},
        {"thor", "Þór", true},              {"ijssel", "ĳssel", true},          {"istanbul", "İstanbul", true},
        {"nguyen", "Nguyễn Văn", true},     {"dragos", "Dragoș", true},          {"lukasz", "Lucas", false},
        {"oster", "Olsen", false},          {"ÑU", "ñu", true},                 {"nu", "Ñu", false},
    };
    for (const auto &c : casos)
        EXPECT_EQ(Encuentra(QString::fromUtf8(c.buscado), QString::fromUtf8(c.nombre)), c.encontrado)
            << c.buscado << " in " << c.nombre;
}

// Letters of other scripts keep the marks that make them other letters.
TEST(DatosUtil, FoldingLeavesOtherScriptsLettersApart)
{
    // й decomposes into и and a breve, so dropping every combining mark would make the two letters
    // one. Case is still folded, and Latin letters in the same function lose their marks.
    EXPECT_EQ(platform::FoldForSearch(QStringLiteral("Йорк")), QStringLiteral("йорк"));
    EXPECT_NE(platform::FoldForSearch(QStringLiteral("й")), platform::FoldForSearch(QStringLiteral("и")));
    EXPECT_EQ(platform::FoldForSearch(QStringLiteral("Ærø Łódź")), QStringLiteral("aero lodz"));
}

TEST(DatosUtil, FolderNames)
{
    // The function returns the objection as text, so an empty result means the name is accepted.
    // Besides path separators it refuses characters Windows forbids and a dot or space at the end,
    // which Windows would drop; a dot at the start is fine.
    for (const char *malo : {"", ".", "..", "A/B", "x.", "x ", "a\\b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b"})
        EXPECT_FALSE(ComprobarNombreCarpeta(QString::fromLatin1(malo)).isEmpty()) << '"' << malo << '"';
    for (const char *bueno : {"Campeonato 2024", "G.P. Otoño", ".oculto", "O'Neil"})
        EXPECT_TRUE(ComprobarNombreCarpeta(QString::fromUtf8(bueno)).isEmpty()) << bueno;

    testsupport::TempDir base, fuera;
    const QString datos = base.file(QStringLiteral("Datos"));
    QDir().mkpath(datos);
    // The name is cleaned before it is joined to the folder, so ".." cannot climb out and "A/B"
    // cannot make two levels. An empty name gives an empty path instead of the data folder itself.
    EXPECT_EQ(CarpetaDeNombre(datos, QStringLiteral("Liga")), QDir(datos).filePath(QStringLiteral("Liga")));
    EXPECT_EQ(CarpetaDeNombre(datos, QStringLiteral("..")), QDir(datos).filePath(QStringLiteral("_")));
    EXPECT_EQ(CarpetaDeNombre(datos, QStringLiteral("A/B")), QDir(datos).filePath(QStringLiteral("A_B")));
    EXPECT_TRUE(CarpetaDeNombre(datos, QString()).isEmpty());
    // A link inside the data folder that leads out of it.
    ASSERT_TRUE(QFile::link(fuera.path(), QDir(datos).filePath(QStringLiteral("Enlace"))));
    // The name is a valid one and the path reads as being inside; only following the link shows
    // that it leads elsewhere. The empty path is the refusal.
    EXPECT_TRUE(CarpetaDeNombre(datos, QStringLiteral("Enlace")).isEmpty());
    // The path begins with the data folder's text, but the first ".." leaves Liga and the second
    // leaves Datos, so x lies beside Datos. The folder also does not count as being below itself.
    EXPECT_FALSE(RutaBajoCarpeta(datos + QStringLiteral("/Liga/../../x"), datos));
    EXPECT_FALSE(RutaBajoCarpeta(datos, datos));
    EXPECT_TRUE(RutaBajoCarpeta(datos + QStringLiteral("/Liga/Prueba 1"), datos));
}

// A name that can name a folder keeps its folder; any other is cleaned into one, and a name too long for a file
// system is cut and told apart from its neighbours.
TEST(DatosUtil, NombreCarpetaCleansOnlyWhatCannotNameAFolder)
{
    // Each character that cannot stand in a name becomes one underscore, control characters such
    // as a tab included. Dots and spaces at the end are dropped instead, so "Copa . " gives
    // "Copa", and a name of nothing but dots ends as "_".
    const struct {
        const char *nombre, *carpeta;
    } casos[] = {
        {"Touring", "Touring"},           {"G.P. Otoño", "G.P. Otoño"},   {".oculto", ".oculto"},
        {"Touring 1/10", "Touring 1_10"}, {"a\\b:c*d?e", "a_b_c_d_e"},   {"<GT> \"Pro\" |", "_GT_ _Pro_ _"},
        {"Copa.", "Copa"},                {"Copa . ", "Copa"},            {"..", "_"},
        {".", "_"},                       {"/", "_"},                     {"a\tb", "a_b"},
        {"", ""},
    };
    for (const auto &c : casos)
        EXPECT_EQ(NombreCarpeta(QString::fromUtf8(c.nombre)), QString::fromUtf8(c.carpeta)) << c.nombre;

    // é takes two bytes in UTF-8, so these 150 letters are 300 bytes: the limit of 200 is counted
    // in bytes, not letters.
    const QString largo = QString(150, QChar(u'é'));
    const QString otro = largo + QLatin1Char('x');
    for (const QString &nombre : {largo, otro}) {
        const QString carpeta = NombreCarpeta(nombre);
        EXPECT_LE(carpeta.toUtf8().size(), 200);
        // 90 letters are 180 bytes, so at most 20 bytes of the result go to telling cut names
        // apart.
        EXPECT_TRUE(carpeta.startsWith(QString(90, QChar(u'é'))));
        EXPECT_TRUE(ComprobarNombreCarpeta(carpeta).isEmpty());
    }
    // Both names share their first 150 letters, so a plain cut would put two events in one folder.
    EXPECT_NE(NombreCarpeta(largo), NombreCarpeta(otro));
    // Exactly 200 bytes still fit, and the name is kept unchanged.
    EXPECT_EQ(NombreCarpeta(QString(200, QLatin1Char('a'))), QString(200, QLatin1Char('a')));
}

TEST(DatosUtil, EliminarCarpetaSendsToTheTrashOnlyBelowTheBase)
{
    // The trash of a home folder of the test's own.
    testsupport::TempDir home, base, fuera;
    const QByteArray homeAntes = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // Declared after the temporary folders, so it runs before they are destroyed and HOME never
    // names a removed folder.
    const auto restaurar = qScopeGuard([&] { qputenv("HOME", homeAntes); });
    const QString papelera = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // If the data location does not follow HOME, as when XDG_DATA_HOME is set, the test stops here
    // before anything reaches the user's real trash.
    ASSERT_TRUE(papelera.startsWith(home.path()));
    // A home without its data folder yet: the trash is made there, never beside the working folder.
    ASSERT_FALSE(QFileInfo::exists(papelera));
    // A trash keeps its content in "files" and its records in "info". If its own folder could not
    // be resolved, these two would appear in the working folder. Their presence is noted first, so
    // ones that were already there do not fail the test.
    const QStringList aparte{QDir::current().filePath(QStringLiteral("files")),
                             QDir::current().filePath(QStringLiteral("info"))};
    const bool aparteAntes = QFileInfo::exists(aparte[0]) || QFileInfo::exists(aparte[1]);

    EXPECT_FALSE(EliminarCarpeta(base.file(QStringLiteral("missing")), base.path()));
    fuera.write(QStringLiteral("keep/file.txt"), "x");
    EXPECT_FALSE(EliminarCarpeta(fuera.file(QStringLiteral("keep")), base.path()));
    EXPECT_TRUE(QFileInfo::exists(fuera.file(QStringLiteral("keep/file.txt"))));

    base.write(QStringLiteral("Liga/Prueba/laps.dat"), "laps");
    // The base itself is refused, since removing it would take every folder below it along.
    EXPECT_FALSE(EliminarCarpeta(base.path(), base.path()));
    // Only the named folder goes: its parent Liga stays, although now empty, and the trash holds
    // the folder under its last name, Prueba, with its content.
    EXPECT_TRUE(EliminarCarpeta(base.file(QStringLiteral("Liga/Prueba")), base.path()));
    EXPECT_FALSE(QFileInfo::exists(base.file(QStringLiteral("Liga/Prueba"))));
    EXPECT_TRUE(QFileInfo::exists(base.file(QStringLiteral("Liga"))));
    EXPECT_TRUE(QFileInfo::exists(papelera + QStringLiteral("/Trash/files/Prueba/laps.dat")));
    EXPECT_EQ(QFileInfo::exists(aparte[0]) || QFileInfo::exists(aparte[1]), aparteAntes);
}

TEST(DatosUtil, CopiarCarpetaPrueba)
{
    testsupport::TempDir base;
    base.write(QStringLiteral("Liga/Uno/laps.dat"), "laps");
    base.write(QStringLiteral("Liga/Uno/Final/a.rcf"), "race");
    // The destination does not exist yet and is made by the copy, subfolders included. The last
    // argument is the folder that source and destination have to lie under.
    EXPECT_TRUE(CopiarCarpetaPrueba(base.file(QStringLiteral("Liga/Uno")), base.file(QStringLiteral("Liga/Dos")), base.path()));
    EXPECT_EQ(base.read(QStringLiteral("Liga/Dos/laps.dat")), QByteArray("laps"));
    EXPECT_EQ(base.read(QStringLiteral("Liga/Dos/Final/a.rcf")), QByteArray("race"));

    // A file already at the destination is not replaced, and the failure is shown.
    base.write(QStringLiteral("Liga/Tres/laps.dat"), "mine");
    // Takes the place of the message box and keeps what it was asked to show, so the count below
    // covers the second copy alone.
    testsupport::ScriptedPrompt prompt;
    EXPECT_FALSE(CopiarCarpetaPrueba(base.file(QStringLiteral("Liga/Uno")), base.file(QStringLiteral("Liga/Tres")), base.path()));
    EXPECT_EQ(base.read(QStringLiteral("Liga/Tres/laps.dat")), QByteArray("mine"));
    ASSERT_EQ(prompt.shown.size(), 1);
    EXPECT_EQ(prompt.shown[0].text, QStringLiteral("Error duplicando los ficheros de la carrera"));

    testsupport::TempDir fuera;
    // A destination outside the base is refused before anything is created there.
    EXPECT_FALSE(CopiarCarpetaPrueba(base.file(QStringLiteral("Liga/Uno")), fuera.file(QStringLiteral("x")), base.path()));
    EXPECT_FALSE(QFileInfo::exists(fuera.file(QStringLiteral("x"))));
}
