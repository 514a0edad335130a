#include "email/POP3.h"

#include "base/Md5.h"
#include "email/MailExceptions.h"

#include <cctype>
#include <climits>

using Vantrel::NarrowString;
using Vantrel::String;
using Vantrel::Email::POP3Exception;

namespace {

// A line has no length limit of its own: a message line is as long as its sender made it.
constexpr unsigned int kNoLineLimit = 0;

// The number at the start of the text as the C library's atoi reads it (white space, an
// optional sign, the decimal digits; 0 when there are none), held within the range of int.
int LeadingNumber(const std::string& text, size_t start) {
    size_t at = start;
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '+' || text[at] == '-'))
        negative = text[at++] == '-';
    long long value = 0;
    for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at) {
        value = value * 10 + (text[at] - '0');
        if (value > INT_MAX)
            return negative ? INT_MIN : INT_MAX;
    }
    return static_cast<int>(negative ? -value : value);
}

bool BeginsWithOk(const std::string& line) {
    return line.size() >= 3 && line[0] == '+' &&
           std::toupper(static_cast<unsigned char>(line[1])) == 'O' &&
           std::toupper(static_cast<unsigned char>(line[2])) == 'K';
}

[[noreturn]] void Raise(uint16_t code, const String& message) {
    throw POP3Exception(code, message.GetText());
}

String Prefixed(const char16_t* operation, const String& tail) {
    String message(operation);
    message.AppendText(u" - ");
    message.AppendString(tail);
    return message;
}

} // namespace

POP3::POP3(const String& server, int port) : m_server(server), m_port(port) {}

POP3::~POP3() {
    try {
        Quit();
    } catch (...) {
    }
}

void POP3::Connect(const String& user, const String& password) {
    m_inSession = 0;
    // A line break in the logon would end the command early and start another of its own.
    for (const String* text : {&user, &password})
        for (unsigned int i = 0; i < text->GetLength(); ++i)
            if ((*text)[i] == u'\r' || (*text)[i] == u'\n' || (*text)[i] == 0)
                Raise(900, u"Could not authenticate: the user name or password holds a line break");
    if (!m_socket.Connect(m_server, m_port))
        Raise(903, u"Could not connect to mail server");

    if (!m_socket.WaitReadable(m_greetingWait / 1000, m_greetingWait % 1000))
        Raise(902, u"The POP3 server did not send a greeting within the specified timeout period");
    std::string greeting;
    if (!ReadReply(greeting))
        Raise(902, Vantrel::AnsiToWide(NarrowString(NarrowString::View(greeting))));

    // The APOP timestamp: "<" up to the first ">" after it, both included.
    std::string timestamp;
    const size_t open = greeting.find('<');
    if (open != std::string::npos) {
        const size_t close = greeting.find('>', open);
        if (close != std::string::npos)
            timestamp = greeting.substr(open, close - open + 1);
    }
    int mode = m_authMode;
    if (!timestamp.empty()) {
        if (mode == 0)
            mode = 2;
    } else if (mode == 2) {
        Raise(900, u"The POP3 server does not support encrypted authentication");
    } else {
        mode = 1;
    }

    const NarrowString userBytes = Vantrel::WideToAnsi(user);
    const NarrowString passwordBytes = Vantrel::WideToAnsi(password);
    // Each step of the logon must be accepted; a refusal names the server's answer only.
    auto logOnStep = [this](const NarrowString& command) {
        SendCommand(command);
        std::string reply;
        if (!ReadReply(reply)) {
            String message(u"Could not authenticate: ");
            message.AppendString(ReplyText(reply));
            Raise(900, message);
        }
    };
    if (mode == 1) {
        logOnStep(NarrowString("USER ").ConcatText(userBytes.GetText()));
        logOnStep(NarrowString("PASS ").ConcatText(passwordBytes.GetText()));
    } else {
        NarrowString challenge{NarrowString::View(timestamp)};
        challenge.AppendString(passwordBytes);
        NarrowString command("APOP ");
        command.AppendString(userBytes);
        command.AppendText(" ");
        command.AppendString(Vantrel::ComputeMD5Hex(challenge.GetText()).ToLower());
        logOnStep(command);
    }
    m_inSession = 1;
}

void POP3::Quit() {
    if (!m_inSession)
        return;
    m_inSession = 0;
    try {
        SendCommand("QUIT");
    } catch (...) {
        m_socket.Close();
        throw;
    }
    m_socket.Close();
}

void POP3::Disconnect() {
    if (!m_inSession)
        return;
    m_inSession = 0;
    m_socket.Close();
}

int POP3::Count(int* totalSize) {
    RequireSession(u"POP3::Count");
    SendCommand("STAT");
    std::string reply;
    if (!ReadReply(reply)) {
        String message(u"POP3::Count - Invalid response from STAT: ");
        message.AppendString(ReplyText(reply));
        Raise(903, message);
    }
    if (totalSize != nullptr)
        *totalSize = 0;
    const size_t first = reply.find(' ');
    if (first == std::string::npos)
        return 0;
    const int count = LeadingNumber(reply, first + 1);
    if (totalSize != nullptr) {
        const size_t second = reply.find(' ', first + 1);
        if (second != std::string::npos)
            *totalSize = LeadingNumber(reply, second + 1);
    }
    return count;
}

VMimeMessagePtr POP3::operator[](int index) {
    RequireSession(u"POP3::operator[]");
    std::string line;
    CommandWithNumber("RETR ", index, u"POP3::operator[]", line);
    return ReadMessageText();
}

VMimeMessagePtr POP3::GetMessageHeader(int index) {
    RequireSession(u"POP3::GetMessageHeader()");
    NarrowString command("TOP ");
    command.AppendString(NarrowString(static_cast<long long>(index) + 1, 10));
    command.AppendText(" 0");
    SendCommand(command);
    std::string reply;
    if (!ReadReply(reply))
        Raise(904, Prefixed(u"POP3::GetMessageHeader()", ReplyText(reply)));
    return ReadMessageText();
}

VMimeMessagePtr POP3::ReadMessageText() {
    // The message ends at the line "." with CR LF; a line that merely begins with "." was
    // stuffed by the server and loses that first ".".
    std::string line;
    std::string text;
    for (;;) {
        m_socket.ReadLine(line, kNoLineLimit);
        if (line == ".\r\n")
            break;
        if (line.size() > 2 && line[0] == '.')
            text.append(line, 1);
        else
            text.append(line);
    }
    VMimeMessagePtr message = NewMimeMessage();
    message->SetFromText(NarrowString(NarrowString::View(text)));
    return message;
}

int POP3::MessageLength(int index) {
    RequireSession(u"POP3::MessageLength()");
    std::string reply;
    CommandWithNumber("LIST ", index, u"POP3::MessageLength()", reply);
    const size_t first = reply.find(' ');
    const size_t second = first == std::string::npos ? first : reply.find(' ', first + 1);
    return second == std::string::npos ? 0 : LeadingNumber(reply, second + 1);
}

void POP3::DeleteMessage(int index) {
    RequireSession(u"POP3::DeleteMessage()");
    std::string reply;
    CommandWithNumber("DELE ", index, u"POP3::DeleteMessage()", reply);
}

VMimeMessagePtr POP3::GetMessage(int index) {
    return (*this)[index];
}

void POP3::SetAuthMode(int mode) {
    m_authMode = mode;
}

void POP3::SendCommand(const NarrowString& command) {
    NarrowString line(command);
    line.AppendText("\r\n");
    m_socket.SendDirect(line.GetText(), static_cast<int>(line.GetLength()));
}

bool POP3::ReadReply(std::string& reply) {
    m_socket.ReadLine(reply, kNoLineLimit);
    return BeginsWithOk(reply);
}

String POP3::ReplyText(const std::string& reply) {
    return Vantrel::AnsiToWide(NarrowString(NarrowString::View(reply))).Trim();
}

void POP3::RequireSession(const char16_t* operation) const {
    if (!m_inSession)
        Raise(901, Prefixed(operation, u"Not in session"));
}

void POP3::CommandWithNumber(const char* command, int index, const char16_t* operation,
                             std::string& reply) {
    NarrowString line(command);
    line.AppendString(NarrowString(static_cast<long long>(index) + 1, 10));
    SendCommand(line);
    if (!ReadReply(reply))
        Raise(904, Prefixed(operation, ReplyText(reply)));
}
