// Text beyond ASCII written through the ODBC data source reaches a SQLite file as UTF-8, read
// back by Python's own sqlite3 module. SQLite's driver has no wide entry points, so the driver
// manager converts the text through the C library's character set: what matters is the first
// connection of a process, made while the process is still in the "C" locale, and the later
// ones. The writes therefore run in a process of their own (re-executed, as a death test is).
#include "base/TempFolder.h"
#include "data/VSQLDatum.h"
#include "data/sources/DbTestDatabases.h"
#include "data/sources/StatementValues.h"
#include "data/sources/VODBCDataSource.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

struct Sample {
    const char16_t* text;
    const char* utf8Hex; // the UTF-8 bytes, written out by hand
};

const Sample kSamples[] = {
    {u"Malm\u00f6", "4d616c6dc3b6"},
    {u"Zo\u00eb", "5a6fc3ab"},
    {u"\u0141\u00f3d\u017a", "c581c3b364c5ba"},
    {u"\u65e5\u672c", "e697a5e69cac"},
    {u"\U0001F600", "f09f9880"}, // a pair of UTF-16 surrogates
    {u"Acme & S\u00f6ner", "41636d6520262053c3b66e6572"},
};

constexpr char kFileVariable[] = "ZQ_TEXT_BYTES_FILE";

// The SQL literal of a text, its quotes doubled.
String Literal(const char16_t* text) {
    String literal(u"'");
    for (const char16_t* c = text; *c; ++c) {
        if (*c == u'\'')
            literal += u"'";
        literal += *c;
    }
    return literal + u"'";
}

// One data source of its own writes every sample twice from the given key on: once in the
// statement's text, once as a bound value; each then reads back through the same source.
// Returns false (with a message on the error stream) when a value comes back otherwise.
bool WriteSamples(const std::filesystem::path& file, int firstKey) {
    VODBCDataSource source;
    source.Connect(SqliteConnectionString(file).GetText(), 1);
    bool same = true;
    {
        VDataSource::StmtPtr s = source.CreateStatement();
        s->Execute(String(u"CREATE TABLE IF NOT EXISTS T (ID INTEGER PRIMARY KEY, HOW VARCHAR(10), "
                          u"NAME VARCHAR(40))"));
        int key = firstKey;
        for (const Sample& sample : kSamples) {
            String text;
            text.Printf(u"INSERT INTO T (ID, HOW, NAME) VALUES (%d, 'text', ", key++);
            s->Execute(text + Literal(sample.text) + u")");
            const VSQLDatum id = VSQLInt::VSQLIntFromValue(key++);
            const VSQLDatum name = VSQLChar::VSQLCharFromValue(sample.text);
            s->ExecuteWithValues(String(u"INSERT INTO T (ID, HOW, NAME) VALUES (?, 'bound', ?)"),
                                 Values{&id, &name});
            s->CloseResults();
        }
        s->Commit();
        String select;
        select.Printf(u"SELECT NAME FROM T WHERE ID >= %d ORDER BY ID", firstKey);
        s->Execute(select);
        for (const Sample& sample : kSamples) {
            for (int twice = 0; twice < 2; ++twice) {
                char16_t name[41] = {};
                int64_t length = 0;
                if (s->Fetch() == 1)
                    s->GetData(1, TYPE_VARCHAR, name, sizeof(name), &length);
                if (std::u16string(name) != sample.text) {
                    std::fprintf(stderr, "read back otherwise: %s\n", sample.utf8Hex);
                    same = false;
                }
            }
        }
        s->CommitAndRelease();
    }
    source.Disconnect();
    return same;
}

// Runs in the fresh process: the first data source makes the process's first connection, the
// second a later one.
[[noreturn]] void WriteInAFreshProcess(const std::filesystem::path& file) {
    const char* locale = std::setlocale(LC_CTYPE, nullptr);
    if (locale == nullptr || std::strcmp(locale, "C") != 0) {
        std::fprintf(stderr, "the process is not fresh: locale %s\n", locale ? locale : "?");
        std::exit(2);
    }
    try {
        bool same = WriteSamples(file, 1);
        same = WriteSamples(file, 101) && same;
        std::exit(same ? 0 : 1);
    } catch (...) {
        std::fprintf(stderr, "the data source failed\n");
        std::exit(3);
    }
}

// What the independent reader finds: one line per row, "key how hex-of-bytes".
std::vector<std::string> ReadWithPython(const std::filesystem::path& file) {
    const std::string command =
        "/usr/bin/python3 -c \"import sqlite3, sys\n"
        "c = sqlite3.connect('file:' + sys.argv[1] + '?mode=ro', uri=True)\n"
        "for key, how, name in c.execute('SELECT ID, HOW, CAST(NAME AS BLOB) FROM T ORDER BY "
        "ID'):\n"
        "    print(key, how, name.hex())\n\" '" +
        file.string() + "'";
    std::vector<std::string> lines;
    FILE* reader = popen(command.c_str(), "r");
    if (!reader)
        return lines;
    char line[512];
    while (std::fgets(line, sizeof line, reader)) {
        std::string text(line);
        if (!text.empty() && text.back() == '\n')
            text.pop_back();
        lines.push_back(text);
    }
    EXPECT_EQ(pclose(reader), 0);
    return lines;
}

TEST(TextBytes, TextBeyondAsciiIsStoredAsUtf8OnTheFirstConnectionOfAProcessAndLaterOnes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The re-executed process runs this test from its start again: it takes the parent's file
    // from the environment instead of making a folder of its own.
    std::unique_ptr<TempFolder> folder;
    std::filesystem::path file;
    if (const char* inherited = std::getenv(kFileVariable)) {
        file = inherited;
    } else {
        folder = std::make_unique<TempFolder>();
        file = folder->PathOf("text.db");
        ::setenv(kFileVariable, file.c_str(), 1);
    }
    EXPECT_EXIT(WriteInAFreshProcess(file), ::testing::ExitedWithCode(0), "");
    ::unsetenv(kFileVariable);

    std::vector<std::string> expected;
    for (int firstKey : {1, 101}) {
        int key = firstKey;
        for (const Sample& sample : kSamples) {
            expected.push_back(std::to_string(key++) + " text " + sample.utf8Hex);
            expected.push_back(std::to_string(key++) + " bound " + sample.utf8Hex);
        }
    }
    EXPECT_EQ(ReadWithPython(file), expected);
}

} // namespace
