// The exceptions of the mail clients. Each carries the code and message the mailer logs and the
// settings pages test for; SMTP failures also say whether the server had already greeted us
// and accepted HELO, which tells the mailer whether the address or the server is at fault.
#pragma once

#include "base/VException.h"

#include <cstdint>

namespace Vantrel::Email {

// 950 server name blank, 951 port out of range, 952 a refused reply or a missing address,
// 953 no connection, 954 a socket failure during the dialogue.
class SMTPException : public virtual VException {
public:
    SMTPException(uint16_t code, const char16_t* message, int afterHelo, int replyCode = 0)
        : VException(code, message), m_afterHelo(afterHelo), m_replyCode(replyCode) {}

    // 1 once HELO was accepted (and for the address checks made before connecting).
    int AfterHelo() const { return m_afterHelo; }
    // The three-digit code of the server's refusing reply (550, 451, ...); 0 when the failure
    // was no reply of the server (no connection, a broken one, a message refused before
    // sending).
    int ReplyCode() const { return m_replyCode; }
    // Whether sending the same message again can never succeed: the server refused it for
    // good after HELO (a 5xx reply), or the message itself was refused before connecting. A
    // 4xx reply, a lost connection or a server that cannot be reached may pass.
    bool IsPermanent() const {
        if (m_replyCode >= 500 && m_replyCode <= 599)
            return m_afterHelo != 0;
        return GetCode() == 952 && m_replyCode == 0 && m_afterHelo != 0;
    }

private:
    int m_afterHelo;
    int m_replyCode;
};

// 900 authentication, 901 not in session, 902 greeting, 903 connection or STAT, 904 a refused
// LIST, RETR or DELE.
class POP3Exception : public virtual VException {
public:
    POP3Exception(uint16_t code, const char16_t* message) : VException(code, message) {}
};

// 4 a message index outside the inbox snapshot, 1200 any other failure, 1202 a refused profile.
class MAPIException : public virtual VException {
public:
    MAPIException(uint16_t code, const char16_t* message) : VException(code, message) {}
};

} // namespace Vantrel::Email
