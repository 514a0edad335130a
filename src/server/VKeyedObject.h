// Objects kept in a splay tree under a text key (sessions by id, database entries by name).
// Keys compare as the string class compares, ignoring case.
#pragma once

#include "base/StringT.h"
#include "base/VSplayTree.h"

class VKeyedObject {
public:
    explicit VKeyedObject(const Vantrel::String& key) : m_key(key) {}
    VKeyedObject(const VKeyedObject&) = delete;
    VKeyedObject& operator=(const VKeyedObject&) = delete;
    virtual ~VKeyedObject();

    const Vantrel::String& GetKey() const { return m_key; }

private:
    Vantrel::String m_key;
};

// A tree of keyed objects that owns them: removing an item with Delete, or DeleteAll,
// destroys the object. Find and Remove take a pointer to a Vantrel::String key.
class VKeyedObjectTree : public VSplayTree {
public:
    VKeyedObjectTree() = default;
    ~VKeyedObjectTree() override;

    int Compare(const void* key, const void* item) const override;
    void DeleteItem(void* item) override;
    const void* GetItemKey(const void* item) const override {
        return &static_cast<const VKeyedObject*>(item)->GetKey();
    }

    VKeyedObject* FindKey(const Vantrel::String& key) {
        return static_cast<VKeyedObject*>(Find(&key));
    }
};
