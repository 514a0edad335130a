// Task, cost and payroll rates with their histories of hourly amounts, on both products.
#include "business/CurrencyDbFixture.h"
#include "business/money/VBLRateBase.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What a stored entry row holds.
struct StoredEntry {
    // Both dates belong to the entry: it ends on the day before the next one starts, and the last
    // entry ends at the maximum date.
    sql_date effective;
    sql_date end;
    uint32_t currency;
    double amount;
    std::u16string description;
    bool operator==(const StoredEntry&) const = default;
};

// GoogleTest finds this function through the namespace of StoredEntry, so the two must stay
// together. Only the size of the description is printed, because a char16_t string cannot be
// written to a narrow stream.
void PrintTo(const StoredEntry& e, std::ostream* out) {
    *out << e.effective.year << '-' << e.effective.month << '-' << e.effective.day << ".."
         << e.end.year << '-' << e.end.month << '-' << e.end.day << " currency " << e.currency
         << " amount " << e.amount << " description size " << e.description.size();
}

// One kind of rate: how to make it new and stored.
struct Kind {
    const char* name;
    // Functions that return the base class let one test loop over all kinds at run time. make
    // gives a rate without an Id, open one for an Id already stored.
    std::function<std::unique_ptr<VBLRateBase>(ISQLDatabase*)> make;
    std::function<std::unique_ptr<VBLRateBase>(ISQLDatabase*, const VSQLDatum&)> open;
    const char16_t* entryTable;
    const char16_t* keyColumn;
    // False for payroll, whose Description column is not read; its entries are then expected with
    // an empty text.
    bool described;
};

// Rate must derive from VBLRateBase and offer two constructors, one from the database and one from
// the database and an Id.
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

// The tests that loop over this list cover a further kind as soon as it is added here.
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
        // The currencies are needed before the first entry is built, and they are added only if
        // the base set-up was not skipped.
        if (!IsSkipped())
            AddDollarAndEuro({{VSQLDatum::MinDate(), 0.8}});
    }

    VBLRateEntry Entry(double amount, const VSQLDatum& date, const VBLCurrency* currency = nullptr,
                       const char16_t* description = u"") {
        // Without a currency the money is made from the database alone. Such an entry is stored in
        // dollars, the base currency here, as the expected rows of the tests show.
        VBLRateEntry entry(currency ? VBLMoney(*currency, M(amount)) : VBLMoney(db, M(amount)),
                           date);
        entry.SetDescription(description);
        return entry;
    }
    VBLRateHistory History(std::initializer_list<VBLRateEntry> entries) {
        VBLRateHistory history(db);
        // The history sorts by effective date itself, so entries may be given in any order, but
        // two on the same date are refused.
        for (const VBLRateEntry& entry : entries)
            history.AddHistoricalObject(entry);
        return history;
    }

    std::vector<StoredEntry> StoredEntries(const Kind& kind, const VSQLDatum& rateId) {
        VSQLRowSet rows(proxies[1].get(), kind.entryTable);
        // Sorted because a select without an order promises none. A history has one entry for each
        // date, so the order is definite.
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
        rows.Select(WhereEqual(kind.keyColumn, rateId), &order);
        std::vector<StoredEntry> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            std::u16string description;
            // The column is asked for only when the kind has one, and a null description counts as
            // empty.
            if (kind.described && !row.GetField(u"Description").IsNull())
                description = Text(row.GetField(u"Description").ValueString());
            out.push_back({row.GetField(u"EffectiveDate").ValueDate(),
                           row.GetField(u"EndDate").ValueDate(),
                           row.GetField(u"CurrencyId").Value(),
                           row.GetField(u"HourlyRate").ValueNumeric().Value(), description});
        }
        return out;
    }
    // Uses the same order as StoredEntries, so equal positions mean the same row. The Ids show
    // whether a save kept a row or deleted and inserted it again, which equal contents would hide.
    std::vector<uint32_t> StoredIds(const Kind& kind, const VSQLDatum& rateId) {
        VSQLRowSet rows(proxies[1].get(), kind.entryTable);
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
        rows.Select(WhereEqual(kind.keyColumn, rateId), &order);
        std::vector<uint32_t> out;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            out.push_back(rows.GetRow(i).GetField(u"Id").Value());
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
        // The entries were given as July, minimum date and March. Stored, each ends a day before
        // the next: the start on 1 March gives the end 29 February, the start on 1 July the end 30
        // June. The sum 0.1 + 0.2 is slightly more than 0.3 in binary, yet it has to come back
        // equal to 0.3.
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
        // Only a starting value for the call below: found holds 10 before it and 12.5 after it,
        // because 30 June is the last day of the entry from 1 March.
        VBLRateEntry found = history.GetAt(0);
        history.GetHistoricalObject(found, D(2004, 6, 30));
        EXPECT_EQ(12.5, found.GetRate().GetAmount().ValueNumeric().Value());
        EXPECT_EQ(dollar->GetId(), found.GetRate().GetCurrency().GetId());
        // The lookup fills in the rate but leaves the effective date that found had from GetAt(0).
        // Do not read the start of the matching entry from it.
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

// A history set again with the entries it holds, as a page posts them unchanged, keeps its
// rows (their Ids too); a changed amount, date or description is written.
TEST_P(DbVBLRateBase, AHistorySetAgainAsStoredKeepsItsRows) {
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        std::unique_ptr<VBLRateBase> rate = kind.make(db);
        rate->SetHistoricalRateSet(History({Entry(10, VSQLDatum::MinDate(), nullptr, u"Standard"),
                                            Entry(12.5, D(2026, 3, 1), euro.get())}));
        rate->Save();
        const std::vector<uint32_t> ids = StoredIds(kind, rate->GetId());
        const std::vector<StoredEntry> entries = StoredEntries(kind, rate->GetId());
        ASSERT_EQ(2u, ids.size());

        // The description as this kind can store it, so that the history given again equals the
        // rows: payroll keeps none and gets an empty text.
        const std::u16string standard = kind.described ? u"Standard" : u"";
        std::unique_ptr<VBLRateBase> stored = kind.open(db, rate->GetId());
        stored->SetHistoricalRateSet(
            History({Entry(10, VSQLDatum::MinDate(), nullptr, standard.c_str()),
                     Entry(12.5, D(2026, 3, 1), euro.get())}));
        stored->Save();
        EXPECT_EQ(ids, StoredIds(kind, rate->GetId()));
        EXPECT_EQ(entries, StoredEntries(kind, rate->GetId()));

        const struct {
            const char* what;
            VBLRateHistory history;
        } changes[] = {
            {"an amount", History({Entry(10, VSQLDatum::MinDate(), nullptr, standard.c_str()),
                                   Entry(13, D(2026, 3, 1), euro.get())})},
            {"a date", History({Entry(10, VSQLDatum::MinDate(), nullptr, standard.c_str()),
                                Entry(13, D(2026, 4, 1), euro.get())})},
            {"a currency", History({Entry(10, VSQLDatum::MinDate(), nullptr, standard.c_str()),
                                    Entry(13, D(2026, 4, 1), dollar.get())})},
        };
        // The changes build on one another, as each round opens the rate the round before has
        // saved. The first turns 12.5 into 13, the second moves the date to 1 April, the third
        // goes from euro to dollar. So 13 is expected every time.
        for (const auto& c : changes) {
            SCOPED_TRACE(c.what);
            std::unique_ptr<VBLRateBase> changed = kind.open(db, rate->GetId());
            changed->SetHistoricalRateSet(c.history);
            changed->Save();
            const std::vector<StoredEntry> now = StoredEntries(kind, rate->GetId());
            ASSERT_EQ(2u, now.size());
            EXPECT_EQ(now[1].effective, c.history.ElementAt(1).GetEffectiveDate().ValueDate());
            EXPECT_EQ(13, now[1].amount);
            // Made a std::string so that the text is compared and not the pointers. The dollar is
            // expected only after the last change.
            EXPECT_EQ(c.what == std::string("a currency") ? dollar->GetId().Value()
                                                          : euro->GetId().Value(),
                      now[1].currency);
        }
        // The last round left 13 from 1 April in dollars, and this history repeats it, so the
        // description is the only difference.
        if (kind.described) {
            std::unique_ptr<VBLRateBase> described = kind.open(db, rate->GetId());
            described->SetHistoricalRateSet(
                History({Entry(10, VSQLDatum::MinDate(), nullptr, u"Reduced"),
                         Entry(13, D(2026, 4, 1), dollar.get())}));
            described->Save();
            EXPECT_EQ(u"Reduced", StoredEntries(kind, rate->GetId()).at(0).description);
        }
    }
}

TEST_P(DbVBLRateBase, LookupsByDateFollowTheEffectiveDates) {
    // This rate is never saved; the lookups work on the history in memory.
    VBLTaskRate rate(db);
    rate.SetHistoricalRateSet(History(
        {Entry(30, D(2026, 7, 1)), Entry(10, VSQLDatum::MinDate()), Entry(20, D(2026, 3, 1))}));
    const VBLRateHistory history = rate.GetHistoricalRateSet();
    const double byPosition[] = {10, 20, 30};
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(byPosition[i], history.GetAt(i).GetRate().GetAmount().ValueNumeric().Value());
    // Both sides of each change are tried: 28 February 2026 still gives 10 and 1 March gives 20.
    // The last entry has no end, so 2099 gives 30.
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
    // A history may be incomplete by itself. Only SetHistoricalRateSet on a rate insists on an
    // entry that reaches back to the minimum date.
    EXPECT_FALSE(partial.IsDefinedAt(D(2026, 2, 28)));
    EXPECT_TRUE(partial.IsDefinedAt(D(2026, 3, 1)));
    EXPECT_REFUSED(partial.GetHistoricalObject(D(2026, 2, 28)), 616,
                   u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range.");
    // Removal needs the exact effective date.
    partial.RemoveHistoricalObject(D(2026, 3, 2));
    // 2 March lies within the entry's range but is not the date it starts on, so nothing is
    // removed and no error is raised.
    EXPECT_EQ(1u, partial.GetCount());
    partial.RemoveHistoricalObject(D(2026, 3, 1));
    EXPECT_EQ(0u, partial.GetCount());
    // The first entry is accepted; the second is refused for its date, although its amount
    // differs.
    EXPECT_REFUSED(partial.AddHistoricalObject(Entry(1, D(2026, 1, 1)));
                   partial.AddHistoricalObject(Entry(2, D(2026, 1, 1))), 608,
                   u"VBLHistoricalObjectEffectiveDateSet::AddHistoricalObject - Historical "
                   u"object already exists for this date.");
}

TEST_P(DbVBLRateBase, HistoriesMustBeDefinedAtEveryDate) {
    VBLCostRate rate(db);
    rate.SetHistoricalRateSet(History({Entry(10, VSQLDatum::MinDate())}));
    // Both refusals must come before the old history is touched: the entry of 10 is still the only
    // one afterwards.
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
    // Puts both rows on one date, which a history would not accept. Loading adds the rows through
    // the same AddHistoricalObject, so it fails with 608 and neither entry silently wins.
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
    // Without the Id the next save inserts the rate again. With the Id kept, it would count as
    // stored while PayrollRate is empty.
    EXPECT_TRUE(rate.IsNull()) << "the new Id was rolled back";
    // The rate has to stay marked as changed, or the save below would find nothing to do.
    EXPECT_TRUE(rate.IsDirty());
    EXPECT_EQ(0, CountRows(u"PayrollRate"));

    // With the base currency back, the same object saves without its history being set again,
    // giving one rate row and one entry row.
    SetSystemInformation(dollar->GetId(), u"USD");
    rate.Save();
    EXPECT_FALSE(rate.IsNull());
    EXPECT_EQ(1, CountRows(u"PayrollRate"));
    EXPECT_EQ(1, CountRows(u"PayrollRateEntry"));
}

INSTANTIATE_BUSINESS_DB(DbVBLRateBase);
