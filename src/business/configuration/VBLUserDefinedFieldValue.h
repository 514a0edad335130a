// The value of one user-defined field of a record, of one of five kinds: none (a field not in
// use), text, date, number and drop-down. Text and drop-down values hold a text (empty is
// null), date and number values a nullable datum. Values of different kinds never mix:
// assigning one kind to another is refused with 614 "<class>::operator= - Invalid type."
// and leaves the target as it was; comparing them gives false. Texts compare ignoring case.
//
// ParseUserDefinedFieldValue fills a value from text a user posted, DisplayUserDefinedFieldValue
// gives its text for display.
#pragma once

#include "base/StringT.h"
#include "business/base/VBLAllocation.h"
#include "data/VSQLDatum.h"

#include <memory>

class VFormatProvider;

// Kind codes of fields and values.
enum VBLUserDefinedFieldKind : int {
    UDF_NONE = 0,
    UDF_TEXT = 1,
    UDF_DATE = 2,
    UDF_NUMBER = 3,
    UDF_DROPDOWN = 4,
};

class VBLUserDefinedFieldValue {
public:
    static void* operator new(size_t size) { return AllocateBusinessObject(size); }
    static void operator delete(void* block) { FreeBusinessObject(block); }

    virtual ~VBLUserDefinedFieldValue();

    int GetKind() const { return m_kind; }
    // A new value of the same kind and payload.
    virtual std::unique_ptr<VBLUserDefinedFieldValue> Clone() const = 0;
    // Text kinds become empty, datum kinds null; the none kind stays as it is.
    virtual void Clear() = 0;
    // Text kinds: the text is empty; datum kinds: the datum is null; none: always.
    virtual bool IsNull() const = 0;
    // Takes the other's payload; 614 when the kinds differ.
    VBLUserDefinedFieldValue& operator=(const VBLUserDefinedFieldValue& other) {
        Assign(other);
        return *this;
    }
    bool operator==(const VBLUserDefinedFieldValue& other) const { return Equals(other); }
    bool operator!=(const VBLUserDefinedFieldValue& other) const { return !Equals(other); }

protected:
    explicit VBLUserDefinedFieldValue(int kind) : m_kind(kind) {}
    VBLUserDefinedFieldValue(const VBLUserDefinedFieldValue&) = default;

    virtual void Assign(const VBLUserDefinedFieldValue& other) = 0;
    virtual bool Equals(const VBLUserDefinedFieldValue& other) const = 0;
    // 614 "<class>::operator= - Invalid type." unless the other has this value's kind.
    void CheckKind(const VBLUserDefinedFieldValue& other, const char16_t* className) const;

private:
    int m_kind;
};

class VBLUserDefinedFieldValueNone : public VBLUserDefinedFieldValue {
public:
    VBLUserDefinedFieldValueNone() : VBLUserDefinedFieldValue(UDF_NONE) {}
    VBLUserDefinedFieldValueNone(const VBLUserDefinedFieldValueNone&) = default;
    VBLUserDefinedFieldValueNone& operator=(const VBLUserDefinedFieldValueNone& other) {
        Assign(other);
        return *this;
    }
    using VBLUserDefinedFieldValue::operator=;

    std::unique_ptr<VBLUserDefinedFieldValue> Clone() const override;
    void Clear() override {}
    bool IsNull() const override { return true; }

protected:
    void Assign(const VBLUserDefinedFieldValue& other) override;
    bool Equals(const VBLUserDefinedFieldValue& other) const override;
};

class VBLUserDefinedFieldValueText : public VBLUserDefinedFieldValue {
public:
    explicit VBLUserDefinedFieldValueText(const Vantrel::String& text)
        : VBLUserDefinedFieldValueText(UDF_TEXT, text) {}
    VBLUserDefinedFieldValueText(const VBLUserDefinedFieldValueText&) = default;
    VBLUserDefinedFieldValueText& operator=(const VBLUserDefinedFieldValueText& other) {
        Assign(other);
        return *this;
    }
    using VBLUserDefinedFieldValue::operator=;

    const Vantrel::String& GetText() const { return m_text; }
    void SetText(const Vantrel::String& text) { m_text = text; }

    std::unique_ptr<VBLUserDefinedFieldValue> Clone() const override;
    void Clear() override { m_text.Clear(); }
    bool IsNull() const override { return m_text.IsEmpty(); }

protected:
    VBLUserDefinedFieldValueText(int kind, const Vantrel::String& text)
        : VBLUserDefinedFieldValue(kind), m_text(text) {}
    virtual const char16_t* ClassName() const { return u"VBLUserDefinedFieldValueText"; }
    void Assign(const VBLUserDefinedFieldValue& other) override;
    bool Equals(const VBLUserDefinedFieldValue& other) const override;

private:
    Vantrel::String m_text;
};

class VBLUserDefinedFieldValueDropdown : public VBLUserDefinedFieldValueText {
public:
    explicit VBLUserDefinedFieldValueDropdown(const Vantrel::String& text)
        : VBLUserDefinedFieldValueText(UDF_DROPDOWN, text) {}
    VBLUserDefinedFieldValueDropdown(const VBLUserDefinedFieldValueDropdown&) = default;
    VBLUserDefinedFieldValueDropdown& operator=(const VBLUserDefinedFieldValueDropdown& other) {
        Assign(other);
        return *this;
    }
    using VBLUserDefinedFieldValue::operator=;

    std::unique_ptr<VBLUserDefinedFieldValue> Clone() const override;

protected:
    const char16_t* ClassName() const override { return u"VBLUserDefinedFieldValueDropdown"; }
};

// The common form of the date and number values: a nullable datum of the kind's type.
class VBLUserDefinedFieldValueDatum : public VBLUserDefinedFieldValue {
public:
    const VSQLDatum& GetDatum() const { return m_datum; }
    // Copies the value into the kind's type (null stays null).
    void SetDatum(const VSQLDatum& value);

    void Clear() override { m_datum.Null(); }
    bool IsNull() const override { return m_datum.IsNull(); }

protected:
    VBLUserDefinedFieldValueDatum(int kind, int type, const VSQLDatum& value);
    VBLUserDefinedFieldValueDatum(const VBLUserDefinedFieldValueDatum&) = default;
    virtual const char16_t* ClassName() const = 0;
    void Assign(const VBLUserDefinedFieldValue& other) override;
    bool Equals(const VBLUserDefinedFieldValue& other) const override;

private:
    VSQLDatum m_datum;
};

class VBLUserDefinedFieldValueDate : public VBLUserDefinedFieldValueDatum {
public:
    explicit VBLUserDefinedFieldValueDate(const VSQLDatum& date);
    VBLUserDefinedFieldValueDate(const VBLUserDefinedFieldValueDate&) = default;
    VBLUserDefinedFieldValueDate& operator=(const VBLUserDefinedFieldValueDate& other) {
        Assign(other);
        return *this;
    }
    using VBLUserDefinedFieldValue::operator=;
    std::unique_ptr<VBLUserDefinedFieldValue> Clone() const override;

protected:
    const char16_t* ClassName() const override { return u"VBLUserDefinedFieldValueDate"; }
};

class VBLUserDefinedFieldValueNumber : public VBLUserDefinedFieldValueDatum {
public:
    explicit VBLUserDefinedFieldValueNumber(const VSQLDatum& number);
    VBLUserDefinedFieldValueNumber(const VBLUserDefinedFieldValueNumber&) = default;
    VBLUserDefinedFieldValueNumber& operator=(const VBLUserDefinedFieldValueNumber& other) {
        Assign(other);
        return *this;
    }
    using VBLUserDefinedFieldValue::operator=;
    std::unique_ptr<VBLUserDefinedFieldValue> Clone() const override;

protected:
    const char16_t* ClassName() const override { return u"VBLUserDefinedFieldValueNumber"; }
};

// Fills the value from posted text. None: true when the text is blank. Text and drop-down:
// the value takes the text. Date and number: blank text makes the value null; otherwise the
// text is read under the provider's format for the type (the type's default without one),
// and a text that cannot be read returns false with the value unchanged.
bool ParseUserDefinedFieldValue(const VFormatProvider* provider, VBLUserDefinedFieldValue& value,
                                const Vantrel::String& text);
// The value for display: dates as "March 5, 2026", numbers in the numeric type's default
// form, texts as they are. A value of kind none is a program error (ERROR_NEVERHERE).
Vantrel::String DisplayUserDefinedFieldValue(const VBLUserDefinedFieldValue& value);
// Text trimmed of blanks (tab to carriage return, and space) is empty.
bool IsBlankText(const Vantrel::String& text);
