/*
 * Handles the configurable extra fields of records: their settings, kept as system preferences,
 * and their values, kept as text in the columns Info1, Info2 and so on of a record's row. A
 * factory reads the stored type of a field and builds the matching class, which loads its settings
 * on first use, checks and formats values, and writes settings back only when told to save. A
 * per-record container builds one value for each field from the row, validates replacements
 * against the field's current settings and turns the values back into column text. Preference
 * names and column names both count from 1, while the indexes passed in count from 0.
 */
#include "business/configuration/VBLUserDefinedField.h"

#include "base/Exception.h"
#include "base/TextUtil.h"
#include "business/base/VBLClock.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/IDatabaseContext.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

#include <algorithm>
#include <climits>

using Vantrel::String;

namespace {

// One kind of record: its code, the first part of its preference names, and how many extra fields
// it has. Valid indexes run from 0 to count - 1.
struct Entity {
    int code;
    const char16_t* prefix;
    unsigned int count;
};

// Lookups stop at the null prefix, so that row must stay last. A record's row needs a column for
// each field counted here: with 5, Info1 to Info5 are read. The prefixes are part of stored
// preference names, so changing one cuts a record kind off from its saved settings.
const Entity entities[] = {
    {UDF_USER, u"User", 5},
    {UDF_DEPARTMENT, u"Department", 12},
    {UDF_CLIENT, u"Client", 12},
    {UDF_EMPLOYEE_TYPE, u"EmployeeType", 5},
    {UDF_TASK, u"Task", 10},
    {UDF_REPORT_PERIOD, u"ReportPeriod", 5},
    {UDF_TASK_TIMESHEET, u"TaskTimesheet", 5},
    {UDF_TIMESHEET_ENTRY, u"TimesheetEntry", 5},
    {UDF_EXPENSE_ENTRY, u"ExpenseEntry", 5},
    {0, nullptr, 0},
};

struct TypeName {
    int kind;
    const char16_t* text;
};

// These texts are what the ".type" preference holds, and they are compared exactly on reading. A
// field stored under a text that is no longer listed is read as having no kind.
const TypeName typeNames[] = {
    {UDF_TEXT, u"Text"},          {UDF_DATE, u"Date"}, {UDF_NUMBER, u"Number"},
    {UDF_DROPDOWN, u"Drop-down"}, {0, nullptr},
};

// Used both to read and to write dates, in settings and in record columns, so texts already stored
// depend on it.
const char16_t* const dateFormat = u"DMY:%d/%m/%Y";
// Used only for reading numbers; NumberSetting and the number field's FormatValue write with
// formats of their own.
const char16_t* const numberFormat = u"%i.%d";

// Returns null for an unknown code and leaves the kind of error to the caller: RequireEntity
// treats it as a programming error, the field constructor as an invalid argument.
const Entity* FindEntity(int code) {
    for (const Entity* e = entities; e->prefix; ++e)
        if (e->code == code)
            return e;
    return nullptr;
}

const Entity& RequireEntity(int code) {
    const Entity* entity = FindEntity(code);
    if (!entity)
        Vantrel::ThrowNeverHere();
    return *entity;
}

String Preference(ISQLDatabase* database, const String& name) {
    String value;
    database->GetContext()->GetSystemPreference(value, name.GetText());
    return value;
}

// Must match LoadSettings, which takes exactly "1" as on and any other text as off.
String Flag(bool on) {
    return String(on ? u"1" : u"0");
}

// A number setting without the loss of "%i.%d", which keeps no decimals: every decimal the
// value holds, at least one.
String NumberSetting(const VSQLDatum& number) {
    // Null becomes an empty text, which ParseSetting leaves unparsed when the setting is read
    // again.
    if (number.IsNull())
        return String();
    String text = number.Format(u"%i.%8d");
    unsigned int length = text.GetLength();
    // Drops trailing zeros but stops at the one right after the point: "2.50000000" becomes "2.5"
    // and "3.00000000" becomes "3.0".
    while (length > 0 && text[length - 1] == u'0' && text[length - 2] != u'.')
        --length;
    return text.Left(length);
}

// The number that follows ".option" in an option's name; names without one come first, names
// with anything else after all numbered ones.
long long OptionNumber(const String& name, unsigned int keyLength) {
    const unsigned int start = keyLength + 7; // ".option"
    if (name.GetLength() == start)
        return 0;
    long long n = 0;
    for (unsigned int i = start; i < name.GetLength(); ++i) {
        const char16_t c = name[i];
        // The size test comes before the multiplication, so a long run of digits ends here and
        // cannot overflow. Comparing numbers rather than text puts ".option2" before ".option10".
        if (c < u'0' || c > u'9' || n > INT_MAX)
            return LLONG_MAX;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

// --- The record kinds and field kinds ---

int VBLUserDefinedField::GetObjectByPreferencePrefix(const String& prefix) {
    // The match is exact, and an unknown prefix is reported to the caller as an invalid argument
    // instead of a special code.
    for (const Entity* e = entities; e->prefix; ++e)
        if (prefix == e->prefix)
            return e->code;
    ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"VBLUserDefinedField",
                u"GetObjectByPreferencePrefix", u"Invalid prefix.");
}

const char16_t* VBLUserDefinedField::GetEntityName(int entityCode) {
    return RequireEntity(entityCode).prefix;
}

unsigned int VBLUserDefinedField::GetFieldCount(int entityCode) {
    return RequireEntity(entityCode).count;
}

const char16_t* VBLUserDefinedField::GetTypeName(int kind) {
    for (const TypeName* t = typeNames; t->text; ++t)
        if (t->kind == kind)
            return t->text;
    Vantrel::ThrowNeverHere();
}

// Unknown or empty text gives UDF_NONE rather than an error, so a field whose type was not set
// still gets an object from the factory.
int VBLUserDefinedField::GetKindByTypeName(const String& typeName) {
    for (const TypeName* t = typeNames; t->text; ++t)
        if (typeName == t->text)
            return t->kind;
    return UDF_NONE;
}

// The stem of the field's preferences. For a task, index 0 gives "Task.info1", which itself holds
// the field's name; suffixes such as ".type" are added for the rest.
String VBLUserDefinedField::GetPreferenceKey(int entityCode, unsigned int index) {
    return String(GetEntityName(entityCode)) + u".info" + Vantrel::DecimalText(index + 1);
}

int VBLUserDefinedField::GetFieldType(ISQLDatabase* database, int entityCode, unsigned int index) {
    return GetKindByTypeName(Preference(database, GetPreferenceKey(entityCode, index) + u".type"));
}

// Reads the type anew on each call, so the object follows the current configuration. The result is
// never null: a field without a known kind gets the None class. The caller owns the object, and
// settings changed in it are lost unless saved.
std::unique_ptr<VBLUserDefinedField>
VBLUserDefinedField::GetNewUserDefinedField(ISQLDatabase* database, int entityCode,
                                            unsigned int index) {
    switch (GetFieldType(database, entityCode, index)) {
    case UDF_TEXT:
        return std::make_unique<VBLUserDefinedFieldText>(database, entityCode, index);
    case UDF_DATE:
        return std::make_unique<VBLUserDefinedFieldDate>(database, entityCode, index);
    case UDF_NUMBER:
        return std::make_unique<VBLUserDefinedFieldNumber>(database, entityCode, index);
    case UDF_DROPDOWN:
        return std::make_unique<VBLUserDefinedFieldDropdown>(database, entityCode, index);
    default:
        return std::make_unique<VBLUserDefinedFieldNone>(database, entityCode, index);
    }
}

// --- The common settings ---

VBLUserDefinedField::VBLUserDefinedField(ISQLDatabase* database, int entityCode, unsigned int index,
                                         int kind)
    : m_database(database), m_entity(entityCode), m_index(index), m_kind(kind) {
    // The code is checked first because the index limit comes from the entity found. A task has 10
    // fields, so index 9 is accepted and 10 is out of range.
    const Entity* entity = FindEntity(entityCode);
    if (!entity)
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"VBLUserDefinedField", u"VBLUserDefinedField",
                    u"Invalid object.");
    if (index >= entity->count)
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, u"VBLUserDefinedField", u"VBLUserDefinedField",
                    u"Invalid index.");
}

VBLUserDefinedField::~VBLUserDefinedField() = default;

String VBLUserDefinedField::ReadSetting(const char16_t* suffix) const {
    return Preference(m_database, GetKey() + suffix);
}

void VBLUserDefinedField::WriteSetting(const char16_t* suffix, const String& value) const {
    m_database->GetContext()->SetSystemPreference((GetKey() + suffix).GetText(), value.GetText());
}

// Guards the downcasts in the FormatValue methods: a value of another kind must be stopped before
// it is cast. A mismatch here counts as a programming error, unlike in Validate, which reports it
// as a wrong type.
void VBLUserDefinedField::CheckValueKind(const VBLUserDefinedFieldValue& value) const {
    if (value.GetKind() != m_kind)
        Vantrel::ThrowNeverHere();
}

// Runs once per object. Getters and setters all call it first; without that, a setter's change
// would be overwritten by a later first load. The loaded mark is set last, so a read that throws
// is tried again.
void VBLUserDefinedField::LoadSettings() {
    if (m_settingsLoaded)
        return;
    // This name has a different shape from the others: "Task.enableinfo1", not a suffix on
    // "Task.info1", so ReadSetting cannot build it.
    const String enableKey =
        String(GetEntityName(m_entity)) + u".enableinfo" + Vantrel::DecimalText(m_index + 1);
    m_enabled = Preference(m_database, enableKey).EqualsText(u"1");
    m_required = ReadSetting(u".required").EqualsText(u"1");
    m_name = ReadSetting(u"");
    m_settingsLoaded = true;
}

String VBLUserDefinedField::GetName() {
    LoadSettings();
    return m_name;
}

void VBLUserDefinedField::SetName(const String& name) {
    LoadSettings();
    m_name = name;
}

bool VBLUserDefinedField::HasName() {
    LoadSettings();
    return !m_name.IsEmpty();
}

bool VBLUserDefinedField::GetEnabled() {
    LoadSettings();
    return m_enabled;
}

void VBLUserDefinedField::SetEnabled(bool enabled) {
    LoadSettings();
    m_enabled = enabled;
}

bool VBLUserDefinedField::GetRequired() {
    LoadSettings();
    return m_required;
}

void VBLUserDefinedField::SetRequired(bool required) {
    LoadSettings();
    m_required = required;
}

// Loading first means that settings nobody touched are written back with their stored values
// instead of the initial ones. The derived classes call this before writing their own settings.
void VBLUserDefinedField::SaveSettings() {
    LoadSettings();
    // A field without a kind has no entry in the type names, so GetTypeName would throw below.
    // Nothing is written for it.
    if (m_kind == UDF_NONE)
        return;
    m_database->GetContext()->SetSystemPreference(
        (String(GetEntityName(m_entity)) + u".enableinfo" + Vantrel::DecimalText(m_index + 1))
            .GetText(),
        Flag(m_enabled).GetText());
    WriteSetting(u".required", Flag(m_required));
    WriteSetting(u"", m_name);
    // The kind comes from the class of this object, so saving a date object makes the field a date
    // field, whatever type was stored before.
    WriteSetting(u".type", String(GetTypeName(m_kind)));
}

// The rules common to all kinds. Derived classes call it first, since their casts rely on the kind
// having been checked. A null value passes unless the field is required.
void VBLUserDefinedField::Validate(const VBLUserDefinedFieldValue& value) {
    if (value.GetKind() != m_kind)
        ThrowBLSoft(VBLErrorCode::WRONG_TYPE, u"VBLUserDefinedField", u"Validate",
                    u"Invalid type.");
    if (value.IsNull() && GetRequired())
        ThrowBLSoft(VBLErrorCode::NULL_VALUE, u"VBLUserDefinedField", u"Validate",
                    u"Value is null.");
}

// --- No kind ---

VBLUserDefinedFieldNone::VBLUserDefinedFieldNone(ISQLDatabase* database, int entityCode,
                                                 unsigned int index)
    : VBLUserDefinedField(database, entityCode, index, UDF_NONE) {}

String VBLUserDefinedFieldNone::FormatValue(const VBLUserDefinedFieldValue&) {
    return String();
}

// The column's text is ignored, and the container still gets an object for this index, which keeps
// its positions aligned with the field numbers.
std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldNone::CreateValue(const String&) {
    return std::make_unique<VBLUserDefinedFieldValueNone>();
}

// --- Text ---

VBLUserDefinedFieldText::VBLUserDefinedFieldText(ISQLDatabase* database, int entityCode,
                                                 unsigned int index)
    : VBLUserDefinedField(database, entityCode, index, UDF_TEXT) {}

void VBLUserDefinedFieldText::LoadTextSettings() {
    if (m_loaded)
        return;
    m_default = ReadSetting(u".defaultvalue");
    const String maximum = ReadSetting(u".maximum");
    // An empty setting means no maximum was stored; it is not parsed, and Validate applies a limit
    // only when the maximum is not null.
    if (!maximum.IsEmpty())
        m_maximum.FromText(maximum.GetText());
    m_loaded = true;
}

String VBLUserDefinedFieldText::GetDefaultValue() {
    LoadTextSettings();
    return m_default;
}

void VBLUserDefinedFieldText::SetDefaultValue(const String& value) {
    LoadTextSettings();
    m_default = value;
}

VSQLDatum VBLUserDefinedFieldText::GetMaximum() {
    LoadTextSettings();
    return m_maximum;
}

void VBLUserDefinedFieldText::SetMaximum(const VSQLDatum& maximum) {
    LoadTextSettings();
    if (maximum.IsNull())
        m_maximum.Null();
    else
        m_maximum.Assign(maximum);
}

void VBLUserDefinedFieldText::SaveSettings() {
    VBLUserDefinedField::SaveSettings();
    LoadTextSettings();
    WriteSetting(u".defaultvalue", m_default);
    WriteSetting(u".maximum", m_maximum.ToString());
}

void VBLUserDefinedFieldText::Validate(const VBLUserDefinedFieldValue& value) {
    VBLUserDefinedField::Validate(value);
    LoadTextSettings();
    const String& text = static_cast<const VBLUserDefinedFieldValueText&>(value).GetText();
    // The maximum itself is allowed: with 10, a text of 10 characters passes and one of 11 is
    // refused.
    if (!m_maximum.IsNull() && text.GetLength() > m_maximum.Value())
        ThrowBLSoft(VBLErrorCode::TEXT_TOO_LONG, u"VBLUserDefinedFieldText", u"Validate",
                    u"String too long.");
}

String VBLUserDefinedFieldText::FormatValue(const VBLUserDefinedFieldValue& value) {
    CheckValueKind(value);
    return static_cast<const VBLUserDefinedFieldValueText&>(value).GetText();
}

std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldText::CreateValue(const String& text) {
    return std::make_unique<VBLUserDefinedFieldValueText>(text);
}

// --- Date and number ---

VBLUserDefinedFieldBounded::VBLUserDefinedFieldBounded(ISQLDatabase* database, int entityCode,
                                                       unsigned int index, int kind, int type,
                                                       const char16_t* className)
    : VBLUserDefinedField(database, entityCode, index, kind),
      m_default(VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE)),
      m_minimum(VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE)),
      m_maximum(VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE)), m_type(type),
      m_className(className) {}

// Gives a nullable datum of the field's own type, whatever type the caller's value has, so that
// limits and values can be compared. A null input is not assigned.
VSQLDatum VBLUserDefinedFieldBounded::Typed(const VSQLDatum& value) const {
    VSQLDatum typed =
        VSQLDatum::VSQLDatumRigidCopy(VSQLDatum::VSQLDatumOfType(m_type | SQL_NULLABLE));
    if (!value.IsNull())
        typed.Assign(value);
    return typed;
}

// Starts from a null of the field's type and parses only a non-empty text, so a missing limit
// stays null and is skipped by Validate.
VSQLDatum VBLUserDefinedFieldBounded::ParseSetting(const String& text,
                                                   const char16_t* format) const {
    VSQLDatum parsed = Typed(VSQLDatum());
    if (!text.IsEmpty())
        parsed.FromText(text.GetText(), format);
    return parsed;
}

// LoadKindSettings is supplied by the date and number classes, each reading in its own format. The
// accessors here share it and call it first, as the setters would otherwise lose their change to a
// later load.
VSQLDatum VBLUserDefinedFieldBounded::GetDefaultValue() {
    LoadKindSettings();
    return m_default;
}

VSQLDatum VBLUserDefinedFieldBounded::GetMinimum() {
    LoadKindSettings();
    return m_minimum;
}

VSQLDatum VBLUserDefinedFieldBounded::GetMaximum() {
    LoadKindSettings();
    return m_maximum;
}

void VBLUserDefinedFieldBounded::SetDefaultValue(const VSQLDatum& value) {
    LoadKindSettings();
    m_default = Typed(value);
}

void VBLUserDefinedFieldBounded::SetMinimum(const VSQLDatum& value) {
    LoadKindSettings();
    m_minimum = Typed(value);
}

void VBLUserDefinedFieldBounded::SetMaximum(const VSQLDatum& value) {
    LoadKindSettings();
    m_maximum = Typed(value);
}

// A null value has passed the required check by now and has nothing to compare. Both limits are
// inclusive: with a minimum of 1 and a maximum of 10, the values 1 and 10 pass and 11 is refused.
// A null limit is open.
void VBLUserDefinedFieldBounded::Validate(const VBLUserDefinedFieldValue& value) {
    VBLUserDefinedField::Validate(value);
    if (value.IsNull())
        return;
    LoadKindSettings();
    const VSQLDatum& datum = static_cast<const VBLUserDefinedFieldValueDatum&>(value).GetDatum();
    if (!m_minimum.IsNull() && datum.Compare(m_minimum) < 0)
        ThrowBLSoft(VBLErrorCode::BELOW_MINIMUM, m_className, u"Validate", u"Value less than min.");
    if (!m_maximum.IsNull() && datum.Compare(m_maximum) > 0)
        ThrowBLSoft(VBLErrorCode::ABOVE_MAXIMUM, m_className, u"Validate",
                    u"Value greater than max.");
}

VBLUserDefinedFieldDate::VBLUserDefinedFieldDate(ISQLDatabase* database, int entityCode,
                                                 unsigned int index)
    : VBLUserDefinedFieldBounded(database, entityCode, index, UDF_DATE, TYPE_DATE,
                                 u"VBLUserDefinedFieldDate") {}

void VBLUserDefinedFieldDate::LoadKindSettings() {
    if (m_loaded)
        return;
    String defaultValue = ReadSetting(u".defaultvalue");
    // The stored word "$today" stands for the current date. It is turned into text in the usual
    // format so that it takes the same parsing path as a fixed date.
    if (defaultValue == u"$today")
        defaultValue = VSQLDate::VSQLDateFromValue(VBLClock::Today()).Format(dateFormat);
    // All three are parsed into locals before any member changes, so a text that fails to parse
    // leaves the object unloaded with its earlier values.
    const VSQLDatum parsedDefault = ParseSetting(defaultValue, dateFormat);
    const VSQLDatum minimum = ParseSetting(ReadSetting(u".minimum"), dateFormat);
    const VSQLDatum maximum = ParseSetting(ReadSetting(u".maximum"), dateFormat);
    m_default = parsedDefault;
    m_minimum = minimum;
    m_maximum = maximum;
    m_loaded = true;
}

void VBLUserDefinedFieldDate::SaveSettings() {
    VBLUserDefinedField::SaveSettings();
    LoadKindSettings();
    WriteSetting(u".defaultvalue", m_default.Format(dateFormat));
    WriteSetting(u".minimum", m_minimum.Format(dateFormat));
    WriteSetting(u".maximum", m_maximum.Format(dateFormat));
}

String VBLUserDefinedFieldDate::FormatValue(const VBLUserDefinedFieldValue& value) {
    CheckValueKind(value);
    return static_cast<const VBLUserDefinedFieldValueDatum&>(value).GetDatum().Format(dateFormat);
}

// Blank text gives a null date, not an error; whether null is allowed is decided later by
// Validate. Other text must be in the stored date format.
std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldDate::CreateValue(const String& text) {
    VSQLDate date(SQL_NULLABLE);
    date.Null();
    if (!IsBlankText(text))
        date.FromText(text.GetText(), dateFormat);
    return std::make_unique<VBLUserDefinedFieldValueDate>(date);
}

VBLUserDefinedFieldNumber::VBLUserDefinedFieldNumber(ISQLDatabase* database, int entityCode,
                                                     unsigned int index)
    : VBLUserDefinedFieldBounded(database, entityCode, index, UDF_NUMBER, TYPE_NUMERIC,
                                 u"VBLUserDefinedFieldNumber") {}

void VBLUserDefinedFieldNumber::LoadKindSettings() {
    if (m_loaded)
        return;
    const VSQLDatum parsedDefault = ParseSetting(ReadSetting(u".defaultvalue"), numberFormat);
    const VSQLDatum minimum = ParseSetting(ReadSetting(u".minimum"), numberFormat);
    const VSQLDatum maximum = ParseSetting(ReadSetting(u".maximum"), numberFormat);
    // Without a stored setting the field shows whole numbers. As with the date settings, members
    // are assigned only after everything has been parsed.
    int places = 0;
    const String placesText = ReadSetting(u".decimalplaces");
    if (!placesText.IsEmpty()) {
        VSQLInt parsed(SQL_NULLABLE);
        parsed.FromText(placesText.GetText());
        places = parsed.ValueInt();
    }
    m_default = parsedDefault;
    m_minimum = minimum;
    m_maximum = maximum;
    m_decimalPlaces = places;
    m_loaded = true;
}

int VBLUserDefinedFieldNumber::GetDecimalPlaces() {
    LoadKindSettings();
    return m_decimalPlaces;
}

void VBLUserDefinedFieldNumber::SetDecimalPlaces(int places) {
    LoadKindSettings();
    m_decimalPlaces = places;
}

void VBLUserDefinedFieldNumber::SaveSettings() {
    VBLUserDefinedField::SaveSettings();
    LoadKindSettings();
    WriteSetting(u".defaultvalue", NumberSetting(m_default));
    WriteSetting(u".minimum", NumberSetting(m_minimum));
    WriteSetting(u".maximum", NumberSetting(m_maximum));
    WriteSetting(u".decimalplaces", String(m_decimalPlaces, 10));
}

String VBLUserDefinedFieldNumber::FormatValue(const VBLUserDefinedFieldValue& value) {
    CheckValueKind(value);
    LoadKindSettings();
    const VSQLDatum& number = static_cast<const VBLUserDefinedFieldValueDatum&>(value).GetDatum();
    // Zero or negative places leave out the point as well. With 2 places the format built below is
    // "%i.%#2d". This affects the text that FormatValue gives, including the text written to the
    // record's column.
    if (m_decimalPlaces <= 0)
        return number.Format(u"%i");
    const String format = String(u"%i.%#") + String(m_decimalPlaces, 10) + u"d";
    return number.Format(format.GetText());
}

std::unique_ptr<VBLUserDefinedFieldValue>
VBLUserDefinedFieldNumber::CreateValue(const String& text) {
    VSQLNumeric number(SQL_NULLABLE);
    number.Null();
    if (!IsBlankText(text))
        number.FromText(text.GetText(), numberFormat);
    return std::make_unique<VBLUserDefinedFieldValueNumber>(number);
}

// --- Drop-down ---

VBLUserDefinedFieldDropdown::VBLUserDefinedFieldDropdown(ISQLDatabase* database, int entityCode,
                                                         unsigned int index)
    : VBLUserDefinedField(database, entityCode, index, UDF_DROPDOWN) {}

// Fills the list once, from stored rows. AddOption calls it before adding, because SaveSettings
// works out the new options' numbers from the count of those already held.
void VBLUserDefinedFieldDropdown::LoadOptions() {
    if (m_optionsLoaded)
        return;
    // Read from the table itself: the options are many rows that the preference cache does
    // not list.
    const String key = GetKey();
    // The first pattern takes ".option" and whatever follows it; the second removes names with a
    // further dot after that. The dot before "option" also keeps "Task.info1" from matching the
    // rows of "Task.info10".
    VSQLRowSet rows(GetDatabase(), u"SystemPreferences");
    rows.Select(WhereAnd(WhereLike(u"Name", VSQLText::VSQLTextFromValue(key + u".option%")),
                         WhereNotLike(u"Name", VSQLText::VSQLTextFromValue(key + u".option%.%"))));
    // In the order of their numbers, so that the list reads as it was written.
    std::vector<std::pair<long long, String>> found;
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        const String name = row.GetField(u"Name").ValueString();
        const VSQLDatum& value = row.GetField(u"PreferenceValue");
        found.emplace_back(OptionNumber(name, key.GetLength()),
                           value.IsNull() ? String() : value.ValueString());
    }
    // Stable, so names that share a number, such as all those without a valid one, keep the order
    // in which the rows came.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<String> options;
    for (auto& option : found)
        options.push_back(option.second);
    m_options.insert(m_options.begin(), options.begin(), options.end());
    m_optionsLoaded = true;
}

// Has its own loaded mark, apart from the options, so that reading the default does not query the
// table.
void VBLUserDefinedFieldDropdown::LoadDefault() {
    if (m_defaultLoaded)
        return;
    m_default = ReadSetting(u".defaultvalue");
    m_defaultLoaded = true;
}

String VBLUserDefinedFieldDropdown::GetDefaultValue() {
    LoadDefault();
    return m_default;
}

void VBLUserDefinedFieldDropdown::SetDefaultValue(const String& value) {
    LoadDefault();
    m_default = value;
}

unsigned int VBLUserDefinedFieldDropdown::GetOptionCount() {
    LoadOptions();
    return static_cast<unsigned int>(m_options.size());
}

String VBLUserDefinedFieldDropdown::GetOption(unsigned int index) {
    LoadOptions();
    if (index >= m_options.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_options[index];
}

// The comparison is exact, with no trimming of blanks; Validate relies on it.
bool VBLUserDefinedFieldDropdown::HasOption(const String& text) {
    LoadOptions();
    return std::any_of(m_options.begin(), m_options.end(),
                       [&](const String& option) { return option == text; });
}

// The text goes into both lists: the full one makes it usable at once, the second one marks it as
// still to be written by SaveSettings. Duplicates are not filtered.
void VBLUserDefinedFieldDropdown::AddOption(const String& text) {
    LoadOptions();
    m_options.push_back(text);
    m_added.push_back(text);
}

void VBLUserDefinedFieldDropdown::SaveSettings() {
    VBLUserDefinedField::SaveSettings();
    LoadDefault();
    WriteSetting(u".defaultvalue", m_default);
    // Added options follow the held ones: the option at position p is stored under
    // ".option<p>", the first one under ".option".
    const size_t held = m_options.size() - m_added.size();
    for (size_t i = 0; i < m_added.size(); ++i) {
        const auto p = static_cast<unsigned int>(held + i);
        const String suffix =
            p == 0 ? String(u".option") : String(u".option") + Vantrel::DecimalText(p);
        WriteSetting(suffix.GetText(), m_added[i]);
    }
}

void VBLUserDefinedFieldDropdown::Validate(const VBLUserDefinedFieldValue& value) {
    VBLUserDefinedField::Validate(value);
    // Null is settled by the required check and need not be among the options.
    if (value.IsNull())
        return;
    if (!HasOption(static_cast<const VBLUserDefinedFieldValueText&>(value).GetText()))
        ThrowBLSoft(VBLErrorCode::INVALID_ARGUMENT, u"VBLUserDefinedFieldDropdown", u"Validate",
                    u"Invalid value.");
}

String VBLUserDefinedFieldDropdown::FormatValue(const VBLUserDefinedFieldValue& value) {
    CheckValueKind(value);
    return static_cast<const VBLUserDefinedFieldValueText&>(value).GetText();
}

// The text is not checked against the options here, so a record holding an option that is no
// longer listed can still be loaded and shown. The check happens in Validate.
std::unique_ptr<VBLUserDefinedFieldValue>
VBLUserDefinedFieldDropdown::CreateValue(const String& text) {
    return std::make_unique<VBLUserDefinedFieldValueDropdown>(text);
}

// --- The values of a record ---

VBLUserDefinedFieldValues::VBLUserDefinedFieldValues(int entityCode, const char16_t* className)
    : m_entity(entityCode), m_className(className) {}

// Values are owned through pointers to their base class, so each is cloned; the two records can
// then be changed independently.
VBLUserDefinedFieldValues::VBLUserDefinedFieldValues(const VBLUserDefinedFieldValues& other)
    : m_entity(other.m_entity), m_className(other.m_className) {
    for (const auto& value : other.m_values)
        m_values.push_back(value->Clone());
}

VBLUserDefinedFieldValues&
VBLUserDefinedFieldValues::operator=(const VBLUserDefinedFieldValues& other) {
    if (this != &other) {
        // The copy is made in full before anything here changes, so a failing clone leaves this
        // object as it was. The old values go away with the local copy.
        VBLUserDefinedFieldValues copy(other);
        m_entity = copy.m_entity;
        m_className = copy.m_className;
        m_values.swap(copy.m_values);
    }
    return *this;
}

VBLUserDefinedFieldValues::~VBLUserDefinedFieldValues() = default;

// The class and method names passed along only serve the error, which then names the record class
// the caller used.
void VBLUserDefinedFieldValues::CheckIndex(unsigned int index, const char16_t* method) const {
    if (index >= VBLUserDefinedField::GetFieldCount(m_entity))
        ThrowBLSoft(VBLErrorCode::OUT_OF_RANGE, m_className, method, u"Invalid index.");
}

// Reads the row once; later changes to the row are not picked up. The values are collected in a
// local list and swapped in at the end, so a column that fails to parse leaves the object unloaded
// rather than half filled.
void VBLUserDefinedFieldValues::Load(ISQLDatabase* database, const Row& row) {
    if (IsLoaded())
        return;
    const unsigned int count = VBLUserDefinedField::GetFieldCount(m_entity);
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> values;
    for (unsigned int i = 0; i < count; ++i) {
        const auto field = VBLUserDefinedField::GetNewUserDefinedField(database, m_entity, i);
        const String column = String(u"Info") + Vantrel::DecimalText(i + 1);
        // The column is turned into text whatever its type, and the field parses that text by its
        // own kind.
        values.push_back(field->CreateValue(row.GetField(column).Format()));
    }
    m_values.swap(values);
}

// Returns a reference to the held value, not a copy. It stays valid until this object is assigned
// to or destroyed, and changes made through it reach the row at the next Write.
VBLUserDefinedFieldValue& VBLUserDefinedFieldValues::Get(ISQLDatabase* database, const Row& row,
                                                         unsigned int index) {
    CheckIndex(index, u"GetUserDefinedFieldValue");
    Load(database, row);
    return *m_values[index];
}

void VBLUserDefinedFieldValues::Set(ISQLDatabase* database, const Row& row, unsigned int index,
                                    const VBLUserDefinedFieldValue& value) {
    CheckIndex(index, u"SetUserDefinedFieldValue");
    Load(database, row);
    const auto field = VBLUserDefinedField::GetNewUserDefinedField(database, m_entity, index);
    // Validation comes before the assignment, so a refused value leaves the old one in place. It
    // also ensures that the new value is of the kind configured for this field. The row itself is
    // not changed until Write.
    field->Validate(value);
    *m_values[index] = value;
}

// Loading first means that values nobody asked for are taken from the row before being written
// back. The fields are built anew here, so the kind configured now must still be that of the
// loaded value, or FormatValue's kind check throws.
void VBLUserDefinedFieldValues::Write(ISQLDatabase* database, Row& row) {
    Load(database, row);
    for (unsigned int i = 0; i < m_values.size(); ++i) {
        const auto field = VBLUserDefinedField::GetNewUserDefinedField(database, m_entity, i);
        const String column = String(u"Info") + Vantrel::DecimalText(i + 1);
        const String text = field->FormatValue(*m_values[i]);
        // No value leaves a NULL column NULL, so that a record saved as it was keeps its row.
        VSQLDatum& stored = row.GetField(column);
        if (text.IsEmpty() && stored.IsNull())
            continue;
        stored.FromText(text.GetText());
    }
}
