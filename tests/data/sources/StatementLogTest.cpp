// The statement log of a pool entry over many statements: texts given back whole and in order
// across its chunks and the beginnings they share, in UTF-16 or in the UTF-8 a narrow driver is
// handed, and reusable after a clear.
#include "data/sources/VConnectionPool.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

using Vantrel::String;

namespace {

std::u16string Text(const String& s) {
    return std::u16string(s.GetText(), s.GetLength());
}

// The i-th write of a long transaction: lengths vary so that texts end at every place in a
// chunk, a few are longer than any chunk, and some carry characters beyond ASCII.
std::u16string Write(int i) {
    std::u16string text = u"INSERT INTO T (A) VALUES ('";
    text.append(static_cast<size_t>(i % 97) * 7, u'x');
    if (i % 5 == 0)
        text += u"Zo\u00eb \u20ac \U0001F600";
    if (i % 1000 == 999)
        text.append(70000, u'y');
    return text + u"')";
}

void Log(VPoolEntry& entry, const std::u16string& text, bool utf8) {
    if (utf8)
        entry.LogStatementUtf8(String(text));
    else
        entry.LogStatement(String(text));
}

class StatementLog : public testing::TestWithParam<bool> {};

// Every write stays, whole and in order, for the replay; SELECTs that follow them are dropped
// as the next one comes, at whatever place in a chunk they ended, and the last one stays.
TEST_P(StatementLog, KeepsEveryWriteAcrossChunksAndAfterAClear) {
    const bool utf8 = GetParam();
    VPoolEntry entry;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        std::vector<std::u16string> kept;
        for (int i = 0; i < 3000; ++i) {
            kept.push_back(Write(i + round));
            Log(entry, kept.back(), utf8);
        }
        for (int i = 0; i < 500; ++i)
            Log(entry, u"SELECT A FROM T WHERE A='" + Write(i).substr(20) + u"'", utf8);
        kept.push_back(u"SELECT A FROM T");
        Log(entry, kept.back(), utf8);
        EXPECT_TRUE(entry.ReplayIsSafe());
        ASSERT_EQ(entry.GetLogCount(), kept.size());
        for (unsigned int i = 0; i < kept.size(); ++i)
            ASSERT_EQ(Text(entry.GetLogged(i)), kept[i]) << i;
        entry.ClearLog();
        EXPECT_EQ(entry.GetLogCount(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, StatementLog, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "Utf8" : "Utf16";
                         });

// What a narrow driver is handed: the UTF-8 form up to the first null character, with a lone
// surrogate made U+FFFD, whether the text repeats the beginning of an earlier one or not.
TEST(StatementLogUtf8, AnswersTheBytesTheDriverRuns) {
    VPoolEntry entry;
    const std::u16string texts[] = {
        u"INSERT INTO T (A, B, C, D) VALUES ('Zo\u00eb \U0001F600')",
        u"INSERT INTO T (A, B, C, D) VALUES ('Zo\u00eb \U0001F601')",
        std::u16string(u"INSERT INTO T (A, B, C, D) VALUES (1)\0 trailing", 47),
        u"INSERT INTO T (A, B, C, D) VALUES ('\xD800')",
        u"",
    };
    const std::string_view bytes[] = {
        "INSERT INTO T (A, B, C, D) VALUES ('Zo\xC3\xAB \xF0\x9F\x98\x80')",
        "INSERT INTO T (A, B, C, D) VALUES ('Zo\xC3\xAB \xF0\x9F\x98\x81')",
        "INSERT INTO T (A, B, C, D) VALUES (1)",
        "INSERT INTO T (A, B, C, D) VALUES ('\xEF\xBF\xBD')",
        "",
    };
    for (size_t i = 0; i < std::size(texts); ++i) {
        const String text(static_cast<unsigned int>(texts[i].size()), texts[i].data());
        EXPECT_EQ(entry.LogStatementUtf8(text), bytes[i]) << i;
    }
    EXPECT_EQ(Text(entry.GetLogged(1)), texts[1]);
    EXPECT_EQ(Text(entry.GetLogged(2)), u"INSERT INTO T (A, B, C, D) VALUES (1)");
    EXPECT_EQ(Text(entry.GetLogged(3)), u"INSERT INTO T (A, B, C, D) VALUES ('\uFFFD')");
}

} // namespace
