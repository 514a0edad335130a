// Chart drawing: the value axis scale, the colours each dashboard gives its bars, pies,
// nested bars and the pareto break line, and the charts that cannot be drawn.
#include "ChartTestRequest.h"
#include "GifTestSupport.h"
#include "base/VException.h"
#include "pages/charts/VChart.h"
#include "pages/charts/VChartFont.h"
#include "pages/charts/VChartRequest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <string>

using Vantrel::String;

namespace {

// Draws charts into an in-memory canvas and checks single pixels, pixel counts and the first
// matching row. The chart tests build a model with MakeChart or with AddGroup and AddValue, set
// its flags and then call Draw, which provides the canvas that the checks read. Expected positions
// are computed from font measures and margins written out in the tests, so a layout change has to
// be carried over here. The status image takes another path: a request is answered and the
// resulting GIF is decoded again.
VChart MakeChart(int dashboard,
                 std::initializer_list<std::pair<const char16_t*, std::vector<double>>> groups) {
    VChart chart;
    chart.dashboardType = dashboard;
    for (const auto& [name, values] : groups) {
        chart.AddGroup(String(name));
        // Values go to the group added last, so each AddGroup must come before its values. They
        // get no legend name here.
        for (double v : values)
            chart.AddValue(v);
    }
    return chart;
}

int CountPixels(const VGifCanvas& canvas, const std::function<bool(uint32_t)>& match) {
    int count = 0;
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            count += match(canvas.GetPixel(x, y)) ? 1 : 0;
    return count;
}

// A shade of the colour that DrawGradient gives: only the colour's own channels are lit.
bool RedShade(uint32_t c) {
    // The transparent colour is ruled out first because it is a marker, not a shade. 0x720000
    // matches; 0x400000 is too dark, and 0x720001 has some blue in it.
    return c != kTransparentColour && (c >> 16) > 0x40 && (c & 0xFFFF) == 0;
}
bool GreenShade(uint32_t c) {
    // The shift binds tighter than the mask, so this reads (c >> 8) & 0xFF, the green channel.
    return c != kTransparentColour && (c >> 8 & 0xFF) > 0x40 && (c & 0xFF00FF) == 0;
}

// The top row holding a pixel that matches.
int TopOf(const VGifCanvas& canvas, bool (*match)(uint32_t)) {
    // Rows are scanned from the top, so the first hit is the highest one. Without a hit the result
    // is -1, which callers must rule out before comparing positions.
    for (int y = 0; y < canvas.GetHeight(); ++y)
        for (int x = 0; x < canvas.GetWidth(); ++x)
            if (match(canvas.GetPixel(x, y)))
                return y;
    return -1;
}

} // namespace

TEST(ChartDraw, ValueAxisStepsAndLabels) {
    // The value axis stands right of the widest label (the top one) plus 13 pixels.
    const struct {
        // Each largest value is paired with the label expected at the top of the scale: 37 rounds
        // up to 50 and 1234 to 2500, while 10 already lies on a step and stays 10. The tiny 0.001
        // still gets a scale up to 0.05.
        double largest;
        const char16_t* top;
    } cases[] = {{37, u"50"}, {0.3, u"0.5"}, {1234, u"2500"}, {0.001, u"0.05"}, {10, u"10"}};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.largest);
        VChart chart =
            MakeChart(DASHBOARD_OTHER, {{u"a", {test.largest / 2}}, {u"b", {test.largest}}});
        chart.Draw(400, 300, CHART_BAR);
        const int axis = GetChartFont().MaxLineWidth(String(test.top)) + 13;
        // Black at the axis column and another colour one pixel to its left pin the axis to an
        // exact position. Row 150 is the middle of the 300 pixel high image.
        EXPECT_EQ(chart.canvas->GetPixel(axis, 150), 0x000000u);
        EXPECT_NE(chart.canvas->GetPixel(axis - 1, 150), 0x000000u);
        EXPECT_GT(CountPixels(*chart.canvas, [](uint32_t c) { return c == 0x999999; }), 0);
    }
    // Hidden grid lines: no axes, labels or grid; the scale tops at the largest value, so the
    // tallest bar reaches the top of the plot.
    VChart hidden = MakeChart(DASHBOARD_OTHER, {{u"a", {20}}, {u"b", {37}}});
    hidden.gridlinesShown = false;
    hidden.backgroundsShown = false;
    hidden.Draw(400, 300, CHART_BAR);
    EXPECT_EQ(CountPixels(*hidden.canvas, [](uint32_t c) { return c == 0x999999; }), 0);
    // The canvas height stands for "nothing found yet". It also ends the outer loop after a hit,
    // because the break below leaves only the inner one.
    int top = hidden.canvas->GetHeight();
    for (int y = 0; y < hidden.canvas->GetHeight() && top == hidden.canvas->GetHeight(); ++y)
        for (int x = 0; x < hidden.canvas->GetWidth(); ++x)
            if (hidden.canvas->GetPixel(x, y) == 0x000000u) {
                top = y;
                break;
            }
    EXPECT_EQ(top, 10) << "the outline of the tallest bar at the top of the plot";
}

TEST(ChartDraw, PieSlicesStartAtTwelveAndTurnClockwise) {
    // The total is 4, so the slices are a quarter, a quarter and a half, and their borders fall on
    // the vertical and horizontal through the centre.
    VChart chart = MakeChart(DASHBOARD_OTHER, {{u"", {1, 1, 2}}});
    chart.gridlinesShown = false;
    chart.Draw(400, 400, CHART_PIE);
    const VBitmapFont& font = GetChartFont();
    // Layout: the legend takes 7 + 13 pixels, the percent labels their room around the pie.
    const int w1 = font.MaxLineWidth(String(u"100.0%"));
    // The label width cancels out of the centre: cx = 10 + w1 + (356 - 2 * w1) / 2 = 188 and cy =
    // 23 + 354 / 2 = 200. Only the radius depends on the font.
    const int L = 10 + w1, T = 10 + 13;
    const int aw = 400 - 24 - 20 - 2 * w1, ah = 400 - 20 - 26;
    const int r = std::min(aw, ah) / 2, cx = L + aw / 2, cy = T + ah / 2;
    const VGifCanvas& canvas = *chart.canvas;
    // Rows count downwards, so cy - r / 2 lies above the centre. The probe is about 0.7 r away
    // from the centre, well inside its slice and clear of the borders.
    EXPECT_EQ(canvas.GetPixel(cx + r / 2, cy - r / 2), 0x0099FFu) << "first quarter: top right";
    EXPECT_EQ(canvas.GetPixel(cx + r / 2, cy + r / 2), 0x00FFFFu) << "second: bottom right";
    EXPECT_EQ(canvas.GetPixel(cx - r / 2, cy + r / 4), 0x9900FFu) << "the half on the left";
    EXPECT_EQ(canvas.GetPixel(cx - r / 2, cy - r / 4), 0x9900FFu);
    // Three pixels beyond the rim, to show that the pie ends at the computed radius.
    EXPECT_EQ(canvas.GetPixel(cx + r + 3, cy), kTransparentColour);

    // A total of 0 or a negative value gives no slices, and no failure.
    for (std::vector<double> values : {std::vector<double>{0, 0}, std::vector<double>{3, -1}}) {
        // The two inputs fail for different reasons: 0 + 0 has no total to share out, while 3 - 1
        // = 2 is a positive total that contains a negative part.
        VChart empty = MakeChart(DASHBOARD_OTHER, {});
        empty.AddGroup(String(u""));
        for (double v : values)
            empty.AddValue(v);
        // With no legend entries, a legend box cannot be mistaken for a slice of the first colour.
        empty.legendLabels.clear();
        empty.Draw(200, 200, CHART_PIE);
        EXPECT_EQ(CountPixels(*empty.canvas, [](uint32_t c) { return c == 0x0099FF; }), 0);
    }
}

TEST(ChartDraw, DashboardColours) {
    // Time sheet periods: below 100 % red, at 100 % green; names in blue.
    VChart period =
        MakeChart(DASHBOARD_TIMESHEET_PERIOD, {{u"Submitted", {5, 80}}, {u"Approved", {7, 100}}});
    // The second value of each group is the percentage that picks the colour: 80 gives the red bar
    // and 100 the green one. The thresholds only ask for a clearly visible area, not an exact bar
    // size.
    period.Draw(500, 350, CHART_BAR);
    EXPECT_GT(CountPixels(*period.canvas, RedShade), 100);
    EXPECT_GT(CountPixels(*period.canvas, GreenShade), 100);
    EXPECT_GT(CountPixels(*period.canvas, [](uint32_t c) { return c == 0x0000FF; }), 10);

    // Nested bars of the user's time sheet status: each group scaled to its larger value, the
    // actual bar coloured by its status (1 red, 3 green).
    VChart status =
        MakeChart(DASHBOARD_USER_TIMESHEET_STATUS, {{u"", {40, 20, 1}}, {u"", {10, 30, 3}}});
    status.Draw(400, 300, CHART_NESTED_BAR);
    // Each group has its own colour, so the top row of a colour is the top of that group's actual
    // bar.
    const int redTop = TopOf(*status.canvas, RedShade);
    const int greenTop = TopOf(*status.canvas, GreenShade);
    ASSERT_GT(redTop, 0);
    ASSERT_GT(greenTop, 0);
    // Layout: top margin 2, no label band; the names take one line.
    const int T = 2, H = 300 - 4 - 13;
    // The actual 30 is the larger value of its group, so its bar fills the whole height. In the
    // other group 20 of 40 gives half: H is 283, H / 2 is 141, and red starts at 2 + 141 + 1 =
    // 144. A scale shared by both groups would move these rows.
    EXPECT_EQ(greenTop, T + 1);
    EXPECT_EQ(redTop, T + H / 2 + 1);
}

TEST(ChartDraw, ParetoBreakLineWhereTheTotalPassesTheBreak) {
    auto breakColumns = [](bool set, int percent) {
        VChart chart =
            MakeChart(DASHBOARD_OTHER, {{u"a", {50}}, {u"b", {30}}, {u"c", {15}}, {u"d", {5}}});
        // The flag and the percentage are set separately, so the test can show that a percentage
        // alone draws no line.
        chart.hasParetoBreak = set;
        chart.paretoBreak = percent;
        chart.Draw(500, 350, CHART_PARETO);
        int columns = 0;
        for (int x = 0; x < 500; ++x) {
            int grey = 0;
            for (int y = 0; y < 350; ++y)
                grey += chart.canvas->GetPixel(x, y) == 0x666666 ? 1 : 0;
            // A column counts as part of the break line only if more than 200 of its 350 pixels
            // have the line's grey, so short grey marks are not counted.
            columns += grey > 200 ? 1 : 0;
        }
        return columns;
    };
    // The values add up to 100 and the running total goes 50, 80, 95, 100, so the break at 80 is
    // met within the chart. The line is three pixels wide.
    EXPECT_EQ(breakColumns(true, 80), 3);
    EXPECT_EQ(breakColumns(false, 80), 0);
    // The running total is already 50 at the first group, so a break at 0 has nothing below it to
    // cross from.
    EXPECT_EQ(breakColumns(true, 0), 0) << "the line never crosses the break";
}

TEST(ChartDraw, GradientShadesFromDarkToLight) {
    // Wider than the 20 columns the gradient covers. With the last argument true the shade changes
    // from column to column, with r counting down from 19 at x = 0 to 0 at x = 19.
    VGifCanvas canvas(30, 5);
    canvas.SetColor(0xFF0000);
    DrawGradient(canvas, 0, 0, 19, 4, true);
    // DrawGradient changes the colour while it shades and must put the caller's colour back.
    EXPECT_EQ(canvas.GetColor(), 0xFF0000u);
    // Integer arithmetic comes before the shift: 255 * 98 / 100 = 249, placed in the red channel.
    // The last line below gives 255 * 45 / 100 = 114.
    EXPECT_EQ(canvas.GetPixel(0, 2), 255u * 98 / 100 << 16);  // first line: r = 19
    EXPECT_EQ(canvas.GetPixel(4, 2), 255u * 100 / 100 << 16); // r = 15, the highlight
    EXPECT_EQ(canvas.GetPixel(19, 2), 255u * 45 / 100 << 16); // last line: r = 0
    canvas.SetColor(0x0099FF);
    DrawGradient(canvas, 0, 0, 19, 4, false);
    // Horizontal lines, the last at r = 0: blue is the strongest channel, green another.
    EXPECT_EQ(canvas.GetPixel(7, 4), uint32_t(0x99 * 5 / 100) << 8 | (0xFF * 45 / 100));
}

TEST(ChartDraw, MalformedChartsFail) {
    struct Case {
        const char* name;
        int dashboard;
        int type;
        std::vector<std::vector<double>> groups;
    };
    // A line needs the value at the same position in the group before. With {1} followed by {1,
    // 2}, the 2 has no predecessor. The other cases leave out values that the dashboard or the
    // chart type reads by position.
    const Case cases[] = {
        {"line without the previous group's value", DASHBOARD_OTHER, CHART_LINE, {{1}, {1, 2}}},
        {"pareto without an earlier group's value", DASHBOARD_OTHER, CHART_PARETO, {{1}, {1, 2}}},
        {"revenue group without values", DASHBOARD_REVENUE, CHART_BAR, {{10, 5}, {}}},
        {"nested bar with one value", DASHBOARD_OTHER, CHART_NESTED_BAR, {{10}}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        VChart chart;
        chart.dashboardType = test.dashboard;
        for (const auto& values : test.groups) {
            chart.AddGroup(String(u"g"));
            for (double v : values)
                chart.AddValue(v);
        }
        try {
            // Draw has to throw; coming back from it is the failure. ADD_FAILURE does not end the
            // test, so the remaining cases still run.
            chart.Draw(300, 200, test.type);
            ADD_FAILURE() << "drawn";
        } catch (const Vantrel::Exception& e) {
            // The type alone is not enough: the code must say that a position was out of range.
            EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
        }
    }
}

// Values that are not finite or lie far outside the plot are drawn within the canvas: every
// chart kind answers with an image of the canvas's size. A value that is not a number draws
// as 0.
TEST(ChartDraw, ValuesOutsideThePlotAreDrawnWithinTheCanvas) {
    const double nan = std::nan("");
    const double inf = std::numeric_limits<double>::infinity();
    // Too large for a double, so strtod returns infinity. This is how such a value would arise
    // from text, whereas inf above is set directly.
    const double parsed = std::strtod("1e309", nullptr);
    const struct {
        const char* name;
        double value;
    } values[] = {
        {"nan", nan},       {"inf", inf},        {"-inf", -inf},
        {"1e309", parsed},  {"-1e309", -parsed}, {"-5", -5},
        {"-1e300", -1e300}, {"huge", 1e300},     {"max", std::numeric_limits<double>::max()}};
    const int types[] = {CHART_BAR, CHART_LINE, CHART_PARETO, CHART_NESTED_BAR, CHART_PIE};
    const int dashboards[] = {DASHBOARD_OTHER, DASHBOARD_REVENUE, DASHBOARD_USER_TIMESHEET_STATUS,
                              DASHBOARD_UTILIZATION_HISTORY};
    for (const auto& value : values) {
        for (int type : types) {
            for (int dashboard : dashboards) {
                SCOPED_TRACE(std::string(value.name) + " type " + std::to_string(type) +
                             " dashboard " + std::to_string(dashboard));
                // The odd value takes a different position in each group: second, first and third.
                // On the time sheet status dashboard it is thus in turn the actual value, the
                // target and the status.
                VChart chart = MakeChart(dashboard, {{u"a", {2, value.value, 1, 3}},
                                                     {u"b", {value.value, 4, 2, 1}},
                                                     {u"c", {1, 1, value.value, 2}}});
                chart.Draw(400, 300, type);
                // Fatal on purpose, since the next lines dereference the canvas.
                ASSERT_TRUE(chart.canvas);
                EXPECT_EQ(400, chart.canvas->GetWidth());
                EXPECT_EQ(300, chart.canvas->GetHeight());
                EXPECT_TRUE(chart.canvas->EncodeGif());
            }
        }
    }
    for (int type : types) {
        // Comparing the whole image with one that has 0 in the same places also covers scale and
        // labels, which a NaN could spoil without leaving the canvas.
        VChart withNan = MakeChart(DASHBOARD_OTHER, {{u"a", {2, nan}}, {u"b", {nan, 4}}});
        VChart withZero = MakeChart(DASHBOARD_OTHER, {{u"a", {2, 0}}, {u"b", {0, 4}}});
        withNan.Draw(300, 200, type);
        withZero.Draw(300, 200, type);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 300; ++x)
                ASSERT_EQ(withZero.canvas->GetPixel(x, y), withNan.canvas->GetPixel(x, y))
                    << "type " << type << " at " << x << "," << y;
    }
}

// The legend draws a box for each named value only: a utilisation chart whose status and
// on-target values have no name draws the image of one that lists only the named values.
TEST(ChartDraw, UnnamedValuesDrawNoLegendBox) {
    const auto draw = [](bool unnamedListed) {
        VChart chart;
        chart.dashboardType = DASHBOARD_UTILIZATION_HISTORY;
        for (const char16_t* month : {u"Jan", u"Feb"}) {
            chart.AddGroup(String(month));
            chart.AddValue(120, String(u"Target"));
            chart.AddValue(100, String(u"Accrued"));
            // A value without a name still adds an empty entry to the legend list, which keeps
            // entries and value positions in step.
            chart.AddValue(2);
            chart.AddValue(110);
        }
        // Cutting the list to its two named entries gives the reference image; the values in the
        // groups stay the same.
        if (!unnamedListed)
            chart.legendLabels.resize(2);
        // A non-fatal check is required here: the ASSERT macros return without a value, which a
        // function returning a vector does not allow.
        EXPECT_EQ(chart.legendLabels.size(), unnamedListed ? 4u : 2u);
        chart.Draw(400, 250, CHART_BAR);
        std::vector<uint32_t> pixels;
        for (int y = 0; y < chart.canvas->GetHeight(); ++y)
            for (int x = 0; x < chart.canvas->GetWidth(); ++x)
                pixels.push_back(chart.canvas->GetPixel(x, y));
        return pixels;
    };
    const std::vector<uint32_t> named = draw(false);
    // Two empty images would compare equal, so the reference must hold pixels.
    ASSERT_FALSE(named.empty());
    EXPECT_TRUE(draw(true) == named);
}

TEST(ChartDraw, ChartModel) {
    VChart chart;
    chart.AddValue(1); // no group yet: nothing happens
    EXPECT_TRUE(chart.groups.empty());
    chart.AddGroup(String(u"first"));
    chart.AddValue(1, String(u"Hours"));
    chart.AddValue(2);
    chart.AddGroup(String(u"second"));
    chart.AddValue(3, String(u"ignored"));
    // Names are taken while the first group is filled. The second group's value adds no entry, so
    // its name is dropped and the count stays at two.
    EXPECT_EQ(chart.legendLabels.size(), 2u);
    EXPECT_TRUE(chart.legendLabels[0] == String(u"Hours"));
    // Only two groups exist, so position 5 is invalid. Unlike a chart without groups, which
    // ignores the value, this must throw.
    chart.currentGroup = 5;
    EXPECT_THROW(chart.AddValue(4), Vantrel::Exception);

    const struct {
        const char16_t* text;
        int type;
    } types[] = {{u"PIE", CHART_PIE},
                 {u"line", CHART_LINE},
                 {u"pareto", CHART_PARETO},
                 {u"nestedbar", CHART_NESTED_BAR},
                 {u"piebar-nestedbar-line", CHART_NESTED_BAR},
                 {u"paretoline", CHART_PARETO},
                 {u"", CHART_BAR},
                 {u"column", CHART_BAR}};
    // Case does not matter, and a type is found inside a longer text. When several match, nested
    // bar wins over pie and line, and pareto over line. Text that names no known type falls back
    // to bars.
    for (const auto& test : types)
        EXPECT_EQ(ParseChartType(String(test.text)), test.type) << (int)test.type;
}

TEST(ChartDraw, EmptyChartIsTheSmallestImageWithItsTitle) {
    VChart chart;
    chart.title = String(u"No records found.");
    // The height of 20 is below the minimum and is raised to 100; the width of 100 is kept.
    chart.Draw(100, 20, CHART_BAR);
    EXPECT_EQ(chart.canvas->GetWidth(), 100);
    EXPECT_EQ(chart.canvas->GetHeight(), 100);
    int left = 100, top = 100;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            if (chart.canvas->GetPixel(x, y) == 0x000000u) {
                left = std::min(left, x);
                top = std::min(top, y);
            }
    EXPECT_EQ(left, 4);
    // A range rather than one row, because a glyph may have blank rows above its first drawn one.
    EXPECT_GE(top, 4);
    EXPECT_LT(top, 8);
}

TEST(StatusImage, PercentBar) {
    const struct {
        const char16_t* width;
        const char16_t* height;
        int w, h;
    } cases[] = {{u"130", u"20", 130, 20},
                 {u"5", u"3000", 10, 1200},
                 {nullptr, nullptr, 130, 20},
                 {u"60px", u"abc", 60, 10}};
    // A missing field takes the default of 130 by 20, but a field that is present is parsed and
    // then limited: 5 becomes 10, 3000 becomes 1200, "60px" gives 60, and "abc" ends at the
    // minimum of 10 instead of the default.
    for (const auto& test : cases) {
        std::map<std::u16string, std::u16string> fields{{u"statusgif", u"1"}};
        if (test.width)
            fields[u"width"] = test.width;
        if (test.height)
            fields[u"height"] = test.height;
        ChartTestRequest request(fields);
        AnswerStatusImage(request);
        ASSERT_EQ(request.contentType, "image/gif");
        const charts_test::DecodedGif gif = charts_test::DecodeWithPillow(
            reinterpret_cast<const uint8_t*>(request.body.data()), request.body.size());
        ASSERT_TRUE(gif.ok) << gif.error;
        EXPECT_EQ(gif.width, test.w);
        EXPECT_EQ(gif.height, test.h);
        // The last filled column, half of the width inside the one pixel frame. For a width of 130
        // this is 64: columns 1 to 64 are blue, 65 to 128 white, and 0 and 129 are the black
        // frame.
        const int e = (test.w - 2) / 2;
        EXPECT_EQ(gif.Colour(0, test.h / 2), 0x000000u);
        EXPECT_EQ(gif.Colour(1, 1), 0x86C9FFu);
        EXPECT_EQ(gif.Colour(e, 1), 0x86C9FFu);
        EXPECT_EQ(gif.Colour(e + 1, 1), 0xFFFFFFu);
        EXPECT_EQ(gif.Colour(test.w - 2, 1), 0xFFFFFFu);
        EXPECT_EQ(gif.Colour(test.w - 1, 1), 0x000000u);
    }
}
