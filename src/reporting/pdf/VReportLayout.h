// A report collected for PDF output: title, three lists of header items, the column headings
// and a tree of groups holding data rows, footers and totals, all texts already formatted.
#pragma once

#include "base/StringT.h"

#include <vector>

// One text per column.
using VReportTexts = std::vector<Vantrel::String>;

struct VReportHeaderItem {
    Vantrel::String label;
    Vantrel::String value;
};

struct VReportColumnHeading {
    Vantrel::String text;
    int alignment = 0; // 0 left, 1 centred, 2 right
};

class VReportLayoutGroup {
public:
    void SetTitle(const Vantrel::String& title) { m_title = title; }
    const Vantrel::String& GetTitle() const { return m_title; }
    void SetFooter(const Vantrel::String& footer) { m_footer = footer; }
    const Vantrel::String& GetFooter() const { return m_footer; }
    void AppendRow(const VReportTexts& row) { m_rows.push_back(row); }
    void AppendRow(VReportTexts&& row) { m_rows.push_back(std::move(row)); }
    void AppendChild(const VReportLayoutGroup& child) { m_children.push_back(child); }
    void AppendChild(VReportLayoutGroup&& child) { m_children.push_back(std::move(child)); }
    void SetTotals(const VReportTexts& totals) { m_totals = totals; }
    const VReportTexts& GetTotals() const { return m_totals; }
    // Index access beyond the count raises ERROR_OUTOFRANGE.
    const VReportTexts& GetRow(size_t i) const;
    const VReportLayoutGroup& GetChild(size_t i) const;
    size_t GetRowCount() const { return m_rows.size(); }
    size_t GetChildCount() const { return m_children.size(); }

    // The root group's column headings.
    void AddColumnHeading(const Vantrel::String& text, int alignment);
    const VReportColumnHeading& GetColumnHeading(size_t i) const;
    size_t GetColumnHeadingCount() const { return m_headings.size(); }

private:
    Vantrel::String m_title;
    Vantrel::String m_footer;
    std::vector<VReportTexts> m_rows;
    std::vector<VReportLayoutGroup> m_children;
    VReportTexts m_totals;
    std::vector<VReportColumnHeading> m_headings;
};

class VReportLayout {
public:
    // list: 0 drawn at the left, 1 at the right, 2 below them.
    void AddHeaderItem(int list, const Vantrel::String& label, const Vantrel::String& value);
    const std::vector<VReportHeaderItem>& GetHeaderItems(int list) const;
    void SetTitle(const Vantrel::String& title) { m_title = title; }
    const Vantrel::String& GetTitle() const { return m_title; }
    VReportLayoutGroup& GetRoot() { return m_root; }
    const VReportLayoutGroup& GetRoot() const { return m_root; }

private:
    std::vector<VReportHeaderItem> m_headerItems[3];
    VReportLayoutGroup m_root;
    Vantrel::String m_title;
};
