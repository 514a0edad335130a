/*
 * Decides by plain text comparison what a name or value from a request may do, keeping no state
 * between calls. The checks work on views and the converters build new strings, so the caller's
 * text stays as it was. Markers before a field name are stripped before it is compared, because a
 * test of the raw text would take "*_System.X" for an ordinary name.
 */
#include "app/VPageRequestRules.h"

#include "base/AsciiText.h"

using Vantrel::String;

namespace {

constexpr std::u16string_view systemPrefix = u"_System.";

using Vantrel::Ascii::StartsWithNoCase;

// Covers CR and LF, which would end a header line early if they got into one.
bool IsControl(char16_t c) {
    return c < 0x20 || c == 0x7F;
}

// The characters of an HTTP token (a media type's type and subtype).
bool IsTokenChar(char16_t c) {
    if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
        return true;
    return std::u16string_view(u"!#$%&'*+-.^_`|~").find(c) != std::u16string_view::npos;
}

} // namespace

namespace PageRules {

bool IsSystemName(std::u16string_view name) {
    while (!name.empty() && (name.front() == u'*' || name.front() == u'$'))
        name.remove_prefix(1);
    return StartsWithNoCase(name, systemPrefix);
}

bool MayCopyPostedField(const String& name, const String& value) {
    if (IsSystemName(name.GetView()))
        return false;
    // The engine takes "assign" (behind the same markers) as "target,value".
    std::u16string_view bare = name.GetView();
    // The value needs its own test: "$assign" with the value "*_System.X,1" passes the name check
    // above, yet its target is a system name. The target comes first in the value, so a prefix
    // test on the whole value is enough.
    while (!bare.empty() && (bare.front() == u'*' || bare.front() == u'$'))
        bare.remove_prefix(1);
    if (StartsWithNoCase(bare, u"assign") && IsSystemName(value.GetView()))
        return false;
    return true;
}

bool IsPasswordField(std::u16string_view name) {
    while (!name.empty() && (name.front() == u'*' || name.front() == u'$' || name.front() == u'+'))
        name.remove_prefix(1);
    static constexpr std::u16string_view passwords[] = {u"userpass",           u"Password",
                                                        u"UserLogin.Password", u"CurrentPassword",
                                                        u"RetypePassword",     u"AdminPassword"};
    for (const std::u16string_view password : passwords)
        if (Vantrel::Ascii::EqualsNoCase(name, password))
            return true;
    // The number is required: "User.Password12" matches, while "User.Password" alone and
    // "User.PasswordHint" do not.
    constexpr std::u16string_view quickAdd = u"User.Password";
    if (!StartsWithNoCase(name, quickAdd) || name.size() == quickAdd.size())
        return false;
    for (const char16_t c : name.substr(quickAdd.size()))
        if (c < u'0' || c > u'9')
            return false;
    return true;
}

bool IsSafePageName(std::u16string_view name) {
    if (name.empty() || name.front() == u'/' || name.front() == u'\\')
        return false;
    if (name.size() > 1 && name[1] == u':')
        return false;
    size_t start = 0;
    // Either slash ends a part. "a/.." is cut into "a" and "..", and is refused; "a..b" is one
    // part and passes. The bound includes the size, so the empty part after a trailing slash is
    // still a valid substr.
    while (start <= name.size()) {
        size_t end = name.find_first_of(u"/\\", start);
        if (end == std::u16string_view::npos)
            end = name.size();
        if (name.substr(start, end - start) == u"..")
            return false;
        start = end + 1;
    }
    for (char16_t c : name)
        if (IsControl(c))
            return false;
    return true;
}

String GetPackageOfPage(const String& page) {
    constexpr std::u16string_view packages = u"packages/";
    const std::u16string_view view = page.GetView();
    if (!StartsWithNoCase(view, packages))
        return String();
    const std::u16string_view rest = view.substr(packages.size());
    // Without a further slash find gives npos and substr takes all that is left, so "packages/crm"
    // gives "crm".
    return String(rest.substr(0, rest.find(u'/')));
}

bool IsForgottenPage(const String& page) {
    const std::u16string_view view = page.GetView();
    for (std::u16string_view prefix : {u"menu/", u"help/", u"assistant/"})
        if (StartsWithNoCase(view, prefix))
            return true;
    for (const char16_t* name :
         {u"help", u"userselect", u"blank", u"approvals/approvalcomment", u"credits"})
        if (page.CompareIgnoringCase(String(name)) == 0)
            return true;
    return false;
}

String CleanContentFileName(const String& name) {
    String clean;
    for (char16_t c : name.GetView()) {
        if (IsControl(c))
            continue;
        if (std::u16string_view(u"\\/:*?\"<>").find(c) != std::u16string_view::npos)
            c = u'-';
        clean += c;
    }
    return clean;
}

Vantrel::NarrowString PlainContentType(const String& type) {
    const std::u16string_view view = type.GetView();
    const size_t slash = view.find(u'/');
    if (slash == 0 || slash == std::u16string_view::npos || slash + 1 == view.size())
        return Vantrel::NarrowString();
    // A second slash is not a token character and fails here, as do the semicolon and blank in
    // "text/html; charset=utf-8", so a type with parameters gives an empty result.
    for (size_t i = 0; i < view.size(); ++i)
        if (i != slash && !IsTokenChar(view[i]))
            return Vantrel::NarrowString();
    return Vantrel::WideToUtf8(view);
}

} // namespace PageRules
