// The record writers on both products let their callers fill the columns of their forms and
// refuse the keys and stamps that their own rules set, so no caller writes around them.
#include "base/VTsException.h"
#include "business/BusinessDbFixture.h"
#include "business/configuration/VBLRoleWriter.h"
#include "business/configuration/VBLSystemInformation.h"
#include "business/money/VBLTaskRateEntryWriter.h"
#include "business/organisation/VBLPeriodDefinitionWriter.h"
#include "business/projects/VBLTaskNote.h"
#include "business/timeoff/VBLTimeOffCodeWriter.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

class DbRecordWriterColumns : public BusinessDb {
protected:
    static VSQLDatum Ref(uint32_t id) { return VSQLReference::VSQLReferenceFromValue(id); }
};

TEST_P(DbRecordWriterColumns, EachWriterHandsOutItsFormsColumnsAndRefusesTheOnesItKeeps) {
    const sql_datetime made{2026, 3, 16, 9, 30, 0};
    VBLTaskNote note(db);
    note.StartNew(Ref(3), made);
    VBLRoleWriter role(db);
    role.StartNew();
    Sql(u"INSERT INTO SystemInformation (RootUserId, SystemMinDate, SystemMaxDate, "
        u"BaseCurrencyId, BaseCurrencySymbol, DftTSApprPathId, DftExpApprPathId, "
        u"DftTimeOffReqApprPathId, DefaultLanguageId, DefaultThemeId, BuildNumber, "
        u"NonBillableTaskRateId) VALUES (1, '1899-12-31 00:00:00', '2100-01-01 00:00:00', 1, "
        u"'$', 1, 1, 1, 1, 7, '1', 1)");
    VBLSystemInformation information(db);
    ASSERT_TRUE(information.Load());
    VBLTaskRateEntryWriter rate(db);
    rate.StartNew();
    VBLPeriodDefinitionWriter period(db);
    period.StartNew(*VBLPeriodDefinitionWriter::FindTable(u"UnitRPType"));
    VBLTimeOffCodeWriter timeOff(db);
    timeOff.StartNew();

    using Column = std::function<VSQLDatum&(const char16_t*)>;
    const struct {
        const char* writer;
        Column column;
        const char16_t* name;
        bool handedOut;
    } cases[] = {
        {"task note", [&](auto c) -> VSQLDatum& { return note.Column(c); }, u"Subject", true},
        // A new note's task, spelt as the form spells it.
        {"task note", [&](auto c) -> VSQLDatum& { return note.Column(c); }, u"TaskID", true},
        // The user and the moment are the note's key, set when it starts.
        {"task note", [&](auto c) -> VSQLDatum& { return note.Column(c); }, u"UserId", false},
        {"task note", [&](auto c) -> VSQLDatum& { return note.Column(c); }, u"NoteDate", false},
        {"role", [&](auto c) -> VSQLDatum& { return role.Column(c); }, u"Description", true},
        {"role", [&](auto c) -> VSQLDatum& { return role.Column(c); }, u"Id", false},
        {"system", [&](auto c) -> VSQLDatum& { return information.Column(c); }, u"defaultthemeid",
         true},
        // Changed on the currencies page with its rates, never by the configuration form.
        {"system", [&](auto c) -> VSQLDatum& { return information.Column(c); }, u"BaseCurrencyId",
         false},
        {"system", [&](auto c) -> VSQLDatum& { return information.Column(c); }, u"RootUserId",
         false},
        {"rate entry", [&](auto c) -> VSQLDatum& { return rate.Column(c); }, u"HourlyRate", true},
        {"rate entry", [&](auto c) -> VSQLDatum& { return rate.Column(c); }, u"TaskRateId", false},
        {"rate entry", [&](auto c) -> VSQLDatum& { return rate.Column(c); }, u"Id", false},
        // The owner column is the held table's own.
        {"unit period", [&](auto c) -> VSQLDatum& { return period.Column(c); }, u"UnitId", true},
        {"unit period", [&](auto c) -> VSQLDatum& { return period.Column(c); },
         u"ReportPeriodOffset", true},
        {"unit period", [&](auto c) -> VSQLDatum& { return period.Column(c); }, u"EmployeeTypeId",
         false},
        {"time-off code", [&](auto c) -> VSQLDatum& { return timeOff.Column(c); }, u"AccrueHours",
         true},
        // The stamps of a new code are the writer's.
        {"time-off code", [&](auto c) -> VSQLDatum& { return timeOff.Column(c); },
         u"SystemRequired", false},
        {"time-off code", [&](auto c) -> VSQLDatum& { return timeOff.Column(c); },
         u"AccrueLastTimeExecuted", false},
    };
    for (const auto& c : cases) {
        std::string name;
        for (const char16_t* at = c.name; *at; ++at)
            name += static_cast<char>(*at);
        SCOPED_TRACE(std::string(c.writer) + " " + name);
        if (c.handedOut)
            EXPECT_NO_THROW(c.column(c.name));
        else
            EXPECT_THROW(c.column(c.name), VTsHardException);
    }
}

// A stored note keeps its task: only a new note's is the caller's.
TEST_P(DbRecordWriterColumns, AStoredNoteKeepsItsTask) {
    VBLTaskNote added(db);
    added.StartNew(Ref(3), sql_datetime{2026, 3, 16, 9, 30, 0});
    added.Column(u"TaskId") = Ref(101);
    added.Column(u"Subject").FromText(u"Kickoff");
    added.Column(u"Body").FromText(u"body");
    added.Save();

    VBLTaskNote found(db);
    VSQLDatum at = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    at.SetValue(sql_datetime{2026, 3, 16, 9, 30, 0});
    found.Find(Ref(101), Ref(3), at);
    EXPECT_THROW(found.Column(u"TaskId"), VTsHardException);
    found.Column(u"Subject").FromText(u"Changed");
    found.Save();
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskNote WHERE TaskId = 101 AND Subject = 'Changed'"));
}

INSTANTIATE_BUSINESS_DB(DbRecordWriterColumns);
