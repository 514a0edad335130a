// The POP3 client (RFC 1939): logs on to a mailbox with USER and PASS or with the APOP digest,
// counts and measures its messages, reads them into VMimeMessage and marks them for deletion.
// Message numbers count from 0 here and from 1 on the wire.
//
// Failures of the dialogue raise POP3Exception (MailExceptions.h); a broken connection reaches
// the caller as the socket's own SocketException. No error text carries the password.
#pragma once

#include "base/StringT.h"
#include "email/VMailbox.h"
#include "email/VMimeMessage.h"
#include "server/http/VAppSocket.h"

#include <string>

class POP3 : public VMailbox {
public:
    // How long Connect waits for the server's greeting unless told otherwise.
    static constexpr int kDefaultGreetingWaitMilliseconds = 30000;

    POP3(const Vantrel::String& server, int port);
    POP3(const POP3&) = delete;
    POP3& operator=(const POP3&) = delete;
    // Ends the session as Quit does (errors ignored) and releases the socket.
    ~POP3() override;

    // Opens the connection, reads the greeting and logs on; in session afterwards.
    void Connect(const Vantrel::String& user, const Vantrel::String& password) override;
    // In session: sends QUIT without waiting for the answer and closes the connection. The
    // server then removes the messages marked for deletion. Otherwise nothing.
    void Quit() override;
    int Count(int* totalSize) override;
    // Retrieves the message at index and parses it.
    VMimeMessagePtr operator[](int index) override;
    // The size in bytes the server gives for the message at index (0 when it gives none).
    int MessageLength(int index) override;
    // Marks the message at index; it goes when the session ends with QUIT.
    void DeleteMessage(int index) override;
    VMimeMessagePtr GetMessage(int index) override;
    // The header of the message at index, read with TOP and no body line.
    VMimeMessagePtr GetMessageHeader(int index) override;
    // 0 APOP when the greeting offers it, otherwise USER and PASS; 1 always USER and PASS;
    // 2 always APOP.
    void SetAuthMode(int mode) override;
    // Closes the connection without QUIT (nothing marked is removed) and leaves the session.
    virtual void Disconnect();

    // How long Connect waits for the greeting (milliseconds, 0 or more) before it gives up
    // with 902.
    void SetGreetingWait(int milliseconds) { m_greetingWait = milliseconds; }
    int GetGreetingWait() const { return m_greetingWait; }
    bool IsInSession() const { return m_inSession != 0; }

private:
    // Sends the command and CR LF.
    void SendCommand(const Vantrel::NarrowString& command);
    // One reply line, its line end included; true when it begins with "+OK" (in any case).
    bool ReadReply(std::string& reply);
    // The reply as it goes into an error message: from the ANSI code page, trimmed.
    static Vantrel::String ReplyText(const std::string& reply);
    // Raises 901 with "<operation> - Not in session" outside a session.
    void RequireSession(const char16_t* operation) const;
    // Sends the command; a refused reply raises 904 "<operation> - <reply>".
    void CommandWithNumber(const char* command, int index, const char16_t* operation,
                           std::string& reply);
    // Reads the lines of a multi-line answer up to its closing "." line, each without the
    // dot the server stuffed in front of it, and parses them as a message.
    VMimeMessagePtr ReadMessageText();

    VSocketHandle m_socket;
    int m_inSession = 0;
    int m_authMode = 0;
    Vantrel::String m_server;
    int m_port = 0;
    int m_greetingWait = kDefaultGreetingWaitMilliseconds;
};
