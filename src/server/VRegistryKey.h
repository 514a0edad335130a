// One open key of the registry (platform/Registry.h), closed with the object. The service
// installation writes its event-log entries through it.
#pragma once

#include "base/StringT.h"
#include "platform/Registry.h"

#include <cstdint>

class VRegistryKey {
public:
    using RootKey = Vantrel::Platform::Registry::Key;

    // Opens root\path as Open does; the object may hold nothing afterwards.
    VRegistryKey(RootKey root, int writable, const Vantrel::String& path);
    VRegistryKey(const VRegistryKey&) = delete;
    VRegistryKey& operator=(const VRegistryKey&) = delete;
    virtual ~VRegistryKey();

    // Closes the held key, then opens root\path: for reading only, or, when writable, for
    // reading, querying, setting values, creating and listing subkeys.
    bool Open(RootKey root, int writable, const Vantrel::String& path);
    // Moves onto the subkey name of the held key, opened by the same rule. On failure the held
    // key is closed as well and the object holds nothing.
    bool OpenSubKey(int writable, const Vantrel::String& name);
    // Creates the subkey name (non-empty) of the held key and marks the object writable; with
    // openIt, moves onto it with OpenSubKey(1, name).
    bool CreateSubKey(const Vantrel::String& name, int openIt);
    // A four-byte number value.
    bool SetDword(const Vantrel::String& name, uint32_t value);
    // A text value: the whole text with its terminating zero, (length + 1) * 2 bytes.
    bool SetString(const Vantrel::String& name, const Vantrel::String& text);
    // True when a held key was closed. Clears the key and the writable flag.
    bool Close();

    bool IsOpen() const { return m_key != 0; }
    int IsWritable() const { return m_writable; }

private:
    static uint32_t AccessFor(int writable);

    RootKey m_key = 0;
    int m_writable = 0;
};
