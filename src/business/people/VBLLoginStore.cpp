#include "business/people/VBLLoginStore.h"

#include "business/people/VBLPassword.h"
#include "business/people/VBLUserRecordWriter.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLFieldList.h"
#include "data/VSQLQuery.h"
#include "data/VSQLTransaction.h"

using Vantrel::String;

VBLLoginStore::VBLLoginStore(ISQLDatabase* database) : m_rows(database, u"Login") {}

int VBLLoginStore::SelectByName(const String& loginName) {
    m_rows.Select(WhereEqual(u"LoginName", VSQLChar::VSQLCharFromValue(loginName)));
    return m_rows.GetRowCount();
}

int VBLLoginStore::SelectByUser(const VSQLDatum& userId) {
    m_rows.Select(WhereEqual(u"UserId", userId));
    return m_rows.GetRowCount();
}

String VBLLoginStore::LoginName() const {
    return m_rows.GetRow(0).GetField(u"LoginName").ValueString();
}

String VBLLoginStore::StoredPassword() const {
    return m_rows.GetRow(0).GetField(u"Password").ValueString();
}

bool VBLLoginStore::HasPassword() const {
    const VSQLDatum& stored = m_rows.GetRow(0).GetField(u"Password");
    return !stored.IsNull() && !stored.ValueString().IsEmpty();
}

bool VBLLoginStore::SetupPending(ISQLDatabase* database, const VSQLDatum& rootUserId) {
    VBLLoginStore root(database);
    return root.SelectByUser(rootUserId) != 1 || !root.HasPassword();
}

namespace {

bool ForcesPasswordChange(const Row& login) {
    const VSQLDatum& force = login.GetField(u"ForcePasswordChange");
    return !force.IsNull() && force.Value() != 0;
}

} // namespace

bool VBLLoginStore::MustChangePassword() const {
    return ForcesPasswordChange(m_rows.GetRow(0));
}

bool VBLLoginStore::MustChangePassword(ISQLDatabase* database, const VSQLDatum& userId) {
    VSQLRowSet rows(database, u"Login", VSQLFieldList::OfNames({u"ForcePasswordChange"}));
    rows.Select(WhereEqual(u"UserId", userId));
    return rows.GetRowCount() > 0 && ForcesPasswordChange(rows.GetRow(0));
}

bool VBLLoginStore::ReadStanding(ISQLDatabase* database, const VSQLDatum& userId, bool& disabled,
                                 bool& mustChangePassword,
                                 const ISQLDatabase::TogetherSelect* alongside) {
    // The users with their logins: one exchange with the database where two would be.
    VSQLRowSet rows(database, u"ListUserLogin",
                    VSQLFieldList::OfNames({u"Disabled", u"ForcePasswordChange"}));
    const VSQLQuery ofUser = WhereEqual(u"Id", userId);
    if (alongside) {
        const ISQLDatabase::TogetherSelect reads[] = {{&rows, &ofUser, nullptr}, *alongside};
        database->SelectTogether(reads);
    } else {
        rows.Select(ofUser);
    }
    if (rows.GetRowCount() == 0)
        return false;
    const Row& row = rows.GetRow(0);
    disabled = row.GetField(u"Disabled").ValueBit();
    mustChangePassword = ForcesPasswordChange(row);
    return true;
}

bool VBLLoginStore::PasswordChangeDisabled() const {
    return m_rows.GetRow(0).GetField(u"DisablePasswordChange").ValueBit();
}

void VBLLoginStore::SetPassword(const String& password, bool clearForcedChange) {
    VSQLTransaction transaction(m_rows.GetDatabase());
    Row& row = m_rows.GetRow(0);
    row.GetField(u"Password").SetValue(MakeStoredPassword(password).GetText());
    if (clearForcedChange)
        row.GetField(u"ForcePasswordChange").SetBit(0);
    m_rows.Update();
    transaction.Commit();
}

void VBLLoginStore::RequirePasswordChange() {
    VSQLTransaction transaction(m_rows.GetDatabase());
    m_rows.GetRow(0).GetField(u"ForcePasswordChange").SetBit(1);
    m_rows.Update();
    transaction.Commit();
}

int VBLLoginStore::FindForSignIn(ISQLDatabase& database, const String& loginName,
                                 VBLLoginRecord& record) {
    VBLLoginStore logins(&database);
    const int count = logins.SelectByName(loginName);
    if (count == 0)
        return 0;
    const Row& row = logins.m_rows.GetRow(0);
    record.userId = row.GetField(u"UserId").Value();
    record.loginName = row.GetField(u"LoginName").ValueString();
    record.stored = row.GetField(u"Password").ValueString();
    VBLUserContact user;
    record.disabled = VBLUserRecordWriter(&database).ReadContact(
                          VSQLSequence::VSQLSequenceFromValue(record.userId), user) > 0 &&
                      user.disabled;
    return count;
}

bool VBLLoginStore::NameInUse(ISQLDatabase* database, const String& loginName) {
    VSQLRowSet rows(database, u"Login");
    rows.Select(WhereEqual(u"LoginName", VSQLChar::VSQLCharFromValue(loginName)), nullptr, 0, 1);
    return rows.GetRowCount() > 0;
}

bool VBLLoginStore::RewritePassword(ISQLDatabase& database, uint32_t userId,
                                    const String& password) {
    // The transaction holds the read too: the row written is the row read.
    VSQLTransaction transaction(&database);
    VBLLoginStore logins(&database);
    if (logins.SelectByUser(VSQLReference::VSQLReferenceFromValue(userId)) != 1)
        return false;
    Row& row = logins.m_rows.GetRow(0);
    row.GetField(u"Password").SetValue(MakeStoredPassword(password));
    logins.m_rows.Update();
    transaction.Commit();
    return true;
}
