// The page gate: what a session needs to render each page template. Every template under
// templates/ has a line in one table: open to anyone, open to any signed-in user, open to the
// holders of an action (the action names of the roles), or a part of other pages that is never a
// page of its own. A page without a line is refused, so a new template gets its line here (a test
// walks the template folder). The page layer's gated modules name a page and share its line.
#pragma once

#include "base/StringT.h"

#include <functional>
#include <span>

namespace PageGate {

enum class Need {
    Open,     // anyone, signed in or not
    SignedIn, // any signed-in user
    Action,   // a signed-in user who holds the action
    Never,    // included by other pages, never rendered as a page
};

// One page: its name as the page road names it (relative to the template folder, without
// ".vhtml"), what a session needs to see it, and the action when the need is an action.
struct Page {
    const char16_t* name;
    Need need;
    const char16_t* action;
};

// The chart images (a page short cut) draw the dashboards' data: their viewers' action.
inline constexpr const char16_t* chartAction = u"ViewDashboards";

// Every page template, in one table.
std::span<const Page> GetPages();
// The line of the page (letter case ignored), or null.
const Page* FindPage(const Vantrel::String& name);

// What the page road does with a page.
enum class Verdict {
    Render, // the session may see it
    SignIn, // a visitor who has not signed in: the sign-in page instead
    Refuse, // a signed-in user without the right: "Permission denied."
};
// The verdict for a page (null: a page without a line) and a session; holds tells whether the
// session holds an action.
Verdict Judge(const Page* page, bool signedIn,
              const std::function<bool(const char16_t* action)>& holds);

} // namespace PageGate
