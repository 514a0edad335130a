// The walk along the version table with a step table of recording steps and a context whose
// source version the steps move, so that the order of the steps, the step total and the
// progress relay show without a database.
#include "migrator/engine/MigratorExports.h"
#include "migrator/engine/MigratorState.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionChain.h"
#include "migrator/steps/StepTable.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// Answers for the source from a single number. The version must be readable again after each step,
// because a step reports its success by nothing but changing it.
class FakeContext : public VMigrationContext {
public:
    FakeContext() : VMigrationContext(nullptr) {}
    int SourceVersion() override { return version; }
    bool SourceConnected() override { return true; }
    bool SourceIsRelease() override { return true; }
    int version = 0;
};

// Both vectors grow by one entry per run, so final[i] belongs to steps[i]. With stuck set, a step
// is recorded but leaves the version where it was.
struct Recorded {
    std::vector<std::pair<int, int>> steps;
    std::vector<bool> final;
    bool stuck = false;
};

Recorded g_recorded;
// Does not own the context: MigratorState() holds it, and the steps reach it through this pointer.
FakeContext* g_context = nullptr;

class RecordingStep : public VMigratorBase {
public:
    RecordingStep(int from, int to) : VMigratorBase(nullptr, nullptr), m_from(from), m_to(to) {}
    void Run() override {
        g_recorded.steps.emplace_back(m_from, m_to);
        // True when the three switches are set together, which the tests expect of the last step
        // of a walk alone.
        g_recorded.final.push_back(m_languagePackSwitch && m_indexStatisticsSwitch &&
                                   m_recompileSwitch);
        // Reports the whole step as done in one call, so the relayed position is the end of the
        // step's share.
        m_current = m_total;
        Progress(u"step");
        if (!g_recorded.stuck)
            g_context->version = m_to;
    }
    int GetProgressTotal() override { return 40; }

private:
    int m_from;
    int m_to;
};

// CreateRecordingStep finds its versions here by row number, so the rows must stand in the same
// order as in the table given to SetStepTable.
std::vector<VStepRow> g_table;

VMigratorBase* CreateRecordingStep(VModuleHandle, VLogger*, int row) {
    return new RecordingStep(g_table[static_cast<size_t>(row)].from,
                             g_table[static_cast<size_t>(row)].to);
}

struct Position {
    std::string text;
    int current;
    int total;
};
std::vector<Position> g_positions;

// A null text is recorded as "(null)" instead of being converted.
void RecordPosition(const char16_t* text, int current, int total) {
    g_positions.push_back(
        {text ? Vantrel::WideToUtf8(text).GetText() : std::string("(null)"), current, total});
}

class VersionWalk : public testing::Test {
protected:
    void SetUp() override {
        g_table.clear();
        // Takes the version pairs from the table in place and swaps just the creators, so the walk
        // follows the real chain. Rows that start at version 1 get no creator.
        for (const VStepRow& row : GetStepTable())
            g_table.push_back({row.from, row.to, row.from == 1 ? nullptr : CreateRecordingStep,
                               row.scripts, row.buildNumber});
        SetStepTable(g_table);
        g_recorded = {};
        g_positions.clear();
        auto context = std::make_unique<FakeContext>();
        // The plain pointer has to be taken before the move empties the unique_ptr.
        g_context = context.get();
        MigratorState().context = std::move(context);
        ProgressCallback(RecordPosition);
    }
    void TearDown() override {
        CleanUp();
        // The next SetUp reads GetStepTable() again, so the recording rows must not stay
        // installed.
        SetStepTable({});
    }
};

TEST_F(VersionWalk, UpdateFrom24To26RunsFixUpsAndUpgradesInOrder) {
    g_context->version = 24;
    EXPECT_TRUE(UpdateToVersion(26, false));
    const std::vector<std::pair<int, int>> expected = {
        {24, 24}, {24, 25}, {25, 25}, {25, 26}, {26, 26}};
    EXPECT_EQ(g_recorded.steps, expected);
    EXPECT_EQ(g_recorded.final, (std::vector<bool>{false, false, false, false, true}));
    // The total is 11 although five steps run, which is why the last relayed position is 5 * 9090
    // = 45450. A share is 100000 / 11 rounded down.
    EXPECT_EQ(MigratorState().stepTotal, 11u);

    // Positions out of 100000: step i of 11 ends at (i + 1) * 9090; the run ends with "Update
    // Complete" although the last step's position stays below 100000.
    ASSERT_GE(g_positions.size(), 2u);
    EXPECT_EQ(g_positions.front().text, "Initializing");
    EXPECT_EQ(g_positions.back().text, "Update Complete");
    EXPECT_EQ(g_positions.back().current, 1);
    int last = 0;
    // The first and last entries are left out because they carry the opening and closing texts,
    // not a step's position.
    for (size_t i = 1; i + 1 < g_positions.size(); ++i) {
        EXPECT_EQ(g_positions[i].total, 100000);
        EXPECT_GE(g_positions[i].current, last);
        last = g_positions[i].current;
    }
    EXPECT_EQ(last, 5 * 9090);
}

TEST_F(VersionWalk, UpdateFrom14To26HasOneUpgradePerVersionBelow18) {
    g_context->version = 14;
    EXPECT_TRUE(UpdateToVersion(26, false));
    // Versions 14 to 17 take one upgrade each (4), versions 18 to 25 a fix-up and an upgrade each
    // (16), and the target its final fix-up (1).
    ASSERT_EQ(g_recorded.steps.size(), 21u);
    EXPECT_EQ(g_recorded.steps[0], std::make_pair(14, 15));
    EXPECT_EQ(g_recorded.steps[3], std::make_pair(17, 18));
    EXPECT_EQ(g_recorded.steps[4], std::make_pair(18, 18));
    EXPECT_EQ(g_recorded.steps[5], std::make_pair(18, 19));
    EXPECT_EQ(g_recorded.steps.back(), std::make_pair(26, 26));
    EXPECT_EQ(MigratorState().stepTotal, 21u);
}

TEST_F(VersionWalk, SourceAtTheTargetRunsOnlyItsFinalFixUp) {
    g_context->version = 12;
    EXPECT_TRUE(UpdateToVersion(12, false));
    EXPECT_EQ(g_recorded.steps, (std::vector<std::pair<int, int>>{{12, 12}}));
    EXPECT_EQ(g_recorded.final, std::vector<bool>{true});
}

TEST_F(VersionWalk, AnUpgradeThatDoesNotMoveTheVersionRunsOnce) {
    g_context->version = 25;
    g_recorded.stuck = true;
    // The walk must end in an exception here: with the version still at 25, looking up the next
    // step again would find the same upgrade without end.
    EXPECT_THROW(UpdateToVersion(26, false), VMigratorException);
    EXPECT_EQ(g_recorded.steps, (std::vector<std::pair<int, int>>{{25, 25}, {25, 26}}));
}

TEST_F(VersionWalk, RefusesAnOlderTargetAndAMissingStep) {
    g_context->version = 26;
    EXPECT_THROW(UpdateToVersion(25, false), VMigratorException);
    g_context->version = 3;
    try {
        UpdateToVersion(4, false);
        // FAIL() returns from the test rather than throwing under gtest's defaults, so the catch
        // below does not hide it.
        FAIL();
    } catch (const VMigratorException& e) {
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(e.GetMessage()).GetText()),
                  "Cannot Update source database version to destination version.  Please "
                  "Migrate instead.");
    }
}

} // namespace
