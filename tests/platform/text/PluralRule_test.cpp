#include "PluralRule.h"
#include "Translate.h"

#include "MoCatalogue.h"
#include "TempDir.h"

#include <gtest/gtest.h>

namespace {

constexpr const char *Czech = "(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2";

// The rules catalogues use, and the forms they give across the numbers where languages differ.
TEST(PluralExpression, RulesOfTheLanguages)
{
    const struct {
        const char *rule;
        qint64 n;
        qint64 form;
    } cases[] = {
        {"0", 1, 0},
        {"0", 7, 0},
        {"n != 1", 0, 1},
        {"n != 1", 1, 0},
        {"n != 1", 2, 1},
        {"(n > 1)", 0, 0},
        {"(n > 1)", 1, 0},
        {"(n > 1)", 2, 1},
        {Czech, 0, 2},
        {Czech, 1, 0},
        {Czech, 2, 1},
        {Czech, 4, 1},
        {Czech, 5, 2},
        {Czech, 22, 2},
        // Polish and Russian: the remainders by 10 and 100
        {"(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)", 22, 1},
        {"(n==1 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)", 12, 2},
        {"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)", 21, 0},
        {"(n%10==1 && n%100!=11 ? 0 : n%10>=2 && n%10<=4 && (n%100<10 || n%100>=20) ? 1 : 2)", 111, 2},
        // Nested conditionals bind to the right, and || below && below comparisons
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : 3", 2, 2},
        {"n==0 ? 0 : n==1 ? 1 : n==2 ? 2 : 3", 9, 3},
        {"n==1 || n==2 && n==3", 1, 1},
        {"n<=2 == 1", 2, 1},
        {"  n\t%\n7 ", 15, 1},
    };
    for (const auto &c : cases) {
        const auto form = platform::EvaluatePluralExpression(QString::fromLatin1(c.rule), c.n);
        ASSERT_TRUE(form.has_value()) << c.rule;
        EXPECT_EQ(*form, c.form) << c.rule << " n=" << c.n;
    }
}

TEST(PluralExpression, WhatIsNotAPluralRuleGivesNothing)
{
    for (const char *rule : {"", "n +", "n + 1", "n / 2", "!n", "n = 1", "n | 1", "n & 1", "m != 1", "(n != 1",
                             "n != 1)", "n ? 1", "n % 0", "n % (n - n)", "abs(n)", "1e3", "n != 1; n",
                             "99999999999999999999 > n"}) {
        EXPECT_FALSE(platform::EvaluatePluralExpression(QString::fromLatin1(rule), 3).has_value()) << rule;
    }
    // A nesting too deep for the evaluator is refused, not followed.
    EXPECT_FALSE(platform::EvaluatePluralExpression(QString(100000, QLatin1Char('(')) + QLatin1Char('n') +
                                                        QString(100000, QLatin1Char(')')), 3)
                     .has_value());
}

// The header gives the number of forms and the rule; any fault in it leaves the Germanic rule.
TEST(PluralRuleHeader, FormsAndFallback)
{
    const QString before = QStringLiteral("Project-Id-Version: kolvar\nContent-Type: text/plain; charset=UTF-8\n");
    const struct {
        const char *line;
        int forms;
        int for1, for3, for5;
    } cases[] = {
        {"Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;\n", 3, 0, 1, 2},
        {"Plural-Forms: nplurals=1; plural=0;\n", 1, 0, 0, 0},
        {"Plural-Forms: nplurals=2; plural=(n > 1);\n", 2, 0, 1, 1},
        {"plural-forms:nplurals=2;plural=n!=1\n", 2, 0, 1, 1},
        {"", 2, 0, 1, 1},
        {"Plural-Forms: nplurals=3; plural=n / 2;\n", 2, 0, 1, 1},
        {"Plural-Forms: nplurals=2; plural=7;\n", 2, 0, 1, 1},
        {"Plural-Forms: plural=n==1 ? 0 : 1;\n", 2, 0, 1, 1},
        {"Plural-Forms: nplurals=x; plural=0;\n", 2, 0, 1, 1},
    };
    for (const auto &c : cases) {
        const platform::PluralRule rule = platform::PluralRule::FromHeader(before + QString::fromLatin1(c.line));
        EXPECT_EQ(rule.Forms(), c.forms) << c.line;
        EXPECT_EQ(rule.Form(1), c.for1) << c.line;
        EXPECT_EQ(rule.Form(3), c.for3) << c.line;
        EXPECT_EQ(rule.Form(5), c.for5) << c.line;
    }
    // A rule that holds for 1 but leaves the forms for another number falls back for that number only.
    const auto rule = platform::PluralRule::FromHeader(QStringLiteral("Plural-Forms: nplurals=2; plural=n;"));
    EXPECT_EQ(rule.Form(1), 1);
    EXPECT_EQ(rule.Form(0), 0);
    EXPECT_EQ(rule.Form(9), 1);
}

class TranslatePluralTest : public ::testing::Test {
protected:
    void Load(const QList<QPair<QByteArray, QByteArray>> &entries)
    {
        dir_.write(QStringLiteral("xx/LC_MESSAGES/kolvar.mo"), testsupport::MoCatalogue(entries));
        platform::SetCatalogueFolder(dir_.path());
        ASSERT_TRUE(platform::SetLanguage(QStringLiteral("xx")));
    }
    void TearDown() override
    {
        platform::SetLanguage(QStringLiteral("es"));
        platform::SetCatalogueFolder(QString());
    }
    static QString Laps(qint64 n) { return platform::TranslatePlural("%d vuelta", "%d vueltas", n); }

    testsupport::TempDir dir_;
};

TEST_F(TranslatePluralTest, CatalogueFormsByItsRule)
{
    using testsupport::PluralTexts;
    Load({{"", "Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;\n"},
          {PluralTexts({"%d vuelta", "%d vueltas"}), PluralTexts({"%d kolo", "%d kola", "%d kol"})},
          {"Salida", "Start"}});
    const struct {
        qint64 n;
        const char *text;
    } cases[] = {{0, "%d kol"}, {1, "%d kolo"}, {3, "%d kola"}, {4, "%d kola"}, {5, "%d kol"}, {-1, "%d kol"}};
    for (const auto &c : cases)
        EXPECT_EQ(Laps(c.n), QString::fromUtf8(c.text)) << c.n;
    // Singular texts stay as they were, and a plural entry is no singular one.
    EXPECT_EQ(platform::Translate("Salida"), QStringLiteral("Start"));
    EXPECT_EQ(platform::Translate("%d vuelta"), QStringLiteral("%d vuelta"));
}

// Without an entry, or with an entry short of the form a number takes, the Spanish text follows the number.
TEST_F(TranslatePluralTest, SpanishWhereTheCatalogueHasNoForm)
{
    using testsupport::PluralTexts;
    Load({{"", "Plural-Forms: nplurals=3; plural=(n==1) ? 0 : (n>=2 && n<=4) ? 1 : 2;\n"},
          {PluralTexts({"%d vuelta", "%d vueltas"}), PluralTexts({"%d kolo", ""})},
          {PluralTexts({"%d coche", "%d coches"}), "%d auto"}});
    const struct {
        qint64 n;
        const char *laps;
        const char *cars;
    } cases[] = {{1, "%d kolo", "%d auto"}, {3, "%d vueltas", "%d coches"}, {5, "%d vueltas", "%d coches"}};
    for (const auto &c : cases) {
        EXPECT_EQ(Laps(c.n), QString::fromUtf8(c.laps)) << c.n;
        EXPECT_EQ(platform::TranslatePlural("%d coche", "%d coches", c.n), QString::fromUtf8(c.cars)) << c.n;
        EXPECT_EQ(platform::TranslatePlural("%d piloto", "%d pilotos", c.n),
                  QString::fromUtf8(c.n == 1 ? "%d piloto" : "%d pilotos"))
            << c.n;
    }
}

// A catalogue without a header, or with a broken one, takes its first form for 1 and its second for the rest.
TEST_F(TranslatePluralTest, BadHeaderGivesTheGermanicRule)
{
    using testsupport::PluralTexts;
    for (const QByteArray &header : {QByteArray(), QByteArray("Plural-Forms: nplurals=2; plural=n * 2;\n")}) {
        QList<QPair<QByteArray, QByteArray>> entries{
            {PluralTexts({"%d vuelta", "%d vueltas"}), PluralTexts({"%d lap", "%d laps"})}};
        if (!header.isEmpty())
            entries.prepend({"", header});
        Load(entries);
        EXPECT_EQ(Laps(1), QStringLiteral("%d lap")) << header.constData();
        EXPECT_EQ(Laps(3), QStringLiteral("%d laps")) << header.constData();
        EXPECT_EQ(Laps(0), QStringLiteral("%d laps")) << header.constData();
    }
}

// A catalogue whose entries point past its end is refused whole; the texts stay Spanish.
TEST_F(TranslatePluralTest, DamagedCatalogueLeavesSpanish)
{
    using testsupport::PluralTexts;
    QByteArray mo = testsupport::MoCatalogue(
        {{PluralTexts({"%d vuelta", "%d vueltas"}), PluralTexts({"%d lap", "%d laps"})}});
    mo.chop(6);  // the end of the last form
    dir_.write(QStringLiteral("xx/LC_MESSAGES/kolvar.mo"), mo);
    platform::SetCatalogueFolder(dir_.path());
    EXPECT_FALSE(platform::SetLanguage(QStringLiteral("xx")));
    EXPECT_EQ(Laps(1), QStringLiteral("%d vuelta"));
    EXPECT_EQ(Laps(2), QStringLiteral("%d vueltas"));
}

}  // namespace
