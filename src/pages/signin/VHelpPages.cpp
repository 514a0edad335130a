#include "pages/signin/VHelpPages.h"

#include "base/AsciiText.h"

#include <string_view>

namespace VHelpPages {

namespace {

struct Area {
    std::u16string_view prefix; // a whole page name, or a folder ending in '/'
    const char16_t* file;
};

// The first entry that matches wins, so the pages of one area that sit in another's folder
// come before that folder.
constexpr Area areas[] = {
    {u"login", u"signin"},
    {u"logout", u"signin"},
    {u"main", u"signin"},
    {u"password", u"signin"},
    {u"email", u"signin"},
    {u"resetpassword", u"signin"},
    {u"substitutes", u"signin"},
    {u"proxy", u"signin"},
    {u"setup/", u"signin"},
    {u"timesheets/approvals", u"approvals"},
    {u"timesheets/history", u"approvals"},
    {u"expenses/approvals", u"approvals"},
    {u"timeoff/approvals", u"approvals"},
    {u"approvals/", u"approvals"},
    {u"timesheets/", u"timesheets"},
    {u"expenses/", u"expenses"},
    {u"timeoff/", u"timeoff"},
    {u"projects/", u"projects"},
    {u"admin/project", u"projects"},
    {u"admin/projects", u"projects"},
    {u"admin/task", u"projects"},
    {u"admin/deleteprojects", u"projects"},
    {u"admin/", u"administration"},
    {u"approvalpath/", u"administration"},
};

bool Matches(std::u16string_view page, std::u16string_view prefix) {
    if (page.size() < prefix.size())
        return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (Vantrel::Ascii::ToLower(page[i]) != prefix[i])
            return false;
    // A folder matches what lies in it, a page name only itself.
    return prefix.back() == u'/' || page.size() == prefix.size();
}

} // namespace

const char16_t* AreaOf(const Vantrel::String& page) {
    std::u16string_view name(page.GetText(), page.GetLength());
    while (!name.empty() && name.front() == u'/')
        name.remove_prefix(1);
    for (const Area& area : areas)
        if (Matches(name, area.prefix))
            return area.file;
    return u"index";
}

Vantrel::String AddressOf(const Vantrel::String& page) {
    return Vantrel::String(u"../html/help/") + AreaOf(page) + u".html";
}

} // namespace VHelpPages
