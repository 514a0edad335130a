// The vocabulary of approver rights: the permission ids of each sheet kind (with the
// ApproverType bit column and the role permission that stand for each), the permission sets of
// an approver type, the effective permissions of one approver at one node, the access masks
// that requests and history rows store, and the line types and line base of approvable lines.
#pragma once

#include "business/approval/VBLApproverType.h"
#include "business/base/VBLObjectSet.h"
#include "business/people/VBLUser.h"

#include <cstdint>

// One entry of a kind's permission table; a table ends with an entry without names.
struct VBLPermissionTableEntry {
    int id;
    const char16_t* column;
    const char16_t* rolePermission;
};

// The permission ids of each table.
namespace VBLApproverPermissionIds {
// Any approver type.
constexpr int ALLOW_BLANK_REJECT_COMMENT = 0;
// Timesheets.
constexpr int VIEW_TASK_PROGRESS = 0;
constexpr int APPROVE_TASK = 1;
constexpr int APPROVE_TIME_OFF = 2;
constexpr int EDIT_TASK = 3;
constexpr int EDIT_TIME_OFF = 4;
constexpr int VIEW_ALL_TASK = 5;
constexpr int VIEW_ALL_TIME_OFF = 6;
// Expense sheets.
constexpr int APPROVE_EXPENSE = 0;
constexpr int EDIT_EXPENSE = 1;
constexpr int VIEW_ALL_EXPENSE = 2;
// Time-off requests.
constexpr int APPROVE_TIME_OFF_REQUEST = 1;
} // namespace VBLApproverPermissionIds

// A granted permission: an id of one table.
class VBLApproverTypePermission {
public:
    explicit VBLApproverTypePermission(int id) : m_id(id) {}
    virtual ~VBLApproverTypePermission() = default;
    int GetPermissionId() const { return m_id; }

private:
    int m_id;
};

class VBLTimesheetPermission : public VBLApproverTypePermission {
public:
    using VBLApproverTypePermission::VBLApproverTypePermission;
};
class VBLExpensePermission : public VBLApproverTypePermission {
public:
    using VBLApproverTypePermission::VBLApproverTypePermission;
};
class VBLTimeOffRequestPermission : public VBLApproverTypePermission {
public:
    using VBLApproverTypePermission::VBLApproverTypePermission;
};

struct VBLPermissionIdKey {
    int operator()(const VBLApproverTypePermission& p) const { return p.GetPermissionId(); }
};

// A set of granted permission ids. The plain set (the effective permissions of one approver)
// loads nothing; the approver type's sets read the type's bit columns.
class VBLPermissionIdSet {
public:
    explicit VBLPermissionIdSet(ISQLDatabase* database) : m_database(database) {}
    // Runs the source's Load (adding the stored ids to those it holds) and copies the ids.
    VBLPermissionIdSet(const VBLPermissionIdSet& other);
    VBLPermissionIdSet& operator=(const VBLPermissionIdSet& other);
    virtual ~VBLPermissionIdSet() = default;

    virtual void Load() {}

    bool HasPermission(const VBLApproverTypePermission& permission);
    void Add(const VBLApproverTypePermission& permission);
    // Empties the set and counts it as loaded (a page that sets the ids itself).
    void Clear();
    int GetCount() {
        EnsureLoaded();
        return static_cast<int>(m_ids.GetCount());
    }

    ISQLDatabase* GetDatabase() const { return m_database; }

protected:
    void EnsureLoaded();

private:
    ISQLDatabase* m_database;
    VBLObjectSet<VBLApproverTypePermission, VBLPermissionIdKey> m_ids;
    bool m_loaded = false;
};

// The permissions an approver type grants by its own bit columns, in the table of its class
// (the general table: AllowBlankRejectComment alone).
class VBLApproverTypePermissionSet : public VBLPermissionIdSet {
public:
    explicit VBLApproverTypePermissionSet(const VBLApproverType& approverType);
    VBLApproverTypePermissionSet(const VBLApproverTypePermissionSet& other) = default;

    // Adds the ids whose columns are set in the type's row.
    void Load() override;
    // Writes the table's columns into the type's row (the other columns keep their values);
    // 600 "VBLApproverTypePermissionSet::Save - Record does not exist." when no row has the
    // type's Id.
    void Save();
    // The type's own set when it overrides permissions, otherwise the ids whose role
    // permissions the user's roles grant.
    VBLPermissionIdSet GetEffectivePermissions(const VBLUser& user);

    virtual const VBLPermissionTableEntry* GetPermissionTable() const;
    VBLApproverType& GetApproverType() { return m_approverType; }

private:
    VBLApproverType m_approverType;
};

class VBLTimesheetApproverTypePermissionSet : public VBLApproverTypePermissionSet {
public:
    using VBLApproverTypePermissionSet::VBLApproverTypePermissionSet;
    const VBLPermissionTableEntry* GetPermissionTable() const override;
};
class VBLExpenseApproverTypePermissionSet : public VBLApproverTypePermissionSet {
public:
    using VBLApproverTypePermissionSet::VBLApproverTypePermissionSet;
    const VBLPermissionTableEntry* GetPermissionTable() const override;
};
class VBLTimeOffRequestApproverTypePermissionSet : public VBLApproverTypePermissionSet {
public:
    using VBLApproverTypePermissionSet::VBLApproverTypePermissionSet;
    const VBLPermissionTableEntry* GetPermissionTable() const override;
};

// Rights of an approver on a sheet or on a line, as the Permissions column stores them.
class VBLAccessMask {
public:
    enum : uint32_t {
        VIEW = 0x1,
        APPROVE = 0x2,
        EDIT = 0x4,
        VIEW_TASK_PROGRESS = 0x10000,
        ALL_TASK_LINES = 0x20000,
        ALL_TIME_OFF_LINES = 0x40000,
        APPROVE_TASK_LINES = 0x80000,
        APPROVE_TIME_OFF_LINES = 0x100000,
        EDIT_TASK_LINES = 0x200000,
        EDIT_TIME_OFF_LINES = 0x400000,
    };

    VBLAccessMask() = default;
    explicit VBLAccessMask(uint32_t mask) : m_mask(mask) {}
    virtual ~VBLAccessMask() = default;

    // Every given bit is set.
    bool Test(uint32_t bits) const { return (m_mask & bits) == bits; }
    void Add(uint32_t bits) { m_mask |= bits; }
    void Add(const VBLAccessMask& other) { m_mask |= other.m_mask; }
    void Clear() { m_mask = 0; }
    uint32_t GetMask() const { return m_mask; }
    bool operator==(const VBLAccessMask& other) const { return m_mask == other.m_mask; }

private:
    uint32_t m_mask = 0;
};

// Rights of an approver on a whole sheet, and on one line.
class VBLSheetAccessMask : public VBLAccessMask {
public:
    using VBLAccessMask::VBLAccessMask;
};
class VBLLineAccessMask : public VBLAccessMask {
public:
    using VBLAccessMask::VBLAccessMask;
};

// The kind of an approvable line.
class VBLApprovableLineType {
public:
    explicit VBLApprovableLineType(int type) : m_type(type) {}
    virtual ~VBLApprovableLineType() = default;
    int GetValue() const { return m_type; }
    bool operator==(const VBLApprovableLineType& other) const { return m_type == other.m_type; }

private:
    int m_type;
};

class VBLTimesheetRowType : public VBLApprovableLineType {
public:
    enum : int { TASK = 0, TIME_OFF = 1 };
    using VBLApprovableLineType::VBLApprovableLineType;
};

// The line types of the sheet kinds.
extern const VBLApprovableLineType g_expenseLineType;
extern const VBLTimesheetRowType g_timesheetTaskRowType;
extern const VBLTimesheetRowType g_timesheetTimeOffRowType;

class VBLApprovableSheet;
class VBLModifyingUser;

// A line of a sheet that approvers approve one by one (a timesheet row, an expense entry).
class VBLApprovableLine {
public:
    VBLApprovableLine(VBLApprovableSheet* sheet, const VBLApprovableLineType& type);
    VBLApprovableLine(VBLApprovableSheet* sheet, const VBLApprovableLineType& type,
                      const VSQLDatum& id);
    VBLApprovableLine(const VBLApprovableLine& other) = default;
    virtual ~VBLApprovableLine() = default;

    // The line's key, unique within its sheet.
    virtual int GetUniqueKey() const = 0;
    // Tells the sheet that this line changed.
    virtual void Modified(const VBLModifyingUser& user, const VSQLDatum& effectiveDate);

    ISQLDatabase* GetDatabase() const;
    VBLApprovableSheet* GetSheet() const { return m_sheet; }
    const VBLApprovableLineType& GetLineType() const { return m_type; }
    const VSQLDatum& GetId() const { return m_id; }
    void SetId(const VSQLDatum& id) { m_id = id; }

private:
    VSQLDatum m_id;
    VBLApprovableSheet* m_sheet;
    VBLApprovableLineType m_type;
};
