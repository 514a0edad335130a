// The reference readers and writers of the XML API that read the company on both products:
// projects by their root task, tasks by their project, clients under the client root only,
// amounts in their currency, the project leader's permission, date ranges and user-defined
// field values.
#include "ApiDbFixture.h"

#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/ApiValueWriters.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLDateRange.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "business/money/VBLMoney.h"
#include "business/projects/VBLProject.h"
#include "data/FormatApiValue.h"

#include <functional>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// The element at the current node of a new document of the text.
VXmlCallbackDocument At(const std::string& text, VApiContext* context) {
    VXmlCallbackDocument document(Vantrel::Utf8ToWide(text.c_str()).GetText());
    document.AttachContext(context);
    document.Reset();
    document.FindNextElement(nullptr);
    return document;
}

std::string Outcome(const std::function<std::string()>& read) {
    try {
        return read();
    } catch (const ZQAPIException& e) {
        return std::to_string(e.GetCode()) + " " +
               Vantrel::WideToUtf8(e.GetStatus().GetMessage()).GetText();
    }
}

} // namespace

class ApiReferenceTest : public ApiDbTest {
protected:
    void SetUp() override {
        ApiDbTest::SetUp();
        if (IsSkipped())
            return;
        // A client and a department both named "Acme"; the euro.
        database->Exec(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, "
                       u"HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES "
                       u"(7, 1, 1, 1, 'Acme', '00000.00000.', 0, 0, 0)");
        database->Exec(u"INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, "
                       u"HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES "
                       u"(8, 2, 2, 0, 'Acme', '00001.00000.', 1, 0, 0)");
        database->Exec(u"INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES "
                       u"(5, 'EUR', 'Euro', 0)");
        handler = std::make_unique<VApiHandler>(Request(), &output);
        ref = VApiContextRef{db, handler.get()};
        // The project "Apollo", led by ella.
        VBLProject project(db);
        project.SetName(u"Apollo");
        project.SetProjectLeader(VBLUser(db, VSQLReference::VSQLReferenceFromValue(3)));
        project.Save();
        projectId = project.GetId();
        rootTaskId = project.GetRootTask().GetId();
    }
    void TearDown() override {
        handler.reset();
        ApiDbTest::TearDown();
    }
    std::string Read(void (*reader)(const VApiContextRef&, VSQLDatum&, VXmlCallbackDocument&, bool),
                     const std::string& element) {
        return Outcome([&] {
            VXmlCallbackDocument document = At(element, handler.get());
            VSQLDatum id;
            reader(ref, id, document, true);
            return id.IsNull() ? std::string("null") : Text(id.ToString());
        });
    }

    VXmlCallbackDocument output;
    std::unique_ptr<VApiHandler> handler;
    VSQLDatum projectId;
    VSQLDatum rootTaskId;
    VApiContextRef ref{nullptr, nullptr};
};

TEST_P(ApiReferenceTest, ReferencesByTheirKeys) {
    if (IsSkipped())
        return;
    using Reader = void (*)(const VApiContextRef&, VSQLDatum&, VXmlCallbackDocument&, bool);
    const std::string project = Text(projectId.ToString());
    const std::string task = Text(rootTaskId.ToString());
    struct Case {
        Reader reader;
        const char* element;
        const char* result;
    };
    const Case cases[] = {
        {&ReadProjectRef, "<ProjectRef><Name>apollo</Name></ProjectRef>", project.c_str()},
        {&ReadProjectRef, "<ProjectRef><Name>Gemini</Name></ProjectRef>",
         "2014 Referenced object not found: ProjectRef"},
        {&ReadTaskRef, "<TaskRef><ProjectRef><Name>Apollo</Name></ProjectRef></TaskRef>",
         task.c_str()},
        {&ReadTaskRef, "<TaskRef><ProjectRef><Id/></ProjectRef></TaskRef>", "null"},
        {&ReadTaskRef, "<TaskRef><Name>Apollo</Name></TaskRef>", "2015 Invalid reference: TaskRef"},
        // Only the client, never the department of the same name.
        {&ReadClientRef, "<ClientRef><Name>Acme</Name></ClientRef>", "8"},
        {&ReadCurrencyRef, "<CurrencyRef><Symbol>eur</Symbol></CurrencyRef>", "5"},
        {&ReadUserRef, "<UserRef><LastName>Tester</LastName><FirstName>Dan</FirstName></UserRef>",
         "4"},
        {&ReadUserGroupRef, "<UserGroupRef><Name>G</Name></UserGroupRef>",
         "2005 Required tag missing: UserGroupSetRef"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Read(c.reader, c.element), c.result) << c.element;
}

TEST_P(ApiReferenceTest, AmountsAndTheProjectLeadersPermission) {
    if (IsSkipped())
        return;
    VXmlCallbackDocument document =
        At("<Rate><Amount>12.5</Amount><CurrencyRef><Symbol>EUR</Symbol></CurrencyRef></Rate>",
           handler.get());
    VBLMoney money = ReadAmount(ref, document, false);
    output.Clear();
    WriteMoney(output, money, u"Rate");
    EXPECT_EQ(Text(output.GetXmlText()),
              "<Rate><CurrencyId>5</CurrencyId><Amount>12.50</Amount></Rate>");
    document = At("<Rate><Amount>3</Amount></Rate>", handler.get());
    money = ReadAmount(ref, document, false);
    EXPECT_TRUE(money.IsInBaseCurrency());
    document = At("<Rate/>", handler.get());
    EXPECT_EQ(Outcome([&] {
                  ReadAmount(ref, document, false);
                  return std::string("read");
              }),
              "2016 Invalid value in tag: Rate");

    // Ella leads the project: the leader's permission is enough for her only.
    VBLProject project(db, projectId);
    database->Exec(u"INSERT INTO RolePermission (RoleId, ActionId) VALUES (2, 1012)");
    ASSERT_EQ(Results(LogIn("ella", "Ella-pass-1")), (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_TRUE(CheckObjectPermission(String(u"EditAllProjectRates"), *handler,
                                      String(u"EditProjectRates"), project, true));
    ASSERT_EQ(Results(LogIn("olga", "Olga-pass-1")), (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_FALSE(CheckObjectPermission(String(u"EditAllProjectRates"), *handler,
                                       String(u"EditProjectRates"), project, false));
    EXPECT_EQ(Outcome([&] {
                  CheckObjectPermission(String(u"EditAllProjectRates"), *handler,
                                        String(u"EditProjectRates"), project, true);
                  return std::string("allowed");
              }),
              "2009 Access Denied - Insufficient privileges");
}

TEST_P(ApiReferenceTest, DateRangesAndFieldValues) {
    if (IsSkipped())
        return;
    VXmlCallbackDocument document =
        At("<Rate><EffectiveStartDate>March 1, 2024</EffectiveStartDate></Rate>", handler.get());
    document.EnterElement();
    const VBLDateRange open;
    VBLDateRange range = ReadDateRange(document, open, u"Effective");
    EXPECT_EQ(Text(FormatApiValue(range.GetStartDate())), "March 1, 2024");
    EXPECT_TRUE(FormatApiValue(range.GetEndDate()).IsEmpty());
    document = At("<Rate><EndDate>x</EndDate></Rate>", handler.get());
    document.EnterElement();
    EXPECT_EQ(Outcome([&] {
                  ReadDateRange(document, open, u"");
                  return std::string("read");
              }),
              "2016 Invalid value in tag: EndDate");

    struct Case {
        std::function<std::unique_ptr<VBLUserDefinedFieldValue>()> make;
        const char* text;
        bool valid;
        const char* written;
    };
    const Case cases[] = {
        {[] { return std::make_unique<VBLUserDefinedFieldValueText>(String()); }, " a ", true,
         " a "},
        {[] {
             return std::make_unique<VBLUserDefinedFieldValueDate>(
                 VSQLDatum::VSQLDatumOfType(TYPE_DATE | SQL_NULLABLE));
         },
         "March 5, 2024", true, "March 5, 2024"},
        {[] {
             return std::make_unique<VBLUserDefinedFieldValueDate>(
                 VSQLDatum::VSQLDatumOfType(TYPE_DATE | SQL_NULLABLE));
         },
         "soon", false, ""},
        {[] {
             return std::make_unique<VBLUserDefinedFieldValueNumber>(
                 VSQLDatum::VSQLDatumOfType(TYPE_NUMERIC | SQL_NULLABLE));
         },
         "2.5", true, "2.5000"},
        {[] { return std::make_unique<VBLUserDefinedFieldValueNone>(); }, " ", true, ""},
        {[] { return std::make_unique<VBLUserDefinedFieldValueNone>(); }, "x", false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto value = c.make();
        document = At(std::string("<Info>") + c.text + "</Info>", handler.get());
        EXPECT_EQ(ReadUserDefinedFieldValue(document, *value), c.valid);
        if (c.valid && value->GetKind() != UDF_NONE) {
            EXPECT_EQ(Text(FormatUserDefinedFieldValue(*value)), c.written);
        }
    }
}

INSTANTIATE_PRODUCTS(ApiReferenceTest);
