/*
 * Keeps heap-allocated items in splay trees that handle them as untyped pointers, so ownership
 * changes hands at insertion. The inserting methods build an item under a unique_ptr and release
 * it only once the tree has accepted it; a refused item is freed on return. Set and the lookups by
 * name go through Find first.
 */
#include "base/VStringPairSet.h"

#include <memory>

using Vantrel::String;

// The key is a bare String but the item is a whole pair, so the two casts differ; GetItemKey hands
// out the same kind of key.
int VStringPairSet::Compare(const void* key, const void* item) const {
    return static_cast<const String*>(key)->CompareIgnoringCase(
        static_cast<const VStringPair*>(item)->name);
}

bool VStringPairSet::Insert(const String& name, const String& value) {
    auto pair = std::make_unique<VStringPair>(VStringPair{name, value});
    if (!VSplayTree::Insert(pair.get()))
        return false;
    pair.release();
    return true;
}

void VStringPairSet::Set(const String& name, const String& value) {
    if (VStringPair* pair = Find(name)) {
        pair->value = value;
        return;
    }
    // The failed search has left the name's neighbour at the root: no second search.
    auto pair = std::make_unique<VStringPair>(VStringPair{name, value});
    if (InsertAfterFailedFind(pair.get()))
        pair.release();
}

void VStringPairSet::SetText(const char16_t* name, const char16_t* value) {
    Set(String(name), String(value));
}

void VStringPairSet::SetString(const char16_t* name, const String& value) {
    Set(String(name), value);
}

String* VStringPairSet::FindValue(const String& name) {
    VStringPair* pair = Find(name);
    // The pointer leads into the stored pair: writing through it changes the set, and it dangles
    // once the pair is deleted.
    return pair ? &pair->value : nullptr;
}

bool VStringPairSet::Delete(const String& name) {
    VStringPair* pair = Find(name);
    return pair && VSplayTree::Delete(pair);
}

int VStringSet::Compare(const void* key, const void* item) const {
    return static_cast<const String*>(key)->CompareIgnoringCase(*static_cast<const String*>(item));
}

bool VStringSet::InsertCopy(const String& string) {
    auto copy = std::make_unique<String>(string);
    if (!Insert(copy.get()))
        return false;
    copy.release();
    return true;
}
