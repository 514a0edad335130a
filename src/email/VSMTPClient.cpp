#include "email/VSMTPClient.h"

#include "email/MailExceptions.h"
#include "email/MimeHeaders.h"
#include "email/VMimeWriter.h"
#include "platform/Sockets.h"

#include <string>

using Vantrel::NarrowString;
using Vantrel::String;
using Vantrel::Email::SMTPException;

namespace {

// The reply codes that let the dialogue go on, whichever command they answer.
bool IsAcceptedReply(const NarrowString& line) {
    static const char* const accepted[] = {"220", "250", "251", "354", "221"};
    for (const char* code : accepted) {
        if (line.GetLength() >= 3 && line.GetView().substr(0, 3) == code)
            return true;
    }
    return false;
}

// "250-..." is a line of a reply that goes on; "250 ..." (or a bare "250") ends it.
bool IsContinuationLine(const NarrowString& line) {
    auto digit = [&](unsigned int i) { return line[i] >= '0' && line[i] <= '9'; };
    return line.GetLength() >= 4 && digit(0) && digit(1) && digit(2) && line[3] == '-';
}

// The reply's three-digit code; 0 when the line does not begin with one.
int ReplyCodeOf(const NarrowString& line) {
    if (line.GetLength() < 3)
        return 0;
    int code = 0;
    for (unsigned int i = 0; i < 3; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        code = code * 10 + (line[i] - '0');
    }
    return code;
}

} // namespace

VSMTPClient::VSMTPClient(const String& server, int port, const NarrowString& charset)
    : m_server(server.Trim()), m_port(port), m_charset(charset) {
    if (m_server.IsEmpty())
        throw SMTPException(950, u"SMTP server cannot be empty", 0);
    if (port < 1 || port > 65535)
        throw SMTPException(951, u"SMTP port must be in the range 1 to 65535", 0);
}

VSMTPClient::~VSMTPClient() {
    Close();
}

String VSMTPClient::MessageIdDomain(const String& server) {
    unsigned int dot = 0;
    if (server.Find(u'.', dot) && dot + 1 < server.GetLength())
        return server.MidToEnd(dot + 1);
    return server;
}

void VSMTPClient::Close() {
    try {
        m_socket.Close();
    } catch (...) {
        // What could not be flushed is of no use any more.
    }
    m_socket = VAppSocket();
}

void VSMTPClient::Connect() {
    Close();
    m_stage = 0;
    if (!m_socket.Connect(m_server, m_port)) {
        throw SMTPException(
            953, Vantrel::FormatString(u"Connection to \"%s:%i failed", m_server, m_port).GetText(),
            0);
    }
    if (m_timeout > 0)
        Vantrel::Platform::SetSocketTimeouts(m_socket.GetHandle(), m_timeout, m_timeout);
}

void VSMTPClient::SendAll(const NarrowString& bytes) {
    try {
        m_socket.SendDirect(bytes.GetText(), static_cast<int>(bytes.GetLength()));
    } catch (const VSocketException& failure) {
        throw SMTPException(954, failure.GetMessage().Trim().GetText(), m_stage);
    }
}

void VSMTPClient::WriteLine(const NarrowString& text) {
    // One write per line: a line sent in two writes would wait for the server's delayed
    // acknowledgement of the first before the second may leave.
    SendAll(text + "\r\n");
}

String VSMTPClient::LocalAddress() {
    String address;
    int port = 0;
    try {
        m_socket.GetSockName(address, port);
    } catch (const VSocketException& failure) {
        throw SMTPException(954, failure.GetMessage().Trim().GetText(), m_stage);
    }
    return address;
}

NarrowString VSMTPClient::ReadLine() {
    std::string line;
    try {
        m_socket.ReadLine(line);
    } catch (const VSocketException& failure) {
        throw SMTPException(954, failure.GetMessage().Trim().GetText(), m_stage);
    }
    return NarrowString(std::string_view(line));
}

NarrowString VSMTPClient::ReadReply() {
    // A multi-line reply is read to its last line, so that the next command's reply is not
    // taken for the rest of this one.
    NarrowString line = ReadLine().Trim();
    NarrowString reply = line;
    while (IsContinuationLine(line)) {
        line = ReadLine().Trim();
        reply += " ";
        reply += line;
    }
    if (!IsAcceptedReply(line))
        throw SMTPException(952, Vantrel::AnsiToWide(reply).GetText(), m_stage, ReplyCodeOf(line));
    return line;
}

bool VSMTPClient::Verify() {
    try {
        Connect();
        ReadReply();
        WriteLine(Vantrel::FormatNarrowString("HELO %s", LocalAddress()));
        ReadReply();
        m_stage = 1;
        WriteLine("QUIT");
        ReadReply();
    } catch (...) {
        Close();
        throw;
    }
    Close();
    return true;
}

void VSMTPClient::Send(const VMimeMessagePtr& message) {
    m_stage = 0;
    const VMimeMessage& mail = *message;
    if (mail.To().GetCount() == 0)
        throw SMTPException(952, u"'To:' adress cannot be empty", 1);
    if (mail.GetFrom().GetAddress().IsEmpty())
        throw SMTPException(952, u"'From:' adress cannot be empty", 1);
    // Nothing that could end a command or a header line may reach the server: an address or
    // a name taken from a record could otherwise add recipients, commands or headers.
    if (const char* field = Vantrel::Email::FindUnsafeHeaderField(mail)) {
        throw SMTPException(
            952,
            Vantrel::FormatString(u"'%s' cannot hold a line break or another control character",
                                  field)
                .GetText(),
            1);
    }
    try {
        Dialogue(mail);
    } catch (...) {
        Close();
        throw;
    }
    Close();
}

void VSMTPClient::Dialogue(const VMimeMessage& message) {
    VMailAddressList to = message.GetTo();
    VMailAddressList cc = message.GetCC();
    VMailAddressList bcc = message.GetBCC();
    VMailAddress from = message.GetFrom();

    Connect();
    ReadReply();
    NarrowString domain = Vantrel::WideToAnsi(MessageIdDomain(m_server));

    WriteLine(Vantrel::FormatNarrowString("HELO %s", LocalAddress()));
    ReadReply();
    m_stage = 1;

    WriteLine(Vantrel::FormatNarrowString("MAIL FROM:<%s>", from.GetAddress()));
    ReadReply();
    for (const VMailAddressList* list : {&to, &cc, &bcc}) {
        for (unsigned int i = 0; i < list->GetCount(); ++i) {
            WriteLine(
                Vantrel::FormatNarrowString("RCPT TO:<%s>", list->GetAddress(i).GetAddress()));
            ReadReply();
        }
    }
    WriteLine("DATA");
    ReadReply();

    // The message text and its closing "." line (after an empty line) leave in one write.
    VMimeTextSink text;
    VMimeWriter(text).WriteMessage(message, m_charset, domain);
    WriteLine(text.GetText() + "\r\n.");
    ReadReply();

    // The server has taken the message: it counts as sent whatever becomes of QUIT, since a
    // message reported as failed here would be queued and sent a second time.
    try {
        WriteLine("QUIT");
        ReadReply();
    } catch (const SMTPException&) {
    }
}
