#include "app/VUserPreferenceCache.h"

#include "base/VException.h"
#include "base/VLogger.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VFormatProvider.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

#include <cwctype>

namespace {

std::u16string_view View(const Vantrel::String& text) {
    return text.GetView();
}

std::u16string Std(const Vantrel::String& text) {
    return std::u16string(text.GetView());
}

Vantrel::String Back(const std::u16string& text) {
    return Vantrel::String(std::u16string_view(text));
}

char16_t Fold(char16_t c) {
    if (c < 0x80)
        return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
    return static_cast<char16_t>(std::towupper(static_cast<wint_t>(c)));
}

VSQLDatum UserIdDatum(uint32_t userId) {
    return VSQLReference::VSQLReferenceFromValue(userId);
}

} // namespace

bool VNoCaseLess::operator()(std::u16string_view a, std::u16string_view b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        const char16_t p = Fold(a[i]);
        const char16_t q = Fold(b[i]);
        if (p != q)
            return p < q;
    }
    return a.size() < b.size();
}

Vantrel::String VUserPreferenceCache::GetValue(const Vantrel::String& name) {
    VScopedLock lock(m_mutex);
    if (auto t = m_temporaryValues.find(View(name)); t != m_temporaryValues.end())
        return Back(t->second);
    if (auto s = m_storedValues.find(View(name)); s != m_storedValues.end())
        return Back(s->second.value);
    return Vantrel::String();
}

void VUserPreferenceCache::SetValue(const Vantrel::String& name, const Vantrel::String& value) {
    VScopedLock lock(m_mutex);
    auto s = m_storedValues.find(View(name));
    if (s == m_storedValues.end()) {
        if (!value.IsEmpty())
            m_storedValues.emplace(Std(name), Entry{Std(value), New});
        return;
    }
    if (s->second.state == New && value.IsEmpty()) {
        m_storedValues.erase(s);
        return;
    }
    s->second.value = Std(value);
    // A new one that is changed again is still new.
    if (s->second.state != New)
        s->second.state = value.IsEmpty() ? Deleted : Changed;
}

void VUserPreferenceCache::SetTemporaryValue(const Vantrel::String& name,
                                             const Vantrel::String& value) {
    VScopedLock lock(m_mutex);
    if (value.IsEmpty()) {
        if (auto t = m_temporaryValues.find(View(name)); t != m_temporaryValues.end())
            m_temporaryValues.erase(t);
    } else {
        m_temporaryValues[Std(name)] = Std(value);
    }
}

void VUserPreferenceCache::Clear() {
    VScopedLock lock(m_mutex);
    m_temporaryValues.clear();
    m_storedValues.clear();
}

void VUserPreferenceCache::Load(ISQLDatabase& proxy, uint32_t userId) {
    VSQLRowSet rows(&proxy, u"UserPreferences");
    rows.Select(WhereEqual(u"UserId", UserIdDatum(userId)));
    VScopedLock lock(m_mutex);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        m_storedValues.emplace(
            Std(row.GetField(u"Name").ValueString()),
            Entry{Std(row.GetField(u"PreferenceValue").ValueString()), Unchanged});
    }
}

void VUserPreferenceCache::Commit(ISQLDatabase& proxy, uint32_t userId, VLogger* log) {
    VSQLRowSet inserts(&proxy, u"UserPreferences");
    VSQLRowSet updates(&proxy, u"UserPreferences");
    VSQLRowSet deletes(&proxy, u"UserPreferences");
    {
        VScopedLock lock(m_mutex);
        for (auto s = m_storedValues.begin(); s != m_storedValues.end();) {
            VSQLRowSet* target = s->second.state == New       ? &inserts
                                 : s->second.state == Changed ? &updates
                                 : s->second.state == Deleted ? &deletes
                                                              : nullptr;
            if (target) {
                Row& row = *target->AddRow();
                row.GetField(u"UserId").SetValue(userId);
                row.GetField(u"Name").SetValue(s->first.c_str());
                row.GetField(u"PreferenceValue").SetValue(s->second.value.c_str());
            }
            if (target == &deletes) {
                s = m_storedValues.erase(s);
            } else {
                s->second.state = Unchanged;
                ++s;
            }
        }
    }
    if (inserts.GetRowCount() + updates.GetRowCount() + deletes.GetRowCount() == 0)
        return;
    VSQLTransaction transaction(&proxy);
    if (deletes.GetRowCount())
        proxy.Delete(deletes);
    // A row that vanished is not updated and a duplicate is not inserted: the session's other
    // changes still go in, and the failure is kept in the log.
    auto tolerate = [&](VSQLRowSet& rows, const char16_t* what, auto write) {
        if (!rows.GetRowCount())
            return;
        try {
            write();
        } catch (const VException& e) {
            if (log)
                log->PrintfW(u"User preferences of user %u: the %s failed: %s", userId, what,
                             e.GetMessage());
        }
    };
    tolerate(updates, u"update", [&] { updates.Update(); });
    tolerate(inserts, u"insert", [&] { inserts.Insert(); });
    transaction.Commit();
}

int VUserPreferenceCache::GetState(const Vantrel::String& name) {
    VScopedLock lock(m_mutex);
    auto s = m_storedValues.find(View(name));
    return s == m_storedValues.end() ? -1 : s->second.state;
}

size_t VUserPreferenceCache::GetStoredCount() {
    VScopedLock lock(m_mutex);
    return m_storedValues.size();
}

// The actions of the user's roles, read again on every signed-in request: through the view
// that joins the roles to their actions, which the database runs as one prepared join (two
// nested IN lists cost SQLite a temporary table each on every run).
VPermissionSet::Read::Read(ISQLDatabase& proxy, uint32_t userId)
    : rows(&proxy, u"ActionsByUserRoles"),
      condition(WhereEqual(u"UserId", VSQLInt::VSQLIntFromValue(static_cast<int32_t>(userId)))) {}

void VPermissionSet::Load(ISQLDatabase& proxy, uint32_t userId) {
    Read read(proxy, userId);
    read.rows.Select(read.condition);
    Take(read.rows);
}

void VPermissionSet::Take(VSQLRowSet& rows) {
    std::map<std::u16string, int, VNoCaseLess> loaded;
    for (int i = 0; i < rows.GetRowCount(); ++i)
        loaded[Std(rows.GetRow(i).GetField(u"Name").ValueString())] = 1;
    VScopedLock lock(m_mutex);
    if (m_limit)
        std::erase_if(loaded, [&](const auto& entry) { return !m_limit->contains(entry.first); });
    m_permissions.swap(loaded);
}

void VPermissionSet::Clear() {
    VScopedLock lock(m_mutex);
    m_permissions.clear();
}

std::vector<Vantrel::String> VPermissionSet::GetNames() {
    VScopedLock lock(m_mutex);
    std::vector<Vantrel::String> names;
    for (const auto& [name, flag] : m_permissions)
        if (flag != 0)
            names.emplace_back(std::u16string_view(name));
    return names;
}

int VPermissionSet::IsPermitted(const Vantrel::String& name) {
    VScopedLock lock(m_mutex);
    auto p = m_permissions.find(View(name));
    return p == m_permissions.end() ? 0 : p->second;
}

void VPermissionSet::SetLimit(const std::vector<Vantrel::String>* actions) {
    VScopedLock lock(m_mutex);
    if (!actions) {
        m_limit.reset();
        return;
    }
    m_limit.emplace();
    for (const Vantrel::String& action : *actions)
        m_limit->insert(Std(action));
    std::erase_if(m_permissions,
                  [&](const auto& entry) { return !m_limit->contains(entry.first); });
}

void VPermissionSet::SetPermission(const Vantrel::String& name, int flag) {
    VScopedLock lock(m_mutex);
    m_permissions[Std(name)] = flag;
}

namespace VUserPreferenceRules {

namespace {

void RebuildDateTimeFormat(VFormatProvider& formats) {
    const Vantrel::String dateTime =
        formats.CopyFormat(TYPE_DATE) + u" " + formats.CopyFormat(TYPE_TIME);
    formats.SetFormat(TYPE_DATETIME, dateTime.GetText());
}

} // namespace

void LoadFormats(VUserPreferenceCache& preferences, IDatabaseContext& context,
                 VFormatProvider& formats) {
    auto format = [&](const char16_t* own, const char16_t* users, const char16_t* system) {
        Vantrel::String value = preferences.GetValue(own);
        if (value.IsEmpty())
            context.GetSystemPreference(value, users);
        if (value.IsEmpty())
            context.GetSystemPreference(value, system);
        return value;
    };
    const Vantrel::String date = format(u"DateFormat", u"UserPrefs.DateFormat", u"DateFormat");
    if (!date.IsEmpty())
        formats.SetFormat(TYPE_DATE, date.GetText());
    const Vantrel::String time = format(u"TimeFormat", u"UserPrefs.TimeFormat", u"TimeFormat");
    if (!time.IsEmpty())
        formats.SetFormat(TYPE_TIME, time.GetText());
    RebuildDateTimeFormat(formats);
}

void SetPreference(VUserPreferenceCache& preferences, VFormatProvider& formats,
                   const Vantrel::String& name, const Vantrel::String& value) {
    const Vantrel::String temporary(u"Temp.");
    if (name.GetLength() >= temporary.GetLength() &&
        name.Left(temporary.GetLength()).CompareIgnoringCase(temporary) == 0) {
        preferences.SetTemporaryValue(name.MidToEnd(temporary.GetLength()), value);
        return;
    }
    preferences.SetValue(name, value);
    if (name.CompareIgnoringCase(Vantrel::String(u"DateFormat")) == 0) {
        formats.SetFormat(TYPE_DATE, value.GetText());
        RebuildDateTimeFormat(formats);
    } else if (name.CompareIgnoringCase(Vantrel::String(u"TimeFormat")) == 0) {
        formats.SetFormat(TYPE_TIME, value.GetText());
        RebuildDateTimeFormat(formats);
    }
}

} // namespace VUserPreferenceRules
