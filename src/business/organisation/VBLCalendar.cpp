#include "business/organisation/VBLCalendar.h"

#include "business/base/VBLClock.h"
#include "data/Row.h"

namespace {

const VBLObjectDescription kind{
    u"VBLCalendar", u"CalendarDetail", u"Cannot delete a null Calendar.",
    true,           u"Load",           u"SaveCalendar"};

} // namespace

VBLCalendar::VBLCalendar(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(kind, database, id) {}

VBLCalendar::VBLCalendar(ISQLDatabase* database, const VSQLDatum& id, const VSQLDatum& calendarId,
                         const Vantrel::String& description, const VSQLDatum& dateInfo,
                         const Vantrel::String& icon)
    : VBLObject(kind, database, id) {
    Row& row = AdoptLoadedRow();
    row.GetField(u"CalendarId").Assign(calendarId);
    row.GetField(u"DateInfo").Assign(dateInfo);
    row.GetField(u"Description").SetValue(description);
    row.GetField(u"Icon").SetValue(icon);
}

void VBLCalendar::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"DateInfo").SetValue(VBLClock::Today());
}

VSQLDatum VBLCalendar::GetCalendarId() {
    return Field(u"CalendarId");
}

Vantrel::String VBLCalendar::GetDescription() {
    return Field(u"Description").Format();
}

VSQLDatum VBLCalendar::GetDateInfo() {
    return Field(u"DateInfo");
}

Vantrel::String VBLCalendar::GetIcon() {
    return Field(u"Icon").Format();
}

void VBLCalendar::SetCalendarId(const VSQLDatum& calendarId) {
    SetField(u"CalendarId", calendarId);
}

void VBLCalendar::SetDescription(const Vantrel::String& description) {
    SetField(u"Description", VSQLChar::VSQLCharFromValue(description));
}

void VBLCalendar::SetDateInfo(const VSQLDatum& dateInfo) {
    SetField(u"DateInfo", dateInfo);
}

void VBLCalendar::SetIcon(const Vantrel::String& icon) {
    SetField(u"Icon", VSQLChar::VSQLCharFromValue(icon));
}
