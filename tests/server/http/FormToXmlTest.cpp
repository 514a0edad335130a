// Posted fields written as XML: the request document the API request page builds from the
// fields posted under "APIRequest".
#include "server/http/FormToXml.h"

#include "base/StringT.h"
#include "base/VXMLException.h"
#include "base/VXmlDocument.h"
#include "server/http/VFormData.h"
#include "server/http/VFormFieldGroup.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;

namespace {

std::string Utf8(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// The document a request page builds: an APIRequest element filled from the fields posted
// under that name (an url-encoded body).
struct Request {
    VFormData form;
    VXmlDocument document;

    explicit Request(const std::string& body) {
        form.ParseUrlEncoded(body.data(), static_cast<unsigned int>(body.size()));
        document.AddElement(u"APIRequest");
    }
    std::string Build() {
        FormToXml(document, VFormFieldGroup(form, String(u"APIRequest")));
        return Text();
    }
    std::string Text() const { return Utf8(document.GetXmlText()); }
    // The code FormToXml raises (0 when none), with its message.
    uint16_t Fails(std::string* message = nullptr) {
        try {
            Build();
        } catch (const VXMLException& e) {
            if (message)
                *message = Utf8(String(e.GetMessage()));
            return e.GetCode();
        }
        return 0;
    }
};

// A name of levels nested elements below APIRequest: ".a.a.a...".
std::string Nested(int levels) {
    std::string name = "APIRequest";
    for (int i = 0; i < levels; ++i)
        name += ".a";
    return name;
}

} // namespace

TEST(FormToXml, BuildsARequestDocument) {
    Request request("APIRequest-version=2"
                    "&APIRequest.Login-name=ann&APIRequest.Login-password=s%22%3Ccret"
                    "&APIRequest.Command-name=GetExpenses"
                    "&APIRequest.Command.Filter:1-field=Date"
                    "&APIRequest.Command.Filter:1=2024-01-01"
                    "&APIRequest.Command.Filter:2-field=Project"
                    "&APIRequest.Command.Filter:2=Apollo+%26+Co"
                    "&APIRequest.Command.Gr%C3%B6%C3%9Fe-xml:lang=de"
                    "&Other.Login-name=bob");
    EXPECT_EQ(request.Build(), "<APIRequest version=\"2\">"
                               "<Login name=\"ann\" password=\"s&quot;&lt;cret\"/>"
                               "<Command name=\"GetExpenses\">"
                               "<Filter field=\"Date\">2024-01-01</Filter>"
                               "<Filter field=\"Project\">Apollo &amp; Co</Filter>"
                               "<Gr\xC3\xB6\xC3\x9F"
                               "e xml:lang=\"de\"/>"
                               "</Command>"
                               "</APIRequest>");

    // The cursor is back on the request element, and the document reads back as it was built.
    EXPECT_EQ(Utf8(request.document.GetName()), "APIRequest");
    VXmlDocument reread(request.document.GetXmlText().GetText());
    ASSERT_TRUE(reread.FindNextElement(u"APIRequest"));
    reread.EnterElement();
    ASSERT_TRUE(reread.FindNextElement(u"Login"));
    EXPECT_EQ(Utf8(reread.GetAttribute(u"password")), "s\"<cret");
    ASSERT_TRUE(reread.FindNextElement(u"Command"));
    reread.EnterElement();
    ASSERT_TRUE(reread.FindNextElement(u"Filter"));
    ASSERT_TRUE(reread.FindNextElement(u"Filter"));
    EXPECT_EQ(Utf8(reread.GetText()), "Apollo & Co");
}

TEST(FormToXml, EachKeyIsUsedOnce) {
    Request request(
        // The first of two attributes of one name wins, whatever the case of the later one.
        "APIRequest-id=1&APIRequest-ID=2"
        // Fields of one element posted apart (and in another case) fill one element, named as
        // first posted.
        "&APIRequest.Item.A=1&APIRequest.Other=x&APIRequest.ITEM.B=2&APIRequest.item-n=3"
        // A key that only begins like another one is a key of its own.
        "&APIRequest.Entry:1.Value=a&APIRequest.Entry:10.Value=b&APIRequest.Entry:1-n=c"
        "&APIRequest.Entryx=d");
    EXPECT_EQ(request.Build(), "<APIRequest id=\"1\">"
                               "<Item n=\"3\"><A>1</A><B>2</B></Item>"
                               "<Other>x</Other>"
                               "<Entry n=\"c\"><Value>a</Value></Entry>"
                               "<Entry><Value>b</Value></Entry>"
                               "<Entryx>d</Entryx>"
                               "</APIRequest>");
}

TEST(FormToXml, TextAndIgnoredKeys) {
    const struct {
        const char* body;
        const char* xml;
    } cases[] = {
        // Keys that begin with neither "." nor "-" add nothing.
        {"APIRequestX=1&APIRequest*=2&APIRequest_a.b=3&APIRequest:1-c=4", "<APIRequest/>"},
        // An empty name sets the text of the element it is in, where it comes in the order.
        {"APIRequest=first&APIRequest.Note=n&APIRequest.Note.Sub=s",
         "<APIRequest>first<Note>n<Sub>s</Sub></Note></APIRequest>"},
        {"APIRequest.Note.Sub=s&APIRequest.Note=n", "<APIRequest><Note>n</Note></APIRequest>"},
        {"APIRequest=first&APIRequest.Note=n&APIRequest=last", "<APIRequest>last</APIRequest>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Request request(c.body);
        EXPECT_EQ(request.Build(), c.xml);
    }
}

TEST(FormToXml, NamesThatAreNoXmlNamesAreRefused) {
    // Posted names must not change the document's structure: each of these would otherwise
    // end a tag, add an attribute or leave a nameless one.
    const struct {
        const char* body;
        const char* xml; // the document after the refusal
    } cases[] = {
        {"APIRequest.a%3E%3Cb=1", "<APIRequest/>"},      // element "a><b"
        {"APIRequest.Login+x=1", "<APIRequest/>"},       // element "Login x"
        {"APIRequest.1a=1", "<APIRequest/>"},            // begins with a digit
        {"APIRequest.=1", "<APIRequest/>"},              // no name
        {"APIRequest.:2=1", "<APIRequest/>"},            // no name before the suffix
        {"APIRequest-x%3D%221%22+y=1", "<APIRequest/>"}, // attribute 'x="1" y'
        {"APIRequest-a%3Eb=1", "<APIRequest/>"},         // attribute "a>b"
        {"APIRequest-=1", "<APIRequest/>"},              // no attribute name
        {"APIRequest.Login-a%2Fb=1", "<APIRequest><Login/></APIRequest>"}, // "a/b" below
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        Request request(c.body);
        std::string message;
        EXPECT_EQ(request.Fails(&message), XML_ERROR_TEXT);
        EXPECT_NE(message.find("is not a valid"), std::string::npos) << message;
        EXPECT_EQ(request.Text(), c.xml);
    }

    // Without an element to fill, the document's own error passes on.
    VFormData form;
    form.ParseUrlEncoded(".a=1", 4);
    VXmlDocument empty;
    try {
        FormToXml(empty, VFormFieldGroup(nullptr, form));
        ADD_FAILURE() << "no error";
    } catch (const VXMLException& e) {
        EXPECT_EQ(e.GetCode(), XML_ERROR_INVALID_NODE);
    }
}

TEST(FormToXml, NestingStopsAtTheDocumentsDepthLimit) {
    // Far deeper than the stack would allow if each level were a call.
    Request deep(Nested(100000) + "=x");
    std::string message;
    EXPECT_EQ(deep.Fails(&message), XML_ERROR_PARSE);
    EXPECT_EQ(message, "Elements are nested deeper than 256 levels");

    // The request element is level 1: with a limit of 4, three levels of posted names fit,
    // and the document then loads under the same limit.
    Request fits(Nested(3) + "=x");
    fits.document.SetLimits(4, 0);
    EXPECT_EQ(fits.Fails(), 0);
    EXPECT_EQ(fits.Text(), "<APIRequest><a><a><a>x</a></a></a></APIRequest>");
    VXmlDocument reread;
    reread.SetLimits(4, 0);
    EXPECT_EQ(reread.Load(fits.document.GetXmlText().GetText()), 5);

    Request tooDeep(Nested(4) + "=x");
    tooDeep.document.SetLimits(4, 0);
    EXPECT_EQ(tooDeep.Fails(&message), XML_ERROR_PARSE);
    EXPECT_EQ(message, "Elements are nested deeper than 4 levels");

    // The levels above the filled element count too.
    Request lower(Nested(3) + "=x");
    lower.document.SetLimits(4, 0);
    lower.document.EnterElement();
    lower.document.AddElement(u"Inner");
    EXPECT_EQ(lower.Fails(&message), XML_ERROR_PARSE);
    EXPECT_EQ(message, "Elements are nested deeper than 4 levels");
}
