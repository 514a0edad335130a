// The keyed containers of the full migrators that give copied rows new keys: old key to new key
// (also used as a plain set of ids), a key of two ids, and an id to an owned object. Each owns
// its items; inserting an item whose key is present stores nothing and leaves the item with the
// caller.
#pragma once

#include "base/VSplayTree.h"

#include <cstdint>

class Row;

struct VIdMapItem {
    uint32_t sourceId;
    int32_t destinationId;
};

class VIdMap : public VSplayTree {
public:
    ~VIdMap() override;
    int Compare(const void* key, const void* item) const override;
    void DeleteItem(void* item) override;
    // The item of the source id, or null.
    VIdMapItem* FindId(uint32_t sourceId) { return static_cast<VIdMapItem*>(Find(&sourceId)); }
};

// Callers may make their items longer; the first two fields are the key.
struct VIdPairMapItem {
    uint32_t first;
    uint32_t second;
};

// Ordered by the second id, then the first.
class VIdPairMap : public VSplayTree {
public:
    ~VIdPairMap() override;
    int Compare(const void* key, const void* item) const override;
    // Items are allocated with operator new of their own type's size by the map's user, and
    // freed as the storage they are.
    void DeleteItem(void* item) override;
};

class VIdObject {
public:
    virtual ~VIdObject() = default;
};

struct VIdObjectMapItem {
    uint32_t* key;
    VIdObject* object;
};

class VIdObjectMap : public VSplayTree {
public:
    ~VIdObjectMap() override;
    int Compare(const void* key, const void* item) const override;
    const void* GetItemKey(const void* item) const override;
    void DeleteItem(void* item) override;
};

// Records {source row's Id, inserted row's Id}; the first entry of a source id stays. Always 1.
int RecordIdPair(const Row& source, const Row& inserted, VIdMap& map);
