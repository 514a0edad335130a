// The SMTP client: sends one message per connection with the plain SMTP dialogue (HELO, MAIL
// FROM, RCPT TO for every recipient, DATA, QUIT). Failures raise SMTPException with the code,
// the server's reply and whether the server had already accepted HELO.
#pragma once

#include "base/StringT.h"
#include "email/VMailSender.h"
#include "email/VMimeMessage.h"
#include "server/http/VAppSocket.h"

class VSMTPClient : public VMailSender {
public:
    // server is trimmed; 950 for a blank server, 951 for a port outside 1 to 65535. charset
    // names the charset of encoded words in headers; empty sends display names and the
    // subject between double quotes.
    VSMTPClient(const Vantrel::String& server, int port, const Vantrel::NarrowString& charset);
    VSMTPClient(const VSMTPClient&) = delete;
    VSMTPClient& operator=(const VSMTPClient&) = delete;
    ~VSMTPClient() override;

    // Sends the message on a new connection. Every recipient of To, CC and BCC gets a RCPT
    // command; BCC stands in no header. Once the server has taken the message after its
    // closing ".", the message counts as sent: a refused QUIT is not an error.
    void Send(const VMimeMessagePtr& message) override;
    // Connects, greets with HELO and says QUIT: true, or the exception Send would raise.
    bool Verify();

    // Sends the text and a line end in one write; a socket failure raises 954.
    void WriteLine(const Vantrel::NarrowString& text);
    // Reads one reply, every line of a multi-line one ("250-..." up to "250 ..."), and
    // accepts it when it begins with 220, 250, 251, 354 or 221; otherwise 952 with the reply.
    // A socket failure raises 954. Returns the reply's last line.
    Vantrel::NarrowString ReadReply();

    // How long a reply or a send may take, in milliseconds, set on each new connection; 0
    // (the default) keeps the process's socket time-outs.
    void SetTimeout(int milliseconds) { m_timeout = milliseconds; }

    // The domain of our message ids: the server name after its first ".", or the whole name
    // when it has none or nothing follows it.
    static Vantrel::String MessageIdDomain(const Vantrel::String& server);

    // 0 until the server has accepted HELO in the current dialogue, 1 after.
    int GetStage() const { return m_stage; }

private:
    void Connect();
    void Dialogue(const VMimeMessage& message);
    void Close();
    // Sends the bytes in one write; a socket failure raises 954.
    void SendAll(const Vantrel::NarrowString& bytes);
    Vantrel::NarrowString ReadLine();
    // Our end of the connection as a dotted address, for HELO.
    Vantrel::String LocalAddress();

    VAppSocket m_socket;
    Vantrel::String m_server;
    int m_port;
    Vantrel::NarrowString m_charset;
    int m_stage = 0;
    int m_timeout = 0;
};
