// Amounts in currencies: conversions on a date, sums across currencies, comparisons, and the
// rounding to the currency's places where amounts are stored and compared; on both products.
#include "business/CurrencyDbFixture.h"
#include "business/base/VBLObjectException.h"
#include "business/money/VBLMoney.h"

#include <gtest/gtest.h>

namespace {

double Amount(const VSQLDatum& money) {
    return money.ValueNumeric().Value();
}

} // namespace

class DbVBLMoney : public CurrencyDb {
protected:
    void SetUp() override {
        CurrencyDb::SetUp();
        if (!IsSkipped())
            AddDollarAndEuro({{VSQLDatum::MinDate(), 0.8}, {D(2026, 6, 1), 0.5}});
    }
    VBLMoney Euros(double amount, const VSQLDatum& date) {
        VBLMoney money(*euro, M(amount));
        money.SetDate(date);
        return money;
    }
};

TEST_P(DbVBLMoney, ConvertsOnTheMoneysDate) {
    VBLMoney spring = Euros(40, D(2026, 3, 16));
    EXPECT_EQ(50.0, Amount(spring.GetAmountInBaseCurrency()));
    spring.SetDate(D(2026, 6, 1));
    EXPECT_EQ(80.0, Amount(spring.GetAmountInBaseCurrency())) << "a new date is a new value";
    spring.SetAmount(M(10));
    EXPECT_EQ(20.0, Amount(spring.GetAmountInBaseCurrency()));

    VBLCurrency target(*dollar);
    EXPECT_EQ(20.0, Amount(spring.GetAmountInCurrency(target)));
    EXPECT_EQ(10.0, Amount(spring.GetAmount())) << "converting leaves the money as it was";
    // A new target stands for the base currency, and becomes it.
    VBLCurrency unnamed(db);
    EXPECT_EQ(20.0, Amount(spring.GetAmountInCurrency(unnamed)));
    EXPECT_EQ(dollar->GetId(), unnamed.GetId());

    // Dollars into euros on either side of 1 June.
    VBLMoney dollars(*dollar, M(100));
    dollars.SetDate(D(2026, 5, 31));
    VBLCurrency euros(*euro);
    EXPECT_EQ(80.0, Amount(dollars.GetAmountInCurrency(euros)));
    dollars.SetDate(D(2026, 6, 1));
    EXPECT_EQ(50.0, Amount(dollars.GetAmountInCurrency(euros)));

    // A money without a date cannot be valued in another currency.
    VBLMoney undated(*euro, M(1));
    EXPECT_THROW(undated.GetAmountInBaseCurrency(), VSQLHardException);
}

TEST_P(DbVBLMoney, MoneyInTheBaseCurrencyNeedsNoLookup) {
    // No SystemInformation at all: nothing may be looked up.
    Sql(u"DELETE FROM SystemInformation");
    VBLMoney zero(db);
    EXPECT_TRUE(zero.IsInBaseCurrency());
    EXPECT_EQ(0.0, Amount(zero.GetAmountInBaseCurrency()));
    VBLMoney amount(db, M(12.5));
    EXPECT_EQ(12.5, Amount(amount.GetAmountInBaseCurrency()));
    EXPECT_TRUE(zero == VBLMoney(db, M(0.001))) << "equal at the currency's places";
    EXPECT_THROW(zero.GetCurrency(), VBLObjectHardException) << "the base currency is unknown";
}

TEST_P(DbVBLMoney, CurrencyOfAMoneyInTheBaseCurrencyIsTheBaseCurrency) {
    VBLMoney money(db, M(3));
    EXPECT_EQ(dollar->GetId(), money.GetCurrency().GetId());
    EXPECT_EQ(u"USD", Text(money.GetCurrency().GetSymbol()));

    EXPECT_REFUSED(VBLMoney(VBLCurrency(db), M(1)), 602,
                   u"VBLMoney::VBLMoney - Currency cannot be null.");
    // Assignment copies amount, currency and date.
    VBLMoney assigned = Euros(1, D(2026, 6, 1));
    assigned = money;
    EXPECT_TRUE(assigned.IsInBaseCurrency());
    EXPECT_EQ(dollar->GetId(), assigned.GetCurrency().GetId());
    EXPECT_TRUE(assigned.GetDate().IsNull());
    EXPECT_EQ(3.0, Amount(assigned.GetAmount()));
}

TEST_P(DbVBLMoney, SumsAreStoredAndComparedAtTheCurrencysPlaces) {
    VBLMoney sum(db, M(0.1));
    sum += VBLMoney(db, M(0.2));
    EXPECT_NE(0.3, Amount(sum.GetAmount())) << "held as the double it is";
    EXPECT_EQ(0.3, Amount(sum.GetStoredAmount()));
    EXPECT_EQ(u"0.30", Text(sum.GetAmount().ToString()));
    EXPECT_TRUE(sum == VBLMoney(db, M(0.3)));
    EXPECT_TRUE(sum.CurrencyAndAmountEqual(VBLMoney(*dollar, M(0.3))))
        << "a money without a currency is in the base currency";
    EXPECT_FALSE(sum.CurrencyAndAmountEqual(VBLMoney(*dollar, M(0.31))));
    EXPECT_FALSE(sum.CurrencyAndAmountEqual(VBLMoney(*euro, M(0.3))));

    // Same amount, other currency: not equal.
    EXPECT_FALSE(VBLMoney(*euro, M(5)) == VBLMoney(*dollar, M(5)));
    EXPECT_TRUE(VBLMoney(*euro, M(5)) == VBLMoney(*euro, M(5.004)));
    EXPECT_TRUE(VBLMoney(*euro, M(5)) != VBLMoney(*euro, M(5.005)));
}

TEST_P(DbVBLMoney, AddingAnotherCurrencyConvertsOnItsDate) {
    VBLMoney total = Euros(10, D(2026, 3, 16));
    EXPECT_EQ(12.5, Amount(total.GetAmountInBaseCurrency()));
    VBLMoney dollars(*dollar, M(100));
    dollars.SetDate(D(2026, 6, 1)); // 100 dollars are 50 euros from 1 June
    total += dollars;
    EXPECT_EQ(60.0, Amount(total.GetAmount()));
    EXPECT_EQ(75.0, Amount(total.GetAmountInBaseCurrency()))
        << "the kept base amount stays at the rate of the money's own date";
    total += Euros(0.5, D(2026, 12, 1));
    EXPECT_EQ(60.5, Amount(total.GetAmount())) << "the same currency adds as it is";

    // Into the base currency: the other's own conversion.
    VBLMoney base(db, M(1));
    base += Euros(8, D(2026, 3, 16));
    EXPECT_EQ(11.0, Amount(base.GetAmount()));
    EXPECT_EQ(11.0, Amount(base.GetAmountInBaseCurrency()));
}

INSTANTIATE_BUSINESS_DB(DbVBLMoney);
