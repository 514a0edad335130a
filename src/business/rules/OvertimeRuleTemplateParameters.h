// The settings of the overtime templates, one class per template family, and the factory that
// loads a rule's stored settings into the class of its template type and saves them back.
//
// Settings are stored as name/text rows (OvertimeRuleSettings). Groups of settings with an
// Enabled flag are read only when the flag's name is stored, and written only when the flag
// is on, so a switched-off group leaves no rows and reloads with its defaults.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <vector>

class ISQLDatabase;

// A field with its getter and setter, named after it.
#define ZQ_OVERTIME_PARAMETER(Type, Name, Default)                                                 \
public:                                                                                            \
    Type Get##Name() const {                                                                       \
        return m_##Name;                                                                           \
    }                                                                                              \
    void Set##Name(Type value) {                                                                   \
        m_##Name = value;                                                                          \
    }                                                                                              \
                                                                                                   \
private:                                                                                           \
    Type m_##Name = Default;

namespace Vantrel {

class IOvertimeRuleTemplateParameters {
public:
    virtual ~IOvertimeRuleTemplateParameters();
};

// Type 5.
class BiConditionalAndOvertimeRuleTemplateParameters : public IOvertimeRuleTemplateParameters {
    ZQ_OVERTIME_PARAMETER(double, DailyOvertimeGreaterStart, 0)
    ZQ_OVERTIME_PARAMETER(double, OvertimeGreaterRate, 0)
    ZQ_OVERTIME_PARAMETER(double, WeeklyOvertimeGreaterStart, 0)
};

// Types 3 and 4 (type 4 neither reads nor writes StraightHourThreshold).
class BiConditionalOvertimeRuleTemplateParameters : public IOvertimeRuleTemplateParameters {
    ZQ_OVERTIME_PARAMETER(bool, DailyOvertimeGreaterEnabled, false)
    ZQ_OVERTIME_PARAMETER(double, DailyOvertimeGreaterStart, 0)
    ZQ_OVERTIME_PARAMETER(double, DailyOvertimeGreaterRate, 0)
    ZQ_OVERTIME_PARAMETER(bool, WeeklyOvertimeGreaterEnabled, false)
    ZQ_OVERTIME_PARAMETER(double, WeeklyOvertimeGreaterStart, 0)
    ZQ_OVERTIME_PARAMETER(double, WeeklyOvertimeGreaterRate, 0)
    ZQ_OVERTIME_PARAMETER(double, StraightHourThreshold, 8.0)
};

// Type 1. Its stored "StraightHourThreshold" is CaliforniaStraightHourThreshold (default 0);
// the inherited StraightHourThreshold is not used.
class CaliforniaOvertimeRuleTemplateParameters
    : public BiConditionalOvertimeRuleTemplateParameters {
    ZQ_OVERTIME_PARAMETER(bool, DailyOvertimeBetweenEnabled, false)
    ZQ_OVERTIME_PARAMETER(double, DailyOvertimeBetweenStart, 0)
    ZQ_OVERTIME_PARAMETER(double, DailyOvertimeBetweenEnd, 0)
    ZQ_OVERTIME_PARAMETER(double, DailyOvertimeBetweenRate, 0)
    ZQ_OVERTIME_PARAMETER(bool, SeventhConsecutiveOvertimeBetweenEnabled, false)
    ZQ_OVERTIME_PARAMETER(double, SeventhConsecutiveOvertimeBetweenStart, 0)
    ZQ_OVERTIME_PARAMETER(double, SeventhConsecutiveOvertimeBetweenEnd, 0)
    ZQ_OVERTIME_PARAMETER(double, SeventhConsecutiveOvertimeBetweenRate, 0)
    ZQ_OVERTIME_PARAMETER(bool, SeventhConsecutiveOvertimeGreaterEnabled, false)
    ZQ_OVERTIME_PARAMETER(double, SeventhConsecutiveOvertimeGreaterStart, 0)
    ZQ_OVERTIME_PARAMETER(double, SeventhConsecutiveOvertimeGreaterRate, 0)
    ZQ_OVERTIME_PARAMETER(double, CaliforniaStraightHourThreshold, 0)
};

// Type 2. PeriodType: 0 per day, 1 per week, 2 per whole period.
class SingleConditionOvertimeRuleTemplateParameters : public IOvertimeRuleTemplateParameters {
    ZQ_OVERTIME_PARAMETER(int, PeriodType, 0)
    ZQ_OVERTIME_PARAMETER(double, Hours, 0)
    ZQ_OVERTIME_PARAMETER(double, Rate, 0)
    ZQ_OVERTIME_PARAMETER(bool, AllDays, false)
    ZQ_OVERTIME_PARAMETER(bool, WorkDays, false)
    ZQ_OVERTIME_PARAMETER(bool, WeeklyDaysOff, false)
    ZQ_OVERTIME_PARAMETER(bool, Holidays, false)
};

// One threshold of a day rule: the hours above StartHours are paid at Rate. The only
// operator is "Greater Than" (any letter case).
class DailyOvertimeThreshold {
    ZQ_OVERTIME_PARAMETER(Vantrel::String, Operator, Vantrel::String())
    ZQ_OVERTIME_PARAMETER(double, StartHours, 0)
    ZQ_OVERTIME_PARAMETER(double, Rate, 0)
};

// A day rule: the days it applies to ("All Days", "Work Days", "Weekly Days Off",
// "Holidays", "Sunday" ... "Saturday") and its thresholds. ThresholdCount, not the number
// held, is what counts.
class DailyOvertimeDay {
public:
    DailyOvertimeDay() = default;
    // Copies Day, ThresholdCount and the first ThresholdCount thresholds; ERROR_OUTOFRANGE when
    // fewer are held.
    DailyOvertimeDay(const DailyOvertimeDay& other);
    DailyOvertimeDay& operator=(const DailyOvertimeDay& other);

    // Appends a copy.
    void AddThreshold(const DailyOvertimeThreshold& threshold) {
        m_thresholds.push_back(threshold);
    }
    // ERROR_OUTOFRANGE past the thresholds held.
    DailyOvertimeThreshold& GetThreshold(unsigned int index);
    const DailyOvertimeThreshold& GetThreshold(unsigned int index) const;
    unsigned int GetThresholdsHeld() const {
        return static_cast<unsigned int>(m_thresholds.size());
    }

    ZQ_OVERTIME_PARAMETER(Vantrel::String, Day, Vantrel::String())
    ZQ_OVERTIME_PARAMETER(int, ThresholdCount, 0)

private:
    std::vector<DailyOvertimeThreshold> m_thresholds;
};

// Type 6: DayCount day rules (DayCount, not the number held, is what counts).
class DailyOvertimeRuleTemplateParameters : public IOvertimeRuleTemplateParameters {
public:
    void AddDay(const DailyOvertimeDay& day) { m_days.push_back(day); }
    // ERROR_OUTOFRANGE past the day rules held.
    DailyOvertimeDay& GetDayRule(unsigned int index);
    const DailyOvertimeDay& GetDayRule(unsigned int index) const;
    unsigned int GetDaysHeld() const { return static_cast<unsigned int>(m_days.size()); }

    ZQ_OVERTIME_PARAMETER(int, DayCount, 0)

private:
    std::vector<DailyOvertimeDay> m_days;
};

// The threshold operator "Greater Than", in any letter case.
bool IsGreaterThanOperator(const Vantrel::String& op);

class OvertimeRuleTemplateParametersFactory {
public:
    explicit OvertimeRuleTemplateParametersFactory(ISQLDatabase* database) : m_database(database) {}
    virtual ~OvertimeRuleTemplateParametersFactory();

    // The rule's stored settings read into the class of the type (1 to 6); 618
    // "OvertimeRuleTemplateParametersFactory::GetOvertimeRuleTemplateParameters - Unknown
    // Template Type." for any other type.
    virtual std::shared_ptr<IOvertimeRuleTemplateParameters>
    GetOvertimeRuleTemplateParameters(const VSQLDatum& ruleId, int templateType);
    // Replaces the rule's stored settings with the set (read as the class of the type); a type
    // outside 1 to 6 writes nothing.
    void SaveOvertimeRuleTemplateParameters(const VSQLDatum& ruleId, int templateType,
                                            const IOvertimeRuleTemplateParameters* parameters);

private:
    ISQLDatabase* m_database;
};

} // namespace Vantrel

#undef ZQ_OVERTIME_PARAMETER
