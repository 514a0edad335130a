// The page worker's record deletes, list selections and generic editors: each hands the
// request to VRecordEditing with the worker as its host.
#include "app/VUserStatus.h"
#include "pages/VRecordEditing.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

String VUserStatus::DeleteRecords(const char16_t* table) {
    VWorkerHost host(*this);
    return VRecordEditing::DeleteRecords(host, table);
}

String VUserStatus::SelectRecords(const String& word) {
    VWorkerHost host(*this);
    return VRecordEditing::SelectRecords(host, word);
}
