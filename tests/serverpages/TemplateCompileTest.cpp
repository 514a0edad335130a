// Template text to compiled nodes: the splitting into text, references, tags, scripts and
// comments, the tag grammar, macros, includes and the structure checks.
#include "TemplateTestSupport.h"

#include <regex>

using namespace ServerPagesTest;
using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

struct NodeCase {
    const char* what;
    const char* text;
    const char* nodes;
    const char* jumps;
};

// Compiles text as template "p" and returns its nodes; the jumps too when asked.
std::string CompileText(const std::string& text, std::string* jumps = nullptr) {
    TemplateFolder folder;
    folder.Write("p.vhtml", text);
    VHTMLTemplateCache cache;
    VHTMLPagePtr page = Compile(cache, folder, u"p");
    if (!page.Get())
        return "(not found)";
    if (jumps)
        *jumps = Jumps(*page);
    return Dump(*page);
}

TEST(TemplateCompile, FixturesGiveTheirNodeSequences) {
    const NodeCase cases[] = {
        {"empty file", "", "0", ""},
        {"plain text", "Hello", "1'Hello'", ""},
        {"blanks and bare line feeds compacted", "a  \t b\n\nc", "1'a b\\r\\nc'", ""},
        {"a line feed after a kept blank is dropped", "a \nb", "1'a b'", ""},
        {"carriage returns end a run", "a\r\n\r\nb", "1'a\\r\\n\\r\\nb'", ""},
        {"script sections keep their text", "<SCRIPT>a  \n\nb</SCRIPT>x  y",
         "58 55 1'a  \\n\\nb' 59 55 1'x y'", ""},
        {"references", "x #name# y #html:name#", "1'x ' 22'name#' 1' y ' 22'html:name#'", ""},
        {"a colour in an attribute is a reference without closing #", "<td bgcolor=\"#ffffff\">",
         "1'<td bgcolor=\"' 22'ffffff' 1'\">'", ""},
        {"# and a blank is a reference with an empty name", "100 # 200", "1'100 ' 22 1' 200'", ""},
        {"# without a delimiter after it is text", "end#", "1'end#'", ""},
        {"functions carry quotes past the sixth character", "#fn:strleft:name,'3'#",
         "22'fn:strleft:name,'3'#'", ""},
        {"a blank within six characters ends a function", "#fn:x y#", "22'fn:x' 1' y#'", ""},
        {"short form in either case", "<v_select name=\"x\"></V_SELECT>", "4'x' 13", ""},
        {"no short form for HTML tags", "<V_A href=\"x\">", "1'<V_A href=\"x\">'", ""},
        {"anchor tag rewritten", "<a href=\"x.html\" class='c'>",
         "56 57'\"x.html\"' 1'class='c' ' 55", ""},
        {"references in unknown anchor attributes", "<a href=\"#u#\" title=\"#t#\">",
         "56 57'\"#u#\"' 1'title=\"' 22't#' 1'\" ' 55", ""},
        {"a bare anchor", "<a>", "56 55", ""},
        {"other HTML tags are text", "<abbr>x</abbr>", "1'<abbr>x</abbr>'", ""},
        {"a tag name must end", "<VANTREL_IFX>", "1'<VANTREL_IFX>'", ""},
        {"references in HTML comments", "<!-- #x# -->", "1'<!-- ' 22'x#' 1' -->'", ""},
        {"IF, ELSE, /IF and the line break after a tag",
         "<V_IF TRUE=\"#a#\">yes<V_ELSE>no</V_IF>\nafter", "23'#a#' 1'yes' 27 1'no' 28 1' after'",
         "0>2 2>4"},
        {"nested IF blocks", "<V_IF TRUE=a><V_IF FALSE=b>x</V_IF><V_ELSE>y</V_IF>",
         "23'a' 24'b' 1'x' 28 27 1'y' 28", "0>4 1>3 4>6"},
        {"CR LF after a tag", "<V_ROW>\r\n</V_ROW>", "14 1' ' 15", "0>2"},
        {"COLUMN with a condition", "<V_COLUMN NAME=\"c\" IFTRUE=\"x\">v</V_COLUMN>",
         "16'c' 17'x' 1'v' 21", "0>3 1>3"},
        {"bare COLUMN", "<V_COLUMN></V_COLUMN>", "16 21", "0>1"},
        {"WHILE with BREAK and CONTINUE",
         "<V_WHILE TRUE=\"#go#\"><V_IF TRUE=\"#x#\"><V_BREAK></V_IF><V_CONTINUE></V_WHILE>",
         "46'#go#' 23'#x#' 51 28 52 50", "0>5 1>3 2>5 4>0 5>0"},
        {"BREAK leaves the inner WHILE only",
         "<V_WHILE TRUE=a><V_WHILE NULL=b><V_BREAK></V_WHILE><V_BREAK></V_WHILE>",
         "46'a' 48'b' 51 50 51 50", "0>5 1>3 2>3 3>1 4>5 5>0"},
        {"SELECT with its attributes",
         "<V_SELECT NAME=\"T\" WHERE=\"a=1\" SORT=b SHOWROWS='10'><V_ROW></V_ROW></V_SELECT>",
         "4'T' 5'a=1' 6'b' 7'10' 14 15 13", "4>5"},
        {"SELECT over SQL", "<V_SELECT NAME=T SQL=\"select 'x'\" TYPES=int></V_SELECT>",
         "4'T' 11'select 'x'' 12'int' 13", ""},
        {"a repeated attribute is matched once", "<V_SELECT NAME=T NAME=U></V_SELECT>", "4'T' 13",
         ""},
        {"FORMAT, ASSIGN, lists, PUSH, POP and MODULE",
         "<V_FORMAT NAME=DATE VALUE=\"%d\"><V_ASSIGN NAME=a VALUE=\"1 2\">"
         "<V_ASSIGNLOOKUP NAME=b VALUE=c><V_ASSIGNLIST NAME=l VALUE=\"a,b\">"
         "<V_PUSH VALUE=v><V_POP><V_POP NAME=v><V_MODULE NAME=\"mod\">",
         "2'DATE' 3'%d' 32'a' 33'1 2' 34'b' 35'c' 36'l' 37'a,b' 42'v' 43 44'v' 53'mod'", ""},
        {"quotes removed, the other quote kept", "<V_ASSIGN NAME=a VALUE=\"it's\"'\"'>",
         "32'a' 33'it's\"'", ""},
        {"script blocks", "a<~ $x = \"#y#\" ~>b", "1'a' 45' $x = \"#y#\" ' 1'b'", ""},
        {"unterminated script block", "a<~ $x = 1",
         "1'a<i>VHTML Syntax Error: End of script tag '~&gt;' not found</i><p>'", ""},
        {"comments", "a<* #x# <V_ROW> *>b", "1'ab'", ""},
        {"unterminated comment", "a<* b", "1'a'", ""},
        {"unrecognised tag text is scanned for references", "<b title=#t#>",
         "1'<b title=' 22't#' 1'>'", ""},
        {"a tag runs to the end of the text", "x<V_POP", "1'x' 43", ""},
        {"a > inside quotes does not end a tag", "<V_ASSIGN NAME=a VALUE=\"1>2\">", "32'a' 33'1>2'",
         ""},
        {"non-ASCII text", "\xC3\xA9t\xC3\xA9 #\xC3\xA9#", "1'\xC3\xA9t\xC3\xA9 ' 22'\xC3\xA9#'",
         ""},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string jumps;
        EXPECT_EQ(CompileText(c.text, &jumps), c.nodes);
        EXPECT_EQ(jumps, c.jumps);
    }
}

TEST(TemplateCompile, FileEncodings) {
    const struct {
        const char* what;
        std::string bytes;
        const char* nodes;
    } cases[] = {
        {"UTF-16LE after FF FE", std::string("\xFF\xFEh\0i\0\xE9\0", 8), "1'hi\xC3\xA9'"},
        {"FF FE alone is an empty template", "\xFF\xFE", "0"},
        {"a single FF byte is 8-bit text", "\xFF", "1'\xEF\xBF\xBD'"},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBFx", "1'x'"},
        {"UTF-8 text", "\xE2\x82\xAC", "1'\xE2\x82\xAC'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(CompileText(c.bytes), c.nodes);
    }
}

struct ErrorCase {
    const char* what;
    const char* text;
    int code;
    const char* message;
};

TEST(TemplateCompile, StructureAndTagErrorsGiveTheirCodeAndText) {
    const ErrorCase cases[] = {
        {"IF without /IF", "<V_IF TRUE=\"x\">a", 456, "Missing tag in file 'p' tagId: 28 [x]"},
        {"short-form IF with TRUE and FALSE", "<V_IF TRUE=x FALSE=y>a</V_IF>", 456,
         "Missing tag in file 'p' tagId: 28 [x]"},
        {"ELSE then no /IF", "<V_IF TRUE=x>a<V_ELSE>b", 456,
         "Missing tag in file 'p' tagId: 28 [x]"},
        {"second ELSE", "<V_IF TRUE=x>a<V_ELSE>b<V_ELSE>c</V_IF>", 453,
         "Unexpected tag in file 'p' tagId: 27 <BR> Before:  tagId: 1 'c'"},
        {"/IF alone, last node", "a</V_IF>", 453, "Unexpected tag in file 'p' tagId: 28"},
        {"ELSE alone", "<V_ELSE>b", 453,
         "Unexpected tag in file 'p' tagId: 27 <BR> Before:  tagId: 1 'b'"},
        {"WHILE without /WHILE", "<V_WHILE TRUE=w>", 456, "Missing tag in file 'p' tagId: 50 [w]"},
        {"/WHILE alone", "</V_WHILE>", 453, "Unexpected tag in file 'p' tagId: 50"},
        {"BREAK outside WHILE", "<V_BREAK>x", 453,
         "Unexpected tag in file 'p' tagId: 51 <BR> Before:  tagId: 1 'x'"},
        {"CONTINUE outside WHILE", "<V_CONTINUE>", 453, "Unexpected tag in file 'p' tagId: 52"},
        {"ROW without /ROW", "<V_ROW>", 456, "Missing tag in file 'p' tagId: 15 []"},
        {"/ROW alone", "</V_ROW>", 453, "Unexpected tag in file 'p' tagId: 15"},
        {"/COLUMN inside a ROW before /ROW", "<V_ROW></V_COLUMN></V_ROW>", 453,
         "Unexpected tag in file 'p' tagId: 21 <BR> Before:  tagId: 15 ''"},
        {"COLUMN without /COLUMN", "<V_COLUMN NAME=a>", 456,
         "Missing tag in file 'p' tagId: 21 [a]"},
        {"COLUMN with two conditions", "<V_COLUMN NAME=a IFTRUE=x IFFALSE=y></V_COLUMN>", 453,
         "Unexpected tag in file 'p' tagId: 18 <BR> Before:  tagId: 21 ''"},
        {"/COLUMN alone", "</V_COLUMN>", 453, "Unexpected tag in file 'p' tagId: 21"},
        {"WHERE with SQL", "<V_SELECT NAME=\"T\" WHERE=\"x\" SQL=\"y\"></V_SELECT>", 453,
         "Unexpected tag in file 'p' tagId: 11 <BR> Before:  tagId: 13 ''"},
        {"SQL with SORT", "<V_SELECT NAME=T SQL=y SORT=x></V_SELECT>", 453,
         "Unexpected tag in file 'p' tagId: 6 <BR> Before:  tagId: 13 ''"},
        {"SELECT attributes before NAME", "<V_SELECT WHERE=x NAME=T></V_SELECT>", 453,
         "Unexpected tag in file 'p' tagId: 5 <BR> Before:  tagId: 4 'T'"},
        {"SELECT NAME without =", "<V_SELECT NAME></V_SELECT>", 459,
         "The NAME parameter cannot be empty"},
        {"SELECT NAME empty", "<V_SELECT NAME=\"\"></V_SELECT>", 459,
         "The NAME parameter cannot be empty"},
        {"SELECT without NAME", "<V_SELECT WHERE=\"x<y\">", 456,
         "Required parameter missing in tag: &lt;V_SELECT WHERE=&quot;x&lt;y&quot;&gt;"},
        {"FORMAT without VALUE", "<V_FORMAT NAME=DATE>", 456,
         "Required parameter missing in tag: &lt;V_FORMAT NAME=DATE&gt;"},
        {"INCLUDE without NAME", "<VANTREL_INCLUDE>", 456,
         "Required parameter missing in tag: &lt;VANTREL_INCLUDE&gt;"},
        {"MACRO without NAME", "<V_MACRO PARAMS=a>", 456,
         "Required parameter missing in tag: &lt;V_MACRO PARAMS=a&gt;"},
    };
    for (const ErrorCase& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            const std::string nodes = CompileText(c.text);
            ADD_FAILURE() << "compiled to " << nodes;
        } catch (const VHTMLException& e) {
            EXPECT_EQ(e.GetCode(), c.code);
            EXPECT_EQ(Utf8(e.GetMessage()), c.message);
            EXPECT_NE(dynamic_cast<const VHardException*>(&e), nullptr);
        }
    }
}

TEST(TemplateCompile, Macros) {
    const NodeCase cases[] = {
        {"parameters replaced, case ignored",
         "<V_MACRO NAME=\"m\" PARAMS=\"p,q\">[{p}|{Q}]</V_MACRO>#macro:m:x%2Cy,z#", "1'[x,y|z]'",
         ""},
        {"missing arguments give nothing",
         "<V_MACRO NAME=m PARAMS=p,q>[{p}|{q}]</V_MACRO>#macro:m#", "1'[|]'", ""},
        {"the first definition wins",
         "<V_MACRO NAME=m>one</V_MACRO><V_MACRO NAME=M>two</V_MACRO>#macro:m#", "1'one'", ""},
        {"an unknown macro stays a reference", "#macro:nope:a b#", "22'macro:nope:a b#'", ""},
        {"a macro call without any closing # is text", "#macro:m x", "1'#macro:m x'", ""},
        {"no self-call while defining", "<V_MACRO NAME=m>a#macro:m#</V_MACRO>#macro:m#",
         "1'a' 22'macro:m#'", ""},
        {"tag values in the body keep quotes until expanded",
         "<V_MACRO NAME=m PARAMS=c><V_IF TRUE=\"{c}\">y<V_ELSE>n</V_IF><V_ROW></V_ROW>"
         "</V_MACRO>#macro:m:yes#",
         "23'yes' 1'y' 27 1'n' 28 14 15", "0>2 2>4 5>6"},
        {"macros inside macro definitions are expanded into the body",
         "<V_MACRO NAME=a PARAMS=x>({x})</V_MACRO><V_MACRO NAME=b PARAMS=y>#macro:a:{y}#"
         "</V_MACRO>#macro:b:z#",
         "1'(z)'", ""},
        {"/MACRO outside a definition does nothing", "a</V_MACRO>b", "1'ab'", ""},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(c.what);
        std::string jumps;
        EXPECT_EQ(CompileText(c.text, &jumps), c.nodes);
        EXPECT_EQ(jumps, c.jumps);
    }
}

TEST(TemplateCompile, QuotedMacroArgumentsTravelInPageVariables) {
    const std::string nodes =
        CompileText("<V_MACRO NAME=\"m\" PARAMS=\"p,q\">{p}-{q}</V_MACRO>#macro:m:'a,b', n #");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(nodes, m, std::regex("32'(___[0-9]+)' 33'a,b' 1'(.*)-n'")))
        << nodes;
    EXPECT_EQ(m[1].str(), m[2].str());
    // Each argument gets a new variable from one counter of the process.
    const std::string again = CompileText("<V_MACRO NAME=m PARAMS=p>{p}</V_MACRO>#macro:m:\"x\"#");
    std::smatch m2;
    ASSERT_TRUE(std::regex_match(again, m2, std::regex("32'___([0-9]+)' 33'x' 1'___[0-9]+'")));
    EXPECT_GT(std::stoi(m2[1].str()), std::stoi(m[1].str().substr(3)));
}

TEST(TemplateCompile, IncludesCompileAheadAndShareTheirMacros) {
    TemplateFolder folder;
    folder.Write("inc.vhtml", "<V_MACRO NAME=m PARAMS=p>[{p}]</V_MACRO>I");
    folder.Write("page.vhtml", "<V_INCLUDE NAME=\"inc\" DUPLICATES=\"1\">#macro:m:x#"
                               "<V_INCLUDE NAME='none'>");
    folder.Write("other.vhtml", "#macro:m:x#");
    folder.Write("self.vhtml", "a<V_INCLUDE NAME=self>b");
    VHTMLTemplateCache cache;
    VHTMLPagePtr page = Compile(cache, folder, u"page");
    ASSERT_TRUE(page.Get());
    EXPECT_EQ(Dump(*page), "38'inc' 39'1' 1'[x]<i>Error: Include file 'none' not found</i><p>'");
    EXPECT_EQ(cache.GetPageCount(), 2u); // page and inc

    // Macros are per file: without the include the name is unknown.
    VHTMLPagePtr other = Compile(cache, folder, u"other");
    EXPECT_EQ(Dump(*other), "22'macro:m:x#'");

    // A page that includes itself is not compiled twice over.
    VHTMLPagePtr self = Compile(cache, folder, u"self");
    ASSERT_TRUE(self.Get());
    EXPECT_EQ(Dump(*self), "1'a' 38'self' 1'b'");
}

TEST(TemplateCompile, NodeAccessForTheInterpreter) {
    TemplateFolder folder;
    folder.Write("p.vhtml", "x\xC3\xA9<V_WHILE TRUE=\"#a#\"><V_CONTINUE></V_WHILE>");
    VHTMLTemplateCache cache;
    VHTMLPagePtr page = Compile(cache, folder, u"p");
    ASSERT_TRUE(page.Get());
    auto text = page->GetFirstNode();
    EXPECT_EQ(VHTMLCompiledPage::GetNodeType(text), NODE_TEXT);
    EXPECT_EQ(VHTMLCompiledPage::GetPayloadSize(text), 3u); // UTF-8 bytes
    auto loop = page->GetNextNode(text);
    EXPECT_EQ(VHTMLCompiledPage::GetPayloadSize(loop), 6u); // UTF-16LE bytes
    EXPECT_EQ(Utf8(VHTMLCompiledPage::GetNodeText(loop)), "#a#");
    auto next = page->GetNextNode(loop);
    auto end = page->GetNextNode(next);
    EXPECT_EQ(page->GetJumpTarget(loop), end);
    EXPECT_EQ(page->GetJumpTarget(next), loop); // CONTINUE leads back
    EXPECT_EQ(page->GetJumpTarget(end), loop);  // and so does /WHILE
    EXPECT_EQ(page->GetNextNode(end), nullptr);
    EXPECT_EQ(page->GetJumpTarget(text), nullptr);
    EXPECT_EQ(page->GetName().GetView(), u"p");
}

} // namespace
