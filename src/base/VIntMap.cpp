#include "base/VIntMap.h"

#include <cstdint>
#include <memory>

int VIntMap::Compare(const void* key, const void* item) const {
    const auto a = static_cast<uint32_t>(*static_cast<const int*>(key));
    const auto b = static_cast<uint32_t>(static_cast<const VIntPair*>(item)->key);
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool VIntMap::Insert(int key, int value) {
    auto record = std::make_unique<VIntPair>(VIntPair{key, value});
    if (!VSplayTree::Insert(record.get()))
        return false;
    record.release();
    return true;
}

bool VIntMap::Delete(int key) {
    VIntPair* record = Find(key);
    return record && VSplayTree::Delete(record);
}
