// Currencies with their exchange-value histories, cross rates and the change of the base
// currency, on both products.
#include "business/CurrencyDbFixture.h"
#include "business/base/VBLObjectException.h"
#include "business/money/VBLCurrency.h"
#include "business/money/VBLExchangeRate.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using RateList = std::vector<std::pair<sql_date, double>>;

} // namespace

// Takes currencies through saving, loading, deleting and a change of base, and checks both the
// objects and the stored rows. An exchange value holds from its date until the day before the next
// entry, and the last one runs to the maximum date. A rate between two currencies is the value of
// the first divided by that of the second on a date, and a change of base applies the same
// division to whole histories. Rates and StoredRates look at the tables by currency Id, so objects
// made before a change serve afterwards for their Ids.
class DbVBLCurrency : public CurrencyDb {};

TEST_P(DbVBLCurrency, SavesLoadsAndDeletes) {
    VBLCurrency euro = AddCurrency(u"Euro", u"EUR", {{VSQLDatum::MinDate(), 0.9}});
    EXPECT_FALSE(euro.IsNull());
    EXPECT_EQ(u"Euro", Text(euro.GetName()));
    EXPECT_EQ(u"EUR", Text(euro.GetSymbol()));
    EXPECT_FALSE(euro.IsDisabled());

    euro.SetName(u"European euro");
    euro.SetDisabled(true);
    euro.Save();
    // A second object on the same Id has to load its values, so this checks what was stored and
    // not what euro holds in memory.
    VBLCurrency again(db, euro.GetId());
    EXPECT_EQ(u"European euro", Text(again.GetName()));
    EXPECT_TRUE(again.IsDisabled());
    EXPECT_EQ((RateList{{minDate, 0.9}}), Rates(euro.GetId())) << "the history is untouched";

    // A new currency with only a history set still gets its row: the rates need its Id.
    VBLCurrency unnamed(db);
    unnamed.SetExchangeRates(History(db, {{VSQLDatum::MinDate(), 2.0}}));
    unnamed.Save();
    ASSERT_FALSE(unnamed.IsNull());
    EXPECT_EQ((RateList{{minDate, 2.0}}), Rates(unnamed.GetId()));

    // The Id is kept in a local because the checks after the delete still need it, while the
    // deleted object itself becomes null.
    const VSQLDatum id = euro.GetId();
    again.Delete();
    EXPECT_TRUE(again.IsNull());
    const VSQLQuery ofId = WhereEqual(u"Id", id);
    EXPECT_EQ(0, CountRows(u"CurrencyInfo", &ofId));
    EXPECT_TRUE(StoredRates(id).empty()) << "the rates go with their currency";
    // Making a currency for an Id without a record is possible; the refusal comes from the load
    // when the name is read. A currency without any Id fails differently, with 602 at its delete.
    EXPECT_REFUSED(VBLCurrency(db, id).GetName(), 600,
                   u"VBLCurrency::LoadCurrencyInfo - Record does not exist.");
    EXPECT_REFUSED(VBLCurrency(db).Delete(), 602,
                   u"VBLCurrency::Delete - Cannot delete a null Currency.");
}

TEST_P(DbVBLCurrency, HistoryIsStoredWithDerivedEndDates) {
    // 2004 is a leap year: the first entry ends on 29 February.
    VBLCurrency pound = AddCurrency(u"Pound", u"GBP", {{D(2004, 3, 1), 0.8}, {D(2004, 1, 1), 0.9}});
    // Entries are stored by date although they were given the other way round. Each end is the day
    // before the next start: 1 March 2004 less one day is 29 February.
    EXPECT_EQ((std::vector<StoredRate>{{sql_date(2004, 1, 1), sql_date(2004, 2, 29), 0.9},
                                       {sql_date(2004, 3, 1), maxDate, 0.8}}),
              StoredRates(pound.GetId()));

    // Rewritten whole: an entry removed is gone, the new last one runs to the maximum date.
    VBLExchangeRateHistory history = pound.GetExchangeRates();
    history.RemoveHistoricalObject(D(2004, 3, 1));
    history.AddHistoricalObject(VBLExchangeRateEntry(VBLExchangeRate(0.7), D(2005, 3, 1)));
    pound.SetExchangeRates(history);
    pound.Save();
    // The entry of 2004 now ends on 28 February 2005, as its old follower is gone and the new one
    // starts on 1 March 2005. The end dates are worked out again at each save.
    EXPECT_EQ((std::vector<StoredRate>{{sql_date(2004, 1, 1), sql_date(2005, 2, 28), 0.9},
                                       {sql_date(2005, 3, 1), maxDate, 0.7}}),
              StoredRates(pound.GetId()));
}

TEST_P(DbVBLCurrency, ValueInEffectOnADate) {
    VBLCurrency pound = AddCurrency(u"Pound", u"GBP", {{D(2026, 1, 1), 0.9}, {D(2026, 3, 1), 0.8}});
    const struct {
        VSQLDate date;
        double value;
    } cases[] = {{D(2026, 1, 1), 0.9}, {D(2026, 2, 28), 0.9},  {D(2026, 3, 1), 0.8},
                 {D(2026, 3, 2), 0.8}, {D(2026, 12, 31), 0.8}, {D(2099, 1, 1), 0.8}};
    // The entry that counts is the latest one starting on or before the date. 28 February still
    // gives 0.9, 1 March already 0.8, and so does 2099, as the last entry has no successor.
    for (const auto& c : cases)
        EXPECT_EQ(c.value, pound.GetExchangeRate(c.date).GetValue())
            << c.date.ValueDate().month << "/" << c.date.ValueDate().day;
    // One day before the first entry there is no value to fall back on. A currency without any
    // history fails the same way, but a null date raises a hard exception instead.
    EXPECT_REFUSED(pound.GetExchangeRate(D(2025, 12, 31)), 616,
                   u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range.");
    EXPECT_REFUSED(VBLCurrency(db).GetExchangeRate(D(2026, 1, 1)), 616,
                   u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range.");
    EXPECT_THROW(pound.GetExchangeRate(VSQLDate(SQL_NULLABLE)), VSQLHardException);
}

TEST_P(DbVBLCurrency, ValuesBelowTheLimitAreRefused) {
    // The smallest value allowed is 0.000001 itself; 0.0000009 below is already refused. A rate
    // made without a value is 1.0.
    EXPECT_EQ(0.000001, VBLExchangeRate(0.000001).GetValue());
    EXPECT_EQ(1.0, VBLExchangeRate().GetValue());
    // NaN is in the list because every ordering comparison with it is false: a plain test for
    // "less than the limit" would let it through.
    const double refused[] = {0.0000009, 0.0, -1.0, std::numeric_limits<double>::quiet_NaN()};
    for (double value : refused)
        EXPECT_REFUSED(VBLExchangeRate{value}, 618, u"VBLExchangeRate::SetAmount - Invalid value.");
    EXPECT_REFUSED(VBLExchangeRate(VSQLNumeric(SQL_NULLABLE)), 618,
                   u"VBLExchangeRate::SetAmount - Invalid value.");
    VBLExchangeRate rate(2.0);
    EXPECT_THROW(rate.SetAmount(0.0), VBLObjectSoftException);
    EXPECT_EQ(2.0, rate.GetValue()) << "a refused value leaves the rate as it was";

    // A stored value below the limit fails the load the same way.
    VBLCurrency pound = AddCurrency(u"Pound", u"GBP", {{VSQLDatum::MinDate(), 1.0}});
    // Writes past the class straight into the table, which is how a value below the limit can get
    // there. The currency is then opened anew so that its history is loaded.
    Sql(u"UPDATE ExchangeRate SET ExchangeValue = 0.0000001");
    EXPECT_REFUSED(VBLCurrency(db, pound.GetId()).GetExchangeRates(), 618,
                   u"VBLExchangeRate::SetAmount - Invalid value.");
}

// Each case divides from by to and rounds at the sixth decimal: 0.0000015 / 1.0 goes up to
// 0.000002. 1 / 3000000 would round to 0, which is no valid rate, so the result is the smallest
// one, 0.000001.
TEST_P(DbVBLCurrency, CrossRatesRoundHalfUpToSixDecimals) {
    const struct {
        double from, to, rate;
    } cases[] = {
        {0.9, 0.8, 1.125},        {1.0, 3.0, 0.333333},     {2.0, 3.0, 0.666667},
        {1.0, 1.0, 1.0},          {3.0, 1.5, 2.0},          {0.0000015, 1.0, 0.000002},
        {1.0, 2000000, 0.000001}, {1.0, 3000000, 0.000001}, {1.0, 1999999, 0.000001},
    };
    for (const auto& c : cases) {
        // The currencies are never saved; the cross rate needs only the histories set in memory.
        VBLCurrency from(db), to(db);
        from.SetExchangeRates(History(db, {{VSQLDatum::MinDate(), c.from}}));
        to.SetExchangeRates(History(db, {{VSQLDatum::MinDate(), c.to}}));
        EXPECT_EQ(c.rate, VBLCurrency::GetExchangeRate(from, to, D(2026, 3, 16)).GetValue())
            << c.from << " / " << c.to;
    }
    // Each side is looked up on the date.
    VBLCurrency from(db), to(db);
    // On 31 May the result is 2.0 / 8.0 = 0.25, and from 1 June 4.0 / 8.0 = 0.5.
    from.SetExchangeRates(History(db, {{VSQLDatum::MinDate(), 2.0}, {D(2026, 6, 1), 4.0}}));
    to.SetExchangeRates(History(db, {{VSQLDatum::MinDate(), 8.0}}));
    EXPECT_EQ(0.25, VBLCurrency::GetExchangeRate(from, to, D(2026, 5, 31)).GetValue());
    EXPECT_EQ(0.5, VBLCurrency::GetExchangeRate(from, to, D(2026, 6, 1)).GetValue());
}

TEST_P(DbVBLCurrency, SymbolOfTheBaseCurrencyChangesWithItsSave) {
    VBLCurrency dollar = AddCurrency(u"Dollar", u"USD", {{VSQLDatum::MinDate(), 1.0}});
    VBLCurrency euro = AddCurrency(u"Euro", u"EUR", {{VSQLDatum::MinDate(), 0.9}});
    // Makes the dollar the base. Its symbol is then also held in the system information, which a
    // save of the dollar has to keep in step and a save of the euro must leave alone.
    SetSystemInformation(dollar.GetId(), u"USD");
    EXPECT_EQ(dollar.GetId(), VBLCurrency::GetBaseCurrency(db).GetId());

    dollar.SetSymbol(u"US$");
    EXPECT_EQ(u"USD", Text(SystemInformationField(u"BaseCurrencySymbol").ValueString()))
        << "nothing is written before the save";
    dollar.Save();
    EXPECT_EQ(u"US$", Text(SystemInformationField(u"BaseCurrencySymbol").ValueString()));

    euro.SetSymbol(u"€");
    euro.Save();
    EXPECT_EQ(u"US$", Text(SystemInformationField(u"BaseCurrencySymbol").ValueString()))
        << "another currency's symbol is its own";
    EXPECT_EQ(u"€", Text(VBLCurrency(db, euro.GetId()).GetSymbol()));

    // The base currency cannot be deleted.
    EXPECT_ANY_THROW(VBLCurrency(db, dollar.GetId()).Delete());
    // The refused delete leaves the record readable.
    EXPECT_EQ(u"Dollar", Text(VBLCurrency(db, dollar.GetId()).GetName()));
}

// The new base has two values over time, so histories that were flat get a second entry. Changing
// back then shows that the division can be undone.
TEST_P(DbVBLCurrency, ChangingTheBaseCurrencyRebasesEveryHistory) {
    VBLCurrency base = AddCurrency(u"Dollar", u"USD", {{VSQLDatum::MinDate(), 1.0}});
    VBLCurrency next =
        AddCurrency(u"Euro", u"EUR", {{VSQLDatum::MinDate(), 2.0}, {D(2026, 6, 1), 4.0}});
    VBLCurrency other = AddCurrency(u"Pound", u"GBP", {{VSQLDatum::MinDate(), 3.0}});
    // The last argument is the Id of the non-billable rate, the same 7 that the entries below are
    // given.
    SetSystemInformation(base.GetId(), u"USD", 7);
    // The non-billable rate holds two entries: they are replaced by one in the new base.
    for (int i = 0; i < 2; ++i) {
        // A new row set for each pass, so that each Insert writes just the one row added to it.
        VSQLRowSet entries(db, u"TaskRateEntry");
        Row& row = *entries.AddRow();
        row.GetField(u"TaskRateId").SetValue(7u);
        row.GetField(u"EffectiveDate").SetValue(sql_date(2020 + i, 1, 1));
        row.GetField(u"EndDate").SetValue(sql_date(2020 + i, 12, 31));
        row.GetField(u"CurrencyId").SetValue(base.GetId().Value());
        row.GetField(u"HourlyRate").SetValue(sql_numeric(12.5));
        entries.Insert();
    }

    VBLCurrency(db, next.GetId()).SetBaseCurrency();

    // The pound has a single value of 3.0, but the new base changes on 1 June. The pound therefore
    // gets an entry there as well: 3.0 / 2.0 = 1.5 before and 3.0 / 4.0 = 0.75 after.
    EXPECT_EQ((RateList{{minDate, 1.5}, {sql_date(2026, 6, 1), 0.75}}), Rates(other.GetId()));
    EXPECT_EQ((RateList{{minDate, 0.5}, {sql_date(2026, 6, 1), 0.25}}), Rates(base.GetId()));
    // The new base measured in itself is 1.0 on every date, so its two entries shrink to one.
    EXPECT_EQ((RateList{{minDate, 1.0}}), Rates(next.GetId()));
    EXPECT_EQ((std::vector<StoredRate>{{minDate, sql_date(2026, 5, 31), 1.5},
                                       {sql_date(2026, 6, 1), maxDate, 0.75}}),
              StoredRates(other.GetId()));
    EXPECT_EQ(next.GetId(), SystemInformationField(u"BaseCurrencyId"));
    EXPECT_EQ(u"EUR", Text(SystemInformationField(u"BaseCurrencySymbol").ValueString()));

    VSQLRowSet entries(proxies[1].get(), u"TaskRateEntry");
    entries.Select(WhereEqual(u"TaskRateId", VSQLReference::VSQLReferenceFromValue(7)));
    ASSERT_EQ(1, entries.GetRowCount());
    const Row& entry = entries.GetRow(0);
    // The one entry left covers all dates at 0.0 in the new base; the old 12.5 is not converted.
    EXPECT_EQ(next.GetId(), entry.GetField(u"CurrencyId"));
    EXPECT_EQ(minDate, entry.GetField(u"EffectiveDate").ValueDate());
    EXPECT_EQ(maxDate, entry.GetField(u"EndDate").ValueDate());
    EXPECT_EQ(0.0, entry.GetField(u"HourlyRate").ValueNumeric().Value());
    EXPECT_EQ(u"Common Non-billable Rate", Text(entry.GetField(u"Description").ValueString()));
    // Taken out before the row set is filled again, to compare the Id after the next change.
    const VSQLDatum entryId = entry.GetField(u"Id");

    // Back to the first base: a single entry keeps its row and takes the currency; rebasing
    // on the current values gives the histories back.
    VBLCurrency(db, base.GetId()).SetBaseCurrency();
    // 1.5 / 0.5 and 0.75 / 0.25 both give 3.0. The entry of 1 June stays although the value no
    // longer changes there.
    EXPECT_EQ((RateList{{minDate, 3.0}, {sql_date(2026, 6, 1), 3.0}}), Rates(other.GetId()));
    EXPECT_EQ((RateList{{minDate, 2.0}, {sql_date(2026, 6, 1), 4.0}}), Rates(next.GetId()));
    EXPECT_EQ((RateList{{minDate, 1.0}}), Rates(base.GetId()));
    entries.Select(WhereEqual(u"TaskRateId", VSQLReference::VSQLReferenceFromValue(7)));
    ASSERT_EQ(1, entries.GetRowCount());
    EXPECT_EQ(entryId, entries.GetRow(0).GetField(u"Id"));
    EXPECT_EQ(base.GetId(), entries.GetRow(0).GetField(u"CurrencyId"));

    // The current base again: every value divided by 1.0, nothing changes.
    VBLCurrency(db, base.GetId()).SetBaseCurrency();
    EXPECT_EQ((RateList{{minDate, 2.0}, {sql_date(2026, 6, 1), 4.0}}), Rates(next.GetId()));
}

// The change touches several histories and the system information, and an error in any one of them
// must undo the rest.
TEST_P(DbVBLCurrency, FailedBaseCurrencyChangeChangesNothing) {
    VBLCurrency base = AddCurrency(u"Dollar", u"USD", {{VSQLDatum::MinDate(), 1.0}});
    VBLCurrency next = AddCurrency(u"Euro", u"EUR", {{VSQLDatum::MinDate(), 2.0}});
    // No value of the pound before 2026: the cross rate on the minimum date cannot be found.
    VBLCurrency late = AddCurrency(u"Pound", u"GBP", {{D(2026, 1, 1), 3.0}});
    SetSystemInformation(base.GetId(), u"USD");

    VBLCurrency changing(db, next.GetId());
    EXPECT_REFUSED(changing.SetBaseCurrency(), 616,
                   u"VBLHistoricalObjectSet::GetHistoricalObject - Out of range.");
    EXPECT_EQ(base.GetId(), SystemInformationField(u"BaseCurrencyId"));
    EXPECT_EQ((RateList{{minDate, 1.0}}), Rates(base.GetId())) << "rolled back";
    EXPECT_EQ((RateList{{minDate, 2.0}}), Rates(next.GetId()));
    // The values in memory must match the rolled back rows; the object still answers 2.0 and not
    // the 1.0 of a base.
    EXPECT_EQ(2.0, changing.GetExchangeRate(D(2026, 3, 16)).GetValue())
        << "the object keeps its history";

    EXPECT_REFUSED(VBLCurrency(db).SetBaseCurrency(), 602,
                   u"VBLCurrency::SetBaseCurrency - Cannot have a null Base Currency.");
}

INSTANTIATE_BUSINESS_DB(DbVBLCurrency);
