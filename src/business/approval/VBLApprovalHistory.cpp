// The approval history of an approvable sheet.
#include "business/approval/VBLApprovableSheet.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTransaction.h"

using namespace VBLApprovalAction;

namespace {

VSQLDatum Bit(int value) {
    return VSQLBit::VSQLBitFromValue(value != 0);
}

bool IsAnswer(int action) {
    return action == APPROVE || action == REJECT || action == FORWARD;
}

// Sets one bit column of every row of the table that matches.
void UpdateBit(ISQLDatabase* database, const char16_t* table, const char16_t* column, int value,
               const VSQLQuery& condition) {
    VSQLFieldList fields;
    fields.AddField(column);
    VSQLRowSet rows(database, table, fields);
    rows.AddRow()->GetField(column).Assign(Bit(value));
    database->UpdateWhere(rows.GetRow(0), condition);
}

} // namespace

void VBLApprovableSheet::WriteHistoryLine(Row& row, const VBLApprovalHistoryEntry& entry) {
    if (entry.IsLineEntry() && !entry.lineId.IsNull())
        row.GetField(GetHistoryTable().GetLineIdColumn(*entry.lineType)).Assign(entry.lineId);
}

void VBLApprovableSheet::AddHistoryEntry(const VBLApprovalHistoryEntry& entry, VSQLDatum* id) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    VSQLTransaction transaction(m_database);
    VSQLRowSet rows(m_database, table.GetTableName());
    Row& row = *rows.AddRow();
    // Columns the approval workflow does not fill (such as hours) start at zero.
    for (int f = 0; f < row.GetFieldCount(); ++f) {
        VSQLDatum& datum = row.GetFieldAt(f);
        if (!datum.IsNullable() && datum.GetType() == TYPE_NUMERIC)
            datum.SetValue(sql_numeric(0.0));
    }
    row.GetField(table.GetSheetIdColumn()).Assign(GetSheetId());
    row.GetField(table.GetEffectiveDateColumn()).Assign(entry.effectiveDate);
    row.GetField(table.GetActionColumn()).SetValue(static_cast<int32_t>(entry.action));
    row.GetField(table.GetActualUserColumn()).Assign(entry.user.GetActualUser().GetId());
    row.GetField(table.GetUserColumn()).Assign(entry.user.GetUser().GetId());
    row.GetField(table.GetCommentsColumn()).SetValue(entry.comments);
    row.GetField(table.GetApproverTypeColumn()).Assign(entry.approverTypeId);
    row.GetField(table.GetMaskColumn()).SetValue(entry.mask.GetMask());
    row.GetField(table.GetForwardColumn()).Assign(Bit(entry.forwardGenerated));
    row.GetField(table.GetValidColumn()).Assign(Bit(entry.valid));
    WriteHistoryLine(row, entry);
    row.GetField(table.GetLastSubmitColumn()).Assign(Bit(IsAnswer(entry.action)));
    rows.Insert(1);
    const VSQLDatum newId = row.GetField(table.GetIdColumn());
    transaction.Commit();
    if (id)
        *id = newId;
    if (!m_historyLoaded)
        return;
    auto copy = std::make_unique<VBLApprovalHistoryEntry>(entry);
    copy->id = newId;
    VBLApprovalHistoryEntry* held = copy.get();
    m_history.push_back(std::move(copy));
    if (!held->IsLineEntry()) {
        m_sheetHistory.push_back(held);
    } else if (VBLApprovableLine* line = FindIndexedLine(*held->lineType, held->lineId)) {
        m_lineHistory[line->GetUniqueKey()].push_back(held);
    }
}

void VBLApprovableSheet::LoadHistory(
    std::vector<std::unique_ptr<VBLApprovalHistoryEntry>>& history) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    VSQLRowSet rows(m_database, table.GetTableName());
    VSQLSortOrder order;
    order.Add(VSQLSortField(table.GetEffectiveDateColumn(), 0));
    order.Add(VSQLSortField(table.GetIdColumn(), 0));
    SelectSheetRows(rows, table.GetSheetIdColumn(), &order);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VBLModifyingUser user(VBLUser(m_database, row.GetField(table.GetUserColumn())),
                                    VBLUser(m_database, row.GetField(table.GetActualUserColumn())));
        auto entry = std::make_unique<VBLApprovalHistoryEntry>(
            user, row.GetField(table.GetActionColumn()).ValueInt(),
            row.GetField(table.GetEffectiveDateColumn()),
            row.GetField(table.GetCommentsColumn()).ValueString());
        entry->id = row.GetField(table.GetIdColumn());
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

void VBLApprovableSheet::EnsureHistoryLoaded() {
    if (m_historyLoaded)
        return;
    try {
        LoadHistory(m_history);
        VBLApprovableLineSet lines;
        GetApprovableLines(lines);
        for (unsigned int i = 0; i < lines.GetCount(); ++i) {
            VBLApprovableLine* line = lines.GetLineAt(i);
            IndexLine(line);
            m_lineHistory[line->GetUniqueKey()];
        }
        for (const auto& owned : m_history) {
            VBLApprovalHistoryEntry* entry = owned.get();
            if (entry->action == MODIFY || entry->action == APPROVE) {
                if (entry->user.GetActualUser().IsNull())
                    continue;
                m_sheetHistory.push_back(entry);
                if (!entry->IsLineEntry())
                    continue;
                if (VBLApprovableLine* line = FindIndexedLine(*entry->lineType, entry->lineId)) {
                    m_lineHistory[line->GetUniqueKey()].push_back(entry);
                } else if (!entry->lineId.IsNull()) {
                    RemovedLine& removed = m_removedLines[{
                        entry->lineType->GetValue(), static_cast<int>(entry->lineId.Value())}];
                    if (!removed.first)
                        removed.first = entry;
                    if (entry->action == APPROVE && !entry->user.GetUser().IsNull())
                        removed.approvers.insert(
                            static_cast<int>(entry->user.GetUser().GetIdValue()));
                }
            } else if (entry->action == ADMIN_APPROVE || entry->action == ADMIN_REJECT) {
                m_sheetHistory.push_back(entry);
            }
        }
    } catch (...) {
        m_history.clear();
        m_sheetHistory.clear();
        m_lineHistory.clear();
        m_removedLines.clear();
        throw;
    }
    m_historyLoaded = true;
}

void VBLApprovableSheet::ClearLastSubmit() {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(m_database, table.GetTableName(), table.GetLastSubmitColumn(), 0,
              WhereAnd(WhereEqual(table.GetLastSubmitColumn(), Bit(1)),
                       SheetCondition(table.GetSheetIdColumn())));
}

void VBLApprovableSheet::InvalidateLineHistory(const VBLApprovableLineType& type,
                                               const VSQLDatum& lineId) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(m_database, table.GetTableName(), table.GetValidColumn(), 0,
              WhereAnd(WhereEqual(table.GetLineIdColumn(type), lineId),
                       WhereEqual(table.GetLastSubmitColumn(), Bit(1))));
}

void VBLApprovableSheet::InvalidateApproverLineHistory(const VSQLDatum& approverTypeId,
                                                       const VBLUser& user,
                                                       VBLApprovableLine* line) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(
        m_database, table.GetTableName(), table.GetValidColumn(), 0,
        WhereAnd(WhereAnd(WhereEqual(table.GetUserColumn(), user.GetId()),
                          WhereEqual(table.GetApproverTypeColumn(), approverTypeId)),
                 WhereAnd(WhereEqual(table.GetLineIdColumn(line->GetLineType()), line->GetId()),
                          WhereEqual(table.GetLastSubmitColumn(), Bit(1)))));
}

void VBLApprovableSheet::InvalidateApproverHistory(const VSQLDatum& approverTypeId,
                                                   const VBLUser& user) {
    const VBLApprovalHistoryColumns& table = GetHistoryTable();
    UpdateBit(m_database, table.GetTableName(), table.GetValidColumn(), 0,
              WhereAnd(WhereAnd(SheetCondition(table.GetSheetIdColumn()),
                                WhereEqual(table.GetUserColumn(), user.GetId())),
                       WhereAnd(WhereEqual(table.GetApproverTypeColumn(), approverTypeId),
                                WhereEqual(table.GetLastSubmitColumn(), Bit(1)))));
}
