// The interpreter: lookup order, encodings, formats and functions, SELECT paging and columns,
// loops, the value stack, includes, commands and the provider chain.
#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <functional>

using namespace ServerPagesTest;
using Vantrel::String;

namespace {

// --- Lookup order ---

TEST_F(EngineFixture, PlainNamesFindPageVariableThenColumnThenTableVariable) {
    database.Fill(2);
    Set("Shadow", "page");
    // A page variable hides a column of the same name; Users.Name reads the named table's
    // current row; before the first ROW a name reads the table's variables.
    EXPECT_EQ(Render("<V_SELECT NAME=Users>[#_error#|#Name#]<V_ROW>#Id#:#Name#:#Users.Name#,"
                     "</V_ROW></V_SELECT>"),
              "[#_error#|#Name#]1:User 1:User 1,2:User 2:User 2,");
    Set("Name", "page");
    EXPECT_EQ(Render("<V_SELECT NAME=Users><V_ROW>#Name#,</V_ROW></V_SELECT>"), "page,page,");
    // Outside a SELECT a column name resolves to nothing.
    EXPECT_EQ(Render("#Id#"), "#Id#");
}

TEST_F(EngineFixture, LoadErrorsAreShownAndReadableThroughTheTable) {
    EXPECT_EQ(Render("<V_SELECT NAME=Nope>[#Nope._error#]<V_ROW>row</V_ROW></V_SELECT>after"),
              "<i>Error: Table [Nope] is not described.</i><p>[Table [Nope] is not described.]"
              "after");
    // A message that quotes a request's value is written as HTML text.
    Set("v", "<script>x</script>");
    const std::string page =
        Render("<V_SELECT NAME=Users WHERE=\"[Id] = '#v#'\"><V_ROW>row</V_ROW></V_SELECT>");
    EXPECT_EQ(page.find("<script>"), std::string::npos) << page;
    EXPECT_NE(page.find("&lt;script&gt;"), std::string::npos) << page;
}

TEST_F(EngineFixture, UnderscoreNamesFindSpecialThenProviderThenPageVariable) {
    provider.values["_user.name"] = "Ann";
    provider.values["_pagename"] = "provider";
    provider.values["_both"] = "provider";
    Set("_both", "page");
    Set("_own", "page");
    const std::string out = Render("#_User.Name#|#_PageName#|#_both#|#_own#|#_windows#|#_none#");
    EXPECT_EQ(out, "Ann|page" + std::to_string(1) + "|provider|page|1|#_none#");
}

TEST_F(EngineFixture, UnresolvedReferencesAreWrittenBackAsTheyStand) {
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"a #nothing# b", "a #nothing# b"},
        {"<td bgcolor=#ffffff\">", "<td bgcolor=#ffffff\">"},
        {"100 # 200", "100 # 200"},
        {"#html:nothing#", "#html:nothing#"},
        {"#macro:unknown#", "#macro:unknown#"},
        {"#format:MONEY:nothing#", "#format:MONEY:nothing#"},
        {"#format:ODD:x#", "#format:ODD:x#"},
    };
    Set("x", "1");
    for (const Case& c : cases)
        EXPECT_EQ(Render(c.text), c.expected) << c.text;
    // In attribute values unresolved references stay too.
    Render("<V_ASSIGN NAME=v VALUE=\"a#missing#b#x#\">");
    EXPECT_EQ(Var("v"), "a#missing#b1");
}

// --- Encodings ---

TEST_F(EngineFixture, EachEncodingPrefix) {
    Set("v", "<a>&\"b\"'\r\n\xC3\xA9 ,%_[$-\\");
    struct Case {
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"literal:", "<a>&\"b\"'\r\n\xC3\xA9 ,%_[$-\\"},
        {"cgi:", "%3Ca%3E%26%22b%22%27%u000D%u000A%u00E9%20,%25_%5B%24%2D\\"},
        {"urlemail:", "%3Ca%3E%26%22b%22%27%0D%0A%E9%20%2C%25%5F%5B%24%2D%5C"},
        {"html:", "&lt;a&gt;&amp;&quot;b&quot;&#39;\r\n\xC3\xA9 ,%_[$-\\"},
        {"htmlbr:", "&lt;a&gt;&amp;&quot;b&quot;&#39;\r<BR>\n\xC3\xA9 ,%_[$-\\"},
        {"htmlnbsp:", "&lt;a&gt;&amp;&quot;b&quot;&#39;\r\n\xC3\xA9&nbsp;,%_[$&#8209;\\"},
        {"cstring:", "<a>&\\\"b\\\"\\'\\n\xC3\xA9 ,%_[$-\\\\"},
        {"like:", "<a>&\"b\"'\r\n\xC3\xA9 ,[%][_][[]$-\\"},
        {"csv:", "\"<a>&\"\"b\"\"' \xC3\xA9 ,%_[$-\\\""},
        {"sqcsv:", "\"<a>&'b'' \xC3\xA9 ,%_[$-\\\""},
        {"wml:", "&lt;a&gt;&amp;&quot;b&quot;'\r\n\xC3\xA9 ,%_[$$-\\"},
        {"HTML:", "&lt;a&gt;&amp;&quot;b&quot;&#39;\r\n\xC3\xA9 ,%_[$-\\"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(std::string("#") + c.prefix + "v#"), c.expected) << c.prefix;
}

TEST_F(EngineFixture, DefaultEncodingDependsOnWhereTheReferenceStands) {
    Set("v", "a<b c");
    // Text: HTML. HREF: URL. Other attribute values: none.
    EXPECT_EQ(Render("#v#"), "a&lt;b c");
    EXPECT_EQ(Render("<a href=\"x?v=#v#\">"), "<A HREF=\"x?v=a%3Cb%20c\" >");
    Render("<V_ASSIGN NAME=w VALUE=\"#v#\">");
    EXPECT_EQ(Var("w"), "a<b c");
    // SQL (like WHERE, SORT and TYPES): URL.
    Render("<V_SELECT NAME=Users SQL=\"select '#v#'\"></V_SELECT>");
    EXPECT_EQ(database.lastSql, "select 'a%3Cb%20c'");
    // Conditions: URL, so an operator inside a value does not split the condition.
    Set("c", "0|1");
    EXPECT_EQ(Render("<V_IF TRUE=\"#c#\">taken<V_ELSE>not taken</V_IF>"), "not taken");
    EXPECT_EQ(Render("<V_IF TRUE=\"#literal:c#\">taken<V_ELSE>not taken</V_IF>"), "taken");
}

// --- Formats and functions ---

TEST_F(EngineFixture, Formats) {
    provider.values["_user.preference.timesheet.hourformat"] = "time";
    struct Case {
        const char* value;
        const char* reference;
        const char* expected;
    } cases[] = {
        {"1234567.5", "format:MONEY:x", "1,234,567.50"},
        {"-1234.5", "format:MONEY:x", "-1,234.50"},
        {"123", "format:MONEY:x", "123.00"},
        {"1234567.5", "format:moneynocomma:x", "1234567.50"},
        {"1234567.4", "format:MONEYNODECIMAL:x", "1,234,567"},
        {"", "format:MONEY:x", ""},
        {"1.5", "format:DURATION:x", "1:30"},
        {"2.05", "format:DURATION:x", "2:03"},
        {"1.9999", "format:DURATION:x", "2:00"},
        {"-1.5", "format:DURATION:x", "-1:30"},
        // Beyond 2^64 units of 10^-8 and beyond 63 bits of whole hours: every digit kept.
        {"184467440737.25", "format:MONEY:x", "184,467,440,737.25"},
        {"184467440737.5", "format:DURATION:x", "184467440737:30"},
        {"18446744073709551615", "format:DURATION:x", "18446744073709552000:00"},
        {"-9999999999999999999.5", "format:DURATION:x", "-10000000000000000000:00"},
    };
    for (const Case& c : cases) {
        Set("x", c.value);
        EXPECT_EQ(Render(std::string("#") + c.reference + "#"), c.expected) << c.value;
    }
    provider.values["_user.preference.timesheet.hourformat"] = "decimal";
    Set("x", "1.5");
    EXPECT_EQ(Render("#format:DURATION:x#"), "1.50");
    Set("x", "184467440737.25");
    EXPECT_EQ(Render("#format:DURATION:x#"), "184467440737.25");
    provider.values.erase("_user.preference.timesheet.hourformat");
    EXPECT_EQ(Render("#format:DURATION:x#"), "#format:DURATION:x#");
}

TEST_F(EngineFixture, DecimalCommaGroupsWithSpaces) {
    VFormatProvider formats;
    struct CommaProvider : VFormatProvider {
        char16_t GetDecimalCharacter() const override { return u','; }
        VFormatProvider* Clone() const override { return new CommaProvider(*this); }
    } comma;
    chain.SetFormatProvider(comma);
    Set("x", "1234567,5");
    EXPECT_EQ(Render("#format:MONEY:x#"), "1 234 567,50");
}

TEST_F(EngineFixture, StringFunctions) {
    Set("s", "Hello World");
    Set("n", "3");
    struct Case {
        const char* reference;
        const char* expected;
    } cases[] = {
        {"fn:strlen:s", "11"},
        {"fn:strleft:s,'3'", "Hel"},
        {"fn:strleft:s,3", ""}, // an unquoted 3 is a name, and nothing is named 3
        {"fn:strleft:s,n", "Hel"},
        {"fn:strright:s,'5'", "World"},
        {"fn:strmid:s,'6'", "World"},
        {"fn:strmid:s,'1','3'", "ell"},
        {"fn:strstr:s,'o'", "4"},
        {"fn:strstr:s,'O','5'", "7"},
        {"fn:strstr:s,'x'", ""},
        {"fn:rstrstr:s,'o'", "7"},
        {"fn:rstrstr:s,'o','6'", "4"},
        {"fn:rstrstr:s,'o','7'", "7"},
        {"fn:chr:'65'", "A"},
        {"fn:chr:'0'", "\x01"},
        {"fn:vscriptformat:'1,5'", "1.5"},
        {"fn:strreplace:s,'o','0'", "Hell0 W0rld"},
        {"fn:strleft: 'ab c' ignored, '2'", "ab"},
        {"fn:incrementdate:'March 31, 2024'", "April 1, 2024"},
        {"fn:incrementdate:'March 1, 2024','-1'", "February 29, 2024"},
        {"fn:format:'date','2024-03-05','%Y-%m-%d','%d/%m/%Y'", "05/03/2024"},
        {"fn:format:'float','2.5','','%i.%2d'", "2.50"},
        // A stored time as a person types it back: hours and minutes only.
        {"fn:format:'time','08:05:00AM','%I:%M:%S%p','%H:%M'", "08:05"},
        {"fn:format:'time','04:30:00PM','%I:%M:%S%p','%H:%M'", "16:30"},
        {"fn:shout:'a',s", "SHOUT"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(std::string("#") + c.reference + "#"), c.expected) << c.reference;
    EXPECT_EQ(provider.calls, "shout(a,Hello World)");
    // A function nobody knows does not resolve.
    EXPECT_EQ(Render("#fn:nobody:s#"), "#fn:nobody:s#");
}

// --- SELECT ---

TEST_F(EngineFixture, SelectPagesRows) {
    database.Fill(25);
    const std::string body = "<V_ROW>#Id#,</V_ROW>|#_firstrow#|#_lastrow#|#_totalrows#|"
                             "#_nextrow#|#_prevrow#|#_isless#|#_ismore#|#_firstrow:3#|"
                             "#_ispage:2#</V_SELECT>";
    struct Case {
        const char* attributes;
        const char* expected;
    } cases[] = {
        {"FIRSTROW=11 SHOWROWS=10", "11,12,13,14,15,16,17,18,19,20,|11|20|25|21|1|1|1|21|1"},
        {"FIRSTROW=21 SHOWROWS=10", "21,22,23,24,25,|21|25|25|31|11|1|0|21|0"},
        {"FIRSTROW=30 SHOWROWS=10", "|30|0|0|40|20|1|0|0|0"},
        {"SHOWROWS=3", "1,2,3,|1|3|25|4|-2|0|1|7|0"},
        // All rows from 24: the total still counts the rows before; one page, so no later
        // page, and the last row is the total.
        {"FIRSTROW=24", "24,25,|24|25|25|23|25|1|0|0|0"},
        // Request values: a row before the first is the first, and extreme numbers are
        // bounded instead of wrapping.
        {"FIRSTROW=-5 SHOWROWS=3", "1,2,3,|1|3|25|4|-2|0|1|7|0"},
        {"FIRSTROW=-2147483648 SHOWROWS=3", "1,2,3,|1|3|25|4|-2|0|1|7|0"},
        {"FIRSTROW=2147483647 SHOWROWS=2147483647", "|1000000000|0|0|2000000000|0|1|0|0|0"},
        {"FIRSTROW=4294967297 SHOWROWS=2", "|1000000000|0|0|1000000002|999999998|1|0|0|0"},
        {"FIRSTROW=1 SHOWROWS=99999999999",
         "1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18,19,20,21,22,23,24,25,|1|25|25|"
         "1000000001|-999999999|0|0|0|0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Render(std::string("<V_SELECT NAME=Users ") + c.attributes + ">" + body),
                  c.expected)
            << c.attributes;
    database.Rows().RemoveAllRows();
    database.Fill(20);
    EXPECT_EQ(Render("<V_SELECT NAME=Users SHOWROWS=10>#_firstrow:3#|#_firstrow:2#|#_firstrow:0#"
                     "</V_SELECT>"),
              "0|11|0");
}

TEST_F(EngineFixture, RowNamesAndTableLabel) {
    database.Fill(3);
    EXPECT_EQ(Render("<V_SELECT NAME=Users><V_ROW>#_currentrow##_isfirstrow##_islastrow#,"
                     "</V_ROW>#_tablename#</V_SELECT>[#_tablename#]"),
              "110,200,301,Users[]");
    // Formatted with the configured provider; the open end of a date range shows as nothing.
    EXPECT_EQ(Render("<V_SELECT NAME=Users SHOWROWS=1><V_ROW>#Amount#|#Day#|[#Until#]|"
                     "#fieldindex:1#</V_ROW></V_SELECT>"),
              "1000.50|January 2, 2024|[]|User 1");
}

TEST_F(EngineFixture, SortOnlyNamesFieldsOfTheTable) {
    database.Fill(3);
    // Descending survives the URL encoding of SORT values.
    Set("order", "Bogus,-Name;DROP TABLE Users,-Id");
    EXPECT_EQ(Render("<V_SELECT NAME=Users SORT=\"#order#\"><V_ROW>#Id#</V_ROW></V_SELECT>"),
              "321");
    EXPECT_EQ(database.lastSort, "-Id");
}

TEST_F(EngineFixture, ColumnsFollowTheUsersPositions) {
    database.Fill(2);
    const std::string page =
        "<V_SELECT NAME=Users SHOWROWS=1><V_ROW>"
        "<V_COLUMN NAME=a>A#_currentcolumn##_columnname##_swappedcolumn#;</V_COLUMN>"
        "<V_COLUMN NAME=b>B#_currentcolumn##_columnname##_swappedcolumn#;</V_COLUMN>"
        "<V_COLUMN NAME=c IFTRUE=\"#hide#\">C#_currentcolumn#;</V_COLUMN>"
        "</V_ROW>#_columncount#</V_SELECT>";
    Set("hide", "1");
    EXPECT_EQ(Render(page), "A1a1;B2b2;C3;3");
    // The positions given are stored back where they differ from the preferred ones.
    EXPECT_EQ(provider.values.size(), 0u);
    provider.takeAll = true;
    Render(page);
    EXPECT_EQ(provider.values["_user.preference.userstable.columnpos1"], "1");
    EXPECT_EQ(provider.values["_user.preference.userstable.columnpos3"], "3");

    // Swapped: the second tag's body in the first slot and the other way round; a hidden
    // column is skipped.
    provider.values["_user.preference.userstable.columnpos1"] = "2";
    provider.values["_user.preference.userstable.columnpos2"] = "1";
    Set("hide", "0");
    EXPECT_EQ(Render(page), "B2b1;A1a2;2");
}

// "Orders" reads the rows of Users under a table name of its own, so that a SELECT nested in
// a row of Users can read other rows than the outer one.
class OrdersDataTable : public VHTMLDataTable {
public:
    OrdersDataTable(ISQLDatabase* database, const VFormatProvider& formats, const String& where)
        : VHTMLDataTable(database, formats), m_label(MakeLabel(String(u"Orders"), where)) {}
    bool LabelEquals(const String& label) const override { return m_label.Equals(label); }
    bool TableNameEquals(const String& name) const override { return name.EqualsText(u"Orders"); }

private:
    String m_label;
};

class OrdersSource : public VHTMLRowSetSource {
public:
    explicit OrdersSource(ISQLDatabase& database) : m_database(database), m_users(database) {}
    VHTMLRowSet* OpenRowSet(const String& table, const String& where, const String& sort,
                            int pageSize, int firstRow, const VFormatProvider& formats,
                            const std::vector<int>& types) override {
        if (!table.EqualsText(u"Orders"))
            return m_users.OpenRowSet(table, where, sort, pageSize, firstRow, formats, types);
        auto data = std::make_unique<OrdersDataTable>(&m_database, formats, where);
        data->Load(String(u"Users"), where, sort, pageSize, firstRow, types);
        return new VHTMLRowSet(data.release());
    }

private:
    ISQLDatabase& m_database;
    MemorySource m_users;
};

TEST_F(EngineFixture, TableNamesReadTheRowsOfTheirOwnRunOfANestedSelect) {
    database.Fill(2);
    OrdersSource orders(database);
    VHTMLEngine nested(chain, &orders, &cache);
    // The inner WHERE changes with the outer row, and so each run opens rows of its own (the
    // memory database records the condition; FIRSTROW picks the row).
    const std::string inner = "<V_SELECT NAME=Orders WHERE=\"[Id] = '#Users.Id#'\" FIRSTROW=#Id# "
                              "SHOWROWS=1><V_ROW>#Orders.Name#/#Name#</V_ROW></V_SELECT>";
    EXPECT_EQ(Render("<V_SELECT NAME=Users><V_ROW>" + inner + ",</V_ROW></V_SELECT>", nested),
              "User 1/User 1,User 2/User 2,");
    // After the inner SELECT, the table name reads its last run; the outer table name reads
    // the outer row also inside a nested SELECT on the same table.
    EXPECT_EQ(Render("<V_SELECT NAME=Users><V_ROW>" + inner + "[#Orders.Name#]</V_ROW></V_SELECT>",
                     nested),
              "User 1/User 1[User 1]User 2/User 2[User 2]");
    EXPECT_EQ(Render("<V_SELECT NAME=Users><V_ROW><V_SELECT NAME=Users WHERE=\"[Id] = '#Id#'\" "
                     "FIRSTROW=2 SHOWROWS=1><V_ROW>#Users.Name#/#Name#</V_ROW></V_SELECT>,"
                     "</V_ROW></V_SELECT>",
                     nested),
              "User 1/User 2,User 2/User 2,");
}

TEST_F(EngineFixture, RowOutsideSelectFails) {
    try {
        Render("<V_ROW>x</V_ROW>");
        ADD_FAILURE() << "no exception";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
    }
}

TEST_F(EngineFixture, UnknownTypeWordFails) {
    std::string message;
    EXPECT_EQ(RenderError("<V_SELECT NAME=Users SQL=x TYPES=\"int, text\"></V_SELECT>", &message),
              HTML_ERROR_UNKNOWN_TYPE);
    EXPECT_EQ(message, "'text' is not a recognized data type");
    EXPECT_EQ(RenderError("<V_SELECT NAME=Users SQL=x TYPES=\"int, money,\"></V_SELECT>"), 0);
}

// --- Control flow ---

TEST_F(EngineFixture, WhileStopsAtTheLimit) {
    Set("_maxwhileloop", "3");
    std::string message;
    EXPECT_EQ(RenderError("<~ $i = 0 ~><V_WHILE TRUE=\"1\"><~ $i = $i + 1 ~></V_WHILE>", &message),
              HTML_ERROR_WHILE_LIMIT);
    EXPECT_EQ(message, "While loop exceeded limit [1]");
    EXPECT_EQ(Var("i"), "3");
    // A loop that ends in time, with BREAK inside an IF and CONTINUE.
    EXPECT_EQ(Render("<~ $i = 0 ~><V_WHILE TRUE=\"#i# < 9\"><~ $i = $i + 1 ~>"
                     "<V_IF TRUE=\"#i# = 2\"><V_CONTINUE></V_IF>#i#"
                     "<V_IF TRUE=\"#i# = 3\"><V_BREAK></V_IF>,</V_WHILE>end"),
              "1,3end");
    // Nested loops count separately.
    EXPECT_EQ(Render("<~ $i = 0 ~><V_WHILE TRUE=\"#i# < 2\"><~ $i = $i + 1; $j = 0 ~>"
                     "<V_WHILE TRUE=\"#j# < 2\"><~ $j = $j + 1 ~>#i##j#,</V_WHILE></V_WHILE>"),
              "11,12,21,22,");
}

// An unset #a# stays in the text, so this assignment doubles the value on every pass: without
// a bound one page would hold the process's memory long before the loop limit.
TEST_F(EngineFixture, AValueDoubledInALoopStopsAtTheVariableLimit) {
    Set("_maxwhileloop", "24"); // 6 * 2^23 characters, were nothing to stop it earlier
    std::string message;
    EXPECT_EQ(RenderError("<V_WHILE TRUE=1><~ $n = $n + 1 ~>"
                          "<V_ASSIGN NAME=a VALUE=\"#a##a#\"></V_WHILE>",
                          &message),
              HTML_ERROR_VARIABLE_TOO_LONG);
    EXPECT_EQ(message, "Variable a is longer than the limit of 1048576 characters");
    // Pass k makes 6 * 2^(k-1) characters; the 19th would be the first over the limit.
    EXPECT_EQ(Var("n"), "19");
    EXPECT_EQ(Var("a").size(), 6u << 17);
}

TEST_F(EngineFixture, EveryWayOfSettingAVariableKeepsTheLimit) {
    engine.SetMaxVariableLength(100);
    const std::string hundred(100, 'x');
    Set("full", hundred);
    provider.values["shared"] = "";
    struct Case {
        const char* what;
        std::string page;
    } cases[] = {
        {"ASSIGN", "<V_ASSIGN NAME=v VALUE=\"#full#y\">"},
        {"ASSIGN a provider takes", "<V_ASSIGN NAME=shared VALUE=\"#full#y\">"},
        {"long name", "<V_ASSIGN NAME=\"#full#y\" VALUE=1>"},
        {"POP NAME", "<V_PUSH VALUE=\"#full#y\"><V_POP NAME=v>"},
        {"script", "<~ $v = $full & $full ~>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(RenderError(c.page), HTML_ERROR_VARIABLE_TOO_LONG);
        EXPECT_EQ(Var("v"), "<none>");
        EXPECT_EQ(provider.values["shared"], "");
    }
    EXPECT_EQ(RenderError("<V_ASSIGN NAME=v VALUE=\"#full#\">"), 0) << "the limit itself is fine";
    EXPECT_EQ(Var("v"), hundred);

    for (auto set :
         {std::function<void()>([&] { Set("v", hundred + "y"); }), std::function<void()>([&] {
              engine.ApplyCommand(String(u"*$assign"),
                                  String(u"v,") + Vantrel::Utf8ToWide(hundred) + u"y");
          })}) {
        try {
            set();
            ADD_FAILURE() << "no exception";
        } catch (const VException& e) {
            EXPECT_EQ(e.GetCode(), HTML_ERROR_VARIABLE_TOO_LONG);
        }
        EXPECT_EQ(Var("v"), hundred);
    }
}

TEST_F(EngineFixture, ValueStack) {
    Set("a", "1");
    EXPECT_EQ(Render("<V_PUSH NAME=a><V_PUSH VALUE=\"x#a#\"><V_POP NAME=b><V_POP NAME=c>"
                     "#b##c#"),
              "x11");
    std::string message;
    EXPECT_EQ(RenderError("<V_PUSH VALUE=1><V_POP><V_POP>", &message), HTML_ERROR_POP_EMPTY);
    EXPECT_EQ(message, "Cannot pop variable - stack is empty");
    EXPECT_EQ(RenderError("<V_POP NAME=x>"), HTML_ERROR_POP_EMPTY);
    EXPECT_EQ(RenderError("<V_PUSH NAME=zz>", &message), HTML_ERROR_PUSH_UNKNOWN);
    EXPECT_EQ(message, "Cannot push variable zz - variable not found");
    Set("n", "<b>'x'</b>");
    EXPECT_EQ(RenderError("<V_PUSH NAME=\"#n#\">", &message), HTML_ERROR_PUSH_UNKNOWN);
    EXPECT_EQ(message, "Cannot push variable &lt;b&gt;&#39;x&#39;&lt;/b&gt; - variable not found");
}

TEST_F(EngineFixture, Assignments) {
    Set("ref", "target");
    Set("target", "found");
    Render("<V_ASSIGNLIST NAME=l VALUE=\"a,b%2Cc\"><V_ASSIGNLIST NAME=m VALUE=\"a,\">"
           "<V_ASSIGNLOOKUP NAME=k VALUE=\"#ref#\"><V_ASSIGNLOOKUP NAME=e VALUE=\"none\">");
    EXPECT_EQ(Var("l") + Var("l0") + Var("l1"), "2ab,c");
    EXPECT_EQ(Var("m") + "|" + Var("m1"), "2|");
    EXPECT_EQ(Var("k"), "found");
    EXPECT_EQ(Var("e"), "");
    // A provider that takes the name gets the value instead of the page variable.
    provider.values["_user.x"] = "old";
    Render("<V_ASSIGN NAME=\"_User.X\" VALUE=new>");
    EXPECT_EQ(provider.values["_user.x"], "new");
    EXPECT_EQ(Var("_User.X"), "<none>");
}

TEST_F(EngineFixture, FormatTagsChangeTheWorkingFormatsForOneRun) {
    struct Recorder : VHTMLValueProvider {
        std::string seen;
        bool GetValue(int, const String& name, String& out, const VFormatProvider& f) override {
            if (!name.EqualsText(u"_fmt"))
                return false;
            seen += Utf8(String(f.GetFormat(TYPE_DATE))) + ";";
            out += u"ok";
            return true;
        }
        bool SetValue(int, const String&, const String&) override { return false; }
        bool CallModule(int, const String&, const VStringArray&, String&) override { return false; }
    } recorder;
    chain.AddProvider(&recorder);
    Render("#_fmt#<V_FORMAT NAME=date VALUE=\"%d.%m.%Y\">#_fmt#<V_FORMAT NAME=DATE VALUE=\"\">"
           "#_fmt#");
    Render("#_fmt#");
    EXPECT_EQ(recorder.seen, "%B %#d, %Y;%d.%m.%Y;%B %#d, %Y;%B %#d, %Y;");
}

TEST_F(EngineFixture, ModulesAndHtmlTags) {
    EXPECT_EQ(Render("<V_MODULE NAME=menu>|<script src=x>a</script>"),
              "|<SCRIPT src=x >a</SCRIPT >");
    EXPECT_EQ(provider.calls, "menu()");
}

// --- Includes ---

TEST_F(EngineFixture, Includes) {
    folder.Write("part.vhtml", "[part #n#]");
    Set("n", "1");
    EXPECT_EQ(Render("a<V_INCLUDE NAME=part>b<V_INCLUDE NAME=part>c"), "a[part 1]bc");
    EXPECT_EQ(Render("a<V_INCLUDE NAME=part>b<V_INCLUDE NAME=part DUPLICATES=\"1\">c"),
              "a[part 1]b[part 1]c");
    EXPECT_EQ(Render("<V_INCLUDE NAME=gone>x"), "<i>Error: Include file 'gone' not found</i><p>x");
}

TEST_F(EngineFixture, IncludingItselfStopsAtTheDepthLimit) {
    folder.Write("self.vhtml", "<V_INCLUDE NAME=self DUPLICATES=\"1\">.");
    std::string message;
    EXPECT_EQ(RenderError("<V_INCLUDE NAME=self>", &message), HTML_ERROR_INCLUDE_DEPTH);
    EXPECT_EQ(message, "Templates included more than 32 deep in file 'self'");
    folder.Write("once.vhtml", "<V_INCLUDE NAME=once>once");
    EXPECT_EQ(Render("<V_INCLUDE NAME=once>"), "once");
}

TEST_F(EngineFixture, UnclosedSelectInALoopStopsAtTheNestingLimit) {
    database.Fill(1);
    EXPECT_EQ(RenderError("<V_WHILE TRUE=1><V_SELECT NAME=Users></V_WHILE>"),
              HTML_ERROR_UNEXPECTED_TAG);
}

// --- Commands ---

TEST_F(EngineFixture, SortCommandTogglesTheStoredOrder) {
    provider.takeAll = true;
    provider.values["_user.preference.k"] = "Name";
    EXPECT_TRUE(engine.ApplyCommand(String(u"sort"), String(u"Name,K")));
    EXPECT_EQ(provider.values["_user.preference.temp.k"], "-Name");
    // A column that is no plain field name is ignored.
    EXPECT_FALSE(engine.ApplyCommand(String(u"sort"), String(u"Name)--,K")));
    EXPECT_TRUE(engine.ApplyCommand(String(u"*$assign"), String(u"x,1,2")));
    EXPECT_EQ(provider.values["x"], "1,2");
    EXPECT_TRUE(engine.ApplyCommand(String(u"$_User.Y"), String(u"v")));
    EXPECT_EQ(provider.values["_user.y"], "v");
    EXPECT_FALSE(engine.ApplyCommand(String(u"other"), String(u"a,b")));
    EXPECT_FALSE(engine.ApplyCommand(String(u"sort"), String(u"Name")));
}

TEST(ToggleSort, Cases) {
    struct Case {
        const char16_t* current;
        const char16_t* column;
        const char* expected;
    } cases[] = {
        {u"Name,-Date", u"Name", "-Name,-Date"}, {u"-Name,Date", u"Name", "Name,Date"},
        {u"Date", u"Name", "Name,Date"},         {u"", u"Name", "Name"},
        {u"date,,NAME", u"Name", "Name,date"},   {u"NAME", u"name", "-name"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8(VHTMLEngine::ToggleSort(String(c.current), String(c.column))), c.expected)
            << Utf8(String(c.current));
}

// --- Provider chain and row sets ---

TEST(ProviderChain, LastAddedAnswersFirstAndNoProviderTwice) {
    MapProvider first, second;
    first.values["_x"] = "first";
    second.values["_x"] = "second";
    first.values["_only"] = "first";
    VHTMLProviderChain chain;
    chain.AddProvider(&first);
    chain.AddProvider(&second);
    chain.AddProvider(&first);
    chain.AddProvider(nullptr);
    EXPECT_EQ(chain.GetProviderCount(), 2);
    String out;
    EXPECT_TRUE(chain.GetValue(String(u"_x"), out));
    EXPECT_TRUE(chain.GetValue(String(u"_only"), out));
    EXPECT_FALSE(chain.GetValue(String(u"_none"), out));
    EXPECT_EQ(Utf8(out), "secondfirst");
    chain.RemoveAllProviders();
    EXPECT_FALSE(chain.GetValue(String(u"_x"), out));
}

TEST(HTMLRowSet, AddColumnTakesTheLowestFreeSlot) {
    VFormatProvider formats;
    VHTMLRowSet rows(new VHTMLDataTable(nullptr, formats));
    EXPECT_EQ(rows.AddColumn(1), 1);
    EXPECT_EQ(rows.AddColumn(3), 3);
    EXPECT_EQ(rows.AddColumn(3), 2);
    EXPECT_EQ(rows.AddColumn(0), 4);
    EXPECT_EQ(rows.AddColumn(9), 9);
    EXPECT_EQ(rows.IndexOfPosition(2), 2);
    rows.GetColumn(0).visible = false;
    EXPECT_TRUE(rows.IsFirstVisible(2));
    EXPECT_FALSE(rows.IsFirstVisible(3));
    EXPECT_FALSE(rows.IsFirstVisible(0));
    EXPECT_TRUE(rows.IsLastVisible(4));
    EXPECT_EQ(rows.GetVisibleColumnCount(), 4);
}

} // namespace
