// The links of a host that are not verified yet: one address holds at most a few that have not
// greeted, the oldest of them making room; links that greeted and other addresses are left alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/networking/joining_links.h"

namespace {

using tv::JoiningLinks;

struct Step {
    int pid;
    std::string address;
    bool greets;  // greets right after connecting
    int ended;    // the link the host must end (0: none)
};

TEST(JoiningLinks, AnAddressHoldsAFewSilentLinksAndTheOldestMakesRoom) {
    static_assert(JoiningLinks::PER_ADDRESS == 4, "the table below counts four silent links per address");
    struct Case {
        const char* name;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        {"the fifth silent link ends the first",
         {{2, "a", false, 0}, {3, "a", false, 0}, {4, "a", false, 0}, {5, "a", false, 0}, {6, "a", false, 2},
          {7, "a", false, 3}}},
        {"links that greeted neither count nor end",
         {{2, "a", true, 0}, {3, "a", false, 0}, {4, "a", false, 0}, {5, "a", false, 0}, {6, "a", false, 0},
          {7, "a", false, 3}, {8, "a", true, 4}}},
        {"another address has its own share",
         {{2, "b", false, 0}, {3, "a", false, 0}, {4, "a", false, 0}, {5, "a", false, 0}, {6, "a", false, 0},
          {7, "a", false, 3}, {8, "b", false, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        JoiningLinks links;
        for (const Step& s : c.steps) {
            EXPECT_EQ(links.add(s.pid, s.address), s.ended) << "link " << s.pid;
            if (s.ended) EXPECT_FALSE(links.has(s.ended));
            if (s.greets) links.greeted(s.pid);
        }
    }
}

TEST(JoiningLinks, AVerifiedOrClosedLinkLeavesItsPlace) {
    JoiningLinks links;
    for (int pid = 2; pid <= 5; ++pid) EXPECT_EQ(links.add(pid, "a"), 0);
    links.remove(2);  // verified
    links.remove(3);  // closed
    EXPECT_EQ(links.add(6, "a"), 0);
    EXPECT_EQ(links.add(7, "a"), 0);
    EXPECT_EQ(links.add(8, "a"), 4);
}

}  // namespace
