// The server's own templates against the catalogue: every template compiles without a
// complaint, and every SELECT of a described table reads its WHERE text to the end and names
// only fields of its table in WHERE and SORT. A WHERE that goes on after its first statement
// filters by that statement alone: "[A] = '1' AND [B] = '2'" reads as [A] = '1'.
#include "AppTestSupport.h"

#include "base/TextEncoding.h"
#include "data/VFormatProvider.h"
#include "data/VSQLException.h"
#include "data/VSQLSortOrder.h"
#include "data/VSQLTable.h"
#include "data/VSQLWhereParser.h"
#include "serverpages/VHTMLCompiledPage.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <filesystem>
#include <set>

using Vantrel::String;
using namespace Vantrel::ServerPages;
namespace fs = std::filesystem;

namespace {

const fs::path templatesFolder = fs::path(ZQ_SOURCE_DIR) / "templates";

std::string Narrow(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// A value of the type that parses as the language reads it.
std::u16string SampleValue(int type) {
    switch (type & SQL_TYPE_MASK) {
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        return u"2026-01-05";
    case TYPE_TIME:
        return u"12:00:00";
    case TYPE_DATETIME:
        return u"2026-01-05 12:00:00";
    default:
        return u"1";
    }
}

// The type of the field of that name: the table's own field or parameter, else the first table that
// has one (a sub-select's inner table); -1 for none.
int TypeOfField(ISQLDatabase& database, const VSQLRowSet& rows, const String& name) {
    const int own = rows.FindFieldIndex(name.GetText());
    if (own >= 0)
        return rows.GetFieldType(own);
    if (const VSQLTable* table = rows.GetTable()) {
        const int parameter = table->GetParameters().FindParameter(name.GetText(), false);
        if (parameter >= 0)
            return table->GetParameters().GetParameterType(parameter);
    }
    ISQLCatalog* catalog = database.GetCatalog();
    for (unsigned int i = 0; i < catalog->TableCount(); ++i) {
        const VSQLTable* table = catalog->GetTable(static_cast<int>(i));
        const int index = table->FindFieldIndex(name.GetText());
        if (index >= 0)
            return table->GetFieldType(index);
    }
    return -1;
}

// The WHERE text as a page could send it: a quoted value holding #references# becomes a
// sample of the type of the field compared before it (the values a page substitutes arrive
// encoded and never change what the language reads); references outside quotes (a whole
// condition from a variable) are left out.
String WithSampleValues(ISQLDatabase& database, const VSQLRowSet& rows, const String& text) {
    std::u16string out;
    String lastField;
    const std::u16string_view view = text.GetView();
    for (size_t i = 0; i < view.size(); ++i) {
        const char16_t c = view[i];
        if (c == u'[') {
            const size_t close = view.find(u']', i);
            if (close != std::u16string_view::npos)
                lastField = String(view.substr(i + 1, close - i - 1));
        } else if (c == u'\'' || c == u'"') {
            const size_t close = view.find(c, i + 1);
            if (close != std::u16string_view::npos &&
                view.substr(i, close - i).find(u'#') != std::u16string_view::npos) {
                out += c;
                out += SampleValue(TypeOfField(database, rows, lastField));
                out += c;
                i = close;
                continue;
            }
        } else if (c == u'#') {
            const size_t close = view.find(u'#', i + 1);
            if (close != std::u16string_view::npos) {
                i = close;
                continue;
            }
        }
        out += c;
    }
    return String(std::u16string_view(out));
}

struct SelectTexts {
    int line = 0;
    String table, where, sort;
    bool sql = false;
};

// The SELECTs of a compiled page with their WHERE and SORT texts.
std::vector<SelectTexts> SelectsOf(const VHTMLCompiledPage& page) {
    std::vector<SelectTexts> selects;
    for (auto node = page.GetFirstNode(); node; node = VHTMLCompiledPage::GetNextNode(node)) {
        const int type = VHTMLCompiledPage::GetNodeType(node);
        if (type == NODE_SELECT) {
            SelectTexts select;
            select.line = page.GetNodeLine(node);
            select.table = VHTMLCompiledPage::GetNodeText(node);
            selects.push_back(select);
        } else if (!selects.empty() && type == NODE_SELECT_WHERE) {
            selects.back().where = VHTMLCompiledPage::GetNodeText(node);
        } else if (!selects.empty() && type == NODE_SELECT_SORT) {
            selects.back().sort = VHTMLCompiledPage::GetNodeText(node);
        } else if (!selects.empty() && type == NODE_SELECT_SQL) {
            selects.back().sql = true;
        }
    }
    return selects;
}

// What is wrong with one SELECT, or nothing.
std::string Faults(ISQLDatabase& database, const SelectTexts& select) {
    if (select.sql || select.table.GetView().find(u'#') != std::u16string_view::npos)
        return std::string();
    if (database.GetCatalog()->FindTableIfAny(select.table.GetText()) < 0)
        return "table " + Narrow(select.table) + " is not described";
    VSQLRowSet rows(&database, select.table.GetText());
    std::string faults;
    const String where = WithSampleValues(database, rows, select.where);
    VFormatProvider formats;
    VSQLWhereParser parser(VSQLWhereScope::ForRowSet(rows), formats, VSQLWhereTrust::Trusted);
    try {
        std::u16string_view unread;
        parser.Parse(where.GetText(), unread);
        if (!unread.empty())
            faults += "WHERE leaves unread: " + Narrow(String(unread)) + "; ";
    } catch (const VSQLException& e) {
        faults += "WHERE does not read: " + Narrow(e.GetMessage()) + "; ";
    }
    if (select.sort.GetView().find(u'#') == std::u16string_view::npos) {
        VSQLSortOrder order;
        order.Parse(select.sort.GetText());
        for (int i = 0; i < order.GetCount(); ++i)
            if (rows.FindFieldIndex(order.GetAt(i).GetName().GetText()) < 0)
                faults += "SORT names no field: " + Narrow(order.GetAt(i).GetName()) + "; ";
    }
    return faults;
}

} // namespace

class TemplateQueries : public ContextTest {};

TEST_P(TemplateQueries, EveryWhereAndSortReadsToTheEndAgainstItsTable) {
    Start();
    VHTMLTemplateCache cache;
    const String folder = Vantrel::AnsiToWide((templatesFolder.string() + "/").c_str());
    int checked = 0;
    for (const auto& entry : fs::recursive_directory_iterator(templatesFolder)) {
        if (entry.path().extension() != ".vhtml")
            continue;
        const std::string name =
            fs::relative(entry.path(), templatesFolder).replace_extension().string();
        SCOPED_TRACE("templates/" + name + ".vhtml");
        VHTMLPagePtr page;
        try {
            page = cache.GetPage(String(), folder, Vantrel::AnsiToWide(name.c_str()),
                                 String(u".vhtml"), false);
        } catch (const VHTMLException& e) {
            ADD_FAILURE() << "does not compile: " << Narrow(e.GetMessage());
            continue;
        }
        ASSERT_NE(page.Get(), nullptr);
        // The compiler's own complaints stay in the page as text.
        for (auto node = page->GetFirstNode(); node; node = VHTMLCompiledPage::GetNextNode(node))
            if (VHTMLCompiledPage::GetNodeType(node) == NODE_TEXT) {
                const std::string text = Narrow(VHTMLCompiledPage::GetNodeText(node));
                EXPECT_EQ(text.find("<i>Error: "), std::string::npos) << text;
                EXPECT_EQ(text.find("VHTML Syntax Error"), std::string::npos) << text;
            }
        for (const SelectTexts& select : SelectsOf(*page.Get())) {
            const std::string faults = Faults(*db, select);
            EXPECT_EQ(faults, "") << "line " << select.line << ", SELECT " << Narrow(select.table)
                                  << " WHERE=\"" << Narrow(select.where) << "\" SORT=\""
                                  << Narrow(select.sort) << "\"";
            ++checked;
        }
    }
    EXPECT_GT(checked, 150);
}

// The check itself finds what it is for, at the line where it stands.
TEST_P(TemplateQueries, FindsARemainderAnUnknownFieldAndAnOpenQuote) {
    Start();
    TempFolder folder;
    folder.Write(
        "faults.vhtml",
        "<p>\n<V_SELECT NAME=\"UserRole\" WHERE=\"[UserId]='#id#' AND [RoleId]='1'\">"
        "</V_SELECT>\n"
        "<V_SELECT NAME=\"Role\" WHERE=\"[Nosuch] = '1'\" SORT=\"Name,Other\"></V_SELECT>\n"
        "<V_SELECT NAME=\"Role\" WHERE=\"[Name] = 'open\"></V_SELECT>\n"
        "<V_SELECT NAME=\"Role\" WHERE=\"([Name] = '#n#')&([Id] >= '1')\" SORT=\"-Name\">"
        "</V_SELECT>\n");
    VHTMLTemplateCache cache;
    VHTMLPagePtr page =
        cache.GetPage(String(), folder.WidePath(), String(u"faults"), String(u".vhtml"), false);
    ASSERT_NE(page.Get(), nullptr);
    const std::vector<SelectTexts> selects = SelectsOf(*page.Get());
    ASSERT_EQ(selects.size(), 4u);
    EXPECT_EQ(selects[0].line, 2);
    EXPECT_EQ(Faults(*db, selects[0]), "WHERE leaves unread: AND [RoleId]='1'; ");
    EXPECT_EQ(selects[1].line, 3);
    EXPECT_NE(Faults(*db, selects[1]).find("WHERE does not read"), std::string::npos);
    EXPECT_NE(Faults(*db, selects[1]).find("SORT names no field: Other"), std::string::npos);
    EXPECT_NE(Faults(*db, selects[2]).find("WHERE does not read"), std::string::npos);
    EXPECT_EQ(Faults(*db, selects[3]), "");
}

INSTANTIATE_PRODUCTS(TemplateQueries);
