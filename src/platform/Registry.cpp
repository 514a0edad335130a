#include "platform/Registry.h"

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

namespace Vantrel::Platform::Registry {

namespace {

char16_t Fold(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

std::u16string Folded(std::u16string_view name) {
    std::u16string out(name);
    for (char16_t& c : out)
        c = Fold(c);
    return out;
}

struct Value {
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// Names are stored folded; a key's own spelling does not matter to anyone here.
struct Node {
    std::map<std::u16string, std::shared_ptr<Node>> children;
    std::map<std::u16string, Value> values;
};

struct Handle {
    std::shared_ptr<Node> node;
    uint32_t access = 0;
};

constexpr uint32_t kAllAccess = 0xF003F;

struct Store {
    std::mutex mutex;
    std::map<Key, std::shared_ptr<Node>> roots;
    std::map<Key, Handle> handles;
    Key next = 0x100;

    bool IsRoot(Key key) const { return key >= kClassesRoot && key <= kUsers; }

    // The handle's node and access, or false.
    bool Find(Key key, Handle& handle) {
        if (IsRoot(key)) {
            auto& root = roots[key];
            if (!root)
                root = std::make_shared<Node>();
            handle = Handle{root, kAllAccess};
            return true;
        }
        auto it = handles.find(key);
        if (it == handles.end())
            return false;
        handle = it->second;
        return true;
    }

    Key Add(std::shared_ptr<Node> node, uint32_t access) {
        Key key = next;
        next += 4;
        handles[key] = Handle{std::move(node), access};
        return key;
    }
};

Store& GetStore() {
    static Store* store = new Store; // never destroyed: usable until the process ends
    return *store;
}

// Calls fn(part) for each non-empty part of a '\'-separated path; stops when fn returns false.
template <typename Fn>
bool ForEachPart(const char16_t* path, Fn fn) {
    if (!path)
        return true;
    std::u16string_view rest(path);
    while (!rest.empty()) {
        size_t cut = rest.find(u'\\');
        std::u16string_view part = rest.substr(0, cut);
        rest = cut == std::u16string_view::npos ? std::u16string_view() : rest.substr(cut + 1);
        if (!part.empty() && !fn(part))
            return false;
    }
    return true;
}

} // namespace

long OpenKey(Key parent, const char16_t* path, uint32_t access, Key* result) {
    if (!result)
        return kErrorInvalidParameter;
    *result = 0;
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    Handle handle;
    if (!store.Find(parent, handle))
        return kErrorInvalidHandle;
    std::shared_ptr<Node> node = handle.node;
    bool found = ForEachPart(path, [&](std::u16string_view part) {
        auto it = node->children.find(Folded(part));
        if (it == node->children.end())
            return false;
        node = it->second;
        return true;
    });
    if (!found)
        return kErrorFileNotFound;
    *result = store.Add(std::move(node), access);
    return kSuccess;
}

long CreateKey(Key parent, const char16_t* path, uint32_t access, Key* result, bool* created) {
    if (!result)
        return kErrorInvalidParameter;
    *result = 0;
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    Handle handle;
    if (!store.Find(parent, handle))
        return kErrorInvalidHandle;
    if (!(handle.access & kKeyCreateSubKey))
        return kErrorAccessDenied;
    std::shared_ptr<Node> node = handle.node;
    bool isNew = false;
    ForEachPart(path, [&](std::u16string_view part) {
        auto& child = node->children[Folded(part)];
        isNew = !child;
        if (isNew)
            child = std::make_shared<Node>();
        node = child;
        return true;
    });
    if (created)
        *created = isNew;
    *result = store.Add(std::move(node), access);
    return kSuccess;
}

long CloseKey(Key key) {
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    if (store.IsRoot(key))
        return kSuccess;
    return store.handles.erase(key) ? kSuccess : kErrorInvalidHandle;
}

long SetValue(Key key, const char16_t* name, uint32_t type, const void* data, uint32_t size) {
    if (size && !data)
        return kErrorInvalidParameter;
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    Handle handle;
    if (!store.Find(key, handle))
        return kErrorInvalidHandle;
    if (!(handle.access & kKeySetValue))
        return kErrorAccessDenied;
    Value& value = handle.node->values[Folded(name ? name : u"")];
    value.type = type;
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    value.data.assign(bytes, bytes + size);
    return kSuccess;
}

long QueryValue(Key key, const char16_t* name, uint32_t* type, std::vector<uint8_t>* data) {
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    Handle handle;
    if (!store.Find(key, handle))
        return kErrorInvalidHandle;
    if (!(handle.access & kKeyQueryValue))
        return kErrorAccessDenied;
    auto it = handle.node->values.find(Folded(name ? name : u""));
    if (it == handle.node->values.end())
        return kErrorFileNotFound;
    if (type)
        *type = it->second.type;
    if (data)
        *data = it->second.data;
    return kSuccess;
}

void Clear() {
    Store& store = GetStore();
    std::lock_guard lock(store.mutex);
    store.roots.clear();
    store.handles.clear();
}

} // namespace Vantrel::Platform::Registry
