// Placeholders until the classes are built.
#include "base/Exception.h"
#include "business/rules/OvertimeRuleSettings.h"
#include "business/rules/OvertimeRuleTemplate.h"
#include "business/rules/TimesheetRuleData.h"
#include "business/rules/VBLOvertimeRule.h"
#include "business/timesheet/VBLTimesheet.h"

using Vantrel::ThrowNotImplemented;

// Bodies of this form have no return statement, so ThrowNotImplemented must not come back: running
// off the end of a function that returns a value is undefined behaviour. The parameters are
// unnamed because nothing reads them.
double SumWorkHours(const TimesheetDayList&) {
    ThrowNotImplemented();
}
double SumTimeOffHours(const TimesheetDayList&) {
    ThrowNotImplemented();
}
// Bases and members are constructed before a constructor's body runs. When an exception leaves the
// body they are destroyed again and no TimesheetDay exists, so its own destructor is not called.
TimesheetDay::TimesheetDay(VBLTimesheetColumn*, VBLPreferenceSource&) {
    ThrowNotImplemented();
}
TimesheetDay::TimesheetDay(VBLTimesheetColumn*, std::shared_ptr<VBLHolidayCalendar>,
                           VBLPreferenceSource&) {
    ThrowNotImplemented();
}
TimesheetDay::TimesheetDay(std::shared_ptr<VBLHolidayCalendar>, const VSQLDatum&,
                           VBLPreferenceSource&) {
    ThrowNotImplemented();
}
double TimesheetDay::GetWorkHours() {
    ThrowNotImplemented();
}
double TimesheetDay::GetTimeOffHours() {
    ThrowNotImplemented();
}
bool TimesheetDay::IsOfDayType(const DayTypes&) {
    ThrowNotImplemented();
}
TimesheetWeek::TimesheetWeek(const VSQLDatum&, VBLPreferenceSource&) {
    ThrowNotImplemented();
}
TimesheetPeriodRange::TimesheetPeriodRange(ISQLDatabase*, VBLTimesheet&, VBLPreferenceSource&) {
    ThrowNotImplemented();
}
const TimesheetDayList& TimesheetPeriodRange::GetDays() {
    ThrowNotImplemented();
}
VSQLDatum TimesheetPeriodRange::GetStartDate() {
    ThrowNotImplemented();
}
VSQLDatum TimesheetPeriodRange::GetEndDate() {
    ThrowNotImplemented();
}
TimesheetWeekRange::TimesheetWeekRange(ISQLDatabase*, VBLTimesheet&, VBLPreferenceSource&,
                                       VLogger*) {
    ThrowNotImplemented();
}
// Defaulted instead of calling ThrowNotImplemented: destructors are noexcept unless declared
// otherwise, and an exception leaving one ends the program through std::terminate. The other
// destructors here follow the same rule.
TimesheetWeekRange::~TimesheetWeekRange() = default;
const TimesheetDayList& TimesheetWeekRange::GetDays() {
    ThrowNotImplemented();
}
const TimesheetWeekList& TimesheetWeekRange::GetWeeks() {
    ThrowNotImplemented();
}
ITimesheetDay* TimesheetWeekRange::GetDay(const VSQLDatum&) {
    ThrowNotImplemented();
}
// Keeps the addresses of the timesheet and the preferences, so both must outlive this object. The
// same arguments go on to m_period and m_weeks, and an exception from either constructor leaves no
// TimesheetRuleData behind.
TimesheetRuleData::TimesheetRuleData(ISQLDatabase* database, VBLTimesheet& timesheet,
                                     VBLPreferenceSource& preferences, VLogger* log)
    : m_database(database), m_timesheet(&timesheet), m_preferences(&preferences),
      m_period(database, timesheet, preferences), m_weeks(database, timesheet, preferences, log) {}

// The OvertimeSliceList members from here to AddToResult also have bodies in OvertimeSlice.cpp. A
// program may hold one definition of each, so this block has to go before the two files are linked
// together.
unsigned int OvertimeSliceList::Add(const OvertimeSlice&) {
    ThrowNotImplemented();
}
void OvertimeSliceList::InsertAt(unsigned int, const OvertimeSlice&) {
    ThrowNotImplemented();
}
void OvertimeSliceList::Assign(const OvertimeSliceList&) {
    ThrowNotImplemented();
}
OvertimeSlice& OvertimeSliceList::Get(unsigned int) {
    ThrowNotImplemented();
}
const OvertimeSlice& OvertimeSliceList::Get(unsigned int) const {
    ThrowNotImplemented();
}
void OvertimeSliceList::RemoveAt(unsigned int) {
    ThrowNotImplemented();
}
void OvertimeSliceList::Sort() {
    ThrowNotImplemented();
}
void OvertimeSliceList::CutOverlaps() {
    ThrowNotImplemented();
}
void OvertimeSliceList::ResolveOverlaps() {
    ThrowNotImplemented();
}
double OvertimeSliceList::Value(double) {
    ThrowNotImplemented();
}
void OvertimeSliceList::AddToResult(IOvertimeResult&, int) const {
    ThrowNotImplemented();
}

namespace Vantrel {
void SliceOvertimeRuleTemplate::Apply(ITimesheetData&, const IOvertimeRuleTemplateParameters&,
                                      IOvertimeResult&) {
    ThrowNotImplemented();
}
OvertimeSliceList& SliceOvertimeRuleTemplate::DaySlices::operator[](unsigned int) {
    ThrowNotImplemented();
}
// Defines the two functions for one template class. Names in a parameter list after "Class::" are
// looked up in that class too, which is how the unqualified DaySlices is found; a class that does
// not see that name cannot use the macro.
#define ZQ_STUB_TEMPLATE(Class)                                                                    \
    VSQLDatum Class::GetTemplateType() const {                                                     \
        ThrowNotImplemented();                                                                     \
    }                                                                                              \
    void Class::RunPasses(ITimesheetWeeks&, const IOvertimeRuleTemplateParameters&, DaySlices&) {  \
        ThrowNotImplemented();                                                                     \
    }
// The macro expands to complete function definitions, so no semicolon follows. A class that gets
// its own bodies must lose its line here, or both functions are defined twice; the other lines can
// stay.
ZQ_STUB_TEMPLATE(CaliforniaOvertimeRuleTemplate)
ZQ_STUB_TEMPLATE(BiConditionalOrBothOvertimeRuleTemplate)
ZQ_STUB_TEMPLATE(BiConditionalOrGreaterNumberOvertimeRuleTemplate)
ZQ_STUB_TEMPLATE(BiConditionalAndOvertimeRuleTemplate)
ZQ_STUB_TEMPLATE(DailyOvertimeRuleTemplate)
VSQLDatum SingleConditionOvertimeRuleTemplate::GetTemplateType() const {
    ThrowNotImplemented();
}
void SingleConditionOvertimeRuleTemplate::Apply(ITimesheetData&,
                                                const IOvertimeRuleTemplateParameters&,
                                                IOvertimeResult&) {
    ThrowNotImplemented();
}
std::shared_ptr<IOvertimeRuleTemplate> OvertimeRuleTemplateFactory::GetOvertimeRuleTemplate(int) {
    ThrowNotImplemented();
}
OvertimeRuleTemplateFactory::~OvertimeRuleTemplateFactory() = default;

// The inline AddDay in the header stores its argument with push_back and so runs this constructor:
// it fails as well, leaving the list of days as it was. AddThreshold copies only a
// DailyOvertimeThreshold and does not come through here.
DailyOvertimeDay::DailyOvertimeDay(const DailyOvertimeDay&) {
    ThrowNotImplemented();
}
DailyOvertimeDay& DailyOvertimeDay::operator=(const DailyOvertimeDay&) {
    ThrowNotImplemented();
}
DailyOvertimeThreshold& DailyOvertimeDay::GetThreshold(unsigned int) {
    ThrowNotImplemented();
}
const DailyOvertimeThreshold& DailyOvertimeDay::GetThreshold(unsigned int) const {
    ThrowNotImplemented();
}
DailyOvertimeDay& DailyOvertimeRuleTemplateParameters::GetDayRule(unsigned int) {
    ThrowNotImplemented();
}
const DailyOvertimeDay& DailyOvertimeRuleTemplateParameters::GetDayRule(unsigned int) const {
    ThrowNotImplemented();
}
// m_database is a plain pointer, so the defaulted destructor does not delete it: the connection
// belongs to the caller and must outlive the factory's use of it.
OvertimeRuleTemplateParametersFactory::~OvertimeRuleTemplateParametersFactory() = default;
// The type is not looked at, so 1 to 6 end the same way as an unknown type, and the error for an
// unknown template type is not raised here.
std::shared_ptr<IOvertimeRuleTemplateParameters>
OvertimeRuleTemplateParametersFactory::GetOvertimeRuleTemplateParameters(const VSQLDatum&, int) {
    ThrowNotImplemented();
}
void OvertimeRuleTemplateParametersFactory::SaveOvertimeRuleTemplateParameters(
    const VSQLDatum&, int, const IOvertimeRuleTemplateParameters*) {
    ThrowNotImplemented();
}
} // namespace Vantrel

// The output parameter is not touched before the exception, so a value the caller put there
// beforehand is still in place. The same holds for the other getters of the map.
bool OvertimeRuleSettingMap::GetString(const Vantrel::String&, Vantrel::String&) {
    ThrowNotImplemented();
}
bool OvertimeRuleSettingMap::Contains(const Vantrel::String&) {
    ThrowNotImplemented();
}
bool OvertimeRuleSettingMap::GetDatum(const Vantrel::String&, VSQLDatum&) {
    ThrowNotImplemented();
}
bool OvertimeRuleSettingMap::GetBool(const Vantrel::String&, bool&) {
    ThrowNotImplemented();
}
bool OvertimeRuleSettingMap::GetDouble(const Vantrel::String&, double&) {
    ThrowNotImplemented();
}
bool OvertimeRuleSettingMap::GetInt(const Vantrel::String&, int&) {
    ThrowNotImplemented();
}
void OvertimeRuleSettingMap::SetString(const Vantrel::String&, const Vantrel::String&) {
    ThrowNotImplemented();
}
void OvertimeRuleSettingMap::SetDatum(const Vantrel::String&, const VSQLDatum&) {
    ThrowNotImplemented();
}
void OvertimeRuleSettingMap::SetBool(const Vantrel::String&, bool) {
    ThrowNotImplemented();
}
void OvertimeRuleSettingMap::SetDouble(const Vantrel::String&, double) {
    ThrowNotImplemented();
}
void OvertimeRuleSettingMap::SetInt(const Vantrel::String&, int) {
    ThrowNotImplemented();
}
// The unique_ptr return type makes the caller the owner of the loaded map; Save takes a map by
// reference and leaves ownership where it is.
std::unique_ptr<OvertimeRuleSettingMap> OvertimeRuleSettingStore::Load(const VSQLDatum&) {
    ThrowNotImplemented();
}
void OvertimeRuleSettingStore::Save(const VSQLDatum&, OvertimeRuleSettingMap&) {
    ThrowNotImplemented();
}

// Shared by both constructors below, so a rule made without an id and one made with an id carry
// the same description. static keeps the name private to this file.
static const VBLObjectDescription overtimeRuleDescription{
    u"VBLOvertimeRule", u"OvertimeRule", u"Cannot delete a null Overtime Rule.", true};
VBLOvertimeRule::VBLOvertimeRule(ISQLDatabase* database)
    : VBLObject(overtimeRuleDescription, database) {}
VBLOvertimeRule::VBLOvertimeRule(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(overtimeRuleDescription, database, id) {}
// Each base is named because a user-written copy constructor default-constructs the bases it
// leaves out: without VBLObject(other) the copy would not take over the state held there.
VBLOvertimeRule::VBLOvertimeRule(const VBLOvertimeRule& other)
    : IBusinessRule(other), IOvertimeRule(other), VBLObject(other) {}
// Only the VBLObject part is assigned. A field added to VBLOvertimeRule itself must be copied here
// and in the copy constructor by hand, since neither is generated by the compiler. Self-assignment
// is left to VBLObject to handle.
VBLOvertimeRule& VBLOvertimeRule::operator=(const VBLOvertimeRule& other) {
    VBLObject::operator=(other);
    return *this;
}
VBLOvertimeRule::~VBLOvertimeRule() = default;
Vantrel::String VBLOvertimeRule::GetName() {
    ThrowNotImplemented();
}
Vantrel::String VBLOvertimeRule::GetDescription() {
    ThrowNotImplemented();
}
bool VBLOvertimeRule::IsEnabled() {
    ThrowNotImplemented();
}
int VBLOvertimeRule::GetTemplateType() {
    ThrowNotImplemented();
}
void VBLOvertimeRule::SetName(const Vantrel::String&) {
    ThrowNotImplemented();
}
void VBLOvertimeRule::SetDescription(const Vantrel::String&) {
    ThrowNotImplemented();
}
void VBLOvertimeRule::SetEnabled(bool) {
    ThrowNotImplemented();
}
void VBLOvertimeRule::SetTemplateType(int) {
    ThrowNotImplemented();
}
bool VBLOvertimeRule::operator==(VBLOvertimeRule&) {
    ThrowNotImplemented();
}
void VBLOvertimeRule::CalculateOvertime(ITimesheetData&, IOvertimeResult&) {
    ThrowNotImplemented();
}
// Forwards to the base, so a row gets the defaults of VBLObject and none particular to overtime
// rules.
void VBLOvertimeRule::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
}
