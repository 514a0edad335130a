// The rows of one table as a sequence of elements: each mapped attribute reads a column of the
// current row; a row service may refuse rows, format the mapped values, add attributes of its
// own and give a row its children.
#pragma once

#include "base/VVariableList.h"
#include "base/VXmlIterator.h"
#include "data/VSQLQuery.h"

#include <memory>
#include <optional>

class ISQLDatabase;
class Row;
class VSQLDatum;
class VSQLRowSet;
class VXmlQuery;

class VXmlQueryService {
public:
    virtual ~VXmlQueryService() = default;
    // Whether the row is taken; the service may set the element's own attributes.
    virtual bool Accept(VXmlQuery& element, Row& row, VVariableList& ownAttributes) = 0;
    // The text of a mapped column.
    virtual void FormatValue(Vantrel::String& out, int index, const Vantrel::String& name,
                             const VSQLDatum& value) = 0;
    // An iterator over the row's children, or an empty handle for none.
    virtual VCountedPtr<VXmlIterator> CreateChildren(VXmlQuery& element, Row& row) = 0;
};

class VXmlQuery : public VXmlIterator {
public:
    // Reads blockSize rows at a time (-1: every row at once) of the table that match the
    // condition (none: every row).
    VXmlQuery(const char16_t* elementName, ISQLDatabase* database, const char16_t* tableName,
              const VSQLQuery* condition, int blockSize);
    ~VXmlQuery() override;

    // The attribute reads the column (named without regard to case).
    void MapAttribute(const char16_t* attribute, const char16_t* column);
    void SetService(std::shared_ptr<VXmlQueryService> service);

    bool Next() override;
    VCountedPtr<VXmlIterator> GetChildren() override;
    Vantrel::String GetName() override;
    Vantrel::String GetText() override;
    Vantrel::String GetAttribute(const char16_t* name) override;
    int GetAttributeCount() override;
    Vantrel::String GetAttributeName(int index) override;
    Vantrel::String GetAttributeValue(int index) override;

    ISQLDatabase* GetDatabase() const { return m_database; }

protected:
    // The attribute reads what the column text names (a name here, a position for raw SQL).
    void MapColumn(const char16_t* attribute, const Vantrel::String& column);
    // The empty rows that the blocks are read into, and the read of one block.
    virtual std::unique_ptr<VSQLRowSet> CreateRows();
    virtual void ReadBlock(VSQLRowSet& rows, int first, int count);
    // The datum of the row that a mapped column text names.
    virtual const VSQLDatum& MappedDatum(Row& row, const Vantrel::String& column);

    // Whether the current row is taken: the service's answer, or true without one.
    virtual bool AcceptRow(Row& row);
    // The value of the attribute at the index (mapped ones first, then the own ones).
    virtual Vantrel::String AttributeValue(int index);

private:
    enum class State { BeforeFirst, Positioned, Finished };

    void CheckState() const;
    Row& CurrentRow();

    Vantrel::String m_elementName;
    ISQLDatabase* m_database;
    Vantrel::String m_tableName;
    std::optional<VSQLQuery> m_condition;
    int m_blockSize;
    VVariableList m_mapping;
    VVariableList m_ownAttributes;
    std::unique_ptr<VSQLRowSet> m_rows;
    int m_index = -1;
    int m_nextFirst = 0;
    std::shared_ptr<VXmlQueryService> m_service;
    State m_state = State::BeforeFirst;
};
