#include "setup/KestrixProgressHook.h"

#include "base/VException.h"
#include "base/VMutex.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLDatabaseProxy.h"
#include "reporting/dashboard/KestrixScheduler.h"
#include "setup/ProductChoice.h"

namespace {

VSQLDatum NoServer() {
    VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
    id.SetValue(static_cast<uint32_t>(0));
    return id;
}

} // namespace

VKestrixProgressHook::VKestrixProgressHook(ISQLDatabase& database, bool progress,
                                           SetupProgressCallback callback)
    : KestrixContext(database, NoServer()), m_progress(progress), m_callback(callback) {}

void VKestrixProgressHook::Progress(int index, int last) {
    if (m_progress && m_callback)
        m_callback(nullptr, index + 1, last + 1);
}

int GenerateKestrixData(const Vantrel::String& driver, const Vantrel::String& server,
                        const Vantrel::String& database, const Vantrel::String& user,
                        const Vantrel::String& password, Vantrel::String& errorMessage,
                        bool progress, SetupProgressCallback callback) {
    if (progress && callback)
        callback(u"Generating Kestrix data", 0, 1);
    const std::optional<Vantrel::String> text =
        BuildConnectionString(driver, server, database, user, password, errorMessage);
    if (!text)
        return 0;
    try {
        VSQLDatabase db;
        db.Open(u"", text->GetText(), 1);
        db.AttachCatalogue(GetTableCatalogue()->entries);
        VMutex readers;
        VMutex lock;
        VSQLDatabaseProxy proxy(&db, &readers, &lock, 0, 1);
        VKestrixProgressHook hook(proxy, progress, callback);
        KestrixInitialize(proxy);
        KestrixRunScheduler(hook);
    } catch (const VException& e) {
        errorMessage = e.GetMessage();
        return 0;
    }
    return 1;
}
