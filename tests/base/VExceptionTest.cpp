/*
 * Throws small exception classes and checks which catch clauses match them and which code and
 * message come out. Each handler reads the exception through a reference, often to a base class,
 * so the tests show what survives when less and less of the type is known. The hand-written
 * classes inherit their base virtually, which leaves a single shared base object that the most
 * derived class has to initialise.
 */
#include "base/VException.h"

#include <gtest/gtest.h>

#include <string>

using namespace Vantrel;

namespace {

std::string U8(const String& s) {
    return std::string(WideToUtf8(s).GetText());
}

// A layer family as later layers declare theirs.
VANTREL_EXCEPTION_FAMILY(VTest);

// A family whose layer base has a field of its own, declared by hand.
class VDetailException : public virtual VException {
public:
    const String& GetDetails() const { return m_details; }

protected:
    // C++ runs the VException(virtualBase) initialiser only for a most derived object. Inside
    // VDetailHardException the shared base has already been built with its code and message, so it
    // is skipped and just m_details is set here.
    explicit VDetailException(const char16_t* details)
        : VException(virtualBase), m_details(details) {}

private:
    String m_details;
};

class VDetailHardException : public VHardException, public VDetailException {
public:
    // The code and message must be passed to VException here: initialisers for a virtual base
    // written in the intermediate classes are ignored when this class is the one being
    // constructed.
    VDetailHardException(uint16_t code, const char16_t* message, const char16_t* details)
        : VException(code, message), VDetailException(details) {}
};

// A single class thrown on its own.
class VLoneException : public virtual VException {
public:
    VLoneException(uint16_t code, const char16_t* message) : VException(code, message) {}
};

// Coded but without a message: not a VException.
class PlainSocketException : public virtual Exception {
public:
    explicit PlainSocketException(uint16_t code) : Exception(code) {}
};

} // namespace

TEST(VException, SoftFamilyIsCaughtAsEachOfItsClasses) {
    auto raise = [] { throw VTestSoftException(207, u"VTest::Run: bad input"); };
    try {
        raise();
    } catch (const VTestSoftException& e) {
        EXPECT_EQ(207, e.GetCode());
    }
    try {
        raise();
    } catch (const VTestException& e) {
        EXPECT_EQ(207, e.GetCode());
    }
    try {
        raise();
    } catch (const VSoftException& e) {
        EXPECT_EQ("VTest::Run: bad input", U8(e.GetMessage()));
    }
    try {
        raise();
    } catch (const VException& e) {
        EXPECT_EQ(207, e.GetCode());
        EXPECT_EQ("VTest::Run: bad input", U8(e.GetMessage()));
    }
    try {
        raise();
    } catch (const Exception& e) {
        EXPECT_EQ(207, e.GetCode());
        EXPECT_EQ(std::u16string_view(u"User Specified"), e.GetCodeName());
    }
    // Two flags and nested try blocks prove both halves: the inner handler lets a soft exception
    // pass, and the same exception then arrives at the outer one.
    bool caughtAsHard = false, caughtLater = false;
    try {
        try {
            raise();
        } catch (const VHardException&) {
            caughtAsHard = true;
        }
    } catch (const VException&) {
        caughtLater = true;
    }
    EXPECT_FALSE(caughtAsHard);
    EXPECT_TRUE(caughtLater);
}

TEST(VException, HardFamilyWithOwnFields) {
    try {
        throw VDetailHardException(152, u"VDS::Open: failed", u"state 08001");
    } catch (const VHardException& e) {
        EXPECT_EQ(152, e.GetCode());
        EXPECT_EQ("VDS::Open: failed", U8(e.GetMessage()));
        // VHardException and VDetailException are siblings, so a dynamic_cast is needed to cross
        // from one to the other. The assertion after it guards the dereference.
        const auto* detail = dynamic_cast<const VDetailException*>(&e);
        ASSERT_NE(nullptr, detail);
        EXPECT_EQ("state 08001", U8(detail->GetDetails()));
    }
    bool soft = false;
    try {
        try {
            throw VTestHardException(2, u"x");
        } catch (const VSoftException&) {
            soft = true;
        }
    } catch (const VTestException& e) {
        EXPECT_EQ(2, e.GetCode());
    }
    EXPECT_FALSE(soft);
}

TEST(VException, CopiesAreIndependent) {
    VTestHardException original(260, u"first");
    {
        // The copy lives in an inner scope so that it is destroyed before the original is read
        // again; a text buffer freed along with the copy would show up there.
        VTestHardException copy(original);
        EXPECT_EQ(260, copy.GetCode());
        EXPECT_EQ("first", U8(copy.GetMessage()));
    }
    EXPECT_EQ("first", U8(original.GetMessage())); // destroying the copy left it intact
    String message = original.GetMessage();
    message.AppendText(u" changed");
    EXPECT_EQ("first", U8(original.GetMessage())); // GetMessage hands out a copy

    VDetailHardException withDetails(1, u"m", u"d");
    VDetailHardException detailCopy(withDetails);
    EXPECT_EQ("d", U8(detailCopy.GetDetails()));
    EXPECT_EQ("m", U8(detailCopy.GetMessage()));
}

TEST(VException, NullMessageIsEmpty) {
    // A null message is accepted and reads back as an empty string, so callers need no null check
    // of their own.
    VLoneException e(300, nullptr);
    EXPECT_TRUE(e.GetMessage().IsEmpty());
    EXPECT_FALSE(e.GetMessage().IsCaseSensitive());
    try {
        throw VLoneException(301, u"receive");
    } catch (const VException& caught) {
        EXPECT_EQ(301, caught.GetCode());
    }
}

TEST(VException, CodeOnlyFamilyIsNotAVException) {
    bool asVException = false, asException = false;
    try {
        try {
            // PlainSocketException derives from Exception alone, so the VException handler is
            // passed over although the object carries a code.
            throw PlainSocketException(76);
        } catch (const VException&) {
            asVException = true;
        }
    } catch (const Exception& e) {
        asException = true;
        EXPECT_EQ(76, e.GetCode());
    }
    EXPECT_FALSE(asVException);
    EXPECT_TRUE(asException);
}
