// The mail client of a machine's mail profiles (MailServerType "2"): sends and reads mail
// through the platform's messaging interface. This system has no such interface (see
// platform/Messaging.h): IsInstalled is false, no profile is listed, and constructing a client
// raises 1200, which the mailer logs as for any site without it.
#pragma once

#include "base/StringT.h"
#include "email/VMailSender.h"
#include "email/VMailbox.h"
#include "email/VMimeMessage.h"

#include <vector>

class VMAPIClient : public VMailbox, public VMailSender {
public:
    // Prepares the messaging interface for the process; MAPIException 1200 "Could not
    // initialize Extended MAPI." when it cannot.
    VMAPIClient();
    VMAPIClient(const VMAPIClient&) = delete;
    VMAPIClient& operator=(const VMAPIClient&) = delete;
    ~VMAPIClient() override;

    // The mailbox: Connect logs on to the profile named by user with its password.
    void Connect(const Vantrel::String& user, const Vantrel::String& password) override;
    void Quit() override;
    // The messages of the receive folder when the client logged on; totalSize is not set.
    int Count(int* totalSize) override;
    VMimeMessagePtr operator[](int index) override;
    int MessageLength(int index) override;
    void DeleteMessage(int index) override;
    VMimeMessagePtr GetMessage(int index) override;
    void SetAuthMode(int) override {}
    // Logs on to a profile, as another account of the machine when useCredentials is set;
    // 1202 when the profile cannot be opened.
    virtual void Logon(const Vantrel::String& profile, const Vantrel::String& profilePassword,
                       bool useCredentials, const Vantrel::String& user,
                       const Vantrel::String& domain, const Vantrel::String& password);

    // The sender: submits the message from the profile's outbox.
    void Send(const VMimeMessagePtr& message) override;

    // Whether the messaging interface can be loaded.
    static bool IsInstalled();
    // Appends the names of the machine's mail profiles to profiles.
    static void ListProfiles(std::vector<Vantrel::NarrowString>& profiles, bool useCredentials,
                             const Vantrel::String& user, const Vantrel::String& domain,
                             const Vantrel::String& password);
    // The name of the account the process runs under, at most 255 characters.
    static Vantrel::String GetCurrentUser();
    // Releases the process's messaging interface; harmless when it was never prepared.
    static void Shutdown();
};
