// The task assignment changes of the task-assignment notice, one entry per employee, visited
// in ascending user Id.
#pragma once

#include "base/VSplayTree.h"
#include "notify/VIntPointerArray.h"

#include <cstdint>

// The tasks one employee gained and lost, each list in the order the tasks were found.
struct TaskAssignmentChange {
    VIntPointerArray added;
    VIntPointerArray removed;
};

class VUserTaskChangeMap : public VSplayTree {
public:
    struct Entry {
        uint32_t userId;
        TaskAssignmentChange change;
    };

    VUserTaskChangeMap() = default;
    ~VUserTaskChangeMap() override { DeleteAll(); }

    // Keys are pointers to user Ids, compared unsigned.
    int Compare(const void* key, const void* item) const override;
    void DeleteItem(void* item) override { delete static_cast<Entry*>(item); }
    const void* GetItemKey(const void* item) const override {
        return &static_cast<const Entry*>(item)->userId;
    }

    // A new entry with two empty lists; false, and the present entry untouched, when the user
    // has one.
    bool Add(uint32_t userId);
    // The user's entry, or null.
    Entry* Find(uint32_t userId) { return static_cast<Entry*>(VSplayTree::Find(&userId)); }

    Entry* First() { return static_cast<Entry*>(VSplayTree::First()); }
    Entry* Next() { return static_cast<Entry*>(VSplayTree::Next()); }
};
