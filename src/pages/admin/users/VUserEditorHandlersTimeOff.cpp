// The user editor's handler of the time-off allowances: one posted time-off type with its
// allowance, as-of date and accrual and reset schedules becomes one allowance of the working
// set, which the frame stores in the user after the walk.
#include "business/base/EntryBounds.h"
#include "business/people/VBLUser.h"
#include "data/VSQLException.h"
#include "pages/admin/users/VUserEditorHandlers.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VUserStatusModuleContext.h"

using Vantrel::String;
using namespace VUserEditor;

namespace VUserEditorHandlers {

namespace {

const String invalidNumber(u"Invalid entry in field or numeric value is too large.");

// The fields of one posted type are named with the type's Id text appended.
class TypeFields {
public:
    TypeFields(IAdminModuleHost& host, const String& key) : m_host(host), m_key(key) {}
    String Name(const char16_t* field) const { return String(field) + m_key; }
    String Text(const char16_t* field) const {
        const String name = Name(field);
        const String* value = m_host.GetFormValue(name.GetText());
        return value ? *value : String();
    }

private:
    IAdminModuleHost& m_host;
    String m_key;
};

bool ReadsTrue(const String* text) {
    if (!text || text->IsEmpty())
        return false;
    try {
        VSQLBit bit;
        bit.FromText(text->GetText());
        return bit.ValueBit() != 0;
    } catch (const VException&) {
        return false;
    }
}

bool ReadNumber(const String& text, double& number) {
    try {
        VSQLNumeric value;
        value.FromText(text.GetText(), nullptr, 1);
        number = value.ValueNumeric().Value();
        return true;
    } catch (const VException&) {
        return false;
    }
}

VSQLNumeric Hours(double hours) {
    return VSQLNumeric::VSQLNumericFromValue(sql_numeric(hours));
}

// Hours, or days times the user's hours per day (both empty: 0 hours); false, with the field
// named, when the text used does not read as a number or the hours are outside the allowance
// range.
bool ReadHours(const TypeFields& fields, VBLUser& user, const char16_t* hoursField,
               const char16_t* daysField, double& hours, String& badField) {
    String hoursText = fields.Text(hoursField);
    const String daysText = fields.Text(daysField);
    if (hoursText.IsEmpty() && daysText.IsEmpty())
        hoursText = String(u"0");
    if (!hoursText.IsEmpty()) {
        badField = fields.Name(hoursField);
        return ReadNumber(hoursText, hours) &&
               EntryBounds::InRange(hours, EntryBounds::kMaxAllowanceHours);
    }
    double days = 0;
    badField = fields.Name(daysField);
    if (!ReadNumber(daysText, days))
        return false;
    hours = days * user.GetHoursPerDay();
    return EntryBounds::InRange(hours, EntryBounds::kMaxAllowanceHours);
}

// A date and time; a date alone (what the date fields of the form hold) is that day at midnight.
bool ReadDateTime(const String& text, const VFormatProvider& formats, VSQLDatum& out) {
    try {
        out.FromTextWithProvider(text.GetText(), formats);
        return true;
    } catch (const VException&) {
    }
    try {
        VSQLDate day;
        day.FromTextWithProvider(text.GetText(), formats);
        const sql_date value = day.ValueDate();
        out.SetDateTime(value.Year(), value.Month(), value.Day(), 0, 0, 0);
        return true;
    } catch (const VException&) {
        return false;
    }
}

struct Schedule {
    const char16_t* typeField;
    const char16_t* dateField;
    const char16_t* dateMessage;
    const char16_t* hoursField;
    const char16_t* daysField;
    void (VBLUserTimeOff::*setType)(const VSQLDatum&);
    void (VBLUserTimeOff::*setDate)(const VSQLDatum&);
    void (VBLUserTimeOff::*setHours)(const VSQLDatum&);
};

const Schedule accrual{u"UserTimeoff.AccrueFrequencyType",
                       u"UserTimeoff.AccrueDate",
                       u"Invalid Accrue Date.",
                       u"UserTimeoff.AccrueHours",
                       u"UserTimeoff.AccrueDays",
                       &VBLUserTimeOff::SetAccrueFrequencyType,
                       &VBLUserTimeOff::SetAccrueExecuteDate,
                       &VBLUserTimeOff::SetAccrueHours};
const Schedule reset{u"UserTimeoff.ResetFrequencyType",
                     u"UserTimeoff.ResetDate",
                     u"Invalid Reset Date.",
                     u"UserTimeoff.ResetHours",
                     u"UserTimeoff.ResetDays",
                     &VBLUserTimeOff::SetResetFrequencyType,
                     &VBLUserTimeOff::SetResetExecuteDate,
                     &VBLUserTimeOff::SetResetHours};

// The schedule's frequency type, and for the types 1 to 5 its date and hours; false after an
// error was reported.
bool ReadSchedule(IAdminModuleHost& host, State& state, const TypeFields& fields,
                  const Schedule& schedule, VBLUserTimeOff& allowance) {
    const String typeText = fields.Text(schedule.typeField);
    VSQLInt type;
    try {
        type.FromText(typeText.GetText());
    } catch (const VException&) {
        Fail(host, state, fields.Name(schedule.typeField), String(u"Invalid Frequency Id."));
        return false;
    }
    (allowance.*schedule.setType)(type);
    const std::u16string_view text = typeText.GetView();
    if (text.size() != 1 || text[0] < u'1' || text[0] > u'5')
        return true;

    VSQLDateTime date;
    if (!ReadDateTime(fields.Text(schedule.dateField), VUserStatusModuleContext::FormatsOf(host),
                      date)) {
        Fail(host, state, fields.Name(schedule.dateField), String(schedule.dateMessage));
        return false;
    }
    (allowance.*schedule.setDate)(date);
    double hours = 0;
    String badField;
    if (!ReadHours(fields, *state.user, schedule.hoursField, schedule.daysField, hours, badField)) {
        Fail(host, state, badField, invalidNumber);
        return false;
    }
    (allowance.*schedule.setHours)(Hours(hours));
    return true;
}

} // namespace

bool TimeOffAllowance(IAdminModuleHost& host, State& state, const String& name,
                      const String& value) {
    if (!BeginsWith(name, u"UserTimeoff.TimeOffId"))
        return false;
    VBLUser& user = *state.user;
    if (!state.timeOffSeen) {
        // Without "maintain" the user ends with exactly the allowances of the form.
        state.timeOffSeen = true;
        state.timeOffs.RemoveAll();
        if (!state.userId.IsNull() && ReadsTrue(host.GetFormValue(u"UserTimeoff.Maintain")))
            state.timeOffs = user.GetUserTimeOffSet();
    }
    if (value.IsEmpty())
        return true;
    VSQLReference typeId;
    try {
        typeId.FromText(value.GetText());
    } catch (const VException&) {
        return Fail(host, state, name, String(u"Invalid Time Off Id."));
    }
    const TypeFields fields(host, value);
    VBLUserTimeOff allowance(VBLTimeOff(host.GetDatabase(), typeId));

    if (ReadsTrue(host.GetFormValue(fields.Name(u"UserTimeoff.unassign").GetText()))) {
        state.timeOffs.Remove(allowance);
        return true;
    }

    const String hoursText = fields.Text(u"UserTimeoff.hoursallowed");
    const String daysText = fields.Text(u"UserTimeoff.daysallowed");
    const String asOfText = fields.Text(u"UserTimeoff.asof");
    if (hoursText.IsEmpty() && daysText.IsEmpty() && asOfText.IsEmpty()) {
        allowance.SetTotalHoursAllowed(Hours(0));
        allowance.SetResetDate(VSQLDateMin::VSQLDateMinFromValue(sql_date::MinimumDate()));
    } else {
        double hours = 0;
        String badField;
        if (!ReadHours(fields, user, u"UserTimeoff.hoursallowed", u"UserTimeoff.daysallowed", hours,
                       badField))
            return Fail(host, state, badField, invalidNumber);
        allowance.SetTotalHoursAllowed(Hours(hours));
        VSQLDateMin asOf;
        try {
            asOf.FromTextWithProvider(asOfText.GetText(),
                                      VUserStatusModuleContext::FormatsOf(host));
        } catch (const VException&) {
            return Fail(host, state, fields.Name(u"UserTimeoff.asof"),
                        String(u"Invalid As Of Date."));
        }
        allowance.SetResetDate(asOf);
    }
    if (!ReadSchedule(host, state, fields, accrual, allowance) ||
        !ReadSchedule(host, state, fields, reset, allowance))
        return true;

    state.timeOffs.Remove(allowance);
    state.timeOffs.Add(allowance);
    return true;
}

} // namespace VUserEditorHandlers
