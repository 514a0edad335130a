// One e-mail in memory: subject, sender, reply address, the three recipient lists, a date and
// the table of its MIME parts. Messages are held through VMimeMessagePtr; a message is
// composed (or received) on one thread and then handed over.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"
#include "base/VPointerArray.h"
#include "data/sql_date.h"
#include "email/VMailAddress.h"
#include "email/VMimePart.h"

class VMimeMessage {
public:
    // A new message has its root part (index 0) and nothing else.
    VMimeMessage();
    VMimeMessage(const VMimeMessage&) = delete;
    VMimeMessage& operator=(const VMimeMessage&) = delete;
    virtual ~VMimeMessage() = default;

    Vantrel::String GetSubject() const { return m_subject; }
    void SetSubject(const Vantrel::String& subject) { m_subject = subject; }
    VMailAddress GetFrom() const { return m_from; }
    void SetFrom(const VMailAddress& from) { m_from = from; }
    VMailAddress GetReplyTo() const { return m_replyTo; }
    void SetReplyTo(const VMailAddress& replyTo) { m_replyTo = replyTo; }
    VMailAddressList GetTo() const { return m_to; }
    VMailAddressList GetCC() const { return m_cc; }
    VMailAddressList GetBCC() const { return m_bcc; }
    void SetTo(const VMailAddressList& to) { m_to = to; }
    void SetCC(const VMailAddressList& cc) { m_cc = cc; }
    void SetBCC(const VMailAddressList& bcc) { m_bcc = bcc; }
    // The lists themselves, for composing code that adds recipients one by one.
    VMailAddressList& To() { return m_to; }
    VMailAddressList& CC() { return m_cc; }
    VMailAddressList& BCC() { return m_bcc; }
    const VMailAddressList& To() const { return m_to; }
    const VMailAddressList& CC() const { return m_cc; }
    const VMailAddressList& BCC() const { return m_bcc; }

    // All zero means the date is not set (the sender then writes the current time).
    sql_datetime GetDate() const { return m_date; }
    void SetDate(const sql_datetime& date) { m_date = date; }
    bool HasDate() const;

    // The part table: index 0 is the root, every part of the tree lives here.
    unsigned int GetPartCount() const { return m_parts.GetCount(); }
    // ERROR_OUTOFRANGE when index >= count.
    VMimePart& GetPart(unsigned int index) const { return *m_parts.Get(index); }
    VMimePart& GetRootPart() const { return GetPart(0); }
    // A new default part in the table, linked to no parent; returns its index.
    unsigned int AddPart();

    // Empties every field, deletes the parts and adds a fresh root part.
    void Clear();
    // Reads a complete received message: the address, subject and date headers, then the
    // root part and its children from the whole text. Always true.
    bool SetFromText(const Vantrel::NarrowString& text);

private:
    Vantrel::String m_subject;
    VMailAddress m_from;
    VMailAddressList m_to;
    VMailAddressList m_cc;
    VMailAddressList m_bcc;
    VMailAddress m_replyTo;
    sql_datetime m_date;
    VOwnedRecordArray<VMimePart> m_parts;
};

// The handle every mail client and queue passes messages by.
using VMimeMessagePtr = VLockedCountedPtr<VMimeMessage>;

// A handle to a new message with its root part.
VMimeMessagePtr NewMimeMessage();
