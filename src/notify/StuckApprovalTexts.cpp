/*
 * Supplies the statements and table openings that the stuck-approval notices are made of. One
 * function joins each statement from its pieces, and the column order of the statements is a
 * contract with the code that reads the rows by position. The column lines and HTML heads end
 * where the data rows are to be appended.
 */
#include "notify/StuckApprovalTexts.h"

using Vantrel::NarrowString;
using Vantrel::String;

// Nothing is put between the pieces, so each has to bring its own leading space or comma; without
// it two words of the statement would run together.
String JoinStatement(std::initializer_list<const char16_t*> pieces) {
    String text;
    for (const char16_t* piece : pieces)
        text += piece;
    return text;
}

// The request is joined by its Id, which the view carries: names or descriptions that two
// employees or sheets share must not join one request to another.
String GetStuckTimesheetApprovalsQuery() {
    // The row reader counts on this order: the receiver is column 0, the period dates are 5 and 6
    // and the request's Id is 7. The employee is reached through the request's period, which is
    // what lets disabled employees be left out.
    return JoinStatement({u"SELECT StuckTimesheetApprovals.ReceiverId",
                          u", StuckTimesheetApprovals.ApproverLastName",
                          u", StuckTimesheetApprovals.ApproverFirstName",
                          u", StuckTimesheetApprovals.LastName",
                          u", StuckTimesheetApprovals.FirstName",
                          u", StuckTimesheetApprovals.ReportPeriodStartDate",
                          u", StuckTimesheetApprovals.ReportPeriodEndDate",
                          u", TSApprovalRequest.Id",
                          u" FROM StuckTimesheetApprovals",
                          u", UserInfo",
                          u", ReportPeriod",
                          u", TSApprovalRequest",
                          u" WHERE TSApprovalRequest.Id = StuckTimesheetApprovals.RequestId",
                          u" AND TSApprovalRequest.ReportPeriodId = ReportPeriod.Id",
                          u" AND UserInfo.Id = ReportPeriod.UserId",
                          u" AND UserInfo.Disabled = 0",
                          u" ORDER BY StuckTimesheetApprovals.ReceiverId",
                          u", StuckTimesheetApprovals.LastName",
                          u", StuckTimesheetApprovals.FirstName",
                          u", StuckTimesheetApprovals.ReportPeriodStartDate",
                          u", TSApprovalRequest.Id"});
}

// One description stands where the timesheet statement has two dates, so the request's Id is
// column 6 here and not 7. The Id ends the sort order so that requests equal in names and
// description still come in a fixed order.
String GetStuckExpenseApprovalsQuery() {
    return JoinStatement(
        {u"SELECT StuckExpenseApprovals.ReceiverId", u", StuckExpenseApprovals.ApproverLastName",
         u", StuckExpenseApprovals.ApproverFirstName", u", StuckExpenseApprovals.LastName",
         u", StuckExpenseApprovals.FirstName", u", StuckExpenseApprovals.ExpenseDescription",
         u", ExpApprovalRequest.Id", u" FROM StuckExpenseApprovals", u", ExpApprovalRequest",
         u" WHERE ExpApprovalRequest.Id = StuckExpenseApprovals.RequestId",
         u" ORDER BY StuckExpenseApprovals.ReceiverId", u", StuckExpenseApprovals.LastName",
         u", StuckExpenseApprovals.FirstName", u", StuckExpenseApprovals.ExpenseDescription",
         u", ExpApprovalRequest.Id"});
}

const char* const kStuckHoursColumnsText =
    "Approval Due Date  | User Name            | Period                                   | "
    "Billable | Non-Billable | Time Off | Total\n";
const char* const kStuckTimesheetColumnsText =
    "User Name            | Period                                   \n";
const char* const kStuckExpenseColumnsText =
    "User Name            | Description                                   \n";

// The table is left open: the rows and the closing tag are still to be added. A value other than
// the hours or timesheet table gets the expense columns.
NarrowString GetStuckApprovalTableHead(int table) {
    static const std::initializer_list<const char*> hours = {
        "Approval Due Date",  "User Name", "Period",     "Billable Hours",
        "Non-Billable Hours", "Time Off",  "Total Hours"};
    static const std::initializer_list<const char*> timesheets = {"User Name", "Period"};
    static const std::initializer_list<const char*> expenses = {"User Name", "Description"};
    const std::initializer_list<const char*>& columns = table == STUCK_HOURS        ? hours
                                                        : table == STUCK_TIMESHEETS ? timesheets
                                                                                    : expenses;
    NarrowString head("<TABLE BORDER=0 CELLPADDING=0 CELLSPACING=2 NOWRAP>\n<TR>\n");
    size_t index = 0;
    for (const char* column : columns) {
        head += "<TD NOWRAP BGCOLOR=\"B0C4DE\" ALIGN=CENTER>&nbsp;";
        head += "\n";
        head += "<FONT SIZE=\"-1\" FACE=\"MS Sans Serif,Arial,Helvetica\" COLOR=\"#000000\">";
        head += "\n<B>";
        head += column;
        head += "</B>\n</FONT>&nbsp;\n</TD>\n";
        // The count goes up before the comparison, so the row closes after the last column: with
        // the two expense columns, index is 1 and then 2, which equals the size.
        if (++index == columns.size())
            head += "</TR>\n";
    }
    return head;
}
