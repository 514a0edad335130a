/*
 * Reads a table block by block and offers the current row as an element. Next drives everything:
 * it creates the row set on first use, refills it when the block is used up, and passes over rows
 * that the service refuses. The getters check the state and then read from the row at m_index.
 * Subclasses change the source of the rows through CreateRows, ReadBlock and MappedDatum, while
 * the walk itself stays here.
 */
#include "notify/VXmlQuery.h"

#include "data/Row.h"
#include "data/VSQLRowSet.h"

using Vantrel::String;

VXmlQuery::VXmlQuery(const char16_t* elementName, ISQLDatabase* database, const char16_t* tableName,
                     const VSQLQuery* condition, int blockSize)
    : m_elementName(elementName), m_database(database), m_tableName(tableName),
      m_blockSize(blockSize) {
    // The condition is copied, so the caller's query may end before the first read; the database
    // is kept as a bare pointer and must outlive the reading.
    if (condition)
        m_condition = *condition;
}

VXmlQuery::~VXmlQuery() = default;

void VXmlQuery::MapAttribute(const char16_t* attribute, const char16_t* column) {
    MapColumn(attribute, String(column));
}

void VXmlQuery::MapColumn(const char16_t* attribute, const String& column) {
    m_mapping.SetValue(String(attribute), column);
}

std::unique_ptr<VSQLRowSet> VXmlQuery::CreateRows() {
    return std::make_unique<VSQLRowSet>(m_database, m_tableName.GetText());
}

void VXmlQuery::ReadBlock(VSQLRowSet& rows, int first, int count) {
    rows.Select(m_condition ? &*m_condition : nullptr, nullptr, first, count);
}

const VSQLDatum& VXmlQuery::MappedDatum(Row& row, const String& column) {
    return row.GetField(column.GetText());
}

void VXmlQuery::SetService(std::shared_ptr<VXmlQueryService> service) {
    m_service = std::move(service);
}

void VXmlQuery::CheckState() const {
    RequirePositioned(m_state != State::BeforeFirst, m_state == State::Finished);
}

Row& VXmlQuery::CurrentRow() {
    CheckState();
    return m_rows->GetRow(m_index);
}

bool VXmlQuery::Next() {
    if (m_state == State::Finished)
        CheckState();
    if (!m_rows)
        m_rows = CreateRows();
    for (;;) {
        // Set before the row is offered, so that a service may already call the element's getters
        // from Accept.
        m_state = State::Positioned;
        ++m_index;
        // The index starts at -1 and the new row set is empty, so the first call reaches 0 >= 0
        // and reads the first block.
        if (m_index >= m_rows->GetRowCount()) {
            // The next block; after a read of every row (block size -1) there is none.
            if (m_nextFirst < 0)
                m_rows->RemoveAllRows();
            else
                ReadBlock(*m_rows, m_nextFirst, m_blockSize);
            // With a block size of 50 the reads start at 0, 50 and 100; with -1 the single read
            // starts at 0 and this turns to -1.
            m_nextFirst = m_blockSize < 0 ? -1 : m_nextFirst + m_blockSize;
            m_index = 0;
        }
        // Only an empty block ends the walk: 60 rows in blocks of 50 take three reads, of 50, 10
        // and 0 rows.
        if (m_rows->GetRowCount() == 0) {
            m_state = State::Finished;
            return false;
        }
        if (AcceptRow(m_rows->GetRow(m_index)))
            return true;
    }
}

bool VXmlQuery::AcceptRow(Row& row) {
    // The own attributes are not cleared between rows, so a service must replace what it set for
    // the row before.
    return !m_service || m_service->Accept(*this, row, m_ownAttributes);
}

VCountedPtr<VXmlIterator> VXmlQuery::GetChildren() {
    Row& row = CurrentRow();
    if (m_service)
        if (VCountedPtr<VXmlIterator> children = m_service->CreateChildren(*this, row);
            children.Get())
            return children;
    return VCountedPtr<VXmlIterator>(new VXmlEmptyIterator);
}

String VXmlQuery::GetName() {
    CheckState();
    return m_elementName;
}

String VXmlQuery::GetText() {
    CheckState();
    return String();
}

String VXmlQuery::GetAttribute(const char16_t* name) {
    CheckState();
    const String key(name);
    // A mapped attribute hides an own attribute of the same name.
    if (m_mapping.Contains(key))
        return AttributeValue(static_cast<int>(m_mapping.IndexOf(key)));
    return m_ownAttributes.GetValue(key);
}

int VXmlQuery::GetAttributeCount() {
    CheckState();
    return static_cast<int>(m_mapping.GetCount() + m_ownAttributes.GetCount());
}

String VXmlQuery::GetAttributeName(int index) {
    CheckState();
    const unsigned int mapped = m_mapping.GetCount();
    if (index >= 0 && static_cast<unsigned int>(index) < mapped)
        return m_mapping.GetName(static_cast<unsigned int>(index));
    // Own attributes follow the mapped ones: with 3 mapped, index 4 is own attribute 1. A negative
    // index wraps to a huge unsigned number.
    return m_ownAttributes.GetName(static_cast<unsigned int>(index) - mapped);
}

String VXmlQuery::GetAttributeValue(int index) {
    CheckState();
    return AttributeValue(index);
}

String VXmlQuery::AttributeValue(int index) {
    Row& row = CurrentRow();
    const unsigned int mapped = m_mapping.GetCount();
    if (index < 0 || static_cast<unsigned int>(index) >= mapped)
        return m_ownAttributes.GetValueAt(static_cast<unsigned int>(index) - mapped);
    const String name = m_mapping.GetName(static_cast<unsigned int>(index));
    const VSQLDatum& value =
        MappedDatum(row, m_mapping.GetValueAt(static_cast<unsigned int>(index)));
    String text;
    if (m_service)
        m_service->FormatValue(text, index, name, value);
    else
        text = value.ToString();
    return text;
}
