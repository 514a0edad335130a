// The time-off request save as a service of its own, on both products: a submission stores
// the request with its days and asks the supervisor through the caller's sink, an input the
// request refuses stores nothing, and the approval raises the owner's notice.
#include "business/RefusalCheck.h"
#include "business/TimeOffDbFixture.h"
#include "business/timeoff/TimeOffRequestNotices.h"
#include "business/timeoff/TimeOffRequestSave.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The notices a save raised, as "<kind> <recipient>".
class RecordingSink : public ITimeOffRequestNoticeSink {
public:
    void WaitingApprover(VBLTimeOffRequest&, const VBLUser& approver) override {
        Add("waiting", approver.GetIdValue());
    }
    void Approved(VBLTimeOffRequest& request) override {
        Add("approved", request.GetUser().GetIdValue());
    }
    void Rejected(VBLTimeOffRequest& request, const VBLModifyingUser&,
                  const Vantrel::String&) override {
        Add("rejected", request.GetUser().GetIdValue());
    }
    void Cancelled(VBLTimeOffRequest&, const VBLUser& approver) override {
        Add("cancelled", approver.GetIdValue());
    }
    std::vector<std::string> notices;

private:
    void Add(const char* kind, uint32_t userId) {
        notices.push_back(std::string(kind) + " " + std::to_string(userId));
    }
};

TimeOffRequestSave::Posted<VSQLDatum> Given(const VSQLDatum& value, const char16_t* field) {
    TimeOffRequestSave::Posted<VSQLDatum> posted;
    posted.value = value;
    posted.field = field;
    return posted;
}

} // namespace

class DbTimeOffRequestSaveService : public TimeOffDb {
protected:
    // The action by the user in the mode on the request (0: a new one of the owner).
    TimeOffRequestSave::Input Action(SheetAction approval, uint32_t id = 0, uint32_t as = 0,
                                     int mode = VBLTimeOffRequest::OWNER) {
        TimeOffRequestSave::Input input;
        input.id = id ? VSQLDatum(Ref(id)) : VSQLDatum(NullRef());
        input.actingUserId = Ref(as ? as : owner);
        input.onBehalfId = input.actingUserId;
        input.accessMode = mode;
        input.accessField = u"ModificationLevel";
        input.time = Now();
        input.approval.value = approval;
        input.approval.field = u"Approval.Function";
        input.named = true;
        input.saveField = u"Save";
        return input;
    }
    // A new request of the owner for vacation from Monday 16 March, 4 hours, to Wednesday
    // 18 March, 8 hours, submitted.
    TimeOffRequestSave::Input Submission() {
        TimeOffRequestSave::Input input = Action(SheetAction::Submit);
        input.timeOffId = Given(Ref(vacation), u"TimeOffCode");
        input.start = {Given(VSQLDate(2026, 3, 16), u"DateStart"),
                       Given(VSQLNumeric::VSQLNumericFromValue(sql_numeric(4.0)), u"HoursStart")};
        input.end = {Given(VSQLDate(2026, 3, 18), u"DateEnd"),
                     Given(VSQLNumeric::VSQLNumericFromValue(sql_numeric(8.0)), u"HoursEnd")};
        input.comments = Given(VSQLText::VSQLTextFromValue(u"Trip"), u"Comments");
        input.save = true;
        return input;
    }

    TimeOffRequestSave::Result Save(const TimeOffRequestSave::Input& input) {
        TimeOffRequestSave::Result result;
        TimeOffRequestSave::Save(*tdb, sink, input, result);
        return result;
    }
    uint32_t Stored() { return static_cast<uint32_t>(Sql(u"SELECT MAX(Id) FROM TimeOffRequest")); }
    long long Requests() { return Sql(u"SELECT COUNT(*) FROM TimeOffRequest"); }

    RecordingSink sink;
};

TEST_P(DbTimeOffRequestSaveService, ASubmissionStoresTheDaysAndAsksTheSupervisor) {
    const TimeOffRequestSave::Result result = Save(Submission());
    ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
    const uint32_t id = Stored();
    EXPECT_EQ(Status(id), 1);
    EXPECT_EQ(Count(u"TimeOffRequestEntry", u"TimeOffRequestId = " + Decimal(id)), 3);
    EXPECT_EQ(Sql(u"SELECT TotalHours FROM TimeOffRequest WHERE Id = " + Decimal(id)), 20);
    EXPECT_EQ(sink.notices, std::vector<std::string>{"waiting " + std::to_string(boss)});
    EXPECT_EQ(Narrow(result.approverNames).find("Boss") != std::string::npos, true)
        << Narrow(result.approverNames);

    sink.notices.clear();
    ASSERT_FALSE(Save(Action(SheetAction::Approve, id, boss, VBLTimeOffRequest::APPROVER)).error);
    EXPECT_EQ(Status(id), 2);
    EXPECT_EQ(sink.notices, std::vector<std::string>{"approved " + std::to_string(owner)});
}

TEST_P(DbTimeOffRequestSaveService, ARefusedInputStoresNothing) {
    struct Case {
        const char* name;
        TimeOffRequestSave::Input input;
        const char16_t* field;
    };
    TimeOffRequestSave::Input unreadableEnd = Submission();
    unreadableEnd.end.hours.value.reset();
    unreadableEnd.end.hours.unreadable = true;
    TimeOffRequestSave::Input unknown = Submission();
    unknown.approval.value.reset();
    unknown.approval.unreadable = true;
    const Case cases[] = {
        {"hours that do not parse", unreadableEnd, u"HoursEnd"},
        {"an action of no known name after the save", unknown, u"Approval.Function"},
        {"an approver cancelling",
         Action(SheetAction::Cancel, 0, boss, VBLTimeOffRequest::APPROVER), u"Approval.Function"},
    };
    for (const Case& c : cases) {
        const TimeOffRequestSave::Result result = Save(c.input);
        ASSERT_TRUE(result.error) << c.name;
        EXPECT_EQ(Narrow(result.error->GetField()), Narrow(c.field)) << c.name;
        EXPECT_EQ(Requests(), 0) << c.name;
    }

    // A refusal of the workflow after the save rolls the save back with it, and the notices
    // raised before it are the sink's to drop.
    ASSERT_FALSE(Save(Submission()).error);
    const uint32_t id = Stored();
    TimeOffRequestSave::Result result;
    TimeOffRequestSave::Input again = Action(SheetAction::Delete, id);
    ExpectRefused([&] { TimeOffRequestSave::Save(*tdb, sink, again, result); }, 628,
                  u"VTimeOffRequestPage::Delete - Already submitted.");
    EXPECT_EQ(Narrow(result.lastField), "Approval.Function");
    EXPECT_EQ(Requests(), 1);
    EXPECT_EQ(Status(id), 1);
}

// A day of a request takes more than 0 and at most 24 hours, on its first day and its last;
// a refusal names the day's hours field and stores nothing.
TEST_P(DbTimeOffRequestSaveService, HoursOfADayStayWithinADay) {
    const char16_t* const notPositive =
        u"VBLTimeOffRequestEntry::Validate - Hours value was not greater than zero.";
    const char16_t* const overADay =
        u"VBLTimeOffRequestEntry::Validate - Hours value was greater than 24.";
    struct Case {
        double hours;
        const char16_t* message; // null: submitted
    };
    const Case cases[] = {{-25, notPositive}, {-5, notPositive}, {0.25, nullptr},
                          {24, nullptr},      {25, overADay},    {1e9, overADay}};
    for (const bool first : {true, false}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.hours) + (first ? " first day" : " last day"));
            TimeOffRequestSave::Input input = Submission();
            TimeOffRequestSave::DayInput& day = first ? input.start : input.end;
            day.hours.value = VSQLNumeric::VSQLNumericFromValue(sql_numeric(c.hours));
            const long long before = Requests();
            if (!c.message) {
                const TimeOffRequestSave::Result result = Save(input);
                ASSERT_FALSE(result.error) << Narrow(result.error->GetField());
                EXPECT_EQ(before + 1, Requests());
                continue;
            }
            TimeOffRequestSave::Result result;
            ExpectRefused([&] { TimeOffRequestSave::Save(*tdb, sink, input, result); }, 641,
                          c.message);
            EXPECT_EQ(first ? "HoursStart" : "HoursEnd", Narrow(result.lastField));
            EXPECT_EQ(before, Requests());
        }
    }
}

INSTANTIATE_BUSINESS_DB(DbTimeOffRequestSaveService);
