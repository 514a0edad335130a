// The chart font: the program's glyph strip loads, texts measure, wrap and draw as laid out,
// and images the loader cannot read are refused.
#include "pages/charts/VChartFont.h"
#include "pages/charts/VGifCanvas.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using Vantrel::String;

extern const uint8_t kChartFontImage[];
extern const size_t kChartFontImageSize;

namespace {

using Pixels = std::set<std::pair<int, int>>;

Pixels Drawn(int width, int height, void (*draw)(VGifCanvas&)) {
    VGifCanvas canvas(width, height);
    canvas.SetColor(0xFFFFFF);
    canvas.FillRect(0, 0, width - 1, height - 1);
    canvas.SetColor(0x000000);
    draw(canvas);
    Pixels pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.GetPixel(x, y) == 0x000000)
                pixels.insert({x, y});
    return pixels;
}

} // namespace

TEST(ChartFont, MeasuresTexts) {
    const VBitmapFont& font = GetChartFont();
    EXPECT_EQ(font.GetCellHeight(), 13);
    const struct {
        const char16_t* text;
        int width;
    } cases[] = {
        {u"A", 8},
        {u"AB", 15},
        {u"1", 6},
        {u" ", 4},
        {u"0123456789", 60},
        {u"", 0},
        {u"\t", 0},
        {u"\x7f", 0},
        // In the code page above 0x7F: no glyph, no width; outside it: a question mark.
        {u"\u00e9", 0},
        {u"\u20ac", 0},
        {u"\u4e2d", 0},
        {u"\U0001F600", 0},
        {u"A\nAB", 8},
    };
    const int question = font.LineWidth(String(u"?"));
    EXPECT_GT(question, 1);
    for (const auto& test : cases) {
        SCOPED_TRACE(
            std::string(test.text, test.text + std::char_traits<char16_t>::length(test.text)));
        const String text(test.text);
        const bool unknown = test.text[0] == u'\u4e2d' || test.text[0] == 0xD83D;
        EXPECT_EQ(font.LineWidth(text), unknown ? question : test.width);
    }
    EXPECT_EQ(font.MaxLineWidth(String(u"A\nAB\nB")), 15);
    EXPECT_EQ(font.TextHeight(String(u"")), 13);
    EXPECT_EQ(font.TextHeight(String(u"a\nb")), 26);
}

TEST(ChartFont, WrapsAtSpacesAndHyphens) {
    const VBitmapFont& font = GetChartFont();
    const struct {
        const char16_t* text;
        int width;
        const char16_t* wrapped;
    } cases[] = {
        {u"aaa bbb", 20, u"aaa\nbbb"},
        {u"aaa bbb", 100, u"aaa bbb"},
        {u"aaa-bbb", 20, u"aaa\nbbb"},
        // A word longer than the width stays whole on its line.
        {u"aaaaaaaaaaaa b", 20, u"aaaaaaaaaaaa\nb"},
        // The text after an earlier candidate is measured again on the next line.
        {u"a b c d e f g h", 20, u"a b\nc d\ne f\ng h"},
        // A line break starts the count again.
        {u"aaa\nbbb ccc", 40, u"aaa\nbbb ccc"},
    };
    for (const auto& test : cases) {
        String text(test.text);
        font.WrapText(text, test.width);
        EXPECT_EQ(std::string(Vantrel::WideToUtf8(text).GetText()),
                  std::string(Vantrel::WideToUtf8(String(test.wrapped)).GetText()))
            << "width " << test.width;
    }
}

TEST(ChartFont, AlignmentPlacesEveryLine) {
    const VBitmapFont& font = GetChartFont();
    ASSERT_EQ(font.LineWidth(String(u"AB")), 15);
    // Centred at 50, 15 wide: starts at 43; right-aligned at 58 likewise.
    static const VBitmapFont* f = &font;
    const Pixels left =
        Drawn(80, 40, [](VGifCanvas& c) { f->DrawText(c, String(u"AB\nAB"), 43, 2, ALIGN_LEFT); });
    const Pixels centred = Drawn(
        80, 40, [](VGifCanvas& c) { f->DrawText(c, String(u"AB\nAB"), 50, 2, ALIGN_CENTRE); });
    const Pixels right =
        Drawn(80, 40, [](VGifCanvas& c) { f->DrawText(c, String(u"AB\nAB"), 58, 2, ALIGN_RIGHT); });
    EXPECT_FALSE(left.empty());
    EXPECT_EQ(left, centred);
    EXPECT_EQ(left, right);
    // The second line is one cell lower; the glyph's top drawn row lands on y and its bottom on
    // y + 11.
    int top = 99, bottom = -1;
    for (const auto& [x, y] : left) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
    }
    EXPECT_GE(top, 2);
    EXPECT_LE(bottom, 2 + 13 + 11);
    EXPECT_TRUE(left.count({43, 2 + 8}) && left.count({43, 2 + 13 + 8})) << "A's left foot";
}

TEST(ChartFont, VerticalTextIsTheHorizontalTurnedAQuarter) {
    static const VBitmapFont* f = &GetChartFont();
    const Pixels flat =
        Drawn(60, 20, [](VGifCanvas& c) { f->DrawText(c, String(u"Hours"), 0, 0, ALIGN_LEFT); });
    const Pixels upright = Drawn(
        20, 60, [](VGifCanvas& c) { f->DrawTextVertical(c, String(u"Hours"), 0, 50, ALIGN_LEFT); });
    Pixels turned;
    for (const auto& [x, y] : flat)
        turned.insert({y, 50 - x});
    EXPECT_FALSE(flat.empty());
    EXPECT_EQ(upright, turned);
}

TEST(ChartFont, RefusesImagesItCannotRead) {
    std::vector<uint8_t> image(kChartFontImage, kChartFontImage + kChartFontImageSize);
    VBitmapFont good(image.data(), image.size());
    EXPECT_EQ(good.LineWidth(String(u"W")), GetChartFont().LineWidth(String(u"W")));

    std::vector<uint8_t> deep = image;
    deep[16] = 16;
    std::vector<uint8_t> descriptor = image;
    descriptor[17] = 0;
    std::vector<uint8_t> shorter(image.begin(), image.begin() + 18 + 613);
    std::vector<uint8_t> header(image.begin(), image.begin() + 18);
    for (const std::vector<uint8_t>* refused : {&deep, &descriptor, &shorter, &header}) {
        VBitmapFont font(refused->data(), refused->size());
        EXPECT_FALSE(font.Load(refused->data(), refused->size()));
        EXPECT_EQ(font.LineWidth(String(u"AB")), 0);
        EXPECT_EQ(font.GetCellHeight(), 0);
    }
}
