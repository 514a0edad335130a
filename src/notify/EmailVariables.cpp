#include "notify/EmailVariables.h"

#include "base/TextEncoding.h"
#include "notify/EmailNotificationActions.h"
#include "notify/StuckApprovalTexts.h"

using Vantrel::String;

namespace {

String Html(const String& text) {
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Html);
}

String Attribute(VXmlIterator& source, const char16_t* name) {
    return source.GetAttribute(name);
}

std::shared_ptr<const VNotificationVariables> Build(VXmlIterator& source,
                                                    EmailVariablesService& service) {
    auto variables = std::make_shared<VNotificationVariables>();
    service.SetCommonVariables(source, variables->plain);
    for (unsigned int i = 0; i < variables->plain.GetCount(); ++i)
        variables->html.SetValue(variables->plain.GetName(i), variables->plain.GetValueAt(i));
    service.SetPlainVariables(source, variables->plain);
    service.SetHtmlVariables(source, variables->html);
    return variables;
}

} // namespace

EmailVariablesService::~EmailVariablesService() = default;

EmailVariables::EmailVariables(VXmlIterator& source, EmailVariablesService& service)
    : VVariableListAdapter(Build(source, service)) {}

// --- The approval notices ---

ApprovalNoticeVariables::ApprovalNoticeVariables(EmailNotificationActions& actions,
                                                 const char16_t* page)
    : m_actions(actions), m_page(page) {}

String ApprovalNoticeVariables::SystemAddress() {
    String address;
    m_actions.GetSystemPreference(address, u"OrvaneURL");
    return address;
}

String ApprovalNoticeVariables::EmployeeName(VXmlIterator& source) {
    return Attribute(source, u"last-name") + u", " + Attribute(source, u"first-name");
}

void ApprovalNoticeVariables::SetCommonVariables(VXmlIterator& source, VVariableList& variables) {
    variables.SetValue(String(u"TO_ADDRESS"), Attribute(source, u"user-email"));
    variables.SetValue(String(u"URL"),
                       Vantrel::FormatString(u"%s?assign=startpage,%s&assign=startpageuserid,%s",
                                             SystemAddress(), m_page,
                                             Attribute(source, u"receiver-id")));
}

void ApprovalNoticeVariables::SetPlainVariables(VXmlIterator& source, VVariableList& variables) {
    variables.SetValue(String(u"APPROVERLASTNAME"), Attribute(source, u"approver-last-name"));
    variables.SetValue(String(u"APPROVERFIRSTNAME"), Attribute(source, u"approver-first-name"));
    variables.SetValue(String(u"BODY"), PlainBody(source));
}

void ApprovalNoticeVariables::SetHtmlVariables(VXmlIterator& source, VVariableList& variables) {
    variables.SetValue(String(u"APPROVERLASTNAME"), Html(Attribute(source, u"approver-last-name")));
    variables.SetValue(String(u"APPROVERFIRSTNAME"),
                       Html(Attribute(source, u"approver-first-name")));
    variables.SetValue(String(u"BODY"), HtmlBody(source));
    const String target = variables.GetValue(String(u"URL"));
    variables.SetValue(String(u"URL"), Vantrel::FormatString(u"<A HREF=\"%s\">%s</A>", Html(target),
                                                             Html(SystemAddress())));
}

TimesheetApprovalVariables::TimesheetApprovalVariables(EmailNotificationActions& actions)
    : ApprovalNoticeVariables(actions, u"approvals/timesheet") {}

String TimesheetApprovalVariables::PlainBody(VXmlIterator& source) {
    return Vantrel::FormatString(
        u"%s%-20s | %18s to %-18s\n", Vantrel::Utf8ToWide(kStuckTimesheetColumnsText),
        EmployeeName(source), Attribute(source, u"report-period-start-date"),
        Attribute(source, u"report-period-end-date"));
}

String TimesheetApprovalVariables::HtmlBody(VXmlIterator& source) {
    return Vantrel::FormatString(
        u"%s\n        <TR>\n        <TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n        <TD "
        u"NOWRAP ALIGN=LEFT>&nbsp;%s to %s&nbsp;</TD>\n        </TR>\n        </TABLE>",
        Vantrel::Utf8ToWide(GetStuckApprovalTableHead(STUCK_TIMESHEETS)),
        Html(EmployeeName(source)), Html(Attribute(source, u"report-period-start-date")),
        Html(Attribute(source, u"report-period-end-date")));
}

ExpenseApprovalVariables::ExpenseApprovalVariables(EmailNotificationActions& actions)
    : ApprovalNoticeVariables(actions, u"approvals/expense") {}

String ExpenseApprovalVariables::PlainBody(VXmlIterator& source) {
    return Vantrel::FormatString(u"%s%-20s | %-50s\n",
                                 Vantrel::Utf8ToWide(kStuckExpenseColumnsText),
                                 EmployeeName(source), Attribute(source, u"expense-description"));
}

String ExpenseApprovalVariables::HtmlBody(VXmlIterator& source) {
    return Vantrel::FormatString(
        u"%s\n        <TR>\n        <TD NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n        <TD "
        u"NOWRAP ALIGN=LEFT>&nbsp;%s&nbsp;</TD>\n        </TR>\n        </TABLE>",
        Vantrel::Utf8ToWide(GetStuckApprovalTableHead(STUCK_EXPENSES)), Html(EmployeeName(source)),
        Html(Attribute(source, u"expense-description")));
}
