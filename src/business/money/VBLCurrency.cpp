/*
 * Moves a currency between its CurrencyInfo row and memory, and its rates between ExchangeRate and
 * m_rates, with separate loaded and dirty states for the two. Accessors load on demand; setters
 * change memory and mark what a save must write. Save, SaveExchangeRates and SetBaseCurrency
 * record the object with a VBLTransaction, for which CaptureState supplies the closure that puts
 * the old state back. SetBaseCurrency uses the static cross rate to rewrite the other histories
 * while this currency's own old rates are still in memory.
 */
#include "business/money/VBLCurrency.h"

#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/DatumValues.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <cmath>

using Vantrel::String;

const VBLObjectDescription VBLCurrency::description{u"VBLCurrency", u"CurrencyInfo",
                                                    u"Cannot delete a null Currency.", true};

namespace {

// The first SystemInformation row, selected into rows; a database without one is broken.
Row& SystemInformation(VSQLRowSet& rows, const char16_t* method) {
    // The reference returned leads into rows, so the caller's row set must outlive its use.
    rows.Select();
    if (rows.GetRowCount() == 0)
        throw VBLObjectHardException(
            VBLErrorCode::RECORD_MISSING,
            VBLMessage(u"VBLCurrency", method, u"Record does not exist.").GetText());
    return rows.GetRow(0);
}

// Writes the first SystemInformation row alone.
void UpdateFirstRow(ISQLDatabase* database, const Row& row) {
    // A separate row set holds just this row, so that Update has no other selected row to write.
    VSQLRowSet update(database, u"SystemInformation");
    update.AddRowObject(row);
    update.Update();
}

} // namespace

VBLCurrency::VBLCurrency(ISQLDatabase* database)
    : VBLObject(description, database), m_rates(database) {}

VBLCurrency::VBLCurrency(ISQLDatabase* database, const VSQLDatum& id)
    : VBLObject(description, database, id), m_rates(database) {}

// The flags travel with the data: a copy of a currency with unsaved rates has them unsaved too,
// and its next save writes them.
VBLCurrency::VBLCurrency(const VBLCurrency& other)
    : VBLObject(other), m_rates(other.m_rates), m_name(other.m_name), m_symbol(other.m_symbol),
      m_disabled(other.m_disabled), m_ratesLoaded(other.m_ratesLoaded),
      m_ratesDirty(other.m_ratesDirty), m_symbolChanged(other.m_symbolChanged) {}

VBLCurrency& VBLCurrency::operator=(const VBLCurrency& other) {
    if (this == &other)
        return *this;
    VBLObject::operator=(other);
    m_rates = other.m_rates;
    m_name = other.m_name;
    m_symbol = other.m_symbol;
    m_disabled = other.m_disabled;
    m_ratesLoaded = other.m_ratesLoaded;
    m_ratesDirty = other.m_ratesDirty;
    m_symbolChanged = other.m_symbolChanged;
    return *this;
}

VBLCurrency::~VBLCurrency() = default;

void VBLCurrency::LoadCurrencyInfo() {
    try {
        Load();
    } catch (const VBLObjectSoftException& e) {
        // Only a missing row is reported again under this method's name; any other failure passes
        // through unchanged.
        if (e.GetCode() != VBLErrorCode::RECORD_MISSING)
            throw;
        Fail(VBLErrorCode::RECORD_MISSING, u"LoadCurrencyInfo", u"Record does not exist.");
    }
}

void VBLCurrency::ReadRow(const Row& row) {
    m_name = TextOrEmpty(row.GetField(u"Name"));
    m_symbol = TextOrEmpty(row.GetField(u"Symbol"));
    const VSQLDatum& disabled = row.GetField(u"Disabled");
    // A null flag counts as enabled. The null test comes first so that ValueBit is not asked for
    // the value of a null.
    m_disabled = !disabled.IsNull() && disabled.ValueBit() != 0;
}

// All three fields are written together, so they must have been loaded or set before. A Disabled
// that was null in the row is written back as 0.
void VBLCurrency::WriteRow(Row& row) {
    row.GetField(u"Name").SetValue(m_name);
    row.GetField(u"Symbol").SetValue(m_symbol);
    row.GetField(u"Disabled").SetBit(m_disabled ? 1 : 0);
}

void VBLCurrency::SaveCurrencyInfo() {
    LoadCurrencyInfo();
    try {
        // The base class is named because a plain Save() would call VBLCurrency::Save, which calls
        // this method again without end.
        VBLObject::Save();
    } catch (const VBLObjectSoftException& e) {
        if (e.GetCode() != VBLErrorCode::ALREADY_EXISTS)
            throw;
        Fail(VBLErrorCode::ALREADY_EXISTS, u"SaveCurrencyInfo", u"Record already exists.");
    }
}

// The base currency's symbol is kept in SystemInformation as well; it changes with the
// currency, in the same transaction.
void VBLCurrency::SaveParts() {
    if (!m_symbolChanged)
        return;
    VSQLRowSet rows(GetDatabase(), u"SystemInformation");
    rows.Select();
    // Compared with the stored row rather than with anything kept in memory. Unlike
    // SystemInformation(), an empty table is no error here: there is just no copy of the symbol to
    // change.
    if (rows.GetRowCount() > 0 && rows.GetRow(0).GetField(u"BaseCurrencyId") == GetId()) {
        Row& first = rows.GetRow(0);
        first.GetField(u"BaseCurrencySymbol").SetValue(m_symbol);
        UpdateFirstRow(GetDatabase(), first);
    }
    // Cleared for other currencies as well, since their symbol has no second copy. CaptureState
    // includes the flag, so restoring the state brings it back.
    m_symbolChanged = false;
}

void VBLCurrency::LoadExchangeRates() {
    if (m_ratesLoaded)
        return;
    // A new currency has no rows to read, so it ends with an empty history that counts as loaded.
    m_rates.RemoveAll();
    if (!IsNull()) {
        VSQLRowSet rows(GetDatabase(), u"ExchangeRate");
        const VSQLSortOrder order =
            VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"EffectiveDate")});
        rows.Select(WhereEqual(u"CurrencyId", GetId()), &order);
        // The history is built apart and assigned when complete, and m_ratesLoaded is set last. If
        // reading fails midway, m_rates holds no partial history and the next call reads again.
        // EndDate is not read, because SaveExchangeRates derives it from the dates.
        VBLExchangeRateHistory loaded(GetDatabase());
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            loaded.AddHistoricalObject(VBLExchangeRateEntry(
                VBLExchangeRate(row.GetField(u"ExchangeValue")), row.GetField(u"EffectiveDate")));
        }
        m_rates = loaded;
    }
    m_ratesLoaded = true;
}

void VBLCurrency::SaveExchangeRates() {
    if (!m_ratesDirty)
        return;
    ISQLDatabase* database = GetDatabase();
    VBLTransaction action(database);
    // Recorded before the dirty flag changes, so that the state put back after a failure still has
    // the rates marked as unsaved.
    VBLTransaction::Record(*this);
    const VSQLDatum id = GetId();
    // The old rows go first because the whole history is inserted anew, with no matching of old
    // entries to new ones.
    database->DeleteWhere(u"ExchangeRate", WhereEqual(u"CurrencyId", id));
    VSQLRowSet rows(database, u"ExchangeRate");
    const unsigned int count = m_rates.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        const VBLExchangeRateEntry& entry = m_rates.ElementAt(i);
        Row& row = *rows.AddRow();
        row.GetField(u"CurrencyId").SetValue(id.Value());
        row.GetField(u"ExchangeValue").SetValue(sql_numeric(entry.GetExchangeRate().GetValue()));
        row.GetField(u"EffectiveDate").SetValue(entry.GetEffectiveDate().ValueDate());
        // Each end follows from the next entry, so periods neither overlap nor leave gaps. Entries
        // from 1 March and 1 June give the first the end 31 May and the second the maximum date.
        VSQLDatum& end = row.GetField(u"EndDate");
        if (i + 1 < count)
            end.SetValue(m_rates.ElementAt(i + 1).GetEffectiveDate().PreviousDay().ValueDate());
        else
            end.SetValue(VSQLDatum::MaxDate().ValueDate());
    }
    // For an empty history the deletion above is the whole save.
    if (count > 0)
        rows.Insert();
    m_ratesDirty = false;
    action.Commit();
}

void VBLCurrency::Save() {
    VBLTransaction action(GetDatabase());
    VBLTransaction::Record(*this);
    if (IsNull()) {
        // A new currency gets its row even when only its rates were set: they need its Id.
        LoadCurrencyInfo();
        MarkDirty();
    }
    // The row must be written before the rates: a new currency has no Id until then, and every
    // ExchangeRate row carries it as CurrencyId.
    SaveCurrencyInfo();
    SaveExchangeRates();
    action.Commit();
}

String VBLCurrency::GetName() {
    LoadCurrencyInfo();
    return m_name;
}

String VBLCurrency::GetSymbol() {
    LoadCurrencyInfo();
    return m_symbol;
}

bool VBLCurrency::IsDisabled() {
    LoadCurrencyInfo();
    return m_disabled;
}

void VBLCurrency::SetName(const String& name) {
    // Loading comes before the assignment, here and in the other setters. A later load would
    // otherwise overwrite the new value, and WriteRow would write the remaining fields without
    // their stored values.
    LoadCurrencyInfo();
    m_name = name;
    MarkDirty();
}

void VBLCurrency::SetSymbol(const String& symbol) {
    LoadCurrencyInfo();
    m_symbol = symbol;
    // Only a stored currency can be the base currency.
    m_symbolChanged = !IsNull();
    MarkDirty();
}

void VBLCurrency::SetDisabled(bool disabled) {
    LoadCurrencyInfo();
    m_disabled = disabled;
    MarkDirty();
}

VBLExchangeRateHistory VBLCurrency::GetExchangeRates() {
    LoadExchangeRates();
    return m_rates;
}

void VBLCurrency::SetExchangeRates(const VBLExchangeRateHistory& history) {
    // Nothing is loaded first, since the old history is replaced whole. Marking it loaded keeps
    // LoadExchangeRates from overwriting it with the stored rows.
    m_rates = history;
    m_ratesLoaded = true;
    m_ratesDirty = true;
}

VBLExchangeRate VBLCurrency::GetExchangeRate(const VSQLDatum& date) {
    LoadExchangeRates();
    // GetHistoricalObject gives the index of the entry in effect on the date, not the entry
    // itself.
    return m_rates.ElementAt(m_rates.GetHistoricalObject(date)).GetExchangeRate();
}

VBLExchangeRate VBLCurrency::GetExchangeRate(VBLCurrency& from, VBLCurrency& to,
                                             const VSQLDatum& date) {
    // Both values count units per base unit, so the quotient is the number of from's units that
    // equal one of to's. With 2.0 for from and 3.0 for to, x is about 666666.67, r becomes 666667
    // and the rate is 0.666667.
    const double x =
        from.GetExchangeRate(date).GetValue() / to.GetExchangeRate(date).GetValue() * 1000000.0;
    double r = std::floor(x);
    if (x - r >= 0.5)
        r += 1.0;
    // Divided rather than multiplied by 0.000001, so that the double is the nearest one to the
    // six-decimal value.
    const double rate = r / 1000000.0;
    // A very small quotient would round to 0: 1.0 against 5000000.0 gives x = 0.2 and r = 0, and
    // the minimum is returned instead.
    return VBLExchangeRate(rate > VBLExchangeRate::minimum ? rate : VBLExchangeRate::minimum);
}

VSQLDatum VBLCurrency::GetBaseCurrencyId(ISQLDatabase* database) {
    VSQLRowSet rows(database, u"SystemInformation");
    // With no SystemInformation row this throws RECORD_MISSING, and the message names
    // GetBaseCurrency even when this method was called directly.
    return SystemInformation(rows, u"GetBaseCurrency").GetField(u"BaseCurrencyId");
}

VBLCurrency VBLCurrency::GetBaseCurrency(ISQLDatabase* database) {
    return VBLCurrency(database, GetBaseCurrencyId(database));
}

void VBLCurrency::SetBaseCurrency() {
    if (IsNull())
        Fail(VBLErrorCode::NULL_OBJECT, u"SetBaseCurrency", u"Cannot have a null Base Currency.");
    ISQLDatabase* database = GetDatabase();
    // Loaded up front, so that the loops below can hold references into m_rates: the later calls
    // of GetExchangeRate find it loaded and leave it alone.
    LoadExchangeRates();
    VSQLRowSet currencies(database, u"CurrencyInfo");
    currencies.Select();
    VBLTransaction action(database);
    VBLTransaction::Record(*this);

    // Every other currency against this one, from the histories as they are now.
    for (int i = 0; i < currencies.GetRowCount(); ++i) {
        VBLCurrency other(database, currencies.GetRow(i).GetField(u"Id"));
        if (other.GetId() == GetId())
            continue;
        // A copy of the old history; other itself keeps its old rates until SetExchangeRates, so
        // every cross rate below is computed from them.
        const VBLExchangeRateHistory old = other.GetExchangeRates();
        VBLExchangeRateHistory rebased(database);
        for (unsigned int e = 0; e < old.GetCount(); ++e) {
            const VSQLDatum& date = old.ElementAt(e).GetEffectiveDate();
            rebased.AddHistoricalObject(
                VBLExchangeRateEntry(GetExchangeRate(other, *this, date), date));
        }
        // The cross rate also changes when this currency's value does, so its dates are needed
        // too; dates already taken from the other history are skipped. If the other has 2.0 from
        // the minimum date, and this one 4.0 from then and 5.0 from 1 June, the result is 0.5 from
        // the minimum date and 0.4 from 1 June.
        for (unsigned int e = 0; e < m_rates.GetCount(); ++e) {
            const VSQLDatum& date = m_rates.ElementAt(e).GetEffectiveDate();
            if (!rebased.ContainsEffectiveDate(date))
                rebased.AddHistoricalObject(
                    VBLExchangeRateEntry(GetExchangeRate(other, *this, date), date));
        }
        other.SetExchangeRates(rebased);
        other.Save();
    }

    // Replaced only after the loop, because each cross rate divides by this currency's old value.
    // The single entry starts at the minimum date, so that later dates find 1.0 in effect.
    VBLExchangeRateHistory base(database);
    base.AddHistoricalObject(VBLExchangeRateEntry(VBLExchangeRate(1.0), VSQLDatum::MinDate()));
    SetExchangeRates(base);
    Save();

    // Read after Save, which may itself have changed this row through SaveParts when this currency
    // was already the base.
    VSQLRowSet system(database, u"SystemInformation");
    Row& first = SystemInformation(system, u"SetBaseCurrency");
    const VSQLDatum nonBillable = first.GetField(u"NonBillableTaskRateId");
    first.GetField(u"BaseCurrencyId").SetValue(GetId().Value());
    first.GetField(u"BaseCurrencySymbol").SetValue(GetSymbol());
    UpdateFirstRow(database, first);

    // The common non-billable rate is kept in the base currency.
    VSQLRowSet entries(database, u"TaskRateEntry");
    const VSQLQuery ofRate = WhereEqual(u"TaskRateId", nonBillable);
    entries.Select(ofRate);
    // A single entry keeps its other fields and only changes currency. With none or several, all
    // are deleted and one entry of 0.0 is added, running from the minimum to the maximum date.
    if (entries.GetRowCount() == 1) {
        entries.GetRow(0).GetField(u"CurrencyId").SetValue(GetId().Value());
        entries.Update();
    } else {
        database->DeleteWhere(u"TaskRateEntry", ofRate);
        VSQLRowSet added(database, u"TaskRateEntry");
        Row& row = *added.AddRow();
        row.GetField(u"TaskRateId").SetValue(nonBillable.Value());
        row.GetField(u"EffectiveDate").SetValue(VSQLDatum::MinDate().ValueDate());
        row.GetField(u"EndDate").SetValue(VSQLDatum::MaxDate().ValueDate());
        row.GetField(u"CurrencyId").SetValue(GetId().Value());
        row.GetField(u"HourlyRate").SetValue(sql_numeric(0.0));
        row.GetField(u"Description").SetValue(u"Common Non-billable Rate");
        added.Insert();
    }
    action.Commit();
}

std::function<void()> VBLCurrency::CaptureState() {
    // The rates and flags are copied now, at capture, while the object is held by pointer, so it
    // must still exist when the closure runs. The base class's state is put back first.
    return [this, base = VBLObject::CaptureState(), rates = m_rates, loaded = m_ratesLoaded,
            dirty = m_ratesDirty, symbolChanged = m_symbolChanged] {
        base();
        m_rates = rates;
        m_ratesLoaded = loaded;
        m_ratesDirty = dirty;
        m_symbolChanged = symbolChanged;
    };
}

namespace {

// Another currency (any other than the Id, which may be null) holds the text in the column.
bool TakenByAnother(ISQLDatabase* database, const char16_t* column, const String& text,
                    const VSQLDatum& id) {
    VSQLRowSet rows(database, u"CurrencyInfo");
    VSQLQuery condition = WhereEqual(column, VSQLChar::VSQLCharFromValue(text));
    // Leaving out the currency's own row lets it keep its present name or symbol. A new currency
    // has no row to leave out, so any match counts.
    if (!id.IsNull())
        condition = WhereAnd(condition, WhereNotEqual(u"Id", id));
    return rows.Count(&condition) > 0;
}

} // namespace

bool VBLCurrency::NameTaken(ISQLDatabase* database, const String& name, const VSQLDatum& id) {
    return TakenByAnother(database, u"Name", name, id);
}

bool VBLCurrency::SymbolTaken(ISQLDatabase* database, const String& symbol, const VSQLDatum& id) {
    return TakenByAnother(database, u"Symbol", symbol, id);
}
