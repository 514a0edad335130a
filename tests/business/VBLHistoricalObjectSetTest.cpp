// Histories by non-overlapping date range and by effective date.
#include "business/base/VBLHistoricalObjectSet.h"
#include "business/base/VBLObjectException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <numeric>
#include <random>
#include <string>
#include <vector>

namespace {

// Exercises two date-ordered collections. VBLHistoricalObjectSet holds elements with a date range
// and refuses overlaps, so it may have gaps; VBLHistoricalObjectEffectiveDateSet holds elements
// with only a start date, each in effect until the next one begins. Both look up an element by
// date and raise code 616 when none applies. Tags lists the elements in stored order, while
// Refusal and PositionCode turn exceptions into values that can be compared.
VSQLDate D(int year, int month, int day) {
    return VSQLDate(year, month, day);
}

// A dated assignment: a range and a tag to tell the elements apart.
class Span : public VBLHistoricalObject {
public:
    // The constructor takes any range; refusing overlaps is left to the set.
    Span(const VBLDateRange& range, int tag_) : m_range(range), tag(tag_) {}
    VBLDateRange GetDateRange() const override { return m_range; }
    void SetDateRange(const VBLDateRange& range) { m_range = range; }

private:
    VBLDateRange m_range;

public:
    int tag;
};

Span S(const VSQLDatum& start, const VSQLDatum& end, int tag) {
    return Span(VBLDateRange(start, end), tag);
}

// An amount effective from a date.
struct Rate {
    // Rate has no base class: the effective-date set is a template that works with any type
    // offering GetEffectiveDate().
    Rate(const VSQLDatum& date, int tag_) : effective(date), tag(tag_) {}
    const VSQLDatum& GetEffectiveDate() const { return effective; }
    VSQLDatum effective;
    int tag;
};

// The code and message of the business exception the call raises.
std::pair<int, std::u16string> Refusal(const std::function<void()>& call) {
    // Only the soft business exception is turned into a pair; any other exception escapes and
    // fails the test. Code 0 with an empty text means that nothing was raised.
    try {
        call();
    } catch (const VBLObjectSoftException& e) {
        return {e.GetCode(), std::u16string(e.GetMessage().GetView())};
    }
    return {0, u""};
}

const std::pair<int, std::u16string> lookupOutOfRange{
    616, u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range."};

template <class Set>
std::vector<int> Tags(const Set& set) {
    // Reads by position, so the result shows the order in the set and not the order of adding.
    std::vector<int> tags;
    for (unsigned int i = 0; i < set.GetCount(); ++i)
        tags.push_back(set.GetAt(i).tag);
    return tags;
}

// A bad position must raise the general library error. The business exception is caught first and
// reported as -1, so it cannot pass for that error through its own code.
int PositionCode(const std::function<void()>& call) {
    try {
        call();
    } catch (const VBLObjectException&) {
        return -1;
    } catch (const Vantrel::Exception& e) {
        return e.GetCode();
    }
    return 0;
}

} // namespace

TEST(VBLHistoricalObjectSet, RefusesOverlapsWithInclusiveEndsAndKeepsDateOrder) {
    VBLHistoricalObjectSet<Span> set;
    set.AddHistoricalObject(S(D(2026, 3, 1), D(2026, 3, 31), 2));
    set.AddHistoricalObject(S(D(2026, 1, 1), D(2026, 1, 31), 1)); // added out of order
    struct Case {
        Span span;
        bool accepted;
    };
    // The cases run in order on one set, so an accepted span is already held when the next one is
    // tried. The refused spans have tag 9, which would appear in the tag list below if a refusal
    // had still added one.
    const Case cases[] = {
        {S(D(2026, 3, 31), D(2026, 4, 10), 9), false}, // starts on a held end
        {S(D(2026, 2, 10), D(2026, 3, 1), 9), false},  // ends on a held start
        {S(D(2025, 1, 1), D(2026, 12, 31), 9), false}, // covers a held range
        {S(D(2026, 3, 10), D(2026, 3, 10), 9), false}, // inside a held range
        {Span(VBLDateRange(), 9), false},              // open at both ends
        {S(D(2026, 2, 1), D(2026, 2, 28), 3), true},   // meets both neighbours
        {Span(VBLDateRange(D(2026, 4, 1)), 4), true},  // open end after the last
    };
    for (const Case& c : cases) {
        const auto refusal = Refusal([&] { set.AddHistoricalObject(c.span); });
        if (c.accepted)
            EXPECT_EQ(0, refusal.first) << c.span.tag;
        else
            EXPECT_EQ(std::make_pair(608, std::u16string(u"VBLHistoricalObjectSet::"
                                                         u"AddHistoricalObject - Historical "
                                                         u"object overlaps with existing "
                                                         u"historical data.")),
                      refusal);
    }
    EXPECT_EQ((std::vector<int>{1, 3, 2, 4}), Tags(set));
    // Four elements take positions 0 to 3, so 4 is the first one out of range.
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, PositionCode([&] { set.GetAt(4); }));

    // Lookups on the boundary days of elements that meet.
    struct Lookup {
        VSQLDate date;
        int tag; // 0: none holds the date
    };
    // Each element is looked up on its first and last day, where an off-by-one error would pick
    // the neighbour. The element with tag 4 has an open end and so also answers for 2100.
    const Lookup lookups[] = {{D(2025, 12, 31), 0}, {D(2026, 1, 1), 1},  {D(2026, 1, 31), 1},
                              {D(2026, 2, 1), 3},   {D(2026, 2, 28), 3}, {D(2026, 3, 1), 2},
                              {D(2026, 3, 31), 2},  {D(2026, 4, 1), 4},  {D(2100, 1, 1), 4},
                              {D(1899, 12, 31), 0}};
    for (const Lookup& l : lookups) {
        EXPECT_EQ(l.tag != 0, set.IsDefinedAt(l.date)) << l.tag;
        if (l.tag) {
            // Starts with tag 0 and an unrelated day, so a matching tag proves that the lookup
            // filled it.
            Span found = S(D(2000, 1, 1), D(2000, 1, 1), 0);
            set.GetHistoricalObject(found, l.date);
            EXPECT_EQ(l.tag, found.tag);
        } else {
            EXPECT_EQ(lookupOutOfRange, Refusal([&] { set.GetHistoricalObject(l.date); }));
        }
    }

    // A copy is deep.
    VBLHistoricalObjectSet<Span> copy(set);
    // Removing from the copy must leave all four elements in the original.
    copy.RemoveAt(0);
    EXPECT_EQ(4u, set.GetCount());
    EXPECT_EQ((std::vector<int>{3, 2, 4}), Tags(copy));
}

TEST(VBLHistoricalObjectSet, FollowingElementsCoveringAndEndingBefore) {
    VBLHistoricalObjectSet<Span> set;
    const std::pair<int, std::u16string> followingOutOfRange{
        616, u"VBLHistoricalObjectSet::GetFollowingIndex - Out of range."};
    // An empty set refuses both position lookups, whereas IsDefinedAt and HasFollowing answer
    // false; they are the way to ask without an exception.
    EXPECT_EQ(followingOutOfRange, Refusal([&] { set.GetFollowingIndex(D(2026, 1, 1)); }));
    EXPECT_EQ(lookupOutOfRange, Refusal([&] { set.GetHistoricalObject(D(2026, 1, 1)); }));
    EXPECT_FALSE(set.IsDefinedAt(D(2026, 1, 1)));
    EXPECT_FALSE(set.HasFollowing(D(2026, 1, 1)));

    set.AddHistoricalObject(S(D(2026, 1, 1), D(2026, 1, 31), 1));
    set.AddHistoricalObject(S(D(2026, 2, 1), D(2026, 2, 28), 2));
    set.AddHistoricalObject(S(D(2026, 3, 5), D(2026, 3, 31), 3));
    // The following element is the first one that starts after the date. On 1 January the element
    // starting that day does not count, so the answer is 1. On 5 March nothing starts later, and
    // the call is refused.
    EXPECT_EQ(1u, set.GetFollowingIndex(D(2026, 1, 1)));
    EXPECT_EQ(2u, set.GetFollowingIndex(D(2026, 3, 4)));
    EXPECT_EQ(0u, set.GetFollowingIndex(D(2025, 6, 1)));
    EXPECT_EQ(followingOutOfRange, Refusal([&] { set.GetFollowingIndex(D(2026, 3, 5)); }));
    EXPECT_TRUE(set.HasFollowing(D(2026, 3, 4)));
    EXPECT_FALSE(set.HasFollowing(D(2026, 3, 5)));

    // The range's start moves past the element that covers it, unless that leaves nothing.
    VBLDateRange range(D(2026, 2, 10), D(2026, 3, 20));
    // 10 February lies in the element that ends on 28 February, so the start moves to the next
    // day, 1 March, even though the next element begins only on 5 March.
    EXPECT_TRUE(set.StartAfterCovering(range));
    EXPECT_EQ(0, CompareDates(range.GetStartDate(), D(2026, 3, 1)));
    VBLDateRange inside(D(2026, 2, 10), D(2026, 2, 20));
    // 20 February is still inside the covering element, so nothing would be left; the call returns
    // false and the range keeps its start.
    EXPECT_FALSE(set.StartAfterCovering(inside));
    EXPECT_EQ(0, CompareDates(inside.GetStartDate(), D(2026, 2, 10)));
    VBLDateRange uncovered(D(2026, 3, 2), D(2026, 3, 20));
    // No element holds 2 March, which lies between 28 February and 5 March. The start must be
    // covered, or the call is refused.
    EXPECT_EQ(lookupOutOfRange, Refusal([&] { set.StartAfterCovering(uncovered); }));

    // Ending before a date inside an element shortens it; on its first day removes it.
    set.EndBefore(D(2026, 2, 15));
    EXPECT_EQ(0, CompareDates(set.GetAt(1).GetDateRange().GetEndDate(), D(2026, 2, 14)));
    // Shortening this element would put its end on 4 March, before its own start on 5 March, so it
    // is removed.
    set.EndBefore(D(2026, 3, 5));
    EXPECT_EQ((std::vector<int>{1, 2}), Tags(set));
    // The second element now ends on 14 February, so no element holds the 20th any more.
    EXPECT_EQ(lookupOutOfRange, Refusal([&] { set.EndBefore(D(2026, 2, 20)); }));

    set.AddHistoricalObject(S(D(2026, 3, 1), D(2026, 3, 31), 3));
    // The element starting on 1 January itself stays; the two that start later go.
    set.RemoveFollowing(D(2026, 1, 1));
    EXPECT_EQ((std::vector<int>{1}), Tags(set));
}

TEST(VBLHistoricalObjectEffectiveDateSet, InEffectFromEachDateUntilTheNext) {
    VBLHistoricalObjectEffectiveDateSet<Rate> set;
    EXPECT_EQ(lookupOutOfRange, Refusal([&] { set.GetHistoricalObject(D(2026, 3, 1)); }));
    EXPECT_FALSE(set.IsDefinedAt(D(2026, 3, 1)));
    EXPECT_FALSE(set.ContainsEffectiveDate(D(2026, 3, 1)));

    set.AddHistoricalObject(Rate(D(2026, 3, 1), 2));
    // Added second but sorted first, because the set orders by effective date.
    set.AddHistoricalObject(Rate(VSQLDatum::MinDate(), 1));
    EXPECT_EQ(std::make_pair(608, std::u16string(u"VBLHistoricalObjectEffectiveDateSet::"
                                                 u"AddHistoricalObject - Historical object "
                                                 u"already exists for this date.")),
              Refusal([&] { set.AddHistoricalObject(Rate(D(2026, 3, 1), 9)); }));
    EXPECT_EQ((std::vector<int>{1, 2}), Tags(set));

    // The rate changes on 1 March itself: 28 February still gives position 0. The last rate has no
    // end, so it also applies in 2200.
    for (auto [date, position] : {std::pair{D(1899, 12, 31), 0u},
                                  {D(2026, 2, 28), 0u},
                                  {D(2026, 3, 1), 1u},
                                  {D(2026, 3, 2), 1u},
                                  {D(2200, 1, 1), 1u}})
        EXPECT_EQ(position, set.GetHistoricalObject(date));
    EXPECT_TRUE(set.ContainsEffectiveDate(D(2026, 3, 1)));
    EXPECT_FALSE(set.ContainsEffectiveDate(D(2026, 3, 2)));

    // Removal needs the exact effective date. The rate of 1 March applies on 2 March but does not
    // start then, so nothing is removed and no exception is raised.
    set.RemoveHistoricalObject(D(2026, 3, 2)); // merely in effect: stays
    EXPECT_EQ(2u, set.GetCount());
    set.RemoveHistoricalObject(VSQLDatum::MinDate());
    EXPECT_EQ((std::vector<int>{2}), Tags(set));
    // Without the first rate, nothing is in effect before 1 March.
    EXPECT_FALSE(set.IsDefinedAt(D(2026, 2, 28)));
    EXPECT_TRUE(set.IsDefinedAt(D(2026, 3, 1)));
    EXPECT_EQ(lookupOutOfRange, Refusal([&] { set.GetHistoricalObject(D(2026, 2, 28)); }));
    EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, PositionCode([&] { set.GetAt(1); }));

    VBLHistoricalObjectEffectiveDateSet<Rate> copy(set);
    set.RemoveAll();
    EXPECT_EQ((std::vector<int>{2}), Tags(copy));
}

TEST(VBLHistoricalObjectSet, LargeHistoriesFindEveryDate) {
    // 100,000 two-day ranges with a day between them, and as many effective dates, added in
    // random order.
    constexpr int count = 100000;
    std::vector<int> order(count);
    std::iota(order.begin(), order.end(), 0);
    // The fixed seed repeats the same sequence of random numbers on every run.
    std::shuffle(order.begin(), order.end(), std::mt19937(18));
    const VSQLDate first(1800, 1, 1);
    VBLHistoricalObjectSet<Span> ranges;
    VBLHistoricalObjectEffectiveDateSet<Rate> rates;
    for (int i : order) {
        // Range i takes days 3i and 3i + 1 and leaves day 3i + 2 free. Rate i starts on day 3i and
        // so applies on all three days.
        ranges.AddHistoricalObject(S(first.PlusDays(3 * i), first.PlusDays(3 * i + 1), i));
        rates.AddHistoricalObject(Rate(first.PlusDays(3 * i), i));
    }
    // Element 500 holds days 1500 and 1501, and the new range is 1501 to 1502. One shared day must
    // be found among 100,000 elements.
    EXPECT_THROW(
        ranges.AddHistoricalObject(S(first.PlusDays(3 * 500 + 1), first.PlusDays(3 * 500 + 2), -1)),
        VBLObjectSoftException);
    // Steps of 997 sample 101 elements across the whole history.
    for (int i = 0; i < count; i += 997) {
        const VSQLDatum start = first.PlusDays(3 * i);
        // Date order matches i, so element i must stand at position i however the elements were
        // added.
        EXPECT_EQ(static_cast<unsigned int>(i), ranges.GetHistoricalObject(start.NextDay()));
        EXPECT_FALSE(ranges.IsDefinedAt(start.PlusDays(2))) << "the day between";
        EXPECT_EQ(static_cast<unsigned int>(i), rates.GetHistoricalObject(start.PlusDays(2)));
        EXPECT_EQ(i, ranges.ElementAt(static_cast<unsigned int>(i)).tag);
    }
    // The last rate starts on day 299,997, so day 300,050 still belongs to it.
    EXPECT_EQ(static_cast<unsigned int>(count - 1),
              rates.GetHistoricalObject(first.PlusDays(3 * count + 50)));
}
