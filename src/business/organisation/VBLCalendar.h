// One dated entry of a holiday calendar (a row of CalendarDetail): the day, a description and
// the name of the icon shown for it, belonging to the holiday calendar whose Id it carries.
// The holiday calendar reads its entries into a VBLCalendarSet; the administration page saves
// and deletes entries one by one.
#pragma once

#include "business/base/VBLObject.h"
#include "business/base/VBLObjectSet.h"

class VBLCalendar : public VBLObject {
public:
    // A stored entry (null Id: a new one), loaded on first use.
    VBLCalendar(ISQLDatabase* database, const VSQLDatum& id);
    // A loaded, unchanged entry made from values the caller read.
    VBLCalendar(ISQLDatabase* database, const VSQLDatum& id, const VSQLDatum& calendarId,
                const Vantrel::String& description, const VSQLDatum& dateInfo,
                const Vantrel::String& icon);
    VBLCalendar(const VBLCalendar&) = default;
    VBLCalendar& operator=(const VBLCalendar&) = default;

    VSQLDatum GetCalendarId();
    Vantrel::String GetDescription();
    // The day (a DATE datum); a new entry stands on today until it is set.
    VSQLDatum GetDateInfo();
    Vantrel::String GetIcon();

    void SetCalendarId(const VSQLDatum& calendarId);
    void SetDescription(const Vantrel::String& description);
    void SetDateInfo(const VSQLDatum& dateInfo);
    void SetIcon(const Vantrel::String& icon);

    // Saves in a transaction of its own (or the running action's); a refused key is 601
    // "VBLCalendar::SaveCalendar - Record already exists.".
    void SaveCalendar() { Save(); }

protected:
    void SetDefaults(Row& row) override;
};

// Calendar entries by Id.
using VBLCalendarSet = VBLObjectSet<VBLCalendar>;
