#include "hosts/track_order.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace tunebrix::hosts {
namespace {

std::vector<std::string> Sorted(std::vector<std::string> names) {
    std::sort(names.begin(), names.end(),
              [](const std::string& a, const std::string& b) { return InTrackOrder(a, b); });
    return names;
}

TEST(TrackOrder, NumberedNamesPlayInTheirNumbersOrder) {
    const struct {
        std::vector<std::string> given;
        std::vector<std::string> played;
    } cases[] = {
        // Track numbers with and without leading zeros.
        {{"10 ten.mp3", "2 two.mp3", "1 one.mp3"}, {"1 one.mp3", "2 two.mp3", "10 ten.mp3"}},
        {{"10.mp3", "09.mp3", "1.mp3"}, {"1.mp3", "09.mp3", "10.mp3"}},
        // Discs as folders, then the tracks of each.
        {{"/a/CD2/01.mp3", "/a/CD10/01.mp3", "/a/CD1/02.mp3", "/a/CD1/01.mp3"},
         {"/a/CD1/01.mp3", "/a/CD1/02.mp3", "/a/CD2/01.mp3", "/a/CD10/01.mp3"}},
        // Letters without regard to case; a name before its longer forms.
        {{"b", "A", "a 2", "a"}, {"A", "a", "a 2", "b"}},
        // Numbers longer than any integer type.
        {{"123456789012345678901234.mp3", "99999999999999999999999.mp3"},
         {"99999999999999999999999.mp3", "123456789012345678901234.mp3"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Sorted(c.given), c.played);
}

TEST(TrackOrder, NamesThatDifferOnlyInCaseOrZerosStillHaveOneOrder) {
    const std::vector<std::string> names = {"1.mp3", "01.mp3", "A.mp3", "a.mp3"};
    for (const std::string& a : names) {
        EXPECT_FALSE(InTrackOrder(a, a)) << a;
        for (const std::string& b : names) {
            if (a == b) continue;
            EXPECT_NE(InTrackOrder(a, b), InTrackOrder(b, a)) << a << " " << b;
        }
    }
}

}  // namespace
}  // namespace tunebrix::hosts
