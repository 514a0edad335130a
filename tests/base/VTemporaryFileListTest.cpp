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
