// Descriptor files: every line form, includes, comments and each failure, on small files.
#include "data/catalogue/DescriptorLoader.h"
#include "data/catalogue/TableCatalogue.h"

#include "base/TempFolder.h"
#include "data/DataTestUtil.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

namespace {

// Keeps the low byte of each unit, exact for the ASCII names and messages compared here; null
// gives an empty string.
std::string Narrow(const char16_t* text) {
    std::string out;
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Takes the bytes as UTF-8, the reverse direction of Narrow.
String Wide(const std::string& text) {
    return Vantrel::Utf8ToWide(text.c_str());
}

// Each test starts with the compiled-in entries in a list, and the loader appends to that same
// list. Tests write small files into a temporary folder, load them, and look at the entries behind
// the compiled-in ones or at the failure message.
class DescriptorFiles : public ::testing::Test {
protected:
    // The server's list: the compiled-in catalogue first.
    void SetUp() override {
        const VSQLCatalogRoot& company = *GetTableCatalogue();
        // These entries also take part in the duplicate check: a descriptor table called 'login'
        // is refused because the name is already taken here.
        for (int i = 0; i < company.count; ++i)
            list.AppendCopy(&company.entries[i]);
    }

    // Writes the file and loads it; returns the failure message, or "" when it loaded.
    std::string Load(const std::string& content, const std::string& name = "main.txt") {
        // Uses the fixture's loader, which remembers files across calls. Loading the same name
        // twice in one test would therefore not be a fresh start; LoadWith accepts another loader
        // for that.
        return LoadWith(loader, content, name);
    }
    std::string LoadWith(DescriptorLoader& with, const std::string& content,
                         const std::string& name) {
        folder.Write(name, content);
        try {
            with.LoadDescriptorFile(folder.WidePathOf(name));
        } catch (const VSQLHardException& e) {
            // Whatever the cause, a failure carries this one code, so the tests tell causes apart
            // by message. Another exception type is not caught and fails the test.
            EXPECT_EQ(e.GetCode(), SQL_ERROR_BAD_TABLE);
            return Narrow(e.GetMessage().GetText());
        }
        return "";
    }

    // The compiled-in company catalogue comes first; a descriptor file's entries follow it.
    static unsigned int Compiled() { return static_cast<unsigned int>(GetTableCatalogue()->count); }
    // Counts from the first entry after the compiled-in ones: Added(0) is the first entry that
    // came from a file.
    const VSQLCatalogEntry& Added(unsigned int k) const { return *list.GetWord(Compiled() + k); }
    // The subtraction is unsigned and relies on SetUp having filled the list first.
    unsigned int AddedCount() const { return list.GetCount() - Compiled(); }
    // Builds the ending that failure messages carry: a space and the file's full path in square
    // brackets.
    std::string In(const std::string& name = "main.txt") const {
        return " [" + folder.PathOf(name) + "]";
    }

    // Declaration order matters: the loader is built on the list, so the list must be constructed
    // before it and destroyed after it.
    TempFolder folder;
    VSQLCatalogList list;
    DescriptorLoader loader{list};
};

// Field arrays carry no length; the entry with id -1 ends them and is not counted.
int CountFields(const VSQLCatalogEntry& e) {
    int n = 0;
    while (e.fields[n].id != -1)
        ++n;
    return n;
}

} // namespace

TEST_F(DescriptorFiles, CommentsAndBlankLinesAppendNothing) {
    // Covers four comment marks and the word REMARK, in either case, as well as lines of nothing
    // but spaces, tabs or a carriage return.
    EXPECT_EQ(Load("// a comment\n' another\n# more\nrem text\nREMARK anything\n   \n\t\r\n\n"),
              "");
    EXPECT_EQ(AddedCount(), 0u);
}

TEST_F(DescriptorFiles, TableWithFieldsFollowsTheCompiledInEntries) {
    // The odd spacing, mixed case and CRLF endings are deliberate: items are trimmed, and words
    // such as NO and VarChar are read without regard to case. Names keep the case they were
    // written in.
    ASSERT_EQ(Load("table,Project2,Project\r\n"
                   "field,Id,Id,yes,sequence,no,1\r\n"
                   "field , Name , ProjName , NO , VarChar , n , 100 \r\n"),
              "");
    ASSERT_EQ(AddedCount(), 1u);
    const VSQLCatalogEntry& e = Added(0);
    // An entry's id is its index in the list, so the first one from a file gets the number of
    // compiled-in entries.
    EXPECT_EQ(e.id, static_cast<int>(Compiled()));
    EXPECT_EQ(e.kind, SQL_KIND_TABLE);
    EXPECT_EQ(Narrow(e.name), "Project2");
    EXPECT_EQ(Narrow(e.sourceName), "Project");
    EXPECT_EQ(e.dependents, nullptr);
    EXPECT_EQ(e.select, nullptr);
    ASSERT_EQ(CountFields(e), 2);
    EXPECT_EQ(e.fields[0].id, 0);
    EXPECT_EQ(Narrow(e.fields[0].name), "Id");
    EXPECT_EQ(e.fields[0].type, TYPE_SEQUENCE);
    EXPECT_EQ(e.fields[0].primary, 1);
    EXPECT_EQ(e.fields[1].id, 1);
    EXPECT_EQ(Narrow(e.fields[1].name), "Name");
    EXPECT_EQ(Narrow(e.fields[1].column), "ProjName");
    EXPECT_EQ(e.fields[1].type, TYPE_VARCHAR);
    EXPECT_EQ(e.fields[1].nullable, 0);
    EXPECT_EQ(e.fields[1].size, 100);
}

TEST_F(DescriptorFiles, PrimaryFieldsComeFirstAndEntriesFollowEachOther) {
    // An entry needs no closing line: the next table, view or procview line ends it, and so does
    // the end of the file. That makes three entries here, the last of them P1 with its two
    // parameters.
    ASSERT_EQ(Load("TABLE,A,B\n"
                   "field,Note,Note,n,text,y,0\n"
                   "field,Key2,K2,y,int,n,-5\n"
                   "field,Day,Day,no,date,yes,abc\n"
                   "field,Key1,K1,y,char,n,12\n"
                   "View,V1,V_1\n"
                   "field,X,X,y,int,n,1\n"
                   "procview,P1,P_1\n"
                   "field,Y,Y,y,money,y,1\n"
                   "param,From,@From,date\n"
                   "param,UserId,@User,Reference\n"),
              "");
    ASSERT_EQ(AddedCount(), 3u);
    const VSQLCatalogEntry& a = Added(0);
    // Key fields move to the front but keep their written order among themselves, as do the
    // others: Note, Key2, Day, Key1 becomes Key2, Key1, Note, Day.
    const char* order[] = {"Key2", "Key1", "Note", "Day"};
    const int sizes[] = {1, 12, 1, 1}; // 0, -5 and abc are stored as 1
    ASSERT_EQ(CountFields(a), 4);
    for (int i = 0; i < 4; ++i) {
        // Ids are given after the reordering, so Key2 has id 0 although it was written second.
        EXPECT_EQ(a.fields[i].id, i);
        EXPECT_EQ(Narrow(a.fields[i].name), order[i]);
        EXPECT_EQ(a.fields[i].size, sizes[i]) << order[i];
    }
    EXPECT_EQ(Added(1).id, static_cast<int>(Compiled() + 1));
    EXPECT_EQ(Added(1).kind, SQL_KIND_VIEW);
    const VSQLCatalogEntry& p = Added(2);
    EXPECT_EQ(p.id, static_cast<int>(Compiled() + 2));
    EXPECT_EQ(p.kind, SQL_KIND_PROCVIEW);
    ASSERT_NE(p.parameters, nullptr);
    EXPECT_EQ(p.parameters[0].id, 0);
    EXPECT_EQ(Narrow(p.parameters[0].name), "From");
    EXPECT_EQ(Narrow(p.parameters[0].column), "@From");
    EXPECT_EQ(p.parameters[0].type, TYPE_DATE);
    EXPECT_EQ(p.parameters[1].id, 1);
    EXPECT_EQ(p.parameters[1].type, TYPE_REFERENCE);
    // Parameters are numbered from 0 in written order and end with id -1, just like fields.
    EXPECT_EQ(p.parameters[2].id, -1);
}

TEST_F(DescriptorFiles, EachFailureNamesItsCauseAndFile) {
    // Messages from NewFieldEntry and NewParamEntry quote the line without its leading keyword,
    // while those from AddTable name the table. AddTable's checks need the whole entry, so they
    // can fail on a table whose lines were all well formed. An empty size is an error, whereas a
    // size such as 'abc' loads as 1 in the test above.
    struct Case {
        std::string content;
        std::string message; // followed by the file's name in brackets
    } cases[] = {
        {"field,Id,Id,y,int,n,1\n",
         "DescriptorLoader::NewFieldEntry: Field does not belong to a table: 'Id,Id,y,int,n,1'"},
        {"param,P,P,int\n",
         "DescriptorLoader::NewParamEntry: Parameter does not belong to a table: 'P,P,int'"},
        {"tables,A,B\n", "DescriptorLoader::LoadDescriptorFile: Unrecognized line identifier "
                         "'tables'"},
        {"table,A\n", "DescriptorLoader::NewTableEntry: Invalid table entry 'A'"},
        {"view,A,\n", "DescriptorLoader::NewTableEntry: Invalid view entry 'A,'"},
        {"procview,A,B,C\n", "DescriptorLoader::NewTableEntry: Invalid procview entry 'A,B,C'"},
        {"table,A,B\nfield,Id,Id,y,int,n\n",
         "DescriptorLoader::NewFieldEntry: Invalid field entry: 'Id,Id,y,int,n'"},
        {"table,A,B\nfield,Id,Id,y,int,n,1,2\n",
         "DescriptorLoader::NewFieldEntry: Invalid field entry: 'Id,Id,y,int,n,1,2'"},
        {"table,A,B\nfield,Id,Id,true,int,n,1\n",
         "DescriptorLoader::NewFieldEntry: Invalid field entry: 'Id,Id,true,int,n,1'"},
        {"table,A,B\nfield,Id,Id,y,integer,n,1\n",
         "DescriptorLoader::NewFieldEntry: Invalid field entry: 'Id,Id,y,integer,n,1'"},
        {"table,A,B\nfield,Id,,y,int,n,1\n",
         "DescriptorLoader::NewFieldEntry: Invalid field entry: 'Id,,y,int,n,1'"},
        {"table,A,B\nfield,Id,Id,y,int,n,\n",
         "DescriptorLoader::NewFieldEntry: Invalid field entry: 'Id,Id,y,int,n,'"},
        {"procview,A,B\nfield,Id,Id,y,int,n,1\nparam,P,P\n",
         "DescriptorLoader::NewParamEntry: Invalid param entry: 'P,P'"},
        {"procview,A,B\nfield,Id,Id,y,int,n,1\nparam,P,P,bool\n",
         "DescriptorLoader::NewParamEntry: Invalid param entry: 'P,P,bool'"},
        {"table,login,L\nfield,Id,Id,y,int,n,1\n",
         "DescriptorLoader::AddTable: Duplicate internal table name 'login'"},
        {"table,A,B\nfield,Id,Id,n,int,n,1\n",
         "DescriptorLoader::AddTable: Table 'A' has no primary fields"},
        {"table,A,B\nfield,Id,Id,y,int,n,1\nparam,P,P,int\n",
         "DescriptorLoader::AddTable: A table or view 'A' can not have parameters"},
        {"procview,A,B\nfield,Id,Id,y,int,n,1\n",
         "DescriptorLoader::AddTable: ProcView 'A' has no parameters"},
        {"table,A,B\nfield,Id,Id,y,sequence,n,1\nfield,K,K,y,int,n,1\n",
         "DescriptorLoader::AddTable: A sequence is not the only field in the primary key in "
         "table 'A'"},
        {"table,A,B\nfield,K,K,y,int,n,1\nfield,Id,Id,n,sequence,n,1\n",
         "DescriptorLoader::AddTable: Sequence is being used for a non-primary key field in "
         "table 'A'"},
        {"table,A,B\n" + std::string(512, 'x') + "\n",
         "DescriptorLoader::LoadDescriptorFile: Line longer than 511 characters"},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new loader and a new file name keep the cases independent, so the order of the table
        // doesn't matter.
        DescriptorLoader fresh(list);
        const std::string name = "case" + std::to_string(n++) + ".txt";
        EXPECT_EQ(LoadWith(fresh, c.content, name), c.message + In(name)) << c.content;
    }
    // The list is shared by all cases, so this shows that a refused entry is never appended. If
    // table A of one case had stayed, later cases would report a duplicate instead of their own
    // fault.
    EXPECT_EQ(AddedCount(), 0u);
}

TEST_F(DescriptorFiles, LongestLineAndDuplicatesAmongDescriptorTables) {
    // 511 characters before the line feed are allowed.
    const std::string comment = "#" + std::string(510, 'c');
    // The comment is 1 + 510 = 511 characters, the longest line allowed; the case with 512 is
    // refused above. 'First' and 'FIRST' count as the same name, and the message quotes the later
    // spelling.
    EXPECT_EQ(Load(comment + "\ntable,First,F\nfield,Id,Id,y,int,n,1\n"
                             "table,FIRST,F2\nfield,Id,Id,y,int,n,1\n"),
              "DescriptorLoader::AddTable: Duplicate internal table name 'FIRST'" + In());
    // The load stops at the failure; what was appended before stays.
    ASSERT_EQ(AddedCount(), 1u);
    EXPECT_EQ(Narrow(Added(0).name), "First");
}

TEST_F(DescriptorFiles, MissingFileAndCircularIncludes) {
    const String missing = folder.WidePathOf("none.txt");
    // Goes past Load because no file may be written here. The check covers the code and the
    // complete message, which ends in the bare path without brackets.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { loader.LoadDescriptorFile(missing); }, SQL_ERROR_BAD_TABLE,
        (u"DescriptorLoader::LoadDescriptorFile: Descriptor file not found or could not be "
         u"opened: " +
         missing)
            .GetText()));

    // The shortest circle: the file includes itself, and the message names the file that would be
    // opened a second time.
    EXPECT_EQ(Load("include self.txt\n", "self.txt"),
              "DescriptorLoader::LoadDescriptorFile: Circular dependency [" +
                  folder.PathOf("self.txt") + "]");
    folder.Write("b.txt", "include a.txt\n");
    // A circle over two files: a.txt opens b.txt, which asks for a.txt again, so a.txt is named
    // although the include stands in b.txt.
    EXPECT_EQ(Load("include b.txt\n", "a.txt"),
              "DescriptorLoader::LoadDescriptorFile: Circular dependency [" +
                  folder.PathOf("a.txt") + "]");
    folder.Write("leaf.txt", "# nothing\n");
    // No real circle: leaf.txt has been read to its end before the second include. It is refused
    // all the same, so the loader remembers finished files and not just open ones. A shared file
    // can be included once.
    EXPECT_EQ(Load("include leaf.txt\ninclude leaf.txt\n", "twice.txt"),
              "DescriptorLoader::LoadDescriptorFile: Circular dependency [" +
                  folder.PathOf("leaf.txt") + "]");
}

TEST_F(DescriptorFiles, IncludesResolveAgainstTheIncludingFilesFolder) {
    folder.Write("sub.txt", "table,Sub,Sub\nfield,Id,Id,y,int,n,1\n");
    folder.Write("abs.txt", "table,Abs,Abs\nfield,Id,Id,y,int,n,1\n");
    folder.Write("quoted.txt", "table,Quoted,Q\nfield,Id,Id,y,int,n,1\n");
    // The including file is named with backslashes; the include keeps its folder.
    std::string main = folder.Path();
    // Replaces the separator at the end of the folder's path, so the name reads like
    // "/tmp/x\main.txt". The loader must accept the backslash both when opening the file and when
    // working out the folder for its includes.
    main.back() = '\\';
    main += "main.txt";
    folder.Write("main.txt", "table,Before,B\nfield,Id,Id,y,int,n,1\n"
                             "include sub.txt\n"
                             "Include \"quoted.txt\"\n"
                             "include " +
                                 folder.PathOf("abs.txt") +
                                 "\n"
                                 "table,After,A\nfield,Id,Id,y,int,n,1\n");
    // Called directly because Load would build the path with the usual separator.
    loader.LoadDescriptorFile(Wide(main));
    ASSERT_EQ(AddedCount(), 5u);
    // Included entries take the place of their include line: Before is complete before Sub is
    // added, and After comes last. The list also covers a relative, a quoted and an absolute path.
    const char* names[] = {"Before", "Sub", "Quoted", "Abs", "After"};
    for (unsigned int k = 0; k < 5; ++k) {
        EXPECT_EQ(Narrow(Added(k).name), names[k]);
        // Ids run on across files instead of starting again in each one.
        EXPECT_EQ(Added(k).id, static_cast<int>(Compiled() + k));
    }
    // A failure inside an included file names that file.
    folder.Write("bad.txt", "bogus\n");
    EXPECT_EQ(Load("include bad.txt\n", "outer.txt"),
              "DescriptorLoader::LoadDescriptorFile: Unrecognized line identifier 'bogus'" +
                  In("bad.txt"));
}

TEST_F(DescriptorFiles, IncludesCannotNestWithoutEnd) {
    // Each round names the same file by a longer path, so no path repeats.
    const std::string message = Load("include ./deep.txt\n", "deep.txt");
    // Searching backwards from position 0 tests for a prefix. The path after the bracket is left
    // out, since its length depends on the depth limit.
    EXPECT_EQ(
        message.rfind("DescriptorLoader::LoadDescriptorFile: Includes nested too deeply [", 0), 0u)
        << message;
}

TEST_F(DescriptorFiles, DescriptorEntriesAreFoundLikeCompiledInOnes) {
    ASSERT_EQ(Load("table,ExtraTable,extra_table\nfield,Id,Id,y,sequence,n,1\n"), "");
    VSQLCatalogRoot root{nullptr, 0};
    // A root over the list as the database sees it: entries in list order.
    std::vector<VSQLCatalogEntry> copies;
    // Copies the entry structs but not the arrays they point to, so the fields pointers stay those
    // of the list. The vector must be complete before data() is taken, because growing it can move
    // the entries.
    for (unsigned int i = 0; i < list.GetCount(); ++i)
        copies.push_back(*list.GetWord(i));
    root.entries = copies.data();
    root.count = static_cast<int32_t>(copies.size());
    // The lookup ignores case and returns the index, which for an entry from a file is also its
    // id.
    EXPECT_EQ(FindCatalogEntryIfAny(root, u"extratable"), static_cast<int>(Compiled()));
    // Compares addresses, not contents: both entries must lead to the same field array.
    EXPECT_EQ(GetCatalogEntry(root, static_cast<int>(Compiled())).fields, Added(0).fields);
}

TEST(DescriptorLoader, TokensAndTypeNames) {
    // NextToken takes the first item off the line and trims it. An empty item between two commas
    // still counts as a token, which lets the loader notice a missing value; false means that the
    // line is used up.
    String line(u"  a , b,,c  ");
    String item;
    const char* expected[] = {"a", "b", "", "c"};
    for (const char* want : expected) {
        ASSERT_TRUE(DescriptorLoader::NextToken(line, item));
        EXPECT_EQ(Narrow(item.GetText()), want);
    }
    EXPECT_FALSE(DescriptorLoader::NextToken(line, item));
    // The codes are written as numbers, so changing the value of a type constant fails here. Names
    // are matched whole and without case: 'TEXT' is 10, but 'integer' is not taken for 'int' and
    // gives 0, the answer for an unknown name.
    const struct {
        const char16_t* name;
        int code;
    } types[] = {{u"sequence", 1},     {u"Reference", 2}, {u"enum", 3},  {u"int", 4},
                 {u"real", 5},         {u"numeric", 6},   {u"money", 7}, {u"char", 8},
                 {u"varchar", 9},      {u"TEXT", 10},     {u"date", 11}, {u"time", 12},
                 {u"elapsedtime", 13}, {u"datetime", 14}, {u"bit", 15},  {u"datemin", 16},
                 {u"datemax", 17},     {u"integer", 0},   {u"", 0}};
    for (const auto& t : types)
        EXPECT_EQ(DescriptorLoader::TypeCodeFromName(t.name), t.code) << Narrow(t.name);
}
