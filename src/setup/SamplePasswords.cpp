#include "setup/SamplePasswords.h"

#include "base/VException.h"
#include "business/people/VBLPassword.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "setup/CompanyConnection.h"
#include "setup/ProductChoice.h"

int SetSamplePasswords(const Vantrel::String& driver, const Vantrel::String& server,
                       const Vantrel::String& database, const Vantrel::String& user,
                       const Vantrel::String& password, const Vantrel::String& samplePassword,
                       Vantrel::String& errorMessage) {
    if (samplePassword.IsEmpty()) {
        errorMessage = u"The sample people need a password.";
        return 0;
    }
    const std::optional<Vantrel::String> text =
        BuildConnectionString(driver, server, database, user, password, errorMessage);
    if (!text)
        return 0;
    try {
        VCompanyConnection connection(*text);
        ISQLDatabase& proxy = connection.Database();
        const VSQLQuery marked =
            WhereEqual(u"Password", VSQLChar::VSQLCharFromValue(kSamplePasswordMarker));
        VSQLFieldList keys;
        keys.AddField(u"UserId");
        VSQLRowSet logins(&proxy, u"Login", keys);
        logins.Select(marked);
        // Each login its own salt.
        for (int i = 0; i < logins.GetRowCount(); ++i) {
            VSQLFieldList fields;
            fields.AddField(u"Password");
            VSQLRowSet values(&proxy, u"Login", fields);
            Row& row = *values.AddRow();
            row.GetField(u"Password").FromText(MakeStoredPassword(samplePassword).GetText());
            proxy.UpdateWhere(
                row, WhereAnd(WhereEqual(u"UserId", logins.GetRow(i).GetField(u"UserId")), marked));
        }
    } catch (const VException& e) {
        errorMessage = e.GetMessage();
        return 0;
    }
    return 1;
}
