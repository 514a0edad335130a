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
    int Left(int i) const { return L + (P * i) / n; }
    int Right(int i) const { return L + (P * (i + 1)) / n; }
    void Text(const String& text, int x, int y, int align) {
        font.DrawText(canvas, text, x, y, align);
    }
    // The y of a value for bars (values at or below 0 sit on the axis) and for lines.
    int BarY(double v) const { return v <= 0 ? T + H : T + int(std::trunc((max - v) / max * H)); }
    int LineY(double v) const { return T + int(std::trunc((max - v) * H / max)); }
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

} // namespace

void DrawGradient(VGifCanvas& canvas, int x1, int y1, int x2, int y2, bool across) {
    int a = across ? x1 : y1;
    int e = across ? x2 : y2;
    if (a > e)
        std::swap(a, e);
    const int s = e - a;
    const uint32_t colour = canvas.GetColor();
    const int channels[3] = {int(colour >> 16 & 0xFF), int(colour >> 8 & 0xFF), int(colour & 0xFF)};
    for (int k = 0; k <= s; ++k) {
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
    const VBitmapFont& font = layout.font;
    if (groups.empty()) {
        if (!title.IsEmpty()) {
            canvas->SetColor(kBlack);
            layout.Text(title, 4, 4, ALIGN_LEFT);
        }
        return;
    }
    const int d = dashboardType;
    const bool pie = chartType == CHART_PIE;

    // Counting pass.
    int& n = layout.n;
    int& m = layout.m;
    n = pie && groups.size() > 1 ? 1 : int(groups.size());
    for (int i = 0; i < n; ++i) {
        const std::vector<double>& values = groups[i].values;
        if (values.empty())
            continue;
        const int c = In(d, {0, 1, 4, 5}) ? 1 : int(values.size());
        m = std::max(m, c);
        for (int k = 0; k < c; ++k) {
            layout.sum += values[k];
            layout.max = std::max(layout.max, values[k]);
        }
        if (In(d, {4, 5}) && values.size() > 1)
            layout.max = std::max(layout.max, values[1]);
    }

    // Value axis scale.
    char labelFormat[16] = "%.0lf";
    if (!pie) {
        if (chartType == CHART_PARETO)
            layout.max = layout.sum;
        if (gridlinesShown) {
            ChooseStep(layout.max * 0.2, layout.step, layout.decimals);
            layout.max = 5 * layout.step;
        }
        std::snprintf(labelFormat, sizeof labelFormat, "%%.%dlf", layout.decimals);
    }

    // Margins and plot area.
    int& L = layout.L;
    int& T = layout.T;
    int& P = layout.P;
    int& H = layout.H;
    int& E = layout.E;
    int top = 10;
    if (pie) {
        L = 10;
    } else {
        L = font.MaxLineWidth(Format(labelFormat, layout.max)) + 13;
        if (!unitLabel.IsEmpty())
            L += font.TextHeight(unitLabel) + 10;
        if (chartType == CHART_NESTED_BAR && !In(d, {4, 5})) {
            L = 8;
            top = 2;
        }
    }
    E = d == 0 ? 30 : In(d, {1, 4, 5, 6}) ? 20 : 0;
    P = In(d, {0, 1}) ? W - L - 14 : W - (2 * L + 4);
    T = top;
    H = Hc - 2 * T - E;

    if (!title.IsEmpty()) {
        const int grow = font.TextHeight(title) + 10;
        T += grow;
        H -= grow;
        canvas->SetColor(kBlack);
        layout.Text(title, 4, 4, ALIGN_LEFT);
    }

    // Legend.
    if (chartType != CHART_NESTED_BAR && !legendLabels.empty()) {
        int g = 0;
        for (const String& label : legendLabels)
            g = std::max(g, font.MaxLineWidth(label));
        const int h = font.TextHeight(String(u" "));
        P -= 7 + h + g;
        if (!In(d, {0, 1, 2}) && legendLabels.size() >= 2) {
            for (size_t k = 0; k < legendLabels.size(); ++k) {
                const int y = T + 2 + int(k) * (h + 5);
                canvas->SetColor(kShadow);
                canvas->FillRect(P + L + 17, y, P + L + h + 17, y + h);
                canvas->SetColor(Palette(k));
                canvas->FillRect(P + L + 16, y - 1, P + L + h + 14, y + h - 3);
                canvas->SetColor(kBlack);
                canvas->Rect(P + L + 15, y - 2, P + L + h + 15, y + h - 2);
                layout.Text(legendLabels[k], P + L + h + 22, y + 1, ALIGN_LEFT);
            }
        }
    }

    if (pie) {
        const String hundred(u"100.0%");
        const int w1 = font.MaxLineWidth(hundred);
        const int h1 = font.TextHeight(hundred);
        L += w1;
        T += h1;
        const int aw = P - 2 * w1;
        const int ah = H - 2 * h1;
        // Without a positive total the slices have no size.
        if (n < 1 || m < 1 || !(layout.sum > 0))
            return;
        const std::vector<double>& values = groups[0].values;
        for (int j = 0; j < m; ++j)
            if (ValueAt(groups[0], j) < 0)
                return;
        const int r = std::min(aw, ah) / 2;
        const int cx = L + aw / 2;
        const int cy = T + ah / 2;
        double start = 0.75;
        for (int j = 0; j < m; ++j) {
            const double f = values[j] / layout.sum;
            canvas->SetColor(Palette(j));
            canvas->FillWedge(cx, cy, r, start, start + f);
            canvas->SetColor(kBlack);
            canvas->Wedge(cx, cy, r, start, start + f);
            if (f >= 0.01) {
                const double a = (start + f / 2) * kTurn;
                layout.Text(Format("%.1lf%%", f * 100),
                            cx + int(std::trunc(std::cos(a) * (r + w1 / 2 + 5))),
                            cy + int(std::trunc(std::sin(a) * (r + h1 / 2 + 5))) - h1 / 2,
                            ALIGN_CENTRE);
            }
            start += f;
        }
        return;
    }

    // Group names take their height from the plot.
    int namesHeight = 0;
    for (int i = 0; i < n; ++i) {
        String name = Shortened(groups[i].name);
        font.WrapText(name, layout.Right(i) - layout.Left(i));
        namesHeight = std::max(namesHeight, font.TextHeight(name));
    }
    H -= namesHeight;

    if (gridlinesShown) {
        canvas->SetColor(kBlack);
        for (int k = 0; k <= 5; ++k) {
            const String label = Format(labelFormat, layout.max - k * layout.step);
            const int th = font.TextHeight(label);
            layout.Text(label, L - 7, T + (k * H) / 5 - th / 2 + 2, ALIGN_RIGHT);
        }
        font.DrawTextVertical(*canvas, unitLabel, 10, T + H / 2, ALIGN_CENTRE);
        canvas->Line(L, T - 4, L, T + H + 4);
        canvas->Line(L - 4, T + H, L + P + 4, T + H);
    }

    canvas->SetColor(kLabelBand);
    if (In(d, {1, 4, 5, 6}))
        canvas->FillRect(L + 2, T + H + 2, L + P, T + H + E);
    else if (d == 0)
        canvas->FillRect(L + 2, T + H + 2, L + P, T + H + E / 2);

    // Slots: background, value label below the axis, group name.
    int& b = layout.b;
    b = P / ((m + 2) * n);
    int lastLabel = L;
    for (int i = 0; i < n; ++i) {
        const VChartGroup& group = groups[i];
        const int xp = layout.Left(i);
        const int xn = layout.Right(i);
        if (backgroundsShown) {
            canvas->SetColor(kSlotBackground);
            canvas->FillRect(xp + b - 2, T + H - 1, xp + (m + 1) * b + 5, T);
        }
        if (In(d, {0, 1, 4, 5, 6})) {
            const double A = ValueAt(group, 0);
            String label;
            if (d == 4) {
                label = Format("%.0lf%%", A == 0 ? 0 : ValueAt(group, 1) / A * 100);
            } else if (d == 5) {
                const double B = ValueAt(group, 1);
                if (group.name.CompareIgnoringCase(String(u"Vacation")) == 0) {
                    char buffer[96];
                    std::snprintf(buffer, sizeof buffer, "%.0lf/%.0lf", B, A);
                    label = Vantrel::AnsiToWide(buffer);
                } else {
                    label = Format("%.0lf", B);
                }
            } else {
                label = Format("%.0lf", A);
            }
            const int w = font.MaxLineWidth(label);
            const int cx = (xn + xp + 5) / 2;
            if (lastLabel < (xn + xp - w + 5) / 2) {
                font.WrapText(label, xn - xp);
                canvas->SetColor(kBlack);
                layout.Text(label, cx, T + H + 6, ALIGN_CENTRE);
                lastLabel = cx;
            }
        }
        canvas->SetColor(d == 1 ? kBlue : kBlack);
        String name = Shortened(group.name);
        font.WrapText(name, xn - xp - 2);
        layout.Text(name, (xn + xp + 5) / 2 + 2, d == 0 ? T + H + E / 2 + 2 : T + H + E + 2,
                    ALIGN_CENTRE);
    }

    if (gridlinesShown) {
        for (int k = 0; k <= 4; ++k) {
            const int y = T + (k * H) / 5;
            canvas->SetColor(kBlack);
            canvas->Line(L - 4, y, L - 1, y);
            canvas->SetColor(kGrid);
            canvas->Line(L + 1, y, L + P + 4, y);
        }
        canvas->SetColor(kBlack);
        for (int k = 1; k <= n; ++k) {
            const int x = L + (k * P) / n;
            canvas->Line(x, T + H + 1, x, T + H + 4);
        }
    }

    const int base = T + H;
    if ((chartType == CHART_BAR || chartType == CHART_PARETO) && layout.max != 0) {
        double runningTotal = 0;
        for (int i = 0; i < n; ++i) {
            const VChartGroup& group = groups[i];
            const int xl = L + b + (P * i) / n;
            const size_t counted = In(d, {0, 1}) ? 1 : group.values.size();
            if (d == 0)
                runningTotal += ValueAt(group, 1);
            for (size_t j = 0; j < counted; ++j) {
                const double v = ValueAt(group, j);
                const int x1 = xl + int(j) * b;
                const int y = layout.BarY(v);
                if (y < base) {
                    canvas->SetColor(kBlack);
                    canvas->Rect(x1 + 1, base, x1 + b + 1, y);
                }
                if (d == 3)
                    canvas->SetColor(i > 0 && v < ValueAt(groups[i - 1], j) ? kRed : Palette(j));
                else if (d == 1)
                    canvas->SetColor(ValueAt(group, 1) < 100 ? kRed : kGreen);
                else
                    canvas->SetColor(Palette(j));
                if (y + 1 <= base - 1)
                    DrawGradient(*canvas, x1 + 2, base - 1, x1 + b, y + 1, true);
                canvas->SetColor(kShadow);
                if (y + 2 <= base - 1) {
                    canvas->Line(x1 + b + 2, base - 1, x1 + b + 2, y + 2);
                    canvas->Line(x1 + b + 3, base - 1, x1 + b + 3, y + 2);
                }
                if (In(d, {0, 1, 3})) {
                    const String label = d == 0   ? Format("%.0lf%%", runningTotal)
                                         : d == 1 ? Format("%.0lf%%", ValueAt(group, 1))
                                                  : Percent(ValueAt(group, 0));
                    layout.Text(label, xl + b / 2 + 2, y - 10, ALIGN_CENTRE);
                }
            }
        }
    }

    if (chartType == CHART_PARETO || chartType == CHART_LINE) {
        // Without a scale the points have no place.
        if (layout.max == 0)
            return;
        std::vector<std::vector<std::pair<int, int>>> points(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i) {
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
        const bool findBreak = chartType == CHART_PARETO && hasParetoBreak;
        const double brk = std::trunc(paretoBreak * layout.max * 0.01);
        const int breakY = int(std::trunc((layout.max - brk) / layout.max * H + T));
        int breakX = 0;
        DrawMarkers(layout, points, breakY, findBreak, breakX);
        if (findBreak && breakX != 0) {
            canvas->SetColor(kShadow);
            for (int x = breakX - 1; x <= breakX + 1; ++x)
                canvas->Line(x, base + 1, x, T);
        }
        return;
    }

    if (chartType == CHART_NESTED_BAR) {
        for (int i = 0; i < n; ++i) {
            const VChartGroup& group = groups[i];
            const int xs = L + b + (P * i) / n + 5;
            const double A = ValueAt(group, 0);
            const double B = ValueAt(group, 1);
            // Each user, department and company status bar has its own scale.
            const double scale = d == 2 ? (A > B ? A : B) : layout.max;
            auto barY = [&](double v) {
                if (v <= 0 || scale == 0)
                    return base;
                return T + int(std::trunc((scale - v) / scale * H));
            };
            const bool onTarget =
                group.values.size() >= 4 && scale != 0 && std::trunc(group.values[3]) != 0;
            const int yo =
                onTarget ? T + int(std::trunc((scale - std::trunc(group.values[3])) / scale * H))
                         : 0;
            const uint32_t targetColour = d == 2 ? 0x99FF99 : 0x008000;
            const uint32_t labelColour = d == 4 ? 0x0000B0 : kWhite;
            for (int j = 0; j < 2; ++j) {
                const double v = j == 0 ? A : B;
                const int y = barY(v);
                if (y < base) {
                    canvas->SetColor(kBlack);
                    canvas->Rect(xs + 1, base, xs + b + 1, y);
                }
                if (j == 0) {
                    canvas->SetColor(kNestedFirstBar);
                } else if (group.values.size() >= 3) {
                    const double status = group.values[2];
                    canvas->SetColor(status == 0   ? kChartPalette[0]
                                     : status == 1 ? kRed
                                     : status == 2 ? kYellow
                                     : status == 3 ? kGreen
                                                   : kBlack);
                } else {
                    canvas->SetColor(kChartPalette[0]);
                }
                if (y + 1 <= base - 1) {
                    if (j == 0)
                        canvas->FillRect(xs + 2, base - 1, xs + b, y + 1);
                    else
                        DrawGradient(*canvas, xs + 2, base - 1, xs + b, y + 1, true);
                }
                canvas->SetColor(kShadow);
                if (y + 2 <= base - 1) {
                    canvas->Line(xs + b + 2, base - 1, xs + b + 2, y + 2);
                    canvas->Line(xs + b + 3, base - 1, xs + b + 3, y + 2);
                }
                const String label = Percent(v);
                canvas->SetColor(labelColour);
                if (j == 0) {
                    if (onTarget) {
                        canvas->SetColor(targetColour);
                        canvas->FillWedge(xs, yo, 5, 0.4, 0.6);
                        canvas->SetColor(labelColour);
                    }
                    layout.Text(label, xs - 3, y - 2 > base - 6 ? base - 6 : y - 2, ALIGN_RIGHT);
                } else {
                    if (d == 2)
                        layout.Text(label, xs + b + 4, y - 2 > base - 6 ? base - 6 : y - 2,
                                    ALIGN_LEFT);
                    else
                        layout.Text(label, xs + b + 7, y - 2 > base - 5 ? base - 6 : y - 2,
                                    ALIGN_LEFT);
                    if (onTarget) {
                        canvas->SetColor(targetColour);
                        for (int x = xs + 3; x < xs + b + 1; x += 4)
                            canvas->SetPixel(x, yo);
                    }
                    if (!In(d, {4, 5})) {
                        const String percent = Format("%.0lf%%", A == 0 ? 0 : B / A * 100);
                        if (d == 2) {
                            canvas->SetColor(kWhite);
                            layout.Text(percent, xs + b / 2 + 2, Hc - 10, ALIGN_CENTRE);
                        } else {
                            canvas->SetColor(kBlack);
                            layout.Text(percent, xs + b / 2 + 2,
                                        std::min(base - (base - y) / 2 - 4, base - 10),
                                        ALIGN_CENTRE);
                        }
                    }
                }
            }
        }
    }
}
