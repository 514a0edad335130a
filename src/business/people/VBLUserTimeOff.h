// A user's allowance for one time-off type: how many hours the user may take and how the
// balance is accrued and reset for that user. The type's own settings are the defaults the
// allowance starts from; the user keeps one allowance per type (a row of UserTimeoff) and
// loads and saves them. The allowance is a value: no load or save of its own.
#pragma once

#include "business/base/VBLObjectSet.h"
#include "business/organisation/VBLTimeOff.h"

class VBLUserTimeOff : public VBLTimeOff {
public:
    // The type (loaded or not, as given), reset today, no hours allowed, no accrual or reset
    // settings of the user's own.
    explicit VBLUserTimeOff(const VBLTimeOff& type);
    VBLUserTimeOff(const VBLUserTimeOff&) = default;
    VBLUserTimeOff& operator=(const VBLUserTimeOff&) = default;

    // The type part; its accrual and reset settings are the type's defaults.
    VBLTimeOff GetTimeOff() const { return *this; }
    // The type's Id (the key of the user's allowances).
    VSQLDatum GetTimeOffId() const { return GetId(); }

    // The allowance's own values (they hide the type's defaults of the same names).
    VSQLDatum GetResetDate() const { return m_resetDate; }
    VSQLDatum GetTotalHoursAllowed() const { return m_totalHoursAllowed; }
    VSQLDatum GetAccrueFrequencyType() const { return m_accrueFrequencyType; }
    VSQLDatum GetResetFrequencyType() const { return m_resetFrequencyType; }
    VSQLDatum GetAccrueExecuteDate() const { return m_accrueExecuteDate; }
    VSQLDatum GetResetExecuteDate() const { return m_resetExecuteDate; }
    VSQLDatum GetAccrueHours() const { return m_accrueHours; }
    VSQLDatum GetResetHours() const { return m_resetHours; }

    // Each value keeps its kind: a datum it cannot take is refused by the datum.
    void SetResetDate(const VSQLDatum& value) { m_resetDate = value; }
    void SetTotalHoursAllowed(const VSQLDatum& value) { m_totalHoursAllowed = value; }
    void SetAccrueFrequencyType(const VSQLDatum& value) { m_accrueFrequencyType = value; }
    void SetResetFrequencyType(const VSQLDatum& value) { m_resetFrequencyType = value; }
    void SetAccrueExecuteDate(const VSQLDatum& value) { m_accrueExecuteDate = value; }
    void SetResetExecuteDate(const VSQLDatum& value) { m_resetExecuteDate = value; }
    void SetAccrueHours(const VSQLDatum& value) { m_accrueHours = value; }
    void SetResetHours(const VSQLDatum& value) { m_resetHours = value; }

private:
    VSQLDateMin m_resetDate;
    VSQLNumeric m_totalHoursAllowed;
    VSQLInt m_accrueFrequencyType{SQL_NULLABLE};
    VSQLInt m_resetFrequencyType{SQL_NULLABLE};
    VSQLDateTime m_accrueExecuteDate{SQL_NULLABLE};
    VSQLDateTime m_resetExecuteDate{SQL_NULLABLE};
    VSQLNumeric m_accrueHours{SQL_NULLABLE};
    VSQLNumeric m_resetHours{SQL_NULLABLE};
};

// A user's allowances by time-off type Id, in ascending Id order by position.
using VBLUserTimeOffSet = VBLObjectSet<VBLUserTimeOff>;
