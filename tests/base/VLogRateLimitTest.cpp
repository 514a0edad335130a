#include "base/VLogRateLimit.h"

#include <gtest/gtest.h>

using namespace std::chrono_literals;
using Clock = VLogRateLimit::Clock;

TEST(VLogRateLimit, OneLinePerIntervalCarriesTheCountOfTheLinesHeldBack) {
    VLogRateLimit limit(10s);
    Clock::time_point start = Clock::now();
    unsigned long held = 99;
    ASSERT_TRUE(limit.Occur(start, held));
    EXPECT_EQ(held, 0u);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_FALSE(limit.Occur(start + i * 1s, held));
        EXPECT_EQ(held, 0u);
    }
    // Not yet due: nothing to flush.
    EXPECT_FALSE(limit.Flush(start + 9s, held));
    // The next occurrence after the interval is written with the five held back.
    ASSERT_TRUE(limit.Occur(start + 10s, held));
    EXPECT_EQ(held, 5u);
    EXPECT_FALSE(limit.Occur(start + 11s, held));
}

TEST(VLogRateLimit, FlushReportsWhatWasHeldBackOnceTheIntervalHasPassed) {
    VLogRateLimit limit(10s);
    Clock::time_point start = Clock::now();
    unsigned long held = 0;
    EXPECT_FALSE(limit.Flush(start, held)); // nothing ever happened
    ASSERT_TRUE(limit.Occur(start, held));
    EXPECT_FALSE(limit.Flush(start + 20s, held)); // nothing held back
    ASSERT_TRUE(limit.Occur(start + 25s, held));
    EXPECT_FALSE(limit.Occur(start + 26s, held));
    EXPECT_FALSE(limit.Occur(start + 27s, held));
    EXPECT_FALSE(limit.Flush(start + 30s, held));
    ASSERT_TRUE(limit.Flush(start + 35s, held));
    EXPECT_EQ(held, 2u);
    // The flush counts as a written line: the next occurrence waits a whole interval again.
    EXPECT_FALSE(limit.Occur(start + 40s, held));
    EXPECT_FALSE(limit.Flush(start + 40s, held));
}

namespace {

Vantrel::String Text(const char16_t* text) {
    return Vantrel::String(text);
}

} // namespace

// The same failure met by a thousand requests: one line, with its tag, and one count; the
// requests held back learn the tag of the line that was written.
TEST(VLogRepeatLimit, ATextRepeatedWithinTheIntervalIsWrittenOnceAndCounted) {
    VLogRepeatLimit limit(10s);
    const Clock::time_point start = Clock::now();
    const Vantrel::String failure = Text(u"* Exception 150 [database or disk is full (13)]");
    unsigned long held = 99;
    VLogRepeatLimit::Repeat pushedOut;
    Vantrel::String tag = Text(u"A00001");
    ASSERT_TRUE(limit.Occur(failure, tag, held, pushedOut, start));
    EXPECT_EQ(held, 0u);
    int written = 1;
    for (int i = 1; i < 1000; ++i) {
        Vantrel::String mine = Text(u"B00002");
        if (limit.Occur(failure, mine, held, pushedOut, start + i * 5ms))
            ++written;
        EXPECT_EQ(Vantrel::WideToUtf8(mine), Vantrel::WideToUtf8(Text(u"A00001")));
    }
    EXPECT_EQ(written, 1);
    EXPECT_TRUE(limit.Flush(start + 9s).empty());
    const std::vector<VLogRepeatLimit::Repeat> due = limit.Flush(start + 10s);
    ASSERT_EQ(due.size(), 1u);
    EXPECT_EQ(due[0].held, 999u);
    EXPECT_EQ(Vantrel::WideToUtf8(due[0].tag), Vantrel::WideToUtf8(Text(u"A00001")));
    EXPECT_EQ(Vantrel::WideToUtf8(due[0].text), Vantrel::WideToUtf8(failure));
    // The flush counts as written: the next occurrence waits a whole interval again, and the
    // one after it is written with the count of those in between.
    tag = Text(u"C00003");
    EXPECT_FALSE(limit.Occur(failure, tag, held, pushedOut, start + 11s));
    tag = Text(u"D00004");
    ASSERT_TRUE(limit.Occur(failure, tag, held, pushedOut, start + 20s));
    EXPECT_EQ(held, 1u);
}

TEST(VLogRepeatLimit, EachTextHasItsOwnLimit) {
    VLogRepeatLimit limit(10s);
    const Clock::time_point start = Clock::now();
    unsigned long held = 0;
    VLogRepeatLimit::Repeat pushedOut;
    Vantrel::String tag;
    EXPECT_TRUE(limit.Occur(Text(u"one"), tag, held, pushedOut, start));
    EXPECT_TRUE(limit.Occur(Text(u"two"), tag, held, pushedOut, start));
    EXPECT_FALSE(limit.Occur(Text(u"one"), tag, held, pushedOut, start + 1s));
    EXPECT_FALSE(limit.Occur(Text(u"two"), tag, held, pushedOut, start + 1s));
    EXPECT_FALSE(limit.Occur(Text(u"two"), tag, held, pushedOut, start + 2s));
    std::vector<VLogRepeatLimit::Repeat> due = limit.Flush(start + 10s);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].held + due[1].held, 3u);
    // Texts with nothing held back are forgotten once their interval has passed.
    EXPECT_EQ(limit.GetCount(), 2u);
    EXPECT_TRUE(limit.Flush(start + 20s).empty());
    EXPECT_EQ(limit.GetCount(), 0u);
}

// Memory stays bounded whatever comes: a new text beyond the capacity takes the place of the
// one seen least recently, whose held-back count is handed out then; long texts are followed by
// their start.
TEST(VLogRepeatLimit, FollowsAtMostItsCapacityOfTexts) {
    VLogRepeatLimit limit(10s, 4);
    const Clock::time_point start = Clock::now();
    unsigned long held = 0;
    VLogRepeatLimit::Repeat pushedOut;
    Vantrel::String tag = Text(u"first");
    ASSERT_TRUE(limit.Occur(Text(u"text 0"), tag, held, pushedOut, start));
    EXPECT_FALSE(limit.Occur(Text(u"text 0"), tag, held, pushedOut, start));
    unsigned long handedOut = 0;
    for (int i = 1; i < 1000; ++i) {
        Vantrel::String text;
        text.Printf(u"text %d", i);
        EXPECT_TRUE(limit.Occur(text, tag, held, pushedOut, start + 1ms * i));
        handedOut += pushedOut.held;
        if (pushedOut.held != 0) {
            EXPECT_EQ(Vantrel::WideToUtf8(pushedOut.text), Vantrel::WideToUtf8(Text(u"text 0")));
        }
        EXPECT_LE(limit.GetCount(), 4u);
    }
    EXPECT_EQ(handedOut, 1u);

    const std::u16string start1024(VLogRepeatLimit::kMaxTextLength, u'x');
    ASSERT_TRUE(
        limit.Occur(Vantrel::String((start1024 + u"a").c_str()), tag, held, pushedOut, start + 2s));
    EXPECT_FALSE(
        limit.Occur(Vantrel::String((start1024 + u"b").c_str()), tag, held, pushedOut, start + 2s));
}
