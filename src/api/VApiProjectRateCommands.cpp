// The historical project rate commands of the XML API: the rate histories a project bills at,
// its own and the ones it gives each project role, user and department. A change sets one
// entry of one history (ApplyHistoricalRate) and saves the project; a query lists the stored
// entries of a view, one element each.
#include "api/ApiElementReaders.h"
#include "api/ApiHistoricalRates.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiValueWriters.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/money/VBLCurrency.h"
#include "business/organisation/VBLDepartment.h"
#include "business/people/VBLUser.h"
#include "business/projects/VBLBilling.h"
#include "business/projects/VBLProject.h"
#include "business/projects/VBLRole.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

// One member of the family: whose history it is, how a command names it and how the project's
// billing keeps it.
struct ProjectRateMember {
    // The command's element of the member and its reader; none for the project's own rate.
    const char16_t* reference;
    // Null exactly when reference is null; ModifyProjectRate and QueryProjectRates use it only
    // after testing reference.
    VApiValueReader reader;
    // The answer element, and the member's element and view column in it.
    const char16_t* element;
    // Null for the project's own rate, where the answer is written with a null member id beside
    // it.
    const char16_t* idElement;
    const char16_t* view;
    // Must be null or set together with reference: the query tests reference before it adds the
    // search field, but tests this column before it reads a row's member id.
    const char16_t* column;
    // Returns the history by value, so a change to the result reaches the billing only through
    // set. Both are plain function pointers, which is why the lambdas in the tables below capture
    // nothing and take the database and id as arguments.
    VBLRateHistory (*get)(VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id);
    void (*set)(VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id,
                const VBLRateHistory& history);
};

namespace {

// The member without a reference: its callbacks ignore the database and id, so the null id that
// ModifyProjectRate passes them is harmless.
const ProjectRateMember PROJECT_RATE_MEMBER = {
    nullptr,
    nullptr,
    u"HistoricalProjectRate",
    nullptr,
    u"XMLAPI_HistProjectRate",
    nullptr,
    [](VBLBilling& billing, ISQLDatabase*, const VSQLDatum&) {
        return billing.GetProjectHistoricalRateSet();
    },
    [](VBLBilling& billing, ISQLDatabase*, const VSQLDatum&, const VBLRateHistory& history) {
        billing.SetProjectHistoricalRateSet(history);
    }};

const ProjectRateMember ROLE_RATE_MEMBER = {
    u"ProjectRoleRef",
    &ReadProjectRoleRef,
    u"HistoricalProjectProjectRoleRate",
    u"ProjectRoleId",
    u"XMLAPI_HistPrjPrjRoleRate",
    u"ProjectRoleId",
    [](VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id) {
        return billing.GetRoleHistoricalRateSet(VBLRole(database, id));
    },
    [](VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id,
       const VBLRateHistory& history) {
        billing.SetRoleHistoricalRateSet(VBLRole(database, id), history);
    }};

// QueryProjectRates recognises this member by its address, so it must be passed on by reference; a
// copy with equal fields would lose the limit on whose rates are read.
const ProjectRateMember USER_RATE_MEMBER = {
    u"UserRef",
    &ReadUserRef,
    u"HistoricalProjectUserRate",
    u"UserId",
    u"XMLAPI_HistPrjUserRate",
    u"UserId",
    [](VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id) {
        return billing.GetUserHistoricalRateSet(VBLUser(database, id));
    },
    [](VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id,
       const VBLRateHistory& history) {
        billing.SetUserHistoricalRateSet(VBLUser(database, id), history);
    }};

const ProjectRateMember DEPARTMENT_RATE_MEMBER = {
    u"DepartmentRef",
    &ReadIdRef,
    u"HistoricalProjectDepartmentRate",
    u"DepartmentId",
    u"XMLAPI_HistPrjDeptRate",
    u"DepartmentId",
    [](VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id) {
        return billing.GetDepartmentHistoricalRateSet(VBLDepartment(database, id));
    },
    [](VBLBilling& billing, ISQLDatabase* database, const VSQLDatum& id,
       const VBLRateHistory& history) {
        billing.SetDepartmentHistoricalRateSet(VBLDepartment(database, id), history);
    }};

} // namespace

// Changes one entry by a round trip: loads the project, takes the member's history out of its
// billing, applies the command to that copy, puts it back and saves. The member table supplies
// everything that differs between the four commands.
void VApiHandler::ModifyProjectRate(VXmlCallbackDocument& command,
                                    const ProjectRateMember& member) {
    ISQLDatabase* database = m_request.database;
    const VApiContextRef context = GetContextRef();
    command.EnterElement();
    const VSQLDatum projectId =
        ReadRequiredReference(context, command, u"ProjectRef", &ReadProjectRef);
    VBLProject project(database, projectId);
    // Stays null for the project's own rate.
    VSQLDatum memberId = VSQLReference(SQL_NULLABLE);
    // The history and entry are declared outside the lambda because the answer is built from them
    // after the save; these first values are placeholders that the lambda overwrites.
    VBLRateHistory history(database);
    VBLRateEntry entry(VBLMoney(database), VSQLDatum::MinDate());
    RunTranslated([&] {
        project.LoadProject();
        // Needs the loaded project, and stands before the member is read and the billing touched,
        // so a refusal leaves both alone.
        CheckObjectPermission(String(u"EditAllProjectRates"), *this, String(u"EditProjectRates"),
                              project, true);
        if (member.reference != nullptr)
            memberId = ReadRequiredReference(context, command, member.reference, member.reader);
        // Must stay a reference: set has to change the billing that belongs to the project, since
        // that is what Save is called on.
        VBLBilling& billing = project.GetBilling();
        history = member.get(billing, database, memberId);
        entry = ApplyHistoricalRate(command, context, history);
        // Without this step the new entry would exist only in the local history and Save would
        // miss it.
        member.set(billing, database, memberId, history);
        project.Save();
    });
    // An entry carries just its rate and start date, so its end is worked out from the whole
    // changed history, where the entry is found again by that date.
    const VSQLDatum until =
        EffectiveUntil(history, history.GetHistoricalObject(entry.GetEffectiveDate()));
    // Written only once the save has returned, so an exception on the way leaves no success status
    // in the output.
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteHistoricalProjectMemberRate(*m_output, member.element, project.GetId(), member.idElement,
                                     memberId, entry, until);
}

// Maps the command's search paths to the view's columns, then writes one element for each row.
void VApiHandler::QueryProjectRates(VXmlCallbackDocument& command,
                                    const ProjectRateMember& member) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"ProjectId", TYPE_REFERENCE, &ReadProjectRef, u"ProjectRef");
    if (member.reference != nullptr)
        fields.Add(member.column, TYPE_REFERENCE, member.reader, member.reference);
    // Only the reference fields bring a reader; the amount and the dates pass null.
    fields.Add(u"HistRate_Rate_CurrencyId", TYPE_REFERENCE, &ReadCurrencyRef,
               u"HistoricalRate.Rate.CurrencyRef");
    fields.Add(u"HistRate_Rate_Amount", TYPE_MONEY, nullptr, u"HistoricalRate.Rate.Amount");
    fields.Add(u"HistRate_EffDate", TYPE_DATE_MIN, nullptr, u"HistoricalRate.EffectiveDate");
    fields.Add(u"HistRate_EffUntilDate", TYPE_DATE_MAX, nullptr,
               u"HistoricalRate.EffectiveUntilDate");
    // A person's own rates on the projects are theirs to read; everybody's are the
    // administrators'.
    const VSQLQuery scope =
        &member == &USER_RATE_MEMBER ? ReadableUsers(member.column, false) : VSQLQuery();
    // For user rates the scope limits UserId to the session's own user, as the false leaves out
    // supervised and approved people. User 7 without an administration right gets only rows with
    // UserId 7; a holder of one gets an empty scope, which adds no condition.
    RunObjectQuery(
        command, fields, member.view, nullptr, nullptr,
        [&](const Row& row) {
            const VBLMoney rate(VBLCurrency(database, row.GetField(u"HistRate_Rate_CurrencyId")),
                                row.GetField(u"HistRate_Rate_Amount"));
            // The project's own view has no member column to read, so the writer gets a null
            // reference, as it does after a change.
            const VSQLDatum memberId = member.column != nullptr ? row.GetField(member.column)
                                                                : VSQLReference(SQL_NULLABLE);
            // The same writer as in ModifyProjectRate keeps both answers alike, but here the end
            // date comes from the view instead of being computed from a history.
            WriteHistoricalProjectMemberRate(*m_output, member.element, row.GetField(u"ProjectId"),
                                             member.idElement, memberId,
                                             VBLRateEntry(rate, row.GetField(u"HistRate_EffDate")),
                                             row.GetField(u"HistRate_EffUntilDate"));
        },
        scope);
}

// The command names just the project, because this member has no reference to read.
void VApiHandler::HistoricalProjectRateMod(VXmlCallbackDocument& command) {
    ModifyProjectRate(command, PROJECT_RATE_MEMBER);
}

void VApiHandler::HistoricalProjectProjectRoleRateMod(VXmlCallbackDocument& command) {
    ModifyProjectRate(command, ROLE_RATE_MEMBER);
}

void VApiHandler::HistoricalProjectUserRateMod(VXmlCallbackDocument& command) {
    ModifyProjectRate(command, USER_RATE_MEMBER);
}

void VApiHandler::HistoricalProjectDepartmentRateMod(VXmlCallbackDocument& command) {
    ModifyProjectRate(command, DEPARTMENT_RATE_MEMBER);
}

void VApiHandler::HistoricalProjectRateQuery(VXmlCallbackDocument& command) {
    QueryProjectRates(command, PROJECT_RATE_MEMBER);
}

void VApiHandler::HistoricalProjectProjectRoleRateQuery(VXmlCallbackDocument& command) {
    QueryProjectRates(command, ROLE_RATE_MEMBER);
}

// The one query of the four that narrows its rows to the session's user.
void VApiHandler::HistoricalProjectUserRateQuery(VXmlCallbackDocument& command) {
    QueryProjectRates(command, USER_RATE_MEMBER);
}

void VApiHandler::HistoricalProjectDepartmentRateQuery(VXmlCallbackDocument& command) {
    QueryProjectRates(command, DEPARTMENT_RATE_MEMBER);
}
