#include "base/VStringMap.h"

#include <memory>

using Vantrel::String;

int VStringMap::Compare(const void* key, const void* item) const {
    return static_cast<const String*>(key)->CompareIgnoringCase(
        *static_cast<const VStringMapEntry*>(item)->key);
}

void VStringMap::DeleteItem(void* item) {
    std::unique_ptr<VStringMapEntry> entry(static_cast<VStringMapEntry*>(item));
    DestroyEntry(entry->key, entry->value);
}

bool VStringMap::Insert(String* key, void* value) {
    auto entry = std::make_unique<VStringMapEntry>(VStringMapEntry{key, value});
    if (!VSplayTree::Insert(entry.get()))
        return false;
    entry.release();
    return true;
}

void* VStringMap::FindValue(const String& key) {
    VStringMapEntry* entry = Find(key);
    return entry ? entry->value : nullptr;
}

bool VStringMap::Delete(const String& key) {
    VStringMapEntry* entry = Find(key);
    return entry && VSplayTree::Delete(entry);
}

int VStringIntMap::Compare(const void* key, const void* item) const {
    return static_cast<const String*>(key)->CompareIgnoringCase(
        static_cast<const VStringIntPair*>(item)->name);
}

bool VStringIntMap::InsertRecord(const VStringIntPair& record) {
    auto copy = std::make_unique<VStringIntPair>(record);
    if (!VSplayTree::Insert(copy.get()))
        return false;
    copy.release();
    return true;
}

bool VStringIntMap::Insert(const String& name, int value) {
    return InsertRecord(VStringIntPair{name, value});
}

bool VStringIntMap::Delete(const String& name) {
    VStringIntPair* record = Find(name);
    return record && VSplayTree::Delete(record);
}
