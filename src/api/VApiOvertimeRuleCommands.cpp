// The XML API's overtime rule commands: the rules read, and the users' dated assignments of
// rules read, added, moved and removed. An assignment is named by its user, its rule and its
// start date; an empty date in a request is the open bound. Changing assignments needs the
// right of the user pages that set them (or "GeneralImport"), as those pages do.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/people/VBLUser.h"
#include "business/rules/VBLOvertimeRule.h"
#include "data/VSQLRowSet.h"
#include "data/VXmlOutput.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

constexpr const char16_t* assignmentRight = u"AdminMenu";

const char16_t* const templateNames[] = {nullptr,
                                         u"California",
                                         u"SingleCondition",
                                         u"BiconditionalOrBoth",
                                         u"BiconditionalOrGreaterNumber",
                                         u"BiconditionalAnd"};

void WriteOvertimeRule(VXmlOutput& output, VBLOvertimeRule& rule, bool detailed) {
    output.StartElement(u"OvertimeRule");
    output.OpenChildren();
    if (!rule.IsNull())
        output.WriteElement(u"Id", rule.GetId());
    if (detailed) {
        output.StartElement(u"Name", rule.GetName().GetText());
        const int type = rule.GetTemplateType();
        if (type >= 1 && type <= 5)
            output.StartElement(u"TemplateType", templateNames[type]);
        output.StartElement(u"Description", rule.GetDescription().GetText());
        output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(rule.IsEnabled()));
    }
    output.EndElement();
}

// The bounds as plain dates: an open one shows as the earliest or latest date.
void WriteHistoricalOvertimeRule(VXmlOutput& output, const VSQLDatum& userId,
                                 const VSQLDatum& ruleId, const VBLDateRange& range) {
    output.StartElement(u"HistoricalOvertimeRule");
    output.OpenChildren();
    output.WriteElement(u"UserId", userId);
    output.WriteElement(u"OvertimeRuleId", ruleId);
    output.WriteElement(u"EffectiveDate",
                        VSQLDate::VSQLDateFromValue(range.GetStartDate().ValueDate()));
    output.WriteElement(u"EndDate", VSQLDate::VSQLDateFromValue(range.GetEndDate().ValueDate()));
    output.EndElement();
}

// The required Id child of the container: a number or an assigned name.
VSQLDatum ReadIdChild(VXmlCallbackDocument& command, const char16_t* name) {
    RequireChildElement(command, name);
    VSQLReference id(SQL_NULLABLE);
    ReadElementValue(command, id, false, true);
    return id;
}

// The required date child of the container; empty is the open bound of the datum's type.
VSQLDatum ReadDateChild(VXmlCallbackDocument& command, const char16_t* name, VSQLDatum date) {
    RequireChildElement(command, name);
    ReadElementValue(command, date, false, true);
    return date;
}

VBLDateRange ReadNewRange(VXmlCallbackDocument& command) {
    const VSQLDatum start = ReadDateChild(command, u"EffectiveDate", VSQLDateMin(SQL_NULLABLE));
    const VSQLDatum end = ReadDateChild(command, u"EndDate", VSQLDateMax(SQL_NULLABLE));
    return VBLDateRange(start, end);
}

// The assignment that HistoricalOvertimeRuleRef names.
struct AssignmentRef {
    VSQLDatum userId;
    VSQLDatum ruleId;
    VSQLDatum start;
};

AssignmentRef ReadHistoricalOvertimeRuleRef(VXmlCallbackDocument& command) {
    RequireChildElement(command, u"HistoricalOvertimeRuleRef");
    command.EnterElement();
    AssignmentRef ref{ReadIdChild(command, u"UserId"), ReadIdChild(command, u"OvertimeRuleId"),
                      ReadDateChild(command, u"EffectiveDate", VSQLDateMin(SQL_NULLABLE))};
    command.LeaveElement();
    return ref;
}

// Removes the first assignment of the rule that starts on the date; false when there is none.
bool RemoveAssignment(VBLUserAssignmentHistory& history, const AssignmentRef& ref) {
    for (unsigned int i = 0; i < history.GetCount(); ++i) {
        const VBLUserDatedAssignment& held = history.ElementAt(i);
        if (held.GetId().Value() == ref.ruleId.Value() &&
            CompareDates(held.GetDateRange().GetStartDate(), ref.start) == 0) {
            history.RemoveAt(i);
            return true;
        }
    }
    return false;
}

} // namespace

void VApiHandler::OvertimeRuleQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"TemplateType", TYPE_CHAR, nullptr, u"TemplateType");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    RunObjectQuery(
        command, fields, u"XMLAPI_OvertimeRule", nullptr,
        [&] {
            VBLOvertimeRule rule(database);
            WriteOvertimeRule(*m_output, rule, true);
        },
        [&](const Row& row) {
            VBLOvertimeRule rule(database, row.GetField(u"Id"));
            WriteOvertimeRule(*m_output, rule, detailed);
        });
}

void VApiHandler::HistoricalOvertimeRuleQuery(VXmlCallbackDocument& command) {
    VSearchFieldMap fields;
    fields.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    fields.Add(u"OvertimeRuleId", TYPE_REFERENCE, &ReadOvertimeRuleRef, u"OvertimeRuleRef");
    fields.Add(u"EffectiveDate", TYPE_DATE, nullptr, u"EffectiveDate");
    fields.Add(u"EndDate", TYPE_DATE, nullptr, u"EndDate");
    RunObjectQuery(
        command, fields, u"XMLAPI_HistOvertimeRule", nullptr,
        [&] {
            WriteHistoricalOvertimeRule(*m_output, VSQLReference(SQL_NULLABLE),
                                        VSQLReference(SQL_NULLABLE), VBLDateRange());
        },
        [&](const Row& row) {
            WriteHistoricalOvertimeRule(
                *m_output, row.GetField(u"UserId"), row.GetField(u"OvertimeRuleId"),
                VBLDateRange(row.GetField(u"EffectiveDate"), row.GetField(u"EndDate")));
        });
}

void VApiHandler::HistoricalOvertimeRuleAdd(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    HasPermission(String(assignmentRight), true);
    command.EnterElement();
    const VSQLDatum userId = ReadIdChild(command, u"UserId");
    const VSQLDatum ruleId = ReadIdChild(command, u"OvertimeRuleId");
    VBLDateRange range;
    RunTranslated([&] {
        range = ReadNewRange(command);
        VBLUser user(database, userId);
        // The rule must exist (600 otherwise).
        VBLOvertimeRule(database, ruleId).GetName();
        const VBLUserDatedAssignment assignment(database, ruleId, range);
        VBLUserAssignmentHistory history = user.GetOvertimeRuleSet();
        bool held = false;
        for (unsigned int i = 0; i < history.GetCount() && !held; ++i)
            held = history.ElementAt(i) == assignment;
        if (!held) {
            history.AddHistoricalObject(assignment);
            user.SetOvertimeRuleSet(history);
        }
        user.Save();
    });
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteHistoricalOvertimeRule(*m_output, userId, ruleId, range);
}

void VApiHandler::HistoricalOvertimeRuleMod(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    HasPermission(String(assignmentRight), true);
    command.EnterElement();
    const AssignmentRef ref = ReadHistoricalOvertimeRuleRef(command);
    VBLDateRange range;
    RunTranslated([&] {
        range = ReadNewRange(command);
        VBLUser user(database, ref.userId);
        VBLUserAssignmentHistory history = user.GetOvertimeRuleSet();
        if (RemoveAssignment(history, ref)) {
            history.AddHistoricalObject(VBLUserDatedAssignment(database, ref.ruleId, range));
            user.SetOvertimeRuleSet(history);
        }
        user.Save();
    });
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteHistoricalOvertimeRule(*m_output, ref.userId, ref.ruleId, range);
}

void VApiHandler::HistoricalOvertimeRuleDel(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    HasPermission(String(assignmentRight), true);
    command.EnterElement();
    const AssignmentRef ref = ReadHistoricalOvertimeRuleRef(command);
    RunTranslated([&] {
        VBLUser user(database, ref.userId);
        VBLUserAssignmentHistory history = user.GetOvertimeRuleSet();
        if (RemoveAssignment(history, ref))
            user.SetOvertimeRuleSet(history);
        user.Save();
    });
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    WriteHistoricalOvertimeRule(*m_output, ref.userId, ref.ruleId, VBLDateRange(ref.start));
}
