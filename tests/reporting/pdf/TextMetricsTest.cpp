#include "reporting/pdf/VTextMetrics.h"

#include <gtest/gtest.h>

using Vantrel::String;

namespace {

struct Wrapped {
    std::vector<std::u16string> texts;
    std::vector<int> xs;
    int widestLine = 0;
    int widestWord = 0;
};

Wrapped Wrap(const String& text, int width, int alignment = 0) {
    VTextMetrics metrics;
    VTextLineList lines;
    Wrapped result;
    metrics.WrapText(text, width, alignment, 400, 10, lines, result.widestLine, result.widestWord);
    for (const auto& line : lines) {
        result.texts.emplace_back(line->text.GetText(), line->text.GetLength());
        result.xs.push_back(line->x);
    }
    return result;
}

int Width(const String& text, int size = 10, int weight = 400) {
    VTextMetrics metrics;
    metrics.SetFont(size, weight);
    return metrics.GetWidth(text);
}

} // namespace

// Helvetica's published advance widths, in twips at the size: 20 x size x width / 1000.
TEST(TextMetrics, WidthsAreHelveticas) {
    EXPECT_EQ(Width(u"A"), 133);              // 667
    EXPECT_EQ(Width(u"A", 10, 700), 144);     // 722 in the bold face
    EXPECT_EQ(Width(u"iiii", 12), 213);       // 4 x 222
    EXPECT_EQ(Width(u"\u20ac"), Width(u"5")); // the euro sign is a figure's width
    EXPECT_EQ(Width(u"\u4e2d"), Width(u"?")); // outside the code page: set as "?"
    EXPECT_EQ(Width(u""), 0);
    VTextMetrics metrics;
    metrics.SetFont(10, 400);
    EXPECT_GT(metrics.Measure(u"x").height, 200); // a line is taller than the size
}

TEST(TextMetrics, WrapTable) {
    const int word = Width(u"Expense");
    const int space = Width(u" ");
    struct Case {
        const char16_t* text;
        int width;
        std::vector<std::u16string> lines;
    } cases[] = {
        {u"", 1000, {u""}},
        {u"Expense", 5000, {u"Expense"}},
        {u"Expense Expense", word + space + word + 1, {u"Expense Expense"}},
        // Exactly the width is too wide: the test is "at least".
        {u"Expense Expense", word + space + word, {u"Expense", u"Expense"}},
        {u"Expense Expense", word + 10, {u"Expense", u"Expense"}},
        // A word wider than the width is not split.
        {u"Expense", 10, {u"Expense"}},
        {u"Expense Expense", 10, {u"Expense", u"Expense"}},
        // "@" stays in the text, in front of the word after it.
        {u"Expense@Expense", word + 10, {u"Expense", u"@Expense"}},
        {u"Expense@Expense", 5000, {u"Expense@Expense"}},
        // Carriage returns break; several give one break; leading delimiters give nothing.
        {u"Expense\rExpense", 5000, {u"Expense", u"Expense"}},
        {u"Expense\r\r\rExpense", 5000, {u"Expense", u"Expense"}},
        {u"  Expense  ", 5000, {u"Expense"}},
    };
    for (const Case& c : cases) {
        const Wrapped wrapped = Wrap(c.text, c.width);
        EXPECT_EQ(wrapped.texts, c.lines) << String(c.text).GetLength() << " in " << c.width;
    }
}

TEST(TextMetrics, WrapMeasuresAndAligns) {
    const int word = Width(u"Expense");
    const Wrapped left = Wrap(u"Expense Expense", word + 10);
    EXPECT_EQ(left.xs, (std::vector<int>{0, 0}));
    EXPECT_EQ(left.widestLine, word);
    EXPECT_EQ(left.widestWord, word);
    const Wrapped joined = Wrap(u"Expense@Expense", word + 10);
    EXPECT_EQ(joined.widestWord, Width(u"@Expense"));
    EXPECT_EQ(Wrap(u"Expense", 2000, 2).xs, (std::vector<int>{(2000 - word) / 20}));
    EXPECT_EQ(Wrap(u"Expense", 2000, 1).xs, (std::vector<int>{(2000 - word) / 2 / 20}));
    EXPECT_EQ(Wrap(u"", 2000).widestLine, 0);
}
