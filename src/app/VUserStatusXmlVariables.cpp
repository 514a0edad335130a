#include "app/VUserStatus.h"
#include "base/VXmlDocument.h"

#include <map>
#include <vector>

using Vantrel::String;

void VUserStatus::SetXmlVariables(VXmlDocument& document, const String& prefix) {
    String attributes;
    for (int i = 0;; ++i) {
        const String name = document.GetAttributeName(i);
        if (name.IsEmpty())
            break;
        SetVariable(prefix + u"-" + name, document.GetAttribute(name.GetText()));
        if (!attributes.IsEmpty())
            attributes += u',';
        attributes += name;
    }
    if (!attributes.IsEmpty())
        SetVariable(prefix + u"*", attributes);

    // The children by name (without regard to case), to number those that share one.
    std::vector<String> names;
    std::map<std::u16string, int> counts;
    document.ResetChild();
    while (document.FindChildElement(nullptr)) {
        names.push_back(document.GetChildName());
        ++counts[std::u16string(names.back().ToLower().GetView())];
    }
    if (names.empty())
        SetVariable(prefix, document.GetText());

    document.EnterElement();
    document.ResetCurrent();
    String keys;
    std::map<std::u16string, int> seen;
    for (const String& name : names) {
        document.FindNextElement(nullptr);
        const std::u16string lower(name.ToLower().GetView());
        String key = name;
        if (counts[lower] > 1)
            key += String(u":") + String(seen[lower]++, 10);
        if (!keys.IsEmpty())
            keys += u',';
        keys += key;
        SetXmlVariables(document, prefix + u"." + key);
    }
    document.LeaveElement();
    if (!keys.IsEmpty())
        SetVariable(prefix + u"+", keys);
}
