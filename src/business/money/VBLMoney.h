// An amount of money in a currency, valued on a date.
//
// The amount is held as a double, as the data layer holds money; it is rounded to the
// currency's places (RoundMoney) wherever it is stored or compared, as the money format rounds
// it wherever it is shown, so that 0.1 + 0.2 shows, stores and compares as 0.30.
//
// A money made without a currency is in the base currency: its currency is a new currency
// (null Id), replaced by the base currency named in SystemInformation when one is needed.
// Conversions use the exchange values in effect on the money's date: into the base currency
// by dividing by the currency's value, into another currency by dividing by the cross rate
// (VBLCurrency::GetExchangeRate). The amount in the base currency is kept once computed, until
// the amount, the currency or the date changes.
#pragma once

#include "business/money/VBLCurrency.h"
#include "data/VSQLDatum.h"

#include <memory>

// Places of every currency: currencies carry none of their own, so amounts keep the two of
// the money format.
constexpr int moneyPlaces = 2;

// The amount rounded half away from zero to the places, the way the money format shows it.
double RoundMoney(double amount, int places = moneyPlaces);

class VBLMoney {
public:
    // 0 in the base currency; its base amount is known (0) without any lookup.
    explicit VBLMoney(ISQLDatabase* database);
    // The amount in the base currency.
    VBLMoney(ISQLDatabase* database, const VSQLDatum& amount);
    // The amount in the currency (a copy); 602 "VBLMoney::VBLMoney - Currency cannot be null."
    // for a new currency.
    VBLMoney(const VBLCurrency& currency, const VSQLDatum& amount);
    VBLMoney(const VBLMoney& other);
    // Takes the other's database only when this money has none.
    VBLMoney& operator=(const VBLMoney& other);
    ~VBLMoney();

    // 602 "VBLMoney::GetDatabase - Database cannot be null." without one.
    ISQLDatabase* GetDatabase() const;
    // A copy of the currency, the base currency standing in for a new one (and kept).
    VBLCurrency GetCurrency();
    VSQLMoney GetAmount() const { return m_amount; }
    // The amount as it is stored: rounded to the currency's places.
    VSQLMoney GetStoredAmount() const;
    const VSQLDatum& GetDate() const { return m_date; }
    bool IsInBaseCurrency() const { return m_inBaseCurrency; }

    void SetAmount(const VSQLDatum& amount);
    void SetCurrency(const VBLCurrency& currency);
    void SetDate(const VSQLDatum& date);

    VSQLMoney GetAmountInBaseCurrency();
    // The amount in the target currency on the money's date; a new target is replaced, in the
    // caller's object, by the base currency. The money is unchanged.
    VSQLMoney GetAmountInCurrency(VBLCurrency& target);

    // Adds the other amount, converted into this money's currency on the other's date when
    // the currencies differ.
    VBLMoney& operator+=(const VBLMoney& other);
    // Same currency (or both in the base currency) and the same rounded amount.
    bool operator==(const VBLMoney& other) const;
    bool operator!=(const VBLMoney& other) const { return !(*this == other); }
    // The same rounded amount and the same currency, a new currency counting as the base one.
    bool CurrencyAndAmountEqual(const VBLMoney& other) const;

private:
    // The currency, the base currency standing in for a new one.
    VBLCurrency& Currency(const char16_t* method);

    ISQLDatabase* m_database;
    std::unique_ptr<VBLCurrency> m_currency;
    VSQLMoney m_amount;
    VSQLDateMin m_date;
    bool m_baseAmountValid = false;
    VSQLNumeric m_exchangeValue = VSQLNumeric::VSQLNumericFromValue(1.0);
    VSQLMoney m_baseAmount = VSQLMoney::VSQLMoneyFromValue(0.0);
    bool m_inBaseCurrency = false;
};
