/*
 * Supplies the ordering and the freeing that VSplayTree needs for its keyed maps, and records the
 * key a copied row received under the key it had in the source.
 */
#include "migrator/full/VIdMaps.h"

#include "data/Row.h"
#include "data/VSQLDatum.h"

#include <new>

namespace {

template <typename T>
int Order(T left, T right) {
    // Compares rather than subtracts: the difference of two unsigned keys never falls below zero.
    return left < right ? -1 : (left > right ? 1 : 0);
}

} // namespace

VIdMap::~VIdMap() {
    // The tree is emptied here, while DeleteItem still resolves to this class; in the base
    // destructor the override is gone.
    DeleteAll();
}

int VIdMap::Compare(const void* key, const void* item) const {
    return Order(*static_cast<const uint32_t*>(key),
                 static_cast<const VIdMapItem*>(item)->sourceId);
}

void VIdMap::DeleteItem(void* item) {
    delete static_cast<VIdMapItem*>(item);
}

VIdPairMap::~VIdPairMap() {
    DeleteAll();
}

int VIdPairMap::Compare(const void* key, const void* item) const {
    const auto* a = static_cast<const VIdPairMapItem*>(key);
    const auto* b = static_cast<const VIdPairMapItem*>(item);
    // The second id fills the upper 32 bits and so decides first: second 1 with first 9 sorts
    // before second 3 with first 2.
    const uint64_t left = (static_cast<uint64_t>(a->second) << 32) | a->first;
    const uint64_t right = (static_cast<uint64_t>(b->second) << 32) | b->first;
    return Order(left, right);
}

void VIdPairMap::DeleteItem(void* item) {
    ::operator delete(item);
}

VIdObjectMap::~VIdObjectMap() {
    DeleteAll();
}

int VIdObjectMap::Compare(const void* key, const void* item) const {
    return Order(*static_cast<const uint32_t*>(key),
                 *static_cast<const VIdObjectMapItem*>(item)->key);
}

const void* VIdObjectMap::GetItemKey(const void* item) const {
    return static_cast<const VIdObjectMapItem*>(item)->key;
}

void VIdObjectMap::DeleteItem(void* item) {
    auto* entry = static_cast<VIdObjectMapItem*>(item);
    delete entry->object;
    delete entry->key;
    delete entry;
}

int RecordIdPair(const Row& source, const Row& inserted, VIdMap& map) {
    auto* item = new VIdMapItem{source.GetField(u"Id").Value(),
                                static_cast<int32_t>(inserted.GetField(u"Id").Value())};
    if (!map.Insert(item))
        delete item;
    return 1;
}
