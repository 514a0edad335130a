// Definitions of user-defined fields: the extra, freely named fields an administrator gives
// nine kinds of record. A definition belongs to one record kind (its entity code) and one
// field index; its settings are SystemPreferences values read through the database's system
// context, named after the record kind's prefix and the field number (index + 1):
//
//     <Prefix>.enableinfo<n>               "1": enabled
//     <Prefix>.info<n>                     the name (the field key)
//     <Prefix>.info<n>.required            "1": required
//     <Prefix>.info<n>.type                "Text", "Date", "Number", "Drop-down"; else no kind
//     <Prefix>.info<n>.defaultvalue        text, date, number or option
//     <Prefix>.info<n>.minimum, .maximum   text (maximum length), date, number
//     <Prefix>.info<n>.decimalplaces       number
//     <Prefix>.info<n>.option, .option1 ...  drop-down options
//
// Dates are written "DMY:%d/%m/%Y" ("$today" as a default stands for the day the definition
// reads it), numbers "%i.%d" (settings with every decimal they hold). Settings are read once
// per definition, in groups, on first use; setters change the object and SaveSettings writes
// them. Validate checks a value against the definition (614, 637-640, 618), FormatValue and
// CreateValue turn values into the text stored in the record's "Info<n>" column and back.
//
// VBLUserDefinedFieldValues holds the values of one record and carries the record pattern:
// reading them from the row, checking and assigning one, and writing them back.
#pragma once

#include "base/StringT.h"
#include "business/base/VBLAllocation.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "data/VSQLDatum.h"

#include <memory>
#include <vector>

class ISQLDatabase;
class Row;

// Entity codes of the record kinds.
enum VBLUserDefinedFieldEntity : int {
    UDF_USER = 0,
    UDF_DEPARTMENT = 1,
    UDF_CLIENT = 2,
    UDF_EMPLOYEE_TYPE = 3,
    UDF_TASK = 4,
    UDF_REPORT_PERIOD = 5,
    UDF_TASK_TIMESHEET = 6,
    UDF_TIMESHEET_ENTRY = 7,
    UDF_EXPENSE_ENTRY = 8,
};

class VBLUserDefinedField {
public:
    static void* operator new(size_t size) { return AllocateBusinessObject(size); }
    static void operator delete(void* block) { FreeBusinessObject(block); }

    virtual ~VBLUserDefinedField();
    VBLUserDefinedField(const VBLUserDefinedField&) = delete;
    VBLUserDefinedField& operator=(const VBLUserDefinedField&) = delete;

    // --- The record kinds and field kinds ---
    // The entity code of a prefix (case ignored); 618 "VBLUserDefinedField::
    // GetObjectByPreferencePrefix - Invalid prefix." for an unknown one.
    static int GetObjectByPreferencePrefix(const Vantrel::String& prefix);
    // The prefix of an entity code; ERROR_NEVERHERE for an unknown code.
    static const char16_t* GetEntityName(int entityCode);
    // The number of fields of an entity code; ERROR_NEVERHERE for an unknown code.
    static unsigned int GetFieldCount(int entityCode);
    // The type text of a kind; ERROR_NEVERHERE for kind 0 and unknown kinds.
    static const char16_t* GetTypeName(int kind);
    // The kind of a type text (case ignored); 0 for any other text.
    static int GetKindByTypeName(const Vantrel::String& typeName);
    // "<Prefix>.info<index + 1>".
    static Vantrel::String GetPreferenceKey(int entityCode, unsigned int index);
    // The stored kind of the field.
    static int GetFieldType(ISQLDatabase* database, int entityCode, unsigned int index);
    // A new definition of the field's stored kind.
    static std::unique_ptr<VBLUserDefinedField>
    GetNewUserDefinedField(ISQLDatabase* database, int entityCode, unsigned int index);

    int GetEntityCode() const { return m_entity; }
    unsigned int GetIndex() const { return m_index; }
    int GetKind() const { return m_kind; }
    Vantrel::String GetKey() const { return GetPreferenceKey(m_entity, m_index); }

    Vantrel::String GetName();
    void SetName(const Vantrel::String& name);
    bool HasName();
    bool GetEnabled();
    void SetEnabled(bool enabled);
    bool GetRequired();
    void SetRequired(bool required);

    // Writes the settings (nothing for a field of no kind).
    virtual void SaveSettings();
    // 614 "VBLUserDefinedField::Validate - Invalid type." for a value of another kind, 637
    // "VBLUserDefinedField::Validate - Value is null." for a null value of a required field,
    // and each kind's own checks.
    virtual void Validate(const VBLUserDefinedFieldValue& value);
    // The text stored for a value of this field's kind.
    virtual Vantrel::String FormatValue(const VBLUserDefinedFieldValue& value) = 0;
    // The value a stored text stands for.
    virtual std::unique_ptr<VBLUserDefinedFieldValue> CreateValue(const Vantrel::String& text) = 0;

protected:
    // 618 "VBLUserDefinedField::VBLUserDefinedField - Invalid object." for an unknown entity
    // code, 616 "VBLUserDefinedField::VBLUserDefinedField - Invalid index." for an index not
    // below its field count.
    VBLUserDefinedField(ISQLDatabase* database, int entityCode, unsigned int index, int kind);

    ISQLDatabase* GetDatabase() const { return m_database; }
    // The setting "<key><suffix>", empty when missing.
    Vantrel::String ReadSetting(const char16_t* suffix) const;
    void WriteSetting(const char16_t* suffix, const Vantrel::String& value) const;
    // The value's kind must be this field's (ERROR_NEVERHERE otherwise).
    void CheckValueKind(const VBLUserDefinedFieldValue& value) const;

private:
    void LoadSettings();

    ISQLDatabase* m_database;
    bool m_settingsLoaded = false;
    int m_entity;
    unsigned int m_index;
    int m_kind;
    Vantrel::String m_name;
    bool m_enabled = false;
    bool m_required = false;
};

class VBLUserDefinedFieldNone : public VBLUserDefinedField {
public:
    VBLUserDefinedFieldNone(ISQLDatabase* database, int entityCode, unsigned int index);
    Vantrel::String FormatValue(const VBLUserDefinedFieldValue& value) override;
    std::unique_ptr<VBLUserDefinedFieldValue> CreateValue(const Vantrel::String& text) override;
};

class VBLUserDefinedFieldText : public VBLUserDefinedField {
public:
    VBLUserDefinedFieldText(ISQLDatabase* database, int entityCode, unsigned int index);

    Vantrel::String GetDefaultValue();
    void SetDefaultValue(const Vantrel::String& value);
    // The greatest length in characters (an INT, null for none).
    VSQLDatum GetMaximum();
    void SetMaximum(const VSQLDatum& maximum);

    void SaveSettings() override;
    // 640 "VBLUserDefinedFieldText::Validate - String too long." past the maximum.
    void Validate(const VBLUserDefinedFieldValue& value) override;
    Vantrel::String FormatValue(const VBLUserDefinedFieldValue& value) override;
    std::unique_ptr<VBLUserDefinedFieldValue> CreateValue(const Vantrel::String& text) override;

private:
    void LoadTextSettings();

    bool m_loaded = false;
    Vantrel::String m_default;
    VSQLInt m_maximum{SQL_NULLABLE};
};

// The date and number kinds: a default and bounds of one datum type.
class VBLUserDefinedFieldBounded : public VBLUserDefinedField {
public:
    VSQLDatum GetDefaultValue();
    VSQLDatum GetMinimum();
    VSQLDatum GetMaximum();
    void SetDefaultValue(const VSQLDatum& value);
    void SetMinimum(const VSQLDatum& value);
    void SetMaximum(const VSQLDatum& value);

    // 638 "<class>::Validate - Value less than min.", 639 "<class>::Validate - Value greater
    // than max."; the bounds themselves are allowed.
    void Validate(const VBLUserDefinedFieldValue& value) override;

protected:
    VBLUserDefinedFieldBounded(ISQLDatabase* database, int entityCode, unsigned int index, int kind,
                               int type, const char16_t* className);
    virtual void LoadKindSettings() = 0;
    // A datum of the kind's type holding the value (null stays null).
    VSQLDatum Typed(const VSQLDatum& value) const;
    // Parses a setting's text into a datum of the kind's type (null when empty).
    VSQLDatum ParseSetting(const Vantrel::String& text, const char16_t* format) const;

    bool m_loaded = false;
    VSQLDatum m_default;
    VSQLDatum m_minimum;
    VSQLDatum m_maximum;

private:
    int m_type;
    const char16_t* m_className;
};

class VBLUserDefinedFieldDate : public VBLUserDefinedFieldBounded {
public:
    VBLUserDefinedFieldDate(ISQLDatabase* database, int entityCode, unsigned int index);

    void SaveSettings() override;
    Vantrel::String FormatValue(const VBLUserDefinedFieldValue& value) override;
    std::unique_ptr<VBLUserDefinedFieldValue> CreateValue(const Vantrel::String& text) override;

protected:
    void LoadKindSettings() override;
};

class VBLUserDefinedFieldNumber : public VBLUserDefinedFieldBounded {
public:
    VBLUserDefinedFieldNumber(ISQLDatabase* database, int entityCode, unsigned int index);

    int GetDecimalPlaces();
    void SetDecimalPlaces(int places);

    void SaveSettings() override;
    Vantrel::String FormatValue(const VBLUserDefinedFieldValue& value) override;
    std::unique_ptr<VBLUserDefinedFieldValue> CreateValue(const Vantrel::String& text) override;

protected:
    void LoadKindSettings() override;

private:
    int m_decimalPlaces = 0;
};

class VBLUserDefinedFieldDropdown : public VBLUserDefinedField {
public:
    VBLUserDefinedFieldDropdown(ISQLDatabase* database, int entityCode, unsigned int index);

    Vantrel::String GetDefaultValue();
    void SetDefaultValue(const Vantrel::String& value);
    unsigned int GetOptionCount();
    // ERROR_OUTOFRANGE at or past the count.
    Vantrel::String GetOption(unsigned int index);
    // Some option equals the text, case ignored.
    bool HasOption(const Vantrel::String& text);
    // Appends an option, written by the next SaveSettings.
    void AddOption(const Vantrel::String& text);

    // Writes the default and the options added since the definition was made.
    void SaveSettings() override;
    // 618 "VBLUserDefinedFieldDropdown::Validate - Invalid value." for a value that is no
    // option; an empty value is accepted.
    void Validate(const VBLUserDefinedFieldValue& value) override;
    Vantrel::String FormatValue(const VBLUserDefinedFieldValue& value) override;
    std::unique_ptr<VBLUserDefinedFieldValue> CreateValue(const Vantrel::String& text) override;

private:
    void LoadOptions();
    void LoadDefault();

    bool m_optionsLoaded = false;
    std::vector<Vantrel::String> m_options;
    std::vector<Vantrel::String> m_added;
    bool m_defaultLoaded = false;
    Vantrel::String m_default;
};

// The user-defined field values of one record, in index order, owned by it. The class name
// is the record's, for the messages of the record's own operations.
class VBLUserDefinedFieldValues {
public:
    VBLUserDefinedFieldValues(int entityCode, const char16_t* className);
    VBLUserDefinedFieldValues(const VBLUserDefinedFieldValues& other);
    VBLUserDefinedFieldValues& operator=(const VBLUserDefinedFieldValues& other);
    ~VBLUserDefinedFieldValues();

    bool IsLoaded() const { return !m_values.empty(); }
    // Builds each value from the row's "Info<n>" column (once).
    void Load(ISQLDatabase* database, const Row& row);
    // The held value (loaded first); 616 "<class>::GetUserDefinedFieldValue - Invalid index."
    // past the record kind's fields.
    VBLUserDefinedFieldValue& Get(ISQLDatabase* database, const Row& row, unsigned int index);
    // Validates the value against the field's definition and assigns it to the held one; 616
    // "<class>::SetUserDefinedFieldValue - Invalid index.", or the definition's refusal with
    // nothing changed. The record marks itself changed.
    void Set(ISQLDatabase* database, const Row& row, unsigned int index,
             const VBLUserDefinedFieldValue& value);
    // Writes each value's stored text into its "Info<n>" column (loaded first).
    void Write(ISQLDatabase* database, Row& row);

private:
    void CheckIndex(unsigned int index, const char16_t* method) const;

    int m_entity;
    const char16_t* m_className;
    std::vector<std::unique_ptr<VBLUserDefinedFieldValue>> m_values;
};
