// Routing a submitted sheet along its path copy, and keeping approvals in step when its lines
// change.
#include "business/ApprovalDbFixture.h"

#include <optional>

// Takes submitted sheets through approval, rejection, withdrawal and line changes on a database
// and checks what is stored after each step. A test builds a path, submits a sheet on it, lets
// users act, and then compares two short texts: the open requests and the history's action codes.
// In those codes 1 is a submission, 2 an approval, 3 a rejection, 0 a change, 8 a cancellation,
// and -1 an approval recorded ahead of its node or credited after a line changed. The four users
// are made once per test and shared by the helpers. The second fixture builds on the first and
// adds lines with leaders, so that changing a line changes who is asked.
class DbApprovalRouting : public ApprovalDb {
protected:
    // The base goes first because it decides whether there is a company. Without one no users are
    // made and the four optionals stay empty, so nothing may dereference them.
    void SetUp() override {
        ApprovalDb::SetUp();
        if (!company)
            return;
        owner.emplace(MakeUser(u"Owner"));
        a.emplace(MakeUser(u"A"));
        b.emplace(MakeUser(u"B"));
        c.emplace(MakeUser(u"C"));
    }
    VSQLDatum Named(const VBLUser& user) {
        return MakeType(VBLApproverType::NAMED_USER, u"Named", &user);
    }
    // Node 1 the owner's supervisor, then node 2 the named user B.
    VSQLDatum SupervisorThenB() {
        // A link triple is from node, to node, and 1 for an AND link or 0 for an OR link. {1, 2,
        // 1} therefore leads from node 1 to node 2.
        return MakePath({{1, MakeType(VBLApproverType::SUPERVISOR, u"Sup")}, {2, Named(*b)}},
                        {{1, 2, 1}});
    }
    // A call makes a new period for the owner, so two sheets in one test keep their requests and
    // history apart by ReportPeriodId.
    std::unique_ptr<TestSheet> Sheet() {
        return std::make_unique<TestSheet>(db, MakePeriod(*owner), *owner);
    }
    // Loads the path anew from its Id for this one submission, which lets a test submit the same
    // stored path again after a rejection.
    void Submit(TestSheet& sheet, const VSQLDatum& pathId) {
        TestPath path(db, pathId);
        sheet.Submit(As(*owner), Now(), u"", path);
    }
    // Whether the user holds a request, seen afresh from the stored rows.
    bool Waits(TestSheet& sheet, const VBLUser& user) {
        // A new object cannot answer from requests the tested sheet still holds in memory. The
        // lines are copied over with their present leader, client and mask, so the answer rests on
        // the same lines.
        TestSheet fresh(db, sheet.GetSheetId(), *owner);
        for (auto& [key, line] : sheet.lines)
            fresh.AddLine(static_cast<uint32_t>(line->GetId().Value()), line->leader, line->client,
                          line->mask);
        return fresh.IsWaitingForApprover(user);
    }
    // The stored requests of the sheet as "approver:node:line:forward" texts in Id order.
    std::string Requests(const VSQLDatum& sheetId) {
        VSQLRowSet rows(proxies[1].get(), u"TSApprovalRequest");
        VSQLSortOrder order;
        // Sorting by Id puts the requests in the order they were written. A request that is
        // withdrawn and asked again therefore moves to the end of the text, which the tests on
        // changed lines rely on.
        order.Add(VSQLSortField(u"Id"));
        rows.Select(WhereEqual(u"ReportPeriodId", sheetId), &order);
        std::string text;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            if (!text.empty())
                text += ' ';
            text += Name(row.GetField(u"ApproverId").Value()) + ":" +
                    std::to_string(row.GetField(u"NodeId").Value());
            if (!row.GetField(u"TaskTimesheetId").IsNull())
                text += ":L" + std::to_string(row.GetField(u"TaskTimesheetId").Value());
            if (row.GetField(u"IsForwardGenerated").ValueBit())
                text += ":fwd";
        }
        return text;
    }
    // Falls back to the bare number for a user outside the four, so an unexpected approver still
    // shows up readably in a failed comparison. All four optionals must be filled.
    std::string Name(uint32_t userId) {
        for (const auto* user : {&*owner, &*a, &*b, &*c})
            if (user->GetIdValue() == userId)
                return Narrow(VBLUser(*user).GetLastName());
        return std::to_string(userId);
    }

    // Optional because the users can only be made once the database is set up, after the fixture
    // has been constructed.
    std::optional<VBLUser> owner, a, b, c;
};

TEST_P(DbApprovalRouting, AndLinksWaitForTheWholeLevel) {
    // Nodes 1 and 2 have no link leading to them, so both are first nodes and are asked together.
    // Node 3 needs both, as its two incoming links are AND links.
    const VSQLDatum path =
        MakePath({{1, Named(*a)}, {2, Named(*b)}, {3, Named(*c)}}, {{1, 3, 1}, {2, 3, 1}});
    auto sheet = Sheet();
    Submit(*sheet, path);
    EXPECT_EQ("A:1 B:2", Requests(sheet->GetSheetId()));
    EXPECT_EQ(
        (std::vector<std::string>{"NotifyWaitingApprover " + std::to_string(a->GetIdValue()),
                                  "NotifyWaitingApprover " + std::to_string(b->GetIdValue())}),
        sheet->hooks);
    // Cleared so that the next check sees only what A's approval calls, not the two notices from
    // the submission.
    sheet->hooks.clear();
    sheet->Approve(As(*a), Now(), u"");
    EXPECT_EQ("B:2", Requests(sheet->GetSheetId()));
    EXPECT_TRUE(sheet->hooks.empty()); // nobody new
    sheet->Approve(As(*b), Now(), u"");
    EXPECT_EQ("C:3", Requests(sheet->GetSheetId()));
    // Status 1 is a sheet still waiting, 2 an approved one. With C's request open the sheet must
    // not be approved yet.
    EXPECT_EQ(1, sheet->GetStatus());
    sheet->Approve(As(*c), Now(), u"");
    EXPECT_EQ(2, StoredStatus(sheet->GetSheetId()));
    EXPECT_EQ("", Requests(sheet->GetSheetId()));
    EXPECT_EQ("NotifyApproved", sheet->hooks.back());
}

TEST_P(DbApprovalRouting, AnOrLinkReachesTheNodeAndClosesThePassedBranch) {
    // The OR link from node 1 is enough to reach node 3 on its own, although the link from node 2
    // is an AND link.
    const VSQLDatum path =
        MakePath({{1, Named(*a)}, {2, Named(*b)}, {3, Named(*c)}}, {{1, 3, 0}, {2, 3, 1}});
    auto sheet = Sheet();
    Submit(*sheet, path);
    sheet->Approve(As(*a), Now(), u"");
    // B's request is gone although B never acted: once node 3 is reached, the branch through node
    // 2 is no longer waited for.
    EXPECT_EQ("C:3", Requests(sheet->GetSheetId()));
    EXPECT_FALSE(Waits(*sheet, *b));
    sheet->Approve(As(*c), Now(), u"");
    EXPECT_EQ(2, StoredStatus(sheet->GetSheetId()));
}

TEST_P(DbApprovalRouting, OneApprovalAnswersTheCurrentAndAForwardRequest) {
    const VSQLDatum path =
        MakePath({{1, Named(*a)}, {2, Named(*b)}, {3, Named(*a)}}, {{1, 2, 1}, {2, 3, 1}});
    auto sheet = Sheet();
    Submit(*sheet, path);
    // A is asked now and ahead at node 3; B, a later approver without a request now, is not.
    EXPECT_EQ("A:1 A:3:fwd", Requests(sheet->GetSheetId()));
    // One call answers both of A's requests. It writes 2 for node 1 and -1 for node 3, and leaves
    // B alone at node 2.
    sheet->Approve(As(*a), Now(), u"");
    EXPECT_EQ("B:2", Requests(sheet->GetSheetId()));
    EXPECT_EQ("1 2 -1", Actions(sheet->GetSheetId()));
    // Reaching node 3 carries A's approval over: recorded again without an acting user.
    sheet->Approve(As(*b), Now(), u"");
    EXPECT_EQ(2, StoredStatus(sheet->GetSheetId()));
    // The sheet has approvals of its own, so the system adds none at the end.
    EXPECT_EQ("1 2 -1 2 2", Actions(sheet->GetSheetId()));
    TestSheet loaded(db, sheet->GetSheetId(), *owner);
    const auto& history = loaded.GetHistory();
    ASSERT_EQ(5u, history.size());
    // The entries by index are 0 the submission, 1 A's approval, 2 A's approval ahead, 3 B's
    // approval and 4 the carried one. The last names A as approver but nobody as the acting user.
    EXPECT_EQ(*a, history[4]->user.GetUser());
    EXPECT_TRUE(history[4]->user.GetActualUser().IsNull());
    EXPECT_EQ(1, history[2]->forwardGenerated);
}

TEST_P(DbApprovalRouting, NodesWithoutUsableApproversAreApprovedAtOnce) {
    // No supervisor, a disabled type in the middle, and an empty path (the System node).
    const VSQLDatum supervisor = MakeType(VBLApproverType::SUPERVISOR, u"Sup");
    const VSQLDatum disabled = Named(*b);
    // The type is disabled directly in its row before any path using it is made, so the routing
    // meets a node whose named user exists but whose type may not be used.
    Sql(u"UPDATE ApproverType SET Disabled = 1 WHERE Id = " + Decimal(disabled.Value()));
    struct Case {
        const char* name;
        VSQLDatum path;
        std::string requests;
        int status;
    };
    // Only the middle case leaves somebody to ask: node 1 is passed and C waits at node 2, so the
    // status stays 1. In the other two no approver remains and the submission itself ends in
    // status 2.
    const Case cases[] = {
        {"no supervisor", MakePath({{1, supervisor}}, {}), "", 2},
        {"disabled middle", MakePath({{1, disabled}, {2, Named(*c)}}, {{1, 2, 1}}), "C:2", 1},
        {"empty path", MakePath({}, {}), "", 2},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto sheet = Sheet();
        sheet->AddLine(501, *a, *b);
        Submit(*sheet, k.path);
        EXPECT_EQ(k.requests, Requests(sheet->GetSheetId()));
        EXPECT_EQ(k.status, StoredStatus(sheet->GetSheetId()));
        if (k.status == 2) { // the system's sheet and line approvals, under the System type
            EXPECT_EQ("1 2 2", Actions(sheet->GetSheetId()));
            TestSheet loaded(db, sheet->GetSheetId(), *owner);
            const auto& history = loaded.GetHistory();
            EXPECT_TRUE(history[1]->user.GetUser().IsNull());
            EXPECT_EQ(VBLApproverType::GetSystemApproverType(db).GetId(),
                      history[1]->approverTypeId);
        }
    }
}

TEST_P(DbApprovalRouting, OwnerCannotUnsubmitOnceTheSupervisorApproved) {
    const VSQLDatum path = SupervisorThenB();
    auto sheet = Sheet();
    // Set before the submission, because routing asks the sheet for its supervisor. Left unset,
    // node 1 would be approved by the system and A never asked.
    sheet->supervisor = *a;
    Submit(*sheet, path);
    sheet->Approve(As(*a), Now(), u"");
    EXPECT_EQ("B:2", Requests(sheet->GetSheetId()));
    EXPECT_REFUSED(sheet->Unsubmit(As(*owner), Now()), 627,
                   u"VBLApprovableSheet::Unsubmit - Cannot unsubmit.");
    // An approval made by the system alone does not hold the sheet.
    const VSQLDatum automatic = MakeType(VBLApproverType::SUPERVISOR, u"Automatic");
    auto other = Sheet();
    Submit(*other, MakePath({{1, automatic}, {2, Named(*b)}}, {{1, 2, 1}}));
    // This sheet has no supervisor, so the 2 after the submission is the system's own approval of
    // node 1. B is still to decide, and the owner may take the sheet back to status 0.
    EXPECT_EQ("1 2", Actions(other->GetSheetId()));
    other->Unsubmit(As(*owner), Now());
    EXPECT_EQ(0, StoredStatus(other->GetSheetId()));
}

TEST_P(DbApprovalRouting, AnApprovalThatStillHoldsCarriesOverAResubmission) {
    const VSQLDatum path = SupervisorThenB();
    auto sheet = Sheet();
    sheet->supervisor = *a;
    Submit(*sheet, path);
    sheet->Approve(As(*a), Now(), u"");
    // B's rejection ends the cycle but does not undo A's approval. On the next submission that
    // approval answers node 1 at once, which is the final 2 in "1 2 3 1 2".
    sheet->Reject(As(*b), Now(), u"Wrong week");
    Submit(*sheet, path);
    // A is not asked again: the approval is recorded anew by nobody acting.
    EXPECT_EQ("B:2", Requests(sheet->GetSheetId()));
    EXPECT_EQ("1 2 3 1 2", Actions(sheet->GetSheetId()));
    // After an administrator's rejection nothing carries over.
    sheet->AdminReject(VBLModifyingUser(*c), Now());
    Submit(*sheet, path);
    EXPECT_EQ("A:1", Requests(sheet->GetSheetId()));
}

// Here the approvers follow from the lines: a leader gets one request for the sheet and one for
// each line led. A change of lines can thus add, renew or withdraw requests.
class DbApprovalUpkeep : public DbApprovalRouting {
protected:
    // A project-leader path: A leads line 501, B lines 502 and 503.
    std::unique_ptr<TestSheet> LeaderSheet() {
        auto sheet = Sheet();
        sheet->AddLine(501, *a, *c);
        sheet->AddLine(502, *b, *c);
        Submit(*sheet, MakePath({{1, MakeType(VBLApproverType::PROJECT_LEADER, u"PL")}}, {}));
        return sheet;
    }
    // Counts the approvals that still hold, both given (2) and credited (-1). The system's
    // approvals carry no user and are left out.
    int Valid(const VSQLDatum& sheetId) {
        return static_cast<int>(Sql(u"SELECT COUNT(*) FROM TSHistory WHERE IsValid = 1 AND Action "
                                    u"IN (2, -1) AND UserId IS NOT NULL AND ReportPeriodId = " +
                                    Decimal(sheetId.Value())));
    }
};

TEST_P(DbApprovalUpkeep, AddedLinesGetRequestsOnlyWhileTheSheetWaits) {
    auto sheet = LeaderSheet();
    EXPECT_EQ("A:1 A:1:L501 B:1 B:1:L502", Requests(sheet->GetSheetId()));
    TestLine* added = sheet->AddLine(503, *b, *c);
    // The line must already be on the sheet when the sheet is told of it. The call writes a change
    // entry for the sheet and one for the line, hence "1 0 0" after the submission.
    sheet->LineAdded(added, As(*owner), Now());
    EXPECT_EQ("A:1 A:1:L501 B:1 B:1:L502 B:1:L503", Requests(sheet->GetSheetId()));
    EXPECT_EQ("1 0 0", Actions(sheet->GetSheetId()));
    // An open sheet only records the change.
    auto open = Sheet();
    TestLine* line = open->AddLine(601, *a, *c);
    open->LineAdded(line, As(*owner), Now());
    EXPECT_EQ("0 0", Actions(open->GetSheetId()));
    EXPECT_EQ("", Requests(open->GetSheetId()));
}

TEST_P(DbApprovalUpkeep, ChangedLinesFollowTheSheetsOneModifyEntryAndACancelledSheetWritesNone) {
    auto sheet = Sheet();
    VBLApprovableLineSet both;
    both.Add(sheet->AddLine(601, *a, *c));
    both.Add(sheet->AddLine(602, *b, *c));
    sheet->LinesModified(both, As(*owner), Now());
    sheet->LinesModified(both, As(*owner), Now());
    // The sheet's entry first, then each line's, twice; the sheet's only once per object.
    const std::u16string ofSheet = u"ReportPeriodId = " + Decimal(sheet->GetSheetId().Value());
    EXPECT_EQ("0 0 0 0 0", Actions(sheet->GetSheetId()));
    // All five codes are 0, so the text above cannot show their order. The lowest Id belonging to
    // the entry without a line proves that the sheet's entry was written first.
    EXPECT_EQ(Sql(u"SELECT MIN(Id) FROM TSHistory WHERE " + ofSheet),
              Sql(u"SELECT Id FROM TSHistory WHERE TaskTimesheetId IS NULL AND " + ofSheet));

    sheet->Cancel(As(*owner), Now());
    // Makes the object forget that it has written its change entry. The next call then tries to
    // write one again, and that is where the cancelled sheet refuses.
    sheet->ClearModifyRecorded();
    EXPECT_REFUSED(sheet->LinesModified(both, As(*owner), Now()), 642,
                   u"VBLApprovableSheet::Modify -- Object has been cancelled.");
    // Only the cancellation was added. The refused call left no line entries behind either.
    EXPECT_EQ("0 0 0 0 0 8", Actions(sheet->GetSheetId()));
}

TEST_P(DbApprovalUpkeep, RemovingTheLastLineOfALeaderWithdrawsTheLeader) {
    auto sheet = LeaderSheet();
    sheet->Approve(As(*a), Now(), u"");
    EXPECT_EQ("B:1 B:1:L502", Requests(sheet->GetSheetId()));
    TestLine* line = sheet->lines.at(2).get();
    VBLApprovableLineSet removed;
    removed.Add(line);
    // Comes before DropLine because the set holds a plain pointer, which must still be valid while
    // the requests are withdrawn.
    sheet->LinesRemoved(removed, As(*owner), Now());
    sheet->DropLine(line);
    EXPECT_EQ("", Requests(sheet->GetSheetId()));
    // The save's routing then approves the node and the sheet.
    sheet->Route(Now());
    EXPECT_EQ(2, StoredStatus(sheet->GetSheetId()));
}

TEST_P(DbApprovalUpkeep, ChangedLinesRenewRequestsAndKeepOrReplaceApprovals) {
    auto sheet = LeaderSheet();
    sheet->Approve(As(*a), Now(), u"");
    const VSQLDatum id = sheet->GetSheetId();
    EXPECT_EQ(2, Valid(id)); // A's sheet and line approvals
    // Same rights after the change: A is asked again, the approval stays valid.
    TestLine* line = sheet->lines.at(1).get();
    line->Modified(As(*owner), Now());
    // A's two requests now stand after B's, which shows they were written anew.
    EXPECT_EQ("B:1 B:1:L502 A:1 A:1:L501", Requests(id));
    EXPECT_EQ(2, Valid(id));
    // Other rights: the old line approval goes, the line is credited to A with the new rights.
    sheet->Approve(As(*a), Now(), u"");
    // The same object goes through a second change, so its memory of the first one is cleared.
    sheet->ClearModifyRecorded();
    // The three bits together are the 7 looked for in Permissions below.
    line->mask = VBLAccessMask::VIEW | VBLAccessMask::APPROVE | VBLAccessMask::EDIT;
    line->Modified(As(*owner), Now());
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TSHistory WHERE Action = -1 AND Permissions = 7 AND "
                     u"TaskTimesheetId = 501"));
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TSHistory WHERE Action = 2 AND IsValid = 1 AND "
                     u"TaskTimesheetId = 501"));
}

TEST_P(DbApprovalUpkeep, AnApproverLeftWithoutLinesLosesTheApprovalsOfTheCycle) {
    auto sheet = LeaderSheet();
    sheet->Approve(As(*a), Now(), u"");
    const VSQLDatum id = sheet->GetSheetId();
    // Line 501 now belongs to B: A's approvals of the cycle stop counting; B is credited.
    TestLine* line = sheet->lines.at(1).get();
    // Changed before Modified is called, since Modified works from the line as it then stands.
    line->leader = *b;
    line->Modified(As(*owner), Now());
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM TSHistory WHERE IsValid = 1 AND UserId = " +
                     Decimal(a->GetIdValue())));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TSHistory WHERE Action = -1 AND TaskTimesheetId = 501 "
                     u"AND UserId = " +
                     Decimal(b->GetIdValue())));
    EXPECT_EQ("B:1 B:1:L502 B:1:L501", Requests(id));
}

TEST_P(DbApprovalUpkeep, ChangesToAnApprovedSheetOnlyRecordAndRevalidate) {
    auto sheet = LeaderSheet();
    sheet->Approve(As(*a), Now(), u"");
    sheet->Approve(As(*b), Now(), u"");
    EXPECT_EQ(2, StoredStatus(sheet->GetSheetId()));
    TestLine* line = sheet->lines.at(2).get();
    line->mask = VBLAccessMask::VIEW | VBLAccessMask::APPROVE | VBLAccessMask::EDIT;
    line->Modified(As(*owner), Now());
    EXPECT_EQ("", Requests(sheet->GetSheetId()));
    EXPECT_EQ(2, StoredStatus(sheet->GetSheetId()));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TSHistory WHERE Action = -1 AND TaskTimesheetId = "
                     u"502"));
}

// Both suites need their own instantiation: a derived fixture does not take over that of its base,
// and parameterised tests do not run without one.
INSTANTIATE_BUSINESS_DB(DbApprovalRouting);
INSTANTIATE_BUSINESS_DB(DbApprovalUpkeep);
