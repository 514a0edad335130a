// The page worker's record deletes, list selections and generic editors: each hands the
// request to VRecordEditing with the worker as its host.
#include "app/VUserStatus.h"
#include "pages/VRecordEditing.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

// The table comes from the calling code as a parameter; the host is built for this one call and
// ends with it.
String VUserStatus::DeleteRecords(const char16_t* table) {
    VWorkerHost host(*this);
    return VRecordEditing::DeleteRecords(host, table);
}

// The word is passed on as it came, neither trimmed nor checked here.
String VUserStatus::SelectRecords(const String& word) {
    VWorkerHost host(*this);
    return VRecordEditing::SelectRecords(host, word);
}

// The String parameter is left unnamed, as in the modules below: the result goes back through the
// return value alone.
String VUserStatus::UpdateRecord(String&) {
    VWorkerHost host(*this);
    return VRecordEditing::UpdateRecord(host);
}

String VUserStatus::UpdateSmtpRecord(String&) {
    VWorkerHost host(*this);
    return VRecordEditing::UpdateSmtpRecord(host);
}

String VUserStatus::UpdateHierarchy(String&) {
    VWorkerHost host(*this);
    return VRecordEditing::UpdateHierarchy(host);
}

String VUserStatus::SelectedRecords(String&) {
    VWorkerHost host(*this);
    return VRecordEditing::SelectedRecords(host);
}

String VUserStatus::SelectedListUserRecords(String&) {
    VWorkerHost host(*this);
    return VRecordEditing::SelectedListUserRecords(host);
}

String VUserStatus::HoldPageValues(String&) {
    VWorkerHost host(*this);
    return VRecordEditing::HoldPageValues(host);
}
