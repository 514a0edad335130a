// The registry: a tree of keys under a few predefined roots, each key holding named values.
// The calls and numbers follow the system that has a registry (Windows). On this platform it
// is a store in memory, shared by the whole process and lost when it ends: nothing is written
// anywhere.
//
// Key and value names compare without regard to the case of A-Z. Paths separate keys with
// '\'; empty parts (a trailing '\', for one) are skipped. A handle opened with some access
// rights allows only those calls: values are set with kKeySetValue, subkeys created with
// kKeyCreateSubKey. The predefined roots allow everything and are never closed.
#pragma once

#include <cstdint>
#include <vector>

namespace Vantrel::Platform::Registry {

// An open key; 0 is none.
using Key = uintptr_t;

constexpr Key kClassesRoot = 0x80000000u;
constexpr Key kCurrentUser = 0x80000001u;
constexpr Key kLocalMachine = 0x80000002u;
constexpr Key kUsers = 0x80000003u;

// Access rights.
enum : uint32_t {
    kKeyQueryValue = 0x0001,
    kKeySetValue = 0x0002,
    kKeyCreateSubKey = 0x0004,
    kKeyEnumerateSubKeys = 0x0008,
    kKeyNotify = 0x0010,
    kReadControl = 0x20000,
    kKeyRead = 0x20019,
    kKeyWrite = 0x20006,
};

// Value types.
enum : uint32_t {
    kTypeString = 1, // REG_SZ: UTF-16 text with its terminating zero
    kTypeDword = 4,  // REG_DWORD: four bytes, little-endian
};

// Results: 0 on success, else the system's error code.
enum : long {
    kSuccess = 0,
    kErrorFileNotFound = 2,
    kErrorAccessDenied = 5,
    kErrorInvalidHandle = 6,
    kErrorInvalidParameter = 87,
};

// Opens the existing key parent\path; an empty path opens parent again.
long OpenKey(Key parent, const char16_t* path, uint32_t access, Key* result);
// Opens parent\path, creating it and any missing key on the way (parent needs
// kKeyCreateSubKey). *created tells whether the last key was new; it may be null.
long CreateKey(Key parent, const char16_t* path, uint32_t access, Key* result, bool* created);
long CloseKey(Key key);
// Stores a value of the key; a null or empty name is the key's default value.
long SetValue(Key key, const char16_t* name, uint32_t type, const void* data, uint32_t size);
// Reads a value (the handle needs kKeyQueryValue).
long QueryValue(Key key, const char16_t* name, uint32_t* type, std::vector<uint8_t>* data);

// Drops every key, value and open handle (the roots stay, empty).
void Clear();

} // namespace Vantrel::Platform::Registry
