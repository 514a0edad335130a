// The records and keyed collections that carry approvers, lines and their rights between the
// approver searches of the sheet kinds, routing and the history. Every collection is a
// VBLObjectSet: ascending key order, copies on insertion, and an insertion under a key already
// held keeps the held element.
#pragma once

#include "business/approval/VBLApproverPermissions.h"
#include "business/base/VBLObjectSet.h"
#include "business/people/VBLUser.h"

// Lines of a sheet by their unique key; the lines are not owned.
struct VBLLineKey {
    int operator()(VBLApprovableLine* const& line) const { return line->GetUniqueKey(); }
};
class VBLApprovableLineSet : public VBLObjectSet<VBLApprovableLine*, VBLLineKey> {
public:
    using VBLObjectSet::Add;
    using VBLObjectSet::Contains;
    bool Contains(const VBLApprovableLine* line) { return Contains(line->GetUniqueKey()); }
    // The held pointer; 616 when the line is not held.
    VBLApprovableLine* GetObject(const VBLApprovableLine* line);
    VBLApprovableLine* GetLineAt(unsigned int position) { return GetObjectAt(position); }
    // Removes every line that the other set holds.
    void RemoveAll(VBLApprovableLineSet& other);
    using VBLObjectSet::RemoveAll;
};

// A line and an approver's rights on it.
struct VBLLineRights {
    VBLApprovableLine* line = nullptr;
    VBLLineAccessMask rights;
};
struct VBLLineRightsKey {
    int operator()(const VBLLineRights& r) const { return r.line->GetUniqueKey(); }
};
class VBLLineRightsSet : public VBLObjectSet<VBLLineRights, VBLLineRightsKey> {
public:
    // Removes, last to first, every line that the given lines do not hold.
    void RetainLines(VBLApprovableLineSet& lines);
};

// An approver and the rights on the whole sheet.
struct VBLApproverRights {
    VBLUser approver;
    VBLSheetAccessMask rights;
};
struct VBLApproverKey {
    template <class T>
    int operator()(const T& r) const {
        return static_cast<int>(r.approver.GetId().Value());
    }
};
class VBLApproverRightsSet : public VBLObjectSet<VBLApproverRights, VBLApproverKey> {
public:
    bool ContainsUser(const VBLUser& user) { return Contains(KeyOfUser(user)); }
    // The held record; 616 when the user has none.
    VBLApproverRights& GetObject(const VBLUser& user);
    static int KeyOfUser(const VBLUser& user) { return static_cast<int>(user.GetIdValue()); }
};

// An approver and the lines the approver approves, with the rights on each.
struct VBLApproverLineRights {
    explicit VBLApproverLineRights(const VBLUser& user) : approver(user) {}
    VBLLineRightsSet lines;
    VBLUser approver;
};
class VBLApproverLineRightsSet : public VBLObjectSet<VBLApproverLineRights, VBLApproverKey> {
public:
    bool ContainsUser(const VBLUser& user) {
        return Contains(VBLApproverRightsSet::KeyOfUser(user));
    }
    VBLApproverLineRights& GetObject(const VBLUser& user);
};

// Users by Id.
class VBLUserIdSet : public VBLObjectSet<VBLUser> {
public:
    bool ContainsUser(const VBLUser& user) { return !user.IsNull() && Contains(user); }
    void RemoveUser(const VBLUser& user) { Remove(user); }
    // Removes every user that the other set holds.
    void RemoveAll(VBLUserIdSet& other);
    using VBLObjectSet::RemoveAll;
};

// Why the system approves a step, written as the comments of the step's history row: a step
// that nobody may act on is approved by the system, never without saying so.
namespace VBLSystemApprovalReason {
inline constexpr const char16_t* NO_SUPERVISOR =
    u"Approved by the system: the owner has no supervisor on record for this sheet.";
inline constexpr const char16_t* SUPERVISOR_MAY_NOT_APPROVE =
    u"Approved by the system: the owner's supervisor does not hold the right to approve this "
    u"sheet.";
inline constexpr const char16_t* NO_NAMED_USER =
    u"Approved by the system: the approver type names no approver.";
inline constexpr const char16_t* NAMED_USER_MAY_NOT_APPROVE =
    u"Approved by the system: the named approver does not hold the right to approve this sheet.";
inline constexpr const char16_t* NO_PROJECT_LEADER =
    u"Approved by the system: some lines need no project leader's approval or have no project "
    u"leader who holds the right to approve them.";
inline constexpr const char16_t* NO_CLIENT_USER =
    u"Approved by the system: some lines have no client user who holds the right to approve "
    u"them.";
inline constexpr const char16_t* NO_PROJECT =
    u"Approved by the system: a time-off request has no project to take an approver from.";
inline constexpr const char16_t* NO_STEP_APPROVED =
    u"Approved by the system: no step of the approval path approved this sheet.";
} // namespace VBLSystemApprovalReason

// What the approver search of a node finds.
struct VBLApproverSearchResult {
    // Users who approve the sheet as a whole.
    VBLApproverRightsSet approvers;
    // The sheet-level step needs nobody, with these rights.
    int automaticApproval = 0;
    VBLSheetAccessMask automaticRights;
    // Users who approve single lines.
    VBLApproverLineRightsSet lineApprovers;
    // Lines that need nobody at this node.
    VBLApprovableLineSet automaticLines;
    // Why the system approves (one of VBLSystemApprovalReason) when automaticApproval is set.
    Vantrel::String reason;

    // Nobody found, nothing automatic.
    void Clear();
    // Nobody may act: the system approves with the rights, and every line sought that is
    // wanted as well, for the reason given.
    void ApproveBySystem(uint32_t rights, VBLApprovableLineSet& linesSought,
                         VBLApprovableLineSet& linesWanted, const char16_t* why);
    // Gives the user a line-approver record (when missing) and the line with the rights; a
    // line the user has already keeps its rights, or gains these when merge is set.
    void GrantLine(const VBLUser& user, VBLApprovableLine* line, const VBLLineAccessMask& rights,
                   bool merge);
};
