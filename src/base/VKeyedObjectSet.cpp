#include "base/VKeyedObjectSet.h"

#include <cstdint>
#include <memory>

int VKeyedObjectSet::Tree::Compare(const void* key, const void* item) const {
    const auto a = static_cast<uint32_t>(*static_cast<const int*>(key));
    const auto b = static_cast<uint32_t>(static_cast<const Record*>(item)->key);
    return a < b ? -1 : (a > b ? 1 : 0);
}

void VKeyedObjectSet::Tree::DeleteItem(void* item) {
    std::unique_ptr<Record> record(static_cast<Record*>(item));
    m_owner.DestroyObject(record->object);
}

VKeyedObjectSet::VKeyedObjectSet() : m_tree(*this) {}

VKeyedObjectSet::~VKeyedObjectSet() = default;

bool VKeyedObjectSet::Insert(int key, void* object) {
    auto record = std::make_unique<Record>(Record{key, object});
    m_dirty = true;
    if (!m_tree.Insert(record.get()))
        return false;
    record.release();
    ++m_count;
    return true;
}

void* VKeyedObjectSet::Find(int key) {
    auto* record = static_cast<Record*>(m_tree.Find(&key));
    return record ? record->object : nullptr;
}

bool VKeyedObjectSet::Remove(int key) {
    void* record = m_tree.Find(&key);
    if (!record)
        return false;
    m_dirty = true;
    --m_count;
    m_tree.Delete(record);
    return true;
}

void VKeyedObjectSet::RemoveAll() {
    m_dirty = true;
    m_index.RemoveAll();
    m_count = 0;
    m_tree.DeleteAll();
}

void VKeyedObjectSet::RebuildIndex() {
    if (!m_dirty)
        return;
    m_index.RemoveAll();
    for (auto* record = static_cast<Record*>(m_tree.First()); record;
         record = static_cast<Record*>(m_tree.Next()))
        m_index.AppendCopy(record->object);
    m_dirty = false;
}

void* VKeyedObjectSet::GetAt(unsigned int index) {
    RebuildIndex();
    if (index >= m_index.GetCount())
        return nullptr;
    return m_index.GetWord(index);
}
