// The stored notification templates: what a new company has, and the templates read as
// elements, with the hour filter of the hourly run.
#include "notify/NotifyDbFixture.h"

#include "base/VXMLException.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "notify/EmailTemplateQuery.h"

#include <algorithm>
#include <regex>
#include <set>
#include <vector>

namespace {

// Reads the templates to their end and sorts the ids, so the tests do not depend on the order in
// which the database returns rows.
std::vector<int> TemplateIds(VXmlIterator& templates) {
    std::vector<int> ids;
    while (templates.Next())
        ids.push_back(std::stoi(Narrow(templates.GetAttribute(u"templateid"))));
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::string Attribute(VXmlIterator& element, const char16_t* name) {
    return Narrow(element.GetAttribute(name));
}

// Compares the code alone, not the message. Another kind of exception is not caught here and fails
// the test by itself, while a missing one is noted without leaving the test.
template <typename Work>
void ExpectXmlError(Work&& work, int code) {
    try {
        work();
        ADD_FAILURE() << "no exception, expected " << code;
    } catch (const VXMLException& e) {
        EXPECT_EQ(e.GetCode(), code);
    }
}

} // namespace

class DbNotificationTemplates : public NotifyDb {};

TEST_P(DbNotificationTemplates, ANewCompanyHasAnEnglishTemplateOfEveryType) {
    // The names that the notices of some type put into the texts.
    const std::set<std::string> provided = {"APPROVERFIRSTNAME",
                                            "APPROVERLASTNAME",
                                            "APPROVERNAME",
                                            "BILLABLE",
                                            "BODY",
                                            "COMMENT",
                                            "CURRENTMONTH",
                                            "DATE",
                                            "EXPDATE",
                                            "EXPNAME",
                                            "FIRSTNAME",
                                            "LASTNAME",
                                            "LASTSAVED",
                                            "LINK",
                                            "LOGIN",
                                            "MODFIRSTNAME",
                                            "MODLASTNAME",
                                            "MODTIME",
                                            "MONTHBILLABLE",
                                            "NAME",
                                            "NONBILLABLE",
                                            "OFFTIME",
                                            "PASSWORD",
                                            "PERIOD",
                                            "PRODUCTIVITY",
                                            "RPEND",
                                            "RPID",
                                            "RPSTART",
                                            "TARGETPRODUCTIVITY",
                                            "TIME",
                                            "TOTALHOURS",
                                            "URL"};
    // The list comes to 29 types: 1 to 25 and 28 to 31. Numbers 26 and 27 have no template.
    std::vector<int> types;
    for (int type = 1; type <= 25; ++type)
        types.push_back(type);
    for (int type : {28, 29, 30, 31})
        types.push_back(type);

    VSQLRowSet templates(ndb, u"EmailNotifyTmplt");
    // Selecting without a condition brings in the whole table, so a template beyond the expected
    // types fails the comparison as well as a missing one.
    templates.Select();
    std::vector<int> stored;
    for (int i = 0; i < templates.GetRowCount(); ++i) {
        const Row& row = templates.GetRow(i);
        stored.push_back(static_cast<int>(row.GetField(u"Id").Value()));
        EXPECT_FALSE(row.GetField(u"Disabled").ValueBit()) << stored.back();
    }
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(stored, types);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM EmailNotifyTmplt WHERE Id = 4 AND NotifyTypeName = "
                  u"'TimesheetOverDueBatch'"),
              1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM EmailNotifyTmplt WHERE Id = 20 AND NotifyTypeName = "
                  u"'TaskAssignmentModified'"),
              1);

    // A variable is "$" with the letters and underscores that follow, so "$5" is none. The match
    // is greedy: "$NAMEs" would be read as NAMEs and fail, so a text must put another character
    // after the name.
    const std::regex variable("\\$([A-Za-z_]+)");
    for (int type : types) {
        SCOPED_TRACE(type);
        VSQLRowSet content(ndb, u"EmailNotifyTmpltContent");
        content.Select(WhereAnd(WhereEqual(u"TemplateId", Ref(static_cast<uint32_t>(type))),
                                WhereEqual(u"LanguageId", Ref(1))));
        // The rows below are read at index 0, so the test has to stop here when there is no
        // content. More than one English text for a type fails too.
        ASSERT_EQ(content.GetRowCount(), 1);
        const std::string subject = Narrow(content.GetRow(0).GetField(u"Subject").ValueString());
        const std::string body = Narrow(content.GetRow(0).GetField(u"Body").ValueString());
        EXPECT_FALSE(subject.empty());
        EXPECT_NE(body.find('\n'), std::string::npos) << "a text of several lines";
        // The line break keeps a variable at the end of the subject from running into the first
        // word of the body.
        const std::string text = subject + "\n" + body;
        for (auto it = std::sregex_iterator(text.begin(), text.end(), variable);
             it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(provided.count((*it)[1].str())) << (*it)[1].str();
    }
    // The welcome message tells the sign-in, the reset notice its link.
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM EmailNotifyTmpltContent WHERE TemplateId = 16 AND Body "
                  u"LIKE '%$LOGIN%$PASSWORD%' AND Body LIKE '%$URL%'"),
              1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM EmailNotifyTmpltContent WHERE TemplateId = 31 AND Body "
                  u"LIKE '%$LINK%'"),
              1);
}

TEST_P(DbNotificationTemplates, TheHourlyRunReadsTheTemplatesOfItsHour) {
    // Clearing the times first leaves just the three set below, whatever the new company came
    // with.
    Sql(u"UPDATE EmailNotifyTmplt SET TimeOfDay = NULL");
    Sql(u"UPDATE EmailNotifyTmplt SET TimeOfDay = '14:30:00' WHERE Id = 3");
    Sql(u"UPDATE EmailNotifyTmplt SET TimeOfDay = '14:00:00' WHERE Id = 8");
    Sql(u"UPDATE EmailNotifyTmplt SET TimeOfDay = '00:15:00' WHERE Id = 9");
    // The contents go before the templates, since they refer to them by TemplateId.
    Sql(u"DELETE FROM EmailNotifyTmpltContent WHERE TemplateId > 10");
    Sql(u"DELETE FROM EmailNotifyTmplt WHERE Id > 10");

    // The type of the last argument chooses the meaning: an int such as 14 is an hour, an unsigned
    // value such as 3u is a template id. Without the suffix, the single notice below would ask for
    // hour 3.
    EmailTemplateQuery fourteen(nullptr, ndb, 14);
    // The hour runs from its first minute: 14:00 and 14:30 both belong to 14.
    EXPECT_EQ(TemplateIds(fourteen), (std::vector<int>{3, 8}));
    // Without a time of day a template is read in the run of hour 0 only.
    EmailTemplateQuery midnight(nullptr, ndb, 0);
    // Template 9 is here for its 00:15 and the other seven for having no time; 3 and 8 belong to
    // hour 14.
    EXPECT_EQ(TemplateIds(midnight), (std::vector<int>{1, 2, 4, 5, 6, 7, 9, 10}));
    EmailTemplateQuery other(nullptr, ndb, 13);
    EXPECT_EQ(TemplateIds(other), std::vector<int>{});
    // A single notice reads its template whatever its time of day.
    EmailTemplateQuery single(nullptr, ndb, 3u);
    EXPECT_EQ(TemplateIds(single), std::vector<int>{3});
    EmailTemplateQuery missing(nullptr, ndb, 27u);
    // An id without a template gives an empty result, not an exception.
    EXPECT_EQ(TemplateIds(missing), std::vector<int>{});
}

TEST_P(DbNotificationTemplates, ATemplateReadsAsAnElement) {
    // Disabled is stored and "enabled" is read, so the 1 set here must come out as "false".
    Sql(u"UPDATE EmailNotifyTmplt SET Disabled = 1, AttachOfflineTS = 1, NotificationOffset = -2, "
        u"ReplyTo = 'office@example.com' WHERE Id = 2");
    EmailTemplateQuery query(nullptr, ndb, 2u);
    // The codes tell three states apart: 810 before the first Next(), 809 once the end was passed,
    // and 802 for an attribute name or index that the element does not have.
    ExpectXmlError([&] { query.GetName(); }, 810);
    ExpectXmlError([&] { query.GetAttribute(u"templateid"); }, 810);
    ASSERT_TRUE(query.Next());
    EXPECT_EQ(Narrow(query.GetName()), "template");
    EXPECT_EQ(Narrow(query.GetText()), "");
    EXPECT_EQ(Attribute(query, u"templateid"), "2");
    EXPECT_EQ(Attribute(query, u"enabled"), "false");
    EXPECT_EQ(Attribute(query, u"notification-offset"), "-2");
    EXPECT_EQ(Attribute(query, u"offline-timesheet"), "1");
    EXPECT_EQ(Attribute(query, u"reply-to"), "office@example.com");
    // Names and values are also read by position, in the order listed below. Five attributes make
    // 0 to 4 the valid indexes, which is why 5 is refused further down.
    ASSERT_EQ(query.GetAttributeCount(), 5);
    const char* names[] = {"templateid", "enabled", "notification-offset", "offline-timesheet",
                           "reply-to"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(Narrow(query.GetAttributeName(i)), names[i]);
    EXPECT_EQ(Narrow(query.GetAttributeValue(1)), "false");
    ExpectXmlError([&] { query.GetAttribute(u"subject"); }, 802);
    ExpectXmlError([&] { query.GetAttributeName(5); }, 802);
    // Templates other than the stuck approvals have no children of their own.
    VCountedPtr<VXmlIterator> children = query.GetChildren();
    EXPECT_FALSE(children->Next());

    // A template left as the new company has it: a reply address that was not set reads as an
    // empty text instead of throwing.
    EmailTemplateQuery enabled(nullptr, ndb, 3u);
    ASSERT_TRUE(enabled.Next());
    EXPECT_EQ(Attribute(enabled, u"enabled"), "true");
    EXPECT_EQ(Attribute(enabled, u"offline-timesheet"), "0");
    EXPECT_EQ(Attribute(enabled, u"reply-to"), "");

    // The query was for one id, so its second Next() is already the end.
    EXPECT_FALSE(query.Next());
    ExpectXmlError([&] { query.GetName(); }, 809);
    ExpectXmlError([&] { query.Next(); }, 809);
}

namespace {

// Takes the templates of even Id and numbers them in their own attribute.
class EvenTemplates : public VXmlQueryService {
public:
    // A false result drops the row from the query. What is put into own appears as further
    // attributes after the mapped ones.
    bool Accept(VXmlQuery&, Row& row, VVariableList& own) override {
        if (row.GetField(u"Id").Value() % 2 != 0)
            return false;
        // The counter moves for accepted rows alone, so the numbers run without gaps.
        own.SetValue(Vantrel::String(u"number"), Vantrel::FormatString(u"%i", ++taken));
        return true;
    }
    // Writes the name and position in front of the value, so that a result such as "id#0=10" shows
    // what the query passed in.
    void FormatValue(Vantrel::String& out, int index, const Vantrel::String& name,
                     const VSQLDatum& value) override {
        out = name + u"#" + Vantrel::FormatString(u"%i", index) + u"=" + value.ToString();
    }
    VCountedPtr<VXmlIterator> CreateChildren(VXmlQuery&, Row&) override { return {}; }
    int taken = 0;
};

} // namespace

TEST_P(DbNotificationTemplates, AQueryReadsItsRowsInBlocks) {
    const VSQLQuery below = WhereLess(u"Id", VSQLEnum::VSQLEnumFromValue(12));
    // Blocks of 4 rows over 11 rows, with their last block short.
    VXmlQuery plain(u"row", ndb, u"EmailNotifyTmplt", &below, 4);
    // The column is named in lower case although the table spells it NotifyTypeName, so the lookup
    // must not depend on case.
    plain.MapAttribute(u"kind", u"notifytypename");
    std::vector<std::string> kinds;
    while (plain.Next())
        kinds.push_back(Attribute(plain, u"kind"));
    EXPECT_EQ(kinds.size(), 11u);
    EXPECT_NE(std::find(kinds.begin(), kinds.end(), "TimesheetDue"), kinds.end());

    // With blocks of 3 and every odd Id refused, the query has to go on past dropped rows and over
    // block edges. In Id order the first block would be 1, 2, 3 and yield just 2.
    VXmlQuery served(u"row", ndb, u"EmailNotifyTmplt", &below, 3);
    served.MapAttribute(u"id", u"Id");
    // The test keeps its own share of the service so that it can read the counter after the walk.
    auto service = std::make_shared<EvenTemplates>();
    served.SetService(service);
    std::vector<std::string> seen;
    while (served.Next()) {
        // The mapped attribute is at 0 and the one added by the service at 1.
        ASSERT_EQ(served.GetAttributeCount(), 2);
        EXPECT_EQ(Narrow(served.GetAttributeName(1)), "number");
        seen.push_back(Attribute(served, u"id"));
    }
    std::sort(seen.begin(), seen.end());
    // The sort is by text, so "id#0=10" stands before "id#0=2".
    EXPECT_EQ(seen, (std::vector<std::string>{"id#0=10", "id#0=2", "id#0=4", "id#0=6", "id#0=8"}));
    // The even ids below 12 are 2, 4, 6, 8 and 10. A higher count would mean that a row was
    // offered to the service twice.
    EXPECT_EQ(service->taken, 5);
}

INSTANTIATE_BUSINESS_DB(DbNotificationTemplates);
