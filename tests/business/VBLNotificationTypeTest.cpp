// The notification type set and the overtime rule history.
#include "business/configuration/VBLNotificationType.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/people/VBLOvertimeRuleHistory.h"

#include <vector>

namespace {

// Reads the set by position, so comparing the result with a list checks the order of the codes as
// well as their presence.
std::vector<int> Codes(VBLNotificationTypeSet& set) {
    std::vector<int> codes;
    for (unsigned int i = 0; i < set.GetCount(); ++i)
        codes.push_back(set.GetObject(i).GetCode());
    return codes;
}

// The codes go in one at a time through Add, so a list may be given in any order; the set decides
// the order in which Codes reads them back.
VBLNotificationTypeSet SetOf(std::initializer_list<int> codes) {
    VBLNotificationTypeSet set;
    for (int code : codes)
        set.Add(VBLNotificationType(code));
    return set;
}

// A rule as the assignments hold it: only its Id matters here.
struct Rule {
    // Kept as a plain number; GetId wraps it with Ref on each call, as the history is asked for
    // rules by datum.
    uint32_t id;
    VSQLDatum GetId() const { return Ref(id); }
    bool operator==(const Rule&) const = default;
};

// Stands in as the element type of the history template: it supplies the date range, the rule and
// the equality that the lookups below are tested with.
class Assignment : public VBLHistoricalObject {
public:
    Assignment(uint32_t rule, const VSQLDatum& start, const VSQLDatum& end)
        : m_rule{rule}, m_range(start, end) {}
    VBLDateRange GetDateRange() const override { return m_range; }
    Rule GetOvertimeRule() const { return m_rule; }
    // Both parts must agree. Rule 8 from February 1 to 27 therefore differs from rule 8 from
    // February 1 to 28, which the Contains checks rely on.
    bool operator==(const Assignment& other) const {
        return m_rule == other.m_rule && m_range == other.m_range;
    }

private:
    Rule m_rule;
    VBLDateRange m_range;
};

// The year is fixed, so a test names only month and day; February 2026 ends on the 28th.
VSQLDate D(int month, int day) {
    return VSQLDate(2026, month, day);
}

} // namespace

TEST(VBLNotificationTypeSet, AddAllGivesTheCodesInUseInOrder) {
    // One code from inside the range that AddAll fills and one from outside it, to show that the
    // first is not doubled and the second is not lost.
    VBLNotificationTypeSet set = SetOf({99, 3});
    set.AddAll();
    // Codes 1 to 25 without 16 make 24, and the 99 held before makes 25; the 3 adds nothing.
    ASSERT_EQ(25u, set.GetCount()) << "codes already held stay single";
    std::vector<int> expected;
    for (int code = 1; code <= 25; ++code)
        if (code != 16)
            expected.push_back(code);
    expected.push_back(99);
    EXPECT_EQ(expected, Codes(set));
    EXPECT_FALSE(set.Contains(VBLNotificationType(16)));
    // With 25 codes the last valid position is 24, so 25 is the first one refused.
    ExpectFailure<VBLObjectSoftException>([&] { set.GetObject(25); }, 616,
                                          u"VBLObjectSet<Object>::GetObject - Out of range.");
}

TEST(VBLNotificationTypeSet, RemoveAllTakesOutWhatTheOtherHolds) {
    // The rows cover a partial overlap, no overlap, nothing to remove, nothing held, and
    // everything removed with the codes listed in another order.
    const struct {
        std::initializer_list<int> held, removed;
        std::vector<int> left;
    } cases[] = {
        {{1, 5, 9, 99}, {5, 99}, {1, 9}},
        {{1, 5}, {2, 3, 98}, {1, 5}},
        {{1, 5}, {}, {1, 5}},
        {{}, {1}, {}},
        {{4, 2}, {2, 4}, {}},
    };
    for (const auto& c : cases) {
        VBLNotificationTypeSet set = SetOf(c.held), other = SetOf(c.removed);
        set.RemoveAll(other);
        EXPECT_EQ(c.left, Codes(set));
        // The size of the list can serve as the expected count because no row repeats a code.
        EXPECT_EQ(c.removed.size(), other.GetCount()) << "the other set is left as it was";
    }
    VBLNotificationTypeSet copy = SetOf({7, 8});
    VBLNotificationTypeSet second(copy);
    copy.RemoveAll();
    EXPECT_EQ(std::vector<int>({7, 8}), Codes(second)) << "a copy holds codes of its own";
}

TEST(VBLOvertimeRuleHistory, FindsAssignmentsByRuleAndStartAndRemovesByDate) {
    VBLOvertimeRuleHistory<Assignment> history;
    // On an empty history the question is answered with false, while a removal at the same date
    // raises 616.
    EXPECT_FALSE(history.IsDefinedAt(D(3, 1)));
    ExpectFailure<VBLObjectSoftException>(
        [&] { history.RemoveHistoricalObject(D(3, 1)); }, 616,
        u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range.");

    // Rule 7 is assigned twice with rule 8 between, so a rule alone does not identify an
    // assignment; the start date is needed too.
    history.AddHistoricalObject(Assignment(7, D(1, 1), D(1, 31)));
    history.AddHistoricalObject(Assignment(8, D(2, 1), D(2, 28)));
    history.AddHistoricalObject(Assignment(7, D(3, 1), VSQLDatum::MaxDate()));

    EXPECT_TRUE(history.Contains(Assignment(8, D(2, 1), D(2, 28))));
    EXPECT_FALSE(history.Contains(Assignment(7, D(2, 1), D(2, 28)))) << "another rule";
    EXPECT_FALSE(history.Contains(Assignment(8, D(2, 1), D(2, 27)))) << "another range";

    // The start must match exactly: January 2 lies inside the first assignment of rule 7 but is
    // not its start, so the lookup gives -1.
    const struct {
        uint32_t rule;
        VSQLDatum start;
        int index;
    } lookups[] = {{7, D(1, 1), 0},  {7, D(3, 1), 2},  {8, D(2, 1), 1},
                   {7, D(2, 1), -1}, {8, D(3, 1), -1}, {7, D(1, 2), -1}};
    for (const auto& l : lookups)
        EXPECT_EQ(l.index, history.IndexOf(Ref(l.rule), l.start)) << l.rule;
    EXPECT_EQ(0, history.IndexOf(Ref(7), VSQLDateMin::VSQLDateMinFromValue(sql_date(2026, 1, 1))))
        << "a start date of another date type";

    history.RemoveHistoricalObject(D(2, 14)); // any day of the assignment removes it
    ASSERT_EQ(2u, history.GetCount());
    EXPECT_EQ(-1, history.IndexOf(Ref(8), D(2, 1)));
    // The second assignment of rule 7 moves from position 2 to 1 once the one before it is gone.
    EXPECT_EQ(1, history.IndexOf(Ref(7), D(3, 1)));
    // The neighbours are not stretched over the gap, so February 14 now belongs to no assignment
    // and cannot be removed again.
    ExpectFailure<VBLObjectSoftException>(
        [&] { history.RemoveHistoricalObject(D(2, 14)); }, 616,
        u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range.");
}
