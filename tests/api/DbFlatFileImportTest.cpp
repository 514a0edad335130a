// The flat-file import on a new company database of both products: files read in blocks of
// 4096 bytes cut at their last line feed, refused records dropped with a warning in the log,
// and unreadable files refused with the file error.
#include "base/VTsException.h"
#include "pages/SignedInDbFixture.h"

#include "api/VFlatFileImport.h"

#include <filesystem>

using Vantrel::String;

namespace {

// 16-bit little-endian text of the ASCII text.
std::string Utf16(const std::string& text) {
    std::string bytes;
    for (char c : text) {
        bytes.push_back(c);
        bytes.push_back('\0');
    }
    return bytes;
}

// "<id>,Activity <id>,C<id>,,1\n", padded in the name to exactly width characters.
std::string Record(int id, size_t width) {
    std::string head = std::to_string(id) + ",Activity " + std::to_string(id);
    const std::string tail = ",C" + std::to_string(id) + ",,1\n";
    if (head.size() + tail.size() < width)
        head.append(width - head.size() - tail.size(), 'x');
    return head + tail;
}

} // namespace

class FlatFileImportTest : public StartedDbTest {
protected:
    void SetUp() override {
        StartedDbTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        activities = db->GetCatalog()->FindTable(u"Activities");
    }

    // Imports the file's bytes; the error message, empty on success.
    std::string Import(const std::string& bytes, const std::string& shown = std::string()) {
        folder.Write("in.txt", bytes);
        VFlatFileImport import(db, folder.WidePathOf("ZQServer.import.log"));
        try {
            import.Import(folder.WidePathOf("in.txt"), activities,
                          Vantrel::Utf8ToWide(shown.c_str()));
        } catch (const VTsHardException& e) {
            EXPECT_EQ(e.GetCode(), 555);
            return Utf8(e.GetMessage());
        }
        return std::string();
    }
    int Count() {
        VSQLRowSet rows(db, u"Activities");
        rows.Select();
        return rows.GetRowCount();
    }
    std::string Name(int id) {
        VSQLRowSet rows(db, u"Activities");
        VSQLDatum key = VSQLDatum::VSQLDatumOfType(TYPE_REFERENCE);
        key = static_cast<uint32_t>(id);
        rows.Select(WhereEqual(String(u"Id"), key));
        return rows.GetRowCount() == 1 ? Utf8(rows.GetRow(0).GetField(u"Name").ValueString())
                                       : "<none>";
    }
    std::string Log() { return folder.Read("ZQServer.import.log"); }

    TempFolder folder;
    int activities = -1;
};

TEST_P(FlatFileImportTest, ReadsRecordsAcrossBlocksCutAtTheirLastLineFeed) {
    if (IsSkipped())
        return;
    struct Case {
        const char* what;
        std::string text;
        int rows; // in the table afterwards
    };
    // 2048 characters fill one block of 4096 bytes.
    std::string exact;
    for (int id = 1; id <= 16; ++id)
        exact += Record(id, 128);
    std::string many;
    for (int id = 101; id <= 400; ++id)
        many += Record(id, 17 + id % 23);
    const Case cases[] = {
        {"one short block, the last record without a line feed",
         "1,Design,D,\"Drawing, mostly\",1\r\n2,Build,B,,0", 2},
        {"exactly one full block: cut, and its last record read as a second block", exact, 16},
        {"records spanning many blocks", many, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        db->DeleteAll(u"Activities");
        EXPECT_EQ(Import(Utf16(c.text)), "");
        EXPECT_EQ(Count(), c.rows);
    }
    // Records cut by a block's end are whole.
    for (int id : {101, 250, 400}) {
        const std::string record = Record(id, 17 + id % 23);
        const size_t name = record.find(',') + 1;
        EXPECT_EQ(Name(id), record.substr(name, record.find(",C") - name));
    }
    // A byte order mark before the first record is not part of it.
    db->DeleteAll(u"Activities");
    EXPECT_EQ(Import("\xFF\xFE" + Utf16("7,Quoted,Q,,1\n")), "");
    EXPECT_EQ(Name(7), "Quoted");
}

TEST_P(FlatFileImportTest, RefusedRecordsAreDroppedWithAWarningAndTheRestStay) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Import(Utf16("5,Existing,E,,1\n")), "");
    // Record 5 repeats a key of the table; every record of the second import is refused.
    EXPECT_EQ(Import(Utf16("4,Four,F,,1\n5,Again,A,,1\n6,Six,S,,1\n")), "");
    EXPECT_EQ(Count(), 3);
    EXPECT_EQ(Name(5), "Existing");
    EXPECT_EQ(Name(6), "Six");
    std::string log = Log();
    EXPECT_NE(log.find("WARNING: "), std::string::npos) << log;
    EXPECT_NE(log.find("Dropping Record:\\nTable Name: Activities\\nId: 5\\nName: Again\\n"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Name: Four"), std::string::npos) << log;

    EXPECT_EQ(Import(Utf16("4,Four,F,,1\n6,Six,S,,1\n")), "");
    EXPECT_EQ(Count(), 3);
    log = Log();
    EXPECT_NE(log.find("Name: Four"), std::string::npos) << log;
    EXPECT_NE(log.find("Name: Six"), std::string::npos) << log;
    // Each import starts its own log; the earlier ones keep their time-stamped names.
    int logs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        logs += entry.path().filename().string().rfind("ZQServer.import.log", 0) == 0;
    EXPECT_GE(logs, 2);
}

// The log says why each record was refused, in the database's words, without the statement
// (the record's values follow them).
TEST_P(FlatFileImportTest, TheLogSaysWhyARecordWasRefused) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Import(Utf16("5,Existing,E,,1\n")), "");
    EXPECT_EQ(Import(Utf16("5,Again,A,,1\n6," + std::string(300, 'n') + ",S,,1\n")), "");
    const std::string log = Log();
    const bool sqlite = GetParam() == Product::SQLite;
    EXPECT_NE(log.find(sqlite ? "UNIQUE constraint failed: Activities.Id"
                              : "duplicate key value violates unique constraint"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("Activities.Name holds at most 255 characters"), std::string::npos) << log;
    EXPECT_EQ(log.find("INSERT INTO"), std::string::npos) << log;
    EXPECT_EQ(log.find("Statement"), std::string::npos) << log;
}

TEST_P(FlatFileImportTest, UnreadableFilesAndRefusedTextEndTheImport) {
    if (IsSkipped())
        return;
    const std::string fileError =
        "Import Error: The file 'upload.csv' does not exist, cannot be opened, or is corrupt.";
    // A full block without a line feed holds no whole record: nothing is inserted.
    EXPECT_EQ(Import(Utf16(std::string(2100, 'x') + "\n1,After,A,,1\n"), "upload.csv"), fileError);
    EXPECT_EQ(Count(), 0);
    EXPECT_NE(Log().find(fileError), std::string::npos);
    // Text the reader refuses: its message; the full block before it stays.
    std::string first;
    for (int id = 1; id <= 16; ++id)
        first += Record(id, 128);
    EXPECT_EQ(Import(Utf16(first + "17,Too,Many,Commas,1,2,3\n")),
              "Too many commas in a single line");
    EXPECT_EQ(Count(), 16);

    VFlatFileImport import(db, folder.WidePathOf("ZQServer.import.log"));
    try {
        import.Import(folder.WidePathOf("missing.txt"), activities, String(u"upload.csv"));
        ADD_FAILURE() << "a missing file was imported";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(Utf8(e.GetMessage()), fileError);
    }
}

INSTANTIATE_PRODUCTS(FlatFileImportTest);
