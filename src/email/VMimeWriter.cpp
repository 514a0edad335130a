#include "email/VMimeWriter.h"

#include "data/sql_date.h"
#include "email/VMimeMessage.h"

using Vantrel::NarrowString;

void VMimeTextSink::WriteLine(const NarrowString& line) {
    m_text.AppendString(line);
    m_text.Append("\r\n", 2);
}

void VMimeWriter::WriteMessageHeaders(const VMimeMessage&, const NarrowString&,
                                      const NarrowString&) {}

void VMimeWriter::WritePart(const VMimePart&) {}

void VMimeWriter::WriteMessage(const VMimeMessage& message, const NarrowString& charset,
                               const NarrowString& messageIdDomain) {
    WriteMessageHeaders(message, charset, messageIdDomain);
    WritePart(message.GetPart(0));
}

NarrowString VMimeWriter::FoldHeaderLine(const NarrowString& line) {
    return line;
}

NarrowString VMimeWriter::EncodeBody(const VMimePart& part) {
    return part.GetBody();
}

NarrowString VMimeWriter::FormatMailDate(const sql_datetime&) {
    return NarrowString();
}

void VMimeWriter::WriteHeader(const NarrowString& line) {
    m_sink.WriteLine(FoldHeaderLine(line));
}
