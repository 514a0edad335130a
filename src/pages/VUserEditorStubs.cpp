// Placeholders of the user editor's further field handlers: no field is taken.
#include "pages/VUserEditorHandlers.h"

using Vantrel::String;

namespace VUserEditorHandlers {

// The parameters are unnamed because nothing is read from them: the host, the editor state and
// both texts stay as they were.
bool Supervisor(IAdminModuleHost&, VUserEditor::State&, const String&, const String&) {
    return false;
}
bool ApprovalPaths(IAdminModuleHost&, VUserEditor::State&, const String&, const String&) {
    return false;
}
bool CostRate(IAdminModuleHost&, VUserEditor::State&, const String&, const String&) {
    return false;
}
bool PayrollRates(IAdminModuleHost&, VUserEditor::State&, const String&, const String&) {
    return false;
}
// The answer does not depend on the input, so an empty text gets the same false as a filled one.
bool RulePeriods(IAdminModuleHost&, VUserEditor::State&, const String&, const String&) {
    return false;
}
bool NotificationSwitch(IAdminModuleHost&, VUserEditor::State&, const String&, const String&) {
    return false;
}
bool TimeOffAllowance(IAdminModuleHost&, VUserEditor::State&, const String&, const String&) {
    return false;
}

} // namespace VUserEditorHandlers
