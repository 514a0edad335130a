// String-keyed sets on the splay tree. Keys compare ignoring ASCII case, whatever case flag
// a key string carries (one rule, so that the tree's order holds).
#pragma once

#include "base/StringT.h"
#include "base/VSplayTree.h"

// A name and its value.
struct VStringPair {
    Vantrel::String name;
    Vantrel::String value;
};

// Name/value pairs, unique by name. The set owns its pairs.
class VStringPairSet : public VSplayTree {
public:
    VStringPairSet() = default;
    ~VStringPairSet() override { DeleteAll(); }

    int Compare(const void* key, const void* item) const override;
    void DeleteItem(void* item) override { delete static_cast<VStringPair*>(item); }
    const void* GetItemKey(const void* item) const override {
        return &static_cast<const VStringPair*>(item)->name;
    }

    // Stores copies of both strings; false (nothing stored) when the name is present.
    bool Insert(const Vantrel::String& name, const Vantrel::String& value);
    // Replaces the value stored under the name, or inserts the pair when the name is absent.
    void Set(const Vantrel::String& name, const Vantrel::String& value);
    void SetText(const char16_t* name, const char16_t* value);
    void SetString(const char16_t* name, const Vantrel::String& value);
    // The stored value, or null.
    Vantrel::String* FindValue(const Vantrel::String& name);
    // The stored pair, or null.
    VStringPair* Find(const Vantrel::String& name) {
        return static_cast<VStringPair*>(VSplayTree::Find(&name));
    }
    // Removes and destroys the pair stored under the name; false when absent.
    bool Delete(const Vantrel::String& name);

    VStringPair* First() { return static_cast<VStringPair*>(VSplayTree::First()); }
    VStringPair* Last() { return static_cast<VStringPair*>(VSplayTree::Last()); }
    VStringPair* Next() { return static_cast<VStringPair*>(VSplayTree::Next()); }
    VStringPair* Current() const { return static_cast<VStringPair*>(VSplayTree::Current()); }
};

// A set of heap strings ordered by their texts. The set owns its strings.
class VStringSet : public VSplayTree {
public:
    VStringSet() = default;
    ~VStringSet() override { DeleteAll(); }

    int Compare(const void* key, const void* item) const override;
    void DeleteItem(void* item) override { delete static_cast<Vantrel::String*>(item); }

    // Takes the string when inserted; false when an equal text is present (the string stays
    // the caller's).
    bool Insert(Vantrel::String* string) { return VSplayTree::Insert(string); }
    // Inserts a heap copy; false when an equal text is present.
    bool InsertCopy(const Vantrel::String& string);
    Vantrel::String* Find(const Vantrel::String& text) {
        return static_cast<Vantrel::String*>(VSplayTree::Find(&text));
    }

    Vantrel::String* First() { return static_cast<Vantrel::String*>(VSplayTree::First()); }
    Vantrel::String* Last() { return static_cast<Vantrel::String*>(VSplayTree::Last()); }
    Vantrel::String* Next() { return static_cast<Vantrel::String*>(VSplayTree::Next()); }
    Vantrel::String* Current() const {
        return static_cast<Vantrel::String*>(VSplayTree::Current());
    }
};

// A set of heap strings ordered by their addresses (identity, not text). The set owns them.
class VStringPtrSet : public VSplayTree {
public:
    VStringPtrSet() = default;
    ~VStringPtrSet() override { DeleteAll(); }

    void DeleteItem(void* item) override { delete static_cast<Vantrel::String*>(item); }

    // Takes the string when inserted; false when this very string is present.
    bool Insert(Vantrel::String* string) { return VSplayTree::Insert(string); }
    // The string itself when the set holds it, else null.
    Vantrel::String* Find(const Vantrel::String* string) {
        return static_cast<Vantrel::String*>(VSplayTree::Find(string));
    }

    Vantrel::String* First() { return static_cast<Vantrel::String*>(VSplayTree::First()); }
    Vantrel::String* Last() { return static_cast<Vantrel::String*>(VSplayTree::Last()); }
    Vantrel::String* Next() { return static_cast<Vantrel::String*>(VSplayTree::Next()); }
    Vantrel::String* Current() const {
        return static_cast<Vantrel::String*>(VSplayTree::Current());
    }
};
