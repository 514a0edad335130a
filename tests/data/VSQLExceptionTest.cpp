/*
 * Throws the SQL exceptions and catches them through their base classes, to pin down which
 * handlers match and that code and message arrive unchanged. The soft test nests its handlers, so
 * a wrong match on the hard base would be recorded before the family handler is tried. The parse
 * exception is checked by type traits alone.
 */
#include "data/VSQLException.h"

#include <gtest/gtest.h>

#include <type_traits>

TEST(VSQLException, HardIsCaughtAsEveryBaseWithOneCodeAndMessage) {
    auto check = [](auto&& catcher) {
        try {
            throw VSQLHardException(269, u"VSQLDatum::Value: is null");
        } catch (...) {
            // The catcher runs while this handler is still active, so its bare throw raises the
            // same exception again; without an active exception it would end in std::terminate.
            catcher();
        }
    };
    check([] {
        try {
            throw;
        } catch (const VHardException& e) {
            EXPECT_EQ(269, e.GetCode());
            EXPECT_EQ(u"VSQLDatum::Value: is null", e.GetMessage());
        }
    });
    check([] {
        try {
            throw;
        } catch (const VSQLException& e) {
            EXPECT_EQ(269, e.GetCode());
            EXPECT_EQ(u"VSQLDatum::Value: is null", e.GetMessage());
        }
    });
    check([] {
        try {
            throw;
        } catch (const Vantrel::Exception& e) {
            EXPECT_EQ(269, e.GetCode());
        }
    });
}

TEST(VSQLException, SoftIsCaughtAsSoftAndFamilyNotAsHard) {
    bool soft = false, hard = false;
    try {
        try {
            throw VSQLSoftException(204, u"VSQLDatum::Null: null value is not allowed");
        } catch (const VHardException&) {
            hard = true;
        }
    } catch (const VSQLException& e) {
        soft = dynamic_cast<const VSoftException*>(&e) != nullptr;
        EXPECT_EQ(204, e.GetCode());
        EXPECT_EQ(u"VSQLDatum::Null: null value is not allowed", e.GetMessage());
    }
    EXPECT_FALSE(hard);
    EXPECT_TRUE(soft);
}

TEST(VSQLException, CopyAndRethrowKeepCodeAndMessage) {
    VSQLSoftException original(203, u"too many values");
    VSQLSoftException copy(original);
    EXPECT_EQ(203, copy.GetCode());
    EXPECT_EQ(u"too many values", copy.GetMessage());
    try {
        try {
            throw copy;
        } catch (VSQLException&) {
            // A bare throw keeps the full VSQLSoftException; throwing the caught reference by name
            // would copy just its VSQLException part, and the outer handler would not match.
            throw;
        }
    } catch (const VSoftException& e) {
        EXPECT_EQ(203, e.GetCode());
        EXPECT_EQ(u"too many values", e.GetMessage());
    }
}

TEST(VSQLException, ParseExceptionIsOutsideTheFamily) {
    EXPECT_TRUE(std::is_empty_v<VSQLParseException>);
    EXPECT_FALSE((std::is_base_of_v<Vantrel::Exception, VSQLParseException>));
}
