// What the sheet pages (timesheets, expense sheets) share in reading a posted sheet: a reader
// of one field group that remembers the last field it read and ends the save with an error
// code on a field, the checks of who the session may act as, and the error output of one
// sheet group.
#pragma once

#include "base/StringT.h"
#include "base/VPageErrors.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "data/VSQLDatum.h"
#include "server/http/VFormFieldGroup.h"

#include <deque>
#include <memory>
#include <utility>
#include <vector>

class IFormModuleHost;
class ISQLDatabase;
class VFormatProvider;
class VUserContext;

namespace VSheetForm {

// The error codes the reader raises.
constexpr int INVALID_ENTRY = 0;
constexpr int UNDEFINED_PARAMETER = 1;

// The characters of a group key ("Row3.", "Line12.").
constexpr const char16_t* digits = u"0123456789";

// A save's end: an error code on a field (its full posted name).
struct FieldFailure {
    int code;
    Vantrel::String field;
};

[[noreturn]] void Fail(int code, const Vantrel::String& field);

// The text equals the word without regard to case.
bool Same(const Vantrel::String& text, const char16_t* word);

// Reads the fields of one group, remembering the full name of the last one read.
class FieldReader {
public:
    // A sub-group handed over as a temporary changes owner instead of being copied.
    FieldReader(VFormFieldGroup group, Vantrel::String& lastField)
        : m_group(std::move(group)), m_lastField(lastField) {}
    // The readers of the sub-groups named prefix, digits and "." ("Row3.", "Line2."), in
    // posted order, made in one pass over the group.
    std::deque<FieldReader> Subs(const char16_t* prefix) const;

    const VFormField& Field(const Vantrel::String& name);
    // The full name of the last field read.
    const Vantrel::String& LastField() const { return m_lastField; }
    Vantrel::String FullName(const Vantrel::String& name) const {
        return m_group.GetPrefix() + name;
    }
    bool Has(const Vantrel::String& name) { return Field(name).IsPresent() != 0; }
    Vantrel::String Text(const Vantrel::String& name) { return Field(name).GetValue(); }
    // The field is posted and holds the word (without regard to case).
    bool Is(const Vantrel::String& name, const char16_t* word) {
        return Has(name) && Same(Text(name), word);
    }
    // Parses a present field into the datum: false when absent; code 0 when it does not parse.
    bool Read(const Vantrel::String& name, VSQLDatum& datum);
    // A required field: code 1 when absent.
    void Require(const Vantrel::String& name, VSQLDatum& datum);
    bool ReadInt(const Vantrel::String& name, int& value);
    // Info1 to Info5 into copies of the values, stored by the setter.
    template <class Get, class Set>
    void ReadInfoFields(const VFormatProvider& formats, Get get, Set set) {
        for (unsigned int k = 0; k < 5; ++k) {
            const Vantrel::String name = u"Info" + Vantrel::String(k + 1, 10);
            const VFormField& field = Field(name);
            if (!field.IsPresent())
                continue;
            std::unique_ptr<VBLUserDefinedFieldValue> value = get(k).Clone();
            if (!ParseUserDefinedFieldValue(&formats, *value, field.GetValue()))
                Fail(INVALID_ENTRY, FullName(name));
            set(k, *value);
        }
    }

private:
    VFormFieldGroup m_group;
    Vantrel::String& m_lastField;
};

// The user the session acts as: the signed-in user, or the user it works for as a proxy.
VSQLDatum ActingUserId(VUserContext& session);
// Root, or a session whose permission set holds the administration menu.
bool IsAdministrator(IFormModuleHost& host);

// Reads ModifyingUser.UserId and ModifyingUser.ModificationLevel (0 to 2) of the sheet: the
// modifying user must be the acting user, and the administrator's mode is the
// administrator's. Answers the mode.
int ReadAccessMode(FieldReader& sheet, const VSQLDatum& actingUserId, bool actingIsAdministrator);

// The error of one sheet as the page variables of its group: "<prefix>error", "errorfield",
// "errortype", "errorsubmessage" (the count, then each) and "error.languageKey".
void WriteErrorVariables(IFormModuleHost& host, const Vantrel::String& prefix,
                         const Vantrel::IErrorResult& error);

// The page error code of a business refusal that every sheet page reports alike (11 to 20),
// or `otherwise` for a refusal the page maps itself or not at all.
int SharedRefusalCode(int businessCode, int otherwise);

} // namespace VSheetForm
