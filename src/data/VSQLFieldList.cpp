#include "data/VSQLFieldList.h"

#include "base/Exception.h"
#include "data/VSQLDatum.h"

using Vantrel::Exception;
using Vantrel::String;

// --- Entries ---

const char16_t* VSQLFieldListEntry::GetAggregateName(int aggregate) {
    static const char16_t* const names[] = {u"<undefined>", u"SUM", u"AVG",
                                            u"MIN",         u"MAX", u"COUNT"};
    if (aggregate < AGGREGATE_NONE || aggregate > AGGREGATE_COUNT)
        throw Exception(Vantrel::ERROR_NEVERHERE);
    return names[aggregate];
}

bool VSQLFieldListEntry::IsCompatible(int typeWord) const {
    const int type = typeWord & SQL_TYPE_MASK;
    switch (m_aggregate) {
    case AGGREGATE_NONE:
    case AGGREGATE_MIN:
    case AGGREGATE_MAX:
        return true;
    case AGGREGATE_SUM:
    case AGGREGATE_AVG:
        return type == TYPE_SEQUENCE || type == TYPE_REFERENCE || type == TYPE_INT ||
               type == TYPE_REAL || type == TYPE_NUMERIC || type == TYPE_MONEY ||
               type == TYPE_ELAPSEDTIME;
    case AGGREGATE_COUNT:
        return type == TYPE_SEQUENCE || type == TYPE_REFERENCE || type == TYPE_INT;
    default:
        throw Exception(Vantrel::ERROR_NEVERHERE);
    }
}

// --- Lists ---

VSQLFieldList::VSQLFieldList() : m_list(new List(8, 8)) {}

VSQLFieldList::~VSQLFieldList() = default;

void VSQLFieldList::AddField(const String& name) {
    Add(VSQLFieldListEntry(name));
}

VSQLFieldList VSQLFieldList::OfNames(std::span<const char16_t* const> names) {
    VSQLFieldList fields;
    for (const char16_t* name : names)
        fields.AddField(String(name));
    return fields;
}

void VSQLFieldList::Add(const VSQLFieldListEntry& entry) {
    auto* copy = new VSQLFieldListEntry(entry);
    try {
        m_list->Add(copy);
    } catch (...) {
        delete copy;
        throw;
    }
}

void VSQLFieldList::Append(const VSQLFieldList& other) {
    // The count is taken first: appending a shared list to itself doubles it once.
    const int count = other.GetCount();
    for (int i = 0; i < count; ++i)
        Add(other.GetAt(i));
}

void VSQLFieldList::Assign(const VSQLFieldList& other) {
    if (SharesList(other))
        return; // clearing first would lose the entries to be copied
    Clear();
    Append(other);
}

void VSQLFieldList::Clear() {
    m_list->RemoveAll();
}

int VSQLFieldList::GetCount() const {
    return static_cast<int>(m_list->GetCount());
}

const VSQLFieldListEntry& VSQLFieldList::GetAt(int position) const {
    if (position < 0 || position >= GetCount())
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return *m_list->Get(static_cast<unsigned int>(position));
}
