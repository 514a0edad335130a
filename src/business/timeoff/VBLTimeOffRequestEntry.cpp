/*
 * Keeps the days of a time-off request as a range: a start entry, an end entry and the hours of a
 * full day between them. Entries and collections with an id read their rows on first use. Changing
 * the range only marks the list of days stale; GetEntries then fits the list to the range, reusing
 * stored days by date and noting the ids of those that fall out. Save calls GetEntries first, then
 * deletes the noted rows and writes the days in one transaction.
 */
#include "business/timeoff/VBLTimeOffRequestEntry.h"

#include "base/Exception.h"
#include "business/base/EntryBounds.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObject.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

namespace {

constexpr const char16_t* kEntry = u"VBLTimeOffRequestEntry";
constexpr const char16_t* kCollection = u"VBLTimeOffRequestEntryCollection";
constexpr const char16_t* kTable = u"TimeOffRequestEntry";

VSQLDatum Hours(double hours) {
    return VSQLNumeric::VSQLNumericFromValue(sql_numeric(hours));
}

// Null counts as 0 hours, so the greater-than-zero checks below refuse it too.
double HoursOf(const VSQLDatum& hours) {
    return hours.IsNull() ? 0.0 : hours.ValueReal();
}

// Takes a non-const entry because reading the date may first load the row.
sql_date DateOf(VBLTimeOffRequestEntry& entry) {
    return entry.GetEntryDate().ValueDate();
}

} // namespace

// Writes the single prepared row, inserting it when the id is null and updating it otherwise. The
// class and method names serve only to label the error.
void WriteTimeOffRow(VSQLRowSet& rows, VSQLDatum& id, const char16_t* className,
                     const char16_t* method) {
    VBLTransaction action(rows.GetDatabase());
    try {
        if (id.IsNull())
            rows.Insert(1);
        else
            rows.Update();
    } catch (const VSoftException&) {
        // A soft exception from either the insert or the update is reported under this one code.
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, className, method, u"Record already exists.");
    }
    action.Commit();
    // The new id is handed over only after the commit, so a failed insert leaves the caller's id
    // null and a retry inserts again.
    if (id.IsNull())
        id = rows.GetRow(0).GetField(u"Id");
}

// --- VBLTimeOffRequestEntry ---

VBLTimeOffRequestEntry::VBLTimeOffRequestEntry(ISQLDatabase* database)
    : m_database(database), m_id(VSQLReference(SQL_NULLABLE)),
      m_date(VSQLDate::VSQLDateFromValue(VBLClock::Today())), m_hours(Hours(0)), m_loaded(true) {}

// With an id, nothing is read until a value is needed. With a null id there is nothing to read, so
// the entry counts as loaded with 0 hours, which Validate refuses until SetEntry gives it real
// ones.
VBLTimeOffRequestEntry::VBLTimeOffRequestEntry(ISQLDatabase* database, const VSQLDatum& id)
    : m_database(database), m_id(id) {
    m_loaded = m_id.IsNull();
    if (m_loaded)
        m_hours = Hours(0);
}

// SetEntry validates, so this constructor throws for 0 hours or for more than a day allows.
VBLTimeOffRequestEntry::VBLTimeOffRequestEntry(ISQLDatabase* database, const sql_date& date,
                                               double hours)
    : VBLTimeOffRequestEntry(database) {
    SetEntry(VSQLDate::VSQLDateFromValue(date), Hours(hours));
}

VBLTimeOffRequestEntry::VBLTimeOffRequestEntry(const VBLTimeOffRequestEntry& other)
    : m_database(other.m_database) {
    *this = other;
}

VBLTimeOffRequestEntry& VBLTimeOffRequestEntry::operator=(const VBLTimeOffRequestEntry& other) {
    if (this == &other)
        return *this;
    // Loads the source before copying, which is why the const is cast away. Copying an entry can
    // therefore run a query, and it throws when the source's row is gone.
    const_cast<VBLTimeOffRequestEntry&>(other).Load();
    m_database = other.m_database;
    m_id = other.m_id;
    m_date = other.m_date;
    m_hours = other.m_hours;
    m_loaded = other.m_loaded;
    return *this;
}

void VBLTimeOffRequestEntry::Load() {
    if (m_loaded)
        return;
    m_loaded = true;
    if (m_id.IsNull())
        return;
    VSQLRowSet rows(m_database, kTable);
    rows.Select(WhereEqual(u"Id", m_id));
    if (rows.GetRowCount() == 0) {
        // Clears the flag again so that a later call repeats the read and the error, instead of
        // returning values that were never loaded.
        m_loaded = false;
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, kEntry, u"Load", u"Record does not exist.");
    }
    m_date = rows.GetRow(0).GetField(u"EntryDate");
    m_hours = rows.GetRow(0).GetField(u"Hours");
}

VSQLDatum VBLTimeOffRequestEntry::GetEntryDate() {
    Load();
    return m_date;
}

VSQLDatum VBLTimeOffRequestEntry::GetHours() {
    Load();
    return m_hours;
}

void VBLTimeOffRequestEntry::SetEntry(const VSQLDatum& date, const VSQLDatum& hours) {
    Load();
    m_date = date;
    m_hours = hours;
    Validate();
}

void VBLTimeOffRequestEntry::Validate() {
    Load();
    if (m_date.IsNull())
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kEntry, u"Validate", u"Date was null.");
    if (!(HoursOf(m_hours) > 0))
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kEntry, u"Validate",
                    u"Hours value was not greater than zero.");
    // The limit itself is allowed; only hours above it are refused.
    if (!(HoursOf(m_hours) <= EntryBounds::kMaxHoursPerDay))
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kEntry, u"Validate",
                    u"Hours value was greater than 24.");
}

void VBLTimeOffRequestEntry::Save(const VSQLDatum& requestId) {
    Load();
    VSQLRowSet rows(m_database, kTable);
    Row& row = *rows.AddRow();
    // The Id field is filled for a stored entry only; a new one gets its id from the inserted row
    // through WriteTimeOffRow.
    if (!m_id.IsNull())
        AssignConverted(row.GetField(u"Id"), m_id);
    AssignConverted(row.GetField(u"TimeOffRequestId"), requestId);
    AssignConverted(row.GetField(u"EntryDate"), m_date);
    AssignConverted(row.GetField(u"Hours"), m_hours);
    WriteTimeOffRow(rows, m_id, kEntry, u"Save");
}

// --- VBLTimeOffRequestEntryCollection ---

VBLTimeOffRequestEntryCollection::VBLTimeOffRequestEntryCollection(ISQLDatabase* database)
    : m_database(database), m_state{VSQLReference(SQL_NULLABLE),
                                    VSQLDatum(),
                                    VBLTimeOffRequestEntry(database),
                                    VBLTimeOffRequestEntry(database),
                                    {},
                                    {}} {}

VBLTimeOffRequestEntryCollection::VBLTimeOffRequestEntryCollection(ISQLDatabase* database,
                                                                   const VSQLDatum& requestId)
    : VBLTimeOffRequestEntryCollection(database) {
    m_state.requestId = requestId;
}

// Stores the range without checking it; an invalid one is refused only when Validate runs.
VBLTimeOffRequestEntryCollection::VBLTimeOffRequestEntryCollection(
    ISQLDatabase* database, const VSQLDatum& fullDayHours, const VBLTimeOffRequestEntry& start,
    const VBLTimeOffRequestEntry& end)
    : VBLTimeOffRequestEntryCollection(database) {
    m_state.fullDayHours = fullDayHours;
    m_state.start = start;
    m_state.end = end;
}

// The list of days and the ids waiting for deletion are not copied. A source not yet loaded gives
// a copy that reads the rows itself on first use.
VBLTimeOffRequestEntryCollection::VBLTimeOffRequestEntryCollection(
    const VBLTimeOffRequestEntryCollection& other)
    : VBLTimeOffRequestEntryCollection(other.m_database) {
    m_state.start = other.m_state.start;
    m_state.end = other.m_state.end;
    m_state.requestId = other.m_state.requestId;
    m_state.fullDayHours = other.m_state.fullDayHours;
    m_state.changed = other.m_state.changed;
    m_state.loaded = other.m_state.loaded;
}

VBLTimeOffRequestEntryCollection&
VBLTimeOffRequestEntryCollection::operator=(const VBLTimeOffRequestEntryCollection& other) {
    if (this == &other)
        return *this;
    // The stored days of both must be known before the range changes: ours, or their rows
    // would stay behind beside the new ones; theirs, to be reused by date.
    VBLTimeOffRequestEntryCollection source(other);
    source.Load();
    // This must also precede SetStartEnd, which calls Validate and so Load: a first load at that
    // point would put the stored range over the new one.
    Load();
    // A source without a request id leaves ours in place, so the days still belong to the same
    // request.
    if (!source.m_state.requestId.IsNull())
        m_state.requestId = source.m_state.requestId;
    if (m_state.entries.empty())
        m_state.entries = source.m_state.entries;
    // Has to be set before SetStartEnd, whose validation refuses a full day of zero hours.
    m_state.fullDayHours = source.m_state.fullDayHours;
    m_state.changed = true;
    SetStartEnd(source.m_state.start, source.m_state.end);
    return *this;
}

VBLTimeOffRequestEntry VBLTimeOffRequestEntryCollection::GetStartEntry() {
    Load();
    return m_state.start;
}

VBLTimeOffRequestEntry VBLTimeOffRequestEntryCollection::GetEndEntry() {
    Load();
    return m_state.end;
}

void VBLTimeOffRequestEntryCollection::SetStart(const VBLTimeOffRequestEntry& entry) {
    m_state.start = entry;
    m_state.changed = true;
    m_state.stale = true;
}

void VBLTimeOffRequestEntryCollection::SetEnd(const VBLTimeOffRequestEntry& entry) {
    m_state.end = entry;
    m_state.changed = true;
    m_state.stale = true;
}

void VBLTimeOffRequestEntryCollection::SetStartEnd(const VBLTimeOffRequestEntry& start,
                                                   const VBLTimeOffRequestEntry& end) {
    VBLTimeOffRequestEntry first(start);
    VBLTimeOffRequestEntry last(end);
    const VSQLDatum firstDate = first.GetEntryDate();
    const VSQLDatum lastDate = last.GetEntryDate();
    // For a single day, start and end describe the same entry, so 4 hours at the start and 8 at
    // the end contradict each other. The check comes before anything is stored, so this error
    // leaves the range as it was. Null dates are left to Validate.
    if (!firstDate.IsNull() && !lastDate.IsNull() &&
        firstDate.ValueDate() == lastDate.ValueDate() &&
        HoursOf(first.GetHours()) != HoursOf(last.GetHours()))
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kCollection, u"Validate",
                    u"Only one day specified, but start and end have different hours.");
    SetStart(first);
    SetEnd(last);
    Validate();
}

void VBLTimeOffRequestEntryCollection::Validate() {
    Load();
    // Both ends are validated first, so neither date is null when they are compared below.
    m_state.start.Validate();
    m_state.end.Validate();
    if (m_state.end.GetEntryDate().ValueDate() < m_state.start.GetEntryDate().ValueDate())
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kCollection, u"Validate",
                    u"Start date later than end date.");
    if (!(HoursOf(m_state.fullDayHours) > 0))
        ThrowBLSoft(VBLErrorCode::INVALID_TIME_OFF, kCollection, u"Validate",
                    u"Hours for a full day must be greater than zero.");
}

void VBLTimeOffRequestEntryCollection::Load() {
    if (m_state.loaded)
        return;
    m_state.loaded = true;
    if (m_state.requestId.IsNull())
        return;
    try {
        VSQLRowSet rows(m_database, kTable);
        // The order matters: the first and last rows become the ends of the range, and entries of
        // the same day lie side by side, where GetEntries can detect them.
        const VSQLSortOrder byDate = VSQLSortOrder::VSQLSortOrderFromFields(
            {VSQLSortField(u"EntryDate"), VSQLSortField(u"Id")});
        rows.Select(WhereEqual(u"TimeOffRequestId", m_state.requestId), &byDate);
        if (rows.GetRowCount() == 0)
            throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
        std::vector<VBLTimeOffRequestEntry> entries;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            entries.emplace_back(m_database, rows.GetRow(i).GetField(u"Id"));
        VSQLRowSet request(m_database, u"TimeOffRequest");
        request.Select(WhereEqual(u"Id", m_state.requestId));
        if (request.GetRowCount() == 0)
            ThrowBLSoft(VBLErrorCode::RECORD_MISSING, kCollection, u"Load",
                        u"Record does not exist.");
        VBLUser owner(m_database, request.GetRow(0).GetField(u"UserId"));
        // The hours of a full day come from the owner, not from the stored days. If an inner day
        // was stored with 8 hours and the owner now has 7.5, GetEntries returns 7.5 for it.
        m_state.fullDayHours = Hours(owner.GetHoursPerDay());
        m_state.start = entries.front();
        m_state.end = entries.back();
        m_state.entries = entries;
        m_state.stale = true;
    } catch (...) {
        // A failed read counts as not loaded, so the next call tries again.
        m_state.loaded = false;
        throw;
    }
}

// Remembers the id of a non-null entry so that Save can delete its row. The erase invalidates
// iterators, so the caller must find its position again.
void VBLTimeOffRequestEntryCollection::Drop(std::vector<VBLTimeOffRequestEntry>::iterator entry) {
    if (!entry->IsNull())
        m_state.dropped.push_back(entry->GetId());
    m_state.entries.erase(entry);
}

// Fits the list to the range, with one entry for each calendar day. Take stored days 10, 11 and 12
// and a new range from 11 (4 hours) to 13 (6 hours) with 8-hour days: 10 is dropped, 11 gets 4, 12
// gets 8, and 13 is inserted with 6.
std::vector<VBLTimeOffRequestEntry>& VBLTimeOffRequestEntryCollection::GetEntries() {
    Load();
    if (!m_state.stale)
        return m_state.entries;
    const sql_date first = DateOf(m_state.start);
    const sql_date last = DateOf(m_state.end);
    std::vector<VBLTimeOffRequestEntry>& list = m_state.entries;

    // Days outside the range, and a second entry of one day, leave the list.
    for (auto entry = list.begin(); entry != list.end();) {
        const sql_date date = DateOf(*entry);
        // Comparing with the previous entry is enough because the list is sorted by date; the
        // first entry of a day stays.
        const bool duplicate = entry != list.begin() && DateOf(*(entry - 1)) == date;
        if (date < first || last < date || duplicate) {
            const auto at = entry - list.begin();
            Drop(entry);
            entry = list.begin() + at;
        } else {
            ++entry;
        }
    }

    // Both ends count: 11 to 13 gives 3 days.
    const int32_t days = last.GetDayNumber() - first.GetDayNumber() + 1;
    for (int32_t k = 0; k < days; ++k) {
        sql_date date = first;
        date.AddDays(k);
        auto at = list.begin();
        while (at != list.end() && DateOf(*at) < date)
            ++at;
        if (at != list.end() && DateOf(*at) == date) {
            // The entry keeps its id and only its hours change, so Save updates the existing row.
            // On a one-day range the start's hours apply, as k == 0 is tested first.
            const VSQLDatum hours = k == 0          ? m_state.start.GetHours()
                                    : k == days - 1 ? m_state.end.GetHours()
                                                    : m_state.fullDayHours;
            at->SetEntry(VSQLDate::VSQLDateFromValue(date), hours);
            continue;
        }
        if (k == 0)
            list.insert(at, m_state.start);
        else if (k == days - 1)
            list.insert(at, m_state.end);
        else {
            VBLTimeOffRequestEntry day(m_database);
            // SetEntry validates, so full-day hours above the daily limit fail here, although the
            // collection's Validate checks only that they exceed zero.
            day.SetEntry(VSQLDate::VSQLDateFromValue(date), m_state.fullDayHours);
            list.insert(at, day);
        }
    }
    // Cleared only at the end, so a rebuild that throws is run again on the next call.
    m_state.stale = false;
    return list;
}

VBLTimeOffRequestEntry VBLTimeOffRequestEntryCollection::GetEntry(unsigned int index) {
    std::vector<VBLTimeOffRequestEntry>& entries = GetEntries();
    if (index >= entries.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return entries[index];
}

void VBLTimeOffRequestEntryCollection::Save(const VSQLDatum& requestId) {
    // Must come before the deletions, because the rebuild is what fills the list of dropped ids.
    std::vector<VBLTimeOffRequestEntry>& entries = GetEntries();
    VBLTransaction action(m_database);
    // Runs even when the range was not changed, since a rebuild after loading can drop duplicate
    // days.
    for (const VSQLDatum& id : m_state.dropped)
        m_database->DeleteWhere(kTable, WhereEqual(u"Id", id));
    if (m_state.changed)
        for (auto& entry : entries)
            entry.Save(requestId);
    action.Commit();
    // The ids are forgotten only after the commit, so a failed save can still delete them on the
    // next try.
    m_state.dropped.clear();
}
