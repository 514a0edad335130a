/*
 * Applies the project form to a project and answers with the page to show next. UpdateProject
 * picks the operation; for an update, a ProjectUpdate loads or creates the working project, lets
 * one section after another change it in memory, and then saves it with its task assignments in
 * one transaction. An invalid field is thrown as an Answer from within a section, while refusals
 * by the business objects arrive as exceptions; Run turns both into a page. The sections share the
 * working project, the name of the last field looked up and the list of team changes.
 */
#include "pages/admin/projects/VProjectEditor.h"

#include "app/VUserContext.h"
#include "base/VStringArray.h"
#include "base/VTsException.h"
#include "business/base/VBLObjectException.h"
#include "business/configuration/VBLEmailNotificationTemplate.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/money/VBLCurrency.h"
#include "business/organisation/VBLDepartment.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLTask.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLTransaction.h"
#include "pages/admin/projects/VTaskAssignments.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/records/VRecordEditing.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <memory>
#include <type_traits>
#include <vector>

using Vantrel::String;

namespace VProjectEditor {

namespace {

// The page an update ends with before its save: thrown from deep in the sections.
struct Answer {
    // May be empty, which ends the update without naming a page.
    String page;
};

// The type decides how a field is read into the datum; callers add SQL_NULLABLE where an empty
// reference is a valid answer.
VSQLDatum Datum(int type) {
    return VSQLDatum::VSQLDatumOfType(type);
}

bool Is(const String& text, const char16_t* value) {
    return text.CompareIgnoringCase(String(value)) == 0;
}

// Returns the numbers that follow the section name: a field "Project.Client0.ClientId" gives the
// key "0" for the section "Project.Client". No keys means that the form does not carry the
// section, which most readers below take as "leave it unchanged".
std::vector<String> Keys(const VFormFieldGroup& group, const String& section) {
    VStringArray keys;
    group.ListKeys(keys, section, String(u"."), String(u"0123456789"));
    std::vector<String> out;
    for (unsigned int i = 0; i < keys.GetCount(); ++i)
        out.push_back(*keys.Get(i));
    return out;
}

// Joins section and key again, so "Project.Client" and "0" give the group "Project.Client0.", in
// which fields go by their short names such as "ClientId".
VFormFieldGroup Entry(const VFormFieldGroup& group, const String& section, const String& key) {
    return group.GetSubGroup(section + key + u".");
}

// A money of the history's database: the amount of "Rate" (0 when absent) in the currency of
// "CurrencyId" (the base currency when absent).
bool SameDate(const VSQLDatum& a, const VSQLDatum& b) {
    return a.ValueDate() == b.ValueDate();
}

// One update of the project editor: the working project and what its sections collect.
class ProjectUpdate {
public:
    // The form is held by reference and has to outlive this object. The members are initialised in
    // the order of their declaration, so m_db has to stay declared before m_project, which is
    // built from it.
    ProjectUpdate(IAdminModuleHost& host, const VFormFieldGroup& form)
        : m_host(host), m_form(form), m_db(host.GetDatabase()), m_prefix(form.GetPrefix()),
          m_project(m_db) {}

    String Run();

private:
    // A lookup of a field that the business-error report may name.
    const VFormField& Look(const VFormFieldGroup& group, const String& name) {
        // Noted before the field is used, because a business object may refuse the value some
        // calls later and BusinessError then has only this name to report.
        m_lastField = name;
        return group.FindField(name);
    }
    const VFormField& Look(const VFormFieldGroup& group, const char16_t* name) {
        return Look(group, String(name));
    }
    [[noreturn]] void InvalidEntry(const String& name);
    // The datum of a present field; an invalid entry when it does not parse.
    bool Read(const VFormFieldGroup& group, const char16_t* name, VSQLDatum& datum);
    // The Id of a section entry; an invalid entry when it does not parse.
    VSQLDatum ReadId(const VFormFieldGroup& entry, const char16_t* name);

    void ReadScalars();
    void ReadMoney(const char16_t* amountField, const char16_t* currencyField, bool cost);
    void ReadRange(const char16_t* startField, const char16_t* endField, bool expenses);
    void ReadClients();
    void ReadDefaultRates();
    void ReadRoleRates();
    template <class Member, class Types>
    void ReadMemberBilling(const char16_t* section, const char16_t* idField);
    // With all set, for the section that covers everybody, kind 2 is taken as the project rate
    // instead of the user rate.
    template <class Types>
    void ReadBillingTypes(const VFormFieldGroup& entry, Types& types, bool all);
    // The rate entries of a role, user or department entry; an overlap names the role's
    // ".Rate.EffectiveDate" field, or for a user or department the date field of the entry.
    void ReadRates(const VFormFieldGroup& entry, VBLRateHistory& history, const String& path,
                   bool role);
    [[noreturn]] void RateError(const String& result, const String& field);
    template <class Set, class Make>
    void ReadTeam(const char16_t* section, const char16_t* idField, int type, Set set, Make make,
                  void (VBLProjectAssignmentSet::*store)(const Set&));
    void ReadTeamAll();
    template <class Set, class Make>
    void ReadList(const char16_t* section, const char16_t* idField, bool copyStops, Set set,
                  Make make, void (VBLProject::*store)(const Set&));

    String BusinessError(uint16_t code);

    IAdminModuleHost& m_host;
    const VFormFieldGroup& m_form;
    ISQLDatabase* m_db;
    String m_prefix;
    // The working copy: the sections change it in memory, and Run saves it once they have all
    // passed.
    VBLProject m_project;
    String m_lastField;
    // True while the sections are being applied and false from just before the save; BusinessError
    // uses it to decide whether m_lastField is to blame.
    bool m_reading = true;
    // Filled by the team sections and applied to the tasks after the project was saved. An entry
    // says that a member joined or left the team, not that it was merely posted.
    VBLTaskAssignmentChangeList m_teamChanges;
};

// Does not return: the throw unwinds to Run, which answers with the posted "errorpage" or, without
// one, the current page. Nothing has been saved at that point, since the sections run before the
// save.
void ProjectUpdate::InvalidEntry(const String& name) {
    m_host.SetVariable(String(u"_error"), String(u"Invalid entry in field."));
    m_host.SetVariable(String(u"_errorfield"), m_prefix + name);
    m_host.EchoPostedForm();
    const String* page = m_host.GetFormValue(u"errorpage");
    throw Answer{page ? *page : m_host.GetCurrentPage()};
}

// Has three results: an absent field returns false and leaves the datum untouched, a readable one
// returns true, and an unreadable one ends the update. Callers can therefore preset the datum with
// the value to keep.
bool ProjectUpdate::Read(const VFormFieldGroup& group, const char16_t* name, VSQLDatum& datum) {
    const VFormField& field = Look(group, name);
    if (!field.IsPresent())
        return false;
    if (!field.GetDatum(datum))
        InvalidEntry(String(name));
    return true;
}

VSQLDatum ProjectUpdate::ReadId(const VFormFieldGroup& entry, const char16_t* name) {
    VSQLDatum id = Datum(TYPE_REFERENCE);
    const VFormField& field = Look(entry, name);
    if (!field.GetDatum(id))
        InvalidEntry(String(name));
    return id;
}

// Without an amount field nothing changes, even if a currency was posted. An absent or null
// currency leaves the one that a new VBLMoney starts with.
void ProjectUpdate::ReadMoney(const char16_t* amountField, const char16_t* currencyField,
                              bool cost) {
    VSQLDatum amount = Datum(TYPE_MONEY);
    if (!Read(m_form, amountField, amount))
        return;
    VBLMoney money(m_db);
    VSQLDatum currency = Datum(TYPE_REFERENCE | SQL_NULLABLE);
    if (Read(m_form, currencyField, currency) && !currency.IsNull())
        money.SetCurrency(VBLCurrency(m_db, currency));
    money.SetAmount(amount);
    if (cost)
        m_project.SetEstimatedCost(money);
    else
        m_project.SetEstimatedExpenses(money);
}

void ProjectUpdate::ReadRange(const char16_t* startField, const char16_t* endField, bool expenses) {
    // With neither field posted the range stays as it is. With only one posted, the other side
    // keeps its present value, because both datums are preset from the project's range below.
    if (!m_form.HasField(String(startField)) && !m_form.HasField(String(endField)))
        return;
    VBLDateRange range =
        expenses ? m_project.GetExpenseEntryDateRange() : m_project.GetEntryDateRange();
    // An empty text is the open end of its side.
    VSQLDatum start = Datum(TYPE_DATE_MIN);
    VSQLDatum end = Datum(TYPE_DATE_MAX);
    start.Assign(range.GetStartDate());
    end.Assign(range.GetEndDate());
    Read(m_form, startField, start);
    Read(m_form, endField, end);
    // Both ends are set in one call. Moving January to February one end at a time would pass
    // through a range that starts on 1 February and ends on 31 January.
    range.SetStartDateAndEndDate(start, end);
    if (expenses)
        m_project.SetExpenseEntryDateRange(range);
    else
        m_project.SetEntryDateRange(range);
}

// The order matters: loading by Id replaces the whole working project, copying then fills it from
// the source, and only after that do the posted fields override what was loaded or copied. Absent
// fields leave their values alone.
void ProjectUpdate::ReadScalars() {
    {
        VSQLDatum id = Datum(TYPE_REFERENCE | SQL_NULLABLE);
        const VFormField& field = Look(m_form, u"Project.Id");
        // An Id that is absent, null or unreadable leaves the empty project from the constructor,
        // so the form then creates a new one.
        if (field.IsPresent() && field.GetDatum(id) && !id.IsNull())
            m_project = VBLProject(m_db, id);
    }
    {
        VSQLDatum id = Datum(TYPE_REFERENCE);
        const VFormField& field = Look(m_form, u"Project.Copy.Id");
        // The value "0" stands for no copy and is ruled out before the Id is read.
        if (field.IsPresent() && field.GetValue() != String(u"0") && field.GetDatum(id) &&
            !id.IsNull()) {
            VBLProject source(m_db, id);
            m_project.CopyFrom(source);
        }
    }
    {
        VSQLDatum id = Datum(TYPE_REFERENCE | SQL_NULLABLE);
        const VFormField& field = Look(m_form, u"Project.LoginUserId");
        if (field.IsPresent()) {
            // An unreadable user here clears the leader instead of raising an error. If
            // "Project.ProjectLeader.UserId" is posted as well, it is read further down and wins.
            if (!field.GetDatum(id))
                id.Null();
            m_project.SetProjectLeader(VBLUser(m_db, id));
        }
    }
    if (const VFormField& name = Look(m_form, u"Project.Name"); name.IsPresent())
        m_project.SetName(name.GetValue().Trim());
    if (const VFormField& code = Look(m_form, u"Project.Code"); code.IsPresent())
        m_project.SetCode(code.GetValue());
    if (const VFormField& text = Look(m_form, u"Project.Description"); text.IsPresent())
        m_project.SetDescription(text.GetValue());
    VSQLDatum flag = Datum(TYPE_BIT);
    if (Read(m_form, u"Project.TimeEntryAllowed", flag))
        m_project.SetTimeEntryAllowed(flag.ValueBit() != 0);
    VSQLDatum hours = Datum(TYPE_NUMERIC);
    if (Read(m_form, u"Project.EstimatedHours", hours))
        m_project.SetEstimatedHours(hours);
    ReadMoney(u"Project.EstimatedCost", u"Project.CostCurrencyId", true);
    ReadMoney(u"Project.EstimatedExpense", u"Project.ExpenseCurrencyId", false);
    ReadRange(u"Project.EntryStartDate", u"Project.EntryEndDate", false);
    ReadRange(u"Project.ExpenseEntryStartDate", u"Project.ExpenseEntryEndDate", true);
    // The datum is made anew before it is reused, so nothing of the flag read before carries over.
    flag = Datum(TYPE_BIT);
    if (Read(m_form, u"Project.ClosedStatus", flag))
        m_project.SetClosed(flag.ValueBit() != 0);
    VSQLDatum billable = Datum(TYPE_INT);
    // This setting is kept on the project's root task and not on the project itself.
    if (Read(m_form, u"Project.Billable", billable))
        m_project.GetRootTask().SetBillable(billable.ValueInt());
    flag = Datum(TYPE_BIT);
    if (Read(m_form, u"Project.ApprovalRequired", flag))
        m_project.SetApprovalRequired(flag.ValueBit() != 0);
    // The posted names run from Info1 to Info10 and the indexes from 0 to 9.
    for (unsigned int i = 0; i < 10; ++i) {
        const String name = u"Project.Info" + String(static_cast<int>(i + 1), 10);
        const VFormField& field = Look(m_form, name);
        if (!field.IsPresent())
            continue;
        // The clone brings the kind of value this field holds, which the parser needs. Parsing
        // into the clone keeps the project's own value unchanged when the text is refused.
        const std::unique_ptr<VBLUserDefinedFieldValue> value = m_project.GetInfoField(i).Clone();
        if (!ParseUserDefinedFieldValue(m_host.GetUserContext(), *value, field.GetValue()))
            InvalidEntry(name);
        m_project.SetInfoField(i, *value);
    }
    VSQLDatum user = Datum(TYPE_REFERENCE | SQL_NULLABLE);
    if (Read(m_form, u"Project.ProjectLeader.UserId", user))
        m_project.SetProjectLeader(VBLUser(m_db, user));
    user = Datum(TYPE_REFERENCE | SQL_NULLABLE);
    if (Read(m_form, u"Project.ClientApprover.UserId", user))
        m_project.SetClientUser(VBLUser(m_db, user));
}

// The posted clients replace the set as a whole, so the form has to send all that are to stay.
// Without any client entry the set is left alone; entries with nothing but blank clients empty it.
void ProjectUpdate::ReadClients() {
    const String section(u"Project.Client");
    const std::vector<String> keys = Keys(m_form, section);
    if (keys.empty())
        return;
    VBLProjectClientSet clients;
    bool given = false;
    for (const String& key : keys) {
        const VFormFieldGroup entry = Entry(m_form, section, key);
        VSQLDatum id = Datum(TYPE_REFERENCE | SQL_NULLABLE);
        if (!Look(entry, u"ClientId").GetDatum(id))
            InvalidEntry(String(u"ClientId"));
        VSQLDatum percentage = Datum(TYPE_NUMERIC);
        const VFormField& posted = Look(entry, u"BillingPercentage");
        // A missing, blank or unreadable share counts as 1.0, the whole amount, and is not
        // reported as an error.
        if (!posted.IsPresent() || posted.IsBlank() || !posted.GetDatum(percentage))
            percentage = 1.0;
        if (!id.IsNull()) {
            clients.Add(VBLProjectClient(m_db, id, percentage));
            given = true;
        }
    }
    m_project.SetClientSet(clients);
    // Without a client there is nothing to divide, so the allocation is reset and the posted
    // method is not read.
    if (!given) {
        m_project.SetClientBillingAllocationMethod(COST_ALLOCATION_NONE);
        return;
    }
    int method = 0;
    if (Look(m_form, u"Project.ClientBillingAllocationMethod").GetInt(method))
        m_project.SetClientBillingAllocationMethod(method);
}

// Takes what ApplyPostedRateEntry returned, either "dateoverlap" or the name of a field that could
// not be read. The three values copied first are set for both cases; a field name then goes on to
// InvalidEntry, and only an overlap uses the field passed in.
void ProjectUpdate::RateError(const String& result, const String& field) {
    for (const char16_t* name : {u"default", u"edit", u"OldEffectiveDate"})
        if (const String* posted = m_host.GetFormValue(name))
            m_host.SetVariable(String(name), *posted);
    if (result != String(u"dateoverlap"))
        InvalidEntry(result);
    m_host.SetVariable(String(u"_errorfield"), m_prefix + field);
    m_host.SetVariable(String(u"_error"), String(u"Rate already exists for this date"));
    m_host.EchoPostedForm();
    const String* page = m_host.GetFormValue(u"errorpage");
    throw Answer{page ? *page : m_host.GetCurrentPage()};
}

void ProjectUpdate::ReadRates(const VFormFieldGroup& entry, VBLRateHistory& history,
                              const String& path, bool role) {
    const String section(u"Rate");
    // The entries are applied one after another to the same history, so each one is checked
    // against the changes of those before it.
    for (const String& key : Keys(entry, section)) {
        const String result = ApplyPostedRateEntry(history, Entry(entry, section, key));
        if (result.IsEmpty())
            continue;
        // A field that does not parse is named as the other sections name it; an overlap of a
        // user's or department's entry names that entry's date, as the page shows it there.
        if (!role && result != String(u"dateoverlap"))
            InvalidEntry(result);
        // For a role the path "Project.Billing.RoleRate0" gives
        // "Project.Billing.RoleRate0.Rate.EffectiveDate". For a user "Project.Billing.Users0" with
        // rate key "1" gives "Project.Billing.Users0.Rate1.EffectiveDate".
        RateError(result,
                  role ? path + u".Rate.EffectiveDate" : path + u".Rate" + key + u".EffectiveDate");
    }
}

// Works on a local history and hands it back after the last entry; an error throws before that, so
// the project does not receive a half-changed history.
void ProjectUpdate::ReadDefaultRates() {
    const String section(u"Project.Billing.DefaultRate");
    const std::vector<String> keys = Keys(m_form, section);
    if (keys.empty())
        return;
    VBLBilling& billing = m_project.GetBilling();
    VBLRateHistory history = billing.GetProjectHistoricalRateSet();
    for (const String& key : keys) {
        const VFormFieldGroup entry = Entry(m_form, section, key);
        const String result = ApplyPostedRateEntry(history, entry);
        if (!result.IsEmpty())
            RateError(result, section + key + u".EffectiveDate");
    }
    billing.SetProjectHistoricalRateSet(history);
}

// Each entry names one role and carries its own numbered rates, so the history is fetched and
// stored once per entry.
void ProjectUpdate::ReadRoleRates() {
    const String section(u"Project.Billing.RoleRate");
    for (const String& key : Keys(m_form, section)) {
        const VFormFieldGroup entry = Entry(m_form, section, key);
        const VBLRole role(m_db, ReadId(entry, u"RoleId"));
        VBLBilling& billing = m_project.GetBilling();
        VBLRateHistory history = billing.GetRoleHistoricalRateSet(role);
        ReadRates(entry, history, section + key, true);
        billing.SetRoleHistoricalRateSet(role, history);
    }
}

// The function of each entry decides: "empty" clears the set, "add" only adds, "remove" only
// removes, and any other text removes the element and adds it again.
template <class Types>
void ProjectUpdate::ReadBillingTypes(const VFormFieldGroup& entry, Types& types, bool all) {
    const String section(u"BillingType");
    for (const String& key : Keys(entry, section)) {
        const VFormFieldGroup type = Entry(entry, section, key);
        const String function = Look(type, u"function").GetValue();
        if (Is(function, u"empty")) {
            types.RemoveAll();
            continue;
        }
        int kind = 0;
        if (!Look(type, u"BillingType").GetInt(kind))
            InvalidEntry(String(u"BillingType"));
        // The project rate is the default for every kind not handled below; kind 3 also needs the
        // role it belongs to.
        VBLBillingType element = VBLBillingTypeProjectRate(m_db);
        if (kind == 3)
            element = VBLBillingTypeRoleRate(VBLRole(m_db, ReadId(type, u"RoleId")));
        else if (kind == 2 && !all)
            element = VBLBillingTypeUserRate(m_db);
        if (!Is(function, u"add"))
            types.RemoveObject(element);
        if (!Is(function, u"remove"))
            types.AddObject(element);
    }
}

// One body serves users and departments; the compile-time branches only pick the matching getters
// and setters of the billing object.
template <class Member, class Types>
void ProjectUpdate::ReadMemberBilling(const char16_t* sectionName, const char16_t* idField) {
    const String section(sectionName);
    for (const String& key : Keys(m_form, section)) {
        const VFormFieldGroup entry = Entry(m_form, section, key);
        const Member member(m_db, ReadId(entry, idField));
        VBLBilling& billing = m_project.GetBilling();
        // Billing types and rates are guarded separately, so an entry that posts only one of them
        // does not write the other back.
        if (!Keys(entry, String(u"BillingType")).empty()) {
            Types types(member);
            if constexpr (std::is_same_v<Member, VBLUser>)
                types = billing.GetUserBillingTypeSet(member);
            else
                types = billing.GetDepartmentBillingTypeSet(member);
            ReadBillingTypes(entry, types, false);
            if constexpr (std::is_same_v<Member, VBLUser>)
                billing.SetUserBillingTypeSet(types);
            else
                billing.SetDepartmentBillingTypeSet(types);
        }
        if (!Keys(entry, String(u"Rate")).empty()) {
            VBLRateHistory history(m_db);
            if constexpr (std::is_same_v<Member, VBLUser>)
                history = billing.GetUserHistoricalRateSet(member);
            else
                history = billing.GetDepartmentHistoricalRateSet(member);
            ReadRates(entry, history, section + key, false);
            if constexpr (std::is_same_v<Member, VBLUser>)
                billing.SetUserHistoricalRateSet(member, history);
            else
                billing.SetDepartmentHistoricalRateSet(member, history);
        }
    }
}

// Applies the entries to set, which comes in as the present members and is a copy of its own, and
// stores the result through the given setter. The assignment set is written back to the project at
// the end, so the next team section starts from this one's result.
template <class Set, class Make>
void ProjectUpdate::ReadTeam(const char16_t* sectionName, const char16_t* idField, int type,
                             Set set, Make make,
                             void (VBLProjectAssignmentSet::*store)(const Set&)) {
    const String section(sectionName);
    const std::vector<String> keys = Keys(m_form, section);
    if (keys.empty())
        return;
    VBLProjectAssignmentSet team = m_project.GetAssignmentSet();
    // The snapshot tells real changes from repeated posts. With members 3 and 5, an "empty"
    // followed by an "add" of 5 records only the removal of 3, since 5 was there before.
    Set before = set;
    for (const String& key : keys) {
        const VFormFieldGroup entry = Entry(m_form, section, key);
        const String function = Look(entry, u"function").GetValue();
        if (Is(function, u"empty")) {
            set.RemoveAll();
            continue;
        }
        VSQLDatum id = Datum(TYPE_REFERENCE);
        // A member Id that is no number is no form of this page: the update ends unsaved.
        if (!Look(entry, idField).GetDatum(id))
            throw Answer{String()};
        const auto element = make(id);
        if (!Is(function, u"add"))
            set.Remove(element);
        if (!Is(function, u"remove")) {
            set.Add(element);
            if (!before.Contains(element))
                m_teamChanges.push_back({VBLTaskAssignmentChange::ALLOW, type, element.GetId()});
        }
    }
    // Departures are looked for after the loop, because a member removed by one entry may be added
    // again by a later one.
    for (unsigned int i = 0; i < before.GetCount(); ++i)
        if (!set.Contains(before.GetObject(i)))
            m_teamChanges.push_back(
                {VBLTaskAssignmentChange::REMOVE, type, before.GetObject(i).GetId()});
    (team.*store)(set);
    m_project.SetAssignmentSet(team);
}

void ProjectUpdate::ReadTeamAll() {
    const String section(u"Project.Team.All");
    const std::vector<String> keys = Keys(m_form, section);
    if (keys.empty())
        return;
    VBLProjectAssignmentSet team = m_project.GetAssignmentSet();
    VBLAllAssignmentSet set = team.GetAllAssignmentSet();
    // This set has only one possible member, everybody, so a flag does the work of the snapshot in
    // ReadTeam.
    const bool before = set.GetCount() > 0;
    const VBLAllAssignment everybody(m_db);
    for (const String& key : keys) {
        const String function = Look(Entry(m_form, section, key), u"function").GetValue();
        if (!Is(function, u"add"))
            set.Remove(everybody);
        if (!Is(function, u"remove")) {
            set.Add(everybody);
            if (!before)
                m_teamChanges.push_back(
                    {VBLTaskAssignmentChange::ALLOW, ASSIGN_ALL, everybody.GetId()});
        }
    }
    if (before && set.GetCount() == 0)
        m_teamChanges.push_back({VBLTaskAssignmentChange::REMOVE, ASSIGN_ALL, everybody.GetId()});
    team.SetAllAssignmentSet(set);
    m_project.SetAssignmentSet(team);
}

// Works like ReadTeam for roles, expense types and activities, but records no changes for the
// tasks. With copyStops, an entry with the function "copy" ends the walk; the set as changed up to
// there is still stored.
template <class Set, class Make>
void ProjectUpdate::ReadList(const char16_t* sectionName, const char16_t* idField, bool copyStops,
                             Set set, Make make, void (VBLProject::*store)(const Set&)) {
    const String section(sectionName);
    const std::vector<String> keys = Keys(m_form, section);
    if (keys.empty())
        return;
    for (const String& key : keys) {
        const VFormFieldGroup entry = Entry(m_form, section, key);
        const String function = Look(entry, u"function").GetValue();
        if (copyStops && Is(function, u"copy"))
            break;
        if (Is(function, u"empty")) {
            set.RemoveAll();
            continue;
        }
        const auto element = make(ReadId(entry, idField));
        if (!Is(function, u"add"))
            set.RemoveObject(element);
        if (!Is(function, u"remove"))
            set.AddObject(element);
    }
    (m_project.*store)(set);
}

// Turns the code of a business refusal into a message and the page to show. Codes without a case
// of their own are reported as "Error".
String ProjectUpdate::BusinessError(uint16_t code) {
    const char16_t* message = u"Error";
    switch (code) {
    case 601:
        message = u"Name cannot be duplicated.";
        break;
    case 603:
        message = u"Field cannot be empty.";
        break;
    case 604:
        message = u"End Date cannot be earlier than Start Date.";
        break;
    case 638:
        message = u"Value less than minimum.";
        break;
    case 639:
        message = u"Value greater than maximum.";
        break;
    default:
        break;
    }
    // During the sections the last field looked up is the likely cause. During the save that name
    // means nothing any more, so a field is marked only for code 601, the duplicate name.
    if (m_reading)
        m_host.SetVariable(String(u"_errorfield"), m_prefix + m_lastField);
    else if (code == 601)
        m_host.SetVariable(String(u"_errorfield"), m_prefix + u"Project.Name");
    m_host.SetVariable(String(u"_error"), String(message));
    m_host.EchoPostedForm();
    const String page = VAdminModule::PostedText(m_host, u"errorpage").Trim();
    return page.IsEmpty() ? m_host.GetCurrentPage() : page;
}

// Runs all sections first, then saves. Only an Answer and a soft business refusal are turned into
// pages here; other exceptions pass to the caller.
String ProjectUpdate::Run() {
    try {
        ReadScalars();
        ReadClients();
        ReadDefaultRates();
        ReadRoleRates();
        ReadMemberBilling<VBLUser, VBLUserBillingTypeSet>(u"Project.Billing.Users", u"UserId");
        ReadMemberBilling<VBLDepartment, VBLDepartmentBillingTypeSet>(
            u"Project.Billing.Departments", u"DepartmentId");
        {
            const String section(u"Project.Billing.All");
            for (const String& key : Keys(m_form, section)) {
                const VFormFieldGroup entry = Entry(m_form, section, key);
                // Entries that carry no billing types are skipped, so the set for everybody is not
                // written back without need.
                if (Keys(entry, String(u"BillingType")).empty())
                    continue;
                VBLBillingTypeSet types = m_project.GetBilling().GetAllBillingTypeSet();
                ReadBillingTypes(entry, types, true);
                m_project.GetBilling().SetAllBillingTypeSet(types);
            }
        }
        ReadTeam(
            u"Project.Team.Departments", u"DepartmentId", ASSIGN_DEPARTMENT,
            m_project.GetAssignmentSet().GetDepartmentAssignmentSet(),
            [this](const VSQLDatum& id) { return VBLDepartmentAssignment(VBLUnit(m_db, id)); },
            &VBLProjectAssignmentSet::SetDepartmentAssignmentSet);
        ReadTeam(
            u"Project.Team.Users", u"UserId", ASSIGN_USER,
            m_project.GetAssignmentSet().GetUserAssignmentSet(),
            [this](const VSQLDatum& id) { return VBLUserAssignment(VBLUser(m_db, id)); },
            &VBLProjectAssignmentSet::SetUserAssignmentSet);
        ReadTeamAll();
        ReadList(
            u"Project.Roles", u"RoleId", true, m_project.GetRoleSet(),
            [this](const VSQLDatum& id) { return VBLRole(m_db, id); }, &VBLProject::SetRoleSet);
        ReadList(
            u"Project.ExpenseType", u"ExpenseTypeId", false, m_project.GetExpenseTypeSet(),
            [this](const VSQLDatum& id) { return VBLProjectExpenseType(m_db, id); },
            &VBLProject::SetExpenseTypeSet);
        ReadList(
            u"Project.Activity", u"ActivityId", false, m_project.GetActivitySet(),
            [this](const VSQLDatum& id) { return VBLActivity(m_db, id); },
            &VBLProject::SetActivitySet);

        // Tasks are touched only when the team has changed or the form asks for it with
        // "SetTaskAssignments"; otherwise only the project is saved.
        bool assign = !m_teamChanges.empty();
        {
            uint8_t wanted = 0;
            const VFormField& field = m_form.FindField(String(u"SetTaskAssignments"));
            if (field.IsPresent() && field.GetBool(wanted) && wanted)
                assign = true;
        }

        // From here on a refusal comes from saving and no longer from a posted field.
        m_reading = false;
        const VFormField& copy = m_form.FindField(String(u"Project.Copy.Id"));
        const bool copied = copy.IsPresent() && copy.GetValue() != String(u"0");
        {
            // The project and its task assignments are stored together: an exception before Commit
            // leaves the block without committing either.
            VSQLTransaction save(m_db);
            m_project.Save();
            // A copied project is saved a second time, after the posted name was set again, so
            // that the posted name has the last word.
            if (copied) {
                const VFormField& name = m_form.FindField(String(u"Project.Name"));
                if (name.IsPresent())
                    m_project.SetName(name.GetValue().Trim());
                m_project.Save();
            }
            if (assign) {
                VBLTask root(m_project.GetRootTask());
                // The team changes go down to all tasks first and the assignments posted for
                // single tasks follow, so the latter work on the updated tree. SaveAll then stores
                // the result of both.
                if (!m_teamChanges.empty())
                    root.ApplyAssignmentChangesToSubtree(m_teamChanges, true);
                VTaskAssignments::SetTaskAssignmentsFromForm(m_form, root, true);
                root.SaveAll();
            }
            save.Commit();
        }
        // Runs after the commit, so a failure here does not undo the saved project.
        m_project.UpdateRollUp();
        // The Id is passed to the page after the save, when a new project has one too.
        m_host.SetVariable(m_prefix + u"Project.Id", String(m_project.GetId().Format()));
        // Without "addmore" the answer is an empty page. With it, the value is handed on and the
        // page named by "morepage" follows.
        const String* more = m_host.GetFormValue(u"addmore");
        if (!more)
            return String();
        m_host.EchoFields(u".");
        m_host.SetVariable(String(u"addmore"), *more);
        return VAdminModule::PostedText(m_host, u"morepage");
    } catch (const Answer& answer) {
        return answer.page;
    } catch (const VBLObjectSoftException& refusal) {
        return BusinessError(refusal.GetCode());
    }
}

// One team member's assignment set, denied or removed on each task of the list.
String UpdateAssignmentsByTeamMember(IAdminModuleHost& host, const VFormFieldGroup& form) {
    ISQLDatabase* database = host.GetDatabase();
    char16_t kind = 0;
    if (const VFormField& type = form.FindField(String(u"TeamMemberType"));
        type.IsPresent() && !type.GetValue().IsEmpty()) {
        // Only the first letter counts, in either case, so "Department" and "d" mean the same. Any
        // other letter leaves kind at 0 and is refused below.
        const char16_t first = type.GetValue().GetView().front();
        if (first == u'A' || first == u'a')
            kind = u'A';
        else if (first == u'D' || first == u'd')
            kind = u'D';
        else if (first == u'U' || first == u'u')
            kind = u'U';
    }
    VSQLDatum memberId = Datum(TYPE_REFERENCE | SQL_NULLABLE);
    if (const VFormField& id = form.FindField(String(u"TeamMemberId")); id.IsPresent())
        if (!id.GetDatum(memberId))
            memberId.Null();
    // The Id is required for kind A as well, although only the department and user branches use
    // it.
    if (!kind || memberId.IsNull())
        VAdminModule::Refuse(String(u"Invalid Team Member"));

    const String section(u"AssignmentChangeTaskId");
    // The number in the field name is the Id of the task and not a running index:
    // "AssignmentChangeTaskId42.AllowDeny" concerns task 42.
    for (const String& key : Keys(form, section)) {
        int state = 0;
        // The value -1 takes the member's assignment off the task, while 0 and 1 are stored as its
        // state. Anything else, or no number, is refused before the task is loaded.
        if (!Entry(form, section, key).FindField(String(u"AllowDeny")).GetInt(state) ||
            state < -1 || state > 1)
            VAdminModule::Refuse(String(u"Invalid Assignment State"));
        VSQLDatum taskId = Datum(TYPE_REFERENCE);
        taskId.FromText(key.GetText());
        VBLTask task(database, taskId);
        VBLTaskAssignmentSet set(database);
        task.GetUserAssignments(set);
        if (kind == u'A') {
            if (state < 0)
                set.RemoveAllAssignment(VBLAllAssignment(database));
            else
                set.SetAllAssignmentState(VBLAllAssignment(database), state);
        } else if (kind == u'D') {
            const VBLDepartmentAssignment member{VBLUnit(database, memberId)};
            if (state < 0)
                set.RemoveDepartmentAssignment(member);
            else
                set.SetDepartmentAssignmentState(member, state);
        } else {
            const VBLUserAssignment member{VBLUser(database, memberId)};
            if (state < 0)
                set.RemoveUserAssignment(member);
            else
                set.SetUserAssignmentState(member, state);
        }
        // The set is a separate object filled from the task, so it has to be handed back before
        // the task is saved.
        task.SetUserAssignments(set);
        task.SaveAll();
    }
    return String();
}

// The projects of the posted list are deleted from Project only, whatever table is posted; the
// assignments of their tasks are logged as withdrawn first while that notification is on.
String DeleteProjects(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    // Covers both the log of the withdrawn assignments and the deletion, so that one is not kept
    // without the other.
    VSQLTransaction action(database);
    if (VBLEmailNotificationTemplate::IsOn(database, 20)) {
        const String* list = host.GetFormValue(u"deletelist");
        if (!list)
            VAdminModule::Refuse(String(u"List of records to delete not specified."));
        // Has to run before the deletion, while the assignments of the projects can still be read.
        VBLProject::RecordAssignmentRemovals(
            database,
            VRecordEditing::DeleteListIds(*database, u"Project", *list, *host.GetUserContext()));
    }
    host.DeleteRecords(u"Project");
    action.Commit();
    return String();
}

} // namespace

// Returns an empty text on success, the name of a field that could not be read, or "dateoverlap"
// when the date is taken. Apart from "empty", which clears the history at once, all fields are
// read before the history is touched, so a reading error leaves it unchanged.
String ApplyPostedRateEntry(VBLRateHistory& history, const VFormFieldGroup& entry) {
    const String function = entry.FindField(String(u"function")).GetValue();
    if (Is(function, u"empty")) {
        history.RemoveAll();
        return String();
    }
    const String rateFunction = entry.FindField(String(u"ratefunction")).GetValue();
    ISQLDatabase* database = history.GetDatabase();
    VBLMoney rate(database);
    if (const VFormField& amount = entry.FindField(String(u"Rate")); amount.IsPresent()) {
        VSQLDatum value = Datum(TYPE_MONEY);
        if (!amount.GetDatum(value))
            return String(u"Rate");
        rate.SetAmount(value);
    }
    // An absent old date stands for the earliest date, which is also the default of the new date
    // below.
    VSQLDatum oldDate = Datum(TYPE_DATE_MIN);
    if (const VFormField& old = entry.FindField(String(u"oldEffectiveDate")); old.IsPresent())
        if (!old.GetDatum(oldDate))
            return String(u"oldEffectiveDate");
    VSQLDatum date = Datum(TYPE_DATE_MIN);
    {
        const VFormField& effective = entry.FindField(String(u"EffectiveDate"));
        // The rate functions need a date, so an empty one is reported as a faulty field. For the
        // plain functions an absent date means the earliest date.
        if (!rateFunction.IsEmpty() && effective.GetValue().IsEmpty())
            return effective.GetName();
        if (effective.IsPresent() && !effective.GetDatum(date))
            return String(u"EffectiveDate");
    }
    if (const VFormField& currency = entry.FindField(String(u"CurrencyId")); currency.IsPresent()) {
        VSQLDatum id = Datum(TYPE_REFERENCE);
        if (!currency.GetDatum(id))
            return String(u"CurrencyId");
        rate.SetCurrency(VBLCurrency(database, id));
    }
    VBLRateEntry posted(rate, date);
    if (const VFormField& text = entry.FindField(String(u"Description")); text.IsPresent())
        posted.SetDescription(text.GetValue());

    // The entry in effect on a date, moved to another date with the posted rate.
    const auto moved = [&](const VSQLDatum& from) {
        // Only the description is taken over from the former entry; rate and date come from the
        // form. The entry has to be read before it is removed, which is why the callers make the
        // copy first.
        VBLRateEntry entryThen = history.GetAt(history.GetHistoricalObject(from));
        VBLRateEntry result(rate, date);
        result.SetDescription(entryThen.GetDescription());
        return result;
    };
    // The plain function is looked at before the rate function, so a form that posts "add" or
    // "remove" never reaches the rate branches.
    if (Is(function, u"add")) {
        history.AddHistoricalObject(posted);
    } else if (Is(function, u"remove")) {
        history.RemoveHistoricalObject(date);
    } else if (Is(rateFunction, u"addrate")) {
        const VBLRateEntry current = history.GetAt(history.GetHistoricalObject(date));
        // With an entry from 1 January, adding one for 1 March finds the January entry in effect,
        // and since the dates differ, it is accepted. Adding for 1 January is an overlap. The
        // earliest date is exempt, so the opening entry can be replaced.
        if (SameDate(current.GetEffectiveDate(), date) && !SameDate(date, VSQLDatum::MinDate()))
            return String(u"dateoverlap");
        const VBLRateEntry copy = moved(date);
        history.RemoveHistoricalObject(date);
        history.AddHistoricalObject(copy);
    } else if (Is(rateFunction, u"editrate")) {
        // Keeping the date is not a clash with the entry itself; moving to a date that another
        // entry already holds is.
        if (!SameDate(date, oldDate) && history.ContainsEffectiveDate(date))
            return String(u"dateoverlap");
        const VBLRateEntry copy = moved(oldDate);
        history.RemoveHistoricalObject(oldDate);
        history.RemoveHistoricalObject(date);
        history.AddHistoricalObject(copy);
    } else if (Is(rateFunction, u"removerate")) {
        // The posted date may be any day on which the rate applies: with an entry from 1 January,
        // 15 January removes that entry.
        const VBLRateEntry current = history.GetAt(history.GetHistoricalObject(date));
        history.RemoveHistoricalObject(current.GetEffectiveDate());
    } else {
        // Without a known function the posted entry takes the place of the one on its date.
        history.RemoveHistoricalObject(date);
        history.AddHistoricalObject(posted);
    }
    return String();
}

// Dispatches on the posted "function", compared without regard to case. A missing or unknown
// function changes nothing and returns an empty page, and "donothing" only echoes the form. The
// field group is a local that the update refers to, so the update has to finish within this call.
String UpdateProject(IAdminModuleHost& host) {
    const String prefix = host.GetModulePrefix();
    VUserContext* session = host.GetUserContext();
    const VFormFieldGroup form = session ? VFormFieldGroup(session, host.GetForm(), prefix)
                                         : VFormFieldGroup(host.GetForm(), prefix);
    const VFormField& function = form.FindField(String(u"function"));
    if (!function.IsPresent())
        return String();
    const String operation = function.GetValue();
    if (Is(operation, u"update"))
        return ProjectUpdate(host, form).Run();
    if (Is(operation, u"UpdateAssignmentsByTeamMember"))
        return UpdateAssignmentsByTeamMember(host, form);
    if (Is(operation, u"delete"))
        return DeleteProjects(host);
    if (Is(operation, u"donothing"))
        host.EchoPostedForm();
    return String();
}

} // namespace VProjectEditor
