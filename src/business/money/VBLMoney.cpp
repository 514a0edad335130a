/*
 * Computes with amounts that carry a currency and a date. m_amount stays unrounded;
 * GetStoredAmount and the comparisons round a copy through RoundMoney. The private Currency()
 * fills in the base currency when it is first needed, while m_inBaseCurrency lets sums,
 * comparisons and base conversions skip that lookup. The setters clear m_baseAmountValid;
 * GetAmountInBaseCurrency then computes the base amount again and keeps the value it divided by,
 * which operator+= uses.
 */
#include "business/money/VBLMoney.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/sql_numeric.h"

#include <cmath>

namespace {

[[noreturn]] void Fail(const char16_t* method, const char16_t* text) {
    ThrowBLSoft(VBLErrorCode::NULL_OBJECT, u"VBLMoney", method, text);
}

// A date that is null until set.
VSQLDateMin NoDate() {
    VSQLDateMin date(SQL_NULLABLE);
    date.Null();
    return date;
}

double AmountOf(const VSQLDatum& amount) {
    return amount.ValueNumeric().Value();
}

} // namespace

double RoundMoney(double amount, int places) {
    // The negated test below also sends NaN to the floating-point branch, away from the integer
    // casts. The 1e10 limit keeps units small: at two places it stays near 1e12, far within
    // uint64_t.
    const auto scale = static_cast<uint64_t>(IntPower(10, places));
    // Beyond what the formatter's fixed point holds, doubles have no cents left to round.
    if (!(std::fabs(amount) < 1e10))
        return std::round(amount * static_cast<double>(scale)) / static_cast<double>(scale);
    // The formatter's rounding (sql_numeric), so a stored amount is the one that was shown.
    const sql_numeric number(amount);
    int sign = 1;
    double whole = 0.0;
    uint64_t rest = 0;
    number.Split(sign, whole, rest);
    // A fraction that rounds up to a whole unit comes back as 0 with a carry: 1.999 at two places
    // gives whole 1, fraction 0 and carry 1, so units is (1 + 1) * 100 + 0 = 200 and the value
    // 2.0.
    int carry = 0;
    const uint64_t fraction = number.FractionDigits(places, carry);
    const uint64_t units =
        (static_cast<uint64_t>(whole) + static_cast<uint64_t>(carry)) * scale + fraction;
    const double value = static_cast<double>(units) / static_cast<double>(scale);
    return number.Sign() < 0 ? -value : value;
}

VBLMoney::VBLMoney(ISQLDatabase* database)
    : m_database(database), m_currency(new VBLCurrency(database)),
      m_amount(VSQLMoney::VSQLMoneyFromValue(0.0)), m_date(NoDate()), m_baseAmountValid(true),
      m_inBaseCurrency(true) {}

VBLMoney::VBLMoney(ISQLDatabase* database, const VSQLDatum& amount)
    : m_database(database), m_currency(new VBLCurrency(database)), m_date(NoDate()),
      m_inBaseCurrency(true) {
    m_amount.Assign(amount);
}

VBLMoney::VBLMoney(const VBLCurrency& currency, const VSQLDatum& amount)
    : m_database(currency.GetDatabase()), m_date(NoDate()) {
    // m_currency is still an empty pointer here and is filled only once the check has passed.
    // m_inBaseCurrency stays false even for the base currency itself, so a conversion looks its
    // value up.
    if (currency.IsNull())
        Fail(u"VBLMoney", u"Currency cannot be null.");
    m_currency.reset(new VBLCurrency(currency));
    m_amount.Assign(amount);
}

// The currency is cloned, not shared, because Currency() may overwrite it in place.
VBLMoney::VBLMoney(const VBLMoney& other)
    : m_database(other.m_database), m_currency(new VBLCurrency(*other.m_currency)),
      m_amount(other.m_amount), m_date(other.m_date), m_baseAmountValid(other.m_baseAmountValid),
      m_exchangeValue(other.m_exchangeValue), m_baseAmount(other.m_baseAmount),
      m_inBaseCurrency(other.m_inBaseCurrency) {}

VBLMoney& VBLMoney::operator=(const VBLMoney& other) {
    if (this == &other)
        return *this;
    if (!m_database)
        m_database = other.m_database;
    *m_currency = *other.m_currency;
    m_amount = other.m_amount;
    m_date = other.m_date;
    m_baseAmountValid = other.m_baseAmountValid;
    m_exchangeValue = other.m_exchangeValue;
    m_baseAmount = other.m_baseAmount;
    m_inBaseCurrency = other.m_inBaseCurrency;
    return *this;
}

VBLMoney::~VBLMoney() = default;

ISQLDatabase* VBLMoney::GetDatabase() const {
    if (!m_database)
        Fail(u"GetDatabase", u"Database cannot be null.");
    return m_database;
}

VBLCurrency& VBLMoney::Currency(const char16_t* method) {
    if (!m_database)
        Fail(method, u"Database cannot be null.");
    // The replacement is written into m_currency, so later Id comparisons see the base currency's
    // Id.
    if (m_currency->IsNull())
        *m_currency = VBLCurrency::GetBaseCurrency(m_database);
    return *m_currency;
}

VBLCurrency VBLMoney::GetCurrency() {
    return Currency(u"GetCurrency");
}

VSQLMoney VBLMoney::GetStoredAmount() const {
    return VSQLMoney::VSQLMoneyFromValue(RoundMoney(AmountOf(m_amount)));
}

void VBLMoney::SetAmount(const VSQLDatum& amount) {
    m_amount.Assign(amount);
    m_baseAmountValid = false;
}

void VBLMoney::SetCurrency(const VBLCurrency& currency) {
    *m_currency = currency;
    if (!m_database)
        m_database = currency.GetDatabase();
    m_baseAmountValid = false;
    m_inBaseCurrency = false;
}

void VBLMoney::SetDate(const VSQLDatum& date) {
    if (date.IsNull())
        m_date.Null();
    else
        m_date.Assign(date);
    m_baseAmountValid = false;
}

VSQLMoney VBLMoney::GetAmountInBaseCurrency() {
    if (m_baseAmountValid)
        return m_baseAmount;
    if (!m_database)
        Fail(u"GetAmountInBaseCurrency", u"Database cannot be null.");
    // An amount made in the base currency is its own base amount: the base currency's value
    // is 1.0 on every date, so it needs neither a date nor a lookup.
    double value = 1.0;
    if (!m_inBaseCurrency)
        value = Currency(u"GetAmountInBaseCurrency").GetExchangeRate(m_date).GetValue();
    // With 1.25 units of the currency to one base unit, 100 becomes 100 / 1.25 = 80. The divisor
    // is kept beside the result for operator+=.
    m_baseAmount.SetValue(sql_numeric(AmountOf(m_amount) / value));
    m_exchangeValue.SetValue(sql_numeric(value));
    m_baseAmountValid = true;
    return m_baseAmount;
}

VSQLMoney VBLMoney::GetAmountInCurrency(VBLCurrency& target) {
    if (!m_database)
        m_database = target.GetDatabase();
    // The own currency comes first: this call refuses a missing database, so the lookup for a null
    // target can rely on m_database.
    VBLCurrency& own = Currency(u"GetAmountInCurrency");
    if (target.IsNull())
        target = VBLCurrency::GetBaseCurrency(m_database);
    const double rate = VBLCurrency::GetExchangeRate(own, target, m_date).GetValue();
    return VSQLMoney::VSQLMoneyFromValue(AmountOf(m_amount) / rate);
}

VBLMoney& VBLMoney::operator+=(const VBLMoney& other) {
    double sum = AmountOf(m_amount);
    if ((m_inBaseCurrency && other.m_inBaseCurrency) ||
        m_currency->GetId() == other.m_currency->GetId()) {
        sum += AmountOf(other.m_amount);
    } else {
        // GetAmountInCurrency may fill in a currency, so it works on a copy and the const operand
        // stays as it was.
        VBLMoney converted(other);
        if (!converted.m_database)
            converted.m_database = m_database;
        sum += AmountOf(converted.GetAmountInCurrency(Currency(u"operator+=")));
    }
    // Adding 25 to 100 at a kept value of 1.25 gives a base amount of 125 / 1.25 = 100. If the
    // base amount was not valid, the flag stays false and the next request computes it anew.
    m_amount.SetValue(sql_numeric(sum));
    // The kept base amount stays right: it is divided by the value it was computed with.
    m_baseAmount.SetValue(sql_numeric(sum / AmountOf(m_exchangeValue)));
    return *this;
}

bool VBLMoney::operator==(const VBLMoney& other) const {
    if (!(m_inBaseCurrency && other.m_inBaseCurrency) &&
        m_currency->GetId() != other.m_currency->GetId())
        return false;
    return RoundMoney(AmountOf(m_amount)) == RoundMoney(AmountOf(other.m_amount));
}

bool VBLMoney::CurrencyAndAmountEqual(const VBLMoney& other) const {
    if (RoundMoney(AmountOf(m_amount)) != RoundMoney(AmountOf(other.m_amount)))
        return false;
    if (m_currency->GetId() == other.m_currency->GetId())
        return true;
    // GetCurrency writes the base currency into a money that has none, hence the copies. Each
    // needs a database here, or the call throws.
    VBLMoney self(*this);
    VBLMoney that(other);
    return self.GetCurrency().GetId() == that.GetCurrency().GetId();
}
