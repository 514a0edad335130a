// The values of the timesheet macros of notification e-mails ("$RPSTART", "$APPROVERNAME",
// "$COMMENT" ...): the period, its hour totals, the people involved and the approval history,
// as the timesheet's notice facts give them, written for the recipient. Each builder fills the
// macro map of the plain-text body and the one of the HTML body; values that came from the database
// are HTML-escaped in the HTML map only. None of them writes to the database.
#pragma once

#include "base/StringT.h"
#include "base/VStringPairSet.h"
#include "business/timesheet/VBLTimesheetNoticeFacts.h"
#include "data/VSQLDatum.h"

#include <vector>

class ISQLDatabase;
class Row;
class VBLTSModifyDetail;
class VBLUserDefinedFieldValue;

namespace VTimesheetNotificationTexts {

// The whole timesheet (approved and rejected notifications): "$RPID", "$RPSTART", "$RPEND",
// "$PERIOD", "$BILLABLE", "$NONBILLABLE", "$OFFTIME", "$TOTALHOURS", "$MONTHBILLABLE" and the
// owner's "$FIRSTNAME", "$LASTNAME", "$NAME". period is the ReportPeriod row.
void SetTimesheetTotalsMacros(VStringPairSet& text, VStringPairSet& html, ISQLDatabase& database,
                              const Row& period);
void SetTimesheetTotalsMacros(VStringPairSet& text, VStringPairSet& html, ISQLDatabase& database,
                              const VBLTimesheetNoticeFacts::Period& period);

// One approver's share (waiting notification): the period macros, the approver's four hour
// totals (zeros for an approver who answers for none of the sheet) and the owner's names.
void SetWaitingTimesheetMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                               const Row& period, VStringPairSet& text, VStringPairSet& html);
void SetWaitingTimesheetMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                               const VBLTimesheetNoticeFacts::Period& period, VStringPairSet& text,
                               VStringPairSet& html);

// "$APPROVERFIRSTNAME", "$APPROVERLASTNAME", "$APPROVERNAME"; nothing for an unknown user.
void SetApproverNameMacros(ISQLDatabase& database, const VSQLDatum& approverId,
                           VStringPairSet& text, VStringPairSet& html);

// The notice of a timesheet changed by someone else, written for its owner: the period
// macros, the owner's names, "$MODFIRSTNAME" and "$MODLASTNAME" of the user who changed it
// ("< System >" in the owner's language for a null user), "$MODTIME" and "$BODY", the table of
// the changes (VTimesheetChangeTable); dates in the owner's date format.
void SetModifiedTimesheetMacros(ISQLDatabase& database,
                                const VBLTimesheetNoticeFacts::Period& period,
                                const VSQLDatum& byUserId, const VSQLDatum& modifiedOn,
                                const std::vector<VBLTSModifyDetail*>& changes,
                                VStringPairSet& text, VStringPairSet& html);

// The approvals and rejections of the period that carry a comment, in the date format and
// language of the user; empty text when there is none.
Vantrel::String BuildApprovalHistoryHtml(ISQLDatabase& database, const VSQLDatum& periodId,
                                         const VSQLDatum& userId);
Vantrel::String BuildApprovalHistoryText(ISQLDatabase& database, const VSQLDatum& periodId,
                                         const VSQLDatum& userId);

// A user-defined value as a message shows it (dates as "%B %#d, %Y"); ERROR_NEVERHERE for a
// value of no kind.
Vantrel::String FormatUserDefinedValueForMail(const VBLUserDefinedFieldValue& value);

} // namespace VTimesheetNotificationTexts
