// The choice of mail clients for one company database: SMTP to send and POP3 to read, or the
// MAPI client for both when the mail server type is "2". The mailer asks here for its sender
// and mailbox; tests replace the makers to put fakes behind either choice.
#pragma once

#include "base/StringT.h"
#include "email/VMailSender.h"
#include "email/VMailbox.h"

#include <functional>
#include <memory>

namespace Vantrel::Email {

// The mail settings of a database as the mailer reads them from its preferences.
struct MailSettings {
    String serverType; // "MailServerType": "2" selects MAPI for sending and reading
    String smtpServer; // empty: no sender
    int smtpPort = 0;  // 0: 25
    NarrowString charset;
    String pop3Server; // empty: no mailbox
    int pop3Port = 0;  // 0: 110
    String pop3Login;
    String pop3Password;
    bool pop3PlainTextPassword = false; // log on with USER and PASS only
    String mapiProfile;
    String mapiProfilePassword;
    bool mapiUseCredentials = false;
    String mapiUser;
    String mapiDomain;
    String mapiPassword;
};

// What makes each client. The MAPI makers make the client and log it on to the profile; the
// SMTP and POP3 makers only construct (the choice below sets them up).
struct MailClientMakers {
    std::function<std::unique_ptr<VMailSender>(const MailSettings&)> mapiSender;
    std::function<std::unique_ptr<VMailbox>(const MailSettings&)> mapiMailbox;
    std::function<std::unique_ptr<VMailSender>(const String& server, int port,
                                               const NarrowString& charset)>
        smtp;
    std::function<std::unique_ptr<VMailbox>(const String& server, int port)> pop3;
};

// The makers of the real clients.
MailClientMakers RealMailClientMakers();

// The sender: with type "2" the MAPI client; otherwise an SMTP client for the server and port
// (25 when 0), or none when no SMTP server is set. The makers' exceptions (950 and 951 of the
// SMTP client, 1200 of the MAPI client) reach the caller.
std::unique_ptr<VMailSender> CreateSender(const MailSettings& settings,
                                          const MailClientMakers& makers = RealMailClientMakers());

// The mailbox: with type "2" the MAPI client; otherwise, when a POP3 server is set, a POP3
// client for it (port 110 when 0), in plain USER and PASS mode when asked, logged on to the
// mailbox. A POP3 client that fails in any way gives none.
std::unique_ptr<VMailbox> CreateMailbox(const MailSettings& settings,
                                        const MailClientMakers& makers = RealMailClientMakers());

} // namespace Vantrel::Email
