// The palette canvas and its GIF writer: the files decode with an independent decoder to the
// pixels drawn, the code stream restarts its table where the format needs it, and the drawing
// primitives set the pixels they should.
#include "GifTestSupport.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

using namespace charts_test;

namespace {

// Draws every pixel in one of `colours` colours chosen by a fixed random sequence.
void DrawNoise(VGifCanvas& canvas, int colours, unsigned seed) {
    std::mt19937 random(seed);
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x) {
            canvas.SetColor(uint32_t(random() % colours) * 0x010203u);
            canvas.SetPixel(x, y);
        }
}

void ExpectSamePixels(const VGifCanvas& canvas, const DecodedGif& decoded) {
    ASSERT_TRUE(decoded.ok) << decoded.error;
    ASSERT_EQ(decoded.width, canvas.GetWidth());
    ASSERT_EQ(decoded.height, canvas.GetHeight());
    int wrong = 0;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            if (decoded.Colour(x, y) != canvas.GetPixel(x, y) && ++wrong < 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex
                              << decoded.Colour(x, y) << " for " << canvas.GetPixel(x, y);
    EXPECT_EQ(wrong, 0);
}

} // namespace

TEST(GifCanvas, RoundTripsThroughAnIndependentDecoder) {
    struct Case {
        const char* name;
        int width, height;
        void (*draw)(VGifCanvas&);
    };
    const Case cases[] = {
        {"one pixel", 1, 1,
         [](VGifCanvas& c) {
             c.SetColor(0x123456);
             c.SetPixel(0, 0);
         }},
        {"transparent only", 7, 3, [](VGifCanvas& c) { c.FillRect(0, 0, 6, 2); }},
        // Long runs of one colour: long strings, few codes.
        {"uniform", 640, 480,
         [](VGifCanvas& c) {
             c.SetColor(0xFFFFFF);
             c.FillRect(0, 0, 639, 479);
         }},
        // 256 colours at random: the code table fills and restarts many times.
        {"noise of 256 colours", 300, 200, [](VGifCanvas& c) { DrawNoise(c, 255, 1); }},
        // Few colours: strings grow and codes reach every width before a restart.
        {"noise of 3 colours", 257, 311, [](VGifCanvas& c) { DrawNoise(c, 3, 2); }},
        {"shapes", 120, 90,
         [](VGifCanvas& c) {
             c.FillRect(0, 0, 119, 89);
             c.SetColor(0xFF0000);
             c.FillWedge(60, 45, 40, 0.75, 1.1);
             c.SetColor(0x000000);
             c.Wedge(60, 45, 40, 0.75, 1.1);
             c.SetColor(0x00FF00);
             c.Line(0, 89, 119, 0);
             c.Circle(20, 20, 15);
         }},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        VGifCanvas canvas(test.width, test.height);
        test.draw(canvas);
        ASSERT_TRUE(canvas.EncodeGif());
        const DecodedGif decoded = DecodeWithPillow(canvas.GetOutput());
        ExpectSamePixels(canvas, decoded);
        EXPECT_EQ(decoded.transparent, 0);
    }
}

TEST(GifCanvas, CodeStreamOfOnePixel) {
    VGifCanvas canvas(1, 1);
    canvas.SetColor(0x000000);
    canvas.SetPixel(0, 0);
    ASSERT_TRUE(canvas.EncodeGif());
    const VBitWriter& file = canvas.GetOutput();
    const uint8_t* bytes = file.GetBytes();
    // Clear code, index 1, end code: 27 bits in one sub-block of 4 bytes, then the terminator
    // and the trailer end the file.
    const size_t data = 13 + 768 + 8 + 10 + 1;
    EXPECT_EQ(bytes[data], 4);
    EXPECT_EQ(file.GetLength(), data + 1 + 4 + 2);
    EXPECT_EQ(bytes[file.GetLength() - 2], 0);
    EXPECT_EQ(bytes[file.GetLength() - 1], 0x3B);
    const std::vector<LzwCode> codes = ReadLzwCodes(file);
    ASSERT_EQ(codes.size(), 3u);
    EXPECT_EQ(codes[0].code, 256);
    EXPECT_EQ(codes[1].code, 1);
    EXPECT_EQ(codes[2].code, 257);
}

TEST(GifCanvas, TableFullWritesTheClearCodeAndStartsAgainAtNineBits) {
    VGifCanvas canvas(200, 100);
    DrawNoise(canvas, 200, 3);
    ASSERT_TRUE(canvas.EncodeGif());
    const std::vector<LzwCode> codes = ReadLzwCodes(canvas.GetOutput());
    ASSERT_GE(codes.size(), 2u);
    EXPECT_EQ(codes.front().code, 256);
    EXPECT_EQ(codes.back().code, 257);
    // Counting the strings defined: the code that defines 4095 is followed at once by a clear
    // code of 12 bits, and the next codes are 9 bits wide again.
    int clears = 0;
    int defined = 257;
    for (size_t i = 1; i + 1 < codes.size(); ++i) {
        if (codes[i].code == 256) {
            ++clears;
            EXPECT_EQ(codes[i].width, 12);
            EXPECT_EQ(defined, 4095) << "clear code after code " << i;
            EXPECT_EQ(codes[i + 1].width, 9);
            defined = 257;
            continue;
        }
        EXPECT_LT(codes[i].code, 4096);
        ++defined; // the encoder defines one string after each code it writes
    }
    EXPECT_GE(clears, 2);
    ExpectSamePixels(canvas, DecodeWithPillow(canvas.GetOutput()));
}

TEST(GifCanvas, TransparentColourAndColourTable) {
    VGifCanvas canvas(4, 4);
    // Any value with the top byte 0xFF is the transparent colour.
    canvas.SetColor(0xFF123456);
    canvas.FillRect(0, 0, 3, 3);
    canvas.SetColor(0xFF000000);
    canvas.SetPixel(1, 1);
    EXPECT_EQ(canvas.GetPalette().size(), 1u);
    EXPECT_EQ(canvas.GetPixel(2, 2), kTransparentColour);
    ASSERT_TRUE(canvas.EncodeGif());
    const DecodedGif decoded = DecodeWithPillow(canvas.GetOutput());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(decoded.transparent, 0);
    EXPECT_EQ(decoded.palette[0], 255);
    EXPECT_EQ(decoded.palette[1], 255);
    EXPECT_EQ(decoded.palette[2], 255);
    EXPECT_EQ(std::set<uint8_t>(decoded.palette.begin() + 3, decoded.palette.end()),
              std::set<uint8_t>{0});
}

TEST(GifCanvas, EncodingFailsAndWritesNothing) {
    struct Case {
        const char* name;
        int width, height;
        void (*draw)(VGifCanvas&);
    };
    const Case cases[] = {
        // Pixel 0 was never registered: nothing drew in black.
        {"undrawn pixel", 1, 1, [](VGifCanvas&) {}},
        {"257 colours", 2, 2,
         [](VGifCanvas& c) {
             c.FillRect(0, 0, 1, 1);
             for (uint32_t colour = 0; colour < 256; ++colour)
                 c.SetColor(colour);
         }},
        {"no pixels", 0, 5, [](VGifCanvas&) {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        VGifCanvas canvas(test.width, test.height);
        test.draw(canvas);
        EXPECT_FALSE(canvas.EncodeGif());
        EXPECT_EQ(canvas.GetOutput().GetLength(), 0u);
    }
}

TEST(GifCanvas, SecondEncodingAppendsASecondFile) {
    VGifCanvas canvas(3, 2);
    canvas.FillRect(0, 0, 2, 1);
    ASSERT_TRUE(canvas.EncodeGif());
    const size_t one = canvas.GetOutput().GetLength();
    ASSERT_TRUE(canvas.EncodeGif());
    EXPECT_EQ(canvas.GetOutput().GetLength(), 2 * one);
    canvas.ClearOutput();
    EXPECT_EQ(canvas.GetOutput().GetLength(), 0u);
}

namespace {

std::set<std::pair<int, int>> SetPixels(const VGifCanvas& canvas) {
    std::set<std::pair<int, int>> set;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            if (canvas.GetPixel(x, y) == 0x000000)
                set.insert({x, y});
    return set;
}

VGifCanvas Blank(int width, int height) {
    VGifCanvas canvas(width, height);
    canvas.SetColor(0xFFFFFF);
    canvas.FillRect(0, 0, width - 1, height - 1);
    canvas.SetColor(0x000000);
    return canvas;
}

} // namespace

TEST(GifCanvas, LinesAndRectangles) {
    VGifCanvas forward = Blank(8, 8), backward = Blank(8, 8);
    forward.Line(5, 5, 0, 7);
    backward.Line(0, 7, 5, 5);
    EXPECT_EQ(SetPixels(forward), SetPixels(backward));
    EXPECT_EQ(SetPixels(forward).size(), 6u); // both ends, one pixel per column

    // Outline with the corners given in any order, clipped at the canvas edge.
    VGifCanvas rect = Blank(6, 6);
    rect.Rect(4, 4, 1, 1);
    EXPECT_EQ(SetPixels(rect).size(), 12u);
    VGifCanvas clipped = Blank(6, 6);
    clipped.FillRect(-3, 4, 2, 40);
    EXPECT_EQ(SetPixels(clipped).size(), 6u);
    clipped.FillRect(10, 10, 20, 20);
    EXPECT_EQ(SetPixels(clipped).size(), 6u);
}

TEST(GifCanvas, SectorsTurnClockwiseFromTheRight) {
    // A quarter from 0 fills the lower right quarter (y grows downwards).
    VGifCanvas quarter = Blank(41, 41);
    quarter.FillWedge(20, 20, 18, 0, 0.25);
    EXPECT_EQ(quarter.GetPixel(28, 28), 0x000000u);
    EXPECT_EQ(quarter.GetPixel(28, 12), 0xFFFFFFu);
    EXPECT_EQ(quarter.GetPixel(12, 28), 0xFFFFFFu);

    // A sector across the start of a turn covers both sides of the +x axis but not the left.
    VGifCanvas across = Blank(41, 41);
    across.FillWedge(20, 20, 18, 0.9, 1.2);
    EXPECT_EQ(across.GetPixel(32, 17), 0x000000u);
    EXPECT_EQ(across.GetPixel(32, 23), 0x000000u);
    EXPECT_EQ(across.GetPixel(8, 20), 0xFFFFFFu);

    // Whole turns of the angles play no part.
    VGifCanvas turned = Blank(41, 41), plain = Blank(41, 41);
    turned.FillWedge(20, 20, 18, 2.25, 2.5);
    plain.FillWedge(20, 20, 18, 0.25, 0.5);
    EXPECT_EQ(SetPixels(turned), SetPixels(plain));
    EXPECT_FALSE(SetPixels(plain).empty());

    // A full turn or more is the whole disc; radius 0 is the centre alone.
    VGifCanvas disc = Blank(41, 41), circle = Blank(41, 41);
    disc.FillWedge(20, 20, 10, 0.3, 1.3);
    circle.FillCircle(20, 20, 10);
    EXPECT_EQ(SetPixels(disc), SetPixels(circle));
    VGifCanvas dot = Blank(5, 5);
    dot.FillWedge(2, 2, 0, 0.1, 0.2);
    EXPECT_EQ(SetPixels(dot), (std::set<std::pair<int, int>>{{2, 2}}));
}
