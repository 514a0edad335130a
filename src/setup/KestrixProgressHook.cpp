#include "setup/KestrixProgressHook.h"

#include "base/VException.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "reporting/dashboard/KestrixScheduler.h"
#include "setup/CompanyConnection.h"
#include "setup/ProductChoice.h"

#include <ctime>

VKestrixProgressHook::VKestrixProgressHook(ISQLDatabase& database, const VSQLDatum& serverStatusId,
                                           bool progress, SetupProgressCallback callback)
    : KestrixContext(database, serverStatusId), m_progress(progress), m_callback(callback) {}

void VKestrixProgressHook::Progress(int index, int last) {
    if (m_progress && m_callback)
        m_callback(nullptr, index + 1, last + 1);
}

sql_datetime VKestrixProgressHook::GetNow() const {
    sql_datetime midnight = KestrixContext::GetNow();
    midnight.hour = 0;
    midnight.minute = 0;
    midnight.second = 0;
    return midnight;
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
        VCompanyConnection connection(*text);
        ISQLDatabase& proxy = connection.Database();
        // The objects' lock names a ServerStatus row: the run holds one of its own, as a server
        // does, and removes it at the end.
        VSQLRowSet status(&proxy, u"ServerStatus");
        VSQLDatum stamp = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
        stamp.SetFromTimeT(std::time(nullptr));
        status.AddRow()->GetField(u"LastUpdated") = stamp;
        status.Insert(1);
        const VSQLDatum own = status.GetRow(0).GetField(u"Id");
        struct Release {
            ISQLDatabase& database;
            const VSQLDatum& id;
            ~Release() {
                try {
                    database.DeleteWhere(u"ServerStatus", WhereEqual(u"Id", id));
                } catch (const VException&) {
                    // A row left behind is removed by the first server as a stale one.
                }
            }
        } release{proxy, own};
        VKestrixProgressHook hook(proxy, own, progress, callback);
        KestrixInitialize(proxy);
        KestrixRunScheduler(hook);
    } catch (const VException& e) {
        errorMessage = e.GetMessage();
        return 0;
    }
    return 1;
}
