// The days of a time-off request. The user gives the first day with its hours and the last
// day with its hours; every day between them is a full day of the owner's hours per day. One
// VBLTimeOffRequestEntry is one day (a row of TimeOffRequestEntry); the collection holds the
// start, the end and the per-day list rebuilt from them, and loads, validates and saves it.
//
// Days that fall out of the range when the start or end moves are only dropped from the list
// when it is rebuilt; their rows are deleted by the next Save, so that reading the entries
// never writes.
#pragma once

#include "data/VSQLDatum.h"

#include <vector>

class ISQLDatabase;
class VSQLRowSet;

// Writes the one row of the row set in a transaction of its own: inserted, taking the new Id,
// when the Id is null, updated otherwise. A refused row is 601 "<className>::<method> -
// Record already exists.".
void WriteTimeOffRow(VSQLRowSet& rows, VSQLDatum& id, const char16_t* className,
                     const char16_t* method);

class VBLTimeOffRequestEntry {
public:
    // A new entry: today, 0 hours.
    explicit VBLTimeOffRequestEntry(ISQLDatabase* database);
    // A stored entry, read on first use.
    VBLTimeOffRequestEntry(ISQLDatabase* database, const VSQLDatum& id);
    // A new entry of that day and hours, validated (641 as Validate).
    VBLTimeOffRequestEntry(ISQLDatabase* database, const sql_date& date, double hours);
    // Copies read the source first.
    VBLTimeOffRequestEntry(const VBLTimeOffRequestEntry& other);
    VBLTimeOffRequestEntry& operator=(const VBLTimeOffRequestEntry& other);

    // 600 "VBLTimeOffRequestEntry::Load - Record does not exist." for an Id without a row.
    void Load();
    bool IsNull() const { return m_id.IsNull(); }
    VSQLDatum GetId() const { return m_id; }
    VSQLDatum GetEntryDate();
    VSQLDatum GetHours();
    // Stores both, then validates.
    void SetEntry(const VSQLDatum& date, const VSQLDatum& hours);
    // 641 "VBLTimeOffRequestEntry::Validate - Date was null." / "... - Hours value was not
    // greater than zero.".
    void Validate();
    // Inserts (taking the new Id) or updates the row of the request; 601
    // "VBLTimeOffRequestEntry::Save - Record already exists." for a refused row.
    void Save(const VSQLDatum& requestId);

private:
    ISQLDatabase* m_database;
    VSQLDatum m_id;
    VSQLDatum m_date;
    VSQLDatum m_hours;
    bool m_loaded = false;
};

class VBLTimeOffRequestEntryCollection {
public:
    // Nothing yet.
    explicit VBLTimeOffRequestEntryCollection(ISQLDatabase* database);
    // The entries of a stored request, read on first use.
    VBLTimeOffRequestEntryCollection(ISQLDatabase* database, const VSQLDatum& requestId);
    // A range given by a page: the full-day hours, the first and the last day.
    VBLTimeOffRequestEntryCollection(ISQLDatabase* database, const VSQLDatum& fullDayHours,
                                     const VBLTimeOffRequestEntry& start,
                                     const VBLTimeOffRequestEntry& end);
    // The copy rebuilds its per-day list from start and end on first use.
    VBLTimeOffRequestEntryCollection(const VBLTimeOffRequestEntryCollection& other);
    // Takes the other's hours, start and end (validated again) and its request Id when it has
    // one; marks this one changed. The stored days of both are read first: days of this
    // collection that the new range leaves out are deleted by Save, the others keep their Ids.
    VBLTimeOffRequestEntryCollection& operator=(const VBLTimeOffRequestEntryCollection& other);

    VBLTimeOffRequestEntry GetStartEntry();
    VBLTimeOffRequestEntry GetEndEntry();
    VSQLDatum GetFullDayHours() const { return m_state.fullDayHours; }
    void SetStart(const VBLTimeOffRequestEntry& entry);
    void SetEnd(const VBLTimeOffRequestEntry& entry);
    // 641 "VBLTimeOffRequestEntryCollection::Validate - Only one day specified, but start and
    // end have different hours." for one day of two hours; then sets both and validates.
    void SetStartEnd(const VBLTimeOffRequestEntry& start, const VBLTimeOffRequestEntry& end);
    // 641 "VBLTimeOffRequestEntryCollection::Validate - Start date later than end date." /
    // "... - Hours for a full day must be greater than zero.".
    void Validate();

    // Reads the stored entries once (a stored request without any: Exception code 4) and takes
    // the owner's hours per day as the full-day hours.
    void Load();
    // One entry per day from start to end, in date order: the start's hours, the full-day
    // hours, the end's hours. Writes nothing.
    std::vector<VBLTimeOffRequestEntry>& GetEntries();
    // A copy of entry index of GetEntries; Exception code 4 past the end.
    VBLTimeOffRequestEntry GetEntry(unsigned int index);
    // Deletes the rows of days dropped from the range and, when changed, writes every entry
    // of GetEntries for the request.
    void Save(const VSQLDatum& requestId);
    bool IsChanged() const { return m_state.changed; }

    // Everything the collection holds, to put it back after a failed action.
    struct State {
        VSQLDatum requestId;
        VSQLDatum fullDayHours;
        VBLTimeOffRequestEntry start;
        VBLTimeOffRequestEntry end;
        std::vector<VBLTimeOffRequestEntry> entries;
        std::vector<VSQLDatum> dropped; // Ids of stored days no longer in the range
        bool changed = false;
        bool stale = true;
        bool loaded = false;
    };
    const State& GetState() const { return m_state; }
    void SetState(const State& state) { m_state = state; }

private:
    // Drops an entry from the list; a stored one is deleted by the next Save.
    void Drop(std::vector<VBLTimeOffRequestEntry>::iterator entry);

    ISQLDatabase* m_database;
    State m_state;
};
