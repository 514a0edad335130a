// Levels of posted approvers into path nodes and links.
#include "pages/sheets/VApprovalPathModules.h"

#include <gtest/gtest.h>

using namespace VApprovalPathModules;

namespace {

struct PlanCase {
    const char* name;
    std::vector<PostedApprover> approvers;
    std::vector<PlannedNode> nodes;
    std::vector<PlannedLink> links;
};

} // namespace

TEST(ApprovalPathPlan, LevelsBecomeNodesLinkedLevelToLevel) {
    const std::set<int> known = {1, 2, 3, 4};
    const PlanCase cases[] = {
        {"no approvers", {}, {}, {}},
        {"two starts and one follower",
         {{1, 4}, {1, 2}, {2, 3}},
         {{1, 4}, {2, 2}, {3, 3}},
         {{1, 1, 3}, {2, 2, 3}}},
        // Level 2 is empty: level 3 follows level 1.
        {"gap between levels",
         {{1, 4}, {3, 2}, {1, 3}},
         {{1, 4}, {2, 3}, {3, 2}},
         {{1, 1, 3}, {2, 2, 3}}},
        {"posted out of level order", {{2, 1}, {1, 2}}, {{1, 2}, {2, 1}}, {{1, 1, 2}}},
        // A level of 0, one past the number of approvers and an unknown type make nothing.
        {"left out", {{0, 1}, {5, 2}, {1, 99}, {1, 4}}, {{1, 4}}, {}},
        {"two by two",
         {{1, 1}, {1, 2}, {2, 3}, {2, 4}},
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}},
         {{1, 1, 3}, {2, 1, 4}, {3, 2, 3}, {4, 2, 4}}},
    };
    for (const PlanCase& c : cases) {
        const PathPlan plan = PlanPath(c.approvers, known);
        EXPECT_EQ(plan.nodes, c.nodes) << c.name;
        EXPECT_EQ(plan.links, c.links) << c.name;
    }
}
