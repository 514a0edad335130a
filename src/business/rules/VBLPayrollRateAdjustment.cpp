/*
 * Keeps payroll rate adjustments as table rows and gathers one user's adjustments by date so that
 * they can be deleted together. An adjustment's values live in the row of its VBLObject, filled at
 * once by Fill or read on first use. The set selects rows with UserAndDates and hands them to
 * TakeByDates, which holds each row once under its Id. DeleteAll then removes the held rows in
 * batches, inside one transaction.
 */
#include "business/rules/VBLPayrollRateAdjustment.h"

#include "business/base/VBLClock.h"
#include "business/base/VBLDateRange.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

namespace {

const VBLObjectDescription adjustmentKind{u"VBLPayrollRateAdjustment", u"PayrollRateAdjustment",
                                          u"Object is null.", true};

// A plain DATE of the day a date datum of any date type holds.
VSQLDate DayOf(const VSQLDatum& date) {
    // Reducing both sides to whole days keeps the last day of a range inclusive: with an end of
    // the 7th at 00:00, an entry of the 7th at 15:00 still compares as equal to the end.
    return VSQLDate::VSQLDateFromValue(date.ValueDate());
}

} // namespace

VBLPayrollRateAdjustment::VBLPayrollRateAdjustment(ISQLDatabase* database, const VSQLDatum& userId,
                                                   const VSQLDatum& date, double hours,
                                                   double factor)
    : VBLObject(adjustmentKind, database) {
    Fill(userId, date, hours, factor);
    // Fill writes to the row directly and leaves the object unchanged, so a new adjustment has to
    // be marked for Save to insert it. The constructor for a stored row omits this on purpose of
    // staying unchanged.
    MarkDirty();
}

VBLPayrollRateAdjustment::VBLPayrollRateAdjustment(ISQLDatabase* database, const VSQLDatum& id,
                                                   const VSQLDatum& userId, const VSQLDatum& date,
                                                   double hours, double factor)
    : VBLObject(adjustmentKind, database, id) {
    Fill(userId, date, hours, factor);
}

VBLPayrollRateAdjustment::VBLPayrollRateAdjustment(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(adjustmentKind, database, id) {}

void VBLPayrollRateAdjustment::Fill(const VSQLDatum& userId, const VSQLDatum& date, double hours,
                                    double factor) {
    // Adopting the row as loaded means that later getters use the values set here and do not read
    // the database.
    Row& row = AdoptLoadedRow();
    AssignConverted(row.GetField(u"UserId"), userId);
    row.GetField(u"EntryDate").SetValue(date.IsNull() ? VBLClock::Today() : date.ValueDate());
    row.GetField(u"Hours").SetValue(sql_numeric(hours));
    row.GetField(u"AdjustmentFactor").SetValue(sql_numeric(factor));
}

void VBLPayrollRateAdjustment::SetDefaults(Row& row) {
    VBLObject::SetDefaults(row);
    row.GetField(u"EntryDate").SetValue(VBLClock::Today());
    row.GetField(u"Hours").SetValue(sql_numeric(0.0));
    row.GetField(u"AdjustmentFactor").SetValue(sql_numeric(1.0));
}

double VBLPayrollRateAdjustment::GetHours() {
    return NumberOrZero(Field(u"Hours"));
}

double VBLPayrollRateAdjustment::GetAdjustmentFactor() {
    // A null factor reads as 0, not as the default of 1 that SetDefaults gives.
    return NumberOrZero(Field(u"AdjustmentFactor"));
}

void VBLPayrollRateAdjustment::Delete() {
    if (IsNull())
        return;
    VBLObject::Delete();
    // The values stay, so that saving again stores them as a new adjustment.
    MarkDirty();
}

void VBLPayrollRateAdjustmentSet::LoadByUserAndDates(const VSQLDatum& userId,
                                                     const VSQLDatum& start, const VSQLDatum& end) {
    // A range that ends before it starts holds no days, so the table is not read and the set stays
    // as it was.
    if (CompareDates(start, end) > 0)
        return;
    VSQLRowSet rows(m_database, u"PayrollRateAdjustment");
    rows.Select(UserAndDates(userId, start, end));
    TakeByDates(rows, start, end);
}

VSQLQuery VBLPayrollRateAdjustmentSet::UserAndDates(const VSQLDatum& userId, const VSQLDatum& start,
                                                    const VSQLDatum& end) {
    return WhereAnd(WhereEqual(u"UserId", userId),
                    WhereAnd(WhereGreaterEqual(u"EntryDate", DayOf(start)),
                             WhereLessEqual(u"EntryDate", DayOf(end))));
}

void VBLPayrollRateAdjustmentSet::TakeByDates(const VSQLRowSet& rows, const VSQLDatum& start,
                                              const VSQLDatum& end) {
    const VSQLDate first = DayOf(start);
    const VSQLDate last = DayOf(end);
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const VSQLDate day = DayOf(row.GetField(u"EntryDate"));
        // The rows may come from a wider read made earlier, so the dates are checked again here.
        // The user is not: the caller passes rows of the wanted user only.
        if (CompareDates(day, first) < 0 || CompareDates(day, last) > 0)
            continue;
        const VSQLDatum& id = row.GetField(u"Id");
        // An Id already in the map keeps its adjustment, so overlapping ranges, such as the 1st to
        // the 7th and then the 5th to the 10th, hold the shared days' rows once.
        m_adjustments.try_emplace(id.ValueInt(), m_database, id, row.GetField(u"UserId"),
                                  row.GetField(u"EntryDate"), NumberOrZero(row.GetField(u"Hours")),
                                  NumberOrZero(row.GetField(u"AdjustmentFactor")));
    }
}

VBLPayrollRateAdjustment VBLPayrollRateAdjustmentSet::GetObject(unsigned int index) const {
    if (index >= m_adjustments.size())
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLObjectSet<Object>", u"GetObject",
                    u"Out of range.");
    // Map iterators cannot jump, so this steps from the lowest Id up to the position.
    return std::next(m_adjustments.begin(), index)->second;
}

void VBLPayrollRateAdjustmentSet::DeleteAll() {
    // The rows go by lists of Ids, in ascending order, rather than one statement each.
    constexpr unsigned int batch = 200;
    VBLTransaction action(m_database);
    VOwnedRecordArray<VSQLDatum> ids;
    for (auto it = m_adjustments.begin(); it != m_adjustments.end();) {
        ids.Add(new VSQLDatum(it->second.GetId()));
        // The iterator advances inside the test, after its Id was added, so the last, partly
        // filled list is sent too. With 450 adjustments the statements delete 200, 200 and 50
        // rows; with none, no statement is sent.
        if (++it == m_adjustments.end() || ids.GetCount() == batch) {
            m_database->DeleteWhere(u"PayrollRateAdjustment", MakeWhereColumnInList(u"Id", ids));
            ids.RemoveAll();
        }
    }
    action.Commit();
    // The set is emptied only after the commit, so a delete that throws leaves the adjustments
    // held.
    m_adjustments.clear();
}
