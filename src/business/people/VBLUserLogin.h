// The login part of a user: its row of Login, with the login name and either a stored
// password (VBLPassword.h) or a domain login ("\\" and the domain name).
//
// VerifyUserSignIn is the check of the sign-in: it finds the login, verifies the password
// and rewrites an old stored form in the current one.
#pragma once

#include "base/StringT.h"
#include "business/people/VBLUserPart.h"
#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

class ISQLDatabase;

class VBLUserLoginPart : public VBLUserPart {
public:
    explicit VBLUserLoginPart(ISQLDatabase* database);

    std::unique_ptr<VBLUserPart> Clone() const override;
    void AssignFrom(const VBLUserPart& source) override;
    // Writes the fields into the row even when unchanged, then inserts or updates a changed
    // row (601 when the database refuses it).
    void Save(VBLUser& user) override;
    void MakeNew() override;

    // The fields, as held (the user loads the part first).
    Vantrel::String loginName;
    // The stored password form; empty for a domain login.
    Vantrel::String digest;
    Vantrel::String domain;
    bool domainLogin = false;

protected:
    void SetDefaults(VBLUser& user) override;
    void Read(VBLUser& user) override;
    void Write(VBLUser& user) override;

private:
    // The fields from the row, as read.
    void ReadFields();
    void WriteFields();

    VSQLRowSet m_rows;
    // The row is in the database (a new user's row, or a copy's, is inserted on save).
    bool m_stored = false;
};

// The Id of the user whose login name and password these are, or null: no such login, a
// domain login, or a wrong password. A right password in the old stored form is rewritten in
// the current form before it returns.
VSQLDatum VerifyUserSignIn(ISQLDatabase* database, const Vantrel::String& loginName,
                           const Vantrel::String& password);
