// A company database with currencies: the live fixture of the business layer, with helpers
// that make currencies with exchange-value histories, name the base currency and the common
// non-billable rate in SystemInformation, and read back what was stored.
#pragma once

#include "business/BusinessDbFixture.h"
#include "business/BusinessTestValues.h"
#include "business/base/VBLObjectException.h"
#include "business/money/VBLCurrency.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// An effective date (the minimum date for an open start) and a value.
struct Dated {
    VSQLDatum date;
    double value;
};

inline VBLExchangeRateHistory History(ISQLDatabase* database,
                                      std::initializer_list<Dated> entries) {
    VBLExchangeRateHistory history(database);
    for (const Dated& entry : entries)
        history.AddHistoricalObject(VBLExchangeRateEntry(VBLExchangeRate(entry.value), entry.date));
    return history;
}

class CurrencyDb : public BusinessDb {
protected:
    void TearDown() override {
        dollar.reset();
        euro.reset();
        BusinessDb::TearDown();
    }

    // Stores the dollar as the base currency (1.0) and the euro with the history.
    void AddDollarAndEuro(std::initializer_list<Dated> euroRates) {
        dollar = std::make_unique<VBLCurrency>(
            AddCurrency(u"Dollar", u"USD", {{VSQLDatum::MinDate(), 1.0}}));
        euro = std::make_unique<VBLCurrency>(AddCurrency(u"Euro", u"EUR", euroRates));
        SetSystemInformation(dollar->GetId(), u"USD");
    }

    // A stored currency with the history.
    VBLCurrency AddCurrency(const char16_t* name, const char16_t* symbol,
                            std::initializer_list<Dated> rates) {
        VBLCurrency currency(db);
        currency.SetName(name);
        currency.SetSymbol(symbol);
        currency.SetExchangeRates(History(db, rates));
        currency.Save();
        return VBLCurrency(db, currency.GetId());
    }

    // Makes the first SystemInformation row name the base currency and the non-billable rate.
    void SetSystemInformation(const VSQLDatum& baseCurrencyId, const char16_t* symbol,
                              uint32_t nonBillableRateId = 0) {
        VSQLRowSet rows(db, u"SystemInformation");
        rows.Select();
        const bool found = rows.GetRowCount() > 0;
        Row& row = found ? rows.GetRow(0) : *rows.AddRow();
        if (!found) {
            row.GetField(u"RootUserId").SetValue(1u);
            row.GetField(u"SystemMinDate").SetDateTime(1899, 12, 31, 0, 0, 0);
            row.GetField(u"SystemMaxDate").SetDateTime(2100, 1, 1, 0, 0, 0);
            for (const char16_t* id :
                 {u"DftTSApprPathId", u"DftExpApprPathId", u"DftTimeOffReqApprPathId",
                  u"DefaultLanguageId", u"DefaultThemeId"})
                row.GetField(id).SetValue(0u);
            row.GetField(u"BuildNumber").SetValue(u"1");
        }
        row.GetField(u"BaseCurrencyId").SetValue(baseCurrencyId.Value());
        row.GetField(u"BaseCurrencySymbol").SetValue(symbol);
        row.GetField(u"NonBillableTaskRateId").SetValue(nonBillableRateId);
        if (found)
            rows.Update();
        else
            rows.Insert();
    }

    // The first SystemInformation row's column, read through another slot.
    VSQLDatum SystemInformationField(const char16_t* name) {
        VSQLRowSet rows(proxies[1].get(), u"SystemInformation");
        rows.Select();
        return rows.GetRow(0).GetField(name);
    }

    // The stored ExchangeRate rows of a currency: (effective date, end date, value).
    struct StoredRate {
        sql_date effective;
        sql_date end;
        double value;
        bool operator==(const StoredRate&) const = default;
    };
    std::vector<StoredRate> StoredRates(const VSQLDatum& currencyId) {
        VSQLRowSet rows(proxies[1].get(), u"ExchangeRate");
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
        rows.Select(WhereEqual(u"CurrencyId", currencyId), &order);
        std::vector<StoredRate> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            out.push_back({row.GetField(u"EffectiveDate").ValueDate(),
                           row.GetField(u"EndDate").ValueDate(),
                           row.GetField(u"ExchangeValue").ValueNumeric().Value()});
        }
        return out;
    }

    // The history of a currency as (effective date, value) pairs, from a fresh object.
    std::vector<std::pair<sql_date, double>> Rates(const VSQLDatum& currencyId) {
        VBLCurrency currency(db, currencyId);
        const VBLExchangeRateHistory history = currency.GetExchangeRates();
        std::vector<std::pair<sql_date, double>> out;
        for (unsigned int i = 0; i < history.GetCount(); ++i)
            out.emplace_back(history.ElementAt(i).GetEffectiveDate().ValueDate(),
                             history.ElementAt(i).GetExchangeRate().GetValue());
        return out;
    }

    std::unique_ptr<VBLCurrency> dollar;
    std::unique_ptr<VBLCurrency> euro;

    static constexpr sql_date minDate = sql_date::MinimumDate();
    static constexpr sql_date maxDate = sql_date::MaximumDate();
};

inline void PrintTo(const sql_date& date, std::ostream* out) {
    *out << date.year << '-' << date.month << '-' << date.day;
}
