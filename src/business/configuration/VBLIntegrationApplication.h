// An outside application that registered itself with the XML API by name and password and
// that an administrator authorises (Status 1) or denies (2); 0 while it waits.
//
// The server needs the password in clear to check the application's login answer, so it is
// stored sealed with the secret key (VBLSecretBox), sealed afresh at every save. Passwords
// stored in the older scrambled form (the Base64 of 71 bytes: a length byte, the password and
// random filling, XOR-ed with 20 random key bytes kept beside them) are still read, and are
// sealed by the next save.
#pragma once

#include "business/base/VBLObject.h"

class VBLIntegrationApplication : public VBLObject {
public:
    static constexpr int Pending = 0;
    static constexpr int Authorized = 1;
    static constexpr int Denied = 2;
    static constexpr unsigned int MaxPasswordLength = 50;

    // A new application: no name, no password, pending.
    explicit VBLIntegrationApplication(ISQLDatabase* database);
    // A stored application, loaded on first use.
    VBLIntegrationApplication(ISQLDatabase* database, const VSQLDatum& id);
    // The application registered under the name (loaded), or a new one of that name (changed,
    // so that a save registers it).
    VBLIntegrationApplication(ISQLDatabase* database, const Vantrel::String& name);
    VBLIntegrationApplication(const VBLIntegrationApplication&) = default;
    VBLIntegrationApplication& operator=(const VBLIntegrationApplication&) = default;

    Vantrel::String GetName();
    void SetName(const Vantrel::String& name);
    // The password in clear; VBLObjectHardException 650 when the stored one cannot be opened
    // with the installed key.
    Vantrel::String GetPassword();
    // At most 50 characters: 618 "Password too long" otherwise.
    void SetPassword(const Vantrel::String& password);
    int GetStatus();
    void SetStatus(int status);

    // An administrator's decision on the application: only its Status is written, so the stored
    // password stays as it is, sealed or not, and a decision never needs the secret key. 600
    // "Record does not exist" when there is no application of the id.
    static void Decide(ISQLDatabase& database, const VSQLDatum& id, int status);

    // The password in the stored form of older releases (empty when the text is not one).
    static Vantrel::String ReadScrambledPassword(const Vantrel::String& stored);

protected:
    void SetDefaults(Row& row) override;
    void ReadRow(const Row& row) override;
    void WriteRow(Row& row) override;

private:
    Vantrel::String m_password;
    // The stored password could not be opened; it is kept as stored until a new one is set.
    bool m_passwordSealedAway = false;
};
