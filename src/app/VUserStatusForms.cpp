// The page worker's form helpers: the field-name markers ("*" required, "$" value, "+" check
// box), echoing a posted form back into page variables, the required-field checks, parsing
// posted values into row columns, and the error variables a page reads (_error, _errorfield,
// _errortype, _errorsubmessage...).
#include "app/VModuleContext.h"
#include "app/VPageRequestRules.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "base/AsciiText.h"
#include "base/TextUtil.h"
#include "base/Utf8.h"
#include "base/VPageErrors.h"
#include "data/Row.h"
#include "data/VSQLException.h"

#include <string_view>

using Vantrel::String;

namespace {

constexpr std::u16string_view markers = u"*$+";

// The name without its leading markers; plus tells whether a "+" was among them.
std::u16string_view BareName(std::u16string_view name, bool* plus = nullptr) {
    bool checkBox = false;
    while (!name.empty() && markers.find(name.front()) != std::u16string_view::npos) {
        checkBox = checkBox || name.front() == u'+';
        name.remove_prefix(1);
    }
    if (plus)
        *plus = checkBox;
    return name;
}

// A required field: "*" as its first or second character.
bool IsRequired(std::u16string_view name) {
    return (!name.empty() && name[0] == u'*') || (name.size() > 1 && name[1] == u'*');
}

// The field name a posted name ends with: the part after its last ".", or the whole name.
std::u16string_view PostedFieldPart(std::u16string_view name) {
    const size_t dot = name.find_last_of(u'.');
    return dot == std::u16string_view::npos ? name : name.substr(dot + 1);
}

// The error of a text too long for its column, read from the language file with the column's
// size as its value.
class TextTooLongError : public Vantrel::IErrorResult {
public:
    TextTooLongError(const String& field, int size) : m_field(field) {
        m_arguments.AddStringCopy(String(size, 10));
    }
    int IsError() const override { return 1; }
    String GetField() const override { return m_field; }
    String GetLanguageKey() const override { return String(u"Error.TextTooLong"); }
    const VStringArray& GetArguments() const override { return m_arguments; }
    const VStringArray& GetSubMessages() const override { return m_none; }

private:
    String m_field;
    VStringArray m_arguments;
    VStringArray m_none;
};

} // namespace

unsigned int VUserStatus::EchoFields(const char16_t* characters) {
    if (!characters)
        return 0;
    const std::u16string_view wanted(characters);
    VFormData& form = GetFormData();
    const unsigned int count = form.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view name = item->GetName().GetView();
        if (name.find_first_of(wanted) == std::u16string_view::npos ||
            PageRules::IsPasswordField(name))
            continue;
        bool checkBox = false;
        const String bare(BareName(name, &checkBox));
        if (checkBox)
            SetVariable(bare + u"[" + item->GetValue() + u"]", String(u"1"));
        else
            SetVariable(bare, item->GetValue());
    }
    return count;
}

void VUserStatus::EchoPostedForm() {
    EchoFields(u".");
    if (const String* addMore = GetFormValue(u"addmore"))
        SetVariable(String(u"addmore"), *addMore);
}

int VUserStatus::CheckRequiredFields() {
    VFormData& form = GetFormData();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        if (IsRequired(item->GetName().GetView()) &&
            Vantrel::IsBlankText(item->GetValue().GetText())) {
            SetVariable(String(u"_errorfield"), String(BareName(item->GetName().GetView())));
            return 0;
        }
    }
    return 1;
}

int VUserStatus::CheckRequiredFieldsUntrimmed() {
    VFormData& form = GetFormData();
    for (unsigned int i = 0; i < form.GetCount(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view value = item->GetValue().GetView();
        const bool padded = !value.empty() && (Vantrel::Ascii::IsWhiteSpace(value.front()) ||
                                               Vantrel::Ascii::IsWhiteSpace(value.back()));
        if (IsRequired(item->GetName().GetView()) && padded) {
            SetVariable(String(u"_errorfield"), String(BareName(item->GetName().GetView())));
            return 0;
        }
    }
    return 1;
}

bool VUserStatus::ParseFormValue(VSQLDatum& field, const String* postedValue,
                                 const VFormatProvider& formats) {
    const bool blank = !postedValue || Vantrel::IsBlankText(postedValue->GetText());
    if (field.IsNullable() && blank) {
        field.Null();
        return true;
    }
    const char16_t* text = postedValue ? postedValue->GetText() : u"";
    try {
        switch (field.GetType()) {
        case TYPE_INT:
        case TYPE_REAL:
        case TYPE_NUMERIC:
        case TYPE_MONEY:
            field.FromTextWithProvider(text, formats, 1);
            break;
        case TYPE_DATE_MIN:
        case TYPE_DATE_MAX:
            if (blank)
                field.Assign(field.GetType() == TYPE_DATE_MIN ? VSQLDatum::MinDate()
                                                              : VSQLDatum::MaxDate());
            else
                field.FromTextWithProvider(text, formats);
            break;
        default:
            field.FromTextWithProvider(text, formats);
            break;
        }
    } catch (const VSoftException&) {
        return false;
    }
    return true;
}

String VUserStatus::StoreFieldValue(Row& row, const String& postedName, const String* postedValue) {
    const std::u16string_view name = postedName.GetView();
    const size_t last = name.find_last_of(u"$*+.");
    const String column(last == std::u16string_view::npos ? name : name.substr(last + 1));
    return StoreFieldValue(row.GetField(column), postedName, postedValue);
}

String VUserStatus::StoreFieldValue(VSQLDatum& field, const String& postedName,
                                    const String* postedValue) {
    VFormatProvider defaults;
    VUserContext* user = GetUserContext();
    const VFormatProvider& formats = user ? static_cast<const VFormatProvider&>(*user) : defaults;
    if (ParseFormValue(field, postedValue, formats))
        return String();
    SetVariable(String(u"_error"),
                String(u"Invalid entry in field or numeric value is too large."));
    SetVariable(String(u"_errorfield"), String(BareName(postedName.GetView())));
    return GetCurrentPage();
}

String VUserStatus::GetErrorPage() {
    if (const String* page = GetFormValue(u"errorpage")) {
        const String trimmed = page->Trim();
        if (!trimmed.IsEmpty())
            return trimmed;
    }
    return GetCurrentPage();
}

String VUserStatus::FailWithFieldError(const String& field, const String& message) {
    SetVariable(String(u"_error"), message);
    SetVariable(String(u"_errorfield"), String(BareName(field.GetView())));
    return GetErrorPage();
}

String VUserStatus::FailTextTooLong(const VSQLTextTooLongException& error) {
    const std::u16string_view field = error.GetField().GetView();
    String posted;
    VFormData& form = GetFormData();
    for (unsigned int i = 0; i < form.GetCount() && posted.IsEmpty(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        const std::u16string_view name = BareName(item->GetName().GetView());
        if (String(PostedFieldPart(name)).CompareIgnoringCase(String(field)) == 0 &&
            Vantrel::Utf8::CodePoints(item->GetValue().GetView()) >
                static_cast<size_t>(error.GetSize()))
            posted = String(name);
    }
    // A form may name the field otherwise than the table does: then the posted text that is
    // too long is the one.
    for (unsigned int i = 0; i < form.GetCount() && posted.IsEmpty(); ++i) {
        const VFormDataItem* item = form.GetItem(i);
        if (Vantrel::Utf8::CodePoints(item->GetValue().GetView()) >
            static_cast<size_t>(error.GetSize()))
            posted = String(BareName(item->GetName().GetView()));
    }
    if (posted.IsEmpty())
        posted = error.GetTable() + u"." + error.GetField();
    WriteErrorResult(TextTooLongError(posted, error.GetSize()));
    EchoPostedForm();
    return GetErrorPage();
}

String VUserStatus::ReportUndefinedParameter(const String& parameter) {
    SetVariable(String(u"_errorfield"), m_moduleField + parameter);
    SetVariable(String(u"_error"), String(u"Undefined Parameter."));
    EchoPostedForm();
    const String* page = GetFormValue(u"errorpage");
    return page ? *page : GetCurrentPage();
}

String VUserStatus::WriteErrorResult(const Vantrel::IErrorResult& error) {
    const String key = error.GetLanguageKey();
    String text;
    VSystemContext* context = GetSystemContext();
    VUserContext* user = GetUserContext();
    if (context && user)
        context->GetLanguageRegistry()->LookupLanguageText(text, user->GetLanguageId(), key,
                                                           error.GetArguments());
    else
        text = key;
    SetVariable(String(u"_error"), text);
    SetVariable(String(u"_errorfield"), error.GetField());
    SetVariable(String(u"_errortype"), key);
    const VStringArray& subMessages = error.GetSubMessages();
    SetVariable(String(u"_errorsubmessage"), Vantrel::DecimalText(subMessages.GetCount()));
    for (unsigned int i = 0; i < subMessages.GetCount(); ++i)
        SetVariable(u"_errorsubmessage" + Vantrel::DecimalText(i), *subMessages.Get(i));
    SetVariable(String(u"_error.languageKey"), String(u"1"));
    EchoPostedForm();
    const String* page = GetFormValue(u"errorpage");
    return page ? *page : GetCurrentPage();
}

String VUserStatus::WriteErrorCode(int code) {
    return WriteErrorResult(Vantrel::SimpleError(code));
}

String VUserStatus::WriteFieldErrorCode(int code, const String& field) {
    return WriteErrorResult(Vantrel::SimpleFieldError(code, field));
}

uint32_t VUserStatus::ReadPostedId(const char16_t* field) {
    const String* value = GetFormValue(field);
    if (!value)
        return 0;
    try {
        VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_INT);
        id.FromText(value->GetText(), nullptr, 1);
        return id.IsNull() ? 0 : id.Value();
    } catch (const VSoftException&) {
        return 0;
    }
}

int VUserStatus::InsertPair(std::set<std::pair<int, std::u16string>>& pairs,
                            const std::pair<int, std::u16string>& pair) {
    return pairs.insert(pair).second ? 1 : 0;
}
