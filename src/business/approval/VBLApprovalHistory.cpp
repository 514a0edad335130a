// The approval history of an approvable sheet.
#include "business/approval/VBLApprovableSheet.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatabaseLock.h"
#include "data/VSQLDialect.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"

#include <algorithm>
#include <memory>
#include <span>
#include <vector>

using namespace VBLApprovalAction;

namespace {

// Any nonzero value becomes a set bit, so 2 or -1 is stored the same as 1.
VSQLDatum Bit(int value) {
    return VSQLBit::VSQLBitFromValue(value != 0);
}

// The actions whose rows get the last-submit bit in AddHistoryEntries. The administrator's codes
// are not among them, so an ADMIN_APPROVE row starts without the bit and the Invalidate methods,
// which ask for it, pass it by.
bool IsAnswer(int action) {
    return action == APPROVE || action == REJECT || action == FORWARD;
}

// Sets one bit column of every row of the table that matches.
void UpdateBit(ISQLDatabase* database, const char16_t* table, const char16_t* column, int value,
               const VSQLQuery& condition) {
    // The row set is given just this one field, so the update carries no value for the other
    // columns of the matching rows.
    VSQLFieldList fields;
    fields.AddField(column);
    VSQLRowSet rows(database, table, fields);
    rows.AddRow()->GetField(column).Assign(Bit(value));
    database->UpdateWhere(rows.GetRow(0), condition);
}

} // namespace

// Fills the column that belongs to the entry's line type. A sheet-level entry, or a line entry
// with a null Id, leaves the row's line columns as they were.
void VBLApprovableSheet::WriteHistoryLine(Row& row, const VBLApprovalHistoryEntry& entry) {
    if (entry.IsLineEntry() && !entry.lineId.IsNull())
        row.GetField(GetHistoryTable().GetLineIdColumn(*entry.lineType)).Assign(entry.lineId);
}

void VBLApprovableSheet::AddHistoryEntry(const VBLApprovalHistoryEntry& entry, VSQLDatum* id) {
    AddHistoryEntries(std::span<const VBLApprovalHistoryEntry>(&entry, 1), id);
}

// Inserts one row per entry and, after the commit, enters the entries into whichever history lists
// are loaded. An empty span writes nothing and leaves lastId untouched.
void VBLApprovableSheet::AddHistoryEntries(std::span<const VBLApprovalHistoryEntry> entries,
                                           VSQLDatum* lastId) {
    if (entries.empty())
        return;
    // The new Ids are read back only where the entries are kept in memory (or asked for).
    bool keep = lastId != nullptr || m_historyLoaded;
    // An unloaded list needs no Ids: it will read these rows itself later. With only the upkeep
    // list loaded, a batch of plain Modify entries therefore asks for none, while one Submit among
    // them makes the whole batch ask.
    for (const VBLApprovalHistoryEntry& entry : entries)
        keep = keep || (m_upkeepLoaded && entry.IsUpkeepEntry());
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    VSQLTransaction transaction(m_database);
    VSQLRowSet rows(m_database, table.GetTableName());
    // The columns' places, found once for all the entries.
    const auto at = [&](const char16_t* column) { return rows.GetFieldIndex(column); };
    const int sheetId = at(table.GetSheetIdColumn()), date = at(table.GetEffectiveDateColumn()),
              action = at(table.GetActionColumn()), actualUser = at(table.GetActualUserColumn()),
              user = at(table.GetUserColumn()), comments = at(table.GetCommentsColumn()),
              approverType = at(table.GetApproverTypeColumn()), mask = at(table.GetMaskColumn()),
              forward = at(table.GetForwardColumn()), valid = at(table.GetValidColumn()),
              lastSubmit = at(table.GetLastSubmitColumn());
    WithHistoryLines([&] {
        for (const VBLApprovalHistoryEntry& entry : entries) {
            Row& row = *rows.AddRow();
            // Columns the approval workflow does not fill (such as hours) start at zero.
            for (int f = 0; f < row.GetFieldCount(); ++f) {
                VSQLDatum& datum = row.GetFieldAt(f);
                // This has to come before the assignments below, which overwrite the zero wherever
                // the workflow or the sheet kind has a value. Nullable columns are left alone.
                if (!datum.IsNullable() && datum.GetType() == TYPE_NUMERIC)
                    datum.SetValue(sql_numeric(0.0));
            }
            row.GetFieldAt(sheetId).Assign(GetSheetId());
            row.GetFieldAt(date).Assign(entry.effectiveDate);
            row.GetFieldAt(action).SetValue(static_cast<int32_t>(entry.action));
            row.GetFieldAt(actualUser).Assign(entry.user.GetActualUserId());
            row.GetFieldAt(user).Assign(entry.user.GetUserId());
            row.GetFieldAt(comments).SetValue(entry.comments);
            row.GetFieldAt(approverType).Assign(entry.approverTypeId);
            row.GetFieldAt(mask).SetValue(entry.mask.GetMask());
            row.GetFieldAt(forward).Assign(Bit(entry.forwardGenerated));
            row.GetFieldAt(valid).Assign(Bit(entry.valid));
            // Called once the common columns are filled, so an override can read them or replace
            // them. The last-submit bit is written after it and so always follows the action.
            WriteHistoryLine(row, entry);
            row.GetFieldAt(lastSubmit).Assign(Bit(IsAnswer(entry.action)));
        }
    });
    // If the insert or the commit throws, control leaves before any loaded list is touched, so
    // memory never holds an entry whose row was not written.
    rows.Insert(keep ? 1 : 0);
    transaction.Commit();
    if (!keep)
        return;
    for (size_t i = 0; i < entries.size(); ++i) {
        const VBLApprovalHistoryEntry& entry = entries[i];
        // Row i belongs to entry i, because the loop above added exactly one row per entry in the
        // same order.
        const VSQLDatum newId = rows.GetRow(static_cast<int>(i)).GetField(table.GetIdColumn());
        // Overwritten on each pass, so the Id of the last entry is what remains.
        if (lastId)
            *lastId = newId;
        // What is loaded takes the entry in; what is not loaded reads it with the rest later.
        const bool upkeep = m_upkeepLoaded && entry.IsUpkeepEntry();
        if (!m_historyLoaded && !upkeep)
            continue;
        auto copy = std::make_unique<VBLApprovalHistoryEntry>(entry);
        copy->id = newId;
        // The entry lives on the heap, so this pointer stays good when the owning vector grows or
        // the unique_ptr is moved into it.
        VBLApprovalHistoryEntry* held = copy.get();
        if (upkeep)
            m_upkeepHistory.push_back(held);
        // Exactly one list owns the entry: m_upkeepOwned while only the upkeep entries are loaded,
        // m_history once the whole history is. m_upkeepHistory merely points to it in both cases.
        if (!m_historyLoaded) {
            m_upkeepOwned.push_back(std::move(copy));
            continue;
        }
        m_history.push_back(std::move(copy));
        if (!held->IsLineEntry()) {
            m_sheetHistory.push_back(held);
        } else if (VBLApprovableLine* line = FindIndexedLine(*held->lineType, held->lineId)) {
            m_lineHistory[line->GetUniqueKey()].push_back(held);
        }
    }
}

void VBLApprovableSheet::LoadHistory(
    std::vector<std::unique_ptr<VBLApprovalHistoryEntry>>& history) {
    ReadHistory(history, false);
}

// Builds the condition and sort order of a history read. The result tells the caller how many
// reads to make: on false, condition alone covers everything and approvers is not filled; on true,
// both have to be run and merged. The order is appended to, so it must come in empty.
bool VBLApprovableSheet::HistoryQuery(bool upkeepOnly, VSQLQuery& condition, VSQLSortOrder& order,
                                      VSQLQuery* approvers) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    order.Add(VSQLSortField(table.GetEffectiveDateColumn(), 0));
    // The Id settles the order of entries that share an effective date.
    order.Add(VSQLSortField(table.GetIdColumn(), 0));
    condition = SheetCondition(table.GetSheetIdColumn());
    if (!upkeepOnly)
        return false;
    // The rows IsUpkeepEntry takes: the Submits and the approvers' entries.
    const VSQLQuery submits =
        WhereEqual(table.GetActionColumn(), VSQLInt::VSQLIntFromValue(SUBMIT));
    const VSQLQuery approverEntries = WhereIsNotNull(table.GetApproverTypeColumn());
    // SQLite reads each kind by its index only as a read of its own: with the kinds in one
    // condition it goes through every entry of the sheet, whose history grows by a line for
    // each changed row at every save. PostgreSQL plans the one condition once for the
    // connection, where a read of the Submits alone would be planned anew at every save.
    if (!approvers || !table.IndexesUpkeepEntries() || m_database->GetDBMS() != DBMS_SQLITE) {
        condition = WhereAnd(condition, WhereOr(submits, approverEntries));
        return false;
    }
    *approvers = WhereAnd(condition, approverEntries);
    condition = WhereAnd(condition, submits);
    return true;
}

void VBLApprovableSheet::MergeHistoryReads(std::unique_ptr<VSQLRowSet>& rows,
                                           const VSQLRowSet& more) {
    // With nothing to add, rows already stands in the right order and is kept as it is.
    if (more.GetRowCount() == 0)
        return;
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    const int date = rows->GetFieldIndex(table.GetEffectiveDateColumn());
    const int id = rows->GetFieldIndex(table.GetIdColumn());
    std::vector<const Row*> all;
    for (const VSQLRowSet* read : {static_cast<const VSQLRowSet*>(rows.get()), &more})
        for (int i = 0; i < read->GetRowCount(); ++i)
            all.push_back(&read->GetRow(i));
    // The order of the history's reads (EffectiveDate, then Id); an entry of both kinds once.
    const auto before = [&](const Row* a, const Row* b) {
        const int dates = a->GetFieldAt(date).Compare(b->GetFieldAt(date));
        return dates != 0 ? dates < 0 : a->GetFieldAt(id).Value() < b->GetFieldAt(id).Value();
    };
    // Sorting by date and Id puts the two copies of an entry found by both reads side by side,
    // which is what the neighbour check below relies on. With one date throughout, Ids 4, 9 from
    // one read and 7, 9 from the other sort to 4, 7, 9, 9 and come out as 4, 7, 9.
    std::sort(all.begin(), all.end(), before);
    auto merged = std::make_unique<VSQLRowSet>(m_database, table.GetTableName());
    for (size_t i = 0; i < all.size(); ++i)
        if (i == 0 || all[i - 1]->GetFieldAt(id).Value() != all[i]->GetFieldAt(id).Value())
            merged->AddRowObject(*all[i]);
    // Replaced only now, because the pointers in all lead into the old row set until the loop is
    // done.
    rows = std::move(merged);
}

// Turns the sheet's rows into entries and appends them to history, which is not cleared first.
void VBLApprovableSheet::ReadHistory(std::vector<std::unique_ptr<VBLApprovalHistoryEntry>>& history,
                                     bool upkeepOnly) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    std::unique_ptr<VSQLRowSet> read;
    // Rows read ahead are used only if they were read for the same scope. Upkeep rows would leave
    // a whole history incomplete, and a whole history would bring entries the upkeep list must not
    // hold. On a mismatch they stay where they are; on a match the move empties the member, so
    // they serve one load only.
    if (m_aheadHistory && m_aheadHistoryUpkeepOnly == upkeepOnly) {
        read = std::move(m_aheadHistory);
    } else {
        read = std::make_unique<VSQLRowSet>(m_database, table.GetTableName());
        VSQLQuery condition;
        VSQLQuery approvers;
        VSQLSortOrder order;
        VSQLRowSet approverRows(m_database, table.GetTableName());
        const bool split = HistoryQuery(upkeepOnly, condition, order, &approvers);
        {
            // The lock covers just the select; the merge and the building of entries work on rows
            // already in memory.
            VSQLDatabaseLock lock(m_database);
            const ISQLDatabase::TogetherSelect reads[] = {{read.get(), &condition, &order},
                                                          {&approverRows, &approvers, &order}};
            // When the query was not split, the span ends before the second read, whose condition
            // was never filled.
            m_database->SelectTogether(std::span(reads, split ? 2 : 1));
        }
        if (split)
            MergeHistoryReads(read, approverRows);
    }
    VSQLRowSet& rows = *read;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VBLHistoryUsers user(m_database, row.GetField(table.GetUserColumn()),
                                   row.GetField(table.GetActualUserColumn()));
        auto entry = std::make_unique<VBLApprovalHistoryEntry>(
            user, row.GetField(table.GetActionColumn()).ValueInt(),
            row.GetField(table.GetEffectiveDateColumn()),
            row.GetField(table.GetCommentsColumn()).ValueString());
        entry->id = row.GetField(table.GetIdColumn());
        // A row without a line type leaves lineType empty, which is what makes the entry a
        // sheet-level one.
        if (const VBLApprovableLineType* type = table.GetLineType(row)) {
            entry->lineType = *type;
            entry->lineId = table.GetLineId(row);
        }
        entry->approverTypeId = row.GetField(table.GetApproverTypeColumn());
        entry->mask = VBLAccessMask(row.GetField(table.GetMaskColumn()).Value());
        entry->forwardGenerated = row.GetField(table.GetForwardColumn()).ValueBit();
        entry->valid = row.GetField(table.GetValidColumn()).ValueBit();
        history.push_back(std::move(entry));
    }
}

// Also answers from the whole history: EnsureHistoryLoaded fills m_upkeepHistory and sets the same
// flag, so the early return covers that case.
const std::vector<VBLApprovalHistoryEntry*>& VBLApprovableSheet::EnsureUpkeepHistoryLoaded() {
    if (m_upkeepLoaded)
        return m_upkeepHistory;
    try {
        ReadHistory(m_upkeepOwned, true);
        for (const auto& entry : m_upkeepOwned)
            m_upkeepHistory.push_back(entry.get());
    } catch (...) {
        // A partly filled list is dropped, as the next call would otherwise append the same
        // entries again.
        m_upkeepHistory.clear();
        m_upkeepOwned.clear();
        throw;
    }
    m_upkeepLoaded = true;
    return m_upkeepHistory;
}

// Loads every entry, takes over the upkeep list, then sorts the entries into sheet, line and
// removed-line lists. Entry pointers obtained from EnsureUpkeepHistoryLoaded earlier do not
// survive this call, because the entries they lead to are replaced by those in m_history.
void VBLApprovableSheet::EnsureHistoryLoaded() {
    if (m_historyLoaded)
        return;
    try {
        LoadHistory(m_history);
        // The upkeep entries read before keep what this action changed in them (validity).
        std::map<uint32_t, int> upkeepValid;
        // Collected by Id before the old entries are destroyed below. If entry 12 is held with
        // valid 0 and its row reads 1, the new entry 12 gets 0.
        for (const auto& entry : m_upkeepOwned)
            if (!entry->id.IsNull())
                upkeepValid[entry->id.Value()] = entry->valid;
        std::vector<VBLApprovalHistoryEntry*> upkeep;
        for (const auto& entry : m_history) {
            if (!entry->IsUpkeepEntry())
                continue;
            upkeep.push_back(entry.get());
            if (entry->id.IsNull())
                continue;
            auto held = upkeepValid.find(entry->id.Value());
            if (held != upkeepValid.end())
                entry->valid = held->second;
        }
        // The list is pointed at the new entries before the old ones are freed, so it never holds
        // dangling pointers.
        m_upkeepHistory = std::move(upkeep);
        m_upkeepOwned.clear();
        m_upkeepLoaded = true;
        VBLApprovableLineSet lines;
        GetApprovableLines(lines);
        for (unsigned int i = 0; i < lines.GetCount(); ++i) {
            VBLApprovableLine* line = lines.GetLineAt(i);
            // The lines must be indexed before the walk over the history, which takes an entry
            // whose line is not in the index for one of a removed line.
            IndexLine(line);
            // The lookup itself creates an empty list, so a line without history has a place in
            // the map too.
            m_lineHistory[line->GetUniqueKey()];
        }
        for (const auto& owned : m_history) {
            VBLApprovalHistoryEntry* entry = owned.get();
            // Only these actions and the administrator's are sorted into the lists. Submits,
            // rejections and the rest remain reachable through m_history.
            if (entry->action == MODIFY || entry->action == APPROVE) {
                // Entries made by the system, which have no acting user, are kept out of the
                // lists.
                if (entry->user.GetActualUserId().IsNull())
                    continue;
                m_sheetHistory.push_back(entry);
                if (!entry->IsLineEntry())
                    continue;
                if (VBLApprovableLine* line = FindIndexedLine(*entry->lineType, entry->lineId)) {
                    m_lineHistory[line->GetUniqueKey()].push_back(entry);
                } else if (!entry->lineId.IsNull()) {
                    // Gathers what is known of a line that is gone. If its history is a Modify,
                    // then approvals on behalf of users 8 and 9, first points to the Modify and
                    // approvers holds 8 and 9.
                    RemovedLine& removed = m_removedLines[{
                        entry->lineType->GetValue(), static_cast<int>(entry->lineId.Value())}];
                    if (!removed.first)
                        removed.first = entry;
                    if (entry->action == APPROVE && !entry->user.GetUserId().IsNull())
                        removed.approvers.insert(static_cast<int>(entry->user.GetUserId().Value()));
                }
            } else if (entry->action == ADMIN_APPROVE || entry->action == ADMIN_REJECT) {
                m_sheetHistory.push_back(entry);
            }
        }
    } catch (...) {
        // Everything derived goes together, since the lists point into m_history. The upkeep list
        // is dropped even if it was loaded before this call, because its entries may already have
        // been replaced; it is read again on next use.
        m_history.clear();
        m_upkeepHistory.clear();
        m_upkeepOwned.clear();
        m_upkeepLoaded = false;
        m_sheetHistory.clear();
        m_lineHistory.clear();
        m_removedLines.clear();
        throw;
    }
    m_historyLoaded = true;
}

// Takes the bit off the sheet's earlier answers, which puts them out of reach of the Invalidate
// methods below. Rows without the bit are not rewritten.
void VBLApprovableSheet::ClearLastSubmit() {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(m_database, table.GetTableName(), table.GetLastSubmitColumn(), 0,
              WhereAnd(WhereEqual(table.GetLastSubmitColumn(), Bit(1)),
                       SheetCondition(table.GetSheetIdColumn())));
}

// Clears the valid bit of the answers given on one line since the bit was last cleared. This and
// the next two methods write the table only: entries already in memory keep their valid value, and
// EnsureHistoryLoaded lets a held upkeep entry's value win over its row, so a caller has to set
// both.
void VBLApprovableSheet::InvalidateLineHistory(const VBLApprovableLineType& type,
                                               const VSQLDatum& lineId) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(m_database, table.GetTableName(), table.GetValidColumn(), 0,
              WhereAnd(WhereEqual(table.GetLineIdColumn(type), lineId),
                       WhereEqual(table.GetLastSubmitColumn(), Bit(1))));
}

// Narrower than InvalidateLineHistory: other users' answers on the line stay valid, and so do this
// user's answers given under another approver type. The user matched is the one on whose behalf
// the answer was given, not the one who acted.
void VBLApprovableSheet::InvalidateApproverLineHistory(const VSQLDatum& approverTypeId,
                                                       const VSQLDatum& userId,
                                                       VBLApprovableLine* line) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(
        m_database, table.GetTableName(), table.GetValidColumn(), 0,
        WhereAnd(WhereAnd(WhereEqual(table.GetUserColumn(), userId),
                          WhereEqual(table.GetApproverTypeColumn(), approverTypeId)),
                 WhereAnd(WhereEqual(table.GetLineIdColumn(line->GetLineType()), line->GetId()),
                          WhereEqual(table.GetLastSubmitColumn(), Bit(1)))));
}

// Covers the user's answers for this approver type across the sheet, on every line and at sheet
// level alike, as the condition names no line.
void VBLApprovableSheet::InvalidateApproverHistory(const VSQLDatum& approverTypeId,
                                                   const VSQLDatum& userId) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(m_database, table.GetTableName(), table.GetValidColumn(), 0,
              WhereAnd(WhereAnd(SheetCondition(table.GetSheetIdColumn()),
                                WhereEqual(table.GetUserColumn(), userId)),
                       WhereAnd(WhereEqual(table.GetApproverTypeColumn(), approverTypeId),
                                WhereEqual(table.GetLastSubmitColumn(), Bit(1)))));
}
