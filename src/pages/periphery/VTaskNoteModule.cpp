/*
 * Adds or edits one task note from a posted form. UpdateTaskNote first settles which note and
 * which owner are meant, then tests the permission, and only after that copies the posted texts
 * into the note. Posted turns the key fields into typed values, IsOwn compares the owner with the
 * session's user, and Deny builds the refusal page. Save comes last, so a return before it leaves
 * the posted texts unsaved.
 */
#include "pages/periphery/VTaskNoteModule.h"

#include "app/VUserContext.h"
#include "app/VUserStatus.h"
#include "business/base/VBLClock.h"
#include "business/projects/VBLTaskNote.h"
#include "pages/host/IAdminModuleHost.h"
#include "pages/host/VAdminModule.h"
#include "pages/host/VUserStatusModuleContext.h"

#include <string_view>

using Vantrel::String;

namespace VTaskNoteModule {

namespace {

// Notes of other users are the administrators'.
constexpr const char16_t* othersNotesAction = u"AdminMenu";

// The posted value parsed as the column's type in the user's formats; null when it is not
// posted or does not parse.
VSQLDatum Posted(IAdminModuleHost& host, const char16_t* field, int type) {
    // Nullable, because null is how a missing or unreadable value is handed back to the caller.
    VSQLDatum value = VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
    const String* text = host.GetFormValue(field);
    if (!text ||
        !VUserStatus::ParseFormValue(value, text, VUserStatusModuleContext::FormatsOf(host)))
        value.Null();
    return value;
}

// A null owner is nobody's own, so such a note falls to the administration permission.
bool IsOwn(IAdminModuleHost& host, const VSQLDatum& userId) {
    VUserContext* session = host.GetUserContext();
    return session && !userId.IsNull() && userId.Value() == session->GetUserId();
}

String Deny(IAdminModuleHost& host) {
    host.SetVariable(String(u"_error"), String(u"Permission denied."));
    return host.GetErrorPage();
}

} // namespace

String UpdateTaskNote(IAdminModuleHost& host) {
    ISQLDatabase* database = host.GetDatabase();
    VUserContext* session = host.GetUserContext();
    if (!database || !session || session->GetUserId() == 0)
        return Deny(host);
    // A request without "function" is not refused: it takes the edit branch.
    const String* function = host.GetFormValue(u"function");
    // Letter case counts here: "Add" edits. (Texts compare without case by default.)
    const bool adding = function && function->GetView() == std::u16string_view(u"add");

    VBLTaskNote notes(database);
    VSQLDatum userId = Posted(host, u"TaskNote.UserID", TYPE_REFERENCE);
    if (adding) {
        // Null also covers a posted user that did not parse, so that case falls back to the
        // signed-in user too.
        if (userId.IsNull()) {
            userId = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
            userId = session->GetUserId();
        }
        notes.StartNew(userId, VBLClock::Now());
    } else {
        // Replaces the TaskNote.UserID read above: an edit finds the note by "UserID", and the
        // permission test below must judge that same user.
        userId = Posted(host, u"UserID", TYPE_REFERENCE);
        notes.Find(Posted(host, u"*TaskNote.TaskID", TYPE_REFERENCE), userId,
                   Posted(host, u"NoteDate", TYPE_DATETIME));
    }
    if (!IsOwn(host, userId) && !VAdminModule::MayRun(host, othersNotesAction))
        return Deny(host);

    host.EchoPostedForm();
    // Tested after the echo, so the form's values are echoed even when nothing is to be stored.
    if (host.GetFormValue(u"donothing") || host.GetFormValue(u"donothing.x"))
        return String();
    if (!host.CheckRequiredFields())
        return VAdminModule::RequiredFieldsMissing(host, host.GetCurrentPage());

    // The task is set only on a new note; in an edit it served as part of the key that found the
    // note.
    if (adding) {
        String page = host.StoreFieldValue(notes.Column(u"TaskID"), String(u"*TaskNote.TaskID"),
                                           host.GetFormValue(u"*TaskNote.TaskID"));
        if (!page.IsEmpty())
            return page;
    }
    for (const auto& [field, column] :
         {std::pair{u"*TaskNote.Subject", u"Subject"}, std::pair{u"*TaskNote.Body", u"Body"}}) {
        // A page that is not empty means the value was not taken; it is returned at once, before
        // Save.
        String page =
            host.StoreFieldValue(notes.Column(column), String(field), host.GetFormValue(field));
        if (!page.IsEmpty())
            return page;
    }
    notes.Save();
    return String();
}

} // namespace VTaskNoteModule
