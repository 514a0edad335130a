// The row callbacks of the 3.x and 4.x table copies: columns go over by name, references are
// translated through the id maps, and what the current schema no longer accepts is repaired
// or refused.
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "migrator/from3x4x/VOldReleaseMigrator.h"

#include <string>

using Vantrel::String;

namespace {

// Turns one source row at a time into a destination row and adds it to the destination row set.
// Nearly all callbacks go through ConvertColumns, which copies columns by name and replaces old
// keys with new ones from the id maps; a ColumnRules value and an onMiss handler decide what
// happens to a key that no map knows. References can only be translated once the tables they point
// to have filled their maps, so the order of the copy steps matters. Counters, seen names and the
// pending root mark live in the migrator and carry over from row to row.
const char16_t kConsistency[] = u"Data consistency failure";

bool HasField(const Row& row, const char16_t* name) {
    return row.FindFieldIndex(name) != -1;
}

bool IsSequence(const Row& row, int position) {
    // The mask strips flags such as SQL_NULLABLE, which share the value with the type, so that the
    // comparison sees the bare type.
    return (row.GetFieldType(position) & SQL_TYPE_MASK) == TYPE_SEQUENCE;
}

// Lets a callback that serves several tables tell which one the row came from, as MapApprovalRow
// does.
String SourceTableName(const Row& row) {
    String name;
    row.GetRowSet().GetTableName(name);
    return name;
}

} // namespace

// Returns false only when onMiss answers Drop; the target is then half filled and must not be
// inserted. The rules are tried in a fixed order: id map, own root, zero, and last onMiss. Columns
// that the target lacks are passed over without a message.
template <typename OnMiss>
bool VOldReleaseMigrator::ConvertColumns(const Row& source, Row& target, VStringIntMap& columns,
                                         const ColumnRules& rules, OnMiss onMiss) {
    for (int i = 0; i < source.GetFieldCount(); ++i) {
        String name;
        // A 3.x Id is never copied. A 4.x Id is copied only if it is not a sequence and the rules
        // do not set anyId, which suits tables whose Id is itself a meaningful value.
        source.GetFieldName(name, i);
        // The destination numbers its rows itself; the copy records the old and new Id.
        if (name.EqualsText(u"Id") && (rules.anyId || !m_release4x || IsSequence(source, i)))
            continue;
        if (rules.leave != nullptr && name.EqualsText(rules.leave))
            continue;
        const int position = target.FindFieldIndex(name.GetText());
        // A column the current schema dropped.
        if (position == -1)
            continue;
        const VSQLDatum& value = source.GetFieldAt(i);
        VSQLDatum& out = target.GetFieldAt(position);
        VStringIntPair* entry = rules.translate ? columns.Find(name) : nullptr;
        // A null reference stays null and never reaches onMiss, so the handlers only see real keys
        // that were not found.
        if (entry == nullptr || value.IsNull()) {
            out = value;
            continue;
        }
        VIdMap& map = *m_idMaps[static_cast<size_t>(entry->value)].map;
        if (VIdMapItem* item = map.FindId(value.Value())) {
            out.SetValue(item->destinationId);
            continue;
        }
        // A row that is its own root cannot be in the map yet, because its new Id exists only
        // after the insert. For example, Id 40 with RootId 40 leaves RootId null and sets the
        // pending mark, whereas Id 41 with an unknown RootId 40 goes on to the next rules.
        if (rules.rootRule && name.EqualsText(u"RootId") && HasField(source, u"Id") &&
            !source.GetField(u"Id").IsNull() && source.GetField(u"Id").Value() == value.Value()) {
            // Its own root: its new Id is written into RootId after the insert.
            out.Null();
            m_pendingRootId = 1;
            continue;
        }
        // With this rule on, a 0 that the map does not hold means no reference and becomes null;
        // with it off, the 0 goes to onMiss like any other unknown key.
        if (rules.zeroRule && value.Value() == 0) {
            out.Null();
            continue;
        }
        // Fail refuses the record, Keep accepts whatever the handler left in out, and Drop leaves
        // out the whole row and counts it.
        switch (onMiss(name, out)) {
        case Miss::Fail:
            ReportDroppedRecord(kConsistency, source);
        case Miss::Keep:
            break;
        case Miss::Drop:
            ++m_leftOut;
            return false;
        }
    }
    return true;
}

// For callbacks that still have to change the row before adding it. The result of ConvertColumns
// can be ignored, since a handler that answers only Fail never makes it return false.
Row VOldReleaseMigrator::ConvertStrictly(const Row& source, const VSQLRowSet& destination,
                                         VStringIntMap& columns, const ColumnRules& rules) {
    Row row(destination);
    ConvertColumns(source, row, columns, rules,
                   [](const String&, VSQLDatum&) { return Miss::Fail; });
    return row;
}

// Returns 1 for a dropped row too; the loss shows only in m_leftOut.
template <typename OnMiss>
int VOldReleaseMigrator::ConvertInto(const Row& source, VSQLRowSet& destination,
                                     VStringIntMap& columns, const ColumnRules& rules,
                                     OnMiss onMiss) {
    Row row(destination);
    if (ConvertColumns(source, row, columns, rules, onMiss))
        destination.AddRowObject(std::move(row));
    return 1;
}

int VOldReleaseMigrator::MapReferences(const Row& source, VSQLRowSet& destination,
                                       VStringIntMap& columns) {
    return ConvertInto(source, destination, columns, {},
                       [](const String&, VSQLDatum&) { return Miss::Fail; });
}

// Any unknown reference drops the row instead of stopping the run. The zero rule is off, so a 0
// that is not in the map drops the row as well.
int VOldReleaseMigrator::MapReferencesOrSkip(const Row& source, VSQLRowSet& destination,
                                             VStringIntMap& columns) {
    ColumnRules rules;
    rules.zeroRule = false;
    return ConvertInto(source, destination, columns, rules,
                       [](const String&, VSQLDatum&) { return Miss::Drop; });
}

// Two old actions may map to the same action here, which would give a role the same grant twice.
// The pair of new keys is therefore checked against m_grants, which PrepareRun empties: if old
// actions 5 and 9 both became 7, role 3 gets (3, 7) once and the second row is counted as merged.
int VOldReleaseMigrator::MapPermissionRow(const Row& source, VSQLRowSet& destination,
                                          VStringIntMap& columns) {
    // An old release's action number means nothing here but through the action map.
    const VSQLDatum& action = source.GetField(u"ActionId");
    // Checked before the conversion, because ConvertStrictly would refuse the record and an
    // unknown action should only be counted.
    if (action.IsNull() || IdMap(u"Action").FindId(action.Value()) == nullptr) {
        ++m_unmappedGrants;
        return 1;
    }
    ColumnRules rules;
    rules.zeroRule = false;
    Row row = ConvertStrictly(source, destination, columns, rules);
    const std::pair grant{row.GetField(u"RoleId").ValueInt(), row.GetField(u"ActionId").ValueInt()};
    if (!m_grants.insert(grant).second) {
        ++m_mergedGrants;
        return 1;
    }
    destination.AddRowObject(std::move(row));
    return 1;
}

int VOldReleaseMigrator::MapHistoryRow(const Row& source, VSQLRowSet& destination,
                                       VStringIntMap& columns) {
    ColumnRules rules;
    // Both rules are off so that a 0 in one of the three columns below reaches the handler and
    // gets a placeholder instead of null.
    rules.rootRule = rules.zeroRule = false;
    return ConvertInto(
        source, destination, columns, rules, [this](const String& name, VSQLDatum& out) {
            // The sheet or entry is gone; the history keeps a placeholder.
            if (!name.EqualsText(u"TimeOffTimesheetId") && !name.EqualsText(u"TaskTimesheetId") &&
                !name.EqualsText(u"ExpenseEntryId"))
                return Miss::Fail;
            // The counter goes down with each use, so no two lost sheets or entries share a
            // placeholder.
            out.SetValue(static_cast<int32_t>(m_placeholder--));
            return Miss::Keep;
        });
}

int VOldReleaseMigrator::MapApprovalRow(const Row& source, VSQLRowSet& destination,
                                        VStringIntMap& columns) {
    ColumnRules rules;
    rules.anyId = !m_release4x;
    rules.zeroRule = false;
    const String table = SourceTableName(source);
    // A pending approval whose approver is gone is closed as rejected.
    bool clientClosed = false;
    bool taskClosed = false;
    // Reads the status from the source row, since the target's status column may not have been
    // filled yet when the approver column is reached.
    auto waiting = [&](const char16_t* status) {
        return HasField(source, status) && !source.GetField(status).IsNull() &&
               source.GetField(status).Value() == 1;
    };
    Row row(destination);
    const bool keep =
        ConvertColumns(source, row, columns, rules, [&](const String& name, VSQLDatum& out) {
            if (name.EqualsText(u"ClientApproverId")) {
                out.Null();
                clientClosed = waiting(u"ClientApprovalStatus");
                return Miss::Keep;
            }
            if (name.EqualsText(u"TaskApproverId")) {
                out.Null();
                taskClosed = waiting(u"TaskApprovalStatus");
                return Miss::Keep;
            }
            // This approver is cleared without touching a status, unlike the client and task
            // approvers above.
            if (name.EqualsText(u"ApproverId")) {
                out.Null();
                return Miss::Keep;
            }
            // Time-off history of a user who was not migrated is left out of a 4.x run; in other
            // tables, or from 3.x, an unknown user refuses the record.
            if (m_release4x && name.EqualsText(u"UserId") &&
                table.EqualsText(u"UserTimeOffHistory"))
                return Miss::Drop;
            return Miss::Fail;
        });
    if (!keep)
        return 1;
    // The new status is written only after all columns were converted. Set inside the handler, it
    // could be overwritten when the loop came to the status column and copied the old value 1.
    if (clientClosed && HasField(row, u"ClientApprovalStatus"))
        row.GetField(u"ClientApprovalStatus").SetValue(3u);
    if (taskClosed && HasField(row, u"TaskApprovalStatus"))
        row.GetField(u"TaskApprovalStatus").SetValue(3u);
    destination.AddRowObject(std::move(row));
    return 1;
}

int VOldReleaseMigrator::MapTimesheetEntryRow(const Row& source, VSQLRowSet& destination,
                                              VStringIntMap& columns) {
    Row row = ConvertStrictly(source, destination, columns,
                              {.anyId = true, .rootRule = false, .zeroRule = false});
    // Text of up to 3999 characters stays as it is, and one of 4000 loses its last character. A
    // Comments column that has an entry in the column map is not touched.
    if (HasField(row, u"Comments") && !columns.Find(String(u"Comments"))) {
        VSQLDatum& comments = row.GetField(u"Comments");
        if (!comments.IsNull()) {
            const String text = comments.Format();
            if (text.GetLength() > 3999)
                comments.SetValue(text.Left(3999));
        }
    }
    destination.AddRowObject(std::move(row));
    return 1;
}

// Keys are not translated here. Only a null or empty symbol is replaced; a symbol that the source
// has is kept.
int VOldReleaseMigrator::MapCurrencyRow(const Row& source, VSQLRowSet& destination,
                                        VStringIntMap& columns) {
    Row row = ConvertStrictly(source, destination, columns, {.anyId = true, .translate = false});
    const VSQLDatum& symbol = source.GetField(u"Symbol");
    if (HasField(row, u"Symbol") && (symbol.IsNull() || symbol.Format().IsEmpty())) {
        const String name = source.GetField(u"Name").Format();
        String chosen;
        if (name.EqualsText(u"euro")) {
            // The euro sign (code 0x80 in the old releases' Windows-1252 text).
            chosen = String(u"\u20ac");
        } else if (!name.IsEmpty()) {
            // The whole name in upper case is the fallback; the loop then looks for the shortest
            // proper prefix that no currency of the source uses as its symbol. For "Dollar" with
            // "D" already taken, "DO" is tried next and chosen if free. A name of one letter never
            // enters the loop and keeps the fallback.
            chosen = name.ToUpper();
            VSQLRowSet currencies(&Source(), u"CurrencyInfo");
            for (unsigned int i = 1; i < name.GetLength(); ++i) {
                const String candidate = name.Left(i).ToUpper();
                const VSQLChar value = VSQLChar::VSQLCharFromValue(candidate);
                const VSQLQuery taken = WhereEqual(u"Symbol", value);
                if (currencies.Count(&taken) == 0) {
                    chosen = candidate;
                    break;
                }
            }
        }
        row.GetField(u"Symbol").SetValue(chosen);
    }
    destination.AddRowObject(std::move(row));
    return 1;
}

void VOldReleaseMigrator::FillHierarchyLevel(const Row& source, Row& target) {
    // Rebuilt by the hierarchy update at the end of the run.
    if (!HasField(source, u"HierarchyLevel") && HasField(target, u"HierarchyLevel"))
        target.GetField(u"HierarchyLevel").SetFromText(u" ");
}

// Reads whichever of the two settings tables the destination has. Without a row there the result
// is a null reference, so the caller stores no currency instead of failing.
VSQLDatum VOldReleaseMigrator::BaseCurrencyId() {
    const char16_t* table =
        DestinationHas(u"SystemInformation") ? u"SystemInformation" : u"SystemInfo_Timesheet";
    VSQLRowSet rows(&Destination(), table);
    rows.Select(nullptr, nullptr, 0, 1);
    if (rows.GetRowCount() == 0)
        return VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    return rows.GetRow(0).GetField(u"BaseCurrencyId");
}

int VOldReleaseMigrator::MapHierarchyRow(const Row& source, VSQLRowSet& destination,
                                         VStringIntMap& columns) {
    ColumnRules rules;
    rules.anyId = true;
    Row row(destination);
    // The handler answers only Fail or Keep, so the row is always complete afterwards and the
    // return value is not needed.
    ConvertColumns(source, row, columns, rules, [this](const String& name, VSQLDatum& out) {
        // 3.x: an estimate in a currency that was not migrated counts in the base currency.
        if (m_release4x || !name.EqualsText(u"EstimatedExpensesCurrencyId"))
            return Miss::Fail;
        out = BaseCurrencyId();
        return Miss::Keep;
    });
    FillHierarchyLevel(source, row);
    destination.AddRowObject(std::move(row));
    return 1;
}

// The number stored with a name counts its uses. Three tasks "Design" become "Design", "Design
// (2)" and "Design (3)". The new name is recorded as well, so a later source row that is really
// called "Design (2)" turns into "Design (2) (2)". The prefix limits the comparison to one group
// and never appears in the result.
String VOldReleaseMigrator::UniqueName(VStringIntMap& seen, const String& prefix,
                                       const String& name, const char* what) {
    String result = name;
    if (VStringIntPair* entry = seen.Find(prefix + name)) {
        ++entry->value;
        result = name + u" (" + String(entry->value, 10) + u")";
        if (m_log) {
            if (!m_release4x && std::string(what) == "task") {
                m_log->Printf("A duplicate task name was found and has been changed: '%s' to '%s'",
                              name, result);
            } else {
                m_log->Printf("A duplicate %s name was found and has been changed:", what);
                m_log->Printf("   The second occurance of '%s' has been changed to '%s'", name,
                              result);
            }
        }
        // A rename sets the flag even without a log, since the data no longer matches the source
        // exactly.
        m_error_flag = 1;
    }
    seen.Insert(prefix + result, 1);
    return result;
}

int VOldReleaseMigrator::MapTaskRow(const Row& source, VSQLRowSet& destination,
                                    VStringIntMap& columns) {
    // Name is left out of the conversion because it is written below, after the check for
    // duplicates.
    Row row = ConvertStrictly(source, destination, columns, {.anyId = true, .leave = u"Name"});
    FillHierarchyLevel(source, row);
    String name = source.GetField(u"Name").Format();
    if (!m_release4x)
        name = name.Trim();
    // Names are unique per parent.
    const String prefix = source.GetField(u"ParentId").Format() + String(u"\u0001");
    row.GetField(u"Name").SetFromText(UniqueName(m_taskNames, prefix, name, "task").GetText());
    destination.AddRowObject(std::move(row));
    return 1;
}

int VOldReleaseMigrator::MapEmployeeTypeRow(const Row& source, VSQLRowSet& destination,
                                            VStringIntMap& columns) {
    Row row = ConvertStrictly(source, destination, columns, {.anyId = true, .leave = u"Name"});
    const String name = source.GetField(u"Name").Format();
    // The empty prefix makes names unique across the whole table, not per parent as for tasks.
    row.GetField(u"Name").SetFromText(
        UniqueName(m_employeeTypeNames, String(), name, "employee type").GetText());
    destination.AddRowObject(std::move(row));
    return 1;
}

int VOldReleaseMigrator::MapTimesheetUserConfigRow(const Row& source, VSQLRowSet& destination,
                                                   VStringIntMap& columns) {
    Row row = ConvertStrictly(source, destination, columns, {.anyId = true});
    // A source without this column gets 1; a value that the source does have was copied by name
    // and is kept.
    if (HasField(row, u"TotalReferenceOrders") && !HasField(source, u"TotalReferenceOrders"))
        row.GetField(u"TotalReferenceOrders").SetValue(1u);
    // Comes after the conversion, because only columns that are still null then may take a default
    // path.
    FillDefaultPaths(row);
    destination.AddRowObject(std::move(row));
    return 1;
}

int VOldReleaseMigrator::MapSystemInformationRow(const Row& source, VSQLRowSet& destination,
                                                 VStringIntMap& columns) {
    Row row = ConvertStrictly(source, destination, columns, {});
    FillDefaultPaths(row);
    destination.AddRowObject(std::move(row));
    return 1;
}

// TaskRateId is handled apart from the other columns because translation is switched off for 3.x,
// where the old key would otherwise be copied unchanged. For both releases it goes through the
// TaskRate map, which must already be filled.
int VOldReleaseMigrator::MapExpenseTypeRow(const Row& source, VSQLRowSet& destination,
                                           VStringIntMap& columns) {
    Row row = ConvertStrictly(source, destination, columns,
                              {.anyId = true,
                               .translate = m_release4x,
                               .rootRule = false,
                               .zeroRule = false,
                               .leave = u"TaskRateId"});
    if (HasField(source, u"TaskRateId") && HasField(row, u"TaskRateId")) {
        const VSQLDatum& rate = source.GetField(u"TaskRateId");
        if (rate.IsNull()) {
            row.GetField(u"TaskRateId").Null();
        } else {
            VIdMapItem* item = IdMap(u"TaskRate").FindId(rate.Value());
            // The lines after this use item without another test, so they rely on
            // ReportDroppedRecord not returning.
            if (item == nullptr)
                ReportDroppedRecord(kConsistency, source);
            row.GetField(u"TaskRateId").SetValue(item->destinationId);
        }
    }
    destination.AddRowObject(std::move(row));
    return 1;
}

int VOldReleaseMigrator::MapProjectStatusRow(const Row& source, VSQLRowSet& destination,
                                             VStringIntMap& columns) {
    Row row(destination);
    ConvertColumns(source, row, columns, {}, [](const String&, VSQLDatum&) { return Miss::Fail; });
    for (int i = 0; i < source.GetFieldCount(); ++i) {
        String name;
        source.GetFieldName(name, i);
        // Replaces a null with 0.0, but only if the column has no entry in the column map and
        // exists in the target. A value that is already there is left alone.
        if (!name.EqualsText(u"ACTUALHOURS") || !source.GetFieldAt(i).IsNull() ||
            columns.Find(name) != nullptr || !HasField(row, name.GetText()))
            continue;
        VSQLDatum zero = VSQLDatum::VSQLDatumOfType(TYPE_REAL);
        zero.SetReal(0.0);
        row.GetField(name).Assign(zero);
    }
    destination.AddRowObject(std::move(row));
    return 1;
}

// RootId has to be settled before Billable, which is derived from it. Parents are translated
// through the same Unit map that this copy fills, so a parent must be copied before its children
// or the record is refused.
int VOldReleaseMigrator::MapUnitRow(const Row& source, VSQLRowSet& destination,
                                    VStringIntMap& columns) {
    const std::u16string name(source.GetField(u"Name").Format().Trim().GetText());
    // The destination's own roots stand for the source's.
    if (name == u"Clients" || name == u"Departments")
        return 0;
    ColumnRules rules;
    rules.anyId = true;
    rules.zeroRule = false;
    // Units outside the two roots hang under the departments.
    bool underDepartments = false;
    if (HasField(source, u"RootId")) {
        const VIdMapItem* root = IdMap(u"Unit").FindId(source.GetField(u"RootId").Value());
        if (root == nullptr ||
            (root->destinationId != m_departmentRootId && root->destinationId != m_clientRootId)) {
            underDepartments = true;
            // The old root has no counterpart among the destination's two roots, so the column is
            // skipped and set by hand after the conversion.
            rules.leave = u"RootId";
        }
    }
    Row row(destination);
    ConvertColumns(source, row, columns, rules,
                   [](const String&, VSQLDatum&) { return Miss::Fail; });
    if (underDepartments && HasField(row, u"RootId"))
        row.GetField(u"RootId").SetValue(static_cast<int32_t>(m_departmentRootId));
    if (HasField(source, u"ParentId") && source.GetField(u"ParentId").IsNull() &&
        HasField(row, u"ParentId"))
        row.GetField(u"ParentId").SetValue(static_cast<int32_t>(m_departmentRootId));
    FillHierarchyLevel(source, row);
    // Without a source value, a unit under the department root gets "0" and one under another root
    // "1". The test uses the new RootId, so a unit moved under the departments above also gets
    // "0".
    if (!HasField(source, u"Billable") && HasField(row, u"Billable")) {
        const VSQLDatum& root = row.GetField(u"RootId");
        const bool department =
            !root.IsNull() && root.ValueInt() == static_cast<int32_t>(m_departmentRootId);
        row.GetField(u"Billable").SetFromText(department ? u"0" : u"1");
    }
    destination.AddRowObject(std::move(row));
    return 1;
}

// Fills the row by hand and ignores the column map: only the two users and the two dates are
// carried over.
int VOldReleaseMigrator::MapUserHierarchyRow(const Row& source, VSQLRowSet& destination,
                                             VStringIntMap&) {
    Row row(destination);
    VIdMap& users = IdMap(u"UserInfo");
    for (const char16_t* column : {u"UserId", u"SupervisorId"}) {
        const VIdMapItem* item = users.FindId(source.GetField(column).Value());
        // Every user was copied before the hierarchy; one that was not is refused as any
        // other unknown reference.
        if (item == nullptr)
            ReportDroppedRecord(kConsistency, source);
        row.GetField(column).SetValue(item->destinationId);
    }
    // EndDate is read on the strength of StartDate alone, so the two columns are expected to
    // appear together. A source without dates gets the widest range, from MinDate to MaxDate,
    // which makes the relation hold at any time.
    if (HasField(source, u"StartDate")) {
        row.GetField(u"StartDate") = source.GetField(u"StartDate");
        row.GetField(u"EndDate") = source.GetField(u"EndDate");
    } else if (HasField(row, u"StartDate")) {
        row.GetField(u"StartDate") = VSQLDatum::MinDate();
        row.GetField(u"EndDate") = VSQLDatum::MaxDate();
    }
    destination.AddRowObject(std::move(row));
    return 1;
}
