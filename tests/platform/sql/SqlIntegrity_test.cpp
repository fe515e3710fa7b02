/*
 * Checks the one-line summary of integrity faults: the first three are quoted, joined by
 * semicolons, and the rest become a count worded in the current language.
 */
#include "SqlIntegrity.h"
#include "Translate.h"

#include <gtest/gtest.h>

namespace {

// The faults past the first three are counted, in words that follow the count.
TEST(IntegritySummary, CountsTheFaultsLeftOutInTheLanguage)
{
    // The count is faults minus three, and it selects the plural form: Czech has one for 1,
    // another for 3 and another for 5, hence lists of 4, 6 and 8.
    const struct {
        const char *language;
        int faults;
        const char *tail;
    } cases[] = {
        {"es", 3, "c"},
        {"es", 4, "c; y 1 fallo más, en el registro"},
        {"es", 6, "c; y 3 fallos más, en el registro"},
        {"en_US", 4, "c; and 1 more fault, in the log"},
        {"en_US", 6, "c; and 3 more faults, in the log"},
        {"en_US", 8, "c; and 5 more faults, in the log"},
        {"cs_CZ", 4, "c; a další 1 chyba, v logu"},
        {"cs_CZ", 6, "c; a další 3 chyby, v logu"},
        {"cs_CZ", 8, "c; a dalších 5 chyb, v logu"},
    };
    for (const auto &c : cases) {
        ASSERT_TRUE(platform::SetLanguage(QString::fromLatin1(c.language))) << c.language;
        QStringList faults{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
        while (faults.size() < c.faults)
            faults << QStringLiteral("more");
        EXPECT_EQ(platform::IntegritySummary(faults), QStringLiteral("a; b; ") + QString::fromUtf8(c.tail))
            << c.language << c.faults;
    }
    // The language outlives the test, so it is put back to Spanish for those that run after it.
    platform::SetLanguage(QStringLiteral("es"));
}

}  // namespace
