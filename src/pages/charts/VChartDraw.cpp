// The drawing of a chart: layout, value axis, bars, lines, pies and nested bars.
#include "app/VStartupConstants.h"
#include "base/VException.h"
#include "pages/charts/VChart.h"
#include "pages/charts/VChartFont.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using Vantrel::String;

namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kShadow = 0x666666;
constexpr uint32_t kGrid = 0x999999;
constexpr uint32_t kLabelBand = 0xCCCCCC;
constexpr uint32_t kSlotBackground = 0xD8D8D8;
constexpr uint32_t kNestedFirstBar = 0xB0B0B0;
constexpr uint32_t kBlue = 0x0000FF;
constexpr uint32_t kRed = 0xFF0000;
constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kYellow = 0xFFFF00;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr double kTurn = 6.283184;
constexpr int kMaxNameLength = 254;

const int kStrongest[20] = {45, 50, 55, 60, 65, 70,  73, 75, 80, 85,
                            88, 90, 94, 97, 99, 100, 99, 99, 99, 98};
const int kOthers[20] = {5,  7,  14, 20, 32, 45,  53, 60, 67, 75,
                         81, 87, 91, 95, 97, 100, 88, 75, 62, 50};

uint32_t Palette(size_t j) {
    return kChartPalette[j % kChartPaletteSize];
}

String Format(const char* format, double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, format, value);
    return Vantrel::AnsiToWide(buffer);
}

// A whole number followed by a percent sign.
String Percent(double value) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%lld%%", static_cast<long long>(std::llround(value)));
    return Vantrel::AnsiToWide(buffer);
}

// A value position a rule needs; a missing one is a malformed chart.
double ValueAt(const VChartGroup& group, size_t j) {
    if (j >= group.values.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return group.values[j];
}

String Shortened(const String& name) {
    if (name.GetLength() <= unsigned(kMaxNameLength))
        return name;
    return String(std::u16string(name.GetText(), kMaxNameLength).c_str());
}

// The largest magnitude a value is drawn with: beyond it (and for infinities) the value is
// drawn as this bound; a value that is not a number is drawn as 0.
constexpr double kValueBound = 1e12;
// How far outside the canvas a computed coordinate may lie: every line and bar then stays
// within a few canvas sizes, however its value compares with the scale.
constexpr double kCoordinateReach = 10000;

double Bounded(double value) {
    if (std::isnan(value))
        return 0;
    return std::clamp(value, -kValueBound, kValueBound);
}

int Coordinate(double position) {
    if (std::isnan(position))
        return 0;
    return int(std::trunc(std::clamp(position, -kCoordinateReach, kCoordinateReach)));
}

bool In(int d, std::initializer_list<int> codes) {
    return std::find(codes.begin(), codes.end(), d) != codes.end();
}

// The layout and scale shared by the drawing steps.
struct Layout {
    VGifCanvas& canvas;
    const VBitmapFont& font;
    int W, Hc, L = 0, T = 0, P = 0, H = 0, E = 0, n = 0, m = 0, b = 0;
    double max = 0, sum = 0, step = 0;
    int decimals = 0;
    char labelFormat[16] = "%.0lf";
    int Left(int i) const { return L + (P * i) / n; }
    int Right(int i) const { return L + (P * (i + 1)) / n; }
    void Text(const String& text, int x, int y, int align) {
        font.DrawText(canvas, text, x, y, align);
    }
    // The y of a value for bars (values at or below 0 sit on the axis) and for lines.
    int BarY(double v) const { return v <= 0 ? T + H : T + Coordinate((max - v) / max * H); }
    int LineY(double v) const { return T + Coordinate((max - v) * H / max); }
    // The y of the value axis.
    int Base() const { return T + H; }
};

// The step of the value axis: the smallest of 0.01, 0.02, 0.05, 0.1, ... not below s0, with the
// number of decimals its labels need.
void ChooseStep(double s0, double& step, int& decimals) {
    for (int exponent = -2;; ++exponent) {
        for (int mantissa : {1, 2, 5}) {
            step = exponent < 0 ? mantissa / std::pow(10.0, -exponent)
                                : mantissa * std::pow(10.0, exponent);
            decimals = exponent <= -2 ? 2 : exponent == -1 ? 1 : 0;
            if (step >= s0 || exponent > 300)
                return;
        }
    }
}

void DrawMarkers(Layout& layout, const std::vector<std::vector<std::pair<int, int>>>& points,
                 int breakY, bool findBreak, int& breakX) {
    VGifCanvas& canvas = layout.canvas;
    for (int pass = 0; pass < 2; ++pass) {
        bool havePrevious = false;
        int pc = 0, py = 0;
        for (size_t i = 0; i < points.size(); ++i) {
            for (size_t j = 0; j < points[i].size(); ++j) {
                const auto [c, y] = points[i][j];
                if (pass == 0) {
                    canvas.SetColor(kShadow);
                    canvas.FillRect(c - 2, y - 1, c + 3, y + 4);
                    if (i > 0 && havePrevious) {
                        canvas.Line(pc + 1, py + 1, c + 1, y + 1);
                        canvas.Line(pc + 1, py + 2, c + 1, y + 2);
                        canvas.SetColor(Palette(j));
                        canvas.Line(pc, py, c, y);
                        canvas.Line(pc, py + 1, c, y + 1);
                        if (findBreak && y > 0 && py >= breakY && breakY >= y && c > pc) {
                            const double s = double(y - py) / double(c - pc);
                            breakX = s == 0 ? 0 : int(std::trunc((breakY - py + pc * s) / s));
                        }
                    }
                } else {
                    canvas.SetColor(Palette(j));
                    canvas.FillRect(c - 2, y - 1, c + 1, y + 2);
                    canvas.SetColor(kBlack);
                    canvas.Rect(c - 3, y - 2, c + 2, y + 3);
                }
                havePrevious = true;
                pc = c;
                py = y;
            }
        }
    }
}

// Counts the groups and values drawn and finds their sum and largest value.
void CountValues(const VChart& chart, Layout& layout, bool pie) {
    const std::vector<VChartGroup>& groups = chart.groups;
    const int d = chart.dashboardType;
    int& n = layout.n;
    int& m = layout.m;
    n = pie && groups.size() > 1 ? 1 : int(groups.size());
    for (int i = 0; i < n; ++i) {
        const std::vector<double>& values = groups[i].values;
        if (values.empty())
            continue;
        const int c = !pie && In(d, {0, 1, 4, 5}) ? 1 : int(values.size());
        m = std::max(m, c);
        for (int k = 0; k < c; ++k) {
            layout.sum += values[k];
            layout.max = std::max(layout.max, values[k]);
        }
        if (In(d, {4, 5}) && values.size() > 1)
            layout.max = std::max(layout.max, values[1]);
    }
}

void ScaleValueAxis(const VChart& chart, Layout& layout, int chartType) {
    if (chartType == CHART_PARETO)
        layout.max = layout.sum;
    if (chart.gridlinesShown) {
        ChooseStep(layout.max * 0.2, layout.step, layout.decimals);
        layout.max = 5 * layout.step;
    }
    std::snprintf(layout.labelFormat, sizeof layout.labelFormat, "%%.%dlf", layout.decimals);
}

// The margins and the plot area, less the title's height.
void PlacePlotArea(const VChart& chart, Layout& layout, int chartType, bool pie) {
    const VBitmapFont& font = layout.font;
    const int d = chart.dashboardType;
    int& L = layout.L;
    int top = 10;
    if (pie) {
        L = 10;
    } else {
        L = font.MaxLineWidth(Format(layout.labelFormat, layout.max)) + 13;
        if (!chart.unitLabel.IsEmpty())
            L += font.TextHeight(chart.unitLabel) + 10;
        if (chartType == CHART_NESTED_BAR && !In(d, {4, 5})) {
            L = 8;
            top = 2;
        }
    }
    layout.E = d == 0 ? 30 : In(d, {1, 4, 5, 6}) ? 20 : 0;
    layout.P = In(d, {0, 1}) ? layout.W - L - 14 : layout.W - (2 * L + 4);
    layout.T = top;
    layout.H = layout.Hc - 2 * layout.T - layout.E;
    if (!chart.title.IsEmpty()) {
        const int grow = font.TextHeight(chart.title) + 10;
        layout.T += grow;
        layout.H -= grow;
    }
}

void DrawTitle(const VChart& chart, Layout& layout) {
    if (chart.title.IsEmpty())
        return;
    layout.canvas.SetColor(kBlack);
    layout.Text(chart.title, 4, 4, ALIGN_LEFT);
}

// The legend takes its width from the plot; its boxes are drawn for the dashboards that show
// them.
void DrawLegend(const VChart& chart, Layout& layout, int chartType) {
    const std::vector<String>& legendLabels = chart.legendLabels;
    if (chartType == CHART_NESTED_BAR || legendLabels.empty())
        return;
    VGifCanvas& canvas = layout.canvas;
    const VBitmapFont& font = layout.font;
    const int d = chart.dashboardType;
    const int L = layout.L;
    const int T = layout.T;
    int g = 0;
    for (const String& label : legendLabels)
        g = std::max(g, font.MaxLineWidth(label));
    const int h = font.TextHeight(String(u" "));
    const int P = layout.P -= 7 + h + g;
    if (In(d, {0, 1, 2}) || legendLabels.size() < 2)
        return;
    // A value without a name (a status, a mark) has no box; the named keep their colours.
    for (size_t k = 0; k < legendLabels.size(); ++k) {
        if (legendLabels[k].IsEmpty())
            continue;
        const int y = T + 2 + int(k) * (h + 5);
        canvas.SetColor(kShadow);
        canvas.FillRect(P + L + 17, y, P + L + h + 17, y + h);
        canvas.SetColor(Palette(k));
        canvas.FillRect(P + L + 16, y - 1, P + L + h + 14, y + h - 3);
        canvas.SetColor(kBlack);
        canvas.Rect(P + L + 15, y - 2, P + L + h + 15, y + h - 2);
        layout.Text(legendLabels[k], P + L + h + 22, y + 1, ALIGN_LEFT);
    }
}

// A chart of rows (more than one group, each of one value) is a pie of one slice per row.
bool SlicesAreRows(const VChart& chart) {
    if (chart.groups.size() < 2)
        return false;
    for (const VChartGroup& group : chart.groups)
        if (group.values.size() != 1)
            return false;
    return true;
}

void DrawPie(const VChart& chart, Layout& layout) {
    VGifCanvas& canvas = layout.canvas;
    const VBitmapFont& font = layout.font;
    const String hundred(u"100.0%");
    const int w1 = font.MaxLineWidth(hundred);
    const int h1 = font.TextHeight(hundred);
    layout.L += w1;
    layout.T += h1;
    const int aw = layout.P - 2 * w1;
    const int ah = layout.H - 2 * h1;
    // Without a positive total the slices have no size.
    if (layout.n < 1 || layout.m < 1 || !(layout.sum > 0))
        return;
    const VChartGroup& group = chart.groups[0];
    for (int j = 0; j < layout.m; ++j)
        if (ValueAt(group, j) < 0)
            return;
    const int r = std::min(aw, ah) / 2;
    const int cx = layout.L + aw / 2;
    const int cy = layout.T + ah / 2;
    double start = 0.75;
    for (int j = 0; j < layout.m; ++j) {
        const double f = group.values[j] / layout.sum;
        canvas.SetColor(Palette(j));
        canvas.FillWedge(cx, cy, r, start, start + f);
        canvas.SetColor(kBlack);
        canvas.Wedge(cx, cy, r, start, start + f);
        if (f >= 0.01) {
            const double a = (start + f / 2) * kTurn;
            layout.Text(
                Format("%.1lf%%", f * 100), cx + int(std::trunc(std::cos(a) * (r + w1 / 2 + 5))),
                cy + int(std::trunc(std::sin(a) * (r + h1 / 2 + 5))) - h1 / 2, ALIGN_CENTRE);
        }
        start += f;
    }
}

// Group names take their height from the plot.
void ReserveGroupNameHeight(const VChart& chart, Layout& layout) {
    int namesHeight = 0;
    for (int i = 0; i < layout.n; ++i) {
        String name = Shortened(chart.groups[i].name);
        layout.font.WrapText(name, layout.Right(i) - layout.Left(i));
        namesHeight = std::max(namesHeight, layout.font.TextHeight(name));
    }
    layout.H -= namesHeight;
}

// The value labels, the unit label and the two axes.
void DrawValueAxis(const VChart& chart, Layout& layout) {
    VGifCanvas& canvas = layout.canvas;
    const VBitmapFont& font = layout.font;
    const int L = layout.L, T = layout.T, H = layout.H;
    canvas.SetColor(kBlack);
    for (int k = 0; k <= 5; ++k) {
        const String label = Format(layout.labelFormat, layout.max - k * layout.step);
        const int th = font.TextHeight(label);
        layout.Text(label, L - 7, T + (k * H) / 5 - th / 2 + 2, ALIGN_RIGHT);
    }
    font.DrawTextVertical(canvas, chart.unitLabel, 10, T + H / 2, ALIGN_CENTRE);
    canvas.Line(L, T - 4, L, T + H + 4);
    canvas.Line(L - 4, T + H, L + layout.P + 4, T + H);
}

// The band below the axis that holds the value labels.
void DrawLabelBand(const VChart& chart, Layout& layout) {
    const int d = chart.dashboardType;
    const int L = layout.L, T = layout.T, H = layout.H, P = layout.P, E = layout.E;
    layout.canvas.SetColor(kLabelBand);
    if (In(d, {1, 4, 5, 6}))
        layout.canvas.FillRect(L + 2, T + H + 2, L + P, T + H + E);
    else if (d == 0)
        layout.canvas.FillRect(L + 2, T + H + 2, L + P, T + H + E / 2);
}

// The value label a slot shows below the axis.
String SlotValueLabel(const VChartGroup& group, int d) {
    const double A = ValueAt(group, 0);
    if (d == 4)
        return Format("%.0lf%%", A == 0 ? 0 : ValueAt(group, 1) / A * 100);
    if (d != 5)
        return Format("%.0lf", A);
    const double B = ValueAt(group, 1);
    if (group.name.CompareIgnoringCase(String(u"Vacation")) != 0)
        return Format("%.0lf", B);
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.0lf/%.0lf", B, A);
    return Vantrel::AnsiToWide(buffer);
}

// Slots: background, value label below the axis (where the one before leaves room), group name.
void DrawSlots(const VChart& chart, Layout& layout) {
    VGifCanvas& canvas = layout.canvas;
    const VBitmapFont& font = layout.font;
    const int d = chart.dashboardType;
    const int L = layout.L, T = layout.T, H = layout.H, E = layout.E, m = layout.m;
    const int b = layout.b = layout.P / ((m + 2) * layout.n);
    int lastLabel = L;
    for (int i = 0; i < layout.n; ++i) {
        const VChartGroup& group = chart.groups[i];
        const int xp = layout.Left(i);
        const int xn = layout.Right(i);
        if (chart.backgroundsShown) {
            canvas.SetColor(kSlotBackground);
            canvas.FillRect(xp + b - 2, T + H - 1, xp + (m + 1) * b + 5, T);
        }
        if (In(d, {0, 1, 4, 5, 6})) {
            String label = SlotValueLabel(group, d);
            const int w = font.MaxLineWidth(label);
            const int cx = (xn + xp + 5) / 2;
            if (lastLabel < (xn + xp - w + 5) / 2) {
                font.WrapText(label, xn - xp);
                canvas.SetColor(kBlack);
                layout.Text(label, cx, T + H + 6, ALIGN_CENTRE);
                lastLabel = cx;
            }
        }
        canvas.SetColor(d == 1 ? kBlue : kBlack);
        String name = Shortened(group.name);
        font.WrapText(name, xn - xp - 2);
        layout.Text(name, (xn + xp + 5) / 2 + 2, d == 0 ? T + H + E / 2 + 2 : T + H + E + 2,
                    ALIGN_CENTRE);
    }
}

// The ticks and lines of the value axis and the ticks between the slots.
void DrawGridlines(Layout& layout) {
    VGifCanvas& canvas = layout.canvas;
    const int L = layout.L, T = layout.T, H = layout.H, P = layout.P;
    for (int k = 0; k <= 4; ++k) {
        const int y = T + (k * H) / 5;
        canvas.SetColor(kBlack);
        canvas.Line(L - 4, y, L - 1, y);
        canvas.SetColor(kGrid);
        canvas.Line(L + 1, y, L + P + 4, y);
    }
    canvas.SetColor(kBlack);
    for (int k = 1; k <= layout.n; ++k) {
        const int x = L + (k * P) / layout.n;
        canvas.Line(x, T + H + 1, x, T + H + 4);
    }
}

// The bar body's colour: red for a value below the group before's (comparison) or a period
// below 100 percent, else the palette's.
uint32_t BarColour(const VChart& chart, int i, size_t j, double v) {
    const int d = chart.dashboardType;
    if (d == 3)
        return i > 0 && v < ValueAt(chart.groups[i - 1], j) ? kRed : Palette(j);
    if (d == 1)
        return ValueAt(chart.groups[i], 1) < 100 ? kRed : kGreen;
    return Palette(j);
}

// The outline of a bar from the axis up to y, when it has any height.
void DrawBarOutline(Layout& layout, int x1, int y) {
    const int base = layout.Base();
    if (y < base) {
        layout.canvas.SetColor(kBlack);
        layout.canvas.Rect(x1 + 1, base, x1 + layout.b + 1, y);
    }
}

// A bar's body in the current colour, shaded or flat, and its shadow.
void DrawBarBody(Layout& layout, int x1, int y, bool shaded) {
    VGifCanvas& canvas = layout.canvas;
    const int b = layout.b;
    const int base = layout.Base();
    if (y + 1 <= base - 1) {
        if (shaded)
            DrawGradient(canvas, x1 + 2, base - 1, x1 + b, y + 1, true);
        else
            canvas.FillRect(x1 + 2, base - 1, x1 + b, y + 1);
    }
    canvas.SetColor(kShadow);
    if (y + 2 <= base - 1) {
        canvas.Line(x1 + b + 2, base - 1, x1 + b + 2, y + 2);
        canvas.Line(x1 + b + 3, base - 1, x1 + b + 3, y + 2);
    }
}

void DrawBars(const VChart& chart, Layout& layout) {
    const int d = chart.dashboardType;
    const int b = layout.b;
    double runningTotal = 0;
    for (int i = 0; i < layout.n; ++i) {
        const VChartGroup& group = chart.groups[i];
        const int xl = layout.L + b + (layout.P * i) / layout.n;
        const size_t counted = In(d, {0, 1}) ? 1 : group.values.size();
        if (d == 0)
            runningTotal += ValueAt(group, 1);
        for (size_t j = 0; j < counted; ++j) {
            const double v = ValueAt(group, j);
            const int x1 = xl + int(j) * b;
            const int y = layout.BarY(v);
            DrawBarOutline(layout, x1, y);
            layout.canvas.SetColor(BarColour(chart, i, j, v));
            DrawBarBody(layout, x1, y, true);
            if (In(d, {0, 1, 3})) {
                const String label = d == 0   ? Format("%.0lf%%", runningTotal)
                                     : d == 1 ? Format("%.0lf%%", ValueAt(group, 1))
                                              : Percent(ValueAt(group, 0));
                layout.Text(label, xl + b / 2 + 2, y - 10, ALIGN_CENTRE);
            }
        }
    }
}

// The points of a line chart, or of a pareto chart's running totals, per group.
std::vector<std::vector<std::pair<int, int>>> LinePoints(const VChart& chart, Layout& layout,
                                                         int chartType) {
    const std::vector<VChartGroup>& groups = chart.groups;
    std::vector<std::vector<std::pair<int, int>>> points(static_cast<size_t>(layout.n));
    for (int i = 0; i < layout.n; ++i) {
        const int c = (layout.Left(i) + layout.Right(i)) / 2;
        for (size_t j = 0; j < groups[i].values.size(); ++j) {
            double v = 0;
            if (chartType == CHART_PARETO) {
                for (int g = 0; g <= i; ++g)
                    v += std::trunc(ValueAt(groups[g], j));
            } else {
                v = groups[i].values[j];
                if (i > 0)
                    ValueAt(groups[i - 1], j); // a line needs the same position before
            }
            points[i].push_back({c, layout.LineY(v)});
        }
    }
    return points;
}

// The lines with their markers, and a pareto chart's break line.
void DrawLines(const VChart& chart, Layout& layout, int chartType) {
    // Without a scale the points have no place.
    if (layout.max == 0)
        return;
    const auto points = LinePoints(chart, layout, chartType);
    const bool findBreak = chartType == CHART_PARETO && chart.hasParetoBreak;
    const double brk = std::trunc(chart.paretoBreak * layout.max * 0.01);
    const int breakY = int(std::trunc((layout.max - brk) / layout.max * layout.H + layout.T));
    int breakX = 0;
    DrawMarkers(layout, points, breakY, findBreak, breakX);
    if (findBreak && breakX != 0) {
        layout.canvas.SetColor(kShadow);
        for (int x = breakX - 1; x <= breakX + 1; ++x)
            layout.canvas.Line(x, layout.Base() + 1, x, layout.T);
    }
}

// The second nested bar's colour, from the group's status value when it has one.
uint32_t NestedStatusColour(const VChartGroup& group) {
    if (group.values.size() < 3)
        return kChartPalette[0];
    const double status = group.values[2];
    return status == 0   ? kChartPalette[0]
           : status == 1 ? kRed
           : status == 2 ? kYellow
           : status == 3 ? kGreen
                         : kBlack;
}

// Where a group's target mark goes, when it has one.
struct NestedTarget {
    bool shown;
    int y;
    uint32_t colour;
};

// The second bar's labels: its percent beside it, the target's dotted line across it, and
// the second value as a percent of the first (inside the bar, or at the foot for a user).
void LabelSecondNestedBar(Layout& layout, int d, int xs, int y, const String& label, double A,
                          double B, const NestedTarget& target) {
    VGifCanvas& canvas = layout.canvas;
    const int b = layout.b;
    const int base = layout.Base();
    if (d == 2)
        layout.Text(label, xs + b + 4, y - 2 > base - 6 ? base - 6 : y - 2, ALIGN_LEFT);
    else
        layout.Text(label, xs + b + 7, y - 2 > base - 5 ? base - 6 : y - 2, ALIGN_LEFT);
    if (target.shown) {
        canvas.SetColor(target.colour);
        for (int x = xs + 3; x < xs + b + 1; x += 4)
            canvas.SetPixel(x, target.y);
    }
    if (In(d, {4, 5}))
        return;
    const String percent = Format("%.0lf%%", A == 0 ? 0 : B / A * 100);
    if (d == 2) {
        canvas.SetColor(kWhite);
        layout.Text(percent, xs + b / 2 + 2, layout.Hc - 10, ALIGN_CENTRE);
    } else {
        canvas.SetColor(kBlack);
        layout.Text(percent, xs + b / 2 + 2, std::min(base - (base - y) / 2 - 4, base - 10),
                    ALIGN_CENTRE);
    }
}

// One group's pair of nested bars starting at xs: the first flat, the second shaded in its
// status colour, each with its percent, and the target mark when the group has one.
void DrawNestedGroup(const VChart& chart, Layout& layout, const VChartGroup& group, int xs) {
    VGifCanvas& canvas = layout.canvas;
    const int d = chart.dashboardType;
    const int base = layout.Base();
    const double A = ValueAt(group, 0);
    const double B = ValueAt(group, 1);
    // Each user, department and company status bar has its own scale.
    const double scale = d == 2 ? (A > B ? A : B) : layout.max;
    auto barY = [&](double v) {
        if (v <= 0 || scale == 0)
            return base;
        return layout.T + Coordinate((scale - v) / scale * layout.H);
    };
    const bool onTarget =
        group.values.size() >= 4 && scale != 0 && std::trunc(group.values[3]) != 0;
    const int yo =
        onTarget ? layout.T + Coordinate((scale - std::trunc(group.values[3])) / scale * layout.H)
                 : 0;
    const NestedTarget target{onTarget, yo, d == 2 ? 0x99FF99u : 0x008000u};
    const uint32_t labelColour = d == 4 ? 0x0000B0 : kWhite;
    for (int j = 0; j < 2; ++j) {
        const double v = j == 0 ? A : B;
        const int y = barY(v);
        DrawBarOutline(layout, xs, y);
        canvas.SetColor(j == 0 ? kNestedFirstBar : NestedStatusColour(group));
        DrawBarBody(layout, xs, y, j != 0);
        const String label = Percent(v);
        canvas.SetColor(labelColour);
        if (j == 0) {
            if (target.shown) {
                canvas.SetColor(target.colour);
                canvas.FillWedge(xs, target.y, 5, 0.4, 0.6);
                canvas.SetColor(labelColour);
            }
            layout.Text(label, xs - 3, y - 2 > base - 6 ? base - 6 : y - 2, ALIGN_RIGHT);
        } else {
            LabelSecondNestedBar(layout, d, xs, y, label, A, B, target);
        }
    }
}

void DrawNestedBars(const VChart& chart, Layout& layout) {
    for (int i = 0; i < layout.n; ++i)
        DrawNestedGroup(chart, layout, chart.groups[i],
                        layout.L + layout.b + (layout.P * i) / layout.n + 5);
}

} // namespace

void DrawGradient(VGifCanvas& canvas, int x1, int y1, int x2, int y2, bool across) {
    int a = across ? x1 : y1;
    int e = across ? x2 : y2;
    if (a > e)
        std::swap(a, e);
    const int s = e - a;
    const uint32_t colour = canvas.GetColor();
    const int channels[3] = {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
    // Only the steps that reach the canvas are drawn; the shading keeps the whole length.
    const int extent = across ? canvas.GetWidth() : canvas.GetHeight();
    const int first = std::max(0, -a);
    const int last = std::min(s, extent - 1 - a);
    for (int k = first; k <= last; ++k) {
        const int r = ((s - k) * 20 / (s + 1)) % 20;
        uint32_t shaded = 0;
        for (int c = 0; c < 3; ++c) {
            const bool strongest =
                channels[c] >= channels[(c + 1) % 3] && channels[c] >= channels[(c + 2) % 3];
            shaded = shaded << 8 |
                     uint32_t(channels[c] * (strongest ? kStrongest[r] : kOthers[r]) / 100);
        }
        canvas.SetColor(shaded);
        if (across)
            canvas.Line(a + k, y1, a + k, y2);
        else
            canvas.Line(x1, a + k, x2, a + k);
    }
    canvas.SetColor(colour);
}

void VChart::Draw(int width, int height, int chartType) {
    const int W = std::clamp(width, 100, 1600);
    const int Hc = std::clamp(height, 100, 1200);
    canvas.reset();
    canvas = std::make_unique<VGifCanvas>(W, Hc);
    canvas->SetColor(kTransparentColour);
    canvas->FillRect(0, 0, W - 1, Hc - 1);
    Layout layout{*canvas, GetChartFont(), W, Hc};
    if (groups.empty()) {
        DrawTitle(*this, layout);
        return;
    }
    for (VChartGroup& group : groups)
        for (double& value : group.values)
            value = Bounded(value);
    const bool pie = chartType == CHART_PIE;
    if (pie && SlicesAreRows(*this)) {
        // The rows become the values of one group, each named in the legend, so that every
        // row is drawn and not only the first.
        VChartGroup slices{String(), {}};
        legendLabels.clear();
        for (const VChartGroup& row : groups) {
            slices.values.push_back(row.values[0]);
            legendLabels.push_back(row.name);
        }
        groups.assign(1, std::move(slices));
        currentGroup = 0;
    }
    CountValues(*this, layout, pie);
    if (!pie)
        ScaleValueAxis(*this, layout, chartType);
    PlacePlotArea(*this, layout, chartType, pie);
    DrawTitle(*this, layout);
    DrawLegend(*this, layout, chartType);
    if (pie) {
        DrawPie(*this, layout);
        return;
    }
    ReserveGroupNameHeight(*this, layout);
    if (gridlinesShown)
        DrawValueAxis(*this, layout);
    DrawLabelBand(*this, layout);
    DrawSlots(*this, layout);
    if (gridlinesShown)
        DrawGridlines(layout);
    if ((chartType == CHART_BAR || chartType == CHART_PARETO) && layout.max != 0)
        DrawBars(*this, layout);
    if (chartType == CHART_PARETO || chartType == CHART_LINE)
        DrawLines(*this, layout, chartType);
    else if (chartType == CHART_NESTED_BAR)
        DrawNestedBars(*this, layout);
}
