// Root of the system's coded exceptions.
#pragma once

#include <cstdint>
#include <exception>

namespace Vantrel {

// Codes the base library raises; every code above ERROR_NEVERHERE is "User Specified".
enum : uint16_t {
    ERROR_NOT_SPECIFIED = 0,
    ERROR_SYSTEM = 1,
    ERROR_ASSERT = 2,
    ERROR_LOWMEMORY = 3,
    ERROR_OUTOFRANGE = 4,
    ERROR_UNDERFLOW = 5,
    ERROR_OVERFLOW = 6,
    ERROR_NOTIMPLEMENTED = 7,
    ERROR_NEVERHERE = 8,
};

// An error that carries only a numeric code. Thrown by value, caught by reference.
class Exception {
public:
    explicit Exception(uint16_t code) : m_code(code) {}
    // Conversion of a standard-library exception (such as a bad cast): always ERROR_ASSERT.
    explicit Exception(const std::exception&) : m_code(ERROR_ASSERT) {}
    Exception(const Exception&) = default;
    Exception& operator=(const Exception& other) {
        if (this != &other)
            m_code = other.m_code;
        return *this;
    }
    virtual ~Exception(); // out of line: the key function anchors this unit in every program

    uint16_t GetCode() const { return m_code; }
    // The code's name as wide text: "ERROR_SYSTEM" ... or "User Specified".
    const char16_t* GetCodeName() const;

private:
    uint16_t m_code;
};

// Text and string conversion failures: 50 (not a hexadecimal digit), 55 (UTF-8 conversion).
class StringException : public Exception {
public:
    explicit StringException(uint16_t code) : Exception(code) {}
};

[[noreturn]] void ThrowNeverHere();
[[noreturn]] void ThrowNotImplemented();

// Makes operator new throw Exception(ERROR_LOWMEMORY) instead of std::bad_alloc. Every
// deliverable installs it during static initialisation by linking the base library.
void InstallLowMemoryHandler();

} // namespace Vantrel
