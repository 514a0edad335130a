// A currency of the company database (table CurrencyInfo) with its history of exchange values
// (table ExchangeRate): on each date, the number of its units that equal one unit of the base
// currency. The base currency, named by the first SystemInformation row, has the value 1.0.
//
// The name, symbol and disabled flag load on first use (600 "VBLCurrency::LoadCurrencyInfo -
// Record does not exist." for a stored Id without a row) and are written by SaveCurrencyInfo;
// the history loads on first use, independently, and is rewritten whole by SaveExchangeRates,
// each entry with the day before the next one's date as its end. Save does both in one
// action; a failed save leaves the currency as it was.
//
// Changing the symbol of the base currency also changes SystemInformation's copy of it, in
// the transaction that saves the currency.
//
// SetBaseCurrency makes this currency the base: every other currency's history is rewritten
// as cross rates against it (on the dates of both histories, with the histories as they were),
// its own history becomes 1.0 from the minimum date, SystemInformation names it, and the
// common non-billable rate is moved into it; all in one action.
#pragma once

#include "business/base/VBLObject.h"
#include "business/money/VBLExchangeRate.h"

class VBLCurrency : public VBLObject {
public:
    // A new currency (null Id).
    explicit VBLCurrency(ISQLDatabase* database);
    // A stored currency, loaded on first use.
    VBLCurrency(ISQLDatabase* database, const VSQLDatum& id);
    VBLCurrency(const VBLCurrency& other);
    VBLCurrency& operator=(const VBLCurrency& other);
    ~VBLCurrency() override;

    // Equal Ids (two new currencies are equal).
    bool operator==(const VBLCurrency& other) const { return GetId() == other.GetId(); }
    bool operator!=(const VBLCurrency& other) const { return !(*this == other); }

    void LoadCurrencyInfo();
    // Inserts or updates the currency's row when it changed; 601 "VBLCurrency::SaveCurrencyInfo
    // - Record already exists." when the database refuses its key.
    void SaveCurrencyInfo();
    void LoadExchangeRates();
    void SaveExchangeRates();
    // SaveCurrencyInfo and SaveExchangeRates as one action. A new currency is always inserted.
    void Save();
    // 602 "VBLCurrency::Delete - Cannot delete a null Currency."; the base currency and a
    // currency in use are refused by the database's delete rules.
    using VBLObject::Delete;

    Vantrel::String GetName();
    Vantrel::String GetSymbol();
    bool IsDisabled();
    void SetName(const Vantrel::String& name);
    void SetSymbol(const Vantrel::String& symbol);
    void SetDisabled(bool disabled);

    // A copy of the history (loaded first).
    VBLExchangeRateHistory GetExchangeRates();
    // Replaces the history by a copy, to be written by the next save.
    void SetExchangeRates(const VBLExchangeRateHistory& history);
    // The value in effect on the date; 616 "VBLHistoricalObjectSet::GetHistoricalObject - Out
    // of range." before the first entry or with no entry.
    VBLExchangeRate GetExchangeRate(const VSQLDatum& date);

    // The cross rate from one currency to another on the date: from's value divided by to's,
    // rounded half up to six decimals and never below 0.000001.
    static VBLExchangeRate GetExchangeRate(VBLCurrency& from, VBLCurrency& to,
                                           const VSQLDatum& date);
    // The base currency named by SystemInformation (not loaded).
    static VBLCurrency GetBaseCurrency(ISQLDatabase* database);
    // The Id of the base currency.
    static VSQLDatum GetBaseCurrencyId(ISQLDatabase* database);
    // A currency other than the one of the Id (null: none) has the name or the symbol. Names
    // and symbols are unique, which the table does not enforce.
    static bool NameTaken(ISQLDatabase* database, const Vantrel::String& name, const VSQLDatum& id);
    static bool SymbolTaken(ISQLDatabase* database, const Vantrel::String& symbol,
                            const VSQLDatum& id);
    // 602 "VBLCurrency::SetBaseCurrency - Cannot have a null Base Currency." for a new currency.
    void SetBaseCurrency();

    std::function<void()> CaptureState() override;

protected:
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;
    void SaveParts() override;

private:
    static const VBLObjectDescription description;

    VBLExchangeRateHistory m_rates;
    Vantrel::String m_name;
    Vantrel::String m_symbol;
    bool m_disabled = false;
    bool m_ratesLoaded = false;
    bool m_ratesDirty = false;
    // The symbol was set since the last save.
    bool m_symbolChanged = false;
};
