/*
 * Gives checked access to the parts of a collected report: rows, child groups, column headings and
 * the three header lists. An index outside its list raises ERROR_OUTOFRANGE.
 */
#include "reporting/pdf/VReportLayout.h"

#include "base/Exception.h"

namespace {

// The returned reference points into the vector, so appending to the same list afterwards can
// invalidate it.
template <typename List>
const typename List::value_type& At(const List& list, size_t i) {
    if (i >= list.size())
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return list[i];
}

} // namespace

const VReportTexts& VReportLayoutGroup::GetRow(size_t i) const {
    return At(m_rows, i);
}

const VReportLayoutGroup& VReportLayoutGroup::GetChild(size_t i) const {
    return At(m_children, i);
}

void VReportLayoutGroup::AddColumnHeading(const Vantrel::String& text, int alignment) {
    m_headings.push_back({text, alignment});
}

const VReportColumnHeading& VReportLayoutGroup::GetColumnHeading(size_t i) const {
    return At(m_headings, i);
}

void VReportLayout::AddHeaderItem(int list, const Vantrel::String& label,
                                  const Vantrel::String& value) {
    // The lists form a plain array, which checks no index itself, and list is signed, so both ends
    // are tested.
    if (list < 0 || list > 2)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    m_headerItems[list].push_back({label, value});
}

const std::vector<VReportHeaderItem>& VReportLayout::GetHeaderItems(int list) const {
    if (list < 0 || list > 2)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return m_headerItems[list];
}
