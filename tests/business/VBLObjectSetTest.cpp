#include "business/VBLObjectSet.h"
#include "business/VBLObjectException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Counts live copies, to prove the set owns exactly the copies it keeps.
struct Element {
    explicit Element(int id_) : id(id_) { ++live; }
    Element(const Element& other) : id(other.id) { ++live; }
    ~Element() { --live; }
    int id;
    static int live;
};
int Element::live = 0;

std::u16string Message(const VException& e) {
    return std::u16string(e.GetMessage().GetView());
}

} // namespace

TEST(VBLObjectException, CaughtAsEveryBase) {
    try {
        throw VBLObjectSoftException(604, u"VBLDateRange::SetEndDate - Start Date After End Date.");
    } catch (const VHardException&) {
        FAIL() << "a soft exception is not hard";
    } catch (const VBLObjectException& e) {
        EXPECT_EQ(604, e.GetCode());
        EXPECT_EQ(u"VBLDateRange::SetEndDate - Start Date After End Date.", Message(e));
    }
    try {
        throw VBLObjectHardException(600, u"System approver type does not exist.");
    } catch (const VSoftException&) {
        FAIL() << "a hard exception is not soft";
    } catch (const VHardException& e) {
        EXPECT_EQ(600, e.GetCode());
    }
    try {
        throw VBLObjectSoftException(616, u"m");
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(616, e.GetCode());
    }

    VBLObjectSoftException original(601, u"Record already exists.");
    {
        VBLObjectSoftException copy(original);
        EXPECT_EQ(601, copy.GetCode());
        EXPECT_EQ(u"Record already exists.", Message(copy));
    }
    EXPECT_EQ(u"Record already exists.", Message(original));
}

TEST(VBLObjectSet, PositionsInKeyOrderAndOutOfRange) {
    {
        VBLObjectSet<Element> set;
        auto outOfRange = [&](unsigned int index) {
            try {
                set.GetObjectAt(index);
            } catch (const VBLObjectSoftException& e) {
                EXPECT_EQ(616, e.GetCode());
                EXPECT_EQ(u"VBLObjectSet::GetObject - Out of range.", Message(e));
                return true;
            }
            return false;
        };
        EXPECT_TRUE(outOfRange(0));

        for (int id : {30, 10, 20})
            EXPECT_TRUE(set.Add(id, Element(id)));
        EXPECT_FALSE(set.Add(10, Element(99)));
        EXPECT_EQ(3, Element::live) << "the dropped copy is destroyed";
        EXPECT_EQ(3u, set.GetCount());

        EXPECT_EQ(10, set.GetObjectAt(0).id);
        EXPECT_EQ(20, set.GetObjectAt(1).id);
        EXPECT_EQ(30, set.GetObjectAt(2).id);
        EXPECT_TRUE(outOfRange(3));
        EXPECT_TRUE(outOfRange(0xFFFFFFFFu));

        // A change after a read shows at the next read.
        set.Add(15, Element(15));
        EXPECT_EQ(15, set.GetObjectAt(1).id);
        EXPECT_EQ(&set.GetObjectAt(1), set.Find(15)) << "the held element itself";
        EXPECT_EQ(nullptr, set.Find(16));
        EXPECT_TRUE(set.Contains(30));

        EXPECT_TRUE(set.Remove(10));
        EXPECT_FALSE(set.Remove(10));
        EXPECT_EQ(3, Element::live);
        EXPECT_EQ(15, set.GetObjectAt(0).id);
        EXPECT_TRUE(outOfRange(3));
    }
    EXPECT_EQ(0, Element::live);
}
