// The direct row writers of the user pages on both products: password, supervisor periods,
// e-mail addresses and dashboard objects; and the contact fields the sign-in pages read.
#include "base/Exception.h"
#include "business/UserDbFixture.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/VFormatProvider.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

// Each test starts with two stored users, user and supervisor. Changes go through the writers, and
// the helpers read the tables back without them; supervisor also serves as the second user whose
// rows must stay.
class DbVBLUserRecordWriter : public UserDb {
protected:
    void SetUp() override {
        UserDb::SetUp();
        // A skip inside the base SetUp returns just from that function, so without this check the
        // users would be added for a skipped test.
        if (IsSkipped())
            return;
        dayFirst.SetFormat(TYPE_DATE, u"%d/%m/%Y");
        user = AddUser(u"Smith", u"jsmith");
        supervisor = AddUser(u"Boss", u"boss");
    }
    // Returns the Id as a reference datum that outlives the local user object. Last name and login
    // are both given because Save refuses a new user without them.
    VSQLDatum AddUser(const char16_t* last, const char16_t* login) {
        VBLUser made(udb);
        made.SetLastName(last);
        made.SetLoginNameAndPassword(login, u"secret1");
        made.Save();
        return VSQLReference::VSQLReferenceFromValue(made.GetIdValue());
    }
    std::u16string StoredPassword(const VSQLDatum& id) {
        VSQLRowSet rows(proxies[1].get(), u"Login");
        rows.Select(WhereEqual(u"UserId", id));
        return std::u16string(rows.GetRow(0).GetField(u"Password").ValueString().GetView());
    }
    std::u16string IdText(const VSQLDatum& id) {
        return std::u16string(Vantrel::String(id.Value(), 10).GetView());
    }

    // The user's supervisor periods, "supervisor start..end" in start order.
    std::vector<std::string> Periods() {
        VSQLRowSet rows(proxies[1].get(), u"UserHierarchy");
        const VSQLSortOrder byStart =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"StartDate")});
        rows.Select(WhereEqual(u"UserId", user), &byStart);
        std::vector<std::string> periods;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // Anyone other than the fixture's supervisor is written as "other". A row reads, for
            // example, "boss 2026-04-10..2026-05-31".
            periods.push_back(
                std::string(row.GetField(u"SupervisorId") == supervisor ? "boss " : "other ") +
                Iso(row.GetField(u"StartDate")) + ".." + Iso(row.GetField(u"EndDate")));
        }
        return periods;
    }
    static std::string Iso(const VSQLDatum& datum) {
        const sql_date d = datum.ValueDate();
        char text[32];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.Year(), d.Month(), d.Day());
        return text;
    }
    static VSQLDatum Day(int year, int month, int day) {
        return VSQLDate::VSQLDateFromValue(sql_date(year, month, day));
    }

    // Dates given to the writer as text are read day first: 01/03/2026 is 1 March.
    VFormatProvider dayFirst;
    VSQLDatum user;
    VSQLDatum supervisor;
};

TEST_P(DbVBLUserRecordWriter, PasswordWriterStoresTheCurrentForm) {
    const std::u16string before = StoredPassword(user);
    VBLUserPasswordWriter(db, Vantrel::String()).SetPassword(u"ignored1");
    EXPECT_EQ(before, StoredPassword(user)) << "an empty Id writes nothing";

    VBLUserPasswordWriter(db, IdText(user).c_str()).SetPassword(u"newpass1");
    const std::u16string stored = StoredPassword(user);
    EXPECT_NE(before, stored);
    // With a start position of 0, rfind can match just at the beginning, so 0 means the text
    // starts with the prefix.
    EXPECT_EQ(0u, stored.rfind(u"$a1$", 0));
    EXPECT_EQ(VBLPasswordMatch::Right,
              VerifyStoredPassword(stored.c_str(), u"jsmith", u"newpass1"));
    EXPECT_EQ(VBLPasswordMatch::Wrong, VerifyStoredPassword(stored.c_str(), u"jsmith", u"secret1"));

    // A user without a login row is a caller's fault.
    EXPECT_THROW(VBLUserPasswordWriter(db, u"999999").SetPassword(u"newpass1"), Vantrel::Exception);
}

TEST_P(DbVBLUserRecordWriter, SupervisorPeriodsOverlap) {
    VBLUserRecordWriter writer(db);
    // The cases below are measured against 1 to 31 March, both days included. A range from 31
    // March to 30 April overlaps because it shares one day; one from 1 April does not.
    writer.AddSupervisor(user, supervisor, u"01/03/2026", u"31/03/2026", dayFirst);
    struct Case {
        const char16_t* start;
        const char16_t* end;
        bool overlaps;
    } cases[] = {
        {u"01/04/2026", u"30/04/2026", false}, // starts the day after
        {u"01/02/2026", u"28/02/2026", false}, // ends the day before
        {u"31/03/2026", u"30/04/2026", true},  // shares the last day
        {u"01/02/2026", u"01/03/2026", true},  // shares the first day
        {u"10/03/2026", u"11/03/2026", true},  // inside
        {u"", u"", true},                      // open at both ends
        {u"", u"28/02/2026", false},
        {u"01/04/2026", u"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.overlaps, writer.HasOverlappingSupervisor(user, c.start, c.end, dayFirst))
            << Vantrel::WideToUtf8(c.start).GetText() << " - "
            << Vantrel::WideToUtf8(c.end).GetText();
    // Periods are looked up by the supervised user. Nobody supervises the supervisor here, so even
    // a range open at both ends finds nothing.
    EXPECT_FALSE(writer.HasOverlappingSupervisor(supervisor, u"", u"", dayFirst));

    // An open end overlaps every later period.
    writer.AddSupervisor(user, supervisor, u"01/05/2026", u"", dayFirst);
    EXPECT_TRUE(writer.HasOverlappingSupervisor(user, u"01/01/2090", u"02/01/2090", dayFirst));

    // Deleting by start date; an empty start is the open start.
    writer.AddSupervisor(user, supervisor, u"", u"31/12/2025", dayFirst);
    // Three rows now: open start to 31 December 2025, March 2026, and 1 May 2026 onwards. The two
    // deletions remove the first and the second, which leaves the open-ended one.
    EXPECT_EQ(3, CountRows(u"UserHierarchy"));
    writer.DeleteSupervisor(user, u"", dayFirst);
    EXPECT_FALSE(writer.HasOverlappingSupervisor(user, u"", u"31/12/2025", dayFirst));
    writer.DeleteSupervisor(user, u"01/03/2026", dayFirst);
    EXPECT_EQ(1, CountRows(u"UserHierarchy"));
    EXPECT_FALSE(writer.HasOverlappingSupervisor(user, u"10/03/2026", u"11/03/2026", dayFirst));

    // The text cannot be read as a date, and the unchanged count shows that the call fails without
    // leaving a row.
    EXPECT_ANY_THROW(writer.AddSupervisor(user, supervisor, u"not a date", u"", dayFirst));
    EXPECT_EQ(1, CountRows(u"UserHierarchy"));
}

TEST_P(DbVBLUserRecordWriter, SupervisorSetFromADateOrForToday) {
    const VSQLDatum other = AddUser(u"Other", u"other");
    // A null reference stands for no supervisor.
    const VSQLDatum none = VSQLReference(SQL_NULLABLE);
    VBLUserRecordWriter writer(db);
    const std::vector<VBLSupervisorPeriod> start = {{other, Day(2026, 1, 1), Day(2026, 3, 31)},
                                                    {other, Day(2026, 6, 1), Day(2026, 6, 30)}};
    writer.ReplaceSupervisors(user, start);
    // This period belongs to the second user. Replacing or ending periods of the first must not
    // touch it, which the row count of 1 further down checks.
    writer.ReplaceSupervisors(supervisor, {{other, Day(2026, 1, 1), Day(2026, 1, 31)}});
    EXPECT_EQ(2u, Periods().size());

    // Today with none running: until the day before the next period.
    writer.SetSupervisorToday(user, supervisor, Day(2026, 4, 10));
    // 10 April falls in the gap between 31 March and 1 June, so the new period ends on 31 May and
    // takes the second place.
    EXPECT_EQ(Periods()[1], "boss 2026-04-10..2026-05-31");
    // Today within a period: another supervisor over the same days; none ends it.
    writer.SetSupervisorToday(user, supervisor, Day(2026, 2, 1));
    // The whole period changes hands, the days before 1 February included; its start and end stay.
    EXPECT_EQ(Periods()[0], "boss 2026-01-01..2026-03-31");
    writer.SetSupervisorToday(user, none, Day(2026, 2, 1));
    // With no supervisor the January to March row goes entirely, not just its days from 1
    // February: three periods become two.
    EXPECT_EQ(2u, Periods().size());

    // From a date: the running period ends the day before, later ones go.
    writer.SetSupervisorFrom(user, supervisor, Day(2026, 4, 20));
    // The period from 10 April is cut to 19 April and the June one is deleted. The new period has
    // no end, which is stored as 2100-01-01.
    EXPECT_EQ(
        (std::vector<std::string>{"boss 2026-04-10..2026-04-19", "boss 2026-04-20..2100-01-01"}),
        Periods());
    // 10 April is the first day of the earlier period, so nothing of it remains, and the one from
    // 20 April goes as a later one.
    writer.SetSupervisorFrom(user, none, Day(2026, 4, 10));
    EXPECT_TRUE(Periods().empty());
    EXPECT_EQ(1, CountRows(u"UserHierarchy")) << "another user's periods stay";

    {
        // The block ends the transaction's life before the check. The changes of both calls must
        // belong to it and vanish with it, even though each call returned normally.
        VSQLTransaction outer(db);
        writer.ReplaceSupervisors(user, start);
        writer.SetSupervisorFrom(user, supervisor, Day(2026, 4, 20));
        // No commit: the outer scope rolls both back.
    }
    EXPECT_TRUE(Periods().empty());
}

TEST_P(DbVBLUserRecordWriter, ReadContactReadsTheNamesAddressesAndDisabledFlag) {
    VBLUserRecordWriter writer(db);
    Sql(u"UPDATE UserInfo SET FirstName = 'Jane', Email = 'jane@example.com', Disabled = 1 "
        u"WHERE Id = " +
        IdText(user));
    VBLUserContact contact;
    EXPECT_EQ(0, writer.ReadContact(VSQLReference::VSQLReferenceFromValue(999999), contact));
    EXPECT_EQ(u"", contact.lastName.GetView()) << "no user leaves the contact alone";

    ASSERT_EQ(1, writer.ReadContact(user, contact));
    EXPECT_EQ(u"Jane", contact.firstName.GetView());
    EXPECT_EQ(u"Smith", contact.lastName.GetView());
    EXPECT_EQ(u"jane@example.com", contact.email.GetView());
    EXPECT_EQ(u"", contact.externalEmail.GetView());
    EXPECT_TRUE(contact.disabled);
    // The same contact is reused while its flag is still true, so the read has to overwrite the
    // flag and not merely set it.
    ASSERT_EQ(1, writer.ReadContact(supervisor, contact));
    EXPECT_EQ(u"Boss", contact.lastName.GetView());
    EXPECT_FALSE(contact.disabled);
}

TEST_P(DbVBLUserRecordWriter, EmailAndDashboardObjects) {
    VBLUserRecordWriter writer(db);
    writer.UpdateEmail(user, u"jane@example.com", u"jane@home.example");
    VSQLRowSet info(proxies[1].get(), u"UserInfo");
    info.Select(WhereEqual(u"Id", user));
    EXPECT_EQ(u"jane@example.com", info.GetRow(0).GetField(u"Email").ValueString().GetView());
    EXPECT_EQ(u"jane@home.example",
              info.GetRow(0).GetField(u"ExternalEmail").ValueString().GetView());
    EXPECT_THROW(writer.UpdateEmail(VSQLReference::VSQLReferenceFromValue(999999), u"a", u"b"),
                 Vantrel::Exception);

    // The first number is the dashboard object, the second its place in the sequence. Object 4 is
    // given to both users, so deletion has to go by user.
    writer.AddDashboardObject(user, u"4", u"2");
    writer.AddDashboardObject(user, u"7", u"1");
    writer.AddDashboardObject(supervisor, u"4", u"1");
    VSQLRowSet objects(proxies[1].get(), u"UserDashboardObject");
    objects.Select(
        WhereAnd(WhereEqual(u"UserId", user),
                 WhereEqual(u"DashboardObjectId", VSQLReference::VSQLReferenceFromValue(7))));
    ASSERT_EQ(1, objects.GetRowCount());
    EXPECT_EQ(1u, objects.GetRow(0).GetField(u"Sequence").Value());
    writer.DeleteDashboardObjects(user);
    EXPECT_EQ(1, CountRows(u"UserDashboardObject"));
}

INSTANTIATE_BUSINESS_DB(DbVBLUserRecordWriter);
