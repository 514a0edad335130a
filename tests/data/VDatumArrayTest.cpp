/*
 * Adds datums of different types to an array from an inner scope, then reads them back after the
 * originals are gone.
 */
#include "data/VDatumArray.h"
#include "data/VSQLException.h"

#include <gtest/gtest.h>

TEST(VDatumArray, CopiesKeepTheirTypeAndOutliveTheSource) {
    VDatumArray array;
    {
        VSQLInt number = VSQLInt::VSQLIntFromValue(42);
        VSQLVarchar text = VSQLVarchar::VSQLVarcharFromValue(u"Consulting");
        // The returned number is the new element's index.
        EXPECT_EQ(0u, array.AddDatumCopy(number));
        EXPECT_EQ(1u, array.AddDatumCopy(text));
        // A null source, and a temporary that ends with this statement.
        EXPECT_EQ(2u, array.AddDatumCopy(VSQLInt(SQL_NULLABLE)));
    }
    ASSERT_EQ(3u, array.GetCount());
    EXPECT_EQ(TYPE_INT, array.Get(0)->GetType());
    EXPECT_EQ(42, array.Get(0)->ValueInt());
    EXPECT_EQ(TYPE_VARCHAR, array.Get(1)->GetType());
    EXPECT_TRUE(array.Get(2)->IsNull());
    // The copy is rigid: it refuses to become another type.
    EXPECT_TRUE(array.Get(0)->IsRigid());
    EXPECT_THROW(array.Get(0)->SetType(TYPE_VARCHAR), VSQLHardException);
}
