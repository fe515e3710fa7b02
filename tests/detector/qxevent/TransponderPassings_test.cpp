#include "TransponderPassings.h"

#include "KolvarTest.h"

#include <string>
#include <vector>

using namespace detector;

namespace {

struct Report {
    std::uint32_t first;
    int id;
    std::uint32_t duration;
    bool operator==(const Report &) const = default;
};

std::ostream &operator<<(std::ostream &out, const Report &r)
{
    return out << "{" << r.first << ", id " << r.id << ", " << r.duration << " ms}";
}

// Feeds one transponder's presence, one character per sampling 7 ms apart ('x' present, '.' absent).
std::vector<Report> passingsOf(const std::string &presence, int id = 5)
{
    std::vector<Report> reports;
    TransponderPassings passings([&](std::uint32_t first, int tx, std::uint32_t duration) {
        reports.push_back({first, tx, duration});
    });
    std::uint32_t now = 0;
    for (char c : presence) {
        passings.update(id, c == 'x', now);
        now += 7;
    }
    return reports;
}

TEST(TransponderPassings, EndsAtTheThirdMissIncludingTheMisses)
{
    struct Case {
        const char *presence;
        std::vector<Report> expected;
    };
    const Case cases[] = {
        {"xxx...", {{0, 5, 35}}},
        {"xxx.xx...", {{0, 5, 56}}},       // one miss: same passing
        {"xxx..xx...", {{0, 5, 63}}},      // two misses: same passing
        {"xxx...xx...", {{0, 5, 35}, {42, 5, 28}}},
        {"..x...", {{14, 5, 21}}},
        {"xxx..", {}},                      // not yet ended
        {"......", {}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(passingsOf(c.presence), c.expected) << c.presence;
}

TEST(TransponderPassings, LongPresenceIsReportedInPiecesOfJustOverASecond)
{
    // Present for 2.5 s, then gone.
    std::string presence(358, 'x');
    presence.append(3, '.');
    const auto reports = passingsOf(presence);
    ASSERT_EQ(reports.size(), 3u);
    EXPECT_EQ(reports[0], (Report{0, 5, 1001}));
    EXPECT_EQ(reports[1], (Report{1001, 5, 1001}));
    // The last piece runs from the sampling that closed the second one to the third miss.
    EXPECT_EQ(reports[2], (Report{2002, 5, 360 * 7 - 2002}));
}

TEST(TransponderPassings, IdsOutsideOneToTwentyNineAreIgnored)
{
    EXPECT_TRUE(passingsOf("xxx...", 0).empty());
    EXPECT_TRUE(passingsOf("xxx...", 30).empty());
    EXPECT_EQ(passingsOf("xxx...", 29), (std::vector<Report>{{0, 29, 35}}));
}

}  // namespace
