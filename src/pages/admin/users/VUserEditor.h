// The user editor ("updateuser"): adds, edits and mass-edits users from the user form. The frame
// builds a VBLUser for each user, walks the posted fields in posting order through the field
// handlers (VUserEditorHandlers.h), tests the employment dates and saves the user in one
// transaction; a new user then gets the welcome e-mail.
#pragma once

#include "base/StringT.h"
#include "business/base/VBLObjectSet.h"
#include "business/configuration/VBLPermission.h"
#include "business/people/VBLUser.h"
#include "business/people/VBLUserDatedAssignment.h"
#include "business/people/VBLUserTimeOff.h"
#include "data/VSQLDatum.h"

#include <optional>

class IAdminModuleHost;
class VModuleContext;

namespace VUserEditor {

// The working state of one request; everything is made afresh for each user of a mass edit
// except the operation, the flags of the operation and the list cursor.
struct State {
    // The posted "function" after "sendoffline" became "edit": "add", "edit", "massedit" or
    // "updaterate" (lower case).
    Vantrel::String operation;
    bool add = false;
    bool massEdit = false;
    // The user being edited; null for a new user.
    VSQLReference userId{SQL_NULLABLE};
    // The user being changed (made by the frame before the walk).
    std::optional<VBLUser> user;
    // False when the posted "User.IsPassword" is "Domain".
    bool passwordLogin = true;
    // The last password the password field accepted (for the welcome e-mail).
    Vantrel::String passwordText;

    VBLUserSupervisorHistory supervisors;
    VBLUserAssignmentHistory units;
    VBLUserAssignmentHistory employeeTypes;
    VBLObjectSet<VBLPermissionRole> roles;
    VBLUserTimeOffSet timeOffs;

    // The employment dates as posted; they start open (1899-12-31 and 2100-01-01).
    VSQLDateMin startDate;
    VSQLDateMax endDate;
    bool startPosted = false;
    bool endPosted = false;
    bool timeOffSeen = false;
    bool firstGroupField = true;
    bool supervisorPosted = false;

    // The name of the posted field being handled, as posted: errors the business objects raise
    // while it is handled are reported on it.
    Vantrel::String fieldName;

    // The page worker's module context for code below the pages (rate and rule periods); the
    // frame asks it for its next page after the walk. Null where the host has none.
    VModuleContext* moduleContext = nullptr;

    // Set by a handler that reported an error: the module ends with this page, nothing saved.
    bool failed = false;
    Vantrel::String failPage;
};

// A field handler: acts on the posted field (name as posted, value of this occurrence) when it
// matches the name, and answers whether it took the field. An error ends the module: the
// handler calls Fail (or FailWithFieldError) and returns true; a refusal of the business
// objects may also leave as an exception, which the frame reports on state.fieldName.
using FieldHandler = bool (*)(IAdminModuleHost& host, State& state, const Vantrel::String& name,
                              const Vantrel::String& value);

// Records a handler's error: _error and _errorfield (the bare field name) set, the error page
// (posted "errorpage" trimmed, else the current page) kept in the state. Answers true, so that a
// handler can "return Fail(...)".
bool Fail(IAdminModuleHost& host, State& state, const Vantrel::String& field,
          const Vantrel::String& message);
// Records a page that a check already answered (its variables are set); true.
bool FailWithPage(State& state, const Vantrel::String& page);

// The field name without its leading markers and letter case ignored equals the name.
bool IsField(const Vantrel::String& posted, const char16_t* name);
// The posted name (markers kept as posted) begins with the text, letter case ignored.
bool BeginsWith(const Vantrel::String& posted, const char16_t* prefix);

// The module "updateuser".
Vantrel::String UpdateUser(IAdminModuleHost& host);

} // namespace VUserEditor
