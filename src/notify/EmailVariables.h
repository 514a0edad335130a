// The variables of one stuck-approval notice for its current recipient: the "plain" and the
// "html" element of the notice, filled by the variable service of its template. Values read
// from rows are escaped for the HTML element; only the tables built here go in as HTML.
#pragma once

#include "notify/VVariableListAdapter.h"

class EmailNotificationActions;

class EmailVariablesService {
public:
    virtual ~EmailVariablesService();
    // The variables of both elements, then those of the plain one; the HTML element's set
    // starts as the plain one's and takes its own values under the same names.
    virtual void SetCommonVariables(VXmlIterator& source, VVariableList& variables) = 0;
    virtual void SetPlainVariables(VXmlIterator& source, VVariableList& variables) = 0;
    virtual void SetHtmlVariables(VXmlIterator& source, VVariableList& variables) = 0;
};

// What the notices of templates 28 and 29 share: the address, the link to the approvals page
// of the receiver, the approver's names and the body, one row under the table's head.
class ApprovalNoticeVariables : public EmailVariablesService {
public:
    // The actions (not owned) outlive the service; the page is the approvals page to open.
    ApprovalNoticeVariables(EmailNotificationActions& actions, const char16_t* page);

    void SetCommonVariables(VXmlIterator& source, VVariableList& variables) override;
    void SetPlainVariables(VXmlIterator& source, VVariableList& variables) override;
    void SetHtmlVariables(VXmlIterator& source, VVariableList& variables) override;

protected:
    // The body of the row: in plain text, and as HTML with every value escaped.
    virtual Vantrel::String PlainBody(VXmlIterator& source) = 0;
    virtual Vantrel::String HtmlBody(VXmlIterator& source) = 0;
    // "Last, First" of the employee.
    static Vantrel::String EmployeeName(VXmlIterator& source);

private:
    Vantrel::String SystemAddress();

    EmailNotificationActions& m_actions;
    const char16_t* m_page;
};

class TimesheetApprovalVariables : public ApprovalNoticeVariables {
public:
    explicit TimesheetApprovalVariables(EmailNotificationActions& actions);

protected:
    Vantrel::String PlainBody(VXmlIterator& source) override;
    Vantrel::String HtmlBody(VXmlIterator& source) override;
};

class ExpenseApprovalVariables : public ApprovalNoticeVariables {
public:
    explicit ExpenseApprovalVariables(EmailNotificationActions& actions);

protected:
    Vantrel::String PlainBody(VXmlIterator& source) override;
    Vantrel::String HtmlBody(VXmlIterator& source) override;
};

class EmailVariables : public VVariableListAdapter {
public:
    // The variables of the source's current recipient, made by the service.
    EmailVariables(VXmlIterator& source, EmailVariablesService& service);
};
