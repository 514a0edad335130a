/*
 * Checks the coded exceptions: their names, copying, conversion from a standard exception, the
 * throwing helpers and the report of exhausted memory. The helper tests call FAIL right after the
 * throwing call, so a helper that returned would be reported instead of passing.
 */
#include "base/Exception.h"

#include <gtest/gtest.h>

#include <new>
#include <string>
#include <typeinfo>

using namespace Vantrel;

TEST(Exception, CodeNames) {
    struct Case {
        uint16_t code;
        std::u16string name;
    } cases[] = {
        {0, u"ERROR_NOT_SPECIFIED"}, {1, u"ERROR_SYSTEM"},       {3, u"ERROR_LOWMEMORY"},
        {4, u"ERROR_OUTOFRANGE"},    {6, u"ERROR_OVERFLOW"},     {8, u"ERROR_NEVERHERE"},
        {9, u"User Specified"},      {65535, u"User Specified"},
    };
    // The last two rows are the ends of the range that shares one name, 9 and 65535.
    for (const Case& c : cases)
        EXPECT_EQ(c.name, Exception(c.code).GetCodeName()) << c.code;
}

TEST(Exception, CopyAndAssign) {
    Exception a(4), b(7);
    b = a;
    EXPECT_EQ(4, b.GetCode());
    // Assigning an object to itself must keep its code.
    b = b;
    EXPECT_EQ(4, b.GetCode());
    Exception c(b);
    EXPECT_EQ(4, c.GetCode());
}

TEST(Exception, FromStandardExceptionIsAssert) {
    EXPECT_EQ(ERROR_ASSERT, Exception(std::bad_cast()).GetCode());
}

TEST(Exception, ThrowHelpers) {
    try {
        ThrowNeverHere();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(ERROR_NEVERHERE, e.GetCode());
    }
    try {
        ThrowNotImplemented();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_EQ(ERROR_NOTIMPLEMENTED, e.GetCode());
    }
}

TEST(Exception, StringExceptionIsAnException) {
    try {
        // The handler names the base type, so this passes only while StringException derives
        // publicly from Exception.
        throw StringException(55);
    } catch (const Exception& e) {
        EXPECT_EQ(55, e.GetCode());
    }
}

TEST(Exception, ExhaustedMemoryThrowsLowMemory) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "the sanitizer's operator new reports instead of calling the handler";
#endif
    // A request no system can meet: new must raise the coded exception, not return null.
    try {
        // The volatile variables keep the compiler from judging the constant size or removing the
        // unused allocation, so operator new really runs.
        volatile size_t huge = size_t(1) << 62;
        void* volatile p = ::operator new(huge);
        ::operator delete(p);
        FAIL() << "allocation succeeded";
    } catch (const Exception& e) {
        EXPECT_EQ(ERROR_LOWMEMORY, e.GetCode());
    }
}
