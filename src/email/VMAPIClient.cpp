#include "email/VMAPIClient.h"

#include "email/MailExceptions.h"
#include "platform/Messaging.h"
#include "platform/ProcessAccount.h"

using Vantrel::NarrowString;
using Vantrel::String;
using Vantrel::Email::MAPIException;

namespace {

// A message number outside the snapshot of the receive folder.
void CheckIndex(int index, int count, const char16_t* message) {
    if (index < 0 || index >= count)
        throw MAPIException(4, message);
}

} // namespace

VMAPIClient::VMAPIClient() {
    if (!Vantrel::Platform::InitializeMessaging())
        throw MAPIException(1200, u"Could not initialize Extended MAPI.");
}

VMAPIClient::~VMAPIClient() {
    Quit();
}

void VMAPIClient::Connect(const String& user, const String& password) {
    Logon(user, password, false, String(), String(), String());
}

void VMAPIClient::Logon(const String&, const String&, bool, const String&, const String&,
                        const String&) {
    // No profile exists on this system, so none can be opened.
    throw MAPIException(1202, u"Specified profile or password incorrect, could not open profile.");
}

void VMAPIClient::Quit() {}

int VMAPIClient::Count(int*) {
    return 0;
}

VMimeMessagePtr VMAPIClient::operator[](int index) {
    return GetMessage(index);
}

int VMAPIClient::MessageLength(int index) {
    CheckIndex(index, Count(nullptr), u"Tried to recieve message out of range");
    return 0;
}

void VMAPIClient::DeleteMessage(int index) {
    CheckIndex(index, Count(nullptr), u"Tried to recieve message out of range");
}

VMimeMessagePtr VMAPIClient::GetMessage(int index) {
    CheckIndex(index, Count(nullptr), u"Tried to receive message out of range");
    return NewMimeMessage();
}

void VMAPIClient::Send(const VMimeMessagePtr&) {
    throw MAPIException(1200, u"Could not create message");
}

bool VMAPIClient::IsInstalled() {
    return Vantrel::Platform::IsMessagingInstalled();
}

void VMAPIClient::ListProfiles(std::vector<NarrowString>& profiles, bool, const String&,
                               const String&, const String&) {
    for (const std::string& name : Vantrel::Platform::ListMessagingProfiles())
        profiles.push_back(NarrowString(std::string_view(name)));
}

String VMAPIClient::GetCurrentUser() {
    String name = Vantrel::Utf8ToWide(Vantrel::Platform::GetProcessAccountName());
    return name.GetLength() > 255 ? name.Left(255) : name;
}

void VMAPIClient::Shutdown() {
    Vantrel::Platform::ShutdownMessaging();
}
