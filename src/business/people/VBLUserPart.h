// One part of a user: a group of values stored in its own table or tables, read the first time
// an operation needs it and written back only when it was changed.
//
// A part plugs into VBLUser by its kind: MakeUserPart (VBLUserParts.cpp) makes the part of a
// kind, and VBLUser runs the loaders and savers of the parts it has, in the orders of
// LoadAll and Save. A kind whose part is not built yet has none, and the user skips it.
// A part's getters and setters live on VBLUser and reach the part with
// VBLUser::GetPart<Part>(kind).
#pragma once

#include "data/ISQLDatabase.h"

#include <memory>
#include <vector>

class VBLUser;
class VSQLDatum;

// The parts of a user. The user information is the user's own row (UserInfo) and is held by
// VBLUser itself.
enum class VBLUserPartKind : int {
    Login,
    TimesheetConfiguration,
    Supervisors,
    Units,
    EmployeeTypes,
    TaskRate,
    CostRate,
    PayrollRate,
    OvertimeRules,
    TimesheetRules,
    Calendar,
    TimeOffAllowances,
    NotificationSettings,
    Roles,
    Permissions,
    UserGroups,
    Count
};

class VBLUserPartRead;

class VBLUserPart {
public:
    virtual ~VBLUserPart() = default;

    // A copy of the part with everything it holds (used to copy users and to put a user back
    // when its save fails).
    virtual std::unique_ptr<VBLUserPart> Clone() const = 0;
    // Takes everything from a part of the same kind, as assigning a user does: the flags, and
    // values as the source last read or wrote them.
    virtual void AssignFrom(const VBLUserPart& source) = 0;

    // Runs once: the defaults for a new user (null Id), else reads the part.
    void Load(VBLUser& user) {
        if (m_loaded)
            return;
        if (IsUserNew(user))
            SetDefaults(user);
        else
            Read(user);
        m_loaded = true;
    }
    // Load, with a read of something else given alongside: a part that reads by one select
    // sends both in one exchange where the database takes several; otherwise the read
    // alongside runs by itself after the load.
    void LoadWith(VBLUser& user, const ISQLDatabase::TogetherSelect& alongside);
    // The part's read as one select that goes with others (see VBLUserPartRead); null for a
    // part loaded already, of a new user, or that reads otherwise.
    std::unique_ptr<VBLUserPartRead> ReadAlong(VBLUser& user);
    // Writes the part (within the user's transaction); the base writes only a changed part
    // and then clears the flag. Parts that write something even when unchanged override it.
    virtual void Save(VBLUser& user) {
        if (!m_changed)
            return;
        Write(user);
        m_changed = false;
    }
    // Makes the part that of a new user, as a copy of a user becomes (CreateCopy): its rows
    // lose their user's Id, so that saving inserts them.
    virtual void MakeNew() {}
    // Sets what a user made as new holds before anything is loaded (the part of a user made
    // from an Id starts as constructed).
    virtual void StartNew() {}

    bool IsLoaded() const { return m_loaded; }
    bool IsChanged() const { return m_changed; }
    void MarkChanged() { m_changed = true; }
    // For a part whose values another part has written.
    void ClearChanged() { m_changed = false; }

protected:
    VBLUserPart() = default;
    VBLUserPart(const VBLUserPart&) = default;
    VBLUserPart& operator=(const VBLUserPart&) = default;

    // The defaults of a new user; a part that a new user must write marks itself changed.
    virtual void SetDefaults(VBLUser& user) = 0;
    // Reads the part of a stored user.
    virtual void Read(VBLUser& user) = 0;
    // Writes the changed part.
    virtual void Write(VBLUser& user) = 0;
    // The read of ReadAlong for a stored user; null for a part that reads otherwise.
    virtual std::unique_ptr<VBLUserPartRead> MakeRead(VBLUser&) { return nullptr; }

    void CopyFlags(const VBLUserPart& source) {
        m_loaded = source.m_loaded;
        m_changed = source.m_changed;
    }

private:
    friend class VBLUserPartRead;
    static bool IsUserNew(const VBLUser& user);

    bool m_loaded = false;
    bool m_changed = false;
};

// A part's read that goes with other reads: Select is run with them (see
// ISQLDatabase::SelectTogether), then Finish loads the part from the rows it gave.
class VBLUserPartRead {
public:
    virtual ~VBLUserPartRead() = default;
    virtual ISQLDatabase::TogetherSelect Select() = 0;
    void Finish() {
        Take();
        m_part.m_loaded = true;
    }

protected:
    explicit VBLUserPartRead(VBLUserPart& part) : m_part(part) {}
    // Fills the part from the rows.
    virtual void Take() = 0;

private:
    VBLUserPart& m_part;
};

// The part of a kind on the user's database, or null while that part is not built.
std::unique_ptr<VBLUserPart> MakeUserPart(VBLUserPartKind kind, ISQLDatabase* database);

// Replaces the user's rows of a table (by UserId) with one row per Id, the Id in the column.
void RewriteUserRows(const VBLUser& user, const char16_t* table, const char16_t* column,
                     const std::vector<VSQLDatum>& ids);
