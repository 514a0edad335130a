// The shared record delete and list selection on a new company database of both products:
// delete lists name rows by Id only, all deletes of a request stand or fall together, and a
// row still in use is refused as a whole.
#include "app/AppTestSupport.h"
#include "base/VTsException.h"
#include "data/VSQLException.h"

#include "pages/FormModuleStandIn.h"
#include "pages/records/VRecordEditing.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

class RecordDeleteTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        if (IsSkipped())
            return;
        // Currency 1 is the new company's base currency: the system information refers to it.
        for (const char16_t* row : {u"2, 'E', 'Euro'", u"3, 'L', 'Pound'", u"4, 'Y', 'Yen'"})
            database->Exec(u"INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (" +
                           std::u16string(row) + u", 0)");
        Start();
        admin = std::make_unique<FormModuleStandIn>(context.get(), db, 2);
    }
    void TearDown() override {
        admin.reset();
        ContextTest::TearDown();
    }

    // The Ids of the currencies left, in order.
    std::vector<int> Currencies() {
        VSQLRowSet rows(db, u"CurrencyInfo");
        VSQLSortOrder order;
        order.Add(VSQLSortField(String(u"Id")));
        rows.Select(nullptr, &order);
        std::vector<int> ids;
        for (int i = 0; i < rows.GetRowCount(); ++i)
            ids.push_back(static_cast<int>(rows.GetRow(i).GetField(u"Id").Value()));
        return ids;
    }
    void Delete(const char16_t* list) {
        admin->Post({{u"deletelist", list}, {u"table", u"UserInfo"}});
        EXPECT_EQ(FormModuleStandIn::Narrow(VRecordEditing::DeleteRecords(*admin, u"CurrencyInfo")),
                  "");
    }

    std::unique_ptr<FormModuleStandIn> admin;
};

TEST_P(RecordDeleteTest, DeletesTheListedIdsOfTheModulesTable) {
    if (IsSkipped())
        return;
    // The posted table is not the one deleted from; a run of separators is one separator.
    Delete(u"(([Id]='2'))||([Id] = '4')");
    EXPECT_EQ(Currencies(), (std::vector<int>{1, 3}));
    Delete(u"([Id] IN ('3'))");
    EXPECT_EQ(Currencies(), (std::vector<int>{1}));
    VSQLRowSet users(db, u"UserInfo");
    EXPECT_GE(users.Count(), 2);
}

TEST_P(RecordDeleteTest, ListsThatAreNotIdsDeleteNothing) {
    if (IsSkipped())
        return;
    // Refused by the delete itself, or (parser) as text the condition language rejects.
    const struct {
        const char16_t* list;
        bool parser;
    } cases[] = {
        {u"|([Id]='2')", false},
        {u"([Id]='2')|", false},
        {u"([Id]='2')|   ", false},
        {u"([Id]='2')|([Name]='Yen')", false},
        {u"([Id]>'0')", false},
        {u"([Id]<>'2')", false},
        {u"([Id]='2')&([Name]='Euro')", false},
        {u"([Id]=[Id])", false},
        {u"([Id] !IN ('2'))", false},
        {u"([Id]='')", true},
        {u"([Id]='2') OR 1=1", true},
    };
    for (const auto& c : cases) {
        const std::string list = FormModuleStandIn::Narrow(String(c.list));
        admin->Post({{u"deletelist", c.list}});
        try {
            VRecordEditing::DeleteRecords(*admin, u"CurrencyInfo");
            ADD_FAILURE() << list << " was accepted";
        } catch (const VTsHardException& e) {
            EXPECT_FALSE(c.parser) << list;
            EXPECT_EQ(e.GetCode(), 555) << list;
            EXPECT_EQ(FormModuleStandIn::Narrow(e.GetMessage()),
                      "Invalid list of records to delete.");
        } catch (const VSQLException&) {
            EXPECT_TRUE(c.parser) << list;
        }
    }
    EXPECT_EQ(Currencies(), (std::vector<int>{1, 2, 3, 4}));

    // Nothing chosen is the user's to correct on the page.
    for (const char16_t* blank : {u"", u"  "}) {
        admin->Post({{u"deletelist", blank}, {u"errorpage", u"admin/currencies"}});
        EXPECT_EQ(FormModuleStandIn::Narrow(VRecordEditing::DeleteRecords(*admin, u"CurrencyInfo")),
                  "admin/currencies");
        EXPECT_EQ(admin->Var("_error"), "Please select records to delete.");
    }
    EXPECT_EQ(Currencies(), (std::vector<int>{1, 2, 3, 4}));

    admin->Post({{u"table", u"CurrencyInfo"}});
    try {
        VRecordEditing::DeleteRecords(*admin, u"CurrencyInfo");
        ADD_FAILURE() << "no delete list was accepted";
    } catch (const VTsHardException& e) {
        EXPECT_EQ(FormModuleStandIn::Narrow(e.GetMessage()),
                  "List of records to delete not specified.");
    }
}

TEST_P(RecordDeleteTest, ARowInUseRollsTheWholeRequestBack) {
    if (IsSkipped())
        return;
    admin->Post({{u"deletelist", u"([Id]='2')|([Id]='1')|([Id]='3')"}});
    try {
        VRecordEditing::DeleteRecords(*admin, u"CurrencyInfo");
        ADD_FAILURE() << "the base currency was deleted";
    } catch (const VSQLSoftException& e) {
        EXPECT_TRUE(e.GetCode() == SQL_ERROR_DELETE_REFUSED ||
                    e.GetCode() == SQL_ERROR_DEPENDENT_RECORDS)
            << e.GetCode();
    }
    EXPECT_EQ(Currencies(), (std::vector<int>{1, 2, 3, 4}));
}

TEST_P(RecordDeleteTest, SelectionJoinsTheTickedConditions) {
    if (IsSkipped())
        return;
    admin->Post({{u"select_([Id]='2')", u"1"},
                 {u"SELECT_([Id]='3')", u"0"},
                 {u"Select_([Id]='4')", u""},
                 {u"select_([Id]='5')", u"abc"},
                 {u"other", u"1"},
                 {u"select_([Id]='6')", u"1"}});
    EXPECT_EQ(FormModuleStandIn::Narrow(VRecordEditing::SelectRecords(*admin, String(u"users"))),
              "");
    EXPECT_EQ(admin->Var("deletelist"), "(([Id]='2'))|(([Id]='6'))");

    admin->Post({{u"select_([Id]='2')", u"0"}, {u"errorpage", u"list.vhtml"}});
    EXPECT_EQ(FormModuleStandIn::Narrow(VRecordEditing::SelectRecords(*admin, String(u"users"))),
              "list.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Please select users to delete.");
    EXPECT_EQ(admin->Var("deletelist"), "<unset>");
}

INSTANTIATE_PRODUCTS(RecordDeleteTest);
