// A user's preferences as a session holds them: the stored ones, read from UserPreferences
// and written back only at Commit (end of session, a page that flushes them, the report
// code), and session-only values that are never stored. Names compare without regard to
// case; every operation holds the cache's mutex.
//
// VPermissionSet: the names of the actions the user's roles allow.
#pragma once

#include "base/StringT.h"
#include "base/VMutex.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class IDatabaseContext;
class ISQLDatabase;
class VFormatProvider;
class VLogger;

// Orders texts without regard to letter case.
struct VNoCaseLess {
    using is_transparent = void;
    bool operator()(std::u16string_view a, std::u16string_view b) const;
};

class VUserPreferenceCache {
public:
    enum State { Unchanged = 0, New = 1, Changed = 2, Deleted = 3 };

    VUserPreferenceCache() = default;
    VUserPreferenceCache(const VUserPreferenceCache&) = delete;
    VUserPreferenceCache& operator=(const VUserPreferenceCache&) = delete;
    virtual ~VUserPreferenceCache() = default;

    // The session-only value, else the stored one (whatever its state), else empty.
    virtual Vantrel::String GetValue(const Vantrel::String& name);
    // Changes a stored value: an empty value deletes it (a value not yet stored simply goes),
    // a new name with a value is added.
    virtual void SetValue(const Vantrel::String& name, const Vantrel::String& value);
    // A session-only value; the empty value removes it.
    void SetTemporaryValue(const Vantrel::String& name, const Vantrel::String& value);
    void Clear();
    // Adds the user's stored preferences; names held already keep their entries.
    void Load(ISQLDatabase& proxy, uint32_t userId);
    // Writes the changes in one transaction: deletes, then updates, then inserts. The states
    // are reset first, so a failed change is not tried again. A failed update or insert is
    // logged (when there is a log) and the rest goes on; a failed delete rolls the whole
    // transaction back and passes on.
    void Commit(ISQLDatabase& proxy, uint32_t userId, VLogger* log);

    // The state of a stored name (for tests and diagnostics); -1 when not stored.
    int GetState(const Vantrel::String& name);
    size_t GetStoredCount();

private:
    // Plain standard strings: a session holds many of them, and these are small.
    struct Entry {
        std::u16string value;
        int state;
    };

    std::map<std::u16string, std::u16string, VNoCaseLess> m_temporaryValues;
    std::map<std::u16string, Entry, VNoCaseLess> m_storedValues;
    VMutex m_mutex;
};

// The rules of a user's context, with or without a session, for its preferences and formats.
namespace VUserPreferenceRules {
// The user's own date (time) format, else the system's default for users, else the system's
// format, each given to the formats when not empty; then the date-time format is rebuilt.
void LoadFormats(VUserPreferenceCache& preferences, IDatabaseContext& context,
                 VFormatProvider& formats);
// A name starting with "Temp." sets the session-only value of the rest of the name; any other
// is stored, and "DateFormat" and "TimeFormat" change the formats too.
void SetPreference(VUserPreferenceCache& preferences, VFormatProvider& formats,
                   const Vantrel::String& name, const Vantrel::String& value);
} // namespace VUserPreferenceRules

class VPermissionSet {
public:
    // The actions of every role of the user, each with flag 1, within the limit, in place of
    // those held before: a concurrent reader sees the old set or the new one, never a part.
    void Load(ISQLDatabase& proxy, uint32_t userId);
    // The select Load makes, for a caller that sends it along with other reads; Take then
    // makes the set of its rows as Load would.
    struct Read {
        Read(ISQLDatabase& proxy, uint32_t userId);
        VSQLRowSet rows;
        VSQLQuery condition;
    };
    void Take(VSQLRowSet& rows);
    void Clear();
    // The actions the set may hold from now on (a substitute's grant); those held beyond it
    // are dropped at once. Null: no limit.
    void SetLimit(const std::vector<Vantrel::String>* actions);
    // The flag of the action; 0 when the set does not hold it.
    int IsPermitted(const Vantrel::String& name);
    void SetPermission(const Vantrel::String& name, int flag);
    // The names of the actions held (flag not 0), by name.
    std::vector<Vantrel::String> GetNames();

private:
    std::map<std::u16string, int, VNoCaseLess> m_permissions;
    std::optional<std::set<std::u16string, VNoCaseLess>> m_limit;
    VMutex m_mutex;
};
