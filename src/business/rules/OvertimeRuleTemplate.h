// The six overtime templates: each turns the work hours of a timesheet's weeks (or period)
// into overtime entries, from its parameter set. The slice-based ones (types 1, 3, 4, 5, 6)
// collect time slices per day of the covering weeks and turn them into entries once every
// pass has run, so a failing pass leaves the result untouched; Single Condition (type 2) adds
// entries directly.
#pragma once

#include "base/StringT.h"
#include "business/rules/IOvertimeResult.h"
#include "business/rules/ITimesheetData.h"
#include "business/rules/OvertimeRuleTemplateParameters.h"
#include "business/rules/OvertimeSlice.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <vector>

namespace Vantrel {

class IOvertimeRuleTemplateInfo {
public:
    // A reference datum holding the type number.
    virtual VSQLDatum GetTemplateType() const = 0;
    virtual Vantrel::String GetName() const = 0;
    virtual ~IOvertimeRuleTemplateInfo();
};

class IOvertimeRuleTemplate {
public:
    // Reads the parameters as the class of the template's type; exceptions of the timesheet
    // data pass through.
    virtual void Apply(ITimesheetData& data, const IOvertimeRuleTemplateParameters& parameters,
                       IOvertimeResult& result) = 0;
    virtual ~IOvertimeRuleTemplate();
};

// The frame of the slice-based templates: one slice list per day of the covering weeks, the
// template's passes, then (where the template asks) ResolveOverlaps and one entry per rate and
// day, dated from the weeks' start.
class SliceOvertimeRuleTemplate : public virtual IOvertimeRuleTemplateInfo,
                                  public virtual IOvertimeRuleTemplate {
public:
    void Apply(ITimesheetData& data, const IOvertimeRuleTemplateParameters& parameters,
               IOvertimeResult& result) override;

    // Slice lists by day index of the covering weeks' days.
    class DaySlices {
    public:
        explicit DaySlices(unsigned int count) : m_lists(count) {}
        // ERROR_OUTOFRANGE for an index past the days.
        OvertimeSliceList& operator[](unsigned int dayIndex);
        void Add(unsigned int dayIndex, double start, double end, double rate) {
            (*this)[dayIndex].Add(OvertimeSlice{start, end, rate});
        }
        unsigned int GetCount() const { return static_cast<unsigned int>(m_lists.size()); }

    private:
        std::vector<OvertimeSliceList> m_lists;
    };

protected:
    virtual void RunPasses(ITimesheetWeeks& weeks,
                           const IOvertimeRuleTemplateParameters& parameters,
                           DaySlices& slices) = 0;
    virtual bool ResolvesOverlaps() const = 0;
};

// Type 1: daily between and greater, weekly greater on capped daily hours, and the seventh
// day of a fully worked week.
class CaliforniaOvertimeRuleTemplate : public SliceOvertimeRuleTemplate {
public:
    VSQLDatum GetTemplateType() const override;
    Vantrel::String GetName() const override { return u"California Overtime"; }

protected:
    void RunPasses(ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters,
                   DaySlices& slices) override;
    bool ResolvesOverlaps() const override { return true; }
};

// Type 2: the hours above a threshold per day, per week or per whole period, at one rate.
class SingleConditionOvertimeRuleTemplate : public virtual IOvertimeRuleTemplateInfo,
                                            public virtual IOvertimeRuleTemplate {
public:
    VSQLDatum GetTemplateType() const override;
    Vantrel::String GetName() const override { return u"Single Condition Overtime"; }
    void Apply(ITimesheetData& data, const IOvertimeRuleTemplateParameters& parameters,
               IOvertimeResult& result) override;
};

// Type 3: daily and weekly overtime both, the higher rate winning where they overlap.
class BiConditionalOrBothOvertimeRuleTemplate : public SliceOvertimeRuleTemplate {
public:
    VSQLDatum GetTemplateType() const override;
    Vantrel::String GetName() const override { return u"BiConditionalOrBoth Overtime"; }

protected:
    void RunPasses(ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters,
                   DaySlices& slices) override;
    bool ResolvesOverlaps() const override { return true; }
};

// Type 4: per week, daily or weekly overtime, whichever is worth more.
class BiConditionalOrGreaterNumberOvertimeRuleTemplate : public SliceOvertimeRuleTemplate {
public:
    VSQLDatum GetTemplateType() const override;
    Vantrel::String GetName() const override { return u"BiConditionalOrGreaterNumber Overtime"; }

protected:
    void RunPasses(ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters,
                   DaySlices& slices) override;
    bool ResolvesOverlaps() const override { return true; }
};

// Type 5: daily overtime, only in weeks that reach the weekly start.
class BiConditionalAndOvertimeRuleTemplate : public SliceOvertimeRuleTemplate {
public:
    VSQLDatum GetTemplateType() const override;
    Vantrel::String GetName() const override { return u"BiConditionalAnd Overtime"; }

protected:
    void RunPasses(ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters,
                   DaySlices& slices) override;
    bool ResolvesOverlaps() const override { return false; }
};

// Type 6: day rules by kind of day, each day taking the matching rule worth most.
class DailyOvertimeRuleTemplate : public SliceOvertimeRuleTemplate {
public:
    VSQLDatum GetTemplateType() const override;
    Vantrel::String GetName() const override { return u"Daily Overtime"; }

protected:
    void RunPasses(ITimesheetWeeks& weeks, const IOvertimeRuleTemplateParameters& parameters,
                   DaySlices& slices) override;
    bool ResolvesOverlaps() const override { return false; }
};

class OvertimeRuleTemplateFactory {
public:
    // A new template of the type (1 to 6); 618 "OvertimeRuleTemplateFactory::
    // GetOvertimeRuleTemplate - Unknown Template Type." for any other.
    virtual std::shared_ptr<IOvertimeRuleTemplate> GetOvertimeRuleTemplate(int templateType);
    virtual ~OvertimeRuleTemplateFactory();
};

} // namespace Vantrel
