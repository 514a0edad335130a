// A user's own record on both products: its fields and a new user's defaults, the hours of a
// working day, user-defined values, the date format and weekday holidays from preferences.
#include "business/RefusalCheck.h"
#include "business/UserDbFixture.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/people/VBLUserPreferences.h"

#include <gtest/gtest.h>

#include <string>

// SetHoursPreference changes the system preference behind a new user's working day, and
// StoredColumn reads UserInfo directly, so tests can tell a stored value from one the object
// merely remembers.
class DbVBLUserInformation : public UserDb {
protected:
    void SetHoursPreference(const char16_t* value) {
        // The old row goes first, so there is at most one. A null value leaves none, which is a
        // different case from a row with an empty text.
        Sql(u"DELETE FROM SystemPreferences WHERE Name = 'DefaultHoursPerDay'");
        if (value)
            Sql(u"INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                u"('DefaultHoursPerDay', '" +
                std::u16string(value) + u"')");
    }
    std::u16string StoredColumn(const VSQLDatum& id, const char16_t* column) {
        VSQLRowSet rows(proxies[1].get(), u"UserInfo");
        rows.Select(WhereEqual(u"Id", id));
        // The user must be stored already, since the first row is read. Format turns the field
        // into text, so columns of different types compare as strings.
        return Text(rows.GetRow(0).GetField(column).Format());
    }
};

TEST_P(DbVBLUserInformation, FieldsAndNewUserDefaultsRoundTrip) {
    VBLUser user(udb);
    // These values are there before any setter or save. The 8 hours come from the
    // DefaultHoursPerDay preference, as the next test shows by changing it.
    EXPECT_EQ(8.0, user.GetHoursPerDay());
    EXPECT_EQ(1u, user.GetLanguageId().Value());
    EXPECT_TRUE(user.GetDateRange().IsStartOpen());
    EXPECT_TRUE(user.GetDateRange().IsEndOpen());
    EXPECT_FALSE(user.IsDisabled());

    user.SetFirstName(u"Jane");
    user.SetLastName(u" "); // a blank is a name
    user.SetEmail(u"jane@example.com");
    user.SetExternalEmail(u"jane@home.example");
    user.SetOfflineEmail(u"offline@example.com");
    user.SetExternalId(u"E-17");
    user.SetDateRange(VBLDateRange(D(2025, 2, 1), D(2026, 12, 31)));
    user.SetDisabled(true);
    user.SetHoursPerDay(7.5);
    // A login is needed for the save: Validate refuses a new user without a login name.
    user.SetLoginNameAndPassword(u"jane", u"secret1");
    user.Save();

    VBLUser stored(udb, user.GetId());
    EXPECT_EQ(u"Jane", Text(stored.GetFirstName()));
    EXPECT_EQ(u" ", Text(stored.GetLastName()));
    EXPECT_EQ(u"jane@example.com", Text(stored.GetEmail()));
    EXPECT_EQ(u"jane@home.example", Text(stored.GetExternalEmail()));
    EXPECT_EQ(u"E-17", Text(stored.GetExternalId()));
    EXPECT_EQ(u"offline@example.com", StoredColumn(user.GetId(), u"OfflineEmail"));
    EXPECT_TRUE(stored.GetDateRange() == VBLDateRange(D(2025, 2, 1), D(2026, 12, 31)));
    EXPECT_TRUE(stored.IsDisabled());
    EXPECT_EQ(7.5, stored.GetHoursPerDay());
    EXPECT_EQ(1u, stored.GetLanguageId().Value());
}

TEST_P(DbVBLUserInformation, HoursPerDayStayWithinADay) {
    VBLUser user = SavedUser(u"Smith");
    // 1 and 24 are both accepted, so the limits belong to the range. 6.25 comes last and is the
    // value the refused calls must leave in place.
    for (double hours : {1.0, 24.0, 6.25}) {
        user.SetHoursPerDay(hours);
        EXPECT_EQ(hours, user.GetHoursPerDay());
    }
    for (double hours : {0.5, 24.5, 0.0, -8.0}) {
        ExpectRefused([&] { user.SetHoursPerDay(hours); }, 616, u"VBLUser - Invalid Hours Per Day");
        EXPECT_EQ(6.25, user.GetHoursPerDay()) << "a refused value changes nothing";
    }

    // A new user's default is checked too: a missing preference, or one that is no number of
    // hours of a day, is refused instead of being stored as 0 or worse.
    struct Case {
        const char16_t* preference; // null: no row
        double hours;               // 0: refused
    } cases[] = {{nullptr, 0}, {u"", 0}, {u"abc", 0}, {u"30", 0}, {u"0", 0}, {u" 7.5", 7.5}};
    // The preference is written before the new user is made, so the user sees the value of its own
    // case. "30" is a number but above 24, and " 7.5" shows that a leading blank is accepted.
    for (const Case& c : cases) {
        SetHoursPreference(c.preference);
        VBLUser fresh(udb);
        if (c.hours == 0)
            ExpectRefused([&] { fresh.GetHoursPerDay(); }, 616, u"VBLUser - Invalid Hours Per Day");
        else
            EXPECT_EQ(c.hours, fresh.GetHoursPerDay());
    }
    // A refused default leaves nothing stored.
    SetHoursPreference(u"abc");
    VBLUser refused(udb);
    // Setting the login passes, while SetLastName already fails: it is the user information that
    // takes the default hours. The one row counted below is Smith.
    refused.SetLoginNameAndPassword(u"other", u"secret1");
    ExpectRefused([&] { refused.SetLastName(u"Other"); }, 616, u"VBLUser - Invalid Hours Per Day");
    EXPECT_EQ(1, CountRows(u"UserInfo"));
}

TEST_P(DbVBLUserInformation, RefusalsThatComeBeforeAnyRead) {
    // No user has this Id, so a read ends in code 600, as the last check shows. The codes 603 and
    // 616 before it therefore prove that the arguments are checked first.
    VBLUser gone(udb, Ref(999999));
    ExpectRefused([&] { gone.SetLastName(u""); }, 603,
                  u"VBLUser::SetLastName - Last name cannot be empty.");
    ExpectRefused([&] { gone.GetUserDefinedFieldValue(5); }, 616,
                  u"VBLUser::GetUserDefinedFieldValue - Invalid index.");
    ExpectRefused([&] { gone.SetUserDefinedFieldValue(5, VBLUserDefinedFieldValueText(u"x")); },
                  616, u"VBLUser::SetUserDefinedFieldValue - Invalid index.");
    ExpectRefused([&] { gone.GetFirstName(); }, 600, u"VBLUser::Load - Record does not exist.");
}

TEST_P(DbVBLUserInformation, UserDefinedValues) {
    VBLUser user = SavedUser(u"Smith");
    ExpectRefused([&] { user.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"North")); },
                  636, u"VBLUser::SetUserDefinedFieldValue - Object disabled.");
    EXPECT_FALSE(user.IsDirty());

    VBLUserDefinedFieldText region(udb, UDF_USER, 0);
    region.SetName(u"Region");
    region.SetEnabled(true);
    region.SaveSettings();
    VBLUserDefinedFieldText badge(udb, UDF_USER, 4);
    badge.SetEnabled(true);
    badge.SaveSettings();

    VBLUser stored(udb, user.GetId());
    stored.SetUserDefinedFieldValue(0, VBLUserDefinedFieldValueText(u"North"));
    stored.SetUserDefinedFieldValue(4, VBLUserDefinedFieldValueText(u"B-12"));
    // The cast to a reference throws std::bad_cast for another kind of value, so this checks the
    // type along with the text, still before the save.
    EXPECT_EQ(u"North",
              Text(dynamic_cast<VBLUserDefinedFieldValueText&>(stored.GetUserDefinedFieldValue(0))
                       .GetText()));
    stored.Save();
    // The index counts from 0 and the columns from 1: field 0 is stored in Info1 and field 4 in
    // Info5.
    EXPECT_EQ(u"North", StoredColumn(user.GetId(), u"Info1"));
    EXPECT_EQ(u"B-12", StoredColumn(user.GetId(), u"Info5"));
    VBLUser again(udb, user.GetId());
    EXPECT_EQ(u"B-12",
              Text(dynamic_cast<VBLUserDefinedFieldValueText&>(again.GetUserDefinedFieldValue(4))
                       .GetText()));
}

TEST_P(DbVBLUserInformation, DateFormatAndWeekdayHolidaysFromPreferences) {
    VBLUser user = SavedUser(u"Smith");
    VBLUser fresh(udb);
    EXPECT_EQ(u"%B %#d, %Y", Text(user.GetDateFormat()));

    context->SetSystemPreference(*udb, u"UserPrefs.DateFormat", u"%d/%m/%Y");
    // The same object already returned the earlier format, so the preference is looked up anew and
    // not kept from the first call. The system key carries the prefix UserPrefs., the user's own
    // key does not.
    EXPECT_EQ(u"%d/%m/%Y", Text(user.GetDateFormat()));
    EXPECT_EQ(u"%d/%m/%Y", Text(fresh.GetDateFormat()));

    VBLUserPreferences preferences(udb, user.GetId());
    preferences.SetPreference(u"DateFormat", u"%Y-%m-%d");
    EXPECT_EQ(u"%Y-%m-%d", Text(user.GetDateFormat()));
    // The user's own preference wins even when empty.
    preferences.SetPreference(u"DateFormat", u"");
    EXPECT_EQ(u"", Text(user.GetDateFormat()));
    EXPECT_EQ(u"%d/%m/%Y", Text(fresh.GetDateFormat())) << "a new user has no preferences";

    // 21 March 2026 is a Saturday, 22 March a Sunday.
    preferences.SetPreference(u"Timesheet.DayOfWeekHoliday6", u"1");
    // The digit at the end of the key is the weekday, 0 for Sunday and 6 for Saturday. Sunday has
    // an explicit 0, while Friday 20 and Monday 16 March have no preference here; none of them
    // counts as a holiday.
    preferences.SetPreference(u"Timesheet.DayOfWeekHoliday0", u"0");
    struct Case {
        VSQLDatum date;
        bool holiday;
    } cases[] = {{D(2026, 3, 21), true},
                 {D(2026, 3, 28), true},
                 {D(2026, 3, 22), false},
                 {D(2026, 3, 20), false},
                 {D(2026, 3, 16), false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.holiday, IsDayOfWeekHoliday(preferences, c.date)) << Narrow(c.date.Format());
    VBLUserPreferences others(udb, Ref(999999));
    EXPECT_FALSE(IsDayOfWeekHoliday(others, D(2026, 3, 21)));
}

INSTANTIATE_BUSINESS_DB(DbVBLUserInformation);
