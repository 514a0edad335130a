/*
 * Holds what the line formatters share: the test for bucket cells and the look-up of translated
 * texts.
 */
#include "reporting/output/VReportLineFormatter.h"

#include "reporting/VReportCellRow.h"
#include "reporting/VReportContext.h"

bool IsBucketKeyed(const VReportCell& cell) {
    const Vantrel::String bucket(u"bucketmethodhack:");
    // Only the first label counts; a cell without labels is not bucket-keyed.
    return !cell.labels.empty() && cell.labels[0].GetLength() >= bucket.GetLength() &&
           cell.labels[0].Left(bucket.GetLength()) == bucket;
}

Vantrel::String VReportLineFormatter::Text(const char16_t* key) const {
    return m_values->GetContext().GetReportText(Vantrel::String(key));
}
