#include "business/configuration/VBLUserDefinedFieldValue.h"

#include "base/Exception.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "data/VFormatProvider.h"
#include "data/VSQLException.h"

using Vantrel::String;

VBLUserDefinedFieldValue::~VBLUserDefinedFieldValue() = default;

void VBLUserDefinedFieldValue::CheckKind(const VBLUserDefinedFieldValue& other,
                                         const char16_t* className) const {
    if (other.m_kind != m_kind)
        ThrowBLSoft(VBLErrorCode::WRONG_TYPE, className, u"operator=", u"Invalid type.");
}

// --- None ---

std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldValueNone::Clone() const {
    return std::make_unique<VBLUserDefinedFieldValueNone>();
}

void VBLUserDefinedFieldValueNone::Assign(const VBLUserDefinedFieldValue& other) {
    CheckKind(other, u"VBLUserDefinedFieldValueNone");
}

bool VBLUserDefinedFieldValueNone::Equals(const VBLUserDefinedFieldValue& other) const {
    return other.GetKind() == GetKind();
}

// --- Text and drop-down ---

std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldValueText::Clone() const {
    return std::unique_ptr<VBLUserDefinedFieldValue>(new VBLUserDefinedFieldValueText(*this));
}

std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldValueDropdown::Clone() const {
    return std::unique_ptr<VBLUserDefinedFieldValue>(new VBLUserDefinedFieldValueDropdown(*this));
}

void VBLUserDefinedFieldValueText::Assign(const VBLUserDefinedFieldValue& other) {
    CheckKind(other, ClassName());
    m_text = static_cast<const VBLUserDefinedFieldValueText&>(other).m_text;
}

bool VBLUserDefinedFieldValueText::Equals(const VBLUserDefinedFieldValue& other) const {
    return other.GetKind() == GetKind() &&
           m_text == static_cast<const VBLUserDefinedFieldValueText&>(other).m_text;
}

// --- Date and number ---

VBLUserDefinedFieldValueDatum::VBLUserDefinedFieldValueDatum(int kind, int type,
                                                             const VSQLDatum& value)
    : VBLUserDefinedFieldValue(kind),
      m_datum(VSQLDatum::VSQLDatumRigidCopy(VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE))) {
    SetDatum(value);
}

void VBLUserDefinedFieldValueDatum::SetDatum(const VSQLDatum& value) {
    if (value.IsNull())
        m_datum.Null();
    else
        m_datum.Assign(value);
}

void VBLUserDefinedFieldValueDatum::Assign(const VBLUserDefinedFieldValue& other) {
    CheckKind(other, ClassName());
    m_datum = static_cast<const VBLUserDefinedFieldValueDatum&>(other).m_datum;
}

bool VBLUserDefinedFieldValueDatum::Equals(const VBLUserDefinedFieldValue& other) const {
    return other.GetKind() == GetKind() &&
           m_datum == static_cast<const VBLUserDefinedFieldValueDatum&>(other).m_datum;
}

VBLUserDefinedFieldValueDate::VBLUserDefinedFieldValueDate(const VSQLDatum& date)
    : VBLUserDefinedFieldValueDatum(UDF_DATE, TYPE_DATE, date) {}

std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldValueDate::Clone() const {
    return std::unique_ptr<VBLUserDefinedFieldValue>(new VBLUserDefinedFieldValueDate(*this));
}

VBLUserDefinedFieldValueNumber::VBLUserDefinedFieldValueNumber(const VSQLDatum& number)
    : VBLUserDefinedFieldValueDatum(UDF_NUMBER, TYPE_NUMERIC, number) {}

std::unique_ptr<VBLUserDefinedFieldValue> VBLUserDefinedFieldValueNumber::Clone() const {
    return std::unique_ptr<VBLUserDefinedFieldValue>(new VBLUserDefinedFieldValueNumber(*this));
}

// --- Text forms ---

bool IsBlankText(const String& text) {
    for (char16_t c : text.GetView())
        if (c != u' ' && (c < 9 || c > 13))
            return false;
    return true;
}

bool ParseUserDefinedFieldValue(const VFormatProvider* provider, VBLUserDefinedFieldValue& value,
                                const String& text) {
    switch (value.GetKind()) {
    case UDF_NONE:
        return IsBlankText(text);
    case UDF_TEXT:
    case UDF_DROPDOWN:
        static_cast<VBLUserDefinedFieldValueText&>(value).SetText(text);
        return true;
    case UDF_DATE:
    case UDF_NUMBER: {
        auto& held = static_cast<VBLUserDefinedFieldValueDatum&>(value);
        if (IsBlankText(text)) {
            held.Clear();
            return true;
        }
        VSQLDatum parsed = VSQLDatum::VSQLDatumRigidCopy(held.GetDatum());
        try {
            if (provider)
                parsed.FromTextWithProvider(text.GetText(), *provider);
            else
                parsed.FromText(text.GetText());
        } catch (const VSQLSoftException&) {
            return false;
        }
        held.SetDatum(parsed);
        return true;
    }
    default:
        Vantrel::ThrowNeverHere();
    }
}

String DisplayUserDefinedFieldValue(const VBLUserDefinedFieldValue& value) {
    switch (value.GetKind()) {
    case UDF_TEXT:
    case UDF_DROPDOWN:
        return static_cast<const VBLUserDefinedFieldValueText&>(value).GetText();
    case UDF_DATE:
        return static_cast<const VBLUserDefinedFieldValueDatum&>(value).GetDatum().Format(
            u"%B %#d, %Y");
    case UDF_NUMBER:
        return static_cast<const VBLUserDefinedFieldValueDatum&>(value).GetDatum().ToString();
    default:
        Vantrel::ThrowNeverHere();
    }
}
