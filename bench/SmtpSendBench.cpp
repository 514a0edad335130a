// The SMTP client sending to a real SMTP server over loopback (Debian's aiosmtpd, which stores
// every message in a Maildir): 1,000 messages of about 2 KiB, one connection each, as the
// mailer sends them. Reports messages per second; the server's own speed bounds the figure.
#include "email/SmtpPeerProcess.h"
#include "email/VSMTPClient.h"

#include <benchmark/benchmark.h>

#include <string>

using Vantrel::Email::Testing::SmtpPeerProcess;

namespace {

constexpr int kMessages = 1000;

VMimeMessagePtr Notice(int number) {
    VMimeMessagePtr message = NewMimeMessage();
    message->SetSubject(Vantrel::FormatString(u"Timesheet reminder %d for J\u00fcrgen", number));
    message->SetFrom(VMailAddress(u"Time and expenses", "time@example.com"));
    message->To().Add(VMailAddress(u"J\u00fcrgen M\u00fcller", "juergen@example.com"));
    message->CC().Add(VMailAddress(u"Team lead", "lead@example.com"));
    VMimePart& root = message->GetRootPart();
    root.SetCharset("utf-8");
    std::string body;
    while (body.size() < 2048)
        body += "Your timesheet for the week of 1 July is not submitted yet. Bitte einreichen.\r\n";
    root.SetBody(Vantrel::NarrowString(std::string_view(body)));
    return message;
}

void SendToAiosmtpd(benchmark::State& state) {
    SmtpPeerProcess peer;
    VSMTPClient client(u"127.0.0.1", peer.Port(), "utf-8");
    client.SetTimeout(30000);
    std::vector<VMimeMessagePtr> messages;
    for (int i = 0; i < kMessages; ++i)
        messages.push_back(Notice(i));
    for (auto _ : state) {
        for (const VMimeMessagePtr& message : messages)
            client.Send(message);
        state.PauseTiming();
        if (peer.Messages().size() != static_cast<size_t>(kMessages))
            state.SkipWithError("the server did not store every message");
        peer.RemoveMessages();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMessages);
    state.counters["messages_per_second"] = benchmark::Counter(
        static_cast<double>(state.iterations() * kMessages), benchmark::Counter::kIsRate);
}
BENCHMARK(SendToAiosmtpd)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace
