#include "email/MailClients.h"

#include "email/POP3.h"
#include "email/VMAPIClient.h"
#include "email/VSMTPClient.h"

namespace Vantrel::Email {

namespace {

bool UsesMapi(const MailSettings& settings) {
    return settings.serverType.Trim().EqualsText(u"2");
}

std::unique_ptr<VMAPIClient> LoggedOnMapiClient(const MailSettings& settings) {
    auto client = std::make_unique<VMAPIClient>();
    client->Logon(settings.mapiProfile, settings.mapiProfilePassword, settings.mapiUseCredentials,
                  settings.mapiUser, settings.mapiDomain, settings.mapiPassword);
    return client;
}

} // namespace

MailClientMakers RealMailClientMakers() {
    MailClientMakers makers;
    makers.mapiSender = [](const MailSettings& settings) -> std::unique_ptr<VMailSender> {
        return LoggedOnMapiClient(settings);
    };
    makers.mapiMailbox = [](const MailSettings& settings) -> std::unique_ptr<VMailbox> {
        return LoggedOnMapiClient(settings);
    };
    makers.smtp = [](const String& server, int port,
                     const NarrowString& charset) -> std::unique_ptr<VMailSender> {
        return std::make_unique<VSMTPClient>(server, port, charset);
    };
    makers.pop3 = [](const String& server, int port) -> std::unique_ptr<VMailbox> {
        return std::make_unique<POP3>(server, port);
    };
    return makers;
}

std::unique_ptr<VMailSender> CreateSender(const MailSettings& settings,
                                          const MailClientMakers& makers) {
    if (UsesMapi(settings))
        return makers.mapiSender(settings);
    if (settings.smtpServer.IsEmpty())
        return nullptr;
    return makers.smtp(settings.smtpServer, settings.smtpPort == 0 ? 25 : settings.smtpPort,
                       settings.charset);
}

std::unique_ptr<VMailbox> CreateMailbox(const MailSettings& settings,
                                        const MailClientMakers& makers) {
    if (UsesMapi(settings))
        return makers.mapiMailbox(settings);
    if (settings.pop3Server.IsEmpty())
        return nullptr;
    try {
        std::unique_ptr<VMailbox> mailbox =
            makers.pop3(settings.pop3Server, settings.pop3Port == 0 ? 110 : settings.pop3Port);
        if (settings.pop3PlainTextPassword)
            mailbox->SetAuthMode(1);
        mailbox->Connect(settings.pop3Login, settings.pop3Password);
        return mailbox;
    } catch (...) {
        // A mailbox that cannot be reached is tried again on a later pass.
        return nullptr;
    }
}

} // namespace Vantrel::Email
