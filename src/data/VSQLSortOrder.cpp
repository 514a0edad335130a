#include "data/VSQLSortOrder.h"

#include "base/Exception.h"
#include "base/TextEncoding.h"

using Vantrel::Exception;
using Vantrel::String;

namespace {

template <class List, class Item>
void AppendCopy(List& list, const Item& item) {
    auto* copy = new Item(item);
    try {
        list.Add(copy);
    } catch (...) {
        delete copy;
        throw;
    }
}

} // namespace

VSQLSortOrder::VSQLSortOrder() : m_list(new List(8, 4)) {}

VSQLSortOrder::~VSQLSortOrder() = default;

VSQLSortOrder VSQLSortOrder::VSQLSortOrderFromFields(std::initializer_list<VSQLSortField> fields) {
    VSQLSortOrder order;
    for (const VSQLSortField& field : fields)
        order.Add(field);
    return order;
}

VSQLSortOrder VSQLSortOrder::AnyOrder() {
    VSQLSortOrder order;
    order.m_anyOrder = true;
    return order;
}

int VSQLSortOrder::GetCount() const {
    return static_cast<int>(m_list->GetCount());
}

const VSQLSortField& VSQLSortOrder::GetAt(int position) const {
    if (position < 0 || position >= GetCount())
        throw Exception(Vantrel::ERROR_OUTOFRANGE);
    return *m_list->Get(static_cast<unsigned int>(position));
}

void VSQLSortOrder::Add(const VSQLSortField& field) {
    AppendCopy(*m_list, field);
}

void VSQLSortOrder::Append(const VSQLSortOrder& other) {
    // The count is taken first: appending a shared list to itself doubles it once.
    const int count = other.GetCount();
    for (int i = 0; i < count; ++i)
        Add(other.GetAt(i));
}

void VSQLSortOrder::Assign(const VSQLSortOrder& other) {
    if (SharesList(other))
        return; // clearing first would lose the fields to be copied
    Clear();
    Append(other);
    m_anyOrder = other.m_anyOrder;
}

void VSQLSortOrder::SetFields(int count, const VSQLSortField* fields) {
    Clear();
    for (int i = 0; i < count; ++i)
        Add(fields[i]);
}

void VSQLSortOrder::Clear() {
    m_list->RemoveAll();
    m_anyOrder = false;
}

void VSQLSortOrder::Parse(const char16_t* text) {
    Clear();
    if (!text)
        return;
    const char16_t* item = text;
    for (;;) {
        const char16_t* end = item;
        while (*end && *end != u',')
            ++end;
        int descending = 0;
        const char16_t* name = item;
        if (name < end && *name == u'-') {
            descending = 1;
            ++name;
        }
        if (name < end) {
            const String raw(static_cast<unsigned int>(end - name), name);
            Add(VSQLSortField(Vantrel::DecodeTextW(raw, 1), descending));
        }
        if (!*end)
            break;
        item = end + 1;
    }
}
