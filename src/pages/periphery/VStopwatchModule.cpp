/*
 * Copies the posted stopwatch fields to the user's preferences and commits them once after the
 * loop; a field that was not posted keeps its stored preference.
 */
#include "pages/periphery/VStopwatchModule.h"

#include "app/VUserContext.h"
#include "pages/host/IFormModuleHost.h"

using Vantrel::String;

namespace VStopwatchModule {

String Stopwatch(IFormModuleHost& host) {
    VUserContext* session = host.GetUserContext();
    if (!session || session->GetUserId() == 0)
        return String();
    const String prefix = host.GetModulePrefix();
    // The module prefix belongs to the posted name alone; the preference key leaves it out.
    for (const char16_t* name : {u"StartTime", u"StartDate", u"Duration"})
        if (const String* value = host.GetFormValue((prefix + name).GetText()))
            session->SetPreference(String(u"Timesheet.Stopwatch.") + name, *value);
    session->CommitUserPreferences(host.GetThreadIndex());
    return String();
}

} // namespace VStopwatchModule
