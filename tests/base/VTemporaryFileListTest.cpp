// Ownership of temporary files: held files are deleted when the holder empties or ends, and
// pass between holders without being lost or deleted twice.
#include "base/VTemporaryFileList.h"

#include "base/TempFolder.h"

#include <gtest/gtest.h>

TEST(VTemporaryFileListTest, DeletesWhatItHoldsWhenItEnds) {
    TempFolder folder;
    for (const char* name : {"a", "b", "c", "d"})
        folder.Write(name, name);
    {
        VTemporaryFileList form;
        form.Add(folder.WidePathOf("a"));
        form.Add(folder.WidePathOf("b"));
        form.Add(folder.WidePathOf("b"));
        form.Add(Vantrel::String());
        EXPECT_EQ(form.GetCount(), 2u);

        VTemporaryFileList session;
        session.Add(folder.WidePathOf("c"));
        session.Add(folder.WidePathOf("a"));
        session.TakeOver(form);
        EXPECT_TRUE(form.IsEmpty());
        ASSERT_EQ(session.GetCount(), 3u);
        EXPECT_EQ(Utf8(session.GetAt(2)), folder.PathOf("b"));
        EXPECT_EQ(form.DeleteAll(), 0u);
        EXPECT_TRUE(folder.Exists("a"));

        EXPECT_TRUE(session.Release(folder.WidePathOf("c")));
        EXPECT_FALSE(session.Release(folder.WidePathOf("c")));
        EXPECT_FALSE(session.Contains(folder.WidePathOf("c")));

        // A logout deletes the files; a second one has nothing left to delete.
        VTemporaryFileList other;
        other.Add(folder.WidePathOf("d"));
        other.Add(folder.WidePathOf("missing"));
        EXPECT_EQ(other.DeleteAll(), 1u);
        EXPECT_EQ(other.DeleteAll(), 0u);
        EXPECT_FALSE(folder.Exists("d"));
        EXPECT_TRUE(folder.Exists("a"));
    }
    // The session that ends (expired rather than logged out) takes its files with it.
    EXPECT_FALSE(folder.Exists("a"));
    EXPECT_FALSE(folder.Exists("b"));
    EXPECT_TRUE(folder.Exists("c"));
}

TEST(VTemporaryFileListTest, OldestFilesGoFirstWhenTheHeldBytesPassTheBound) {
    TempFolder folder;
    VTemporaryFileList held;
    for (const char* name : {"a", "b", "c", "d"}) {
        folder.Write(name, std::string(100, name[0]));
        held.Add(folder.WidePathOf(name));
    }
    // Within the bound: nothing goes.
    EXPECT_EQ(held.DeleteOldestBeyond(400, 1), 0u);
    // Over it: the oldest go until the rest fits.
    EXPECT_EQ(held.DeleteOldestBeyond(250, 1), 2u);
    ASSERT_EQ(held.GetCount(), 2u);
    EXPECT_EQ(Utf8(held.GetAt(0)), folder.PathOf("c"));
    EXPECT_FALSE(folder.Exists("a"));
    EXPECT_FALSE(folder.Exists("b"));
    EXPECT_TRUE(folder.Exists("c"));
    // The newest are kept even when they alone pass the bound.
    EXPECT_EQ(held.DeleteOldestBeyond(50, 2), 0u);
    EXPECT_EQ(held.DeleteOldestBeyond(50, 1), 1u);
    ASSERT_EQ(held.GetCount(), 1u);
    EXPECT_TRUE(folder.Exists("d"));
}
