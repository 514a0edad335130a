// The XML API's time-off commands: the time-off types, and the users' allowances read and set.
// Allowances are stored in hours; the API takes days as well, and answers in days unless the
// system preference "TimeOffAccrualInHours" is "1", converting with the user's hours per day.
// A schedule's day and month are kept as the day and month of a date in 2002.
//
// Setting an allowance needs the right of the user pages that set allowances (or
// "GeneralImport"), as those pages do.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLClock.h"
#include "business/people/VBLUser.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "data/VXmlOutput.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

constexpr const char16_t* allowanceRight = u"AdminMenu";
constexpr int infoYear = 2002;

enum Frequency { NONE = 0, WEEKLY = 1, BIWEEKLY = 2, SEMIMONTHLY = 3, MONTHLY = 4, YEARLY = 5 };

struct FrequencyName {
    int type;
    const char16_t* name;
    const char16_t* info;
};

const FrequencyName frequencies[] = {
    {NONE, u"None", nullptr},
    {WEEKLY, u"Weekly", u"WeeklyInfo"},
    {BIWEEKLY, u"Bi-Weekly", nullptr},
    {SEMIMONTHLY, u"Semi-Monthly", u"SemiMonthlyInfo"},
    {MONTHLY, u"Monthly", u"MonthlyInfo"},
    {YEARLY, u"Yearly", u"YearlyInfo"},
};

const FrequencyName& FindFrequency(int type) {
    for (const FrequencyName& f : frequencies)
        if (f.type == type)
            return f;
    return frequencies[0];
}

// One schedule of an allowance: accrual or reset.
struct Schedule {
    const char16_t* prefix;
    bool accrual;
};

String Tag(const Schedule& schedule, const char16_t* name) {
    return String(schedule.prefix) + name;
}

bool InHours(ISQLDatabase* database) {
    String value;
    database->GetContext()->GetSystemPreference(value, u"TimeOffAccrualInHours");
    return value == u"1";
}

// Hours in the answer's unit: days when not in hours (0 without hours per day or hours).
VSQLDatum InUnit(const VSQLDatum& hours, bool inHours, double hoursPerDay) {
    if (inHours)
        return hours;
    VSQLNumeric days(SQL_NULLABLE);
    const double value = hours.IsNull() || hoursPerDay == 0 ? 0.0 : hours.ValueReal() / hoursPerDay;
    days.SetValue(sql_numeric(value));
    return days;
}

void WriteTimeOff(VXmlOutput& output, VBLTimeOff& type, bool detailed) {
    output.StartElement(u"TimeOff");
    output.OpenChildren();
    // A new type's Id is written empty.
    output.WriteElement(u"Id", type.GetId());
    if (detailed) {
        output.StartElement(u"Name", type.GetName().GetText());
        output.StartElement(u"Code", type.GetCode().GetText());
        output.StartElement(u"Description", type.GetDescription().GetText());
        output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(!type.IsDisabled()));
    }
    output.EndElement();
}

void WriteAccrual(VXmlOutput& output, const Schedule& schedule, const VSQLDatum& type,
                  const VSQLDatum& amount, const VSQLDatum& executeDate, bool inHours) {
    const FrequencyName& frequency = FindFrequency(type.IsNull() ? NONE : type.ValueInt());
    output.StartElement(Tag(schedule, u"Type").GetText(), frequency.name);
    output.WriteElement(Tag(schedule, inHours ? u"Hours" : u"Days").GetText(), amount);
    if (!frequency.info)
        return;
    output.StartElement(Tag(schedule, frequency.info).GetText());
    output.OpenChildren();
    VSQLInt month(SQL_NULLABLE);
    VSQLInt day(SQL_NULLABLE);
    if (!executeDate.IsNull()) {
        month.SetValue(static_cast<int32_t>(executeDate.ValueDate().Month()));
        day.SetValue(static_cast<int32_t>(executeDate.ValueDate().Day()));
    }
    switch (frequency.type) {
    case WEEKLY:
        output.WriteElement(u"WeekDay", day);
        break;
    case SEMIMONTHLY:
        output.WriteElement(u"Offset", day);
        break;
    case MONTHLY:
        output.WriteElement(u"MonthDay", day);
        break;
    default:
        output.WriteElement(u"Month", month);
        output.WriteElement(u"MonthDay", day);
        break;
    }
    output.EndElement();
}

void WriteUserTimeOff(VXmlOutput& output, VBLUser& user, const VSQLDatum& timeOffId) {
    const VBLUserTimeOff allowance = user.GetUserTimeOffSet().GetObjectByKey(timeOffId);
    const bool inHours = InHours(user.GetDatabase());
    const double hoursPerDay = inHours ? 0.0 : user.GetHoursPerDay();
    output.StartElement(u"UserTimeOff");
    output.OpenChildren();
    output.WriteElement(u"UserId", user.GetId());
    output.WriteElement(u"TimeOffId", timeOffId);
    output.StartElement(u"MeasuredIn", inHours ? u"Hours" : u"Days");
    output.WriteElement(inHours ? u"HoursAllowed" : u"DaysAllowed",
                        InUnit(allowance.GetTotalHoursAllowed(), inHours, hoursPerDay));
    output.WriteElement(inHours ? u"HoursAllowedAsOf" : u"DaysAllowedAsOf",
                        allowance.GetResetDate());
    WriteAccrual(output, Schedule{u"Accrue", true}, allowance.GetAccrueFrequencyType(),
                 InUnit(allowance.GetAccrueHours(), inHours, hoursPerDay),
                 allowance.GetAccrueExecuteDate(), inHours);
    WriteAccrual(output, Schedule{u"Reset", false}, allowance.GetResetFrequencyType(),
                 InUnit(allowance.GetResetHours(), inHours, hoursPerDay),
                 allowance.GetResetExecuteDate(), inHours);
    output.EndElement();
}

// The number of the element at the cursor, in hours when it is given in days.
double ReadHours(VXmlCallbackDocument& command, bool days, double hoursPerDay) {
    VSQLNumeric number(SQL_NULLABLE);
    ReadElementValue(command, number, false, true);
    return days ? number.ValueReal() * hoursPerDay : number.ValueReal();
}

int ReadAccrualType(VXmlCallbackDocument& command, const Schedule& schedule) {
    command.ResetCurrent();
    if (!command.FindNextElement(Tag(schedule, u"Type").GetText()))
        return NONE;
    const String text = command.GetText();
    for (const FrequencyName& f : frequencies)
        if (f.type != NONE && text.CompareIgnoringCase(String(f.name)) == 0)
            return f.type;
    return NONE;
}

double ReadAccrualAmount(VXmlCallbackDocument& command, const Schedule& schedule,
                         double hoursPerDay) {
    command.ResetCurrent();
    const bool hasDays = command.FindNextElement(Tag(schedule, u"Days").GetText());
    double hours = hasDays ? ReadHours(command, true, hoursPerDay) : 0.0;
    command.ResetCurrent();
    const bool hasHours = command.FindNextElement(Tag(schedule, u"Hours").GetText());
    if (hasDays && hasHours)
        ThrowTagError(API_EXCLUSIVE_TAGS, Tag(schedule, u"Hours and ") + Tag(schedule, u"Days"));
    if (hasHours)
        hours = ReadHours(command, false, hoursPerDay);
    else if (!hasDays)
        ThrowTagError(API_TAG_MISSING, Tag(schedule, u"Hours or ") + Tag(schedule, u"Days"));
    return hours;
}

// A required whole number child of the info element.
int ReadInfoNumber(VXmlCallbackDocument& command, const char16_t* name) {
    RequireChildElement(command, name);
    VSQLInt number(SQL_NULLABLE);
    ReadElementValue(command, number, false, true);
    return number.ValueInt();
}

// The execute date in 2002 that the schedule's info element describes; a month or a day that
// gives no date is refused with the element's name.
sql_datetime ReadAccrualInfo(VXmlCallbackDocument& command, const Schedule& schedule, int type) {
    sql_datetime date(infoYear, 1, 1, 0, 0, 0);
    const FrequencyName& frequency = FindFrequency(type);
    if (!frequency.info)
        return date;
    RequireChildElement(command, Tag(schedule, frequency.info).GetText());
    command.EnterElement();
    const char16_t* dayTag = type == WEEKLY        ? u"WeekDay"
                             : type == SEMIMONTHLY ? u"Offset"
                                                   : u"MonthDay";
    if (type == YEARLY) {
        const int month = ReadInfoNumber(command, u"Month");
        if (month < 1 || month > 12)
            ThrowTagError(API_BAD_VALUE, String(u"Month"));
        date.SetMonth(month);
    }
    const int day = ReadInfoNumber(command, dayTag);
    if (day < 1 || day > date.DaysInMonth())
        ThrowTagError(API_BAD_VALUE, String(dayTag));
    date.SetDay(day);
    command.LeaveElement();
    return date;
}

void ReadAccrualSettings(VXmlCallbackDocument& command, const Schedule& schedule,
                         VBLUserTimeOff& allowance, double hoursPerDay) {
    const int type = ReadAccrualType(command, schedule);
    VSQLNumeric hours(SQL_NULLABLE);
    VSQLDateTime executeDate(SQL_NULLABLE);
    if (type == NONE) {
        hours.SetValue(sql_numeric(0.0));
    } else {
        hours.SetValue(sql_numeric(ReadAccrualAmount(command, schedule, hoursPerDay)));
        executeDate.SetValue(ReadAccrualInfo(command, schedule, type));
    }
    const VSQLInt frequency = VSQLInt::VSQLIntFromValue(type, SQL_NULLABLE);
    if (schedule.accrual) {
        allowance.SetAccrueFrequencyType(frequency);
        allowance.SetAccrueHours(hours);
        allowance.SetAccrueExecuteDate(executeDate);
    } else {
        allowance.SetResetFrequencyType(frequency);
        allowance.SetResetHours(hours);
        allowance.SetResetExecuteDate(executeDate);
    }
}

} // namespace

void VApiHandler::TimeOffQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    const bool detailed = IsDetailedInformation(command);
    VSearchFieldMap fields;
    fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Id");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Code", TYPE_CHAR, nullptr, u"Code");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    fields.Add(u"TrackingMethod", TYPE_CHAR, nullptr, u"TrackingMethod");
    fields.Add(u"AccrueType", TYPE_CHAR, nullptr, u"AccrueType");
    fields.Add(u"ResetType", TYPE_CHAR, nullptr, u"ResetType");
    RunObjectQuery(
        command, fields, u"XMLAPI_TimeOff", nullptr,
        [&] {
            VBLTimeOff type(database);
            WriteTimeOff(*m_output, type, true);
        },
        [&](const Row& row) {
            VBLTimeOff type(database, row.GetField(u"Id"));
            WriteTimeOff(*m_output, type, detailed);
        });
}

void VApiHandler::UserTimeOffQuery(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    VSearchFieldMap fields;
    fields.Add(u"UserId", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
    fields.Add(u"TimeOffId", TYPE_REFERENCE, &ReadTimeOffRef, u"TimeOffRef");
    fields.Add(u"AccrueType", TYPE_CHAR, nullptr, u"AccrueType");
    fields.Add(u"ResetType", TYPE_CHAR, nullptr, u"ResetType");
    RunObjectQuery(
        command, fields, u"XMLAPI_UserTimeOff", nullptr, nullptr,
        [&](const Row& row) {
            VBLUser user(database, row.GetField(u"UserId"));
            WriteUserTimeOff(*m_output, user, row.GetField(u"TimeOffId"));
        },
        ReadableUsers(u"UserId", false));
}

void VApiHandler::UserTimeOffAdd(VXmlCallbackDocument& command) {
    ISQLDatabase* database = m_request.database;
    HasPermission(String(allowanceRight), true);
    command.EnterElement();
    const VSQLDatum userId =
        ReadRequiredReference(GetContextRef(), command, u"userref", &ReadUserRef);
    const VSQLDatum timeOffId =
        ReadRequiredReference(GetContextRef(), command, u"timeoffref", &ReadTimeOffRef);
    RunTranslated([&] {
        VBLUser user(database, userId);
        const double hoursPerDay = user.GetHoursPerDay();
        VBLUserTimeOff allowance{VBLTimeOff(database, timeOffId)};
        VBLUserTimeOffSet allowances = user.GetUserTimeOffSet();
        command.ResetCurrent();
        bool allowed = command.FindNextElement(u"HoursAllowed");
        bool days = false;
        if (!allowed) {
            command.ResetCurrent();
            allowed = days = command.FindNextElement(u"DaysAllowed");
        }
        if (allowed) {
            VSQLNumeric total(SQL_NULLABLE);
            total.SetValue(sql_numeric(ReadHours(command, days, hoursPerDay)));
            allowance.SetTotalHoursAllowed(total);
            allowance.SetResetDate(VSQLDate::VSQLDateFromValue(VBLClock::Today()));
        }
        ReadAccrualSettings(command, Schedule{u"Accrue", true}, allowance, hoursPerDay);
        ReadAccrualSettings(command, Schedule{u"Reset", false}, allowance, hoursPerDay);
        allowances.RemoveKey(timeOffId);
        allowances.Add(allowance);
        user.SetUserTimeOffSet(allowances);
        user.Save();
        WriteCommandResult(VApiStatus());
        m_output->OpenChildren();
        WriteUserTimeOff(*m_output, user, timeOffId);
    });
}
