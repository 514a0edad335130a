// Received mail: the message and part reader, the header helpers and the address readers,
// then the writer on what was read. A generated input (GeneratedInput.h) makes a message of
// 128 KiB, so that a cost that grows faster than the message shows as a time-out.
#include "GeneratedInput.h"

#include "email/MimeHeaders.h"
#include "email/VMailAddress.h"
#include "email/VMimeMessage.h"
#include "email/VMimeWriter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

using namespace Vantrel;
using namespace Vantrel::Email;

namespace {

void ReadMessage(const NarrowString& text) {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetFromText(text);
    // The parts form a tree over the table: every child was made after its parent.
    for (unsigned int i = 0; i < message->GetPartCount(); ++i) {
        const VMimePart& part = message->GetPart(i);
        for (unsigned int c = 0; c < part.GetChildCount(); ++c)
            if (part.GetChildIndex(c) <= i || part.GetChildIndex(c) >= message->GetPartCount())
                abort();
        part.DecodeBody();
    }
    if (message->HasDate() && !message->GetDate().IsValid())
        abort();
    VMimeTextSink sink;
    VMimeWriter(sink).WriteMessage(*message, "utf-8", "example.com");
    VMimeMessagePtr again = NewMimeMessage();
    again->SetFromText(sink.GetText());
}

void ReadHeaders(const NarrowString& text) {
    NarrowString stripped = StripHeaderComments(text);
    if (stripped.GetLength() > text.GetLength())
        abort();
    UnfoldHeaderLine(text, 0);
    unsigned int lineEnd;
    if (text.Find('\n', lineEnd))
        UnfoldHeaderLine(text, lineEnd + 1);
    int position = 0;
    NarrowString item;
    unsigned int items = 0;
    while (NextHeaderParameter(text, position, item))
        if (++items > text.GetLength() || item.IsEmpty())
            abort();
    sql_datetime date;
    if (ParseMailDate(text, date) && !date.IsValid())
        abort();
    GetEncodingIndex(text);
    DecodeHeaderText(text);

    // What the writer encodes, the reader decodes: encoded words of at most 75 characters,
    // one blank between two, each "=?utf-8?Q?" with only the encoding's own characters and "?=".
    String wide = Utf8ToWide(text);
    NarrowString word = EncodeHeaderText(wide, "utf-8");
    const std::string_view words(word.GetText(), word.GetLength());
    for (size_t start = 0; start <= words.size();) {
        size_t end = words.find(' ', start);
        if (end == std::string_view::npos)
            end = words.size();
        const std::string_view one = words.substr(start, end - start);
        if (one.size() > 75 || one.size() < 12 || one.substr(0, 10) != "=?utf-8?Q?" ||
            one.substr(one.size() - 2) != "?=")
            abort();
        for (size_t i = 10; i + 2 < one.size(); ++i) {
            const char c = one[i];
            const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                 (c >= '0' && c <= '9') || c == '=' || c == '!' || c == '*' ||
                                 c == '+' || c == '-' || c == '/';
            if (!allowed)
                abort();
        }
        start = end + 1;
    }
    if (!DecodeHeaderText(word).Equals(wide) ||
        !DecodeHeaderText(EncodeHeaderText(wide, "")).Equals(wide))
        abort();
}

void ReadAddresses(const NarrowString& text) {
    VMailAddressList list;
    if (list.Parse(text) != static_cast<int>(list.GetCount()))
        abort();
    VMailAddress first;
    if (first.Parse(text) != (list.GetCount() != 0))
        abort();
    if (list.GetCount() != 0 && !first.GetAddress().Equals(list.GetAddress(0).GetAddress()))
        abort();
    list.Format("");
    list.Format("utf-8");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NarrowString text;
    if (auto generated = fuzz::Generate(data, size, 1 << 17))
        text = NarrowStringFromChars(static_cast<unsigned int>(generated->text.size()),
                                     generated->text.data());
    else
        text = NarrowStringFromChars(static_cast<unsigned int>(size),
                                     reinterpret_cast<const char*>(data));
    ReadMessage(text);
    ReadHeaders(text);
    ReadAddresses(text);
    return 0;
}
