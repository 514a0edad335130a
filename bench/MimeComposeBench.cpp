// Composing and writing mail: 10,000 two-part messages of 4 KiB per run, as the mailer sends a
// batch of notices. Reported as messages per second.
#include "email/VMimeMessage.h"
#include "email/VMimeWriter.h"

#include <benchmark/benchmark.h>

#include <string>

using namespace Vantrel;

namespace {

constexpr int kMessages = 10000;

// About 2 KiB of notice text with line breaks, a few non-ASCII letters and a line that begins
// with a period.
std::string NoticeText() {
    std::string text;
    for (int line = 0; text.size() < 2048; ++line)
        text += line % 7 == 3 ? ".Timesheet for week " + std::to_string(line) + " is due.\n"
                              : "Dear J\xC3\xBCrgen, your timesheet for M\xC3\xA4rz " +
                                    std::to_string(line) + " waits for approval.\n";
    return text.substr(0, 2048);
}

std::string NoticeHtml(const std::string& text) {
    std::string html = "<html><body><p>";
    for (char c : text)
        html += c == '\n' ? std::string("</p>\n<p>") : std::string(1, c);
    return html.substr(0, 2048 - 14) + "</body></html>";
}

// A message as the notification code composes it: a text part and either an HTML alternative
// or an HTML attachment.
VMimeMessagePtr Compose(const NarrowString& text, const NarrowString& html, bool attachment,
                        int number) {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetSubject(String(u"Timesheet reminder \u2013 week ") + String(number % 53, 10));
    message->SetFrom(VMailAddress(u"Orvane", "orvane@example.com"));
    message->To().AddOrReplace(VMailAddress(u"J\u00fcrgen Smith", "jurgen@example.de"));
    message->CC().AddOrReplace(VMailAddress(u"Approver", "approver@example.com"));
    VMimePart& root = message->GetRootPart();
    root.SetContentType(attachment ? "multipart/mixed" : "multipart/alternative");
    root.SetEncoding(MimeEncoding::None);
    VMimePart& plain = root.GetPart(root.AddPart());
    plain.SetCharset("utf-8");
    plain.SetBody(text);
    VMimePart& rich = root.GetPart(root.AddPart());
    rich.SetContentType("text/html");
    rich.SetCharset("utf-8");
    rich.SetBody(html);
    if (attachment)
        rich.SetFileName(u"Zeitblatt M\u00e4rz.html");
    return message;
}

void ComposeAndWrite(benchmark::State& state) {
    const bool attachment = state.range(0) != 0;
    const std::string text = NoticeText();
    const NarrowString textBody(text.c_str());
    const NarrowString htmlBody(NoticeHtml(text).c_str());
    VMimeTextSink sink;
    size_t bytes = 0;
    for (auto _ : state) {
        for (int i = 0; i < kMessages; ++i) {
            VMimeMessagePtr message = Compose(textBody, htmlBody, attachment, i);
            sink.Clear();
            VMimeWriter(sink).WriteMessage(*message, "utf-8", "example.com");
            bytes += sink.GetText().GetLength();
        }
    }
    state.counters["messages/s"] = benchmark::Counter(
        static_cast<double>(state.iterations()) * kMessages, benchmark::Counter::kIsRate);
    state.SetBytesProcessed(static_cast<int64_t>(bytes));
}
BENCHMARK(ComposeAndWrite)
    ->ArgName("attachment")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace
