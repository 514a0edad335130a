// The rolling-date macros with a fixed clock in a fixed time zone (New York). The run's week is
// the one in which daylight-saving time began (Sunday 8 March 2026), so a week start made by
// subtracting seconds would land on the wrong hour.
#include "setup/RollingDates.h"
#include "data/VSQLException.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// The fixture switches the process to New York time for the whole suite, because mktime reads its
// fields in the current zone. Local builds instants in that zone and Expand runs one statement
// through the macros, giving the same instant for both clock arguments, so results do not depend
// on when the tests run.
class RollingDates : public testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* zone = std::getenv("TZ");
        s_savedZone = zone ? zone : "";
        // Kept apart from the text because an unset TZ and an empty one mean different things to
        // the C library.
        s_hadZone = zone != nullptr;
        setenv("TZ", "America/New_York", 1);
        tzset();
    }
    static void TearDownTestSuite() {
        if (s_hadZone)
            setenv("TZ", s_savedZone.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }
    // Local time in New York.
    static int64_t Local(int year, int month, int day, int hour, int minute, int second) {
        struct tm fields {};
        fields.tm_year = year - 1900;
        fields.tm_mon = month - 1;
        fields.tm_mday = day;
        fields.tm_hour = hour;
        fields.tm_min = minute;
        fields.tm_sec = second;
        // A negative value makes mktime work out for itself whether daylight-saving time applies
        // on that date.
        fields.tm_isdst = -1;
        return mktime(&fields);
    }
    static std::string Expand(const char16_t* text, int64_t now, int weeksBack = 0,
                              char16_t quote = u'#') {
        Vantrel::String statement(text);
        ExpandRollingDates(statement, weeksBack, u"%Y/%m/%d", u"%Y/%m/%d %H:%M:%S", quote, now,
                           now);
        return Vantrel::WideToUtf8(statement).GetText();
    }
    static inline std::string s_savedZone;
    static inline bool s_hadZone = false;
};

// Wednesday of the week in which the clocks went forward, mid-afternoon.
const int64_t kWednesday = [] {
    // This runs while static objects are initialised, before SetUpTestSuite, so it has to choose
    // the zone itself. Otherwise 15:00 would be taken in the machine's own zone.
    setenv("TZ", "America/New_York", 1);
    tzset();
    struct tm fields {};
    // Years count from 1900 and months from 0, so these fields are 11 March 2026.
    fields.tm_year = 126;
    fields.tm_mon = 2;
    fields.tm_mday = 11;
    fields.tm_hour = 15;
    fields.tm_isdst = -1;
    return static_cast<int64_t>(mktime(&fields));
}();

} // namespace

// Days count from Sunday 8 March, less weeksBack weeks: -147 is 21 weeks earlier, 12 October. In
// DTTM, 57 days and 53911 seconds give 4 May 14:58:31. The DATE REL row with 6 days and 54588
// seconds (15:09:48) lands nine hours later than midnight would give, as if counted from 09:00. Y
// puts the result in quotes and N leaves it bare; DTG uses single quotes even when the quote
// passed is #.
TEST_F(RollingDates, TheMacrosOfTheirExamples) {
    struct Case {
        const char16_t* macro;
        int weeksBack;
        const char* expected;
    } cases[] = {
        {u"#!DT  0000 #", 0, "#2026/03/08#"},
        {u"#!DT  -147 #", 0, "#2025/10/12#"},
        {u"#!DT  0000 #", 1, "#2026/03/01#"},
        {u"#!DTG 0000 #", 0, "'DMY:08/03/2026'"},
        {u"#!DTTM  0057  53911 #", 0, "#2026/05/04 14:58:31#"},
        {u"#!DATE REL Y 0 0 %Y/%m/%d#", 0, "#2026/03/08#"},
        {u"#!DATE REL N 73 0 DMY:%d/%m/%Y#", 0, "DMY:20/05/2026"},
        {u"#!DATE REL Y 06 54588 %Y/%m/%d %H:%M:%S#", 0, "#2026/03/15 00:09:48#"},
        {u"#!DATE NOW N 0 0 isam#", 0, "1"},
        {u"#!date rel y 0 0 %Y/%m/%d#", 0, "#2026/03/08#"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Expand(c.macro, kWednesday, c.weeksBack), c.expected)
            << Vantrel::WideToUtf8(c.macro).GetText();
}

TEST_F(RollingDates, EveryDayOfTheWeekStartsAtItsSundayMidnight) {
    for (int day = 8; day <= 14; ++day) {
        // Sunday is tried at 03:30, just after the hour that the clock change skips, and the other
        // days at 23:30, near their end.
        const int64_t start = StartOfWeek(Local(2026, 3, day, day == 8 ? 3 : 23, 30, 0));
        EXPECT_EQ(start, Local(2026, 3, 8, 0, 0, 0)) << day;
    }
    // The week when the clocks go back, and one past 2038.
    EXPECT_EQ(StartOfWeek(Local(2026, 11, 3, 12, 0, 0)), Local(2026, 11, 1, 0, 0, 0));
    EXPECT_EQ(StartOfWeek(Local(2040, 1, 4, 12, 0, 0)), Local(2040, 1, 1, 0, 0, 0));
    EXPECT_EQ(Expand(u"#!DT  0007 #", Local(2040, 1, 4, 12, 0, 0)), "#2040/01/08#");
}

TEST_F(RollingDates, EveryTokenOfAStatementIsReplacedInOrder) {
    EXPECT_EQ(Expand(u"VALUES (#!DTTM  0001  00060 #, #!DT  0001 #, #!DTG 0001 #, "
                     u"#!DATE REL N 1 0 %d#, #!DT  0002 #)",
                     kWednesday, 0, u'\''),
              "VALUES ('2026/03/09 00:01:00', '2026/03/09', 'DMY:09/03/2026', 09, "
              "'2026/03/10')");
}

// Each statement has one defect: a word other than REL or NOW, a flag other than Y or N, no
// closing #, an empty format, and a day count that is no number. The leading X shows that the
// message quotes the statement from its start, not just the token.
TEST_F(RollingDates, AnInvalidTokenNamesTheWholeStatement) {
    for (const char16_t* statement :
         {u"X #!DATE ABS Y 0 0 %Y#", u"X #!DATE REL Q 0 0 %Y#", u"X #!DATE REL Y 0 0 %Y",
          u"X #!DATE REL Y 0 0 #", u"X #!DT  zz #"}) {
        try {
            Expand(statement, kWednesday);
            ADD_FAILURE() << Vantrel::WideToUtf8(statement).GetText();
        } catch (const VSQLSoftException& e) {
            EXPECT_EQ(e.GetCode(), 202);
            EXPECT_EQ(e.GetMessage(), Vantrel::String(u"Invalid Date Token: ") + statement);
        }
    }
}
