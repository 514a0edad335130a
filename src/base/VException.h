// Exceptions with a message, and the hard/soft family pattern every layer follows.
//
// VException adds a message to the code. VHardException (failures of the system: logged,
// answered with a server error) and VSoftException (failures the user can correct: shown to
// the user) both have VException as a *virtual* base, and so does every layer's base class,
// so one thrown object holds exactly one code and one message and can be caught as its own
// class, its layer base, VHardException / VSoftException, VException or Vantrel::Exception.
// VException, VHardException and VSoftException are never thrown themselves.
//
// Declaring a family. A virtual base is constructed by the most-derived class only, so the
// thrown classes (the hard and soft ones) initialise VException themselves; the intermediate
// classes use their protected default constructors, which never touch the code or message.
// VException has no default constructor, so a thrown class that forgets to initialise it does
// not compile. For a family without fields of its own:
//
//     VANTREL_EXCEPTION_FAMILY(VSQL);   // VSQLException, VSQLHardException, VSQLSoftException
//
// By hand, for example with a field in the layer base:
//
//     class VDSException : public virtual VException {
//     public:
//         const Vantrel::String& GetDetails() const { return m_details; }
//     protected:
//         explicit VDSException(const char16_t* details) : VException(virtualBase),
//                                                          m_details(details) {}
//     private:
//         Vantrel::String m_details;
//     };
//     class VDSHardException : public VHardException, public VDSException {
//     public:
//         VDSHardException(uint16_t code, const char16_t* message, const char16_t* details)
//             : VException(code, message), VDSException(details) {}
//     };
//
// A single class thrown on its own (such as VSocketException) just derives from
// `public virtual VException` and initialises VException(code, message).
#pragma once

#include "base/Exception.h"
#include "base/StringT.h"

#include <cstdint>

class VException : public Vantrel::Exception {
public:
    VException(const VException&) = default;
    VException& operator=(const VException&) = default;
    ~VException() override;

    // A copy of the message.
    Vantrel::StringT<> GetMessage() const { return m_message; }

protected:
    // Code and message; a null message gives an empty one (case flag 0).
    VException(uint16_t code, const char16_t* message);

    // For intermediate classes of a family only: the most-derived class builds the
    // VException, so this constructor is never run for the virtual base of a thrown object.
    struct VirtualBaseTag {};
    static constexpr VirtualBaseTag virtualBase{};
    explicit VException(VirtualBaseTag) : Vantrel::Exception(Vantrel::ERROR_NOT_SPECIFIED) {}

private:
    Vantrel::StringT<> m_message;
};

class VHardException : public virtual VException {
public:
    VHardException(const VHardException&) = default;
    ~VHardException() override;

protected:
    VHardException() : VException(virtualBase) {}
};

class VSoftException : public virtual VException {
public:
    VSoftException(const VSoftException&) = default;
    ~VSoftException() override;

protected:
    VSoftException() : VException(virtualBase) {}
};

// Declares <Layer>Exception, <Layer>HardException and <Layer>SoftException, each hard and soft
// class constructed from (code, message).
#define VANTREL_EXCEPTION_FAMILY(Layer)                                                            \
    class Layer##Exception : public virtual VException {                                           \
    protected:                                                                                     \
        Layer##Exception() : VException(virtualBase) {}                                            \
    };                                                                                             \
    class Layer##HardException : public VHardException, public Layer##Exception {                  \
    public:                                                                                        \
        Layer##HardException(uint16_t code, const char16_t* message)                               \
            : VException(code, message) {}                                                         \
    };                                                                                             \
    class Layer##SoftException : public VSoftException, public Layer##Exception {                  \
    public:                                                                                        \
        Layer##SoftException(uint16_t code, const char16_t* message)                               \
            : VException(code, message) {}                                                         \
    }
