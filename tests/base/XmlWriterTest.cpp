/*
 * Checks the streaming XML writer by comparing the exact bytes it puts into a narrow string, then
 * the iterator that a single element offers. A node that is started stays pending, so attributes
 * and text can still be set, until the next start, an opening of children, an end or the
 * destructor writes it out. Many tests therefore keep the writer in an inner block and compare the
 * output after that block closes. Failures are read through a helper that turns an XML exception
 * into its code and message. One producer function also drives a document and a writer through
 * their shared builder interface.
 */
#include "base/VXmlWriter.h"

#include "base/VStringStream.h"
#include "base/VXmlDocument.h"
#include "base/VXmlIterator.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

using namespace Vantrel;

namespace {

// Copies by length rather than up to a terminating zero, so a stray zero character inside the text
// would show up in a comparison.
std::u16string Str(const String& s) {
    return std::u16string(s.GetText(), s.GetLength());
}

// Collects what a writer produces.
struct Output {
    // Declared before the stream because members are initialised in this order and the stream is
    // given the address of this string.
    NarrowString bytes;
    VNarrowStringStream stream{&bytes};
    std::string Get() const { return std::string(bytes.GetText(), bytes.GetLength()); }
};

// Records flushes, to see that the destructor flushes.
class CountingStream : public VNarrowStringStream {
public:
    using VNarrowStringStream::VNarrowStringStream;
    // Counts without calling the base class, so the text a test finds in the string got there
    // without the help of a flush.
    void Flush() override { ++flushes; }
    int flushes = 0;
};

// Returns 0 when nothing was thrown, and then leaves the message as it was. Only XML exceptions
// are caught: another type passes through and fails the test that called.
uint16_t CodeOf(const std::function<void()>& f, std::u16string* message = nullptr) {
    try {
        f();
    } catch (const VXMLException& e) {
        if (message)
            *message = Str(e.GetMessage());
        return e.GetCode();
    }
    return 0;
}

// One producer for a document and a writer alike.
void Produce(VXmlBuilder& out) {
    // The declaration is given no attributes here, so whatever version or encoding appears in the
    // results was added by the receiver.
    out.AddNode(XML_NODE_PI, u"xml");
    out.AddElement(u"Answer");
    out.SetAttribute(u"status", u"a<b");
    out.SetIntAttribute(u"count", 2);
    // Set and removed again while the element is still pending; neither expected text may contain
    // it.
    out.SetAttribute(u"drop", u"x");
    out.RemoveAttribute(u"drop");
    // From here on nodes become children of Answer, so its attributes have to be complete before
    // this call.
    out.EnterElement();
    out.AddElement(u"Name", u"Tom & \"Jerry\"");
    out.AddElement(u"Code");
    // The second argument asks for a CDATA section, which is why the angle brackets come out as
    // they are and not as entities.
    out.SetText(u"<b>", true);
    out.AddNode(XML_NODE_COMMENT, u"note");
    out.AddElement(u"Empty");
    out.LeaveElement();
}

} // namespace

TEST(XmlWriter, WritesPendingNodesWhenTheNextStarts) {
    Output out;
    {
        VXmlWriter writer(&out.stream);
        writer.StartElement(u"a");
        writer.StartElement(u"b");
        // Only the first element is out: starting b wrote a, and as a was never opened it became
        // an empty tag. b itself is still pending.
        EXPECT_EQ(out.Get(), "<a/>");
        writer.OpenChildren();
        writer.StartElement(u"c", u"1 < 2 & 3");
        writer.EndElement();
        EXPECT_EQ(out.Get(), "<a/><b><c>1 &lt; 2 &amp; 3</c></b>");
        std::u16string message;
        // The EndElement above wrote the pending c and closed b, the one open element, so a
        // further end has nothing to close.
        EXPECT_EQ(CodeOf([&] { writer.EndElement(); }, &message), XML_ERROR_INVALID_NODE);
        EXPECT_EQ(message, u"The specified node is invalid");
    }
    // The destructor adds nothing, since no node was pending and no element open.
    EXPECT_EQ(out.Get(), "<a/><b><c>1 &lt; 2 &amp; 3</c></b>");
}

TEST(XmlWriter, DeclarationAttributesAndText) {
    Output out;
    {
        VXmlWriter writer(&out.stream);
        // The name is trimmed but keeps its case, and it still counts as the XML declaration: the
        // output has "<?XML" with a version and an encoding added.
        writer.StartNode(XML_NODE_PI, u" XML ");
        writer.StartNode(XML_NODE_DOCTYPE, u"r");
        writer.StartElement(u"  r ");
        writer.SetAttribute(u"a", u"1");
        writer.SetAttribute(u"b", u"'&'");
        writer.SetAttribute(u"A", u"2"); // same name: first place, second value
        writer.SetText(u"old");
        writer.SetText(nullptr); // replaces the text; none counts as empty
        // Starting the comment writes out r, whose text is now empty, so it closes as "/>".
        writer.StartNode(XML_NODE_COMMENT, u"done");
        // Left pending for the destructor to write. In UTF-8 the first character takes two bytes
        // (C3 A9) and the second takes three (E2 82 AC).
        writer.StartElement(u"s", u"\u00e9\u20ac");
    }
    EXPECT_EQ(out.Get(), "<?XML version=\"1.0\" encoding=\"UTF-8\"?><!DOCTYPE r>"
                         "<r a=\"2\" b=\"&apos;&amp;&apos;\"/><!--done-->"
                         "<s>\xC3\xA9\xE2\x82\xAC</s>");
}

// Text held from elsewhere may carry characters that XML cannot hold at all, escaped or not:
// they are left out, and the document stays readable; an emoji's surrogate pair stays.
TEST(XmlWriter, LeavesOutWhatXmlCannotHold) {
    // Two control characters and two noncharacters between letters; with them dropped, "abcd" is
    // left.
    const std::u16string forbidden = u"a\u000Bb\u001Bc\uFFFEd\uFFFF";
    // Built from single units because a string literal may not name a surrogate by its code point.
    // D800 is followed by f instead of a low surrogate, and DC00 has no high one before it, so
    // both are dropped and "efg" is left.
    const std::u16string lone = {u'e', char16_t(0xD800), u'f', char16_t(0xDC00), u'g'};
    Output out;
    {
        VXmlWriter writer(&out.stream);
        writer.StartElement(u"r");
        writer.SetAttribute(u"v", (forbidden + lone).c_str());
        writer.OpenChildren();
        // Tab and newline are control characters that XML allows, so they stay. The emoji is two
        // UTF-16 units but one character, written as the four bytes F0 9F 98 80.
        writer.StartElement(u"t", (forbidden + u"\t\n\U0001F600").c_str());
        writer.StartElement(u"c");
        // CDATA cannot escape anything, so it needs the same filtering as attributes and plain
        // text.
        writer.SetText((forbidden + lone).c_str(), true);
    }
    EXPECT_EQ(out.Get(), "<r v=\"abcdefg\"><t>abcd\t\n\xF0\x9F\x98\x80</t>"
                         "<c><![CDATA[abcdefg]]></c></r>");

    VXmlDocument doc(u"<r/>");
    // Moves onto r first, since the setters below act on the current element.
    doc.FindNextElement();
    doc.SetText((forbidden + lone).c_str());
    doc.SetAttribute(u"v", forbidden.c_str());
    EXPECT_EQ(Str(doc.GetXmlText()), u"<r v=\"abcd\">abcdefg</r>");
}

TEST(XmlWriter, DestructorClosesOpenElementsAndFlushes) {
    NarrowString bytes;
    CountingStream stream(&bytes);
    {
        VXmlWriter writer(&stream);
        writer.StartElement(u"outer");
        writer.OpenChildren();
        writer.StartElement(u"inner", u"t");
        writer.OpenChildren();
        writer.StartElement(u"leaf");
        writer.SetText(u"x", true);
        // Counts outer and inner, whose children were opened; leaf is pending and not open. The
        // destructor has to write leaf first and then end the two from the inside out.
        EXPECT_EQ(writer.GetOpenCount(), 2u);
    }
    EXPECT_EQ(std::string(bytes.GetText()),
              "<outer><inner>t<leaf><![CDATA[x]]></leaf></inner></outer>");
    // Exactly one flush for the writer's whole life, so neither writing a node nor closing an
    // element may flush by itself.
    EXPECT_EQ(stream.flushes, 1);
}

TEST(XmlWriter, Misuse) {
    const char16_t* invalidNode = u"The specified node is invalid";
    const char16_t* invalidType = u"The specified node type is invalid";
    struct Case {
        const char* what;
        std::function<void(VXmlWriter&)> call;
        // Codes are spelled as numbers here, so renumbering the constants makes the table fail.
        uint16_t code;
        const char16_t* message;
    };
    const Case cases[] = {
        {"attribute with nothing pending", [](VXmlWriter& w) { w.SetAttribute(u"a", u"b"); }, 801,
         invalidNode},
        {"remove with nothing pending", [](VXmlWriter& w) { w.RemoveAttribute(u"a"); }, 801,
         invalidNode},
        {"text with nothing pending", [](VXmlWriter& w) { w.SetText(u"a"); }, 801, invalidNode},
        {"open with nothing pending", [](VXmlWriter& w) { w.OpenChildren(); }, 801, invalidNode},
        {"end with nothing open", [](VXmlWriter& w) { w.EndElement(); }, 801, invalidNode},
        {"blank element name", [](VXmlWriter& w) { w.StartElement(u" \t"); }, 801, invalidNode},
        {"empty node name", [](VXmlWriter& w) { w.StartNode(XML_NODE_COMMENT, u""); }, 801,
         invalidNode},
        {"text node", [](VXmlWriter& w) { w.StartNode(XML_NODE_TEXT, u"t"); }, 806, invalidType},
        {"attribute of a comment",
         [](VXmlWriter& w) {
             w.StartNode(XML_NODE_COMMENT, u"c");
             w.SetAttribute(u"a", u"b");
         },
         806, invalidType},
        {"text of a declaration",
         [](VXmlWriter& w) {
             // Text is refused for any processing instruction: this one is not named xml.
             w.StartNode(XML_NODE_PI, u"p");
             w.SetText(u"t");
         },
         806, invalidType},
        {"children of a comment",
         [](VXmlWriter& w) {
             w.StartNode(XML_NODE_COMMENT, u"c");
             w.OpenChildren();
         },
         806, invalidType},
        {"CDATA end in CDATA",
         [](VXmlWriter& w) {
             w.StartElement(u"e");
             // The "]]>" inside would end the section early and leave "b" outside it as ordinary
             // text, so the writer refuses instead of splitting the text.
             w.SetText(u"a]]>b", true);
         },
         805, u"CDATA cannot contain ']]>'"},
    };
    for (const Case& c : cases) {
        // Each case gets its own output and writer, so a node left pending by one case cannot make
        // "nothing pending" untrue in the next.
        Output out;
        VXmlWriter writer(&out.stream);
        std::u16string message;
        EXPECT_EQ(CodeOf([&] { c.call(writer); }, &message), c.code) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }

    // A failed start has already written what was pending, and nothing is pending after it.
    Output out;
    VXmlWriter writer(&out.stream);
    writer.StartElement(u"a");
    EXPECT_EQ(CodeOf([&] { writer.StartElement(u""); }), XML_ERROR_INVALID_NODE);
    EXPECT_EQ(out.Get(), "<a/>");
    EXPECT_EQ(CodeOf([&] { writer.SetAttribute(u"x", u"y"); }), XML_ERROR_INVALID_NODE);
}

TEST(XmlWriter, OtherEncodingsAreRefused) {
    Output out;
    // Constructing with another encoding does not throw; the refusal comes when the encoding has
    // to be named or bytes have to be produced.
    VXmlWriter writer(&out.stream, 1);
    try {
        writer.StartNode(XML_NODE_PI, u"xml");
        ADD_FAILURE() << "named an encoding it does not have";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), ERROR_NEVERHERE);
    }
    // Succeeds because the element is only held pending. Starting b is what forces a to be
    // written, and that is where the exception comes.
    writer.StartElement(u"a");
    try {
        writer.StartElement(u"b");
        ADD_FAILURE() << "wrote bytes in an encoding it does not have";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), ERROR_NEVERHERE);
    }
    EXPECT_EQ(out.Get(), "");
}

TEST(XmlWriter, WritesDocuments) {
    VXmlDocument doc(u"<?xml version='1.0' encoding='utf-8'?><d a='1'>t</d>");
    Output out;
    {
        VXmlWriter writer(&out.stream);
        writer.WriteDocument(doc); // at the top level: the declaration names our encoding
        writer.StartElement(u"wrap");
        writer.OpenChildren();
        writer.WriteDocument(doc); // inside an element: unchanged
    }
    // Only the encoding's value differs between the two copies; the single quotes of the source
    // are kept in both.
    EXPECT_EQ(out.Get(), "<?xml version='1.0' encoding='UTF-8'?><d a='1'>t</d>"
                         "<wrap><?xml version='1.0' encoding='utf-8'?><d a='1'>t</d></wrap>");
    // The changed encoding went to the output alone: writing leaves the document itself as it was.
    EXPECT_EQ(Str(doc.GetXmlText()), u"<?xml version='1.0' encoding='utf-8'?><d a='1'>t</d>");
}

TEST(XmlWriter, DocumentAndWriterProduceTheSameText) {
    VXmlDocument doc;
    Produce(doc);
    Output out;
    {
        VXmlWriter writer(&out.stream);
        Produce(writer);
    }
    NarrowString bytes;
    // The bytes form names the encoding in the declaration, though the producer gave it none.
    doc.GetXmlBytes(bytes);
    const std::string expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                                 "<Answer status=\"a&lt;b\" count=\"2\">"
                                 "<Name>Tom &amp; &quot;Jerry&quot;</Name>"
                                 "<Code><![CDATA[<b>]]></Code><!--note--><Empty/></Answer>";
    EXPECT_EQ(out.Get(), expected);
    // The document's declaration has no version of its own: the writer adds both attributes.
    EXPECT_EQ(std::string(bytes.GetText()),
              "<?xml encoding=\"UTF-8\"?><Answer status=\"a&lt;b\" count=\"2\">"
              "<Name>Tom &amp; &quot;Jerry&quot;</Name>"
              "<Code><![CDATA[<b>]]></Code><!--note--><Empty/></Answer>");
}

TEST(XmlIterators, ElementStates) {
    VXmlElement element(u"item");
    element.SetAttribute(u"a", u"1");
    element.SetAttribute(u"b", u"2");
    // Attribute names match without regard to case, so this replaces the value of "a" in its first
    // place: two attributes remain and index 1 is still "b".
    element.SetAttribute(u"A", u"3");
    std::u16string message;
    // An iterator stands before its element until Next is called, and reading it there is an error
    // of its own.
    EXPECT_EQ(CodeOf([&] { element.GetName(); }, &message), XML_ERROR_NOT_STARTED);
    EXPECT_EQ(message, u"Ensure that Next() has been called at least once before attempting to "
                       u"access the Iterator");
    EXPECT_TRUE(element.Next());
    EXPECT_EQ(Str(element.GetName()), u"item");
    EXPECT_TRUE(element.GetText().IsEmpty());
    EXPECT_EQ(element.GetAttributeCount(), 2);
    EXPECT_EQ(Str(element.GetAttribute(u"a")), u"3");
    EXPECT_EQ(Str(element.GetAttributeName(1)), u"b");
    EXPECT_EQ(Str(element.GetAttributeValue(1)), u"2");
    EXPECT_EQ(CodeOf([&] { element.GetAttribute(u"zz"); }, &message), XML_ERROR_NO_ATTRIBUTE);
    EXPECT_EQ(message, u"There is no attribute named: zz");
    // With two attributes the valid indexes are 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(CodeOf([&] { element.GetAttributeName(2); }, &message), XML_ERROR_NO_ATTRIBUTE);
    EXPECT_EQ(message, u"There is no attribute at index: 2");

    // Without an owner the element has no source of children and hands out an empty iterator,
    // which reports an invalid node where an ordinary one would say it has ended.
    VCountedPtr<VXmlIterator> children = element.GetChildren();
    EXPECT_FALSE(children->Next());
    EXPECT_EQ(CodeOf([&] { children->GetName(); }, &message), XML_ERROR_INVALID_NODE);
    EXPECT_EQ(message, u"The empty iterator never references a valid element");

    // The first step past the end returns false; a second one throws, so a loop must stop at the
    // first false.
    EXPECT_FALSE(element.Next());
    EXPECT_EQ(CodeOf([&] { element.GetName(); }, &message), XML_ERROR_NO_MORE);
    EXPECT_EQ(message, u"There are no more elements available in this iterator");
    EXPECT_EQ(CodeOf([&] { element.Next(); }), XML_ERROR_NO_MORE);
}

TEST(XmlIterators, OwnerProducesChildren) {
    struct Owner : VXmlIteratorOwner {
        // Called from GetChildren with the element whose children are wanted; the name is noted so
        // the test can see which element was passed on.
        VCountedPtr<VXmlIterator> GetChildIterator(const VXmlElement& element) override {
            asked = Str(element.Name());
            return VCountedPtr<VXmlIterator>(new VXmlElement(u"child"));
        }
        std::u16string asked;
    } owner;
    VXmlElement element(u"parent", &owner);
    element.Next();
    VCountedPtr<VXmlIterator> children = element.GetChildren();
    EXPECT_EQ(owner.asked, u"parent");
    // Asserted rather than expected, because reading the name of an iterator that did not advance
    // would throw.
    ASSERT_TRUE(children->Next());
    EXPECT_EQ(Str(children->GetName()), u"child");
}
