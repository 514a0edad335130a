// Writes a message as MIME text, line by line: the header block and every part with its
// headers, transfer-encoded body and child delimiters. The lines go to a sink that adds the
// line end (the SMTP client's line writer, or a text in memory).
#pragma once

#include "base/StringT.h"

class VMimeMessage;
class VMimePart;
struct sql_datetime;

// Receives the writer's lines; each call is one line without its line end, which the sink
// adds as CRLF. A line may itself hold line breaks (a body is written in one call).
class VMimeLineSink {
public:
    virtual ~VMimeLineSink() = default;
    virtual void WriteLine(const Vantrel::NarrowString& line) = 0;
};

// Gathers the lines into one text, each followed by CRLF.
class VMimeTextSink : public VMimeLineSink {
public:
    void WriteLine(const Vantrel::NarrowString& line) override;
    const Vantrel::NarrowString& GetText() const { return m_text; }
    void Clear() { m_text.Clear(); }

private:
    Vantrel::NarrowString m_text;
};

class VMimeWriter {
public:
    explicit VMimeWriter(VMimeLineSink& sink) : m_sink(sink) {}

    // The header lines that open a message, up to "MIME-Version: 1.0": Subject (when there
    // is one), From, To, CC (when not empty), Reply-To (when set), Date (the message's, or
    // now), Message-ID (in messageIdDomain) and the MIME version. BCC is never written.
    // Display names and the subject become encoded words in the charset when one is given.
    void WriteMessageHeaders(const VMimeMessage& message, const Vantrel::NarrowString& charset,
                             const Vantrel::NarrowString& messageIdDomain);
    // One part and its children: the part's header lines (which continue the message's
    // header block for the root part), an empty line, the transfer-encoded body made safe
    // for the mail dialogue (CRLF line ends, a leading "." doubled), then each child after
    // its delimiter, and the closing delimiter.
    void WritePart(const VMimePart& part);
    // The whole message: WriteMessageHeaders and the root part. ERROR_OUTOFRANGE for a
    // message without parts.
    void WriteMessage(const VMimeMessage& message, const Vantrel::NarrowString& charset,
                      const Vantrel::NarrowString& messageIdDomain);

    // A header line broken into lines of at most 998 characters: before the last white
    // space within the limit, or with "\r\n " at the limit when there is none.
    static Vantrel::NarrowString FoldHeaderLine(const Vantrel::NarrowString& line);
    // A body transfer-encoded as the part's encoding says and made safe for the dialogue;
    // the UTF-8 byte-order mark goes first for a UTF-8 attachment.
    static Vantrel::NarrowString EncodeBody(const VMimePart& part);
    // The "Date:" value of a local date and time: "Tue, 01 Jul 2025 14:05:09 +0200".
    static Vantrel::NarrowString FormatMailDate(const sql_datetime& date);

private:
    void WriteHeader(const Vantrel::NarrowString& line);

    VMimeLineSink& m_sink;
};
