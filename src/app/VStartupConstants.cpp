/*
 * Defines the shared constants and texts, and builds two project queries on demand. The tables are
 * plain arrays that callers may index directly, while the two name lookups check the index first.
 * The activity query extends the entries query, so a change to the first reaches both. The header
 * must stay included: its extern declarations give these const objects external linkage, and
 * without them each would be private to this file and other files would not link.
 */
#include "app/VStartupConstants.h"

using Vantrel::NarrowString;
using Vantrel::String;

// The explicit bound fixes the size: a missing colour would silently become 0 at the end, and one
// too many would not compile.
const uint32_t kChartPalette[kChartPaletteSize] = {
    0x0099FF, 0x00FFFF, 0x9900FF, 0xFF00FF, 0xFF0000, 0xFF9900, 0xFFFF00, 0x00FF00,
    0x99FFFF, 0x99CCFF, 0xCC99FF, 0xFF99FF, 0xFF9999, 0xFFCC99, 0xFFFF99, 0x99FF99,
};

const char16_t* const kMonthNamesFromOne[13] = {
    u"",     u"January", u"February",  u"March",   u"April",    u"May",     u"June",
    u"July", u"August",  u"September", u"October", u"November", u"December"};
const char16_t* const kWeekdayNames[7] = {u"Sunday",   u"Monday", u"Tuesday", u"Wednesday",
                                          u"Thursday", u"Friday", u"Saturday"};

// Shifts the index past the empty entry 0: 0 gives entry 1, "January", 11 gives entry 12,
// "December", and 12 or -1 gives the empty text, never null.
const char16_t* GetMonthName(int index) {
    return index >= 0 && index < 12 ? kMonthNamesFromOne[index + 1] : u"";
}

const char16_t* GetWeekdayName(int index) {
    return index >= 0 && index < 7 ? kWeekdayNames[index] : u"";
}

const char* const kOfflineTimesheetIntroText =
    "\r\n\r\n\r\nAttached to this e-mail is the Offline TimeSheet you requested from Orvane.  "
    "Offline TimeSheet Instructions:";
const char* const kOfflineTimesheetIntroHtml =
    "<br><P>Attached to this e-mail is the Offline TimeSheet you requested from Orvane.<P>"
    "Offline TimeSheet Instructions:";

namespace NotificationWords {
const char16_t* const kTrue = u"true";
const char16_t* const kFalse = u"false";
const char16_t* const kEnabled = u"enabled";
const char16_t* const kEmail = u"email";
const char16_t* const kNotify = u"notify";
const char16_t* const kSubstitute = u"substitute";
const char16_t* const kFirstName = u"first-name";
const char16_t* const kLastName = u"last-name";
const char16_t* const kLanguageId = u"language-id";
const char16_t* const kPrimaryFirstName = u"primary-first-name";
const char16_t* const kPrimaryLastName = u"primary-last-name";
const char16_t* const kOltEnabled = u"olt-enabled";
const char16_t* const kOltStartDate = u"olt-start-date";
const char16_t* const kOltContent = u"olt-content";
const char16_t* const kUserPrefix = u"user-";
const char16_t* const kTimesheetNotify = u"TimesheetNotify";
const char16_t* const kApprovalsNotify = u"ApprovalsNotify";
const char16_t* const kExpenseNotify = u"ExpenseNotify";
} // namespace NotificationWords

// Each piece after the first brings its own leading blank or comma. The statement must end inside
// its WHERE clause, because GetProjectActivityEntriesQuery appends another AND; an ORDER BY here
// would break that query.
String GetProjectTimesheetEntriesQuery() {
    return JoinStatement({u"SELECT TimesheetEntry.Id", u" FROM TimesheetEntry", u", TaskTimesheet",
                          u", Task", u", Project ",
                          u" WHERE TimesheetEntry.TaskTimesheetId = TaskTimesheet.Id",
                          u" AND TaskTimesheet.TaskId = Task.Id", u" AND Task.ProjectId = %d"});
}

String GetProjectActivityEntriesQuery() {
    return GetProjectTimesheetEntriesQuery() + u" AND TaskTimesheet.ActivityId IS NOT NULL";
}

namespace PdfTokens {
const char* const kHeader = "%PDF-1.4\r";
// Bytes above 127 tell file transfers that the file is binary.
const char* const kBinaryComment = "%\xE2\xE3\xCF\xD3\r";
// The trailing blank separates each operator from whatever is written after it.
const char* const kBeginText = "BT ";
const char* const kEndText = "ET ";
const char* const kSaveState = "q ";
const char* const kRestoreState = "Q ";
} // namespace PdfTokens

// A local static is built on the first call, even when several threads arrive together, so it is
// also ready for code that runs during static initialisation.
VMutex& GetPeriodGenerationMutex() {
    static VMutex mutex;
    return mutex;
}
