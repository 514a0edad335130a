/*
 * Loads, walks, edits and copies small XML texts through VXmlDocument and compares the resulting
 * text, cursor position and error codes with written-out expectations. The cursor carries over
 * from one call to the next, so the order of the navigation calls in a test decides which node an
 * edit reaches. ExpectConsistent checks the node records against the text, then parses that text
 * afresh and compares the two trees as Dump and DumpChildren write them. Expected failures mostly
 * go through CodeOf, which turns a VXMLException into its code. The last test drives these helpers
 * over up to 400 pseudo-random edits.
 */
#include "base/VXmlDocument.h"

#include "base/StringT.h"
#include "base/Utf8.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace Vantrel;

namespace {

// The length is passed along, so the comparison covers the whole string and does not stop at an
// embedded null.
std::u16string Str(const String& s) {
    return std::u16string(s.GetText(), s.GetLength());
}
std::u16string Text(const VXmlDocument& doc) {
    return Str(doc.GetXmlText());
}

// The tree as the records describe it, each node with the text the cursor reads from it.
// Neighbouring texts are one entry, as a parser reads them: edits may leave them as two nodes.
void DumpChildren(VXmlDocument& doc, std::u16string& out) {
    // True while a "[T:" entry is open. It stays open across neighbouring text and white-space
    // nodes and is closed by the next other node or by the end of the sibling list.
    bool inText = false;
    // The mask accepts all seven low type bits, so no kind of node is skipped. FindNext goes on
    // from the cursor, so the caller must have placed it before the first sibling.
    while (doc.FindNext(0x7F)) {
        const int type = doc.GetNodeType();
        const bool text = type == XML_NODE_TEXT || type == XML_NODE_WHITESPACE;
        if (text) {
            out += inText ? u"" : u"[T:";
            out += Str(doc.GetText());
            inText = true;
            continue;
        }
        if (inText)
            out += u"]";
        inText = false;
        // The type is written as a decimal number: an element gives "[1:" and a DOCTYPE "[64:", as
        // the expected dump in OtherNodeKindsAndTopLevel shows.
        out += u"[" + Str(String(type, 10)) + u":";
        if (type == XML_NODE_ELEMENT || type == XML_NODE_PI) {
            out += Str(doc.GetName());
            // GetAttributeName gives an empty string past the last attribute, which ends the loop
            // without a separate count.
            for (int i = 0; !doc.GetAttributeName(i).IsEmpty(); ++i) {
                const String name = doc.GetAttributeName(i);
                out += u" " + Str(name) + u"=" + Str(doc.GetAttribute(name.GetText()));
            }
        }
        // A processing instruction is left out because GetText raises an error on it. An element
        // is left out because its text already appears among its children.
        if (type != XML_NODE_PI && type != XML_NODE_ELEMENT)
            out += u"|" + Str(doc.GetText());
        if (type == XML_NODE_ELEMENT) {
            // EnterElement and LeaveElement must stay paired: leaving puts the cursor back on this
            // element, so the loop above goes on with its next sibling.
            doc.EnterElement();
            DumpChildren(doc, out);
            doc.LeaveElement();
        }
        out += u"]";
    }
    if (inText)
        out += u"]";
}

std::u16string Dump(VXmlDocument& doc) {
    // The walk moves the cursor, so its place is kept in a bookmark and restored at the end. Tests
    // can therefore call ExpectConsistent between two edits. A test's own bookmark called "dump"
    // would be overwritten.
    doc.SetBookmark(u"dump");
    doc.Reset();
    std::u16string out;
    DumpChildren(doc, out);
    doc.GotoBookmark(u"dump");
    return out;
}

// Every live record agrees with the text: elements start with "<" and end with ">", children
// lie inside their parent in order, and the document's text parses into the same tree.
void ExpectConsistent(VXmlDocument& doc) {
    // The ASSERT checks below leave only this helper when they fail. The calling test goes on, so
    // a caller that must stop has to ask for failures itself.
    const String text = doc.GetXmlText();
    // Record 0 is the document itself and has no text range of its own to check, so the nodes
    // start at 1.
    for (int i = 1; i < doc.GetNodeCount(); ++i) {
        const VXmlNode& n = doc.GetNode(i);
        if (n.type == 0)
            continue;
        ASSERT_LE(n.start, n.tagEnd) << i;
        ASSERT_LE(n.tagEnd, n.end) << i;
        // The end is the position of the node's last character, not the one after it, so it must
        // be strictly less than the length.
        ASSERT_LT(n.end, static_cast<int>(text.GetLength())) << i;
        if (n.type == XML_NODE_ELEMENT) {
            EXPECT_EQ(text[n.start], u'<') << i;
            EXPECT_EQ(text[n.tagEnd], u'>') << i;
            EXPECT_EQ(text[n.end], u'>') << i;
            // For an empty-element tag contentPos is the slash: in "<a/>" tagEnd is 3 and
            // contentPos 2. Otherwise it is the "<" of the end tag: in "<a>t</a>" tagEnd is 2 and
            // contentPos 4.
            if (n.contentPos != n.tagEnd - 1) {
                EXPECT_EQ(text[n.contentPos], u'<') << i;
            }
        }
        // The first child has to start after the start tag's ">", and each later one after the end
        // of the sibling before it. Overlapping or swapped siblings fail here.
        int previousEnd = n.type == XML_NODE_ELEMENT ? n.tagEnd : n.end;
        for (int c = n.firstChild; c != 0; c = doc.GetNode(c).nextSibling) {
            EXPECT_EQ(doc.GetNode(c).parent, i);
            EXPECT_GT(doc.GetNode(c).start, previousEnd) << "child " << c << " of " << i;
            previousEnd = doc.GetNode(c).end;
        }
        // An element with children needs a real end tag. If contentPos still pointed at the slash
        // of an empty-element tag, it would lie before the children and this check would fail.
        if (n.firstChild != 0) {
            EXPECT_LT(previousEnd, n.contentPos);
        }
    }
    // Parsed inside a wrapper, so that white space at either end is not trimmed away.
    VXmlDocument reparsed((u"<w>" + text + u"</w>").GetText());
    reparsed.FindNextElement();
    reparsed.EnterElement();
    std::u16string again;
    DumpChildren(reparsed, again);
    // The dumps are compared rather than the records, because edits and removals can number the
    // nodes differently from a fresh parse of the same text.
    EXPECT_EQ(Dump(doc), again) << std::string(WideToUtf8(text).GetText());
}

// Gives 0 when the call raises nothing, and then leaves the message as it was, so a message is
// worth checking only beside a nonzero code. Exceptions other than VXMLException pass through to
// the test.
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

// The end tag differs from the start tag in case, and the final line break is there to be trimmed
// on loading. The third Order sits one level deeper than the other two, so a search among siblings
// must not find it.
const char16_t* const sample = u"<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                               u"<!-- orders -->\n"
                               u"<Orders count='2'>\n"
                               u"  <Order id=\"1\" note=\"a &amp; b\">Tea &lt;green&gt;</Order>\n"
                               u"  <order id=\"2\"><![CDATA[<raw> & ]]></order>\n"
                               u"  <Item><Order id=\"3\"/>text</Item>\n"
                               u"</ORDERS>\n";

} // namespace

TEST(XmlDocument, ParsesAndNavigates) {
    VXmlDocument doc(sample);
    EXPECT_FALSE(doc.FindNextElement(u"Order")); // not at the top level
    // The failed search before this must leave the cursor where it was, before the first node, or
    // Orders would already be behind it. A null name matches any element.
    ASSERT_TRUE(doc.FindNextElement(nullptr));
    EXPECT_EQ(Str(doc.GetName()), u"Orders");
    // Attribute names are matched without regard to case: the text has "count".
    EXPECT_EQ(Str(doc.GetAttribute(u"COUNT")), u"2");
    EXPECT_EQ(doc.GetDepth(), 0);

    doc.EnterElement();
    EXPECT_EQ(doc.GetDepth(), 1);
    ASSERT_TRUE(doc.FindNextElement(u"order"));
    EXPECT_EQ(Str(doc.GetText()), u"Tea <green>");
    EXPECT_EQ(Str(doc.GetAttribute(u"note")), u"a & b");
    EXPECT_EQ(Str(doc.GetAttributeName(1)), u"note");
    EXPECT_TRUE(doc.GetAttributeName(2).IsEmpty());
    EXPECT_FALSE(doc.HasAttribute(u"missing"));
    EXPECT_TRUE(doc.GetAttribute(u"missing").IsEmpty());
    ASSERT_TRUE(doc.FindNextElement(u"order[2]")); // a name goes on with "[" and stops there
    EXPECT_EQ(Str(doc.GetAttribute(u"id")), u"2");
    EXPECT_EQ(Str(doc.GetText()), u"<raw> & ");  // CDATA is not decoded
    EXPECT_FALSE(doc.FindNextElement(u"order")); // the third is inside Item
    EXPECT_FALSE(doc.FindNextElement(u"orders"));

    // The two failed searches above left the cursor on the second order element, so Item is still
    // ahead of it.
    ASSERT_TRUE(doc.FindNextElement(u"item"));
    EXPECT_TRUE(doc.GetText().IsEmpty()); // the first child is an element
    ASSERT_TRUE(doc.FindChildElement(u"Order"));
    EXPECT_EQ(Str(doc.GetChildAttribute(u"id")), u"3");
    EXPECT_EQ(Str(doc.GetChildName()), u"Order");
    // Leaving moves the cursor up to Orders, which is why the depth falls from 1 to 0.
    doc.LeaveElement();
    EXPECT_EQ(Str(doc.GetName()), u"Orders");
    EXPECT_EQ(doc.GetDepth(), 0);

    doc.Reset();
    ASSERT_TRUE(doc.FindNext(XML_NODE_PI));
    EXPECT_EQ(Str(doc.GetName()), u"xml");
    EXPECT_EQ(Str(doc.GetAttribute(u"version")), u"1.0");
    ASSERT_TRUE(doc.FindNext(XML_NODE_COMMENT));
    EXPECT_EQ(Str(doc.GetText()), u" orders ");
    int start = 0;
    int end = 0;
    doc.GetRange(start, end);
    // GetRange gives the first and the last character of the node, hence the 1 added to get a
    // length.
    EXPECT_EQ(Str(doc.GetXmlText().Mid(start, end - start + 1)), u"<!-- orders -->");
    EXPECT_TRUE(doc.FindNext(XML_NODE_WHITESPACE));
    EXPECT_EQ(Str(doc.GetText()), u"\n");
    // Type bits can be combined. Only later siblings at this level are searched, so the text
    // inside the elements is not found.
    EXPECT_FALSE(doc.FindNext(XML_NODE_DOCTYPE | XML_NODE_TEXT));

    // The stored text is the given one, trimmed; the end tag that differs in case is kept.
    EXPECT_EQ(Text(doc), String(sample).Trim().GetText());
    ExpectConsistent(doc);
}

TEST(XmlDocument, OtherNodeKindsAndTopLevel) {
    VXmlDocument doc(u"<!DOCTYPE note [<!ELEMENT note (#PCDATA)>]>lead &amp; <a/><b x='1'/>"
                     u"</b>ignored <c/>");
    // The ">" inside the brackets does not end the DOCTYPE. The stray end tag at the top level
    // ends parsing without an error, so neither "ignored" nor the c element becomes a node.
    std::u16string dump = Dump(doc);
    EXPECT_EQ(dump, u"[64:|note [<!ELEMENT note (#PCDATA)>]][T:lead & ][1:a][1:b x=1]");
    EXPECT_TRUE(doc.FindNextElement(u"b"));
    // The ignored rest stays in the text but is not copied when the document is inserted.
    VXmlDocument target(u"<r/>");
    target.FindNextElement();
    target.AddChildDocument(doc);
    EXPECT_EQ(Text(target), u"<r><!DOCTYPE note [<!ELEMENT note (#PCDATA)>]>lead &amp; <a/>"
                            u"<b x='1'/></r>");
    ExpectConsistent(target);
}

TEST(XmlDocument, QuotedGreaterThanDoesNotEndTheTag) {
    VXmlDocument doc(u"<a title=\"x > y\" other='/>'>t</a>");
    ASSERT_TRUE(doc.FindNextElement());
    EXPECT_EQ(Str(doc.GetAttribute(u"title")), u"x > y");
    EXPECT_EQ(Str(doc.GetAttribute(u"other")), u"/>");
    EXPECT_EQ(Str(doc.GetText()), u"t");
    // A new attribute goes after the last one, right before the ">", and is written with double
    // quotes whatever the others use.
    doc.SetAttribute(u"n", u"1");
    EXPECT_EQ(Text(doc), u"<a title=\"x > y\" other='/>' n=\"1\">t</a>");
}

TEST(XmlDocument, ParseErrors) {
    struct Case {
        const char16_t* text;
        const char16_t* message;
    };
    // The rows separate an end tag that is absent, one with another name and one that is cut off.
    // "</ab>" shows that the whole name is compared, not just its beginning. In "</a x='>" the
    // open quote hides the ">", so the tag counts as not completed.
    const Case cases[] = {
        {u"<a>", u"End tag of a element not found"},
        {u"<a><b></b>", u"End tag of a element not found"},
        {u"<a></b>", u"End tag does not correspond to a"},
        {u"<a></ab>", u"End tag does not correspond to a"},
        {u"<a></a", u"End tag not completed for element a"},
        {u"<a></", u"End tag not completed for element a"},
        {u"<a></a x='>", u"End tag not completed for element a"},
        {u"<'a'/>", u"Tag starts with quote"},
        {u"<a b='1'", u"End of tag not found"},
        {u"<a b='>'", u"End of tag not found"},
        {u"<a><", u"Invalid node"},
        {u"<a>x<b", u"Invalid node"},
        {u"<a><!-- open</a>", u"Invalid node"},
        {u"<a><?pi</a>", u"Invalid node"},
        {u"<a><![CDATA[x</a>", u"Invalid node"},
        {u"<!DOCTYPE a [ >", u"Invalid node"},
    };
    for (const Case& c : cases) {
        // Each row gets a new document, so the node count of 1 below, which is record 0 alone,
        // comes from this load and not from an earlier one.
        VXmlDocument doc;
        std::u16string message;
        EXPECT_EQ(CodeOf([&] { doc.Load(c.text); }, &message), XML_ERROR_PARSE)
            << std::string(WideToUtf8(c.text).GetText());
        EXPECT_EQ(message, c.message) << std::string(WideToUtf8(c.text).GetText());
        // A failed load leaves an empty document that still holds the text.
        EXPECT_EQ(doc.GetNodeCount(), 1);
        EXPECT_FALSE(doc.FindNextElement());
        EXPECT_EQ(Text(doc), c.text);
    }
}

TEST(XmlDocument, LoadFromTextKeepsTheDocumentOnFailure) {
    VXmlDocument doc(u"<a><b/></a>");
    doc.FindNextElement();
    doc.SetBookmark(u"top");
    // LoadFromText leaves text and cursor untouched when parsing fails, whereas Load gives up the
    // old content and keeps the text it could not parse.
    EXPECT_EQ(CodeOf([&] { doc.LoadFromText(u"<x>"); }), XML_ERROR_PARSE);
    EXPECT_EQ(Text(doc), u"<a><b/></a>");
    EXPECT_EQ(Str(doc.GetName()), u"a");
    EXPECT_EQ(doc.LoadFromText(u"<x><y/></x>"), 2);
    EXPECT_EQ(Text(doc), u"<x><y/></x>");
    EXPECT_TRUE(doc.GotoBookmark(u"TOP")); // bookmarks survive an assignment
    EXPECT_EQ(CodeOf([&] { doc.Load(u"<x/>"); }), 0);
    EXPECT_FALSE(doc.GotoBookmark(u"top")); // but not a load
}

TEST(XmlDocument, Encodings) {
    std::u16string message;
    VXmlDocument doc;
    // The encoding is checked only in the declaration named xml. Blanks around the name are
    // ignored and an empty name is accepted. Another processing instruction, such as
    // xml-stylesheet, may say what it likes.
    EXPECT_EQ(
        CodeOf([&] { doc.Load(u"<?xml version='1.0' encoding='ISO-8859-1'?><a/>"); }, &message),
        XML_ERROR_ENCODING);
    EXPECT_EQ(message, u"Unrecognised encoding type 'ISO-8859-1'");
    EXPECT_EQ(doc.GetNodeCount(), 1);
    EXPECT_EQ(CodeOf([&] { doc.Load(u"<?xml version='1.0' encoding=' utf-8 '?><a/>"); }), 0);
    EXPECT_EQ(CodeOf([&] { doc.Load(u"<?xml version='1.0' encoding=''?><a/>"); }), 0);
    EXPECT_EQ(CodeOf([&] { doc.Load(u"<?xml-stylesheet encoding='latin1'?><a/>"); }), 0);

    // A quote left open in the declaration hides the encoding; the one set goes before it, so
    // that the bytes given out load again.
    doc.Load(u"<?xml version=\"1.0\" encoding=\"latin1?><a/>");
    NarrowString bytes;
    doc.GetXmlBytes(bytes);
    EXPECT_STREQ(bytes.GetText(),
                 "<?xml version=\"1.0\" encoding= encoding=\"UTF-8\"\"latin1?><a/>");
    VXmlDocument again(Utf8ToWide(bytes).GetText());
    again.FindNext(XML_NODE_PI);
    EXPECT_EQ(Str(again.GetAttribute(u"encoding")), u"UTF-8");
}

TEST(XmlDocument, Utf8WithAndWithoutDeclaration) {
    // Bytes from outside: with a declaration naming another spelling of UTF-8, and without.
    const std::string withDeclaration =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?><r a=\"\xC3\xA9t\xC3\xA9\">"
        "\xE2\x82\xAC 5 \xF0\x9F\x98\x80</r>";
    const std::string without = "<r>\xE6\x97\xA5\xE6\x9C\xAC &amp; more</r>";

    VXmlDocument doc(Utf8ToWide(std::string_view(withDeclaration)).GetText());
    ASSERT_TRUE(doc.FindNextElement(u"r"));
    EXPECT_EQ(Str(doc.GetAttribute(u"a")), u"\u00e9t\u00e9");
    // The last character lies beyond the 16-bit range: four bytes in the UTF-8 input become a
    // surrogate pair here, and GetXmlBytes has to turn the pair back into the same four bytes.
    EXPECT_EQ(Str(doc.GetText()), u"\u20ac 5 \U0001F600");
    NarrowString bytes;
    doc.GetXmlBytes(bytes);
    std::string expected = withDeclaration;
    // The only difference allowed in the output is the spelling of the encoding name. Without a
    // declaration, as in the second document, none is added.
    expected.replace(expected.find("utf-8"), 5, "UTF-8");
    EXPECT_EQ(std::string(bytes.GetText(), bytes.GetLength()), expected);
    EXPECT_EQ(Str(doc.GetName()), u"r"); // the cursor is back where it was

    VXmlDocument plain(Utf8ToWide(std::string_view(without)).GetText());
    plain.GetXmlBytes(bytes);
    EXPECT_EQ(std::string(bytes.GetText(), bytes.GetLength()), without);
    ASSERT_TRUE(plain.FindNextElement());
    EXPECT_EQ(Str(plain.GetText()), u"\u65e5\u672c & more");

    // CodeOf catches only VXMLException, so this call needs its own try block. The failure line is
    // reached only if the call raises nothing.
    try {
        plain.GetXmlBytes(bytes, 1);
        ADD_FAILURE() << "an encoding other than UTF-8 was accepted";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), ERROR_NEVERHERE);
    }
}

TEST(XmlDocument, AttributesAreEscapedAndShiftFollowingNodes) {
    VXmlDocument doc(u"<r><a/><b>x</b></r>");
    doc.FindNextElement();
    doc.EnterElement();
    ASSERT_TRUE(doc.FindNextElement(u"b"));
    // The range of b is taken before the edit, as the reference for the shift checked below. The
    // cursor only searches forward, so it is reset to get back to a.
    int bStart = 0;
    int bEnd = 0;
    doc.GetRange(bStart, bEnd);
    doc.Reset();
    doc.FindNextElement();
    doc.EnterElement();
    ASSERT_TRUE(doc.FindNextElement(u"a"));

    doc.SetAttribute(u"v", u"<&>\"'");
    EXPECT_EQ(Text(doc), u"<r><a v=\"&lt;&amp;&gt;&quot;&apos;\"/><b>x</b></r>");
    EXPECT_EQ(Str(doc.GetAttribute(u"v")), u"<&>\"'");
    // The tag grows from the 4 characters of "<a/>" to 34, so everything behind it must move by
    // 30. Records that kept their old positions would point into the new attribute.
    const int inserted = 34 - 4; // the attribute's length
    doc.FindNextElement(u"b");
    int start = 0;
    int end = 0;
    doc.GetRange(start, end);
    EXPECT_EQ(start, bStart + inserted);
    EXPECT_EQ(end, bEnd + inserted);

    // Setting it again replaces the value in place; removing takes the blank before it.
    doc.Reset();
    doc.FindNextElement();
    doc.EnterElement();
    doc.FindNextElement();
    doc.SetIntAttribute(u"w", -7);
    // "V" finds the existing v: the value is replaced and the name keeps its written case. The
    // value shrinks, so the positions behind it have to move back as well.
    doc.SetAttribute(u"V", u"2");
    EXPECT_EQ(Text(doc), u"<r><a v=\"2\" w=\"-7\"/><b>x</b></r>");
    EXPECT_TRUE(doc.RemoveAttribute(u"v"));
    EXPECT_FALSE(doc.RemoveAttribute(u"v"));
    EXPECT_EQ(Text(doc), u"<r><a w=\"-7\"/><b>x</b></r>");
    ExpectConsistent(doc);

    // Single quotes and processing instructions.
    VXmlDocument pi(u"<?app mode='x'?><e k='1'>t</e>");
    pi.FindNext(XML_NODE_PI);
    // A replaced value keeps the quotes already in the text, single ones here, while the added
    // attribute gets double ones. In a processing instruction the new attribute goes before the
    // "?>".
    pi.SetAttribute(u"mode", u"y&z");
    pi.SetAttribute(u"extra", u"1");
    pi.FindNextElement();
    pi.SetAttribute(u"k", u"2");
    EXPECT_EQ(Text(pi), u"<?app mode='y&amp;z' extra=\"1\"?><e k='2'>t</e>");
    ExpectConsistent(pi);
}

TEST(XmlDocument, TextIsEscapedAndCDataFallsBack) {
    VXmlDocument doc(u"<r><a>old<b/>more</a><c/></r>");
    doc.FindNextElement();
    doc.FindChildElement(u"a");
    // Replaces the whole content of the child element, so both texts and the b element between
    // them go away.
    doc.SetChildText(u"1 < 2 & \"q\"");
    EXPECT_EQ(Text(doc), u"<r><a>1 &lt; 2 &amp; &quot;q&quot;</a><c/></r>");
    EXPECT_EQ(Str(doc.GetChildText()), u"1 < 2 & \"q\"");
    // CDATA is only a wish here: the text contains "]]>", which would end the section early, so it
    // is written as escaped text instead. AddNode given such a text raises error 805, as the
    // misuse test shows.
    doc.SetChildText(u"x]]>y", true);
    EXPECT_EQ(Text(doc), u"<r><a>x]]&gt;y</a><c/></r>");
    doc.SetChildText(u"<raw>", true);
    EXPECT_EQ(Text(doc), u"<r><a><![CDATA[<raw>]]></a><c/></r>");
    EXPECT_EQ(Str(doc.GetChildText()), u"<raw>");
    // An empty text removes the content but keeps the start and end tags; the element does not
    // turn back into "<a/>".
    doc.SetChildText(u"");
    EXPECT_EQ(Text(doc), u"<r><a></a><c/></r>");
    ExpectConsistent(doc);
    doc.FindChildElement(u"c");
    doc.SetChildText(u"new");
    EXPECT_EQ(Text(doc), u"<r><a></a><c>new</c></r>");
    ExpectConsistent(doc);

    // Rewriting text, CDATA and comment nodes themselves.
    VXmlDocument nodes(u"<r>t<![CDATA[c]]><!--m--></r>");
    nodes.FindNextElement();
    nodes.EnterElement();
    nodes.FindNext(XML_NODE_TEXT);
    // The flag changes the kind of node and not only its text: with it a text node becomes CDATA,
    // and without it the CDATA node below becomes text.
    nodes.SetText(u"as cdata", true);
    EXPECT_EQ(nodes.GetNodeType(), XML_NODE_CDATA);
    nodes.FindNext(XML_NODE_CDATA);
    nodes.SetText(u"a&b");
    EXPECT_EQ(nodes.GetNodeType(), XML_NODE_TEXT);
    nodes.FindNext(XML_NODE_COMMENT);
    nodes.SetText(u" note ");
    EXPECT_EQ(Text(nodes), u"<r><![CDATA[as cdata]]>a&amp;b<!-- note --></r>");
    ExpectConsistent(nodes);
}

// Character references name characters by number; only those of XML characters are read as
// such, and anything else written with "&#" stays as it is.
TEST(XmlDocument, ReadsCharacterReferences) {
    // References are decoded once, so "&amp;#233;" reads as "&#233;" and not as a letter. 1114112
    // is one past the last code point, 0x10FFFF. A capital X, missing digits or a missing
    // semicolon leave the characters as written.
    const struct {
        const char16_t* written;
        std::u16string read;
    } cases[] = {
        {u"Ren&#233;e", u"Ren\u00e9e"},
        {u"Ren&#xE9;e &#xe9;", u"Ren\u00e9e \u00e9"},
        {u"&#x1F600;&#128512;", u"\U0001F600\U0001F600"},
        {u"&#x10FFFF;&#9;", u"\U0010FFFF\t"},
        {u"&amp;#233; &lt;&#60;", u"&#233; <<"},
        {u"&#11;&#xFFFE;&#xD800;&#1114112;", u"&#11;&#xFFFE;&#xD800;&#1114112;"},
        {u"&#;&#x;&#xZZ;&#X41;&#65", u"&#;&#x;&#xZZ;&#X41;&#65"},
    };
    for (const auto& c : cases) {
        // The same characters go into an attribute and into the element's content, so both ways of
        // reading must decode alike.
        VXmlDocument doc(
            (u"<r a=\"" + std::u16string(c.written) + u"\">" + c.written + u"</r>").c_str());
        doc.FindNextElement();
        EXPECT_EQ(Str(doc.GetText()), c.read) << WideToUtf8(String(c.written)).GetText();
        EXPECT_EQ(Str(doc.GetAttribute(u"a")), c.read) << WideToUtf8(String(c.written)).GetText();
    }
}

TEST(XmlDocument, KnowsTheCharactersXmlAllows) {
    // A malformed reference such as "&#;" names no character and passes as plain text, while a
    // well-formed one to a forbidden character fails. Surrogates pass only as a pair. The number
    // in the last row does not fit in 32 bits and must still be refused.
    const struct {
        std::u16string text;
        bool allowed;
    } cases[] = {
        {u"plain \t\r\n text", true},
        {u"\u00e9\U0001F600\uFFFD\uE000", true},
        {u"&#233;&#x1F600;&#9;&amp;&#;&#xZZ;", true},
        {u"a\u000Bb", false},
        {u"a\u001Bb", false},
        {u"a\u0001b", false},
        {u"a\uFFFEb", false},
        {u"a\uFFFF", false},
        {std::u16string{u'a', char16_t(0xD800), u'b'}, false},
        {std::u16string{u'a', char16_t(0xDC00)}, false},
        {u"&#11;", false},
        {u"&#x1b;", false},
        {u"&#xFFFE;", false},
        {u"&#xD800;", false},
        {u"&#1114112;", false},
        {u"&#99999999999999;", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VXmlDocument::HoldsOnlyXmlCharacters(String(c.text.c_str())), c.allowed)
            << WideToUtf8(String(c.text.c_str())).GetText();
}

TEST(XmlDocument, BuildsADocumentFromNothing) {
    VXmlDocument doc;
    doc.AddNode(XML_NODE_PI, u"xml version=\"1.0\"");
    // Each add moves the cursor to the new node, so the attribute set next lands on Answer and
    // EnterElement goes into it.
    doc.AddElement(u"Answer");
    doc.SetAttribute(u"status", u"ok");
    doc.EnterElement();
    EXPECT_EQ(doc.GetDepth(), 1);
    doc.AddElement(u"Name", u"A & B");
    doc.AddElement(u"Empty");
    // Goes before Empty and takes the cursor, so the comment added next follows First and also
    // ends up before Empty.
    doc.InsertElementBefore(u"First");
    doc.AddNode(XML_NODE_COMMENT, u"c");
    EXPECT_EQ(doc.AddNode(XML_NODE_TEXT, u""), 0); // adds nothing
    EXPECT_EQ(doc.GetNodeType(), XML_NODE_COMMENT);
    doc.LeaveElement();
    doc.AddChildElement(u"Last", u"z");
    // Goes before Last, the child just added. The element added after this is a sibling of Answer,
    // because the cursor itself has stayed on Answer.
    doc.InsertChildElementBefore(u"BeforeLast");
    doc.AddElement(u"Second");
    // The new child follows K, which LeaveElement left on the comment.
    EXPECT_EQ(Text(doc), u"<?xml version=\"1.0\"?><Answer status=\"ok\"><Name>A &amp; B</Name>"
                         u"<First/><!--c--><BeforeLast/><Last>z</Last><Empty/></Answer><Second/>");
    ExpectConsistent(doc);
}

TEST(XmlDocument, ChildOfAnEmptyElementGetsAnEndTag) {
    VXmlDocument doc(u"<r>\n  <a x=\"1\" />\n  <b/>\n</r>");
    doc.FindNextElement();
    ASSERT_TRUE(doc.FindChildElement(u"a"));
    doc.EnterElement(); // into r: C = a
    // The tag has to be opened first: the slash goes, the blank before it stays, and an end tag is
    // written after the new child.
    doc.AddChildElement(u"c", u"t");
    EXPECT_EQ(Text(doc), u"<r>\n  <a x=\"1\" ><c>t</c></a>\n  <b/>\n</r>");
    EXPECT_EQ(Str(doc.GetChildText()), u"t");
    doc.InsertChildNodeBefore(XML_NODE_TEXT, u"lead");
    // GetText on an element reads its leading text, so it finds the new node only if that was put
    // before c.
    EXPECT_EQ(Str(doc.GetText()), u"lead");
    ExpectConsistent(doc);
    ASSERT_TRUE(doc.FindNextElement(u"b"));
    // Setting the text of an empty element likewise turns "<b/>" into a start and an end tag
    // around the text.
    doc.SetText(u"bt");
    EXPECT_EQ(Text(doc), u"<r>\n  <a x=\"1\" >lead<c>t</c></a>\n  <b>bt</b>\n</r>");
    ExpectConsistent(doc);
}

TEST(XmlDocument, InsertsKeepTheLayoutAndTheOrder) {
    VXmlDocument doc(u"<r>\n  <a/>\n  <c/>\n</r>");
    doc.FindNextElement();
    doc.EnterElement();
    doc.FindNextElement(u"a");
    doc.AddElement(u"b"); // goes past the white space after a
    EXPECT_EQ(Text(doc), u"<r>\n  <a/>\n  <b/><c/>\n</r>");
    doc.FindNextElement(u"c");
    // The line break after c is passed too, so d ends up directly before the end tag of r.
    doc.AddElement(u"d");
    EXPECT_EQ(Text(doc), u"<r>\n  <a/>\n  <b/><c/>\n<d/></r>");
    // Puts the cursor before the first child while staying inside r. An insert from there goes
    // behind the leading white space, so the indentation comes before the new element.
    doc.ResetCurrent();
    doc.InsertElementBefore(u"first");
    EXPECT_EQ(Text(doc), u"<r>\n  <first/><a/>\n  <b/><c/>\n<d/></r>");
    ExpectConsistent(doc);
    // The siblings are walked in text order.
    doc.ResetCurrent();
    std::u16string names;
    while (doc.FindNextElement())
        names += Str(doc.GetName()) + u",";
    EXPECT_EQ(names, u"first,a,b,c,d,");
}

TEST(XmlDocument, RemovesNodesWithTheirWhiteSpace) {
    VXmlDocument doc(u"<r>\n  <a><x/><y/></a>\n  <b k='1'/>\n  <c/>\n</r>");
    doc.FindNextElement();
    doc.EnterElement();
    ASSERT_TRUE(doc.FindNextElement(u"b"));
    // The white space after the node is removed with it and the white space before it stays, so
    // the next element keeps its indentation.
    doc.RemoveCurrent();
    EXPECT_EQ(Text(doc), u"<r>\n  <a><x/><y/></a>\n  <c/>\n</r>");
    EXPECT_EQ(doc.GetNodeType(), XML_NODE_WHITESPACE); // the previous sibling
    ASSERT_TRUE(doc.FindNextElement());
    EXPECT_EQ(Str(doc.GetName()), u"c");
    // Here the two differ: the line break after c goes and the indentation before it stays, which
    // leaves "\n  " in front of the end tag.
    doc.RemoveCurrent();
    EXPECT_EQ(Text(doc), u"<r>\n  <a><x/><y/></a>\n  </r>");
    ExpectConsistent(doc);

    doc.ResetCurrent();
    doc.FindNextElement(u"a");
    doc.FindChildElement(u"y");
    doc.RemoveChild();
    EXPECT_EQ(Str(doc.GetChildName()), u"x"); // K is the previous sibling
    // This was the only child left, so no child is selected afterwards and the next RemoveChild
    // raises an error.
    doc.RemoveChild();
    EXPECT_EQ(Text(doc), u"<r>\n  <a></a>\n  </r>");
    EXPECT_EQ(CodeOf([&] { doc.RemoveChild(); }), XML_ERROR_INVALID_NODE);
    ExpectConsistent(doc);

    // A bookmark to a removed node no longer reaches it.
    doc.ResetCurrent();
    doc.FindNextElement(u"a");
    doc.SetBookmark(u"a");
    doc.RemoveCurrent();
    // Going to the bookmark still succeeds, since the name is known. The error comes only when the
    // node is used, and none of the three failing calls may change the text.
    EXPECT_TRUE(doc.GotoBookmark(u"A"));
    EXPECT_EQ(CodeOf([&] { doc.GetName(); }), XML_ERROR_INVALID_NODE);
    EXPECT_EQ(CodeOf([&] { doc.SetText(u"x"); }), XML_ERROR_INVALID_NODE);
    EXPECT_EQ(CodeOf([&] { doc.AddElement(u"x"); }), XML_ERROR_INVALID_NODE);
    EXPECT_EQ(Text(doc), u"<r>\n  </r>");
}

TEST(XmlDocument, InsertsDocuments) {
    VXmlDocument fragment(u"<!--p--><x a='1'><y/></x>tail");
    VXmlDocument doc(u"<r><a/><b/></r>");
    doc.FindNextElement();
    doc.FindChildElement(u"a");
    EXPECT_GT(doc.AddChildDocument(fragment), 0);
    // The first node at the top level must still be r: the fragment belongs among its children and
    // not beside it.
    EXPECT_EQ(doc.GetNode(doc.GetNode(0).firstChild).type, XML_NODE_ELEMENT);
    EXPECT_EQ(Str(doc.GetChildText()), u"p"); // the first inserted node is K
    doc.EnterElement();
    doc.ResetCurrent();
    // With the cursor before the first child, the fragment goes in front of a. The earlier copy
    // was added behind a, so the two surround it.
    doc.InsertDocumentBefore(fragment);
    doc.FindNextElement(u"b");
    doc.AddChildDocument(fragment); // into an empty-element tag
    EXPECT_EQ(Text(doc), u"<r><!--p--><x a='1'><y/></x>tail<a/><!--p--><x a='1'><y/></x>tail"
                         u"<b><!--p--><x a='1'><y/></x>tail</b></r>");
    ExpectConsistent(doc);

    // Appending does not move the cursor; a document without nodes inserts nothing.
    doc.Reset();
    const int appended = doc.AppendText(u"<z/>");
    // The result is the number of the new record, which is the last one when a single node is
    // appended. 0 means that nothing was added, as in the next two checks.
    EXPECT_EQ(appended, doc.GetNodeCount() - 1);
    EXPECT_EQ(doc.AppendText(u"  "), 0);
    EXPECT_EQ(doc.AppendDocument(VXmlDocument()), 0);
    EXPECT_EQ(CodeOf([&] { doc.GetNodeType(); }), XML_ERROR_INVALID_NODE);

    // A document inserted into itself.
    VXmlDocument self(u"<a><b/></a>");
    self.FindNextElement();
    // Source and target are the same object, so what is copied must be the content from before the
    // insert. The result is exactly two a elements.
    self.AddDocument(self);
    EXPECT_EQ(Text(self), u"<a><b/></a><a><b/></a>");
    ExpectConsistent(self);
}

TEST(XmlDocument, CopiesAndAssigns) {
    VXmlDocument doc(u"<r><a k='v'>t</a></r>");
    doc.FindNextElement();
    doc.FindChildElement();
    VXmlDocument copy;
    doc.CopyChild(copy);
    EXPECT_EQ(Text(copy), u"<a k='v'>t</a>");
    // Replaces what the previous copy left there. The current node is r, the whole document, so
    // the two texts are equal.
    doc.CopyCurrent(copy);
    EXPECT_EQ(Text(copy), Text(doc));
    VXmlDocument assigned(doc);
    EXPECT_EQ(Str(assigned.GetChildName()), u"a"); // the cursor comes along
    // Changing the copy must not show in the original, whose text is compared next.
    assigned.SetChildText(u"changed");
    EXPECT_EQ(Text(doc), u"<r><a k='v'>t</a></r>");
    doc.Clear();
    EXPECT_TRUE(doc.GetXmlText().IsEmpty());
    EXPECT_EQ(doc.GetNodeCount(), 1);
}

TEST(XmlDocument, MisuseRaisesItsCodeAndChangesNothing) {
    struct Case {
        const char* what;
        // A row may first move the cursor to the kind of node it misuses. The codes are written as
        // numbers, so giving a constant another value makes its rows fail.
        std::function<void(VXmlDocument&)> call;
        uint16_t code;
        const char16_t* message;
    };
    const char16_t* invalidNode = u"The specified node is invalid";
    const char16_t* invalidType = u"The specified node type is invalid";
    const char16_t* invalidText = u"The specified text is invalid for the node type";
    // Each starts on a document whose cursor is at the top, before any node.
    const Case cases[] = {
        {"GetName before a node", [](VXmlDocument& d) { d.GetName(); }, 801, invalidNode},
        {"GetText of nothing", [](VXmlDocument& d) { d.GetText(); }, 801, invalidNode},
        {"GetNodeType", [](VXmlDocument& d) { d.GetNodeType(); }, 801, invalidNode},
        {"GetRange",
         [](VXmlDocument& d) {
             int a, b;
             d.GetRange(a, b);
         },
         801, invalidNode},
        {"EnterElement", [](VXmlDocument& d) { d.EnterElement(); }, 801, invalidNode},
        {"AddChildElement", [](VXmlDocument& d) { d.AddChildElement(u"x"); }, 801, invalidNode},
        {"RemoveCurrent", [](VXmlDocument& d) { d.RemoveCurrent(); }, 801, invalidNode},
        {"SetAttribute", [](VXmlDocument& d) { d.SetAttribute(u"a", u"b"); }, 801, invalidNode},
        {"CopyCurrent",
         [](VXmlDocument& d) {
             VXmlDocument o;
             d.CopyCurrent(o);
         },
         801, invalidNode},
        {"GetName of a text",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_TEXT);
             d.GetName();
         },
         801, invalidNode},
        {"EnterElement on a text",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_TEXT);
             d.EnterElement();
         },
         801, invalidNode},
        {"GetText of a processing instruction",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_PI);
             d.GetText();
         },
         801, invalidNode},
        {"SetText of a processing instruction",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_PI);
             d.SetText(u"x");
         },
         801, invalidNode},
        {"attribute of a comment",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_COMMENT);
             d.SetAttribute(u"a", u"b");
         },
         801, invalidNode},
        {"child of a comment",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_COMMENT);
             d.AddChildElement(u"a");
         },
         801, invalidNode},
        {"LeaveElement at the top", [](VXmlDocument& d) { d.LeaveElement(); }, 803,
         u"The specified node has no parent"},
        {"CDATA with its end", [](VXmlDocument& d) { d.AddNode(XML_NODE_CDATA, u"a]]>b"); }, 805,
         u"CDATA cannot contain ']]>'"},
        {"white-space node", [](VXmlDocument& d) { d.AddNode(XML_NODE_WHITESPACE, u" "); }, 806,
         invalidType},
        {"unknown node type", [](VXmlDocument& d) { d.AddNode(3, u"x"); }, 806, invalidType},
        {"FindNext without types", [](VXmlDocument& d) { d.FindNext(0); }, 806, invalidType},
        {"element without a name", [](VXmlDocument& d) { d.AddElement(u""); }, 807, invalidText},
        {"empty text node text",
         [](VXmlDocument& d) {
             // A text node may not become empty, whereas an element accepts an empty text and just
             // loses its content.
             d.FindNext(XML_NODE_TEXT);
             d.SetText(u"");
         },
         807, invalidText},
        {"empty comment",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_COMMENT);
             // A null text is refused like an empty one.
             d.SetText(nullptr);
         },
         807, invalidText},
        {"text of white space",
         [](VXmlDocument& d) {
             d.FindNext(XML_NODE_WHITESPACE);
             d.SetText(u"x");
         },
         807, invalidText},
    };
    // Holds one node of each kind the rows look for. There is no white space at either end, so
    // nothing is trimmed and the stored text can be compared with this one directly.
    const char16_t* text = u"<?pi a='1'?>t<!--c--> <e/>";
    for (const Case& c : cases) {
        VXmlDocument doc(text);
        std::u16string message;
        EXPECT_EQ(CodeOf([&] { c.call(doc); }, &message), c.code) << c.what;
        EXPECT_EQ(message, c.message) << c.what;
        EXPECT_EQ(Text(doc), text) << c.what;
    }
}

TEST(XmlDocument, DepthAndLengthLimits) {
    // Far deeper than any stack would allow if each level were a call.
    std::u16string deep;
    // The elements are not closed either, but the nesting limit must be reported first, long
    // before the end of the text is reached.
    for (int i = 0; i < 200000; ++i)
        deep += u"<a>";
    VXmlDocument doc;
    std::u16string message;
    EXPECT_EQ(CodeOf([&] { doc.Load(deep.c_str()); }, &message), XML_ERROR_PARSE);
    EXPECT_EQ(message, u"Elements are nested deeper than 256 levels");
    EXPECT_EQ(doc.GetNodeCount(), 1);

    // The leaf adds a level of its own: nested(3) is four levels deep and just fits a limit of 4,
    // while nested(4) has five.
    auto nested = [](int levels) {
        std::u16string open;
        std::u16string close;
        for (int i = 0; i < levels; ++i) {
            open += u"<e>";
            close += u"</e>";
        }
        return open + u"<leaf/>" + close;
    };
    doc.SetLimits(4, 0);
    EXPECT_EQ(CodeOf([&] { doc.Load(nested(3).c_str()); }), 0);
    EXPECT_EQ(CodeOf([&] { doc.Load(nested(4).c_str()); }, &message), XML_ERROR_PARSE);
    EXPECT_EQ(message, u"Elements are nested deeper than 4 levels");
    // Parsing into a temporary keeps this document's limits.
    EXPECT_EQ(CodeOf([&] { doc.AppendText(nested(4).c_str()); }), XML_ERROR_PARSE);

    doc.SetLimits(0, 10);
    // The length is measured after trimming: this text has 13 characters as given and 9 without
    // the blanks. The next one has 11 and is refused.
    EXPECT_EQ(CodeOf([&] { doc.Load(u"  <a>12</a>  "); }), 0); // trimmed to 10
    EXPECT_EQ(CodeOf([&] { doc.Load(u"<a>1234</a>"); }, &message), XML_ERROR_PARSE);
    EXPECT_EQ(message, u"The document is longer than 10 characters");
    // A text that is too long is not kept, unlike one that fails to parse.
    EXPECT_TRUE(doc.GetXmlText().IsEmpty());

    // The defaults are shared by all documents and read when one is created. They have to be put
    // back below, or documents in later tests would be limited to two levels. A 0 selects the
    // built-in value.
    VXmlDocument::SetDefaultLimits(2, 0);
    VXmlDocument limited;
    EXPECT_EQ(limited.GetMaxDepth(), 2u);
    EXPECT_EQ(limited.GetMaxLength(), VXmlDocument::builtInMaxLength);
    VXmlDocument::SetDefaultLimits(0, 0);
    EXPECT_EQ(VXmlDocument::GetDefaultMaxDepth(), VXmlDocument::builtInMaxDepth);
}

TEST(XmlDocument, RandomEditsKeepTextAndRecordsInStep) {
    // A fixed pseudo-random walk of edits; after each one the document must read the same as
    // its own text parsed afresh.
    VXmlDocument doc(u"<r>\n  <a x='1'>t</a>\n  <b/>\n  <!--c-->\n</r>");
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t n) {
        // Unsigned arithmetic wraps at 32 bits, so the sequence is the same everywhere. The upper
        // half is used because the low bits of such a generator repeat quickly. The first draw is
        // 54236, so next(3) starts with 2. The argument must not be 0.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    int succeeded = 0;
    for (int step = 0; step < 400; ++step) {
        // A random cursor position among the nodes that exist.
        doc.Reset();
        // Up to two steps, each going to the next element and entering it half of the time, so the
        // edits reach nested elements as well as the top level.
        for (uint32_t d = next(3); d > 0 && doc.FindNextElement(); --d) {
            if (next(2))
                doc.EnterElement();
        }
        // A search that finds nothing leaves the cursor in place, so running out of siblings does
        // no harm.
        for (uint32_t n = next(3); n > 0; --n)
            doc.FindNext(0x7F);
        if (next(2))
            doc.FindChildElement();
        try {
            switch (next(12)) {
            case 0:
                doc.AddElement(u"n", next(2) ? u"v&" : nullptr);
                break;
            case 1:
                doc.InsertElementBefore(u"m");
                break;
            case 2:
                doc.AddChildElement(u"k", u"<t>");
                break;
            case 3:
                doc.InsertChildNodeBefore(XML_NODE_COMMENT, u"x");
                break;
            case 4:
                doc.SetAttribute(next(2) ? u"x" : u"y", u"\"q\"");
                break;
            case 5:
                doc.RemoveAttribute(u"x");
                break;
            case 6:
                doc.SetText(next(2) ? u"s" : u"", next(2) == 1);
                break;
            case 7:
                // Each such insert brings four nodes, the space between d and f included. The
                // bound keeps the document small, as it is parsed again after every step.
                if (doc.GetNodeCount() < 200)
                    doc.AddDocument(VXmlDocument(u"<d><e/></d> <f/>"));
                break;
            case 8:
                doc.RemoveCurrent();
                break;
            case 9:
                doc.RemoveChild();
                break;
            case 10:
                doc.SetChildText(u"c", true);
                break;
            default:
                doc.AddChildNode(XML_NODE_TEXT, u"a<b");
                break;
            }
            // Reached only when the edit raised nothing. A RemoveAttribute that found no attribute
            // counts as well.
            ++succeeded;
        } catch (const VXMLException&) {
            // Misuse at a random position is expected now and then.
        }
        // Runs after a refused edit too, so a call that raises an error must also leave text and
        // records in step.
        ExpectConsistent(doc);
        // Stops at the first bad step: later ones would work on a damaged document and hide the
        // edit that caused it. The seed is fixed, so the reported step can be reached again.
        if (::testing::Test::HasFailure()) {
            ADD_FAILURE() << "after step " << step;
            return;
        }
    }
    EXPECT_GT(succeeded, 200); // the walk mostly edits, rather than failing
}
