// Task, cost and payroll rates with their histories of hourly amounts, on both products.
#include "business/CurrencyDbFixture.h"
#include "business/money/VBLRateBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a stored entry row holds.
struct StoredEntry {
    sql_date effective;
    sql_date end;
    uint32_t currency;
    double amount;
    std::u16string description;
    bool operator==(const StoredEntry&) const = default;
};

void PrintTo(const StoredEntry& e, std::ostream* out) {
    *out << e.effective.year << '-' << e.effective.month << '-' << e.effective.day << ".."
         << e.end.year << '-' << e.end.month << '-' << e.end.day << " currency " << e.currency
         << " amount " << e.amount << " description size " << e.description.size();
}

// One kind of rate: how to make it new and stored.
struct Kind {
    const char* name;
    std::function<std::unique_ptr<VBLRateBase>(ISQLDatabase*)> make;
    std::function<std::unique_ptr<VBLRateBase>(ISQLDatabase*, const VSQLDatum&)> open;
    const char16_t* entryTable;
    const char16_t* keyColumn;
    bool described;
};

template <class Rate>
Kind KindOf(const char* name, const char16_t* entryTable, const char16_t* keyColumn,
            bool described) {
    return {name,
            [](ISQLDatabase* db) { return std::make_unique<Rate>(db); },
            [](ISQLDatabase* db, const VSQLDatum& id) { return std::make_unique<Rate>(db, id); },
            entryTable,
            keyColumn,
            described};
}

const Kind kinds[] = {
    KindOf<VBLTaskRate>("task", u"TaskRateEntry", u"TaskRateId", true),
    KindOf<VBLCostRate>("cost", u"CostRateEntry", u"CostRateId", true),
    KindOf<VBLPayrollRate>("payroll", u"PayrollRateEntry", u"PayrollRateId", false),
};

} // namespace

class DbVBLRateBase : public CurrencyDb {
protected:
    void SetUp() override {
        CurrencyDb::SetUp();
        if (!IsSkipped())
            AddDollarAndEuro({{VSQLDatum::MinDate(), 0.8}});
    }

    VBLRateEntry Entry(double amount, const VSQLDatum& date, const VBLCurrency* currency = nullptr,
                       const char16_t* description = u"") {
        VBLRateEntry entry(currency ? VBLMoney(*currency, M(amount)) : VBLMoney(db, M(amount)),
                           date);
        entry.SetDescription(description);
        return entry;
    }
    VBLRateHistory History(std::initializer_list<VBLRateEntry> entries) {
        VBLRateHistory history(db);
        for (const VBLRateEntry& entry : entries)
            history.AddHistoricalObject(entry);
        return history;
    }

    std::vector<StoredEntry> StoredEntries(const Kind& kind, const VSQLDatum& rateId) {
        VSQLRowSet rows(proxies[1].get(), kind.entryTable);
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
        rows.Select(WhereEqual(kind.keyColumn, rateId), &order);
        std::vector<StoredEntry> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            std::u16string description;
            if (kind.described && !row.GetField(u"Description").IsNull())
                description = Text(row.GetField(u"Description").ValueString());
            out.push_back({row.GetField(u"EffectiveDate").ValueDate(),
                           row.GetField(u"EndDate").ValueDate(),
                           row.GetField(u"CurrencyId").Value(),
                           row.GetField(u"HourlyRate").ValueNumeric().Value(), description});
        }
        return out;
    }
};

TEST_P(DbVBLRateBase, EveryKindSavesItsHistoryWithDerivedEndDates) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<VBLRateBase> rate = kind.make(db);
        EXPECT_TRUE(rate->IsNull());
        // 2004 is a leap year; the amounts are stored at the currency's places.
        rate->SetHistoricalRateSet(History({Entry(0.1 + 0.2, D(2004, 7, 1), euro.get()),
                                            Entry(10, VSQLDatum::MinDate(), nullptr, u"Standard"),
                                            Entry(12.5, D(2004, 3, 1), dollar.get())}));
        rate->Save();
        ASSERT_FALSE(rate->IsNull());
        const uint32_t usd = dollar->GetId().Value(), eur = euro->GetId().Value();
        const std::u16string standard = kind.described ? u"Standard" : u"";
        EXPECT_EQ(
            (std::vector<StoredEntry>{{minDate, sql_date(2004, 2, 29), usd, 10, standard},
                                      {sql_date(2004, 3, 1), sql_date(2004, 6, 30), usd, 12.5, u""},
                                      {sql_date(2004, 7, 1), maxDate, eur, 0.3, u""}}),
            StoredEntries(kind, rate->GetId()));

        // Read back by a stored rate, in date order, in their currencies.
        std::unique_ptr<VBLRateBase> stored = kind.open(db, rate->GetId());
        const VBLRateHistory history = stored->GetHistoricalRateSet();
        ASSERT_EQ(3u, history.GetCount());
        VBLRateEntry found = history.GetAt(0);
        history.GetHistoricalObject(found, D(2004, 6, 30));
        EXPECT_EQ(12.5, found.GetRate().GetAmount().ValueNumeric().Value());
        EXPECT_EQ(dollar->GetId(), found.GetRate().GetCurrency().GetId());
        EXPECT_EQ(TYPE_DATE_MIN, found.GetEffectiveDate().GetType());
        EXPECT_TRUE(history.GetAt(2).GetRate().CurrencyAndAmountEqual(VBLMoney(*euro, M(0.3))));
        EXPECT_EQ(standard, Text(history.GetAt(0).GetDescription()));

        // A single entry replaces them all and runs to the maximum date.
        stored->SetHistoricalRateSet(History({Entry(20, VSQLDatum::MinDate())}));
        stored->Save();
        EXPECT_EQ((std::vector<StoredEntry>{{minDate, maxDate, usd, 20, u""}}),
                  StoredEntries(kind, rate->GetId()));
    }
}

TEST_P(DbVBLRateBase, LookupsByDateFollowTheEffectiveDates) {
    VBLTaskRate rate(db);
    rate.SetHistoricalRateSet(History(
        {Entry(30, D(2026, 7, 1)), Entry(10, VSQLDatum::MinDate()), Entry(20, D(2026, 3, 1))}));
    const VBLRateHistory history = rate.GetHistoricalRateSet();
    const double byPosition[] = {10, 20, 30};
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(byPosition[i], history.GetAt(i).GetRate().GetAmount().ValueNumeric().Value());
    const struct {
        VSQLDate date;
        double amount;
    } cases[] = {{D(1900, 1, 1), 10},  {D(2026, 2, 28), 10}, {D(2026, 3, 1), 20},
                 {D(2026, 6, 30), 20}, {D(2026, 7, 1), 30},  {D(2099, 12, 31), 30}};
    for (const auto& c : cases) {
        VBLRateEntry found = history.GetAt(0);
        history.GetHistoricalObject(found, c.date);
        EXPECT_EQ(c.amount, found.GetRate().GetAmount().ValueNumeric().Value())
            << c.date.ValueDate().year << "-" << c.date.ValueDate().month;
    }
    try {
        history.GetAt(3);
        ADD_FAILURE() << "past the count";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(Vantrel::ERROR_OUTOFRANGE, e.GetCode());
    }

    // Without an entry at the minimum date, earlier dates are undefined.
    VBLRateHistory partial = History({Entry(20, D(2026, 3, 1))});
    EXPECT_FALSE(partial.IsDefinedAt(D(2026, 2, 28)));
    EXPECT_TRUE(partial.IsDefinedAt(D(2026, 3, 1)));
    EXPECT_REFUSED(partial.GetHistoricalObject(D(2026, 2, 28)), 616,
                   u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range.");
    // Removal needs the exact effective date.
    partial.RemoveHistoricalObject(D(2026, 3, 2));
    EXPECT_EQ(1u, partial.GetCount());
    partial.RemoveHistoricalObject(D(2026, 3, 1));
    EXPECT_EQ(0u, partial.GetCount());
    EXPECT_REFUSED(partial.AddHistoricalObject(Entry(1, D(2026, 1, 1)));
                   partial.AddHistoricalObject(Entry(2, D(2026, 1, 1))), 608,
                   u"VBLHistoricalObjectEffectiveDateSet::AddHistoricalObject - Historical "
                   u"object already exists for this date.");
}

TEST_P(DbVBLRateBase, HistoriesMustBeDefinedAtEveryDate) {
    VBLCostRate rate(db);
    rate.SetHistoricalRateSet(History({Entry(10, VSQLDatum::MinDate())}));
    EXPECT_REFUSED(rate.SetHistoricalRateSet(History({})), 609,
                   u"VBLRateBase::SetHistoricalRateSet - HistoricalRateSet is Empty.");
    EXPECT_REFUSED(rate.SetHistoricalRateSet(History({Entry(10, D(2004, 3, 1))})), 610,
                   u"VBLRateBase::SetHistoricalRateSet - Undefined at Past.");
    const VBLRateHistory kept = rate.GetHistoricalRateSet();
    ASSERT_EQ(1u, kept.GetCount());
    EXPECT_EQ(minDate, kept.GetAt(0).GetEffectiveDate().ValueDate());
}

TEST_P(DbVBLRateBase, StoredRowsThatCannotBeLoadedAreRefused) {
    EXPECT_REFUSED(VBLTaskRate(db, VSQLReference::VSQLReferenceFromValue(99)).LoadRate(), 600,
                   u"VBLRateBase::LoadRate - Record does not exist.");

    VBLTaskRate rate(db);
    rate.SetHistoricalRateSet(History({Entry(10, VSQLDatum::MinDate()), Entry(20, D(2026, 3, 1))}));
    rate.Save();
    const std::u16string id(Vantrel::String(rate.GetId().Value(), 10).GetView());
    Sql(u"UPDATE TaskRateEntry SET EffectiveDate = '2026-03-01' WHERE TaskRateId = " + id);
    EXPECT_REFUSED(VBLTaskRate(db, rate.GetId()).GetHistoricalRateSet(), 608,
                   u"VBLHistoricalObjectEffectiveDateSet::AddHistoricalObject - Historical "
                   u"object already exists for this date.");
}

TEST_P(DbVBLRateBase, FailedSaveLeavesTheRateAsItWas) {
    VBLPayrollRate rate(db);
    rate.SetHistoricalRateSet(History({Entry(10, VSQLDatum::MinDate())}));
    // The base currency is gone: the entry's currency cannot be named, after the rate row was
    // written.
    Sql(u"DELETE FROM SystemInformation");
    EXPECT_THROW(rate.Save(), VBLObjectHardException);
    EXPECT_TRUE(rate.IsNull()) << "the new Id was rolled back";
    EXPECT_TRUE(rate.IsDirty());
    EXPECT_EQ(0, CountRows(u"PayrollRate"));

    SetSystemInformation(dollar->GetId(), u"USD");
    rate.Save();
    EXPECT_FALSE(rate.IsNull());
    EXPECT_EQ(1, CountRows(u"PayrollRate"));
    EXPECT_EQ(1, CountRows(u"PayrollRateEntry"));
}

INSTANTIATE_BUSINESS_DB(DbVBLRateBase);
