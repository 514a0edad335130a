// The notices of approval requests that cannot move on (templates 28 timesheets, 29 expense
// sheets): their queries over the stuck-approval views and the row services that read each
// row's receiver, format its dates in the receiver's format, mark the request as reminded and
// give the receiver (with the substitutes who take every notice) as the row's children.
#pragma once

#include "notify/VXmlQuery.h"

class EmailNotificationActions;
class ISQLDatabase;

class StuckApprovalsService : public VXmlQueryService {
public:
    // The actions (not owned) outlive the service; the request's Id is in the column.
    StuckApprovalsService(EmailNotificationActions& actions, int templateId, int requestColumn);

    // Every row is taken and its request marked, whether or not a message follows; a row
    // without a receiver raises VTsSoftException "Invalid user id: 0".
    bool Accept(VXmlQuery& element, Row& row, VVariableList& ownAttributes) override;
    void FormatValue(Vantrel::String& out, int index, const Vantrel::String& name,
                     const VSQLDatum& value) override;
    VCountedPtr<VXmlIterator> CreateChildren(VXmlQuery& element, Row& row) override;

protected:
    virtual void MarkReminded(int requestId) = 0;
    EmailNotificationActions& GetActions() { return m_actions; }

private:
    EmailNotificationActions& m_actions;
    int m_templateId;
    int m_requestColumn;
    Vantrel::String m_dateFormat;
};

class StuckTimesheetApprovalsService : public StuckApprovalsService {
public:
    explicit StuckTimesheetApprovalsService(EmailNotificationActions& actions);

protected:
    void MarkReminded(int requestId) override;
};

class StuckExpenseApprovalsService : public StuckApprovalsService {
public:
    explicit StuckExpenseApprovalsService(EmailNotificationActions& actions);

protected:
    void MarkReminded(int requestId) override;
};

// The notice queries, 256 rows a block, without their row services.
VCountedPtr<VXmlIterator> CreateStuckTimesheetQuery(ISQLDatabase* database);
VCountedPtr<VXmlIterator> CreateStuckExpenseQuery(ISQLDatabase* database);

// The query of template 28 or 29 with its row service on the actions (not owned); an empty
// handle for any other template.
VCountedPtr<VXmlIterator> CreateStuckApprovalNotices(EmailNotificationActions& actions,
                                                     ISQLDatabase* database, int templateId);
