// The application server's share of the monitor's hourly work (the day's work of each database)
// and what it opens to the file and user concepts.
#include "app/VApplicationServer.h"
#include "app/VMidnightWork.h"
#include "app/VNotificationBatch.h"
#include "app/VUserStatus.h"
#include "business/configuration/VBLSecretBox.h"
#include "business/people/VBLPassword.h"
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
    IReminderBatch* reminders = m_reminders;
    if (!reminders) {
        if (!m_notificationBatch)
            m_notificationBatch = std::make_unique<VNotificationBatch>(*this);
        reminders = m_notificationBatch.get();
    }
    VMidnightWork(*this, &log, m_accrual, reminders).Run(threadIndex, *proxy, hour);
}

void VApplicationServer::ConfigureFileConcepts() {
    Vantrel::String log = GetLogPath();
    unsigned int slash = 0;
    log = log.FindLast(u'/', slash, log.GetLength()) ? log.Left(slash + 1) : Vantrel::String();
    ConceptHandlers::FileConceptFolders folders{GetFileTemplatesFolder(), GetHtmlFolder(), log};
    // The ini file holds the database password and the key file seals the stored secrets:
    // a folder that holds either stays closed.
    const Vantrel::String ini = GetIniFile()->GetFilePath();
    const Vantrel::String key =
        Vantrel::String(ini.GetView().substr(0, ini.GetView().rfind(u'/') + 1)) +
        VBLSecretBox::KeyFileName;
    for (const Vantrel::String& closed : ConceptHandlers::CloseFoldersHolding(folders, {ini, key}))
        LogW(u"the %s folder holds the ini or key file: it is closed to the file concepts", closed);
    ConceptHandlers::SetFileConceptFolders(folders);
    // The log is for administrators only.
    ConceptHandlers::SetLogFolderAccess([] { return VUserStatus::ServingMayReadLogs(); });
    ConceptHandlers::SetPasswordForm(
        [](const Vantrel::String& password) { return MakeStoredPassword(password); });
}
