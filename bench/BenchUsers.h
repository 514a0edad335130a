// Rows of the user table as the database benchmarks write them.
#pragma once

#include "base/StringT.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/database/VSQLDatabaseProxy.h"

namespace BenchDb {

// The i-th user: a name of its own, the same texts and language for every user.
inline void FillUser(Row& user, int i) {
    Vantrel::String name;
    name.Printf(u"User %d", i);
    user.GetField(u"FirstName").SetValue(name);
    user.GetField(u"LastName").SetValue(u"Bench");
    user.GetField(u"Email").SetValue(u"user@example.com");
    user.GetField(u"ExternalEmail").SetValue(u"");
    user.GetField(u"ExternalId").SetValue(u"");
    user.GetField(u"Disabled").SetValue(0u);
    user.GetField(u"LanguageId").SetValue(1u);
}

// Inserts users first .. first + count - 1 through the proxy in one transaction, a thousand
// rows to a row set.
inline void InsertUsers(VSQLDatabaseProxy* proxy, int first, int count) {
    VSQLTransaction transaction(proxy);
    for (int batch = first; batch < first + count; batch += 1000) {
        VSQLRowSet users(proxy, u"UserInfo");
        for (int i = batch; i < first + count && i < batch + 1000; ++i)
            FillUser(*users.AddRow(), i);
        users.Insert();
    }
    transaction.Commit();
}

} // namespace BenchDb

using BenchDb::FillUser;
using BenchDb::InsertUsers;
