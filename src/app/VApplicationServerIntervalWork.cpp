// The application server's share of the monitor's hourly work (the day's work of each database)
// and what it opens to the file and user concepts.
#include "app/VApplicationServer.h"
#include "app/VMidnightWork.h"
#include "business/VBLPassword.h"
#include "data/catalogue/FileConceptFolders.h"
#include "server/VDatabaseEntry.h"

void VApplicationServer::DoIntervalWork(int threadIndex, const Vantrel::String& databaseKey,
                                        int hour) {
    VDatabaseEntry* database = GetDatabase(threadIndex, databaseKey);
    if (database && database->GetProxy(threadIndex))
        DoMidnightWork(threadIndex, *database, hour);
}

void VApplicationServer::DoMidnightWork(int threadIndex, VDatabaseEntry& database, int hour) {
    ISQLDatabase* proxy = database.GetProxy(threadIndex);
    if (!proxy)
        return;
    VThreadLogger log(GetLog(), u"monitor");
    VMidnightWork(*this, &log, m_accrual, m_reminders).Run(threadIndex, *proxy, hour);
}

void VApplicationServer::ConfigureFileConcepts() {
    Vantrel::String log = GetLogPath();
    unsigned int slash = 0;
    log = log.FindLast(u'/', slash, log.GetLength()) ? log.Left(slash + 1) : Vantrel::String();
    ConceptHandlers::SetFileConceptFolders({GetFileTemplatesFolder(), GetHtmlFolder(), log});
    ConceptHandlers::SetPasswordForm(
        [](const Vantrel::String& password) { return MakeStoredPassword(password); });
}
