// A small sheet kind for the approval tests: a ReportPeriod row holds its status, the
// timesheet approval tables hold its path copy, requests and history, and its lines are task
// lines known by Id that name a project leader and a client user. Its approver search:
//   role 0 System      nobody;
//   role 1, 2          the leader (client user) of each line sought, approving the lines wanted
//                      with the line's mask, and the sheet as a whole;
//   role 3 Supervisor  the supervisor the test gives, for the whole sheet;
//   role 4 named user  the type's user, for the whole sheet;
// a type named "Automatic" approves the sheet by itself. The hooks are counted.
#pragma once

#include "business/approval/VBLApprovableSheet.h"
#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class TestSheet;

// A line that carries its own possible approvers, so the search below can answer from memory
// without looking up projects or clients.
class TestLine : public VBLApprovableLine {
public:
    TestLine(VBLApprovableSheet* sheet, uint32_t id, int key, VBLUser leader, VBLUser client,
             uint32_t mask = VBLAccessMask::VIEW | VBLAccessMask::APPROVE)
        : VBLApprovableLine(sheet, g_timesheetTaskRowType,
                            VSQLReference::VSQLReferenceFromValue(id)),
          m_key(key), leader(std::move(leader)), client(std::move(client)), mask(mask) {}
    // The key is the line's place in the sheet's map and has nothing to do with the Id of the task
    // line, which goes to the base class.
    int GetUniqueKey() const override { return m_key; }

private:
    int m_key;

public:
    // Public and read at the time of each search, so a test can change who leads a line between
    // two actions.
    VBLUser leader;
    VBLUser client;
    // Limits the rights on this line only; the right to the sheet as a whole is given in full
    // whatever stands here.
    uint32_t mask;
};

// Finds approvers from the role and name of the stored type together with the lines of the sheet,
// and reports them through the result object.
class TestApproverType : public VBLSheetApproverType {
public:
    TestApproverType(ISQLDatabase* database, const VSQLDatum& id, const VBLUser* supervisor)
        : VBLSheetApproverType(database, id, TIMESHEET), m_supervisor(supervisor) {}
    void FindApprovers(VBLApprovableSheet& sheet, VBLApprovableLineSet& linesSought,
                       VBLApprovableLineSet& linesWanted, VBLUserIdSet* restrictTo,
                       VBLApproverSearchResult& result) override;

protected:
    std::unique_ptr<VBLApproverTypePermissionSet> MakePermissionSet() override {
        return std::make_unique<VBLTimesheetApproverTypePermissionSet>(GetApproverType());
    }

private:
    // Not owned, and null for types made by a path. When a sheet makes the type this points at the
    // sheet's own member, so the sheet must outlive the type, and a supervisor assigned later is
    // seen by the next search.
    const VBLUser* m_supervisor;
};

// A timesheet-kind path whose nodes are test approver types.
class TestPath : public VBLApprovalPath {
public:
    TestPath(ISQLDatabase* database, const VSQLDatum& id, int kind = TIMESHEET)
        : VBLApprovalPath(database, id, kind) {}
    // Nodes get no supervisor because a path belongs to no sheet. A supervisor node made here
    // would find nobody; the sheet makes its own types through NewApproverType for searching.
    std::unique_ptr<VBLSheetApproverType> CreateNodeApproverType(const VSQLDatum& id) override {
        return std::make_unique<TestApproverType>(GetDatabase(), id, nullptr);
    }
    void SetApprovalPathNodeSet(VBLApprovalPathNodeSet& nodes,
                                VBLApprovalPathLinkSet& links) override {
        // Checked before the base class takes the sets, so an exception from the check leaves the
        // path with the nodes it had.
        CheckNodeKinds(nodes, u"VBLTimesheetApprovalPath");
        VBLApprovalPath::SetApprovalPathNodeSet(nodes, links);
    }
};

class TestSheet : public VBLApprovableSheet {
public:
    // The ReportPeriod row must be stored before the sheet is made, since the constructor reads
    // its status. The read stands in the body because it needs the Id member to be set.
    TestSheet(ISQLDatabase* database, const VSQLDatum& id, const VBLUser& owner)
        : VBLApprovableSheet(database, id), supervisor(database), m_id(id), m_owner(owner) {
        ReadStatus();
    }

    // Lines, by key.
    std::map<int, std::unique_ptr<TestLine>> lines;
    TestLine* AddLine(uint32_t id, const VBLUser& leader, const VBLUser& client,
                      uint32_t mask = VBLAccessMask::VIEW | VBLAccessMask::APPROVE) {
        const int key = static_cast<int>(lines.size()) + 1;
        auto line = std::make_unique<TestLine>(this, id, key, leader, client, mask);
        TestLine* held = line.get();
        lines.emplace(key, std::move(line));
        return held;
    }
    // Erasing also destroys the line, so pointers to it, including those in line sets filled
    // earlier, must not be used afterwards.
    void DropLine(TestLine* line) { lines.erase(line->GetUniqueKey()); }

    // Starts as a user without an Id; until a test assigns one, supervisor types find nobody.
    VBLUser supervisor;
    // Hook calls, in order, as "NotifyApproved" or "NotifyWaitingApprover 12".
    std::vector<std::string> hooks;

    VBLUser GetUser() override { return m_owner; }
    VSQLDatum GetSheetId() override { return m_id; }
    VSQLDatum GetApprovalDueDate() override {
        // A fixed date, four days after the moment at which the business fixture's clock starts.
        return VSQLDate::VSQLDateFromValue(sql_date(2026, 3, 20));
    }
    const VBLApprovalPathColumns& GetPathTable() override { return TimesheetPathColumns(); }
    const VBLApprovalRequestColumns& GetRequestTable() override {
        return TimesheetRequestColumns();
    }
    const VBLApprovalHistoryColumns& GetHistoryTable() override {
        return TimesheetHistoryColumns();
    }
    std::unique_ptr<VBLSheetApproverType> NewApproverType(const VSQLDatum& id) override {
        return std::make_unique<TestApproverType>(GetDatabase(), id, &supervisor);
    }
    VBLApprovableLine* GetApprovableLine(const VBLApprovableLineType& type,
                                         const VSQLDatum& id) override {
        // Both the type and the Id have to match, as an Id alone need not be unique across kinds
        // of line. Returns null when no line fits.
        for (auto& [key, line] : lines)
            if (line->GetLineType() == type && line->GetId().Value() == id.Value())
                return line.get();
        return nullptr;
    }
    void GetApprovableLines(VBLApprovableLineSet& set) override {
        // Adds in order of key and does not clear the set first.
        for (auto& [key, line] : lines)
            set.Add(line.get());
    }
    void SetStatus(int status) override {
        VSQLFieldList fields;
        // The row set holds this one column, so the update leaves the rest of the period's row
        // alone.
        fields.AddField(u"ApprovalStatus");
        VSQLRowSet rows(GetDatabase(), u"ReportPeriod", fields);
        rows.AddRow()->GetField(u"ApprovalStatus").SetValue(static_cast<uint32_t>(status));
        GetDatabase()->UpdateWhere(rows.GetRow(0), WhereEqual(u"Id", m_id));
        // Set after the update, so if the database throws, the status in memory stays as it was.
        m_status = status;
    }
    int GetStatus() override { return m_status; }
    void GetSystemApprovalLines(bool, VBLApprovableLineSet& unapproved, VBLApprovableLineSet& out,
                                VBLAccessMask& mask) override {
        // Approves on behalf of the system whatever is still unapproved, with full rights; the
        // flag in the first parameter makes no difference.
        for (unsigned int i = 0; i < unapproved.GetCount(); ++i)
            out.Add(unapproved.GetLineAt(i));
        mask = VBLAccessMask(VBLAccessMask::VIEW | VBLAccessMask::APPROVE);
    }

    void NotifyWaitingApprover(const VBLUser& user, const VSQLDatum&) override {
        // The Id goes into the text so that tests can tell which approver was told, and in what
        // order.
        hooks.push_back("NotifyWaitingApprover " + std::to_string(user.GetIdValue()));
    }
    void NotifyApproved(const VSQLDatum&) override { hooks.push_back("NotifyApproved"); }
    void NotifyRejected(const VBLModifyingUser&, const VSQLDatum&,
                        const Vantrel::String&) override {
        hooks.push_back("NotifyRejected");
    }
    void NotifyModified(const VBLModifyingUser&, const VSQLDatum&) override {
        hooks.push_back("NotifyModified");
    }
    void NotifyCancelled(const VBLUser& user, const VSQLDatum&) override {
        hooks.push_back("NotifyCancelled " + std::to_string(user.GetIdValue()));
    }

    // The status as stored.
    void ReadStatus() {
        // Reads through the sheet's own database object, so it sees what that connection has
        // written but not yet committed.
        VSQLRowSet rows(GetDatabase(), u"ReportPeriod");
        rows.Select(WhereEqual(u"Id", m_id));
        m_status = rows.GetRow(0).GetField(u"ApprovalStatus").ValueInt();
    }

protected:
    // Takes the period's row (an update that changes nothing) and reads the status afresh.
    void BeginAction() override {
        // The update comes first so that the row is locked before its status is read. In the other
        // order, a save by another connection could commit between the two and this action would
        // go on with an outdated status.
        VSQLFieldList fields;
        fields.AddField(u"UserId");
        VSQLRowSet rows(GetDatabase(), u"ReportPeriod", fields);
        // Changes nothing as long as the sheet was made with the owner that the row already names.
        rows.AddRow()->GetField(u"UserId").Assign(m_owner.GetId());
        GetDatabase()->UpdateWhere(rows.GetRow(0), WhereEqual(u"Id", m_id));
        ReadStatus();
    }
    // Puts back the value in memory only; unlike SetStatus it does not touch the stored row.
    void RestoreStatus(int status) override { m_status = status; }

private:
    VSQLDatum m_id;
    VBLUser m_owner;
    // A copy of the stored status, as fresh as the last ReadStatus or SetStatus; a change made
    // through another sheet object is not seen until then.
    int m_status = 0;
};

inline void TestApproverType::FindApprovers(VBLApprovableSheet& sheet,
                                            VBLApprovableLineSet& linesSought,
                                            VBLApprovableLineSet& linesWanted,
                                            VBLUserIdSet* restrictTo,
                                            VBLApproverSearchResult& result) {
    VBLApproverType& type = GetApproverType();
    // A null restriction set means that everyone is allowed. A null user is refused in either
    // case, so a line without a leader or client yields nobody.
    auto allowed = [&](const VBLUser& user) {
        return !user.IsNull() && (!restrictTo || restrictTo->ContainsUser(user));
    };
    const VBLSheetAccessMask sheetMask(VBLAccessMask::VIEW | VBLAccessMask::APPROVE);
    // Tested before the role, so the name wins: a supervisor type called "Automatic" approves the
    // sheet and reports no supervisor.
    if (type.GetName() == Vantrel::String(u"Automatic")) {
        result.automaticApproval = 1;
        result.automaticRights = sheetMask;
        return;
    }
    switch (type.GetApproverRole()) {
    case VBLApproverType::PROJECT_LEADER:
    case VBLApproverType::CLIENT_REP:
        for (unsigned int i = 0; i < linesSought.GetCount(); ++i) {
            // An unchecked cast: the set sought may hold only TestLine objects, which is what
            // TestSheet puts into its sets.
            auto* line = static_cast<TestLine*>(linesSought.GetLineAt(i));
            const VBLUser& user = type.GetApproverRole() == VBLApproverType::PROJECT_LEADER
                                      ? line->leader
                                      : line->client;
            // Skips this line only; a later line may have a user who is allowed.
            if (!allowed(user))
                continue;
            result.approvers.Add(VBLApproverRights{user, sheetMask});
            if (!result.lineApprovers.ContainsUser(user))
                result.lineApprovers.Add(VBLApproverLineRights(user));
            if (linesWanted.Contains(static_cast<VBLApprovableLine*>(line)))
                result.lineApprovers.GetObject(user).lines.Add(
                    VBLLineRights{line, VBLLineAccessMask(line->mask)});
        }
        break;
    case VBLApproverType::SUPERVISOR:
        // The supervisor gets rights to the sheet and no line entries, whichever lines are sought.
        if (m_supervisor && allowed(*m_supervisor))
            result.approvers.Add(VBLApproverRights{*m_supervisor, sheetMask});
        break;
    case VBLApproverType::NAMED_USER:
        // A type stored without a user gives a null user here and so finds nobody.
        if (allowed(type.GetUser()))
            result.approvers.Add(VBLApproverRights{type.GetUser(), sheetMask});
        break;
    // Role 0 and unknown roles end here with the result as the caller passed it.
    default:
        break;
    }
    (void)sheet;
}
