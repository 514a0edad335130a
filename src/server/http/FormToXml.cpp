#include "server/http/FormToXml.h"

#include "base/StringT.h"
#include "base/VXMLException.h"
#include "base/VXmlDocument.h"
#include "server/http/VFormFieldGroup.h"

#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

using Vantrel::String;

namespace {

using View = std::u16string_view;

// A field of the group and how much of its name the enclosing elements have used up.
struct Entry {
    unsigned int field;
    unsigned int used;
};

enum class Action { Text, Attribute, Element, Skip };

// One element being filled. Its fields are sorted out when it is opened: what each one does,
// and for each child element the fields that fill it, so that every field is looked at once
// per level of its path instead of once per sibling key.
struct Level {
    std::vector<Entry> entries;
    std::vector<Action> actions;          // per entry
    std::vector<unsigned int> keyLengths; // per entry (0 for a text)
    std::vector<int> childOf;             // per entry: index into children, or -1
    std::vector<std::vector<Entry>> children;
    size_t next = 0;
};

View NameOf(const VFormFieldGroup& group, const Entry& entry) {
    return group.GetAt(entry.field).GetName().GetView().substr(entry.used);
}

// The name up to the first "." or "-" after its first character.
unsigned int KeyLength(View name) {
    const size_t end = name.find_first_of(u".-", 1);
    return static_cast<unsigned int>(end == View::npos ? name.size() : end);
}

// Keys compare as the form's names do: A-Z folded to a-z.
std::u16string Folded(View key) {
    std::u16string folded(key);
    for (char16_t& c : folded)
        if (c >= u'A' && c <= u'Z')
            c = static_cast<char16_t>(c + 32);
    return folded;
}

Level Open(const VFormFieldGroup& group, std::vector<Entry> entries) {
    Level level;
    level.entries = std::move(entries);
    const size_t count = level.entries.size();
    level.actions.resize(count, Action::Skip);
    level.keyLengths.resize(count, 0);
    level.childOf.resize(count, -1);
    // Each key seen so far, with the index of its child list (-1 for keys that are no
    // element).
    std::unordered_map<std::u16string, int> seen;
    for (size_t i = 0; i < count; ++i) {
        const Entry& entry = level.entries[i];
        const View name = NameOf(group, entry);
        if (name.empty()) {
            level.actions[i] = Action::Text;
            continue;
        }
        const unsigned int keyLength = KeyLength(name);
        level.keyLengths[i] = keyLength;
        const auto [found, isNew] = seen.try_emplace(Folded(name.substr(0, keyLength)), -1);
        if (isNew && name[0] == u'-') {
            level.actions[i] = Action::Attribute;
        } else if (isNew && name[0] == u'.') {
            level.actions[i] = Action::Element;
            found->second = static_cast<int>(level.children.size());
            level.childOf[i] = found->second;
            level.children.emplace_back();
        }
        // The fields of a child element are those that begin with its key. A field that only
        // shares the key's beginning (".Filter:10" beside ".Filter:1") has a key of its own.
        if (found->second >= 0)
            level.children[found->second].push_back({entry.field, entry.used + keyLength});
    }
    return level;
}

bool IsNameStart(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' ||
           (c >= 0xC0 && c <= 0xD6) || (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) ||
           (c >= 0x370 && c <= 0x37D) || (c >= 0x37F && c <= 0x1FFF) || c == 0x200C ||
           c == 0x200D || (c >= 0x2070 && c <= 0x218F) || (c >= 0x2C00 && c <= 0x2FEF) ||
           (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD);
}

bool IsNameChar(char16_t c) {
    return IsNameStart(c) || c == u'-' || c == u'.' || (c >= u'0' && c <= u'9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// An XML name: nothing in it can end a tag, start a value or add an attribute. Characters
// beyond U+FFFF (U+10000 to U+EFFFF) are name characters too.
bool IsXmlName(View name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c >= 0xD800 && c <= 0xDB7F && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
            name[i + 1] <= 0xDFFF) {
            ++i;
            continue;
        }
        if (!(i == 0 ? IsNameStart(c) : IsNameChar(c)))
            return false;
    }
    return true;
}

void CheckName(View name, const char16_t* kind) {
    if (!IsXmlName(name))
        throw VXMLException(XML_ERROR_TEXT, Vantrel::FormatString(u"\"%s\" is not a valid %s name",
                                                                  String(name), String(kind)));
}

} // namespace

void FormToXml(VXmlDocument& document, const VFormFieldGroup& group) {
    // The element being filled is one level below the cursor's parent; each open level puts
    // its children one further down.
    const unsigned int maxDepth = document.GetMaxDepth();
    const unsigned int startDepth = static_cast<unsigned int>(document.GetDepth()) + 1;

    std::vector<Entry> all;
    all.reserve(group.GetCount());
    for (unsigned int i = 0; i < group.GetCount(); ++i)
        all.push_back({i, 0});
    // The open elements, innermost last; kept here rather than on the call stack, so that no
    // posted name can exhaust the stack.
    std::vector<Level> open;
    open.push_back(Open(group, std::move(all)));

    while (!open.empty()) {
        Level& level = open.back();
        if (level.next == level.entries.size()) {
            open.pop_back();
            if (!open.empty())
                document.LeaveElement();
            continue;
        }
        const size_t i = level.next++;
        const Entry entry = level.entries[i];
        const View name = NameOf(group, entry);
        switch (level.actions[i]) {
        case Action::Text:
            document.SetText(group.GetAt(entry.field).GetValue().GetText());
            break;
        case Action::Attribute: {
            const View attribute = name.substr(1, level.keyLengths[i] - 1);
            CheckName(attribute, u"attribute");
            document.SetAttribute(String(attribute).GetText(),
                                  group.GetAt(entry.field).GetValue().GetText());
            break;
        }
        case Action::Element: {
            const View key = name.substr(1, level.keyLengths[i] - 1);
            const View element = key.substr(0, key.find(u':'));
            CheckName(element, u"element");
            if (startDepth + open.size() > maxDepth)
                throw VXMLException(
                    XML_ERROR_PARSE,
                    Vantrel::FormatString(u"Elements are nested deeper than %s levels",
                                          String(maxDepth, 10)));
            std::vector<Entry> fields = std::move(level.children[level.childOf[i]]);
            document.EnterElement();
            document.AddElement(String(element).GetText());
            open.push_back(Open(group, std::move(fields))); // level is no longer valid
            break;
        }
        case Action::Skip:
            break;
        }
    }
}
