// The parameter sets, and how each template type's settings are read from and written to a
// rule's stored settings.
#include "business/rules/OvertimeRuleTemplateParameters.h"

#include "base/Exception.h"
#include "base/TextUtil.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/rules/OvertimeRuleSettings.h"

#include <functional>
#include <string>

namespace Vantrel {

bool IsGreaterThanOperator(const Vantrel::String& op) {
    // The one operator the daily rules know. Loading and saving throw on any other text, while the
    // daily pass skips such a threshold.
    return op.CompareIgnoringCase(u"Greater Than") == 0;
}

DailyOvertimeDay::DailyOvertimeDay(const DailyOvertimeDay& other) {
    *this = other;
}

DailyOvertimeDay& DailyOvertimeDay::operator=(const DailyOvertimeDay& other) {
    if (&other == this)
        return *this;
    // The count is kept apart from the list, so a count larger than the list is refused and a
    // smaller one copies only that many: a count of 2 over 3 stored thresholds copies 2.
    const int count = other.m_ThresholdCount;
    if (count > 0 && static_cast<unsigned int>(count) > other.m_thresholds.size())
        throw Exception(ERROR_OUTOFRANGE);
    // The new list is built aside and moved in last, so a failure while copying leaves this day as
    // it was.
    std::vector<DailyOvertimeThreshold> thresholds;
    for (int j = 0; j < count; ++j)
        thresholds.push_back(other.m_thresholds[static_cast<size_t>(j)]);
    m_Day = other.m_Day;
    m_ThresholdCount = count;
    m_thresholds = std::move(thresholds);
    return *this;
}

DailyOvertimeThreshold& DailyOvertimeDay::GetThreshold(unsigned int index) {
    if (index >= m_thresholds.size())
        throw Exception(ERROR_OUTOFRANGE);
    return m_thresholds[index];
}

const DailyOvertimeThreshold& DailyOvertimeDay::GetThreshold(unsigned int index) const {
    return const_cast<DailyOvertimeDay*>(this)->GetThreshold(index);
}

DailyOvertimeDay& DailyOvertimeRuleTemplateParameters::GetDayRule(unsigned int index) {
    if (index >= m_days.size())
        throw Exception(ERROR_OUTOFRANGE);
    return m_days[index];
}

const DailyOvertimeDay& DailyOvertimeRuleTemplateParameters::GetDayRule(unsigned int index) const {
    return const_cast<DailyOvertimeRuleTemplateParameters*>(this)->GetDayRule(index);
}

namespace {

// A setting read into a field through its setter when the name is stored.
template <class Set, class Value>
void Read(OvertimeRuleSettingMap& map, const char16_t* name, Set set, Value&& value) {
    // The setter runs only for stored names; the helpers below start from zero or false and would
    // otherwise overwrite a field's default with that.
    if (map.Contains(name))
        set(value(map, name));
}

double ReadDouble(OvertimeRuleSettingMap& map, const char16_t* name) {
    double value = 0;
    map.GetDouble(name, value);
    return value;
}
bool ReadBool(OvertimeRuleSettingMap& map, const char16_t* name) {
    bool value = false;
    map.GetBool(name, value);
    return value;
}
int ReadInt(OvertimeRuleSettingMap& map, const char16_t* name) {
    int value = 0;
    map.GetInt(name, value);
    return value;
}

// One switched group: its Enabled flag and member settings of hours and rates.
struct Member {
    const char16_t* name;
    std::function<double()> get;
    std::function<void(double)> set;
};
// A group holds accessors bound by reference to one parameter set, so that set must outlive it.
// One table of names then serves loading and saving, which keeps the two in step.
struct Group {
    const char16_t* enabledName;
    std::function<bool()> getEnabled;
    std::function<void(bool)> setEnabled;
    std::vector<Member> members;
};

// Expands to two arguments, the getter and the setter lambda, to fill getEnabled and setEnabled in
// that order. Name is pasted after Get and Set, so it must match the accessor names exactly.
#define ZQ_FLAG(p, Name) [&p] { return p.Get##Name(); }, [&p](bool v) { p.Set##Name(v); }
// The stored key is given apart from Name because the two can differ:
// 7thConsecutiveOvertimeBetweenStart is a stored key, while a C++ name cannot begin with a digit.
#define ZQ_MEMBER(p, key, Name)                                                                    \
    Member {                                                                                       \
        key, [&p] { return p.Get##Name(); }, [&p](double v) { p.Set##Name(v); }                    \
    }

// Read only when the flag's name is stored, the flag then the members; a member not stored
// keeps its default.
void LoadGroup(OvertimeRuleSettingMap& map, const Group& group) {
    if (!map.Contains(group.enabledName))
        return;
    // A flag stored as false still has its members read, since only the presence of its name is
    // tested.
    group.setEnabled(ReadBool(map, group.enabledName));
    for (const Member& member : group.members)
        Read(map, member.name, member.set, ReadDouble);
}

// Written only when the flag is on.
void SaveGroup(OvertimeRuleSettingMap& map, const Group& group) {
    // A group that is off leaves no names in the map, and since saving replaces all the rule's
    // rows, its earlier hours and rates are gone; loading then finds no flag and keeps the
    // defaults.
    if (!group.getEnabled())
        return;
    map.SetBool(group.enabledName, true);
    for (const Member& member : group.members)
        map.SetDouble(member.name, member.get());
}

Group DailyGreater(BiConditionalOvertimeRuleTemplateParameters& p) {
    return {u"DailyOvertimeGreaterEnabled",
            ZQ_FLAG(p, DailyOvertimeGreaterEnabled),
            {ZQ_MEMBER(p, u"DailyOvertimeGreaterStart", DailyOvertimeGreaterStart),
             ZQ_MEMBER(p, u"DailyOvertimeGreaterRate", DailyOvertimeGreaterRate)}};
}

Group WeeklyGreater(BiConditionalOvertimeRuleTemplateParameters& p) {
    return {u"WeeklyOvertimeGreaterEnabled",
            ZQ_FLAG(p, WeeklyOvertimeGreaterEnabled),
            {ZQ_MEMBER(p, u"WeeklyOvertimeGreaterStart", WeeklyOvertimeGreaterStart),
             ZQ_MEMBER(p, u"WeeklyOvertimeGreaterRate", WeeklyOvertimeGreaterRate)}};
}

// The groups of types 3 and 4 (type 3 also stores StraightHourThreshold with the weekly
// group), and of type 1, in their order.
std::vector<Group> BiConditionalGroups(BiConditionalOvertimeRuleTemplateParameters& p,
                                       bool straightHours) {
    std::vector<Group> groups{DailyGreater(p), WeeklyGreater(p)};
    // Index 1 is the weekly group because of the order in the list above; the extra member must
    // follow that group if the order changes.
    if (straightHours)
        groups[1].members.push_back(ZQ_MEMBER(p, u"StraightHourThreshold", StraightHourThreshold));
    return groups;
}

// The greater groups reuse the keys of types 3 and 4, which works because the California set is
// also a BiConditionalOvertimeRuleTemplateParameters.
std::vector<Group> CaliforniaGroups(CaliforniaOvertimeRuleTemplateParameters& p) {
    // The shared weekly group is extended with the same stored name as type 3,
    // StraightHourThreshold, but bound to the California field. As a member of this group it is
    // read only when the weekly flag is stored and written only when it is on.
    Group weekly = WeeklyGreater(p);
    weekly.members.push_back(
        ZQ_MEMBER(p, u"StraightHourThreshold", CaliforniaStraightHourThreshold));
    return {
        {u"DailyOvertimeBetweenEnabled",
         ZQ_FLAG(p, DailyOvertimeBetweenEnabled),
         {ZQ_MEMBER(p, u"DailyOvertimeBetweenStart", DailyOvertimeBetweenStart),
          ZQ_MEMBER(p, u"DailyOvertimeBetweenEnd", DailyOvertimeBetweenEnd),
          ZQ_MEMBER(p, u"DailyOvertimeBetweenRate", DailyOvertimeBetweenRate)}},
        DailyGreater(p),
        weekly,
        {u"7thConsecutiveOvertimeBetweenEnabled",
         ZQ_FLAG(p, SeventhConsecutiveOvertimeBetweenEnabled),
         {ZQ_MEMBER(p, u"7thConsecutiveOvertimeBetweenStart",
                    SeventhConsecutiveOvertimeBetweenStart),
          ZQ_MEMBER(p, u"7thConsecutiveOvertimeBetweenEnd", SeventhConsecutiveOvertimeBetweenEnd),
          ZQ_MEMBER(p, u"7thConsecutiveOvertimeBetweenRate",
                    SeventhConsecutiveOvertimeBetweenRate)}},
        {u"7thConsecutiveOvertimeGreaterEnabled",
         ZQ_FLAG(p, SeventhConsecutiveOvertimeGreaterEnabled),
         {ZQ_MEMBER(p, u"7thConsecutiveOvertimeGreaterStart",
                    SeventhConsecutiveOvertimeGreaterStart),
          ZQ_MEMBER(p, u"7thConsecutiveOvertimeGreaterRate",
                    SeventhConsecutiveOvertimeGreaterRate)}}};
}

#undef ZQ_FLAG
#undef ZQ_MEMBER

// --- Type 5 ---

void LoadType5(OvertimeRuleSettingMap& map, BiConditionalAndOvertimeRuleTemplateParameters& p) {
    // This type has no flags, so each setting is read on its own, and one rate serves where types
    // 3 and 4 keep a daily and a weekly rate.
    Read(
        map, u"DailyOvertimeGreaterStart", [&](double v) { p.SetDailyOvertimeGreaterStart(v); },
        ReadDouble);
    Read(
        map, u"OvertimeGreaterRate", [&](double v) { p.SetOvertimeGreaterRate(v); }, ReadDouble);
    Read(
        map, u"WeeklyOvertimeGreaterStart", [&](double v) { p.SetWeeklyOvertimeGreaterStart(v); },
        ReadDouble);
}

void SaveType5(OvertimeRuleSettingMap& map,
               const BiConditionalAndOvertimeRuleTemplateParameters& p) {
    map.SetDouble(u"DailyOvertimeGreaterStart", p.GetDailyOvertimeGreaterStart());
    map.SetDouble(u"OvertimeGreaterRate", p.GetOvertimeGreaterRate());
    map.SetDouble(u"WeeklyOvertimeGreaterStart", p.GetWeeklyOvertimeGreaterStart());
}

// --- Type 2 ---

void LoadType2(OvertimeRuleSettingMap& map, SingleConditionOvertimeRuleTemplateParameters& p) {
    Read(
        map, u"PeriodType", [&](int v) { p.SetPeriodType(v); }, ReadInt);
    Read(
        map, u"Hours", [&](double v) { p.SetHours(v); }, ReadDouble);
    Read(
        map, u"Rate", [&](double v) { p.SetRate(v); }, ReadDouble);
    Read(
        map, u"DayTypes.All", [&](bool v) { p.SetAllDays(v); }, ReadBool);
    Read(
        map, u"DayTypes.WorkDays", [&](bool v) { p.SetWorkDays(v); }, ReadBool);
    Read(
        map, u"DayTypes.WeeklyDaysOff", [&](bool v) { p.SetWeeklyDaysOff(v); }, ReadBool);
    Read(
        map, u"DayTypes.Holidays", [&](bool v) { p.SetHolidays(v); }, ReadBool);
}

void SaveType2(OvertimeRuleSettingMap& map,
               const SingleConditionOvertimeRuleTemplateParameters& p) {
    // The day flags are stored even when false, so loading sets them from the row instead of
    // falling back to a default.
    map.SetInt(u"PeriodType", p.GetPeriodType());
    map.SetDouble(u"Hours", p.GetHours());
    map.SetDouble(u"Rate", p.GetRate());
    map.SetBool(u"DayTypes.All", p.GetAllDays());
    map.SetBool(u"DayTypes.WorkDays", p.GetWorkDays());
    map.SetBool(u"DayTypes.WeeklyDaysOff", p.GetWeeklyDaysOff());
    map.SetBool(u"DayTypes.Holidays", p.GetHolidays());
}

// --- Type 6 ---

Vantrel::String DayKey(int i, const char16_t* rest) {
    // Day and threshold numbers count from 0, as in Day0.Day or Day0.Threshold1.Rate. Loading and
    // saving both build their names here, so a change to the pattern would leave rows already
    // stored unread.
    return u"Day" + Vantrel::DecimalText(i) + rest;
}

Vantrel::String ThresholdKey(int i, int j, const char16_t* rest) {
    return DayKey(i, u".Threshold") + Vantrel::DecimalText(j) + rest;
}

void LoadType6(OvertimeRuleSettingMap& map, DailyOvertimeRuleTemplateParameters& p) {
    // A missing DayCount leaves 0 and so a set without days, which matches SaveType6 writing
    // nothing for a count of 0.
    int dayCount = 0;
    map.GetInt(u"DayCount", dayCount);
    p.SetDayCount(dayCount);
    for (int i = 0; i < dayCount; ++i) {
        DailyOvertimeDay day;
        Vantrel::String text;
        // A day name that is not stored loads as empty text without an error here; DayTypesOf
        // refuses it when the rule is applied.
        map.GetString(DayKey(i, u".Day"), text);
        day.SetDay(text);
        int thresholdCount = 0;
        map.GetInt(DayKey(i, u".ThresholdCount"), thresholdCount);
        day.SetThresholdCount(thresholdCount);
        for (int j = 0; j < thresholdCount; ++j) {
            DailyOvertimeThreshold threshold;
            // GetString empties text when the name is absent, so a missing operator cannot pass
            // with the text of the previous one; it ends in the exception.
            map.GetString(ThresholdKey(i, j, u".Operator"), text);
            if (!IsGreaterThanOperator(text))
                throw Exception(ERROR_NEVERHERE);
            threshold.SetOperator(text);
            double value = 0;
            map.GetDouble(ThresholdKey(i, j, u".StartHours"), value);
            threshold.SetStartHours(value);
            // Reset because GetDouble leaves its output alone when the name is absent; without it
            // a threshold starting at 8 with no stored rate would get a rate of 8.
            value = 0;
            map.GetDouble(ThresholdKey(i, j, u".Rate"), value);
            threshold.SetRate(value);
            day.AddThreshold(threshold);
        }
        // Copying a day throws when its count exceeds its list, so the day is added only after all
        // its thresholds are in.
        p.AddDay(day);
    }
}

void SaveType6(OvertimeRuleSettingMap& map, const DailyOvertimeRuleTemplateParameters& p) {
    // With no days the map stays empty, so saving clears the rule's rows.
    if (p.GetDayCount() == 0)
        return;
    map.SetInt(u"DayCount", p.GetDayCount());
    for (int i = 0; i < p.GetDayCount(); ++i) {
        const DailyOvertimeDay& day = p.GetDayRule(static_cast<unsigned int>(i));
        map.SetString(DayKey(i, u".Day"), day.GetDay());
        map.SetInt(DayKey(i, u".ThresholdCount"), day.GetThresholdCount());
        for (int j = 0; j < day.GetThresholdCount(); ++j) {
            const DailyOvertimeThreshold& threshold =
                day.GetThreshold(static_cast<unsigned int>(j));
            map.SetString(ThresholdKey(i, j, u".Operator"), threshold.GetOperator());
            // The operator is already in the map when this throws, but the map is local to the
            // save and the database has not been written yet.
            if (!IsGreaterThanOperator(threshold.GetOperator()))
                throw Exception(ERROR_NEVERHERE);
            map.SetDouble(ThresholdKey(i, j, u".StartHours"), threshold.GetStartHours());
            map.SetDouble(ThresholdKey(i, j, u".Rate"), threshold.GetRate());
        }
    }
}

template <class Parameters>
const Parameters& As(const IOvertimeRuleTemplateParameters* parameters) {
    // The cast gives null for a set of another class, so a type number that does not fit the
    // parameters ends in an exception before anything is written.
    const auto* typed = dynamic_cast<const Parameters*>(parameters);
    if (typed == nullptr)
        throw Exception(std::bad_cast());
    return *typed;
}

} // namespace

OvertimeRuleTemplateParametersFactory::~OvertimeRuleTemplateParametersFactory() = default;

std::shared_ptr<IOvertimeRuleTemplateParameters>
OvertimeRuleTemplateParametersFactory::GetOvertimeRuleTemplateParameters(const VSQLDatum& ruleId,
                                                                         int templateType) {
    // Checked before the store is read, so an unknown number costs no query and the default case
    // below can only mean type 6.
    if (templateType < 1 || templateType > 6)
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"OvertimeRuleTemplateParametersFactory",
                    u"GetOvertimeRuleTemplateParameters", u"Unknown Template Type.");
    std::unique_ptr<OvertimeRuleSettingMap> map = OvertimeRuleSettingStore(m_database).Load(ruleId);
    switch (templateType) {
    case 1: {
        auto p = std::make_shared<CaliforniaOvertimeRuleTemplateParameters>();
        for (const Group& group : CaliforniaGroups(*p))
            LoadGroup(*map, group);
        return p;
    }
    case 2: {
        auto p = std::make_shared<SingleConditionOvertimeRuleTemplateParameters>();
        LoadType2(*map, *p);
        return p;
    }
    case 3:
    case 4: {
        // Types 3 and 4 share one parameter class and differ only in StraightHourThreshold, which
        // is read for type 3; in type 4 it keeps its default.
        auto p = std::make_shared<BiConditionalOvertimeRuleTemplateParameters>();
        for (const Group& group : BiConditionalGroups(*p, templateType == 3))
            LoadGroup(*map, group);
        return p;
    }
    case 5: {
        auto p = std::make_shared<BiConditionalAndOvertimeRuleTemplateParameters>();
        LoadType5(*map, *p);
        return p;
    }
    default: {
        auto p = std::make_shared<DailyOvertimeRuleTemplateParameters>();
        LoadType6(*map, *p);
        return p;
    }
    }
}

void OvertimeRuleTemplateParametersFactory::SaveOvertimeRuleTemplateParameters(
    const VSQLDatum& ruleId, int templateType, const IOvertimeRuleTemplateParameters* parameters) {
    // An unknown type returns without an exception and leaves the stored rows as they are, where
    // loading throws.
    if (templateType < 1 || templateType > 6)
        return;
    OvertimeRuleSettingMap map;
    // The groups' accessors are shared by loading and saving; saving only reads through them.
    auto& mutableParameters = const_cast<IOvertimeRuleTemplateParameters&>(*parameters);
    switch (templateType) {
    case 1:
        for (const Group& group :
             CaliforniaGroups(const_cast<CaliforniaOvertimeRuleTemplateParameters&>(
                 As<CaliforniaOvertimeRuleTemplateParameters>(&mutableParameters))))
            SaveGroup(map, group);
        break;
    case 2:
        SaveType2(map, As<SingleConditionOvertimeRuleTemplateParameters>(parameters));
        break;
    case 3:
    case 4:
        for (const Group& group : BiConditionalGroups(
                 const_cast<BiConditionalOvertimeRuleTemplateParameters&>(
                     As<BiConditionalOvertimeRuleTemplateParameters>(&mutableParameters)),
                 templateType == 3))
            SaveGroup(map, group);
        break;
    case 5:
        SaveType5(map, As<BiConditionalAndOvertimeRuleTemplateParameters>(parameters));
        break;
    default:
        SaveType6(map, As<DailyOvertimeRuleTemplateParameters>(parameters));
        break;
    }
    // The rows are replaced only once the map is complete, so an exception above leaves the stored
    // settings unchanged. The map holds just the names of this type, so settings left by another
    // type go with the old rows.
    OvertimeRuleSettingStore(m_database).Save(ruleId, map);
}

} // namespace Vantrel
