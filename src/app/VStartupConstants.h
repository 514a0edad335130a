// Constant texts and values that several parts of the application share: the chart palette,
// month and weekday names, the introductions of offline timesheet e-mails, the words of the
// notification templates (with the stuck-approval texts of the notices), the project queries, the
// PDF tokens and the timesheet row kinds.
#pragma once

#include "notify/StuckApprovalTexts.h"

#include "base/StringT.h"
#include "base/VMutex.h"

#include <cstdint>

// The chart series colours, used in turn.
constexpr int kChartPaletteSize = 16;
extern const uint32_t kChartPalette[kChartPaletteSize];

// "January" to "December" by index 0 to 11; any other index gives the empty text.
const char16_t* GetMonthName(int index);
// "Sunday" to "Saturday" by index 0 to 6; any other index gives the empty text.
const char16_t* GetWeekdayName(int index);
// The month names indexed from 1 (entry 0 is empty) and the weekday names.
extern const char16_t* const kMonthNamesFromOne[13];
extern const char16_t* const kWeekdayNames[7];

// The introductions of an offline timesheet e-mail, plain and HTML.
extern const char* const kOfflineTimesheetIntroText;
extern const char* const kOfflineTimesheetIntroHtml;

// The words of the notification templates.
namespace NotificationWords {
extern const char16_t* const kTrue;
extern const char16_t* const kFalse;
extern const char16_t* const kEnabled;
extern const char16_t* const kEmail;
extern const char16_t* const kNotify;
extern const char16_t* const kSubstitute;
extern const char16_t* const kFirstName;
extern const char16_t* const kLastName;
extern const char16_t* const kLanguageId;
extern const char16_t* const kPrimaryFirstName;
extern const char16_t* const kPrimaryLastName;
extern const char16_t* const kOltEnabled;
extern const char16_t* const kOltStartDate;
extern const char16_t* const kOltContent;
extern const char16_t* const kUserPrefix;
extern const char16_t* const kTimesheetNotify;
extern const char16_t* const kApprovalsNotify;
extern const char16_t* const kExpenseNotify;
} // namespace NotificationWords

// The timesheet entries of a project's tasks ("%d" is the project's Id), and the same limited
// to entries with an activity.
Vantrel::String GetProjectTimesheetEntriesQuery();
Vantrel::String GetProjectActivityEntriesQuery();

// The PDF writer's tokens.
namespace PdfTokens {
extern const char* const kHeader;
extern const char* const kBinaryComment;
extern const char* const kBeginText;
extern const char* const kEndText;
extern const char* const kSaveState;
extern const char* const kRestoreState;
} // namespace PdfTokens

// The kinds of a timesheet row.
enum class VBLTimesheetRowType : int { TASK = 0, TIME_OFF = 1 };

// Serialises the generation of timesheet periods in the whole process.
VMutex& GetPeriodGenerationMutex();
