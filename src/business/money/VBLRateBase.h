// Stored hourly rates: a rate row (only its Id is used) and the rate's history of entries,
// each entry one row of the kind's entry table under the rate's Id. The three kinds differ
// only in their tables:
//
//     VBLTaskRate     TaskRate     TaskRateEntry     (TaskRateId)
//     VBLCostRate     CostRate     CostRateEntry     (CostRateId)
//     VBLPayrollRate  PayrollRate  PayrollRateEntry  (PayrollRateId)
//
// A new rate is written whole by its first Save: the rate row, whose new Id then keys every
// entry. A stored rate loads its row (600 "VBLRateBase::LoadRate - Record does not exist.")
// and its entries independently on first use. A history given to the rate must start at the
// minimum date, so that the rate is defined on every date; Save rewrites all entry rows
// (each with the day before the next entry's date as its end date, the last one with the
// maximum date, amounts at the currency's places, and the entry's description where the
// table has one) in one action, and a failed save leaves the rate as it was.
#pragma once

#include "business/base/VBLObject.h"
#include "business/money/VBLRateEntry.h"

#include <cstdint>
#include <map>
#include <vector>

// The tables of one kind of rate.
struct VBLRateTables {
    const VBLObjectDescription* description; // names the rate table
    const char16_t* entryTable;
    const char16_t* keyColumn;
};

class VBLRateBase : public VBLObject {
public:
    VBLRateBase(const VBLRateBase& other);
    VBLRateBase& operator=(const VBLRateBase& other);
    ~VBLRateBase() override;

    void LoadRate();
    // Inserts the rate row of a new rate (taking its Id) or updates a changed one.
    void SaveRate();
    void LoadHistoricalRateSet();
    void SaveHistoricalRateSet();
    // SaveRate and SaveHistoricalRateSet as one action.
    void Save();

    // A copy of the history (loaded first).
    VBLRateHistory GetHistoricalRateSet();
    // Replaces the history by a copy, to be written by the next save. 609
    // "VBLRateBase::SetHistoricalRateSet - HistoricalRateSet is Empty." for an empty history,
    // 610 "VBLRateBase::SetHistoricalRateSet - Undefined at Past." when its first entry is not
    // at the minimum date; the rate keeps its history then.
    void SetHistoricalRateSet(const VBLRateHistory& history);

    const Vantrel::String& GetEntryTableName() const { return m_entryTable; }

    std::function<void()> CaptureState() override;

protected:
    // A new rate (both parts to be written) or a stored one.
    VBLRateBase(const VBLRateTables& tables, ISQLDatabase* database);
    VBLRateBase(const VBLRateTables& tables, ISQLDatabase* database, const VSQLDatum& id);

private:
    VBLRateHistory m_history;
    bool m_entriesLoaded = false;
    bool m_entriesChanged = false;
    Vantrel::String m_entryTable;
    Vantrel::String m_keyColumn;
};

class VBLTaskRate : public VBLRateBase {
public:
    explicit VBLTaskRate(ISQLDatabase* database);
    VBLTaskRate(ISQLDatabase* database, const VSQLDatum& id);

    // The projects that each of the task rates prices (rate Id -> project Id): as the project
    // rate, or as a role, user or department rate of the project. A rate that prices no project
    // has no entry.
    static std::multimap<uint32_t, uint32_t> ProjectsPriced(ISQLDatabase* database,
                                                            const std::vector<uint32_t>& rateIds);
};

class VBLCostRate : public VBLRateBase {
public:
    explicit VBLCostRate(ISQLDatabase* database);
    VBLCostRate(ISQLDatabase* database, const VSQLDatum& id);
};

class VBLPayrollRate : public VBLRateBase {
public:
    explicit VBLPayrollRate(ISQLDatabase* database);
    VBLPayrollRate(ISQLDatabase* database, const VSQLDatum& id);
};
