#include "business/people/VBLUserLogin.h"

#include "base/Exception.h"
#include "business/base/VBLErrorCodes.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "business/people/VBLPassword.h"
#include "business/people/VBLUser.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/sources/VDSException.h"

VBLUserLoginPart::VBLUserLoginPart(ISQLDatabase* database) : m_rows(database, u"Login") {}

std::unique_ptr<VBLUserPart> VBLUserLoginPart::Clone() const {
    auto copy = std::make_unique<VBLUserLoginPart>(m_rows.GetDatabase());
    copy->AssignFrom(*this);
    // A clone keeps the fields as they are, unlike an assignment.
    copy->loginName = loginName;
    copy->digest = digest;
    copy->domain = domain;
    copy->domainLogin = domainLogin;
    return copy;
}

void VBLUserLoginPart::AssignFrom(const VBLUserPart& source) {
    const auto& other = static_cast<const VBLUserLoginPart&>(source);
    CopyFlags(other);
    m_rows.Assign(other.m_rows);
    m_stored = other.m_stored;
    loginName = Vantrel::String();
    digest = Vantrel::String();
    domain = Vantrel::String();
    domainLogin = false;
    if (other.IsLoaded() && m_rows.GetRowCount() > 0)
        ReadFields();
}

void VBLUserLoginPart::SetDefaults(VBLUser& user) {
    m_rows.RemoveAllRows();
    Row& row = *m_rows.AddRow();
    user.FillRowDefaults(row);
    m_stored = false;
    row.GetField(u"LoginName").SetValue(u"");
    row.GetField(u"Password").SetValue(u"");
    row.GetField(u"ForcePasswordChange").SetBit(0);
    row.GetField(u"DisablePasswordChange").SetBit(0);
    ReadFields();
    MarkChanged();
}

void VBLUserLoginPart::Read(VBLUser& user) {
    m_rows.RemoveAllRows();
    m_rows.Select(WhereEqual(u"UserId", user.GetId()));
    if (m_rows.GetRowCount() == 0)
        ThrowBLSoft(VBLErrorCode::RECORD_MISSING, u"VBLUser", u"LoadLogin",
                    u"Record does not exist.");
    m_stored = true;
    ReadFields();
}

void VBLUserLoginPart::ReadFields() {
    const Row& row = m_rows.GetRow(0);
    loginName = row.GetField(u"LoginName").ValueString();
    const Vantrel::String stored = row.GetField(u"Password").ValueString();
    digest = Vantrel::String();
    domain = Vantrel::String();
    if (IsDomainPasswordForm(stored)) {
        domain = stored.MidToEnd(2);
        domainLogin = true;
    } else {
        digest = stored;
        domainLogin = false;
    }
}

void VBLUserLoginPart::WriteFields() {
    Row& row = m_rows.GetRow(0);
    row.GetField(u"LoginName").SetValue(loginName.GetText());
    const Vantrel::String stored = domainLogin ? Vantrel::String(u"\\\\") + domain : digest;
    row.GetField(u"Password").SetValue(stored.GetText());
}

void VBLUserLoginPart::Save(VBLUser& user) {
    Load(user);
    WriteFields();
    VBLUserPart::Save(user);
}

void VBLUserLoginPart::Write(VBLUser& user) {
    if (user.IsNull())
        Vantrel::ThrowNeverHere();
    Row& row = m_rows.GetRow(0);
    try {
        if (!m_stored) {
            row.GetField(u"UserId").SetValue(user.GetId().Value());
            m_rows.Insert();
            m_stored = true;
        } else {
            m_rows.Update();
        }
    } catch (const Vantrel::Database::VDSSoftException&) {
        ThrowBLSoft(VBLErrorCode::ALREADY_EXISTS, u"VBLUser", u"SaveLogin",
                    u"Record already exists.");
    }
}

void VBLUserLoginPart::MakeNew() {
    m_stored = false;
}

VSQLDatum VerifyUserSignIn(ISQLDatabase* database, const Vantrel::String& loginName,
                           const Vantrel::String& password) {
    VSQLDatum none = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE | SQL_NULLABLE);
    if (loginName.IsEmpty())
        return none;
    VSQLRowSet rows(database, u"Login");
    rows.Select(WhereEqual(u"LoginName", VSQLChar::VSQLCharFromValue(loginName)));
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        Row& row = rows.GetRow(i);
        const Vantrel::String stored = row.GetField(u"Password").ValueString();
        // The stored name, in its own letter case, is what the old digest was made with.
        const Vantrel::String storedName = row.GetField(u"LoginName").ValueString();
        const VBLPasswordMatch match = VerifyStoredPassword(stored, storedName, password);
        if (match == VBLPasswordMatch::Wrong)
            continue;
        if (match == VBLPasswordMatch::RightOldForm) {
            VSQLRowSet update(database, u"Login");
            update.AddRowObject(row);
            update.GetRow(0).GetField(u"Password").SetValue(MakeStoredPassword(password).GetText());
            RunBusinessAction(database, [&] { update.Update(); });
        }
        return row.GetField(u"UserId");
    }
    return none;
}
