// The fields a partial row set selects, each optionally under an aggregate function. A counted
// handle: copies share the list, and Assign changes it in place.
#pragma once

#include "base/StringT.h"
#include "base/VCountedPtr.h"
#include "base/VPointerArray.h"
#include "data/ISQLRowDefinition.h"

#include <initializer_list>
#include <span>

class VSQLFieldListEntry {
public:
    // A field under an aggregate code (AGGREGATE_NONE to AGGREGATE_COUNT).
    explicit VSQLFieldListEntry(const Vantrel::String& name, int aggregate = AGGREGATE_NONE)
        : m_name(name), m_aggregate(aggregate) {}

    const Vantrel::String& GetName() const { return m_name; }
    int GetAggregate() const { return m_aggregate; }

    // Whether the aggregate accepts a field of the type word (its low byte is the type): SUM
    // and AVG take ids and numbers, COUNT ids and INT only, MIN, MAX and none every type.
    // A code outside 0 to 5: Vantrel::Exception ERROR_NEVERHERE.
    bool IsCompatible(int typeWord) const;

    // "<undefined>", "SUM", "AVG", "MIN", "MAX", "COUNT" by code; ERROR_NEVERHERE outside 0-5.
    static const char16_t* GetAggregateName(int aggregate);

private:
    Vantrel::String m_name;
    int m_aggregate;
};

class VSQLFieldList {
public:
    // A new handle to a new empty list.
    VSQLFieldList();
    VSQLFieldList(const VSQLFieldList& other) = default;
    VSQLFieldList& operator=(const VSQLFieldList& other) = default;
    ~VSQLFieldList();

    // Appends a field without an aggregate.
    void AddField(const Vantrel::String& name);
    // A list of the named fields, without aggregates, in their order.
    static VSQLFieldList OfNames(std::span<const char16_t* const> names);
    static VSQLFieldList OfNames(std::initializer_list<const char16_t*> names) {
        return OfNames(std::span<const char16_t* const>(names.begin(), names.size()));
    }
    // Appends a copy of the entry.
    void Add(const VSQLFieldListEntry& entry);
    // Appends copies of the other's entries (the other may share this list).
    void Append(const VSQLFieldList& other);
    // Clears the shared list, then appends copies of the other's entries.
    void Assign(const VSQLFieldList& other);
    // Deletes every entry of the shared list.
    void Clear();

    int GetCount() const;
    // The entry at position; Vantrel::Exception ERROR_OUTOFRANGE outside 0 to count - 1.
    const VSQLFieldListEntry& GetAt(int position) const;

    bool SharesList(const VSQLFieldList& other) const { return m_list.Get() == other.m_list.Get(); }

private:
    using List = VOwnedRecordArray<VSQLFieldListEntry>;
    VCountedPtr<List> m_list;
};
