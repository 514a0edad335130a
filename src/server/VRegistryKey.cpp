#include "server/VRegistryKey.h"

namespace Registry = Vantrel::Platform::Registry;
using Vantrel::String;

namespace {

// Read, query, set value, create and enumerate subkeys.
constexpr uint32_t writableAccess = 0x2000F;

} // namespace

VRegistryKey::VRegistryKey(RootKey root, int writable, const String& path) {
    Open(root, writable, path);
}

VRegistryKey::~VRegistryKey() {
    Close();
}

uint32_t VRegistryKey::AccessFor(int writable) {
    return writable ? writableAccess : Registry::kKeyRead;
}

bool VRegistryKey::Open(RootKey root, int writable, const String& path) {
    Close();
    RootKey key = 0;
    if (Registry::OpenKey(root, path.GetText(), AccessFor(writable), &key) != Registry::kSuccess)
        return false;
    m_key = key;
    m_writable = writable;
    return true;
}

bool VRegistryKey::OpenSubKey(int writable, const String& name) {
    if (!m_key)
        return false;
    RootKey key = 0;
    if (Registry::OpenKey(m_key, name.GetText(), AccessFor(writable), &key) != Registry::kSuccess) {
        Close();
        return false;
    }
    Close();
    m_key = key;
    m_writable = writable;
    return true;
}

bool VRegistryKey::CreateSubKey(const String& name, int openIt) {
    if (!m_key || name.IsEmpty())
        return false;
    RootKey created = 0;
    if (Registry::CreateKey(m_key, name.GetText(), Registry::kKeyWrite, &created, nullptr) !=
        Registry::kSuccess)
        return false;
    Registry::CloseKey(created);
    m_writable = 1;
    return openIt ? OpenSubKey(1, name) : true;
}

bool VRegistryKey::SetDword(const String& name, uint32_t value) {
    if (!m_key)
        return false;
    const uint8_t bytes[4] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8),
                              static_cast<uint8_t>(value >> 16), static_cast<uint8_t>(value >> 24)};
    return Registry::SetValue(m_key, name.GetText(), Registry::kTypeDword, bytes, sizeof bytes) ==
           Registry::kSuccess;
}

bool VRegistryKey::SetString(const String& name, const String& text) {
    if (!m_key)
        return false;
    uint32_t size = (text.GetLength() + 1) * 2;
    return Registry::SetValue(m_key, name.GetText(), Registry::kTypeString, text.GetText(), size) ==
           Registry::kSuccess;
}

bool VRegistryKey::Close() {
    RootKey key = m_key;
    m_key = 0;
    m_writable = 0;
    return key != 0 && Registry::CloseKey(key) == Registry::kSuccess;
}
