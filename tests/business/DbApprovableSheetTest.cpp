// The approval state machine: every action from every status, with its refusals, its history
// entry and the hook it fires; the history's flags; and a failed action leaving nothing.
#include "business/ApprovalDbFixture.h"

#include <functional>
#include <optional>

namespace {

// One row of the action table: an action, the status it starts from and what must come of it. A
// row with to = -1 is a refusal, and the test reads only its code and message. For other rows it
// reads only the hook and the entry, so code 0 and a null message there are never compared.
struct ActionCase {
    const char* action;
    int from;
    int to;   // the status after the action, or -1 when refused
    int code; // the refusal
    const char16_t* message;
    const char* hook; // the hook fired ("" none)
    int entry;        // the history action written (-9: none)
};

// Lies outside the action numbers 0 to 8 used in the table. It stands only in refused rows, whose
// entry is not compared.
constexpr int NONE = -9;

// Nine actions from each of the five statuses: 0 not submitted, 1 waiting, 2 approved, 3 rejected,
// 4 cancelled. Messages are compared whole, so spacing and dashes are part of the expectation. A
// status alone does not settle AdminReject: it is refused from 0 here because the sheet is new,
// and accepted from 3 because the approver, not an admin, rejected it. The history test below
// covers the other ways into those statuses.
const ActionCase actionCases[] = {
    {"Submit", 0, 1, 0, nullptr, "NotifyWaitingApprover", 1},
    {"Submit", 1, -1, 628, u"VBLApprovableSheet::Submit - Sheet already submitted.", "", NONE},
    {"Submit", 2, -1, 628, u"VBLApprovableSheet::Submit - Sheet already submitted.", "", NONE},
    {"Submit", 3, 1, 0, nullptr, "NotifyWaitingApprover", 1},
    {"Submit", 4, -1, 642, u"VBLApprovableSheet::Submit - Object has been cancelled.", "", NONE},
    {"Approve", 0, -1, 630, u"VBLApprovableSheet::Approve - Not waiting for approver.", "", NONE},
    {"Approve", 1, 2, 0, nullptr, "NotifyApproved", 2},
    {"Approve", 2, -1, 630, u"VBLApprovableSheet::Approve - Not waiting for approver.", "", NONE},
    {"Approve", 3, -1, 630, u"VBLApprovableSheet::Approve - Not waiting for approver.", "", NONE},
    {"Approve", 4, -1, 642, u"VBLApprovableSheet::Approve - Object has been cancelled.", "", NONE},
    {"Reject", 0, -1, 630, u"VBLApprovableSheet::Reject- Not waiting for approver.", "", NONE},
    {"Reject", 1, 3, 0, nullptr, "NotifyRejected", 3},
    {"Reject", 2, -1, 630, u"VBLApprovableSheet::Reject- Not waiting for approver.", "", NONE},
    {"Reject", 3, -1, 630, u"VBLApprovableSheet::Reject- Not waiting for approver.", "", NONE},
    {"Reject", 4, -1, 642, u"VBLApprovableSheet::Reject - Object has been cancelled.", "", NONE},
    {"Unsubmit", 0, -1, 626, u"VBLApprovableSheet::Unsubmit - Sheet not submitted.", "", NONE},
    {"Unsubmit", 1, 0, 0, nullptr, "", 5},
    {"Unsubmit", 2, -1, 627, u"VBLApprovableSheet::Unsubmit - Cannot unsubmit.", "", NONE},
    {"Unsubmit", 3, -1, 626, u"VBLApprovableSheet::Unsubmit - Sheet not submitted.", "", NONE},
    {"Unsubmit", 4, -1, 642, u"VBLApprovableSheet::Unsubmit - Object has been cancelled.", "",
     NONE},
    {"Reopen", 0, -1, 626, u"VBLApprovableSheet::Reopen - Sheet not submitted.", "", NONE},
    {"Reopen", 1, 0, 0, nullptr, "", 4},
    {"Reopen", 2, 0, 0, nullptr, "", 4},
    {"Reopen", 3, -1, 626, u"VBLApprovableSheet::Reopen - Sheet not submitted.", "", NONE},
    {"Reopen", 4, -1, 642, u"VBLApprovableSheet::Reopen - Object has been cancelled.", "", NONE},
    {"AdminApprove", 0, 2, 0, nullptr, "NotifyApproved", 6},
    {"AdminApprove", 1, 2, 0, nullptr, "NotifyApproved", 6},
    {"AdminApprove", 2, -1, 629, u"VBLApprovableSheet::AdminApprove - Sheet already approved.", "",
     NONE},
    {"AdminApprove", 3, 2, 0, nullptr, "NotifyApproved", 6},
    {"AdminApprove", 4, -1, 642, u"VBLApprovableSheet::AdminApprove - Object has been cancelled.",
     "", NONE},
    {"AdminReject", 0, -1, 632,
     u"VBLApprovableSheet::AdminReject - Sheet has never been submitted.", "", NONE},
    {"AdminReject", 1, 3, 0, nullptr, "", 7},
    {"AdminReject", 2, 3, 0, nullptr, "", 7},
    {"AdminReject", 3, 3, 0, nullptr, "", 7},
    {"AdminReject", 4, -1, 642, u"VBLApprovableSheet::AdminReject - Object has been cancelled.", "",
     NONE},
    {"Cancel", 0, 4, 0, nullptr, "", 8},
    {"Cancel", 1, 4, 0, nullptr, "NotifyCancelled", 8},
    {"Cancel", 2, 4, 0, nullptr, "", 8},
    {"Cancel", 3, 4, 0, nullptr, "", 8},
    {"Cancel", 4, -1, 643, u"VBLApprovableSheet::Cancel - Object has already been cancelled.", "",
     NONE},
    {"Modify", 0, 0, 0, nullptr, "NotifyModified", 0},
    {"Modify", 1, 1, 0, nullptr, "NotifyModified", 0},
    {"Modify", 2, 2, 0, nullptr, "NotifyModified", 0},
    {"Modify", 3, 3, 0, nullptr, "NotifyModified", 0},
    {"Modify", 4, -1, 642, u"VBLApprovableSheet::Modify -- Object has been cancelled.", "", NONE},
};

} // namespace

// Gives each test an owner, an approver, an admin and a path with a single node for the named
// approver. With one node, one Approve takes a waiting sheet to approved.
class DbApprovableSheet : public ApprovalDb {
protected:
    void SetUp() override {
        // A return from the base SetUp does not end this one, so the missing company has to be
        // tested here before anything is made on the database.
        ApprovalDb::SetUp();
        if (!company)
            return;
        owner.emplace(MakeUser(u"Owner"));
        approver.emplace(MakeUser(u"Approver"));
        admin.emplace(MakeUser(u"Admin"));
        // The order matters: the type names the approver, and the path's node takes the type's Id.
        named = MakeType(VBLApproverType::NAMED_USER, u"Named", &*approver);
        pathId = MakePath({{1, named}}, {});
    }

    // A sheet brought to the status by the workflow itself.
    std::unique_ptr<TestSheet> SheetIn(int status) {
        auto sheet = std::make_unique<TestSheet>(db, MakePeriod(*owner), *owner);
        TestPath path(db, pathId);
        // Approve and Reject are accepted only from waiting, so statuses 2 and 3 pass through
        // Submit first. Status 4 is cancelled straight from 0 and has no submission in its
        // history: SheetIn(2) leaves the entries 1 and 2, SheetIn(4) only 8.
        if (status == 1 || status == 2 || status == 3)
            sheet->Submit(As(*owner), Now(), u"", path);
        if (status == 2)
            sheet->Approve(As(*approver), Now(), u"");
        if (status == 3)
            sheet->Reject(As(*approver), Now(), u"Not like this");
        if (status == 4)
            sheet->Cancel(As(*owner), Now());
        EXPECT_EQ(status, sheet->GetStatus());
        // Forget the hooks of the preparation, so that a test sees only those of its own action.
        // The Modify mark is cleared as well, because while it is set a further Modify writes no
        // entry.
        sheet->hooks.clear();
        sheet->ClearModifyRecorded();
        return sheet;
    }

    // Runs the action named in the table as the person it belongs to. Reject gets a comment
    // because a blank one is refused with 633. An unknown name does nothing, which the table test
    // reports as a missing refusal or a missing history entry.
    void Run(TestSheet& sheet, const std::string& action) {
        TestPath path(db, pathId);
        // Modify has to come from someone other than the owner, since the table expects
        // NotifyModified and the owner's own Modify fires no hook.
        const VBLModifyingUser byAdmin(*admin);
        if (action == "Submit")
            sheet.Submit(As(*owner), Now(), u"Please", path);
        else if (action == "Approve")
            sheet.Approve(As(*approver), Now(), u"");
        else if (action == "Reject")
            sheet.Reject(As(*approver), Now(), u"No");
        else if (action == "Unsubmit")
            sheet.Unsubmit(As(*owner), Now());
        else if (action == "Reopen")
            sheet.Reopen(byAdmin, Now());
        else if (action == "AdminApprove")
            sheet.AdminApprove(byAdmin, Now());
        else if (action == "AdminReject")
            sheet.AdminReject(byAdmin, Now());
        else if (action == "Cancel")
            sheet.Cancel(byAdmin, Now());
        else if (action == "Modify")
            sheet.Modify(byAdmin, Now());
    }

    std::optional<VBLUser> owner;
    std::optional<VBLUser> approver;
    std::optional<VBLUser> admin;
    VSQLDatum named;
    VSQLDatum pathId;
};

TEST_P(DbApprovableSheet, EveryActionFromEveryStatus) {
    for (const ActionCase& c : actionCases) {
        SCOPED_TRACE(std::string(c.action) + " from " + std::to_string(c.from));
        // Every case has a new sheet, so no history or hook carries over from the case before.
        auto sheet = SheetIn(c.from);
        const std::string before = Actions(sheet->GetSheetId());
        if (c.to < 0) {
            EXPECT_REFUSED(Run(*sheet, c.action), c.code, c.message);
            // The stored status is read as well as the object's, so a change made in only one of
            // them is noticed.
            EXPECT_EQ(c.from, StoredStatus(sheet->GetSheetId()));
            EXPECT_EQ(before, Actions(sheet->GetSheetId())); // nothing written
            EXPECT_TRUE(sheet->hooks.empty());
            continue;
        }
        Run(*sheet, c.action);
        EXPECT_EQ(c.to, sheet->GetStatus());
        EXPECT_EQ(c.to, StoredStatus(sheet->GetSheetId()));
        const std::string after = Actions(sheet->GetSheetId());
        // The cut below starts one past the old text and needs the new text to be longer. A
        // failure here ends the whole test, not just this case.
        ASSERT_GT(after.size(), before.size());
        // Takes the new part of the space-separated action numbers. For Approve from 1 the text
        // goes from "1" to "1 2", and the cut at position 2 gives "2". With an empty history there
        // is no separator to skip, so the cut starts at 0. Only the first new entry is compared.
        const std::string added = after.substr(before.empty() ? 0 : before.size() + 1);
        EXPECT_EQ(std::to_string(c.entry), added.substr(0, added.find(' ')));
        if (*c.hook) {
            ASSERT_FALSE(sheet->hooks.empty());
            // Compares just the beginning of the last recorded hook, so text after the hook's name
            // does not matter.
            EXPECT_EQ(c.hook, sheet->hooks.back().substr(0, std::string(c.hook).size()));
        } else {
            // The message part runs only when the check fails, so front() is not called on an
            // empty list.
            EXPECT_TRUE(sheet->hooks.empty()) << sheet->hooks.front();
        }
        // Out of waiting nothing is pending and the path copy is gone.
        if (c.to != 1) {
            EXPECT_EQ(0, Rows(u"TSApprovalRequest", u"ReportPeriodId", sheet->GetSheetId()));
            EXPECT_EQ(0, Rows(u"TSApprovalPath", u"ReportPeriodId", sheet->GetSheetId()));
        }
    }
}

TEST_P(DbApprovableSheet, HistoryRulesOfUnsubmitAdminRejectAndModify) {
    // AdminReject: after Submit and Unsubmit it may; a second without a new Submit may not.
    auto sheet = SheetIn(1);
    // The status is 0 again, but the history holds a submission. That is why AdminReject passes
    // here, while a new sheet with status 0 is refused with 632.
    sheet->Unsubmit(As(*owner), Now());
    sheet->AdminReject(VBLModifyingUser(*admin), Now());
    EXPECT_REFUSED(sheet->AdminReject(VBLModifyingUser(*admin), Now()), 631,
                   u"VBLApprovableSheet::AdminReject - Sheet has already been admin rejected.");
    // One Modify entry per object, until the mark is cleared.
    sheet->Modify(VBLModifyingUser(*admin), Now());
    sheet->Modify(VBLModifyingUser(*admin), Now());
    EXPECT_EQ(1, sheet->CountHistoryActions(0));
    // The owner's own Modify notifies nobody.
    sheet->hooks.clear();
    // With the mark still set, the missing hook could be due to the mark and would prove nothing
    // about the owner.
    sheet->ClearModifyRecorded();
    sheet->Modify(As(*owner), Now());
    EXPECT_TRUE(sheet->hooks.empty());
    // Three submissions are counted as three.
    TestPath path(db, pathId);
    // Submit is accepted from the admin-rejected status 3. With the one made by SheetIn(1), this
    // and the Submit after Reopen make three.
    sheet->Submit(As(*owner), Now(), u"", path);
    sheet->Reopen(VBLModifyingUser(*admin), Now());
    sheet->Submit(As(*owner), Now(), u"", path);
    // A new object has to take its count from the stored history, not from what the first object
    // remembers.
    TestSheet fresh(db, sheet->GetSheetId(), *owner);
    EXPECT_EQ(3, fresh.CountHistoryActions(1));
}

TEST_P(DbApprovableSheet, RejectNeedsACommentUnlessTheApproverMayLeaveItBlank) {
    auto sheet = SheetIn(1);
    // Blanks, tabs and line ends alone count as no comment.
    EXPECT_REFUSED(sheet->Reject(As(*approver), Now(), u" \t\r\n"), 633,
                   u"VBLApprovableSheet::Reject - Comment required.");
    EXPECT_EQ(1, StoredStatus(sheet->GetSheetId()));
    Sql(u"UPDATE ApproverType SET OverridePermissions = 1, AllowBlankRejectComment = 1 WHERE Id "
        u"= " +
        Decimal(named.Value()));
    // The type was changed directly in the database, so the second Reject goes through a new sheet
    // object.
    TestSheet again(db, sheet->GetSheetId(), *owner);
    again.Reject(As(*approver), Now(), u"  ");
    EXPECT_EQ(3, StoredStatus(sheet->GetSheetId()));
}

TEST_P(DbApprovableSheet, ResubmissionClearsTheLastCycleAndHistoryLoadsInOrder) {
    auto sheet = SheetIn(3); // submitted and rejected
    const VSQLDatum id = sheet->GetSheetId();
    const std::u16string lastSubmit =
        u"SELECT COUNT(*) FROM TSHistory WHERE IsLastSubmit = 1 AND ReportPeriodId = " +
        Decimal(id.Value());
    EXPECT_EQ(1, Sql(lastSubmit)); // the Reject
    TestPath path(db, pathId);
    sheet->Submit(As(*owner), Now(), u"Again", path);
    // The new Submit takes the flag off the earlier Reject and does not carry it itself. The
    // Approve that follows is flagged again.
    EXPECT_EQ(0, Sql(lastSubmit));
    sheet->Approve(As(*approver), Now(), u"Fine");
    EXPECT_EQ(1, Sql(lastSubmit));
    EXPECT_EQ("1 3 1 2", Actions(id));
    // Rows of one moment load in Id order.
    Sql(u"UPDATE TSHistory SET EffectiveDate = '2026-03-16 12:00:00' WHERE ReportPeriodId = " +
        Decimal(id.Value()));
    // All four entries now share one time, so only their Ids can give the order checked below.
    TestSheet loaded(db, id, *owner);
    const auto& history = loaded.GetHistory();
    ASSERT_EQ(4u, history.size());
    EXPECT_EQ(3, history[1]->action);
    EXPECT_EQ(u"Fine", Text(history[3]->comments));
    EXPECT_EQ(*approver, history[3]->user.GetActualUser());
    EXPECT_EQ(1, history[3]->valid);
}

// A failed action leaves nothing behind: its earlier steps are rolled back with it.
TEST_P(DbApprovableSheet, FailedActionLeavesNothingHalfDone) {
    auto sheet = SheetIn(0);
    const VSQLDatum id = sheet->GetSheetId();
    // Routing's end needs the system approver type; without it the Submit fails after it
    // copied the path, stored the status and wrote its entry.
    const VSQLDatum automatic = MakeType(0, u"Automatic");
    // After these two statements no type with role 0 is left. The one named Automatic is kept,
    // under another role, because the path's node needs its row.
    Sql(u"DELETE FROM ApproverType WHERE ApproverRole = 0 AND Name <> 'Automatic'");
    Sql(u"UPDATE ApproverType SET ApproverRole = 3 WHERE Id = " + Decimal(automatic.Value()));
    const VSQLDatum autoPath = MakePath({{1, automatic}}, {});
    TestPath path(db, autoPath);
    // This is a hard exception. EXPECT_REFUSED catches only the soft one, so the check is called
    // directly.
    ExpectFailure<VBLObjectHardException>(
        [&] { sheet->Submit(As(*owner), Now(), u"", path); }, 600,
        u"VBLApproverType::GetSystemApproverType - System approver type does not exist.");
    EXPECT_EQ(0, StoredStatus(id));
    // The object in memory must be back at 0 too, not only the stored row.
    EXPECT_EQ(0, sheet->GetStatus());
    EXPECT_EQ("", Actions(id));
    EXPECT_EQ(0, Rows(u"TSApprovalPath", u"ReportPeriodId", id));
    EXPECT_EQ(0, Rows(u"TSApprovalRequest", u"ReportPeriodId", id));
}

INSTANTIATE_BUSINESS_DB(DbApprovableSheet);
