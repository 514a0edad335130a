// The SearchParam grammar of the XML API's queries, written as the SQL text of a product: the
// groups, the operators, null and empty values, references, and the refusals. Every value is a
// bound marker, never text.
#include "ApiTestContext.h"

#include "api/VSearchFieldMap.h"
#include "data/SqlTextFixture.h"
#include "data/VSQLDialect.h"
#include "data/VXmlCallbackDocument.h"

#include "api/ApiReferenceReaders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

std::string U8(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

class Pointers : public VPointerArray {
public:
    ~Pointers() override { RemoveAll(); }
    void DestroyElement(void*) override {}
};

class ApiSearchTest : public testing::Test {
protected:
    ApiSearchTest() {
        context.keys["login=ann"] = 5;
        context.SetAssignedId(String(u"made"), 9);
        fields.Add(u"Name", TYPE_VARCHAR, nullptr, u"Name");
        fields.Add(u"Status", TYPE_INT, nullptr, u"Status");
        fields.Add(u"Closed", TYPE_DATETIME, nullptr, u"Closed");
        fields.Add(u"Id", TYPE_REFERENCE, &ReadUserRef, u"UserRef");
        fields.Add(u"Id", TYPE_REFERENCE, nullptr, u"Key");
        fields.Add(u"Hours", TYPE_REAL, nullptr, u"Key", 1);
        // Fields inside an element, which is a field of its own when it holds a text.
        fields.Add(u"Id", TYPE_REFERENCE, &ReadUserRef, u"Member.UserRef");
        fields.Add(u"Status", TYPE_INT, nullptr, u"Member.Status");
        fields.Add(u"Name", TYPE_VARCHAR, nullptr, u"Member");
    }
    // The WHERE text (SQLite) of the SearchParam, then " | " and the bound values.
    std::string Where(const char16_t* search) {
        VXmlCallbackDocument document(search);
        document.AttachContext(&context);
        document.Reset();
        document.FindNextElement(nullptr);
        VSQLQuery condition;
        BuildSearchCondition(condition, VApiContextRef{nullptr, &context}, document, fields,
                             String(u"and"));
        // The cursor is back on the element.
        EXPECT_EQ(U8(document.GetName()), "SearchParam");
        static const VSQLProductDialect sqlite = VSQLProductDialect::ForProduct(DBMS_SQLITE);
        Pointers values;
        std::string text = U8(sqlite.WhereText(&catalog, condition,
                                               *catalog.GetTable(SqlTextFixture::LOGIN), &values));
        text += " |";
        for (unsigned int i = 0; i < values.GetCount(); ++i)
            text += " " + U8(static_cast<VSQLDatum*>(values.GetAt(i))->ToString());
        return text;
    }
    // The failure's code and message.
    std::string Refusal(const char16_t* search) {
        try {
            Where(search);
        } catch (const ZQAPIException& e) {
            return std::to_string(e.GetCode()) + " " + U8(e.GetStatus().GetMessage());
        }
        return "none";
    }

    TestApiContext context;
    VSearchFieldMap fields;
    SqlTextFixture::Catalog catalog;
};

} // namespace

TEST_F(ApiSearchTest, GroupsOperatorsAndValues) {
    struct Case {
        const char16_t* search;
        const char* where;
    };
    const Case cases[] = {
        {u"<SearchParam/>", "1=1 |"},
        {u"<SearchParam><Name>O'Hara</Name></SearchParam>", "Name = ? | O'Hara"},
        {u"<SearchParam><Name operator=\"LIKE\">a%</Name><Name operator=\"notlike\">%b"
         u"</Name></SearchParam>",
         "Name LIKE ? AND Name NOT LIKE ? | a% %b"},
        // The same field twice adds two conditions; an empty text of a number is null.
        {u"<SearchParam><Status operator=\"greaterthan\">1</Status><Status operator="
         u"\"lessorequal\">4</Status><Status/><Status operator=\"notequal\"/></SearchParam>",
         "Status > ? AND Status <= ? AND Status IS NULL AND Status IS NOT NULL | 1 4"},
        // An empty text of a text field compares with the empty text.
        {u"<SearchParam><Name></Name></SearchParam>", "Name = ? | "},
        {u"<SearchParam><Closed operator=\"greaterorequal\">March 5, 2024 13:04:05</Closed>"
         u"<Closed operator=\"lessthan\">March 6, 2024 00:00:00</Closed></SearchParam>",
         "Closed >= ? AND Closed < ? | March 5, 2024 01:04:05PM March 6, 2024 12:00:00AM"},
        {u"<SearchParam><OR><Status>1</Status><Status>2</Status></OR><Name>x</Name>"
         u"</SearchParam>",
         "(Status = ? OR Status = ?) AND Name = ? | 1 2 x"},
        {u"<SearchParam><not><Status>1</Status><Status>2</Status></not></SearchParam>",
         " NOT Status = ? AND  NOT Status = ? | 1 2"},
        // An empty "or" selects nothing, an empty "not" or "and" restricts nothing.
        {u"<SearchParam><or/></SearchParam>", "1 = 0 |"},
        {u"<SearchParam><not/></SearchParam>", "1 = 1 |"},
        {u"<SearchParam><and/><Status>3</Status></SearchParam>", "Status = ? | 3"},
        // A group that restricts nothing: true in an "or", false under a "not".
        {u"<SearchParam><or><Status>1</Status><and/></or></SearchParam>", "1=1 |"},
        {u"<SearchParam><not><and/></not></SearchParam>", "1 = 0 |"},
        // References: by key, by an assigned name; several fields under one tag by index.
        {u"<SearchParam><UserRef><LoginName>Ann</LoginName></UserRef><Key>#made</Key>"
         u"<Key index=\"1\">7.5</Key></SearchParam>",
         "Id = ? AND Id = ? AND Hours = ? | 5 9 7.5"},
        // An element holding the fields of its path: all of them hold.
        {u"<SearchParam><or><Member><UserRef><LoginName>Ann</LoginName></UserRef><Status>2"
         u"</Status></Member><Member>x</Member></or></SearchParam>",
         "(Id = ? AND Status = ?) OR Name = ? | 5 2 x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(String(c.search)));
        EXPECT_EQ(Where(c.search), c.where);
    }
}

TEST_F(ApiSearchTest, Refusals) {
    struct Case {
        const char16_t* search;
        const char* refusal;
    };
    const Case cases[] = {
        {u"<SearchParam><Colour>red</Colour></SearchParam>", "2018 Tag not recognized: Colour"},
        {u"<SearchParam><Key index=\"2\">1</Key></SearchParam>", "2018 Tag not recognized: Key"},
        {u"<SearchParam><Member><Colour>red</Colour></Member></SearchParam>",
         "2018 Tag not recognized: Colour"},
        {u"<SearchParam><Status operator=\"between\">1</Status></SearchParam>",
         "2006 Invalid or missing attribute: Status.operator"},
        {u"<SearchParam><or><Status>one</Status></or></SearchParam>",
         "2016 Invalid value in tag: Status"},
        {u"<SearchParam><Key>#unknown</Key></SearchParam>", "2016 Invalid value in tag: Key"},
        {u"<SearchParam><UserRef><LoginName>bob</LoginName></UserRef></SearchParam>",
         "2014 Referenced object not found: UserRef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(String(c.search)));
        EXPECT_EQ(Refusal(c.search), c.refusal);
    }
}

// Many terms still read as the terms in order; past the bounds on terms and on nesting the
// search is refused.
TEST_F(ApiSearchTest, BoundsTermsAndNesting) {
    auto orOf = [](int terms) {
        std::u16string text = u"<SearchParam><or>";
        for (int i = 0; i < terms; ++i)
            text += u"<Status>" + std::u16string(String(i, 10).GetText()) + u"</Status>";
        return text + u"</or></SearchParam>";
    };
    const std::string many = Where(orOf(800).c_str());
    const size_t bar = many.find(" |");
    std::string flat = many.substr(0, bar);
    EXPECT_EQ(flat.find('('), std::string::npos);
    std::string values = many.substr(bar + 2);
    EXPECT_EQ(values.substr(0, 8), " 0 1 2 3");
    EXPECT_EQ(values.substr(values.size() - 8), " 798 799");

    EXPECT_EQ(Refusal(orOf(801).c_str()), "2004 Malformed XML");
    EXPECT_EQ(Refusal(orOf(20000).c_str()), "2004 Malformed XML");
    auto nested = [](int levels) {
        std::u16string text = u"<SearchParam>";
        for (int i = 0; i < levels; ++i)
            text += i % 2 ? u"<and>" : u"<or>";
        text += u"<Status>1</Status>";
        for (int i = levels - 1; i >= 0; --i)
            text += i % 2 ? u"</and>" : u"</or>";
        return text + u"</SearchParam>";
    };
    EXPECT_EQ(Where(nested(31).c_str()), "Status = ? | 1");
    EXPECT_EQ(Refusal(nested(33).c_str()), "2004 Malformed XML");
}
