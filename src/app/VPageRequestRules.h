// The rules by which the page road takes what a request names: which posted fields may become
// page variables, which page names may be looked for as templates, which pages are remembered
// as the user's current page, and how the download name and content type of a request become
// header text. Who may see which page is the page gate's (VPageGate.h).
#pragma once

#include "base/StringT.h"

#include <string_view>

namespace PageRules {

// True when the text, past leading '*' and '$' markers, begins with "_System." (any case):
// the system context's settings, which no request may write.
bool IsSystemName(std::u16string_view name);
// Whether a posted field may go to the page engine: never a "_System." name, nor an "assign"
// whose target is one.
bool MayCopyPostedField(const Vantrel::String& name, const Vantrel::String& value);
// Whether a posted field is a password (past its leading '*', '$' and '+' markers, in any
// case): the sign-in's "userpass", the re-check's "Password", "UserLogin.Password" (user
// editor, password and reset pages), "CurrentPassword", "RetypePassword", first-run setup's
// "AdminPassword" and the quick add's "User.Password<n>". Such a field never becomes a page
// variable.
bool IsPasswordField(std::u16string_view name);
// A page name from a request that may be looked up: not empty, relative (no leading '/' or
// '\', no drive letter), no ".." part, no control character.
bool IsSafePageName(std::u16string_view name);
// The package of a page "packages/<package>/...", else empty.
Vantrel::String GetPackageOfPage(const Vantrel::String& page);
// Pages that do not become the user's current page (menus, help, pop-ups and "credits").
bool IsForgottenPage(const Vantrel::String& page);
// The download name of a Content-disposition line: \ / : * ? " < > become '-', control
// characters are dropped.
Vantrel::String CleanContentFileName(const Vantrel::String& name);
// A content type of the form type/subtype of token characters, else empty.
Vantrel::NarrowString PlainContentType(const Vantrel::String& type);

} // namespace PageRules
