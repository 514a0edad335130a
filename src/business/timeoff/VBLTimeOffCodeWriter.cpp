#include "business/timeoff/VBLTimeOffCodeWriter.h"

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

Row& VBLTimeOffCodeWriter::Fields() {
    return m_rows.GetRow(0);
}

void VBLTimeOffCodeWriter::Save() {
    if (!m_new) {
        m_rows.Update();
        return;
    }
    Row& row = Fields();
    const VSQLDatum now = VSQLDateTime::VSQLDateTimeFromValue(sql_datetime::Now());
    row.GetField(u"AccrueLastTimeExecuted").Assign(now);
    row.GetField(u"ResetLastTimeExecuted").Assign(now);
    row.GetField(u"SystemRequired").FromText(u"0");
    m_rows.Insert();
}
