/*
 * Answers image requests by reading the size from the request's fields, drawing on a canvas and
 * sending the encoded result. Both kinds of request end in WriteImage, which alone decides between
 * the GIF and the error text.
 */
#include "pages/charts/VChartRequest.h"

#include "pages/charts/IChartRequest.h"
#include "pages/charts/VChart.h"
#include "pages/charts/VChartFont.h"

#include <algorithm>
#include <cstdlib>

using Vantrel::String;

namespace {

const char kImageError[] = "Error processing image.";

// The leading integer of a field's text; the default when the field is absent.
int FieldInt(IChartRequest& request, const char16_t* name, int fallback) {
    // Only an absent field gives the default; text without a leading number gives 0, which the
    // status image then raises to its minimum of 10.
    const String* value = request.GetField(name);
    if (!value)
        return fallback;
    return int(std::strtol(Vantrel::WideToUtf8(*value).GetText(), nullptr, 10));
}

void WriteImage(IChartRequest& request, VGifCanvas* canvas) {
    // A chart without a canvas and a failed encoding get the same text, sent without its
    // terminating zero.
    if (canvas && canvas->EncodeGif()) {
        request.WriteAnswer("image/gif", canvas->GetOutput().GetBytes(),
                            canvas->GetOutput().GetLength());
        canvas->ClearOutput();
    } else {
        request.WriteAnswer("text/plain", reinterpret_cast<const uint8_t*>(kImageError),
                            sizeof kImageError - 1);
    }
}

} // namespace

void AnswerStatusImage(IChartRequest& request) {
    const int w = std::clamp(FieldInt(request, u"width", 130), 10, 1600);
    const int h = std::clamp(FieldInt(request, u"height", 20), 10, 1200);
    VGifCanvas canvas(w, h);
    canvas.SetColor(0x000000);
    canvas.Rect(0, 0, w - 1, h - 1);
    const int percent = 50;
    // The frame takes one pixel on each side. For a width of 130 and 50 percent, e is 64: the
    // first part fills columns 1 to 64, the second 65 to 128.
    const int e = (w - 2) * percent / 100;
    if (e > 0) {
        canvas.SetColor(0x86C9FF);
        canvas.FillRect(1, 1, e, h - 2);
    }
    if (e < w - 2) {
        canvas.SetColor(0xFFFFFF);
        canvas.FillRect(e + 1, 1, w - 2, h - 2);
    }
    canvas.SetColor(0x000000);
    const String caption = Vantrel::AnsiToWide((std::to_string(percent) + "%").c_str());
    const VBitmapFont& font = GetChartFont();
    const int y = (h - font.TextHeight(caption)) / 2 + 3;
    font.DrawText(canvas, caption, w / 2, y, ALIGN_CENTRE);
    WriteImage(request, &canvas);
}

void AnswerChartRequest(IChartRequest& request, const String& table) {
    const String* type = request.GetField(u"type");
    const int chartType = type ? ParseChartType(*type) : CHART_BAR;
    int width = FieldInt(request, u"width", 500);
    int height = FieldInt(request, u"height", 350);
    VChart chart;
    // The data must be loaded before drawing, and the canvas belongs to the chart, which has to
    // live until the answer is written.
    chart.LoadData(request, table, width, height);
    chart.Draw(width, height, chartType);
    WriteImage(request, chart.canvas.get());
}
