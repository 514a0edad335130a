// The order in which a select returns its rows: a list of field names, each ascending or
// descending. A counted handle: copies share the list, and Assign, SetFields and Parse change
// it in place. The dialect writes the ORDER BY text (and ends it on the full primary key).
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"
#include "base/VPointerArray.h"

#include <initializer_list>

class VSQLSortField {
public:
    explicit VSQLSortField(const Vantrel::String& name, int descending = 0)
        : m_name(name), m_descending(descending) {}

    const Vantrel::String& GetName() const { return m_name; }
    // 1 = descending.
    int GetDescending() const { return m_descending; }
    bool IsDescending() const { return m_descending != 0; }

private:
    Vantrel::String m_name;
    int m_descending;
};

class VSQLSortOrder {
public:
    // A new handle to a new empty list.
    VSQLSortOrder();
    VSQLSortOrder(const VSQLSortOrder& other) = default;
    VSQLSortOrder& operator=(const VSQLSortOrder& other) = default;
    ~VSQLSortOrder();

    // A new list holding copies of the fields, in order.
    static VSQLSortOrder VSQLSortOrderFromFields(std::initializer_list<VSQLSortField> fields);
    // The rows in whatever order the database finds them: the select has no ORDER BY, for a
    // caller that sorts them itself. An empty list; any field added, or a Clear, Assign,
    // SetFields or Parse, makes it an ordinary order again.
    static VSQLSortOrder AnyOrder();
    bool IsAnyOrder() const { return m_anyOrder && IsEmpty(); }

    int GetCount() const;
    bool IsEmpty() const { return GetCount() == 0; }
    // The field at position; Vantrel::Exception ERROR_OUTOFRANGE outside 0 to count - 1.
    const VSQLSortField& GetAt(int position) const;

    // Appends a copy of the field.
    void Add(const VSQLSortField& field);
    // Appends copies of the other's fields (the other may share this list).
    void Append(const VSQLSortOrder& other);
    // Clears the shared list, then appends copies of the other's fields.
    void Assign(const VSQLSortOrder& other);
    // Clears the shared list, then appends copies of count fields.
    void SetFields(int count, const VSQLSortField* fields);
    // Deletes every field of the shared list.
    void Clear();
    // Clears the list and fills it from comma-separated names: a leading "-" makes a name
    // descending; empty items are skipped; each name is decoded (DecodeTextW kind 1, so %2D
    // is a literal "-"); names are not trimmed. A null text leaves the list empty.
    void Parse(const char16_t* text);

    bool SharesList(const VSQLSortOrder& other) const { return m_list.Get() == other.m_list.Get(); }

private:
    using List = VOwnedRecordArray<VSQLSortField>;
    VCountedPtr<List> m_list;
    bool m_anyOrder = false;
};
