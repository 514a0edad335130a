/*
 * Exercises opening, reading, writing, positions, times, paths and temporary names on real files,
 * mostly in a temporary folder made for the test. Failures are expected as coded exceptions:
 * ERROR_ASSERT where the mode or the state of the object does not allow the call, ERROR_SYSTEM
 * where the operating system refuses it. Copies of a VFile share one descriptor and its position,
 * and the descriptor closes on Close or with the last copy. The final tests cover the path
 * functions, which keep temporary files private and served files inside their folder.
 */
#include "base/TempFolder.h"
#include "base/VFile.h"
#include "platform/FileSystem.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <string>

using namespace Vantrel;

namespace {

// The code of the Exception that fn raises, or -1 when it raises none.
template <typename F>
int CodeOf(F fn) {
    try {
        fn();
    } catch (const Exception& e) {
        return e.GetCode();
    }
    return -1;
}

// Only an exception counts as a refusal. A read at the end of an empty file therefore still passes
// as readable, which modes 10, 14 and 30 need.
bool CanRead(VFile& file) {
    char c;
    return CodeOf([&] { file.Read(&c, 1); }) == -1;
}

// On success this leaves an x at the current position, and the caller's final check of the content
// relies on it.
bool CanWrite(VFile& file) {
    testing::internal::CaptureStdout(); // a refused write prints its error number
    bool ok = CodeOf([&] { file.Write("x", 1); }) == -1;
    testing::internal::GetCapturedStdout();
    return ok;
}

} // namespace

// Modes combine as bits. In this table 2 gives reading and 4 writing; 8 creates or empties the
// file and gives writing even without 4; 16 added to 8 refuses a file that exists, and 16 without
// 8 is invalid. Mode 10 on "abc" thus opens for both, starts empty and ends as "x", while mode 6
// keeps the content and ends as "xbc".
TEST(File, OpenModes) {
    enum Outcome { Opens, Refused, Invalid };
    struct Case {
        int mode;
        bool exists;
        Outcome outcome;
        bool read, write;
        const char* after; // content after a write of "x" at position 0 (when writable)
    } cases[] = {
        {2, true, Opens, true, false, "abc"},       {2, false, Refused, false, false, nullptr},
        {4, true, Opens, false, true, "xbc"},       {6, true, Opens, true, true, "xbc"},
        {4, false, Refused, false, false, nullptr}, {8, true, Opens, false, true, "x"},
        {12, true, Opens, false, true, "x"},        {9, true, Opens, false, true, "x"},
        {8, false, Opens, false, true, "x"},        {10, true, Opens, true, true, "x"},
        {14, false, Opens, true, true, "x"},        {24, true, Refused, false, false, nullptr},
        {28, false, Opens, false, true, "x"},       {26, true, Refused, false, false, nullptr},
        {30, false, Opens, true, true, "x"},        {34, true, Opens, true, false, "abc"},
        {0, true, Invalid, false, false, nullptr},  {16, false, Invalid, false, false, nullptr},
        {18, true, Invalid, false, false, nullptr}, {20, true, Invalid, false, false, nullptr},
        {22, true, Invalid, false, false, nullptr}, {1, true, Invalid, false, false, nullptr},
    };
    for (const Case& c : cases) {
        // Each case gets its own folder, because the cases create, empty and overwrite the same
        // name.
        TempFolder dir;
        if (c.exists)
            dir.Write("f", "abc");
        VFile file;
        int code = CodeOf([&] { file.Open(dir.WidePathOf("f"), c.mode); });
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << (c.exists ? " existing" : ""));
        if (c.outcome == Invalid) {
            EXPECT_EQ(ERROR_ASSERT, code);
            // An invalid mode must be rejected before a file is created, as the rows without an
            // existing file show.
            EXPECT_EQ(c.exists, dir.Exists("f"));
            continue;
        }
        if (c.outcome == Refused) {
            EXPECT_EQ(ERROR_SYSTEM, code);
            EXPECT_FALSE(file.IsOpen());
            if (c.exists) {
                EXPECT_EQ("abc", dir.Read("f")); // an exclusive create leaves the file alone
            }
            continue;
        }
        ASSERT_EQ(-1, code);
        EXPECT_TRUE(file.IsOpen());
        EXPECT_EQ(0, file.Tell());
        EXPECT_TRUE(file.GetPath().IsEmpty()); // Open does not record the path
        EXPECT_EQ(c.read, CanRead(file));
        // The read probe may have moved the position by one. Without going back to 0, mode 6 would
        // end as "axc" instead of "xbc".
        file.Seek(0);
        EXPECT_EQ(c.write, CanWrite(file));
        file.Close();
        EXPECT_EQ(c.after, dir.Read("f"));
    }
}

TEST(File, ConstructorRecordsPathAndReopenClosesFirst) {
    TempFolder dir;
    dir.Write("a", "first");
    dir.Write("b", "second");
    VFile file(dir.WidePathOf("a"), VFile::modeRead);
    EXPECT_EQ(dir.WidePathOf("a"), file.GetPath());
    // Opening again replaces the open file, but the recorded path stays that of the constructor,
    // so GetPath no longer names the file being read.
    file.Open(dir.WidePathOf("b"), VFile::modeRead);
    EXPECT_EQ(dir.WidePathOf("a"), file.GetPath());
    // The zeros supply the terminator that the string comparison needs after the six bytes read.
    char buffer[16] = {};
    EXPECT_EQ(6u, file.Read(buffer, sizeof buffer));
    EXPECT_STREQ("second", buffer);
}

TEST(File, MissingFileRaisesSystemError) {
    TempFolder dir;
    // Cleared first, so that ENOENT can only come from the failed open and must still be there
    // after the exception is caught.
    errno = 0;
    EXPECT_EQ(ERROR_SYSTEM, CodeOf([&] { VFile(dir.WidePathOf("missing"), VFile::modeRead); }));
    EXPECT_EQ(ENOENT, errno);
    // A folder opens for reading but cannot be read.
    VFile folder(dir.WidePath(), VFile::modeRead);
    char c;
    EXPECT_EQ(ERROR_SYSTEM, CodeOf([&] { folder.Read(&c, 1); }));
    EXPECT_EQ(ERROR_SYSTEM, CodeOf([&] { folder.ReadLine(&c, 1); }));
}

TEST(File, ClosedFileOperationsAssert) {
    VFile file;
    char buffer[4];
    EXPECT_FALSE(file.IsOpen());
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { file.Read(buffer, 4); }));
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { file.ReadLine(buffer, 4); }));
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { file.Write(buffer, 4); }));
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { file.Tell(); }));
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { file.Seek(0); }));
    EXPECT_EQ(ERROR_ASSERT, CodeOf([&] { file.GetSize(); }));
    file.Close(); // closing a closed file is harmless
    // A listing supplies a size, so GetSize now answers on the closed file where it raised above.
    file.SetListing(u"x.txt", 42, 0);
    EXPECT_EQ(42, file.GetSize());
}

TEST(File, ReadLine) {
    TempFolder dir;
    dir.Write("lines", "one\r\ntwo\n\nabcdefg\nlast");
    VFile file(dir.WidePathOf("lines"), VFile::modeRead);
    char buffer[16];
    // A buffer of size zero must consume nothing: the next call still gets the first line.
    EXPECT_EQ(0u, file.ReadLine(buffer, 0));

    // The result counts the bytes consumed, line break included, and not the length of the text:
    // "one" with CR and LF gives 5, "two" with LF gives 4.
    EXPECT_EQ(5u, file.ReadLine(buffer, sizeof buffer)); // CR LF: the CR becomes the end
    EXPECT_STREQ("one", buffer);
    EXPECT_EQ(4u, file.ReadLine(buffer, sizeof buffer));
    EXPECT_STREQ("two", buffer);
    // An empty line gives 1 for its LF, which keeps it apart from the 0 at the end of the file.
    EXPECT_EQ(1u, file.ReadLine(buffer, sizeof buffer));
    EXPECT_STREQ("", buffer);

    // The filler shows where writing stops: the fifth byte must still be '#' after a call that may
    // use four.
    std::memset(buffer, '#', sizeof buffer);
    EXPECT_EQ(4u, file.ReadLine(buffer, 4)); // full buffer: no terminator
    EXPECT_EQ("abcd#", std::string(buffer, 5));
    // The three letters left and their LF are exactly four bytes, and the terminator takes the
    // place of the LF, so it fits.
    EXPECT_EQ(4u, file.ReadLine(buffer, 4)); // the rest of the line and its LF
    EXPECT_STREQ("efg", buffer);

    EXPECT_EQ(4u, file.ReadLine(buffer, sizeof buffer)); // last line, no line break
    EXPECT_STREQ("last", buffer);
    // At the end of the file the buffer still gets a terminator, so the previous line does not
    // linger in it.
    EXPECT_EQ(0u, file.ReadLine(buffer, sizeof buffer));
    EXPECT_STREQ("", buffer);
}

TEST(File, SizeSeekAndSharedPosition) {
    TempFolder dir;
    dir.Write("f", "0123456789");
    VFile file(dir.WidePathOf("f"), VFile::modeRead);
    EXPECT_EQ(4, file.Seek(4));
    EXPECT_EQ(10, file.GetSize());
    EXPECT_EQ(4, file.Tell()); // GetSize keeps the position

    VFile copy = file; // copies share descriptor and position
    char c;
    // The seek above left the shared position at 4, so the copy reads the '4' and moves both
    // objects to 5.
    copy.Read(&c, 1);
    EXPECT_EQ('4', c);
    EXPECT_EQ(5, file.Tell());
    // Close acts on the shared file, so closing one copy closes them all.
    copy.Close();
    EXPECT_FALSE(file.IsOpen());
}

TEST(File, LastCopyClosesDescriptor) {
    TempFolder dir;
    dir.Write("f", "x");
    int fd;
    {
        VFile file(dir.WidePathOf("f"), VFile::modeRead);
        // The bare number is kept to ask the system about the descriptor once the objects are
        // gone.
        fd = file.GetDescriptor();
        VFile copy;
        copy = file; // the copy's own holder goes, the shared one stays
        // Drops one of the two holders. The descriptor must stay valid, since copy still uses it.
        file = VFile();
        EXPECT_NE(-1, fcntl(fd, F_GETFD));
        EXPECT_TRUE(copy.IsOpen());
    }
    // Both objects ended with the block, so fcntl must now fail. Nothing may open a file in
    // between, as the system could hand out the same number again.
    EXPECT_EQ(-1, fcntl(fd, F_GETFD));
}

TEST(File, WriteErrorIsPrintedAndRaised) {
    // The device /dev/full opens for writing but fails each write with ENOSPC, which gives a real
    // write error without filling a disk.
    VFile full(u"/dev/full", VFile::modeWrite);
    testing::internal::CaptureStdout();
    int code = CodeOf([&] { full.Write("data", 4); });
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(ERROR_SYSTEM, code);
    EXPECT_EQ(" ** FILE WRITE ERROR: " + std::to_string(ENOSPC) + "\n", printed);
}

TEST(File, WriteThenReadBack) {
    TempFolder dir;
    VFile file(dir.WidePathOf("out"), VFile::modeRead | VFile::modeWrite | VFile::modeCreate);
    std::string big(100000, 'z');
    file.Write(big.data(), static_cast<unsigned int>(big.size()));
    EXPECT_EQ(100000, file.GetSize());
    // The write left the position at the end, so without this the read would return nothing.
    file.Seek(0);
    std::string back(big.size(), '\0');
    EXPECT_EQ(big.size(), file.Read(back.data(), static_cast<unsigned int>(back.size())));
    EXPECT_EQ(big, back);
}

TEST(File, Times) {
    TempFolder dir;
    dir.Write("f", "x");
    int64_t now = std::time(nullptr);
    VFile open(dir.WidePathOf("f"), VFile::modeRead);
    // Allows five seconds between the clock read here and the times stored by the file system.
    for (int64_t t : {open.GetModifiedTime(), open.GetAccessTime(), open.GetCreationTime()})
        EXPECT_LE(std::abs(t - now), 5);

    VFile closed; // from the path when closed
    closed.SetPath(dir.WidePathOf("f"));
    EXPECT_EQ(open.GetModifiedTime(), closed.GetModifiedTime());
    closed.SetPath(dir.WidePathOf("missing"));
    // A path that does not exist gives 0 instead of an exception, and so does an object with no
    // path at all.
    EXPECT_EQ(0, closed.GetModifiedTime());
    EXPECT_EQ(0, VFile().GetCreationTime());
}

TEST(File, DeleteFile) {
    TempFolder dir;
    dir.Write("f", "x");
    // Deletion reports by its result and does not raise: 0 for success, -1 with errno set for a
    // missing file.
    EXPECT_EQ(0, VFile::DeleteFile(dir.WidePathOf("f")));
    EXPECT_FALSE(dir.Exists("f"));
    errno = 0;
    EXPECT_EQ(-1, VFile::DeleteFile(dir.WidePathOf("f")));
    EXPECT_EQ(ENOENT, errno);
}

TEST(File, BackslashIsASeparator) {
    EXPECT_STREQ("a/b/c.txt", NativePath(u"a\\b/c.txt").GetText());
    // The path also goes from UTF-16 to UTF-8, so U+00E9 becomes the two bytes C3 A9.
    EXPECT_STREQ("/d\xC3\xA9j\xC3\xA0", NativePath(u"\\d\u00E9j\u00E0").GetText());
    TempFolder dir;
    dir.Write("f", "abc");
    // Appending the bare name works because the folder's path ends with its separator.
    String backslashForm = dir.WidePath().ReplaceAll(u"/", u"\\") + u"f";
    EXPECT_EQ(3, VFile(backslashForm, VFile::modeRead).GetSize());
}

TEST(File, ProgramLocation) {
    const String& directory = ProgramDirectory();
    ASSERT_FALSE(directory.IsEmpty());
    EXPECT_EQ(u'/', directory[0]);
    EXPECT_EQ(u'/', *directory.LastChar());
    // The name is that of the running test program, so building it under another name makes this
    // fail.
    EXPECT_EQ(String(u"test_base"), ProgramName());
    EXPECT_EQ(&directory, &ProgramDirectory()); // computed once
    // The directory ends with a slash, so joining the two gives the full path of the running
    // program.
    VFile self(directory + ProgramName(), VFile::modeRead);
    EXPECT_GT(self.GetSize(), 0);
}

TEST(File, TempFileNames) {
    TempFolder dir;
    const char* saved = std::getenv("TMPDIR");
    // The value is copied because setenv may invalidate the pointer from getenv. The variable is
    // restored before the checks below, as a failed ASSERT leaves the test early and would
    // otherwise pass the changed value on to later tests.
    std::string restore = saved ? saved : "";
    setenv("TMPDIR", dir.Path().c_str(), 1);
    String a = GetTempFileName();
    String b = GetTempFileName();
    if (saved)
        setenv("TMPDIR", restore.c_str(), 1);
    else
        unsetenv("TMPDIR");

    // Both in one folder of the process's own, "zq-" and six characters, that no one else
    // may enter; the names have 128 random bits, so no one can use them all up.
    for (const String& path : {a, b}) {
        std::filesystem::path file(Utf8(path));
        std::filesystem::path folder = file.parent_path();
        // parent_path drops the final slash that the folder's own path has, so it is added back
        // for the comparison.
        EXPECT_EQ(folder.parent_path().string() + "/", dir.Path());
        std::string folderName = folder.filename().string();
        EXPECT_EQ(9u, folderName.size()) << folderName;
        EXPECT_EQ("zq-", folderName.substr(0, 3));
        EXPECT_EQ(std::filesystem::perms::owner_all,
                  std::filesystem::status(folder).permissions() & std::filesystem::perms::all);
        std::string name = file.filename().string();
        // Three letters, 32 hexadecimal digits and the four characters of the extension make 39;
        // at four bits a digit, the 32 digits hold the 128 bits.
        ASSERT_EQ(39u, name.size()) << name;
        EXPECT_EQ("ZVN", name.substr(0, 3));
        EXPECT_EQ(".tmp", name.substr(35));
        EXPECT_EQ(std::string::npos, name.substr(3, 32).find_first_not_of("0123456789ABCDEF"));
        EXPECT_EQ(std::filesystem::perms::owner_read | std::filesystem::perms::owner_write,
                  std::filesystem::status(file).permissions() & std::filesystem::perms::all);
        EXPECT_TRUE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(0u, std::filesystem::file_size(file));
    }
    EXPECT_NE(a, b);
    // The second call must reuse the private folder of the first and not make another.
    EXPECT_EQ(std::filesystem::path(Utf8(a)).parent_path(),
              std::filesystem::path(Utf8(b)).parent_path());
}

TEST(File, TempFileNeverReusesAnExistingFile) {
    TempFolder dir;
    // Removes the trailing separator, since the function is given the folder without one.
    std::string folder = dir.Path().substr(0, dir.Path().size() - 1);
    dir.Write("ZVN00FF.tmp", "keep");
    dir.Write("ZVN0100.tmp", "keep too");
    // The search starts at the number given: 00FF and 0100 are taken, so the third try, 0101, is
    // the answer.
    std::string path = Platform::CreateUniqueTempFile(folder, "ZVN", 0xFF);
    EXPECT_EQ(dir.PathOf("ZVN0101.tmp"), path);
    EXPECT_EQ("keep", dir.Read("ZVN00FF.tmp"));
    EXPECT_EQ("keep too", dir.Read("ZVN0100.tmp"));
    // The numbers wrap past FFFF and skip 0.
    dir.Write("ZVNFFFF.tmp", "");
    // FFFF is taken, the next number wraps to 0 and is skipped, and 0001 is free.
    EXPECT_EQ(dir.PathOf("ZVN0001.tmp"), Platform::CreateUniqueTempFile(folder, "ZVN", 0xFFFF));
    // A folder that cannot take the file gives an empty result at once.
    EXPECT_EQ("", Platform::CreateUniqueTempFile(dir.PathOf("missing"), "ZVN", 1));
}

// A folder that serves files resolves each one with its links: the answer is the file's real
// path when it lies inside the folder (the folder's own links followed too), else nothing.
TEST(File, AFileResolvesInsideItsFolderOnlyWhenItsLinksStayThere) {
    TempFolder root;
    namespace fs = std::filesystem;
    const fs::path base(root.Path());
    fs::create_directories(base / "real" / "sub");
    // This name begins with that of the folder real, so a test of bare prefixes, without a
    // separator after the folder, would wrongly let its file through.
    fs::create_directories(base / "real-old");
    root.Write("real/a.txt", "a");
    root.Write("real/sub/b.txt", "b");
    root.Write("real-old/c.txt", "c");
    root.Write("outside.txt", "o");
    fs::create_directory_symlink("real", base / "served"); // the folder itself is a link
    fs::create_symlink("a.txt", base / "real" / "alias.txt");
    // A relative link counts from the folder that holds it, so this one leads to real/a.txt. That
    // lies inside real but outside real/sub, and the table expects the same link to be accepted
    // for the first and refused for the second.
    fs::create_symlink("../a.txt", base / "real" / "sub" / "up.txt");
    fs::create_symlink("../outside.txt", base / "real" / "out.txt");
    fs::create_symlink("../real-old/c.txt", base / "real" / "sibling.txt");
    fs::create_symlink("gone.txt", base / "real" / "dangling.txt");
    // A way out of the folder. Going through it and back in to real/a.txt is accepted, while
    // ending at outside.txt is refused: the final place decides, not the route.
    fs::create_directory_symlink("..", base / "real" / "parent");
    // The temporary folder may itself be reached through links, so expected paths are built from
    // the resolved form.
    const std::string real = fs::canonical(base / "real").string();
    const struct {
        const char* folder;
        const char* path;
        std::string resolved; // empty: refused
    } cases[] = {
        {"real/", "real/a.txt", real + "/a.txt"},
        {"real", "real/sub/b.txt", real + "/sub/b.txt"},
        {"served/", "served/a.txt", real + "/a.txt"},
        {"served/", "real/a.txt", real + "/a.txt"},
        {"real/", "real/alias.txt", real + "/a.txt"},
        {"real/", "real/sub/up.txt", real + "/a.txt"},
        {"real/", "real/sub/../a.txt", real + "/a.txt"},
        {"real/", "real/parent/real/a.txt", real + "/a.txt"},
        {"real/", "real/", real},
        {"real/sub/", "real/sub/up.txt", ""},
        {"real/", "real/out.txt", ""},
        {"real/", "real/sibling.txt", ""},
        {"real/", "real-old/c.txt", ""},
        {"real/", "real/parent/outside.txt", ""},
        {"real/", "real/dangling.txt", ""},
        {"real/", "real/none.txt", ""},
        {"none/", "none/a.txt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.folder) + " " + c.path);
        // A refusal is an empty string, the same for a file outside, a dangling link, a missing
        // file and a missing folder.
        EXPECT_EQ(Utf8(ResolveInsideFolder(root.WidePathOf(c.folder), root.WidePathOf(c.path))),
                  c.resolved);
    }
}
