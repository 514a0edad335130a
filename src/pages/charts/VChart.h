// The chart of one chart request: its groups of values with their legend, the options read from
// the request, and the drawing of the five chart kinds onto a palette canvas.
#pragma once

#include "base/StringT.h"
#include "pages/charts/VGifCanvas.h"

#include <memory>
#include <vector>

class IChartRequest;

// What a chart's rows are and how they are drawn, from the request field DashboardType.
enum DashboardType : int {
    DASHBOARD_REVENUE = 0,
    DASHBOARD_TIMESHEET_PERIOD = 1,
    DASHBOARD_USER_TIMESHEET_STATUS = 2,
    DASHBOARD_COMPARISON = 3,
    DASHBOARD_UTILIZATION_HISTORY = 4,
    DASHBOARD_TIMEOFF_BY_TYPES = 5,
    DASHBOARD_HOURS_SUMMARY = 6,
    // Any other code draws with the default rules.
    DASHBOARD_OTHER = 7,
};

enum ChartType : int {
    CHART_BAR = 0,
    CHART_PIE = 1,
    CHART_LINE = 2,
    CHART_PARETO = 3,
    CHART_NESTED_BAR = 4,
};

// One category along the x axis (a bar slot, a line point; a pie uses the first).
struct VChartGroup {
    Vantrel::String name;
    std::vector<double> values;
};

class VChart {
public:
    // Appends a group and makes it current.
    void AddGroup(const Vantrel::String& name);
    // Appends the value to the current group; the first group's labels become the legend.
    void AddValue(double value, const Vantrel::String& label = Vantrel::String());
    // Fills the chart from the request's fields and the rows of the table; may change the size.
    void LoadData(IChartRequest& request, const Vantrel::String& table, int& width, int& height);
    // Draws onto a new canvas of the size (limited to 100..1600 by 100..1200). Values that are
    // not numbers become 0 and values beyond a trillion either way that bound, so that every
    // chart is drawn within the canvas.
    void Draw(int width, int height, int chartType);

    Vantrel::String title;
    Vantrel::String unitLabel;
    int currentGroup = -1;
    std::vector<VChartGroup> groups;
    std::vector<Vantrel::String> legendLabels;
    std::unique_ptr<VGifCanvas> canvas;
    // Percent of the total where a pareto chart's break line goes; none when not set.
    bool hasParetoBreak = false;
    int paretoBreak = 0;
    bool gridlinesShown = true;
    bool backgroundsShown = true;
    int dashboardType = DASHBOARD_OTHER;
};

// The chart type named by the request field `type`, without regard to case.
int ParseChartType(const Vantrel::String& type);

// Shaded fill of a bar body: one line per step from (x1, y1) to (x2, y2), vertical lines when
// across, horizontal otherwise, darker towards the start; the current colour is kept.
void DrawGradient(VGifCanvas& canvas, int x1, int y1, int x2, int y2, bool across);
