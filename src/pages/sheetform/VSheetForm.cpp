/*
 * Turns a posted sheet into typed values for a save, or ends the save by throwing a FieldFailure.
 * A root reader lists the fields of one group, Subs sorts them into child readers for rows and
 * cells, and the reads pass through Field, which notes the field as the last one read. Root and
 * children share one FormState that the root owns, so the root must outlive its children.
 * ReadAccessMode uses a reader to hold the posted user and level against the session.
 */
#include "pages/sheetform/VSheetForm.h"

#include "app/VUserContext.h"
#include "base/AsciiText.h"

#include <algorithm>

using Vantrel::String;

namespace VSheetForm {

void Fail(int code, const String& field) {
    throw FieldFailure{code, field};
}

bool Same(const String& text, const char16_t* word) {
    return text.CompareIgnoringCase(String(word)) == 0;
}

// The group moves to the heap before it is listed, so the entries point at its final place.
// m_prefix reads m_owned and m_form reads m_ownForm, so those members must stay declared in this
// order.
FieldReader::FieldReader(VFormFieldGroup&& group, String& lastField)
    : m_owned(std::make_shared<const VFormFieldGroup>(std::move(group))),
      m_prefix(m_owned->GetPrefix()), m_ownForm(std::make_unique<FormState>(lastField)),
      m_form(*m_ownForm) {
    List(*m_owned, {});
}

FieldReader::FieldReader(const VFormFieldGroup& group, const String& prefix, String& lastField)
    : m_prefix(group.GetPrefix() + prefix), m_ownForm(std::make_unique<FormState>(lastField)),
      m_form(*m_ownForm) {
    List(group, prefix.GetView());
}

// Keeps pointers and views into the group, not copies. With the prefix "Expense5." a field
// "Expense5.Line1.Amount" is listed as "Line1.Amount"; an empty prefix lists every field under its
// whole name.
void FieldReader::List(const VFormFieldGroup& group, std::u16string_view prefix) {
    m_entries.reserve(group.GetCount());
    for (unsigned int i = 0; i < group.GetCount(); ++i) {
        const VFormField& field = group.GetAt(i);
        if (Vantrel::Ascii::StartsWithNoCase(field.GetName().GetView(), prefix))
            m_entries.push_back(Entry{&field, field.GetName().GetView().substr(prefix.size())});
    }
}

// The FormState stays where it is on the heap when m_ownForm moves, so m_form and the references
// held by child readers remain valid. A pending prefix pointer must follow m_prefix to its new
// address, or Name would read the moved-from string.
FieldReader::FieldReader(FieldReader&& other)
    : m_owned(std::move(other.m_owned)), m_prefix(std::move(other.m_prefix)),
      m_entries(std::move(other.m_entries)), m_ownForm(std::move(other.m_ownForm)),
      m_form(other.m_form) {
    if (m_form.prefix == &other.m_prefix)
        m_form.prefix = &m_prefix;
}

// Runs during unwinding too, so the caller's string also names the last field after a
// FieldFailure. A child writes only a pending name of its own; the root writes whichever is
// pending, because the FormState goes with it.
FieldReader::~FieldReader() {
    // The last field's prefix ends with its reader: its name is written out now.
    if (m_form.prefix == &m_prefix || m_ownForm)
        m_form.Name();
}

void FieldReader::FormState::Name() {
    // Nothing is pending when the name was already written or set by SetLastField, and named keeps
    // its text.
    if (!prefix)
        return;
    named = *prefix + std::u16string_view(name);
    prefix = nullptr;
}

std::deque<FieldReader> FieldReader::Subs(const char16_t* prefix) const {
    const std::u16string_view start(prefix);
    std::deque<FieldReader> readers;
    std::vector<std::u16string_view> keys; // the readers' keys, in the readers' order
    size_t last = 0;
    for (const Entry& entry : m_entries) {
        const std::u16string_view name = entry.Name();
        if (!Vantrel::Ascii::StartsWithNoCase(name, start))
            continue;
        // For the prefix "Row", "Row3.Cell2.Date" gives the key "3" and goes to that row's reader
        // as "Cell2.Date", ready for a further Subs call with "Cell". A name with no point after
        // the prefix belongs to no sub-group.
        const size_t end = name.find(u'.', start.size());
        if (end == std::u16string_view::npos)
            continue;
        const std::u16string_view key = name.substr(start.size(), end - start.size());
        // A row's fields mostly come together: the reader of the field before is tried first.
        size_t at = keys.size();
        if (!keys.empty() && Vantrel::Ascii::EqualsNoCase(keys[last], key)) {
            at = last;
        } else {
            for (size_t k = 0; k < keys.size(); ++k)
                if (Vantrel::Ascii::EqualsNoCase(keys[k], key)) {
                    at = k;
                    break;
                }
        }
        if (at == keys.size()) {
            // Checked only for a new key, since keys holds nothing but accepted ones. Keys are
            // compared as text, so "1" and "01" get separate readers.
            const bool digitsOnly =
                key.find_first_not_of(std::u16string_view(digits)) == std::u16string_view::npos;
            if (!digitsOnly)
                continue;
            keys.push_back(key);
            // The reader's prefix in one piece: this one's, the start, the key and a point.
            String prefix;
            // The length must match the copies below exactly: "Expense5.", "Line", "3" and the
            // point make 9 + 4 + 1 + 1 = 15 characters.
            char16_t* out = prefix.GetBufferSetLength(
                static_cast<unsigned int>(m_prefix.GetLength() + start.size() + key.size() + 1));
            out = std::copy(start.begin(), start.end(),
                            std::copy_n(m_prefix.GetText(), m_prefix.GetLength(), out));
            *std::copy(key.begin(), key.end(), out) = u'.';
            prefix.ReleaseBuffer();
            readers.emplace_back(FieldReader(m_owned, std::move(prefix), m_form));
            // A cell's few fields, most of a row's, without the vector growing field by field.
            readers.back().m_entries.reserve(8);
        }
        last = at;
        readers[at].m_entries.push_back(Entry{entry.field, name.substr(end + 1)});
    }
    return readers;
}

const VFormField& FieldReader::Field(std::u16string_view name) {
    static const VFormField none;
    // Noted before the search, so a field that turns out to be absent still counts as the last one
    // read.
    m_form.prefix = &m_prefix;
    m_form.name.assign(name); // keeps its capacity from one field to the next
    // Searched from the back, so the last of several fields posted under one name wins.
    for (size_t i = m_entries.size(); i-- > 0;) {
        const std::u16string_view own = m_entries[i].Name();
        if (own.size() == name.size() && Vantrel::Ascii::EqualsNoCase(own, name))
            return *m_entries[i].field;
    }
    return none;
}

const String& FieldReader::LastField() const {
    m_form.Name();
    return m_form.named;
}

void FieldReader::SetLastField(const String& field) {
    // Drops the pending field, which would otherwise overwrite the given text at the next Name
    // call.
    m_form.prefix = nullptr;
    m_form.named = field;
}

bool FieldReader::FormState::Parse(const VFormField& field, VSQLDatum& datum) {
    const int type = datum.GetType();
    // Texts are taken as they are; anything else goes through the formats and their retries.
    if (type == TYPE_CHAR || type == TYPE_VARCHAR || type == TYPE_TEXT)
        return field.GetDatum(datum);
    const std::u16string_view text = field.GetValue().GetView();
    // The type fills two 16-bit units and the nullability a third, ahead of the text. The same
    // text read as another type, or for a datum of other nullability, therefore never shares a
    // cached value.
    key.assign(1, static_cast<char16_t>(type & 0xFFFF));
    key += static_cast<char16_t>(static_cast<unsigned int>(type) >> 16);
    key += datum.IsNullable() ? u'?' : u'!';
    key += text;
    if (const auto found = parsed.find(key); found != parsed.end()) {
        datum = found->second;
        return true;
    }
    if (!field.GetDatum(datum))
        return false;
    // Only successes are kept; a text that failed is parsed again if it is read again.
    parsed.emplace(key, datum);
    return true;
}

bool FieldReader::Read(std::u16string_view name, VSQLDatum& datum) {
    const VFormField& field = Field(name);
    if (!field.IsPresent())
        return false;
    if (!m_form.Parse(field, datum))
        Fail(INVALID_ENTRY, FullName(name));
    return true;
}

void FieldReader::Require(std::u16string_view name, VSQLDatum& datum) {
    if (!Read(name, datum))
        Fail(UNDEFINED_PARAMETER, FullName(name));
}

bool FieldReader::ReadInt(std::u16string_view name, int& value) {
    const VFormField& field = Field(name);
    if (!field.IsPresent())
        return false;
    if (!field.GetInt(value))
        Fail(INVALID_ENTRY, FullName(name));
    return true;
}

VSQLDatum ActingUserId(VUserContext& session) {
    VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    // A proxy session whose proxy id is 0 falls back to the signed-in user.
    id = session.IsProxy() && session.GetProxyId() ? session.GetProxyId() : session.GetUserId();
    return id;
}

int ReadAccessMode(FieldReader& sheet, const VSQLDatum& actingUserId, bool actingIsAdministrator) {
    constexpr int administratorMode = 2;
    VSQLDatum modifyingUserId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    sheet.Require(u"ModifyingUser.UserId", modifyingUserId);
    VSQLDatum level = VSQLDatum::VSQLDatumOfType(TYPE_INT);
    sheet.Require(u"ModifyingUser.ModificationLevel", level);
    // Both fields have been read by now, so the last field read is the level even when the failure
    // below names the user. Level 3 fails for everyone, level 2 for anyone but an administrator,
    // and levels 0 and 1 need only the matching user.
    const int accessMode = level.ValueInt();
    if (accessMode < 0 || accessMode > administratorMode)
        Fail(INVALID_ENTRY, sheet.FullName(u"ModifyingUser.ModificationLevel"));
    // The session acts; the form only asks in whose name and how.
    if (modifyingUserId.Compare(actingUserId) != 0)
        Fail(INVALID_ENTRY, sheet.FullName(u"ModifyingUser.UserId"));
    if (accessMode == administratorMode && !actingIsAdministrator)
        Fail(INVALID_ENTRY, sheet.FullName(u"ModifyingUser.ModificationLevel"));
    return accessMode;
}

int SharedRefusalCode(int businessCode, int otherwise) {
    // The pairs follow no fixed offset: 629 gives 16, but 630 gives 19 and 631 gives 18, so each
    // is spelled out.
    switch (businessCode) {
    case 603:
        return 11;
    case 601:
        return 12;
    case 626:
        return 13;
    case 627:
        return 14;
    case 628:
        return 15;
    case 629:
        return 16;
    case 632:
        return 17;
    case 631:
        return 18;
    case 630:
        return 19;
    case 633:
        return 20;
    default:
        return otherwise;
    }
}

} // namespace VSheetForm
