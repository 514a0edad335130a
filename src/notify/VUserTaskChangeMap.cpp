#include "notify/VUserTaskChangeMap.h"

#include <memory>

int VUserTaskChangeMap::Compare(const void* key, const void* item) const {
    const uint32_t a = *static_cast<const uint32_t*>(key);
    const uint32_t b = static_cast<const Entry*>(item)->userId;
    return a < b ? -1 : (a > b ? 1 : 0);
}

bool VUserTaskChangeMap::Add(uint32_t userId) {
    // Built whole before it goes in, so that a refused entry is simply dropped.
    auto entry = std::make_unique<Entry>();
    entry->userId = userId;
    if (!VSplayTree::Insert(entry.get()))
        return false;
    entry.release();
    return true;
}
