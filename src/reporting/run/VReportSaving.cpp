/*
 * Carries out the posted request to save, update or delete a report. UpdateUserReport picks the
 * operation by its posted name; saving and updating go through one ReportSaving object that reads
 * the form as it needs it. Permissions are checked before a transaction is opened, and the commit
 * is the last step, so a failure on the way leaves the changes uncommitted. A save makes a new
 * action and fills its extension row from the source report, while an update changes the rows of
 * the posted code name.
 */
#include "reporting/run/VReportSaving.h"

#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "reporting/IReportSession.h"
#include "reporting/VReportCatalogue.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportSettings.h"

using Vantrel::String;

namespace {

constexpr uint16_t kReportError = 555;

// Leaves by exception, so code after a check may rely on it, such as GetRow(0) after the row count
// was compared with 1.
[[noreturn]] void Fail(const char16_t* message) {
    throw VTsHardException(kReportError, message);
}

VSQLReference Id(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}

VSQLReference IdOf(const String& text) {
    return Id(static_cast<uint32_t>(ReadReportInteger(text)));
}

class ReportSaving {
public:
    explicit ReportSaving(VReportContext& context)
        : m_context(context), m_database(context.GetDatabase()) {}

    void SavePublic() { Save(true); }
    void SavePrivate() { Save(false); }
    void UpdatePublic();
    void UpdatePrivate();

private:
    // A field that was not posted reads as empty text, not as an error.
    String Posted(const char16_t* name) const {
        const String* value = m_context.GetFormValue(String(name));
        return value ? *value : String();
    }
    uint32_t User() const { return m_context.GetSession().GetUserId(); }
    String PrivateType() const { return GetUserReportActionType(m_context); }
    // A report is saved from one the user may open; a public one only by a holder of the report
    // administration right. Checked before anything is written.
    void CheckSave(bool isPublic);
    // A saved report is changed by its owner, a public or system one by a holder of the right;
    // a code name of no report is left to the update's own refusal.
    void CheckUpdate();
    // The extension row of the code name; exactly one, else the error.
    void SelectExtension(VSQLRowSet& rows, const VSQLQuery& condition) {
        // No row and several rows are both refused, so callers may use row 0 without a check of
        // their own.
        rows.Select(condition);
        if (rows.GetRowCount() != 1)
            Fail(u"ActionId not found in Action_RpExtension");
    }
    void SetAction(const VSQLReference& id, bool withName);
    // The action and title of the posted report; its root action in root.
    VSQLReference UpdateReport(const Vantrel::String& actionType, VSQLDatum& root);
    void Save(bool isPublic);
    void ColumnSecurity(const VSQLReference& id, const VSQLDatum& availableOf);
    void SetDisableSettings(const VSQLReference& id, bool disable);

    VReportContext& m_context;
    ISQLDatabase& m_database;
};

// A new report gets its name and a fixed sort order here. An update passes false and leaves both
// as they are; the description is written in either case.
void ReportSaving::SetAction(const VSQLReference& id, bool withName) {
    VSQLRowSet actions(&m_database, u"Action");
    actions.Select(WhereEqual(String(u"Id"), id));
    if (actions.GetRowCount() != 1)
        Fail(u"ActionId not found in Action");
    Row& action = actions.GetRow(0);
    if (withName) {
        action.GetField(u"Name").SetValue(Posted(u"name"));
        action.GetField(u"SortOrder").SetValue(u"00500000");
    }
    action.GetField(u"Description").SetValue(Posted(u"description"));
    actions.Update();
}

void ReportSaving::SetDisableSettings(const VSQLReference& id, bool disable) {
    VSQLRowSet rows(&m_database, u"Action_RpExtension");
    SelectExtension(rows, WhereEqual(String(u"ActionId"), id));
    rows.GetRow(0).GetField(u"DisableSettings").SetBit(disable ? 1 : 0);
    rows.Update();
}

// Replaces the column list of the report: the old rows are deleted, then one row is inserted per
// permitted column. It must run inside the caller's transaction, because an unknown option is
// refused after the delete.
void ReportSaving::ColumnSecurity(const VSQLReference& id, const VSQLDatum& availableOf) {
    m_database.DeleteWhere(u"RpUIColSecurity", WhereEqual(String(u"ActionId"), id));
    const String option = Posted(u"ColumnSecurityOption");
    std::vector<String> columns;
    if (option.EqualsText(u"NoLimitation")) {
        // No limitation is still stored as a list: the columns that this user has available for
        // the report given in availableOf.
        VSQLRowSet available(&m_database, u"Rp_GetAvailableColumns");
        available.Select(WhereAnd(WhereEqual(String(u"reportid"), availableOf),
                                  WhereEqual(String(u"userid"), Id(User()))));
        for (int i = 0; i < available.GetRowCount(); ++i)
            columns.push_back(available.GetRow(i).GetField(u"Fieldname").ValueString());
    } else if (option.EqualsText(u"LimitColumns") || option.EqualsText(u"FixSettings")) {
        // The setting "fieldlist" holds the number of fields, and their names stand in numbered
        // settings. With a count of 3, fieldlist0 to fieldlist2 are read, and a name such as X is
        // taken when "Field.X" is "1".
        const VReportSettings settings(m_context.GetSession(), Posted(u"reportcodename"));
        const int count = settings.GetInt(String(u"fieldlist"));
        for (int i = 0; i < count; ++i) {
            const String name = settings.Get(Vantrel::FormatString(u"fieldlist%i", i));
            if (settings.Get(String(u"Field.") + name).EqualsText(u"1"))
                columns.push_back(name);
        }
    } else {
        Fail(u"Unknown Column Security Option");
    }
    VSQLRowSet rows(&m_database, u"RpUIColSecurity");
    for (const String& column : columns) {
        Row& row = *rows.AddRow();
        row.GetField(u"ActionId") = id;
        row.GetField(u"RoleId").SetValue(0u);
        row.GetField(u"Fieldname").SetValue(column);
    }
    if (rows.GetRowCount() > 0)
        rows.Insert(0);
}

void ReportSaving::CheckSave(bool isPublic) {
    if (isPublic && !m_context.GetSession().HasPermission(String(kReportAdministrationRight)))
        Fail(u"Permission denied.");
    // A source that does not exist passes here and is refused by SelectExtension in Save with the
    // same message, so the answer does not tell a missing report from one the user may not open.
    const std::optional<VReportEntry> source = FindReport(m_database, Posted(u"reportcodename"));
    if (source && !MayReadReport(m_context.GetSession(), *source))
        Fail(u"ActionId not found in Action_RpExtension");
}

void ReportSaving::CheckUpdate() {
    const std::optional<VReportEntry> target = FindReport(m_database, Posted(u"reportcodename"));
    if (!target)
        return;
    // Reading is tested before changing. A report the user may not read gets the message of a
    // report that was not found, and "Permission denied." is kept for one that the user can see
    // but not change.
    if (!MayReadReport(m_context.GetSession(), *target))
        Fail(u"Update Report Failed! The report can't be found in the system.");
    if (!MayChangeReport(m_context.GetSession(), *target))
        Fail(u"Permission denied.");
}

void ReportSaving::Save(bool isPublic) {
    CheckSave(isPublic);
    VSQLTransaction transaction(&m_database);
    // The empty code name makes this create an action every time, even when the source report
    // already has one.
    const String created = GetOrCreateReportActionId(
        m_context, String(), isPublic ? Posted(u"actiontype") : PrivateType());
    const VSQLReference id = IdOf(created);
    SetAction(id, true);

    VSQLRowSet source(&m_database, u"Action_RpExtension");
    SelectExtension(source, WhereEqual(String(u"ReportCodeName"),
                                       VSQLChar::VSQLCharFromValue(Posted(u"reportcodename"))));
    Row& row = source.GetRow(0);
    // Kept as a value of its own because the settings are copied from this report at the end,
    // while the rights and tables of a public report come from root.
    const VSQLDatum sourceId = row.GetField(u"ActionId");
    // Refers into the source row, which must stay loaded while it is used. Example: public report
    // 40 has no owner, so root is 40; private report 57 with ParentId 40 has one, so root is again
    // 40.
    const VSQLDatum& owner = row.GetField(u"UserId");
    // A private report's public root is the report it came from.
    const VSQLDatum root = (!owner.IsNull() && owner.Value() != 0) ? row.GetField(u"ParentId")
                                                                   : row.GetField(u"ActionId");

    // The extension row of the new action must already be there after its creation, so it is
    // selected and updated, not inserted.
    VSQLRowSet target(&m_database, u"Action_RpExtension");
    SelectExtension(target, WhereEqual(String(u"ActionId"), id));
    Row& saved = target.GetRow(0);
    for (const char16_t* copied : {u"RootActionId"})
        saved.GetField(copied) = row.GetField(copied);
    // A public report is its own parent, a private one points to the public report it came from.
    // With new id 61 and root 40, a public save stores 61 and a private one 40.
    saved.GetField(u"ParentId") = isPublic ? static_cast<const VSQLDatum&>(id) : root;
    // Built from the new action's id, so id 61 gives "R_61" and two saved reports do not share a
    // code name.
    saved.GetField(u"ReportCodeName").SetValue(String(u"R_") + created);
    saved.GetField(u"ReportTitle").SetValue(Posted(u"reporttitle"));
    saved.GetField(u"Report_Invoking_URL").SetValue(u"-");
    // User id 0 stands for no owner, which is how the root is worked out when this report is
    // itself saved from later.
    saved.GetField(u"UserId").SetValue(isPublic ? 0u : User());
    saved.GetField(u"Disabled").SetBit(0);
    saved.GetField(u"InvokeCount").SetValue(0u);
    saved.GetField(u"LastInvoke").Null();
    saved.GetField(u"DispOrder").SetValue(static_cast<uint32_t>(ReadReportInteger(created)));
    target.Update();

    if (isPublic) {
        ColumnSecurity(id, root);
        if (Posted(u"ColumnSecurityOption").EqualsText(u"FixSettings"))
            SetDisableSettings(id, true);
        // Rights are copied by loading the root's rows, changing the id in memory and inserting
        // them as new rows, which leaves the root's own rows in place. The delete first clears
        // what the new id may already have, so no grant is doubled.
        m_database.DeleteWhere(u"RolePermission", WhereEqual(String(u"ActionId"), id));
        VSQLRowSet grants(&m_database, u"RolePermission");
        grants.Select(WhereEqual(String(u"ActionId"), root));
        for (int i = 0; i < grants.GetRowCount(); ++i)
            grants.GetRow(i).GetField(u"ActionId") = id;
        if (grants.GetRowCount() > 0)
            grants.Insert(0);
        m_database.DeleteWhere(u"RpTbSecurity", WhereEqual(String(u"RootActionId"), id));
        VSQLRowSet tables(&m_database, u"RpTbSecurity");
        tables.Select(WhereEqual(String(u"RootActionId"), root));
        // A root without table rows is an error, whereas one without grants is accepted above and
        // simply copies none.
        if (tables.GetRowCount() == 0)
            Fail(u"ActionId not found in RpTbSecurity");
        for (int i = 0; i < tables.GetRowCount(); ++i) {
            Row& table = tables.GetRow(i);
            table.GetField(u"RootActionId") = id;
            table.GetField(u"Virtual_Table").SetValue(u"(public)");
            table.GetField(u"Physical_Table").SetValue(u"-");
        }
        tables.Insert(0);
    }
    // Copies from the report that was opened, not from root, so a public report saved from private
    // report 57 starts with the settings of 57. Posted fields of the override group are passed
    // along.
    CopyReportSettings(m_context, User(), sourceId, id, true,
                       m_context.GetFormGroup(String(u"SettingOverride.")));
    transaction.Commit();
}

// Shared by both updates. It returns the action's id and hands back the root action through the
// parameter, which UpdatePublic needs for the available columns. An empty id means that the code
// name is unknown and nothing was to be created.
VSQLReference ReportSaving::UpdateReport(const String& actionType, VSQLDatum& root) {
    const String codeName = Posted(u"reportcodename");
    const String found = GetOrCreateReportActionId(m_context, codeName, actionType);
    if (found.IsEmpty())
        Fail(u"Update Report Failed! The report can't be found in the system.");
    const VSQLReference id = IdOf(found);
    SetAction(id, false);
    VSQLRowSet rows(&m_database, u"Action_RpExtension");
    SelectExtension(rows,
                    WhereEqual(String(u"ReportCodeName"), VSQLChar::VSQLCharFromValue(codeName)));
    root = rows.GetRow(0).GetField(u"RootActionId");
    rows.GetRow(0).GetField(u"ReportTitle").SetValue(Posted(u"reporttitle"));
    rows.Update();
    return id;
}

void ReportSaving::UpdatePublic() {
    CheckUpdate();
    VSQLTransaction transaction(&m_database);
    VSQLDatum root;
    const VSQLReference id = UpdateReport(Posted(u"actiontype"), root);
    ColumnSecurity(id, root);
    // Set in both directions, unlike in Save, where the report is new: changing from FixSettings
    // to LimitColumns has to clear the bit again.
    SetDisableSettings(id, Posted(u"ColumnSecurityOption").EqualsText(u"FixSettings"));
    PublishReportSettings(m_context, User(), id, true);
    transaction.Commit();
}

// Leaves column security and the settings lock alone; those are written for public reports.
void ReportSaving::UpdatePrivate() {
    CheckUpdate();
    VSQLTransaction transaction(&m_database);
    VSQLDatum root;
    const VSQLReference id = UpdateReport(PrivateType(), root);
    PublishReportSettings(m_context, User(), id, true);
    transaction.Commit();
}

} // namespace

// An empty code name creates an action, a known one returns its existing id. For an unknown one
// the type decides: "0" gives empty text, which the caller must test for, and any other type
// creates an action.
String GetOrCreateReportActionId(VReportContext& context, const String& codeName,
                                 const String& actionType) {
    ISQLDatabase& database = context.GetDatabase();
    if (codeName.IsEmpty())
        return CreateReportAction(database, actionType);
    VSQLRowSet rows(&database, u"Action_RpExtension");
    rows.Select(WhereEqual(String(u"ReportCodeName"), VSQLChar::VSQLCharFromValue(codeName)),
                nullptr, 0, 1);
    if (rows.GetRowCount() > 0)
        return Vantrel::FormatString(u"%i", rows.GetRow(0).GetField(u"ActionId").ValueInt());
    return actionType.EqualsText(u"0") ? String() : CreateReportAction(database, actionType);
}

// A missing function name is treated like an unknown one and fails. Deleting does not use the
// ReportSaving object, so its checks do not apply to that branch.
String UpdateUserReport(VReportContext& context) {
    const String* function = context.GetFormValue(String(u"function"));
    const String name = function ? *function : String();
    ReportSaving saving(context);
    if (name.EqualsText(u"SavePublic"))
        saving.SavePublic();
    else if (name.EqualsText(u"SavePrivate"))
        saving.SavePrivate();
    else if (name.EqualsText(u"DeleteReport"))
        DeleteReport(context);
    else if (name.EqualsText(u"UpdatePublic"))
        saving.UpdatePublic();
    else if (name.EqualsText(u"UpdatePrivate"))
        saving.UpdatePrivate();
    else
        Fail(u"Function name not supplied for module 'UpdateUserReport'.");
    return String();
}
