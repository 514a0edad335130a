#include "business/timeoff/VBLTimeOffCodeWriter.h"

#include "business/base/VBLWritableColumns.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"

VBLTimeOffCodeWriter::VBLTimeOffCodeWriter(ISQLDatabase* database) : m_rows(database, u"Timeoff") {}

void VBLTimeOffCodeWriter::StartNew() {
    m_rows.AddRow();
    m_new = true;
}

bool VBLTimeOffCodeWriter::Find(const VSQLDatum& id) {
    m_rows.Select(WhereEqual(u"Id", id), nullptr, 0, -1);
    m_new = false;
    return m_rows.GetRowCount() == 1;
}

VSQLDatum& VBLTimeOffCodeWriter::Column(std::u16string_view name) {
    if (!IsOneOfColumns(name, {u"Name", u"Code", u"Description", u"Disabled", u"DisplayAs",
                               u"AccrueFrequencyType", u"AccrueDate", u"AccrueHours",
                               u"ResetFrequencyType", u"ResetDate", u"ResetHours"}))
        RefuseColumn(u"Timeoff", name);
    return m_rows.GetRow(0).GetField(Vantrel::String(name));
}

void VBLTimeOffCodeWriter::Save() {
    if (!m_new) {
        m_rows.Update();
        return;
    }
    Row& row = m_rows.GetRow(0);
    const VSQLDatum now = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime::Now());
    row.GetField(u"AccrueLastTimeExecuted").Assign(now);
    row.GetField(u"ResetLastTimeExecuted").Assign(now);
    row.GetField(u"SystemRequired").FromText(u"0");
    m_rows.Insert();
}
