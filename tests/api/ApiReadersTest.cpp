// The element readers and the value texts of the XML API, and its two outputs: the in-memory
// document and the streaming writer write the same answer.
#include "ApiTestContext.h"

#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiReferenceReaders.h"
#include "api/VXmlStreamOutput.h"
#include "data/FormatApiValue.h"
#include "data/VXmlCallbackDocument.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// The converted text belongs to a temporary, so it is returned as a std::string of its own and not
// as a pointer, which would dangle once the statement ends.
std::string U8(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// The code and message of the API failure the call throws; "none" when it throws nothing.
std::string Failure(const std::function<void()>& call) {
    // Only API failures become text. An exception of another type passes through and fails the
    // running test, so it can't be mistaken for "none".
    try {
        call();
    } catch (const ZQAPIException& e) {
        return std::to_string(e.GetCode()) + " " + U8(e.GetStatus().GetMessage());
    }
    return "none";
}

// A command document entered: its children are the container's.
VXmlCallbackDocument Entered(const char16_t* text, VApiContext* context = nullptr) {
    // Reset comes before the search, and a null name takes the next element whatever it is called,
    // here the root. Entering it makes the searches that follow run among its children; the
    // context goes on first so that it is there for them.
    VXmlCallbackDocument document(text);
    document.AttachContext(context);
    document.Reset();
    document.FindNextElement(nullptr);
    document.EnterElement();
    return document;
}

// The flag is added to the type's bits. Without it a datum refuses the empty text, as the plain
// TYPE_INT at the end of TextsOfEveryKindOfValue shows.
VSQLDatum Nullable(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

} // namespace

TEST(ApiReaders, ChildElementsAreFoundFromTheFirstWithoutRegardToCase) {
    VXmlCallbackDocument doc =
        Entered(u"<Cmd><Note>a</Note><NOTE>b</NOTE><Empty/><Empty>x</Empty></Cmd>");
    EXPECT_EQ(U8(ReadChildText(doc, u"note", false)), "a");
    // Asked again: the first one again.
    EXPECT_EQ(U8(ReadChildText(doc, u"Note", false)), "a");
    // Two elements match and the first is the empty one, so the answer is "" and not "x". The next
    // call finds the same empty element and fails because empty is not allowed there.
    EXPECT_EQ(U8(ReadChildText(doc, u"Empty", true)), "");
    EXPECT_EQ(Failure([&] { ReadChildText(doc, u"Empty", false); }),
              "2016 Invalid value in tag: Empty");
    EXPECT_EQ(Failure([&] { RequireChildElement(doc, u"Missing"); }),
              "2005 Required tag missing: Missing");

    // The sub-node readers work among the children of the current node.
    VXmlCallbackDocument ref = Entered(u"<Cmd><UserRef><Id>7</Id><Name/></UserRef></Cmd>");
    // This leaves the cursor on UserRef. The sub-node calls below need it as the current node,
    // since they look one level further down.
    RequireChildElement(ref, u"UserRef");
    EXPECT_EQ(U8(ReadSubText(ref, u"id", false)), "7");
    EXPECT_EQ(Failure([&] { ReadSubText(ref, u"Name", false); }),
              "2016 Invalid value in tag: Name");
    EXPECT_EQ(Failure([&] { RequireSubElement(ref, u"Other"); }),
              "2005 Required tag missing: Other");
}

TEST(ApiReaders, ValuesAllowNullOrNotAndRequiredOrNot) {
    VXmlCallbackDocument doc = Entered(u"<Cmd><Count/><Count>12abc</Count></Cmd>");
    RequireChildElement(doc, u"Count");
    VSQLDatum count = Nullable(TYPE_INT);
    // The flags are "null allowed", then "required". The first Count is empty: with null allowed
    // it reads as null and counts as read, with neither flag it answers false and throws nothing,
    // and required without null allowed it is a failure.
    EXPECT_TRUE(ReadElementValue(doc, count, true, true));
    EXPECT_TRUE(count.IsNull());
    EXPECT_FALSE(ReadElementValue(doc, count, false, false));
    EXPECT_EQ(Failure([&] { ReadElementValue(doc, count, false, true); }),
              "2016 Invalid value in tag: Count");
    // A number with more after it is no number.
    doc.FindNextElement(u"Count");
    // The cursor now stands on the second Count, "12abc". Allowing null does not help here: it
    // covers an empty text, not one that can't be parsed.
    EXPECT_EQ(Failure([&] { ReadElementValue(doc, count, true, true); }),
              "2016 Invalid value in tag: Count");

    // An attribute that is not there reads as the empty text.
    VXmlCallbackDocument attr = Entered(u"<Cmd><Item flag=\"maybe\"/></Cmd>");
    RequireChildElement(attr, u"Item");
    VSQLDatum missing = Nullable(TYPE_INT);
    // Required does not refuse the missing attribute, because its empty text is a null and null is
    // allowed.
    EXPECT_TRUE(ReadAttributeValue(attr, u"size", missing, true, true));
    EXPECT_TRUE(missing.IsNull());
    VSQLDatum flag = Nullable(TYPE_BIT);
    // "maybe" is no text of a bit. The failure names the element and the attribute, joined by a
    // dot, so the cursor has to be on Item.
    EXPECT_EQ(Failure([&] { ReadAttributeValue(attr, u"flag", flag, true, true); }),
              "2006 Invalid or missing attribute: Item.flag");
}

TEST(ApiReaders, TextsOfEveryKindOfValue) {
    struct Case {
        int type;
        const char16_t* text;
        bool valid;
        const char* formatted; // the value written back, for a valid one
    };
    // The written form need not be the one read: the bit texts "0" and "no" both come back as
    // "false". Text values keep their outer spaces and a bare ampersand, as escaping is left to
    // the XML output.
    const Case cases[] = {
        {TYPE_DATE, u"March 5, 2024", true, "March 5, 2024"},
        {TYPE_DATE, u"Smarch 5, 2024", false, ""},
        {TYPE_TIME, u"07:04:09", true, "07:04:09"},
        {TYPE_DATETIME, u"December 31, 2023 23:59:58", true, "December 31, 2023 23:59:58"},
        {TYPE_BIT, u"true", true, "true"},
        {TYPE_BIT, u"0", true, "false"},
        {TYPE_BIT, u"no", true, "false"},
        {TYPE_INT, u"-42", true, "-42"},
        {TYPE_REFERENCE, u"17", true, "17"},
        {TYPE_VARCHAR, u" a & b ", true, " a & b "},
        // Empty texts: the empty text, the open ends of a range, null.
        {TYPE_VARCHAR, u"", true, ""},
        {TYPE_DATE_MIN, u"", true, ""},
        {TYPE_DATE_MAX, u"", true, ""},
        {TYPE_DATE, u"", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(String(c.text)) + " as " + std::to_string(c.type));
        // Nullable for each row, because the last one parses an empty date, which must be allowed
        // to become null.
        VSQLDatum value = Nullable(c.type);
        EXPECT_EQ(ParseApiValue(String(c.text), value, nullptr), c.valid);
        if (c.valid) {
            EXPECT_EQ(U8(FormatApiValue(value)), c.formatted);
        }
    }
    // An open end is its bound, not null.
    VSQLDatum end = Nullable(TYPE_DATE_MAX);
    // An assertion that stops the test, since the lines after it read the value this call sets.
    // The table above can't tell an open end from null, as both are written back as the empty
    // text.
    ASSERT_TRUE(ParseApiValue(String(), end, nullptr));
    EXPECT_FALSE(end.IsNull());
    EXPECT_TRUE(end.ValueDate() == VSQLDatum::MaxDate().ValueDate());
    // A value that may not be null refuses the empty text.
    VSQLDatum id = VSQLDatum::VSQLDatumOfType(TYPE_INT);
    EXPECT_FALSE(ParseApiValue(String(), id, nullptr));
}

TEST(ApiReaders, ReferencesToAssignedNames) {
    TestApiContext context;
    // The context stores the name in lower case, so "#newuser" finds 41 below although the case
    // differs.
    context.SetAssignedId(String(u"NewUser"), 41);
    VSQLDatum id = Nullable(TYPE_REFERENCE);
    EXPECT_TRUE(ParseApiValue(String(u"#newuser"), id, &context));
    EXPECT_EQ(id.Value(), 41u);
    // The context answers -1 for a name it doesn't hold, and the parser must refuse that and not
    // take it as an Id.
    EXPECT_FALSE(ParseApiValue(String(u"#nobody"), id, &context));
    // Without a context a name means nothing.
    EXPECT_FALSE(ParseApiValue(String(u"#NewUser"), id, nullptr));
    // Only references take names.
    VSQLDatum number = Nullable(TYPE_INT);
    EXPECT_FALSE(ParseApiValue(String(u"#NewUser"), number, &context));
}

TEST(ApiReaders, ReferenceElements) {
    TestApiContext context;
    // Keys are entered in lower case because ResolveReference lowers what it looks up: LoginName
    // "ANN" is sought as "login=ann" and gives 5.
    context.keys["login=ann"] = 5;
    context.keys["userinfo=smith"] = 6;
    context.keys["currencyinfo=eur"] = 3;
    context.SetAssignedId(String(u"made"), 9);
    const VApiContextRef ref{nullptr, &context};
    struct Case {
        const char16_t* element;
        const char* result; // the Id, or the failure
    };
    // The first row holds two keys that disagree: Id 4 wins over the login name, which would give
    // 5. A last name needs a first name beside it, and an element with none of the known keys is
    // 2015, unlike a known key that finds nothing, which is 2014.
    const Case cases[] = {
        {u"<UserRef><Id>4</Id><LoginName>ann</LoginName></UserRef>", "4"},
        {u"<UserRef><LoginName>ANN</LoginName></UserRef>", "5"},
        {u"<UserRef><Id>#made</Id></UserRef>", "9"},
        {u"<UserRef><LastName>Smith</LastName><FirstName>Jo</FirstName></UserRef>", "6"},
        {u"<UserRef><LastName>Smith</LastName></UserRef>", "2005 Required tag missing: FirstName"},
        {u"<UserRef><LoginName>bob</LoginName></UserRef>",
         "2014 Referenced object not found: UserRef"},
        {u"<UserRef><Name>ann</Name></UserRef>", "2015 Invalid reference: UserRef"},
        {u"<UserRef><Id/></UserRef>", "2016 Invalid value in tag: Id"},
        // An empty key is a key that names nothing.
        {u"<UserRef><LoginName/></UserRef>", "2014 Referenced object not found: UserRef"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(String(c.element)));
        VXmlCallbackDocument doc(c.element);
        doc.AttachContext(&context);
        doc.Reset();
        // The cursor stays on the reference element itself, not among its children as after
        // Entered, because ReadUserRef looks below the current node.
        doc.FindNextElement(nullptr);
        VSQLDatum id;
        std::string result;
        const std::string failure = Failure([&] { ReadUserRef(ref, id, doc, false); });
        // The Id is read only after a success; a failed call need not have set it.
        if (failure == "none")
            result = U8(id.ToString());
        else
            result = failure;
        EXPECT_EQ(result, c.result);
    }
    // An empty Id is a null reference where null is allowed.
    VXmlCallbackDocument none(u"<UserRef><Id/></UserRef>");
    none.Reset();
    none.FindNextElement(nullptr);
    VSQLDatum id;
    // The last argument allows null. With false the same element is the 2016 row of the table.
    ReadUserRef(ref, id, none, true);
    EXPECT_TRUE(id.IsNull());
}

TEST(ApiReaders, QueryOptions) {
    struct Case {
        const char16_t* command;
        const char* detailed; // "1", "0" or the failure
        const char* order;
    };
    // Sort orders are mapped, not passed on: "1" gives 0, "-1" gives 1, and "0" or no attribute
    // gives 2. The text "2" is therefore refused although 2 is a result. Detailed information is
    // on when its attribute is missing or empty.
    const Case cases[] = {
        {u"<Q/>", "1", "2"},
        {u"<Q DetailedInformation=\"\" SortOrder=\"1\"/>", "1", "0"},
        {u"<Q DetailedInformation=\"0\" SortOrder=\"-1\"/>", "0", "1"},
        {u"<Q DetailedInformation=\"false\" SortOrder=\"0\"/>", "0", "2"},
        {u"<Q DetailedInformation=\"perhaps\" SortOrder=\"2\"/>",
         "2006 Invalid or missing attribute: Q.DetailedInformation",
         "2006 Invalid or missing attribute: Q.SortOrder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U8(String(c.command)));
        VXmlCallbackDocument doc(c.command);
        doc.Reset();
        doc.FindNextElement(nullptr);
        std::string detailed;
        // The answer leaves through the captured string, as Failure returns only the failure. If
        // the call throws, the string stays empty and the failure is compared in its place.
        std::string failure = Failure([&] { detailed = IsDetailedInformation(doc) ? "1" : "0"; });
        EXPECT_EQ(failure == "none" ? detailed : failure, c.detailed);
        std::string order;
        // Read separately from the first option, so a command with two bad attributes shows both
        // failures.
        failure = Failure([&] { order = std::to_string(ReadSortOrder(doc)); });
        EXPECT_EQ(failure == "none" ? order : failure, c.order);
    }
}

// One answer written through both outputs comes out the same.
TEST(ApiOutput, TheDocumentAndTheWriterWriteTheSame) {
    // Written against the common interface, so both outputs get exactly the same calls in the same
    // order.
    auto write = [](VXmlOutput& out) {
        out.StartNode(16, u"xml");
        out.SetAttribute(u"version", u"1.0");
        out.StartElement(u"Response");
        out.SetAttributeInt(u"statusCode", 0);
        // From here new elements go inside Response. Day, Nothing, Text and Flag become siblings
        // there, each start closing the one before it.
        out.OpenChildren();
        VSQLDatum date = Nullable(TYPE_DATE);
        date.SetDate(2024, 3, 5);
        out.WriteElement(u"Day", date);
        out.WriteElement(u"Nothing", Nullable(TYPE_INT)); // null: an empty element
        out.StartElement(u"Text", u"a < b");
        out.StartElement(u"Flag");
        out.SetText(VSQLBit::VSQLBitFromValue(true));
        // The attribute is set after the text and then taken back, so an output must still be able
        // to change the start tag of its current element. No trace of it may remain in the answer.
        out.SetAttribute(u"gone", u"x");
        out.RemoveAttribute(u"gone");
        // One level is open, that of Response. Flag has had no OpenChildren and does not count.
        EXPECT_EQ(out.GetDepth(), 1);
        out.EndElement();
    };
    VXmlCallbackDocument document;
    write(document);
    VXmlStreamOutput stream;
    write(stream);
    const std::string expected =
        "<Response statusCode=\"0\"><Day>March 5, 2024</Day><Nothing/><Text>a &lt; b</Text>"
        "<Flag>true</Flag></Response>";
    const std::string streamed = stream.Finish();
    // The comparison begins at the root element, so what stands before it may differ between the
    // outputs; the streamed declaration is checked on its own next.
    EXPECT_EQ(streamed.substr(streamed.find("<Response")), expected);
    EXPECT_EQ(streamed.rfind("<?xml version=\"1.0\"", 0), 0u) << streamed;
    const std::string built = U8(document.GetXmlText());
    EXPECT_EQ(built.substr(built.find("<Response")), expected);
}
