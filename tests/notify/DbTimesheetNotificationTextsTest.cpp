// The timesheet macros of notification e-mails on a new company database of both products:
// period, totals and names for the owner, one approver's share, the approval history as HTML
// and as text, and user-defined values.
#include "app/AppTestSupport.h"

#include "business/base/VBLClock.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "notify/VTimesheetNotificationTexts.h"
#include "pages/FormModuleStandIn.h"

#include <map>

using Vantrel::String;
namespace texts = VTimesheetNotificationTexts;

namespace {

// Brings the library's wide strings to UTF-8, so that expected values can be plain literals and a
// failed comparison prints readable text.
std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text.GetText()).GetText();
}

// Walks the set by its own First/Next position, which is why it takes a non-const reference. The
// result is a sorted map, so comparisons do not depend on the order in which macros were set; if a
// name came twice, the later value would stand.
std::map<std::string, std::string> Dump(VStringPairSet& set) {
    std::map<std::string, std::string> out;
    for (VStringPair* pair = set.First(); pair; pair = set.Next())
        out[Narrow(pair->name)] = Narrow(pair->value);
    return out;
}

} // namespace

// Seeds one owner, two approvers and two report periods for each test, and holds the clock still
// while it runs. A test adds only the rows its own case needs, such as approval requests,
// preferences or history.
class TimesheetNotificationTextsTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // Owner 3, approvers 4 (a name that needs escaping) and 5.
        for (const char16_t* row :
             {u"3, 'Olga', 'Owner'", u"4, 'Al <b>', 'O''Brien & Co'", u"5, 'Sue', 'Second'"})
            InsertUser(*database, row);
        // Period 7 (June 1 to 7) is the one the tests ask about. Period 6 belongs to the same
        // owner and ends on May 31, so its hours lie just outside both the period and the month.
        database->Exec(u"INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                       u"DueDate, Paid) VALUES (7, 3, '2026-06-01', '2026-06-07', 1, "
                       u"'2026-06-08', 0), (6, 3, '2026-05-25', '2026-05-31', 0, '2026-06-01', 0)");
        // 8.25 billable hours, 2.5 non-billable and 1.75 of time off, and billable hours of
        // another month that the month's total leaves out.
        database->Exec(u"INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) VALUES "
                       u"(1, 1, 1, 7), (2, 1, 0, 7), (3, 1, 1, 6)");
        // Entries 1 and 2 make the billable 5.25 + 3 = 8.25, and entry 3 hangs on the non-billable
        // row 2. Entry 4 is billable but dated May 31; if it leaked into the month's total, that
        // would read 12.25 instead of 8.25.
        database->Exec(u"INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration) "
                       u"VALUES (1, 1, '2026-06-01', 5.25), (2, 1, '2026-06-02', 3), "
                       u"(3, 2, '2026-06-02', 2.5), (4, 3, '2026-05-31', 4)");
        database->Exec(u"INSERT INTO TimeOffTimesheet (Id, TimeOffId, ReportPeriodId, RowPosition) "
                       u"VALUES (1, 1, 7, 0)");
        // A time-off entry carries no period itself; it reaches period 7 through row 1 of
        // TimeOffTimesheet, inserted just above.
        database->Exec(u"INSERT INTO TimeOffEntry (Id, TimeOffTimesheetId, EntryDate, Duration, "
                       u"RowPosition, IsUserModified) VALUES (1, 1, '2026-06-03', 1.75, 0, 0)");
        Start();
        // Install hands back the clock it replaces, which TearDown needs. The swap is the last
        // step, so Start() still runs with the earlier clock.
        m_previousClock = VBLClock::Install(&m_clock);
    }
    void TearDown() override {
        // The installed clock is a member of this fixture, so the earlier one has to be back
        // before the fixture is destroyed. The row set was made on db and is released before the
        // base class tears down its context.
        VBLClock::Install(m_previousClock);
        m_periods.reset();
        ContextTest::TearDown();
    }

    // The period's row (its row set lives with the test).
    const Row& Period() {
        // Every call replaces the row set and so destroys the one before it: a row reference kept
        // from an earlier call is no longer valid. The tests therefore call Period() anew wherever
        // they need the row.
        m_periods = std::make_unique<VSQLRowSet>(db, u"ReportPeriod");
        m_periods->Select(WhereEqual(u"Id", Id(7)));
        return m_periods->GetRow(0);
    }
    VSQLDatum Id(uint32_t id) {
        // The datum is given the reference type first and the number is assigned into it
        // afterwards, since ids are passed to the queries and macro functions as references.
        VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        datum = id;
        return datum;
    }
    // Adds one approval history row to period 7, with the same person as acting user and as user.
    // In the expected texts action 2 reads "Approved" and action 3 "Rejected"; action 1 is a
    // submission.
    void History(int id, const char* date, int action, uint32_t userId, const char* comments) {
        database->Exec(Vantrel::Utf8ToWide(
                           ("INSERT INTO TSHistory (Id, ReportPeriodId, EffectiveDate, Action, "
                            "ActualUserId, UserId, ApprovalComments, SheetHours, IsLastSubmit) "
                            "VALUES (" +
                            std::to_string(id) + ", 7, '" + date + "', " + std::to_string(action) +
                            ", " + std::to_string(userId) + ", " + std::to_string(userId) + ", '" +
                            comments + "', 0, 0)")
                               .c_str())
                           .GetText());
    }

    // Owns the rows behind the reference that Period() returns.
    std::unique_ptr<VSQLRowSet> m_periods;
    // June 15 lies in the same month as period 7, so the month's total means June whether it is
    // reckoned from the clock or from the period.
    VBLFixedClock m_clock{sql_datetime(2026, 6, 15, 10, 0, 0)};
    const VBLClock* m_previousClock = nullptr;
};

// Compares the complete plain set, so a macro too many or too few fails the test just as a wrong
// value does. Amounts have two decimals, and the total is 8.25 + 2.50 + 1.75 = 12.50.
TEST_P(TimesheetNotificationTextsTest, TotalsCarryPeriodHoursAndEscapedNamesOnlyInHtml) {
    if (IsSkipped())
        return;
    // A name that needs escaping: the owner renamed.
    database->Exec(u"UPDATE UserInfo SET FirstName = 'Olga <i>' WHERE Id = 3");
    VStringPairSet text, html;
    // One call fills both sets. The plain one must keep the name's angle brackets as typed, and
    // only the HTML one may turn them into entities.
    texts::SetTimesheetTotalsMacros(text, html, *db, Period());
    const auto t = Dump(text);
    const std::map<std::string, std::string> expected = {
        {"$RPID", "7"},
        {"$RPSTART", "June 1, 2026"},
        {"$RPEND", "June 7, 2026"},
        {"$PERIOD", "June 1, 2026 - June 7, 2026"},
        {"$BILLABLE", "8.25"},
        {"$NONBILLABLE", "2.50"},
        {"$OFFTIME", "1.75"},
        {"$TOTALHOURS", "12.50"},
        // The month's billable hours keep their fraction.
        {"$MONTHBILLABLE", "8.25"},
        {"$FIRSTNAME", "Olga <i>"},
        {"$LASTNAME", "Owner"},
        {"$NAME", "Owner, Olga <i>"},
    };
    EXPECT_EQ(t, expected);
    const auto h = Dump(html);
    EXPECT_EQ(h.at("$NAME"), "Owner, Olga &lt;i&gt;");
    EXPECT_EQ(h.at("$BILLABLE"), "8.25");
}

TEST_P(TimesheetNotificationTextsTest, DateFormatOfOwnerIsUsed) {
    if (IsSkipped())
        return;
    // The preference is stored for owner 3 while the macros are asked for approver 4. A result of
    // 01/06/2026 thus shows that the owner's format decides, not the recipient's.
    database->Exec(u"INSERT INTO UserPreferences (UserId, Name, PreferenceValue) VALUES "
                   u"(3, 'DateFormat', '%d/%m/%Y')");
    VStringPairSet text, html;
    texts::SetWaitingTimesheetMacros(*db, Id(4), Period(), text, html);
    EXPECT_EQ(Dump(text).at("$PERIOD"), "01/06/2026 - 07/06/2026");
}

// A change made by the system names no person; another user's is named in both sets, escaped
// in the HTML one; with nothing recorded the table is its header alone.
TEST_P(TimesheetNotificationTextsTest, ModifiedNamesTheSystemOrTheUser) {
    if (IsSkipped())
        return;
    const VSQLDatum at = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime(2026, 6, 3, 14, 5, 9));
    VStringPairSet text, html;
    // The null reference stands for a change without a user, and the empty list for a change with
    // no recorded details.
    texts::SetModifiedTimesheetMacros(*db, VBLTimesheetNoticeFacts::PeriodOf(Period()),
                                      VSQLReference(SQL_NULLABLE), at, {}, text, html);
    std::map<std::string, std::string> t = Dump(text);
    EXPECT_EQ(t.at("$MODFIRSTNAME"), "");
    EXPECT_EQ(t.at("$MODLASTNAME"), "< System >");
    EXPECT_EQ(Dump(html).at("$MODLASTNAME"), "&lt; System &gt;");
    // 14:05:09 is shown on the twelve-hour clock, with its seconds.
    EXPECT_EQ(t.at("$MODTIME"), "June 3, 2026 02:05:09 PM");
    EXPECT_EQ(t.at("$BODY"), "Action | Field Affected | Row Affected | Date Affected | Initial "
                             "Value | New Value | Change Comments\n");
    // The header row must be followed at once by the end of the table, which proves that an empty
    // list adds no row.
    EXPECT_TRUE(Dump(html).at("$BODY").ends_with("<th>Change Comments</th></tr>\n</table>\n"))
        << Dump(html).at("$BODY");

    VStringPairSet text2, html2;
    // User 4 has an apostrophe and an ampersand in the last name and a tag in the first name, so
    // raw and escaped output can be told apart.
    texts::SetModifiedTimesheetMacros(*db, VBLTimesheetNoticeFacts::PeriodOf(Period()), Id(4), at,
                                      {}, text2, html2);
    EXPECT_EQ(Dump(text2).at("$MODLASTNAME"), "O'Brien & Co");
    EXPECT_EQ(Dump(html2).at("$MODFIRSTNAME"), "Al &lt;b&gt;");
}

TEST_P(TimesheetNotificationTextsTest, WaitingMacrosHoldOnlyTheApproversShare) {
    if (IsSkipped())
        return;
    // Approver 4 answers for the billable row only; approver 5 has no request.
    database->Exec(u"INSERT INTO TSApprovalRequest (Id, ReportPeriodId, EffectiveDate, "
                   u"ApproverId, NodeId, ApproverTypeId, TaskTimesheetId, DueDate) VALUES "
                   u"(1, 7, '2026-06-08 09:00:00', 4, 1, 1, 1, '2026-06-09')");
    VStringPairSet text, html;
    texts::SetWaitingTimesheetMacros(*db, Id(4), Period(), text, html);
    auto t = Dump(text);
    EXPECT_EQ(t.at("$BILLABLE"), "8.25");
    EXPECT_EQ(t.at("$NONBILLABLE"), "0.00");
    EXPECT_EQ(t.at("$TOTALHOURS"), "8.25");
    EXPECT_EQ(t.at("$NAME"), "Owner, Olga");

    VStringPairSet otherText, otherHtml;
    texts::SetWaitingTimesheetMacros(*db, Id(5), Period(), otherText, otherHtml);
    t = Dump(otherText);
    // Without a share the amounts are still set, as "0.00"; a missing macro would make at() throw.
    // The period's own macros are filled in as well.
    for (const char* name : {"$BILLABLE", "$NONBILLABLE", "$OFFTIME", "$TOTALHOURS"})
        EXPECT_EQ(t.at(name), "0.00") << name;
    EXPECT_EQ(t.at("$RPID"), "7");
}

TEST_P(TimesheetNotificationTextsTest, ApproverNamesOnlyForKnownUsers) {
    if (IsSkipped())
        return;
    VStringPairSet text, html;
    texts::SetApproverNameMacros(*db, Id(4), text, html);
    EXPECT_EQ(Dump(text).at("$APPROVERNAME"), "O'Brien & Co, Al <b>");
    EXPECT_EQ(Dump(html).at("$APPROVERNAME"), "O'Brien &amp; Co, Al &lt;b&gt;");
    VStringPairSet noText, noHtml;
    // No user 99 is inserted, and the macro is then left out of the set altogether rather than set
    // to an empty name.
    texts::SetApproverNameMacros(*db, Id(99), noText, noHtml);
    EXPECT_TRUE(Dump(noText).empty());
}

TEST_P(TimesheetNotificationTextsTest, HistoryShowsCommentedApprovalsAndRejectionsOnce) {
    if (IsSkipped())
        return;
    // Of these five rows only 2 and 5 may appear. Row 3 has another approver and another comment
    // than row 2, yet sharing its exact time is enough to drop it.
    History(1, "2026-06-08 09:00:00", 1, 3, "please approve");      // a submission: never shown
    History(2, "2026-06-09 10:00:00", 2, 4, "ok <fine>\nline two"); // shown, two lines
    History(3, "2026-06-09 10:00:00", 2, 5, "same moment");         // same date: not shown
    History(4, "2026-06-10 11:00:00", 2, 5, "");                    // no comment: not shown
    History(5, "2026-06-11 12:00:00", 3, 5, "too many hours");      // shown
    const std::string font = "<FONT FACE=\"MS Sans Serif,Arial,Helvetica\" SIZE=\"-1\">";
    const std::string head = "<TD BGCOLOR=\"#B0C4DE\"><B>" + font;
    // Ends one cell and begins the next, so a row is its values joined by this piece.
    const std::string cell =
        "&nbsp;</FONT></TD>\n<TD NOWRAP BGCOLOR=#FFFFFF VALIGN=TOP>" + font + "&nbsp;";
    // Builds the expected HTML of one history row; the values must be passed already escaped. The
    // comment cell differs from the others: it may wrap and has no leading space entity.
    const auto row = [&](const std::string& name, const std::string& status,
                         const std::string& date, const std::string& comment) {
        return "<TR><TD NOWRAP BGCOLOR=#FFFFFF VALIGN=TOP>" + font + "&nbsp;" + name + cell +
               status + cell + date + "&nbsp;</FONT></TD>\n<TD BGCOLOR=#FFFFFF VALIGN=TOP>" + font +
               comment + "&nbsp;</FONT></TD>\n</TR>";
    };
    // Dates lose their time of day. The line break inside the first comment becomes a <br>
    // followed by a space entity.
    const std::string expected =
        "<TABLE BORDER=0 CELLSPACING=2 CELLPADDING=2>\n<TR>" + head + "Approver</FONT></B></TD>\n" +
        head + "Status</FONT></B></TD>\n" + head + "Date</FONT></B></TD>\n" + head +
        "Comment</FONT></B></TD>\n</TR>" +
        row("O'Brien &amp; Co, Al &lt;b&gt;", "Approved", "June 9, 2026",
            "ok &lt;fine&gt;<br>&nbsp;line two") +
        row("Second, Sue", "Rejected", "June 11, 2026", "too many hours") + "</TABLE>";
    EXPECT_EQ(Narrow(texts::BuildApprovalHistoryHtml(*db, Id(7), Id(3))), expected);
    // In the text form a break within a comment stays a bare "\n", while each entry closes with
    // two CRLF pairs.
    EXPECT_EQ(Narrow(texts::BuildApprovalHistoryText(*db, Id(7), Id(3))),
              "Approved on June 9, 2026 by O'Brien & Co, Al <b>: ok <fine>\nline two\r\n\r\n"
              "Rejected on June 11, 2026 by Second, Sue: too many hours\r\n\r\n");
}

// A commented approval of no known user (no names in the history's view) is shown without a
// name, in both forms.
TEST_P(TimesheetNotificationTextsTest, HistoryOfNoKnownUserIsShownWithoutAName) {
    if (IsSkipped())
        return;
    History(1, "2026-06-09 10:00:00", 2, 99, "approved for the team");
    // The wording around the name does not change, so "by" is followed directly by the colon.
    EXPECT_EQ(Narrow(texts::BuildApprovalHistoryText(*db, Id(7), Id(3))),
              "Approved on June 9, 2026 by : approved for the team\r\n\r\n");
    EXPECT_NE(
        Narrow(texts::BuildApprovalHistoryHtml(*db, Id(7), Id(3))).find("approved for the team"),
        std::string::npos);
}

TEST_P(TimesheetNotificationTextsTest, HistoryWithoutCommentsIsEmpty) {
    if (IsSkipped())
        return;
    // With no history at all the result is an empty string, not a table holding only its header.
    // The two rows added next have deciding actions but empty comments, and must give the same
    // result.
    EXPECT_TRUE(texts::BuildApprovalHistoryHtml(*db, Id(7), Id(3)).IsEmpty());
    History(1, "2026-06-09 10:00:00", 2, 4, "");
    History(2, "2026-06-10 10:00:00", 3, 5, "");
    EXPECT_TRUE(texts::BuildApprovalHistoryHtml(*db, Id(7), Id(3)).IsEmpty());
    EXPECT_TRUE(texts::BuildApprovalHistoryText(*db, Id(7), Id(3)).IsEmpty());
}

INSTANTIATE_PRODUCTS(TimesheetNotificationTextsTest);

// Needs no database, so it stands outside the fixture. A text value comes back unescaped, a date
// in the long form, and a value of no kind is an error instead of an empty string.
TEST(UserDefinedValueForMail, EachKindAsAMessageShowsIt) {
    VBLUserDefinedFieldValueText text(String(u"a <b>"));
    EXPECT_EQ(Narrow(texts::FormatUserDefinedValueForMail(text)), "a <b>");
    VBLUserDefinedFieldValueDate date(VSQLDate(2026, 3, 5));
    EXPECT_EQ(Narrow(texts::FormatUserDefinedValueForMail(date)), "March 5, 2026");
    VBLUserDefinedFieldValueNone none;
    EXPECT_THROW(texts::FormatUserDefinedValueForMail(none), Vantrel::Exception);
}
