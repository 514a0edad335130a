/*
 * Keeps an XML document as one text plus a list of records that hold offsets into it, linked by
 * index into a tree. Load trims and stores the text, Parse fills the records in one pass, and
 * reads decode slices of the text on demand. Edits go through Splice, which changes the text and
 * moves the offsets behind the change; the editing methods then link, clear or overwrite records.
 * Index 0 is the document itself and also means "none" in links and in the cursor, which consists
 * of a parent, a current and a child index.
 */
#include "base/VXmlDocument.h"

#include "base/AsciiText.h"
#include "base/TextEncoding.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

namespace Ascii = Vantrel::Ascii;

// Read by the constructor, so a later SetDefaultLimits does not reach documents that already
// exist.
std::atomic<unsigned int> defaultMaxDepth{VXmlDocument::builtInMaxDepth};
std::atomic<unsigned int> defaultMaxLength{VXmlDocument::builtInMaxLength};

const char16_t* const invalidNode = u"The specified node is invalid";
const char16_t* const invalidType = u"The specified node type is invalid";
const char16_t* const invalidText = u"The specified text is invalid for the node type";

// These characters end an unquoted token and can be tokens of their own. Quotes and square
// brackets are not among them: a quote counts only where a token begins, so a"b is one token, and
// "[" stays inside the token it is written in.
bool IsDelimiter(char16_t c) {
    switch (c) {
    case u' ':
    case u'\t':
    case u'\n':
    case u'\r':
    case u'<':
    case u'>':
    case u'=':
    case u'\\':
    case u'/':
    case u'?':
    case u'!':
        return true;
    default:
        return false;
    }
}

// A name token matches a searched name that equals it ignoring case and ends there or goes on
// with a blank, "=", "/" or "[" (so "item[2]" finds the elements named item).
bool NameMatches(String::View token, const char16_t* wanted) {
    // The test for 0 comes first, so a searched name shorter than the token ends the comparison
    // before anything past its terminator is read.
    for (size_t i = 0; i < token.size(); ++i)
        if (wanted[i] == 0 || Ascii::ToLower(wanted[i]) != Ascii::ToLower(token[i]))
            return false;
    // The whole token has matched, so this is at most the terminator. For the token item, the
    // searched "item[2]" has "[" here and matches; "items" has "s" and does not.
    const char16_t next = wanted[token.size()];
    return next == 0 || next == u' ' || next == u'=' || next == u'/' || next == u'[';
}

// A token of a tag. A quoted token's range excludes its quotes; an unclosed one runs to the
// limit. `single` is the character of a one-character delimiter token, else 0.
struct Token {
    unsigned int start = 0;
    unsigned int end = 0;
    // Where the next ReadToken goes on: past the closing quote of a closed quoted token, otherwise
    // equal to end.
    unsigned int next = 0;
    bool quoted = false;
    bool closed = true;
    char16_t single = 0;
};

// Skips white space, then reads one token below limit. From id="a>b"> the calls give id, "=", the
// quoted a>b and ">", which keeps a ">" in a value apart from the one that ends the tag. When only
// white space is left, the answer is false and t keeps the token read before.
bool ReadToken(const char16_t* s, unsigned int limit, unsigned int pos, Token& t) {
    while (pos < limit && Ascii::IsWhiteSpace(s[pos]))
        ++pos;
    if (pos >= limit)
        return false;
    // Callers pass t.next as the position and t itself as the result; pos is a copy, so this reset
    // does not disturb it.
    t = Token{};
    const char16_t c = s[pos];
    if (c == u'"' || c == u'\'') {
        unsigned int q = pos + 1;
        while (q < limit && s[q] != c)
            ++q;
        t.start = pos + 1;
        t.end = q;
        t.quoted = true;
        t.closed = q < limit;
        // After an unclosed quote the next call starts at limit and finds nothing, so loops over
        // the tokens end.
        t.next = t.closed ? q + 1 : limit;
        return true;
    }
    if (IsDelimiter(c)) {
        t.start = pos;
        t.end = t.next = pos + 1;
        t.single = c;
        return true;
    }
    unsigned int q = pos;
    while (q < limit && !IsDelimiter(s[q]))
        ++q;
    t.start = pos;
    t.end = t.next = q;
    return true;
}

// Position of the marker at or after from, or npos.
constexpr unsigned int npos = 0xFFFFFFFFu;
unsigned int FindMarker(const char16_t* s, unsigned int length, unsigned int from,
                        String::View marker) {
    for (unsigned int p = from; p + marker.size() <= length; ++p)
        if (String::View(s + p, marker.size()) == marker)
            return p;
    return npos;
}

// Node is a leaf that Parse records at once from its last character. For Element and EndTag, Parse
// reads the tag itself, token by token. Invalid makes it throw.
enum class Seen { Node, Element, EndTag, Invalid };

// What starts at p: a non-element node (its type and last character), an element, an end tag,
// or nothing that is recognised.
Seen Recognise(const char16_t* s, unsigned int length, unsigned int p, int& type,
               unsigned int& last) {
    if (s[p] != u'<') {
        // The run goes up to the next "<" or the end of the text. One character that is not blank
        // makes all of it text, so " a " is a single text node, blanks included.
        unsigned int q = p;
        bool blank = true;
        while (q < length && s[q] != u'<') {
            blank = blank && Ascii::IsWhiteSpace(s[q]);
            ++q;
        }
        type = blank ? XML_NODE_WHITESPACE : XML_NODE_TEXT;
        last = q - 1;
        return Seen::Node;
    }
    if (p + 1 >= length)
        return Seen::Invalid;
    const char16_t c = s[p + 1];
    unsigned int marker;
    if (c == u'?') {
        // The search starts past "<?", so the question mark that opens the instruction cannot also
        // close it: "<?>" is not complete.
        marker = FindMarker(s, length, p + 2, u"?>");
        type = XML_NODE_PI;
        // For "<?a?>" at 0 the marker is at 3 and last is 4. When the marker is npos the sum
        // wraps, but the answer is then Invalid and Parse does not use last.
        last = marker + 1;
        return marker == npos ? Seen::Invalid : Seen::Node;
    }
    if (c == u'!') {
        if (p + 2 < length && s[p + 2] == u'[') {
            marker = FindMarker(s, length, p + 3, u"]]>");
            type = XML_NODE_CDATA;
            last = marker + 2;
            return marker == npos ? Seen::Invalid : Seen::Node;
        }
        if (p + 2 < length && s[p + 2] == u'-') {
            marker = FindMarker(s, length, p, u"-->");
            type = XML_NODE_COMMENT;
            last = marker + 2;
            return marker == npos ? Seen::Invalid : Seen::Node;
        }
        // A document type declaration: up to an unquoted ">" outside square brackets.
        unsigned int depth = 0;
        Token t;
        for (unsigned int pos = p + 2; ReadToken(s, length, pos, t); pos = t.next) {
            if (t.quoted) {
                if (!t.closed)
                    return Seen::Invalid;
                continue;
            }
            if (t.single == u'>' && depth == 0) {
                type = XML_NODE_DOCTYPE;
                last = t.start;
                return Seen::Node;
            }
            // Brackets are not delimiters, so they are counted character by character inside the
            // token. In <!DOCTYPE a [<!ENTITY b "c">]> the first ">" is met at depth 1 and passed
            // over; "]" brings the depth back to 0 and the last ">" ends the node.
            for (unsigned int i = t.start; i < t.end; ++i) {
                if (s[i] == u'[')
                    ++depth;
                else if (s[i] == u']' && depth > 0)
                    --depth;
            }
        }
        return Seen::Invalid;
    }
    if (c == u'/')
        return Seen::EndTag;
    // The shortest element, such as "<a>", has a character after the "<" and its first name
    // character.
    if (p + 2 >= length)
        return Seen::Invalid;
    return Seen::Element;
}

// end is exclusive. An empty or reversed range gives an empty string, which covers nodes without
// text: in an empty CDATA section at 0 the text starts at 9 and ends, exclusive, at 9.
String Sub(const String& text, unsigned int start, unsigned int end) {
    if (start >= end)
        return String();
    return Vantrel::StringFromChars(end - start, text.GetText() + start);
}

// Takes a whole character, not a UTF-16 unit: the range 0xD800 to 0xDFFF is refused, so callers
// must join a surrogate pair before they ask.
bool IsXmlCharacter(uint32_t c) {
    if (c < 0x20)
        return c == 0x09 || c == 0x0A || c == 0x0D;
    return (c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

// The character of the reference "&#...;" at p (decimal, or hexadecimal after "x"), and its
// length; 0 when there is none or it names no XML character.
size_t MatchCharacterReference(const char16_t* p, size_t n, uint32_t& value) {
    // The shortest reference, such as "&#9;", has four characters, so p[2] can be read below.
    if (n < 4 || p[0] != u'&' || p[1] != u'#')
        return 0;
    size_t i = 2;
    const bool hex = p[i] == u'x';
    if (hex)
        ++i;
    const size_t digits = i;
    uint32_t v = 0;
    for (; i < n && p[i] != u';'; ++i) {
        int d;
        if (p[i] >= u'0' && p[i] <= u'9')
            d = p[i] - u'0';
        else if (hex && Ascii::IsHexDigit(p[i]))
            d = 10 + (Ascii::ToLower(p[i]) - u'a');
        else
            return 0;
        v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        // Tested after each digit, so v stays below 0x1100000 and cannot wrap, however many digits
        // follow.
        if (v > 0x10FFFF)
            return 0;
    }
    if (i == digits || i >= n || !IsXmlCharacter(v))
        return 0;
    // value is written only on success. "&#x41;" gives 0x41 and the length 6, with the ";"
    // counted.
    value = v;
    return i + 1;
}

// Entities decoded: the five named ones, and character references to XML characters. Any
// other "&" stays as it is written.
String DecodeXmlText(const String& raw) {
    const char16_t* p = raw.GetText();
    const size_t n = raw.GetLength();
    unsigned int position;
    // Without "&#" the general decoder takes the whole text. Otherwise the character references
    // are decoded here, and the stretches between them go through that decoder one by one.
    if (!raw.Find(u"&#", position))
        return Vantrel::DecodeTextW(raw, Vantrel::TextKind::Xml);
    String out;
    size_t from = 0;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = 0;
        const size_t length = p[i] == u'&' ? MatchCharacterReference(p + i, n - i, c) : 0;
        if (length == 0)
            continue;
        // The stretch before the reference is decoded on its own, and the character is appended
        // afterwards as it is. A "&" that comes from a reference is therefore not decoded a second
        // time: "&#38;lt;" gives "&lt;", not "<".
        out += Vantrel::DecodeTextW(
            Sub(raw, static_cast<unsigned int>(from), static_cast<unsigned int>(i)),
            Vantrel::TextKind::Xml);
        // Above 0xFFFF a character takes two UTF-16 units: 0x1F600 less 0x10000 is 0xF600, which
        // gives 0xD83D and 0xDE00.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        // Leaves i on the ";", so that the loop's own step reaches the character behind the
        // reference, where the next stretch begins.
        i += length - 1;
        from = i + 1;
    }
    out += Vantrel::DecodeTextW(
        Sub(raw, static_cast<unsigned int>(from), static_cast<unsigned int>(n)),
        Vantrel::TextKind::Xml);
    return out;
}

bool HasCDataEnd(const String& text) {
    unsigned int position;
    return text.Find(u"]]>", position);
}

// The text of a new node of the type: 806 for a type that cannot be inserted, 807 for an
// empty element name, 805 for "]]>" in a CDATA section.
String BuildNodeText(int type, const char16_t* text) {
    const String value(text);
    switch (type) {
    case XML_NODE_ELEMENT:
        if (value.IsEmpty())
            throw VXMLException(XML_ERROR_TEXT, invalidText);
        // A new element is always written as an empty tag. InsertFragment turns it into a start
        // and an end tag when the first content arrives.
        return u"<" + value + u"/>";
    case XML_NODE_TEXT:
        return Vantrel::EncodeTextW(value, Vantrel::TextKind::Xml);
    case XML_NODE_CDATA:
        if (HasCDataEnd(value))
            throw VXMLException(XML_ERROR_CDATA, u"CDATA cannot contain ']]>'");
        return u"<![CDATA[" + VXmlDocument::XmlCharactersOf(value) + u"]]>";
    case XML_NODE_PI:
        return u"<?" + value + u"?>";
    case XML_NODE_COMMENT:
        return u"<!--" + value + u"-->";
    case XML_NODE_DOCTYPE:
        return u"<!DOCTYPE " + value + u">";
    default:
        throw VXMLException(XML_ERROR_NODE_TYPE, invalidType);
    }
}

// A text or CDATA node for the text, as SetText writes it.
String BuildTextNode(const String& text, bool asCData, int& type) {
    // A text that holds "]]>" does not fit in one CDATA section, so it becomes escaped text even
    // when CDATA was asked for. This differs from BuildNodeText, which throws 805. The caller
    // learns from type which of the two was built.
    if (asCData && !HasCDataEnd(text)) {
        type = XML_NODE_CDATA;
        return u"<![CDATA[" + VXmlDocument::XmlCharactersOf(text) + u"]]>";
    }
    type = XML_NODE_TEXT;
    return Vantrel::EncodeTextW(text, Vantrel::TextKind::Xml);
}

// The record of a node whose text runs from start for length characters.
VXmlNode LeafRecord(unsigned int start, unsigned int length, int type, int parent) {
    // The offsets are inclusive. contentPos one below tagEnd is the mark for "no content" that
    // Splice looks for. Start 10 and length 4 give tagEnd 13, contentPos 12 and end 13.
    const int32_t last = static_cast<int32_t>(start + length) - 1;
    return VXmlNode{static_cast<int32_t>(start), last, last - 1, last, type, parent, 0, 0};
}

} // namespace

// Text and records of nodes to insert; records[i] is the fragment's node i + 1, offsets count
// from the start of the text, and parent 0 means the fragment's top level.
struct VXmlDocument::Fragment {
    String text;
    std::vector<VXmlNode> records;
    // Counted like the links, so the node is records[first - 1]; 0 means an empty fragment, for
    // which InsertFragment changes nothing.
    int first = 0;
};

// --- Limits ---

void VXmlDocument::SetDefaultLimits(unsigned int maxDepth, unsigned int maxLength) {
    // 0 selects the built-in limit; it does not mean "no limit".
    defaultMaxDepth = maxDepth ? maxDepth : builtInMaxDepth;
    defaultMaxLength = maxLength ? maxLength : builtInMaxLength;
}

unsigned int VXmlDocument::GetDefaultMaxDepth() {
    return defaultMaxDepth;
}
unsigned int VXmlDocument::GetDefaultMaxLength() {
    return defaultMaxLength;
}

String VXmlDocument::XmlCharactersOf(const String& text) {
    // Kind 11 leaves them out; with nothing to escape, the rest is the same text.
    const char16_t* p = text.GetText();
    String out;
    for (size_t i = 0; i < text.GetLength(); ++i) {
        uint32_t c = p[i];
        size_t units = 1;
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.GetLength() && p[i + 1] >= 0xDC00 &&
            p[i + 1] <= 0xDFFF) {
            // A valid pair is joined, tested as one character and copied as two units. A lone half
            // keeps its own value, fails the test and is left out.
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
            units = 2;
        }
        if (IsXmlCharacter(c))
            out += Vantrel::StringFromChars(static_cast<unsigned int>(units), p + i);
        i += units - 1;
    }
    return out;
}

// Looks at the characters and also at what the character references name. "&#1;" is refused
// although each of its characters is allowed, because it stands for the character 1; "&#;" passes,
// since it has no digits and is plain text to the reader.
bool VXmlDocument::HoldsOnlyXmlCharacters(const String& text) {
    const char16_t* p = text.GetText();
    const size_t n = text.GetLength();
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = p[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (p[i + 1] - 0xDC00u);
            ++i;
        }
        if (!IsXmlCharacter(c))
            return false;
        if (c == u'&' && i + 1 < n && p[i + 1] == u'#') {
            uint32_t named = 0;
            if (MatchCharacterReference(p + i, n - i, named) == 0) {
                // A reference that is well formed but names no XML character is refused; any
                // other "&#" is left to the reader as text.
                size_t j = i + 2 + (i + 2 < n && p[i + 2] == u'x' ? 1 : 0);
                const size_t digits = j;
                while (j < n && Ascii::IsHexDigit(p[j]))
                    ++j;
                if (j > digits && j < n && p[j] == u';')
                    return false;
            }
        }
    }
    return true;
}

// The limits are used by the next Load; the text already held is not measured again. A depth of 2
// admits <a><b/></a> and refuses an element inside b, even an empty one.
void VXmlDocument::SetLimits(unsigned int maxDepth, unsigned int maxLength) {
    m_maxDepth = maxDepth ? maxDepth : builtInMaxDepth;
    m_maxLength = maxLength ? maxLength : builtInMaxLength;
}

// --- Construction ---

VXmlDocument::VXmlDocument() : m_maxDepth(defaultMaxDepth), m_maxLength(defaultMaxLength) {
    // Record 0 stands for the document and must be the first one added: nodes then count from 1, 0
    // can mean "none" in the links, and the top-level nodes hang from its firstChild.
    m_nodes.Add(new VXmlNode{});
}

// Delegating first gives Load its record 0 and its limits. As the delegated constructor has then
// finished, the destructor still runs when Load throws.
VXmlDocument::VXmlDocument(const char16_t* text) : VXmlDocument() {
    Load(text);
}

// The copy gets the current default limits, not those of other, because Assign leaves the limits
// alone.
VXmlDocument::VXmlDocument(const VXmlDocument& other) : VXmlDocument() {
    Assign(other);
}

VXmlDocument& VXmlDocument::operator=(const VXmlDocument& other) {
    Assign(other);
    return *this;
}

VXmlDocument::~VXmlDocument() = default;

// --- Records ---

VXmlNode& VXmlDocument::Node(int index) const {
    // Makes no check of its own; for an index from outside use LiveNode. Each record is a separate
    // heap object, so the reference stays valid while m_nodes grows, and InsertFragment and
    // SetTextOf rely on that.
    return *static_cast<VXmlNode*>(m_nodes.GetAt(static_cast<unsigned int>(index)));
}

const VXmlNode& VXmlDocument::GetNode(int index) const {
    return Node(index);
}

// Type 0 marks a cleared record. Record 0 has type 0 as well, but it is the document and counts as
// live.
bool VXmlDocument::IsLive(int index) const {
    return index >= 0 && static_cast<unsigned int>(index) < m_nodes.GetCount() &&
           (index == 0 || Node(index).type != 0);
}

// 0 passes here. Callers that need a real node have to refuse it themselves.
VXmlNode& VXmlDocument::LiveNode(int index) const {
    if (!IsLive(index))
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    return Node(index);
}

// The slot stays in the list, so the indexes in links, cursor and bookmarks keep their meaning;
// this one merely stops being live.
void VXmlDocument::ClearRecord(int index) {
    Node(index) = VXmlNode{};
}

// Siblings are linked forwards only, so this walks from the parent's first child. 0 means that the
// node is the first child.
int VXmlDocument::PreviousSibling(int index) const {
    int previous = 0;
    for (int i = Node(Node(index).parent).firstChild; i != 0 && i != index; i = Node(i).nextSibling)
        previous = i;
    return previous;
}

// The view points into m_text, so it must not be used after a Splice. end is exclusive.
String::View VXmlDocument::TextView(unsigned int start, unsigned int end) const {
    return String::View(m_text.GetText() + start, end > start ? end - start : 0);
}

// The name is the first token after "<", or after "<?" in a processing instruction, so <?xml
// version="1.0"?> gives the range of xml. The range is a position in m_text with an exclusive end,
// and excludes the quotes of a quoted name.
bool VXmlDocument::NameRange(const VXmlNode& node, unsigned int& start, unsigned int& end) const {
    const char16_t* s = m_text.GetText();
    const unsigned int limit = static_cast<unsigned int>(node.tagEnd) + 1;
    Token t;
    if (!ReadToken(s, limit, static_cast<unsigned int>(node.start), t)) // "<"
        return false;
    if (node.type == XML_NODE_PI && !ReadToken(s, limit, t.next, t)) // "?"
        return false;
    if (!ReadToken(s, limit, t.next, t))
        return false;
    start = t.start;
    end = t.end;
    return true;
}

String VXmlDocument::NameOf(int index) const {
    const VXmlNode& node = LiveNode(index);
    if (index == 0 || (node.type != XML_NODE_ELEMENT && node.type != XML_NODE_PI))
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    unsigned int start = 0;
    unsigned int end = 0;
    if (!NameRange(node, start, end))
        return String();
    return String(TextView(start, end));
}

String VXmlDocument::TextOf(int index) const {
    if (index == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const VXmlNode& node = LiveNode(index);
    const unsigned int start = static_cast<unsigned int>(node.start);
    const unsigned int end = static_cast<unsigned int>(node.end);
    switch (node.type) {
    case XML_NODE_ELEMENT: {
        // Only the first child counts. <a>x<b/>y</a> gives x, while <a> <b/></a> gives an empty
        // string, because its first child is a white-space node.
        const int first = node.firstChild;
        if (first != 0 && (Node(first).type == XML_NODE_TEXT || Node(first).type == XML_NODE_CDATA))
            return TextOf(first);
        return String();
    }
    case XML_NODE_TEXT:
        return DecodeXmlText(Sub(m_text, start, end + 1));
    case XML_NODE_WHITESPACE:
        return Sub(m_text, start, end + 1);
    case XML_NODE_CDATA:
        // 9 is the length of "<![CDATA[". node.end is the last character and the end given to Sub
        // is exclusive, so end - 2 cuts off the three characters of "]]>". The text of a CDATA
        // section is not decoded.
        return Sub(m_text, start + 9, end - 2);
    case XML_NODE_COMMENT:
        return Sub(m_text, start + 4, end - 2);
    case XML_NODE_DOCTYPE:
        return DecodeXmlText(Sub(m_text, start + 10, end));
    default:
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    }
}

// --- Attributes ---

template <typename Visit>
bool VXmlDocument::ForEachAttribute(const VXmlNode& node, Visit visit,
                                    unsigned int* openQuote) const {
    // Calls visit for each run of a name, "=" and a quoted value, until visit answers true; the
    // result tells whether it did. In <a b c="1"> the lone b is passed over and c is found. An
    // unquoted ">", "/" or "?" ends the walk.
    const char16_t* s = m_text.GetText();
    const unsigned int limit = static_cast<unsigned int>(node.tagEnd) + 1;
    unsigned int nameStart = 0;
    unsigned int pos = 0;
    if (!NameRange(node, nameStart, pos))
        return false;
    if (pos < limit && (s[pos] == u'"' || s[pos] == u'\''))
        ++pos; // past the closing quote of a quoted name
    Token t;
    while (ReadToken(s, limit, pos, t)) {
        if (t.quoted) {
            if (!t.closed) {
                // A quoted token's range begins behind its quote, so one less is the quote itself.
                // SetAttributeOf needs that position.
                if (openQuote)
                    *openQuote = t.start - 1;
                return false;
            }
            pos = t.next;
            continue;
        }
        if (t.single == u'>' || t.single == u'/' || t.single == u'?')
            return false;
        Token equals;
        Token value;
        // The two tokens are read ahead without moving pos. When the run does not fit, only t is
        // passed over, and the token behind it gets its own chance to be a name.
        if (t.single != u'=' && ReadToken(s, limit, t.next, equals) && equals.single == u'=' &&
            ReadToken(s, limit, equals.next, value) && value.quoted) {
            if (!value.closed) {
                if (openQuote)
                    *openQuote = value.start - 1;
                return false;
            }
            if (visit(Attribute{t.start, t.end, value.start, value.end}))
                return true;
            pos = value.next;
            continue;
        }
        pos = t.next;
    }
    return false;
}

// Elements and processing instructions can have attributes, the latter for the likes of encoding
// in the XML declaration. 0 is refused here because LiveNode lets it through.
const VXmlNode& VXmlDocument::AttributeNode(int index) const {
    const VXmlNode& node = LiveNode(index);
    if (index == 0 || (node.type != XML_NODE_ELEMENT && node.type != XML_NODE_PI))
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    return node;
}

// found is written only on a match, and openQuote only when the walk ends at an unclosed quote, so
// a caller must preset openQuote. A null or empty name matches nothing. Names are compared by
// NameMatches, ignoring case.
bool VXmlDocument::FindAttribute(int index, const char16_t* name, Attribute& found,
                                 unsigned int* openQuote) const {
    const VXmlNode& node = AttributeNode(index);
    if (!name)
        name = u"";
    return ForEachAttribute(
        node,
        [&](const Attribute& a) {
            if (!NameMatches(TextView(a.nameStart, a.nameEnd), name))
                return false;
            found = a;
            return true;
        },
        openQuote);
}

// A missing attribute and an empty value both give an empty string; HasAttribute tells them apart.
String VXmlDocument::AttributeOf(int index, const char16_t* name) const {
    Attribute a{};
    if (!FindAttribute(index, name, a))
        return String();
    return DecodeXmlText(Sub(m_text, a.valueStart, a.valueEnd));
}

void VXmlDocument::SetAttributeOf(int index, const char16_t* name, const char16_t* value) {
    const String escaped = Vantrel::EncodeTextW(value ? value : u"", Vantrel::TextKind::Xml);
    Attribute a{};
    unsigned int openQuote = npos;
    if (FindAttribute(index, name, a, &openQuote)) {
        // Only the characters between the quotes are replaced, so the attribute keeps its place
        // and the spelling of its name.
        Splice(a.valueStart, a.valueEnd - a.valueStart, escaped);
        return;
    }
    const VXmlNode& node = Node(index);
    // A new attribute goes in front of the end of the tag, including its "/" or "?". For <a/>,
    // tagEnd is 3 and the character before it is "/", so the position is 2 and the result <a
    // b="1"/>.
    unsigned int position = static_cast<unsigned int>(node.tagEnd);
    const char16_t before = m_text[position - 1];
    if (before == u'/' || before == u'?')
        --position;
    // A quote left open in a processing instruction would swallow the new attribute's value
    // (and the new one would hide behind it); the new attribute goes before it instead.
    if (openQuote != npos)
        position = openQuote;
    Splice(position, 0, u" " + String(name) + u"=\"" + escaped + u"\"");
}

bool VXmlDocument::RemoveAttributeOf(int index, const char16_t* name) {
    Attribute a{};
    if (!FindAttribute(index, name, a))
        return false;
    unsigned int start = a.nameStart;
    // The white space in front goes too, or each removal would leave a gap: <a b="1" c="2">
    // without b becomes <a c="2">. valueEnd is the closing quote, hence the 1 added below.
    while (start > 0 && Ascii::IsWhiteSpace(m_text[start - 1]))
        --start;
    Splice(start, a.valueEnd + 1 - start, String());
    return true;
}

// --- Editing ---

void VXmlDocument::Splice(unsigned int position, unsigned int count, const String& text) {
    // Replaces count characters at position and keeps the offsets of the live records in step. It
    // does not add, clear or link records. A caller that removes nodes clears their records first,
    // or their offsets would be treated as if the nodes were still there.
    const unsigned int length = m_text.GetLength();
    const uint64_t newLength = uint64_t{length} - count + text.GetLength();
    // Offsets are int32_t, so the text has to stay below that maximum. The size is worked out in
    // 64 bits and refused before anything changes.
    if (newLength >= static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw Vantrel::Exception(Vantrel::ERROR_OVERFLOW);
    // Built aside and moved in at the end, so a failed allocation leaves the text and the records
    // as they were.
    String result;
    char16_t* out = result.GetBufferSetLength(static_cast<unsigned int>(newLength));
    const char16_t* in = m_text.GetText();
    std::copy(in, in + position, out);
    std::copy(text.GetText(), text.GetText() + text.GetLength(), out + position);
    std::copy(in + position + count, in + length, out + position + text.GetLength());
    result.ReleaseBuffer();
    m_text = std::move(result);

    // The first character behind the replaced range; offsets from here on move by delta. Changing
    // the value 1 to 22 in <a b="1"/> has position 6, limit 7 and delta 1: tagEnd goes from 9 to
    // 10 and start stays 0.
    const int32_t limit = static_cast<int32_t>(position + count);
    const int32_t delta = static_cast<int32_t>(text.GetLength()) - static_cast<int32_t>(count);
    if (delta == 0)
        return;
    const unsigned int nodes = m_nodes.GetCount();
    for (unsigned int i = 1; i < nodes; ++i) {
        VXmlNode& node = Node(static_cast<int>(i));
        if (node.type == 0)
            continue;
        // Tested before tagEnd moves, since it compares the two. Without content, contentPos is no
        // real position and has to stay one below tagEnd.
        const bool noContent = node.contentPos == node.tagEnd - 1;
        // In a pure insertion limit equals position: a node starting there moves behind the new
        // text, and one that ends just before it does not grow. A parent whose end tag starts
        // there has contentPos and end moved, so the new text falls inside it.
        if (node.start >= limit)
            node.start += delta;
        if (node.tagEnd >= limit)
            node.tagEnd += delta;
        if (noContent)
            node.contentPos = node.tagEnd - 1;
        else if (node.contentPos >= limit)
            node.contentPos += delta;
        if (node.end >= limit)
            node.end += delta;
    }
}

// Puts the fragment before or after the reference, which must be a child of parent. With reference
// 0 it goes to the front of the parent's content, or with after to its end. The checks come before
// the first change. Returns the index of the first inserted top-level node, 0 for an empty
// fragment.
int VXmlDocument::InsertFragment(int parent, int reference, bool after, const Fragment& fragment) {
    VXmlNode& p = LiveNode(parent);
    if (parent != 0 && p.type != XML_NODE_ELEMENT)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    if (reference != 0 && LiveNode(reference).parent != parent)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    if (fragment.first == 0)
        return 0;

    const unsigned int length = m_text.GetLength();
    const bool opensTag = parent != 0 && IsEmptyTag(p);
    int previous = 0; // the sibling the fragment follows
    unsigned int position;
    unsigned int base;
    if (opensTag) {
        // "<a/>" becomes "<a>" + fragment + "</a>": the "/" is replaced.
        position = static_cast<unsigned int>(p.tagEnd) - 1;
        base = position + 1;
        // The old ">" stays and closes the new end tag. Adding x to <a/> has position 2 and base 3
        // and gives <a>x</a>.
        Splice(position, 1, u">" + fragment.text + u"</" + NameOf(parent));
        // Splice moved tagEnd along with the old ">", so it is set back to the new one, and
        // contentPos to the "<" of the end tag: 2 and 4 for <a>x</a>. end moved from 3 to 7 and is
        // already right.
        p.tagEnd = static_cast<int32_t>(position);
        p.contentPos = static_cast<int32_t>(base + fragment.text.GetLength());
    } else {
        if (reference != 0) {
            const VXmlNode& r = Node(reference);
            position = static_cast<unsigned int>(after ? r.end + 1 : r.start);
        } else if (after) {
            position = parent != 0 ? static_cast<unsigned int>(p.contentPos) : length;
        } else {
            position = parent != 0 ? static_cast<unsigned int>(p.tagEnd) + 1 : 0;
        }
        // Keep the layout: go past white space that leads to the next tag or the end.
        unsigned int q = position;
        while (q < length && Ascii::IsWhiteSpace(m_text[q]))
            ++q;
        // White space that runs into other characters belongs to a text node, so the position then
        // stays in front of it and does not split that node.
        if (q == length || m_text[q] == u'<')
            position = q;
        // Linked where the text puts it, so that the children stay in text order: after the
        // reference, or after the white space the position moved past.
        for (int i = p.firstChild; i != 0 && Node(i).start < static_cast<int32_t>(position);
             i = Node(i).nextSibling)
            previous = i;
        // The walk over the siblings has to come before Splice, which moves the starts it compares
        // with position.
        base = position;
        Splice(position, 0, fragment.text);
    }

    const int firstIndex = static_cast<int>(m_nodes.GetCount());
    // Turns a fragment number into an index here, with 0 kept as "none". With 5 records present,
    // fragment node 3 becomes 7.
    auto renumber = [firstIndex](int32_t i) { return i == 0 ? 0 : firstIndex + i - 1; };
    const int32_t shift = static_cast<int32_t>(base);
    // Cleared records are added too: the numbering counts them, and leaving one out would make the
    // links to later nodes point one too far.
    for (const VXmlNode& record : fragment.records) {
        VXmlNode node = record;
        if (node.type != 0) {
            node.start += shift;
            node.tagEnd += shift;
            node.contentPos += shift;
            node.end += shift;
            node.parent = node.parent == 0 ? parent : renumber(node.parent);
            node.firstChild = renumber(node.firstChild);
            node.nextSibling = renumber(node.nextSibling);
        }
        m_nodes.Add(new VXmlNode(node));
    }

    const int first = renumber(fragment.first);
    int last = first;
    // A fragment may have several top-level nodes. The last of them takes over what followed the
    // place of insertion.
    while (Node(last).nextSibling != 0)
        last = Node(last).nextSibling;
    if (previous != 0) {
        Node(last).nextSibling = Node(previous).nextSibling;
        Node(previous).nextSibling = first;
    } else {
        Node(last).nextSibling = p.firstChild;
        p.firstChild = first;
    }
    return first;
}

int VXmlDocument::InsertNode(int parent, int reference, bool after, int type,
                             const char16_t* text) {
    if (type == XML_NODE_WHITESPACE)
        throw VXMLException(XML_ERROR_NODE_TYPE, invalidType);
    Fragment fragment;
    fragment.text = BuildNodeText(type, text);
    if (fragment.text.IsEmpty()) // an empty text adds no characters, so no node
        return 0;
    fragment.records.push_back(LeafRecord(0, fragment.text.GetLength(), type, 0));
    fragment.first = 1;
    return InsertFragment(parent, reference, after, fragment);
}

int VXmlDocument::InsertDocument(int parent, int reference, bool after,
                                 const VXmlDocument& document) {
    const int top = document.Node(0).firstChild;
    if (top == 0)
        return 0;
    // Only the text the top-level nodes cover: a loaded text may go on past a closing tag.
    int32_t start = std::numeric_limits<int32_t>::max();
    int32_t end = 0;
    for (int i = top; i != 0; i = document.Node(i).nextSibling) {
        start = std::min(start, document.Node(i).start);
        end = std::max(end, document.Node(i).end);
    }
    // Text and records are copied out before InsertFragment changes anything, so document may be
    // this very document.
    Fragment fragment;
    fragment.text =
        Sub(document.m_text, static_cast<unsigned int>(start), static_cast<unsigned int>(end) + 1);
    const int count = static_cast<int>(document.m_nodes.GetCount());
    fragment.records.reserve(static_cast<size_t>(count - 1));
    // Records are copied in index order without record 0, so the source's node i is fragment node
    // i and the links can be taken over as they are. Only the offsets change: they now count from
    // the first top-level node.
    for (int i = 1; i < count; ++i) {
        VXmlNode node = document.Node(i);
        if (node.type != 0) {
            node.start -= start;
            node.tagEnd -= start;
            node.contentPos -= start;
            node.end -= start;
        }
        fragment.records.push_back(node);
    }
    fragment.first = top;
    return InsertFragment(parent, reference, after, fragment);
}

int VXmlDocument::RemoveNode(int index) {
    if (index == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    VXmlNode& node = LiveNode(index);
    const unsigned int length = m_text.GetLength();
    const unsigned int start = static_cast<unsigned int>(node.start);
    unsigned int stop = static_cast<unsigned int>(node.end) + 1;
    unsigned int q = stop;
    while (q < length && Ascii::IsWhiteSpace(m_text[q]))
        ++q;
    // White space behind the node goes with it when a tag or the end follows, so <a><b/> <c/></a>
    // without b is <a><c/></a>. In front of other characters it is part of a text node and stays.
    if (q > stop && (q == length || m_text[q] == u'<'))
        stop = q;

    // Must be found while the node is still linked. It is the result, and the cursor goes back to
    // it.
    const int previous = PreviousSibling(index);
    const int parent = node.parent;
    // Unlinks the node, and a white-space node standing right after it, from the parent.
    auto unlink = [this, parent](int i) {
        const int before = PreviousSibling(i);
        if (before != 0)
            Node(before).nextSibling = Node(i).nextSibling;
        else
            Node(parent).firstChild = Node(i).nextSibling;
    };
    // Read now, because the node's record is cleared further down.
    const int32_t after = node.end + 1;
    unlink(index);
    const int count = static_cast<int>(m_nodes.GetCount());
    for (int i = 1; i < count; ++i) {
        const VXmlNode& n = Node(i);
        if (i != index && n.type == XML_NODE_WHITESPACE && n.parent == parent && n.start == after &&
            static_cast<unsigned int>(n.end) < stop)
            unlink(i);
    }
    // Everything starting in the removed range is the node, its subtree or that white space.
    for (int i = 1; i < count; ++i) {
        const VXmlNode& n = Node(i);
        if (n.type != 0 && static_cast<unsigned int>(n.start) >= start &&
            static_cast<unsigned int>(n.start) < stop)
            ClearRecord(i);
    }
    // Comes last: the loops above compare offsets that belong to the old text, and Splice skips
    // the records they have cleared.
    Splice(start, stop - start, String());
    return previous;
}

void VXmlDocument::SetTextOf(int index, const char16_t* text, bool asCData) {
    if (index == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    VXmlNode& node = LiveNode(index);
    const String value(text);
    int type = XML_NODE_TEXT;
    String built;
    switch (node.type) {
    case XML_NODE_ELEMENT: {
        // An empty value leaves built empty, which removes the element's content.
        if (!value.IsEmpty())
            built = BuildTextNode(value, asCData, type);
        // <a/> has no content range to replace. An empty text leaves it as it is; any other goes
        // through InsertFragment, which opens the tag.
        if (IsEmptyTag(node)) {
            if (built.IsEmpty())
                return;
            Fragment fragment;
            fragment.text = built;
            fragment.records.push_back(LeafRecord(0, built.GetLength(), type, 0));
            fragment.first = 1;
            InsertFragment(index, 0, true, fragment);
            return;
        }
        // The whole content becomes one node, which takes over the first child's record.
        const unsigned int start = static_cast<unsigned int>(node.tagEnd) + 1;
        const unsigned int stop = static_cast<unsigned int>(node.contentPos);
        const int first = node.firstChild;
        const int count = static_cast<int>(m_nodes.GetCount());
        // Clears the records that start inside the content, at whatever depth. The first child is
        // left for the next step, as its slot is used again.
        for (int i = 1; i < count; ++i) {
            const VXmlNode& n = Node(i);
            if (i != first && n.type != 0 && static_cast<unsigned int>(n.start) >= start &&
                static_cast<unsigned int>(n.start) < stop)
                ClearRecord(i);
        }
        if (first != 0)
            ClearRecord(first);
        // Splice also corrects the element's own offsets. Setting xy in <a>old</a> replaces 3 up
        // to 6: contentPos goes from 6 to 5 and end from 9 to 8.
        Splice(start, stop - start, built);
        if (built.IsEmpty()) {
            node.firstChild = 0;
            return;
        }
        const VXmlNode record = LeafRecord(start, built.GetLength(), type, index);
        // With the slot used again, a cursor or bookmark on the old first child now stands on the
        // new text node.
        if (first != 0) {
            Node(first) = record;
        } else {
            node.firstChild = static_cast<int32_t>(m_nodes.Add(new VXmlNode(record)));
        }
        return;
    }
    case XML_NODE_TEXT:
    case XML_NODE_CDATA:
        if (value.IsEmpty())
            throw VXMLException(XML_ERROR_TEXT, invalidText);
        // May change the node from text to CDATA or back, which is why type is written to the
        // record at the end.
        built = BuildTextNode(value, asCData, type);
        break;
    case XML_NODE_COMMENT:
    case XML_NODE_DOCTYPE:
        if (value.IsEmpty())
            throw VXMLException(XML_ERROR_TEXT, invalidText);
        type = node.type;
        built = BuildNodeText(type, text);
        break;
    case XML_NODE_WHITESPACE:
        throw VXMLException(XML_ERROR_TEXT, invalidText);
    default:
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    }
    const unsigned int start = static_cast<unsigned int>(node.start);
    Splice(start, static_cast<unsigned int>(node.end) + 1 - start, built);
    const VXmlNode record = LeafRecord(start, built.GetLength(), type, node.parent);
    // These offsets lie before the end of the replaced range, so Splice left them alone. Only they
    // and the type are copied: the fresh record has no links, and taking it whole would cut off
    // the following siblings.
    node.tagEnd = record.tagEnd;
    node.contentPos = record.contentPos;
    node.end = record.end;
    node.type = type;
}

// --- Parsing ---

void VXmlDocument::ParseError(const char16_t* format, const String& name) const {
    // Does not return: it throws 800 with name put in for the %s of format.
    throw VXMLException(XML_ERROR_PARSE, Vantrel::FormatString(format, name));
}

// Expects just the cleared record 0. Each round of the loop handles the node or tag at pos and
// moves pos behind it. Records are added as their nodes begin, so a parent has a lower index than
// its children. On an error the records made so far stay, and Load removes them.
void VXmlDocument::Parse() {
    const char16_t* s = m_text.GetText();
    const unsigned int length = m_text.GetLength();
    // Open elements, innermost last, and the last child linked at each level (level 0 being
    // the document). The nesting is kept here rather than on the call stack, so that no text
    // can exhaust the stack; the depth limit is a policy of its own.
    std::vector<int> open;
    std::vector<int> lastChild{0};
    // lastChild has one entry more than open, as both are pushed and popped together. Its last
    // entry belongs to the innermost open element, or to the document when none is open.
    auto link = [&](int index) {
        int& last = lastChild.back();
        if (last != 0)
            Node(last).nextSibling = index;
        else
            Node(open.empty() ? 0 : open.back()).firstChild = index;
        last = index;
    };

    unsigned int pos = 0;
    for (;;) {
        if (pos >= length) {
            if (!open.empty())
                ParseError(u"End tag of %s element not found", NameOf(open.back()));
            return;
        }
        int type = 0;
        unsigned int last = 0;
        const Seen seen = Recognise(s, length, pos, type, last);
        const int parent = open.empty() ? 0 : open.back();
        if (seen == Seen::Invalid)
            throw VXMLException(XML_ERROR_PARSE, u"Invalid node");
        if (seen == Seen::Node) {
            link(static_cast<int>(
                m_nodes.Add(new VXmlNode(LeafRecord(pos, last + 1 - pos, type, parent)))));
            pos = last + 1;
            continue;
        }
        if (seen == Seen::EndTag) {
            if (open.empty())
                return; // an end tag at the top level ends the document
            const int element = open.back();
            const String name = NameOf(element);
            Token t;
            ReadToken(s, length, pos, t); // "<"
            if (!ReadToken(s, length, t.next, t) || t.single != u'/')
                ParseError(u"Expecting end tag of element %s", name);
            if (!ReadToken(s, length, t.next, t))
                ParseError(u"End tag not completed for element %s", name);
            // Case is ignored, so <A></a> is accepted.
            if (!Ascii::EqualsNoCase(String::View(s + t.start, t.end - t.start), name.GetView()))
                ParseError(u"End tag does not correspond to %s", name);
            bool closed = false;
            // Whatever stands between the name and the ">" is passed over; an unclosed quote there
            // is an error.
            while (ReadToken(s, length, t.next, t)) {
                if (t.quoted && !t.closed)
                    break;
                if (t.single == u'>') {
                    closed = true;
                    break;
                }
            }
            if (!closed)
                ParseError(u"End tag not completed for element %s", name);
            VXmlNode& node = Node(element);
            // contentPos is the "<" of the end tag and end its ">". <a></a> gets tagEnd 2,
            // contentPos 3 and end 6, while <a/> has tagEnd 3 and contentPos 2: that is how a pair
            // without content differs from an empty tag.
            node.contentPos = static_cast<int32_t>(pos);
            node.end = static_cast<int32_t>(t.start);
            open.pop_back();
            lastChild.pop_back();
            pos = t.next;
            continue;
        }

        // An element: "<", the name, and whatever follows up to an unquoted ">". Quotes are
        // honoured so that a ">" inside an attribute value does not end the tag.
        if (open.size() >= m_maxDepth)
            ParseError(u"Elements are nested deeper than %s levels", String(m_maxDepth, 10));
        Token t;
        ReadToken(s, length, pos, t); // "<"
        if (!ReadToken(s, length, t.next, t))
            throw VXMLException(XML_ERROR_PARSE, u"End of tag not found");
        if (t.quoted)
            throw VXMLException(XML_ERROR_PARSE, u"Tag starts with quote");
        unsigned int close = npos;
        if (t.single == u'>') {
            close = t.start;
        } else {
            while (ReadToken(s, length, t.next, t)) {
                if (t.quoted && !t.closed)
                    break;
                if (t.single == u'>') {
                    close = t.start;
                    break;
                }
            }
        }
        if (close == npos)
            throw VXMLException(XML_ERROR_PARSE, u"End of tag not found");
        const int32_t tagEnd = static_cast<int32_t>(close);
        // The "/" must stand directly before the ">". <a/ > counts as a start tag and needs its
        // end tag.
        const bool empty = s[close - 1] == u'/';
        // An element with content gets its content position and end when its end tag is read.
        const int index =
            static_cast<int>(m_nodes.Add(new VXmlNode{static_cast<int32_t>(pos), tagEnd, tagEnd - 1,
                                                      tagEnd, XML_NODE_ELEMENT, parent, 0, 0}));
        link(index);
        pos = close + 1;
        if (!empty) {
            open.push_back(index);
            lastChild.push_back(0);
        }
    }
}

void VXmlDocument::CheckEncoding() const {
    // Looks at each top-level instruction named xml; a missing or empty encoding is accepted. It
    // needs the finished records, so it runs after Parse.
    for (int i = Node(0).firstChild; i != 0; i = Node(i).nextSibling) {
        if (Node(i).type != XML_NODE_PI || !NameOf(i).EqualsText(u"xml"))
            continue;
        const String encoding = AttributeOf(i, u"encoding").Trim();
        if (!encoding.IsEmpty() && !encoding.EqualsText(u"UTF-8"))
            throw VXMLException(XML_ERROR_ENCODING,
                                u"Unrecognised encoding type '" + encoding + u"'");
    }
}

int VXmlDocument::Load(const char16_t* text) {
    // Record 0 stays and is cleared below. The bookmarks go as well, since their indexes would
    // name unrelated nodes of the new text.
    while (m_nodes.GetCount() > 1)
        m_nodes.RemoveLast();
    ClearRecord(0);
    Reset();
    m_bookmarks.RemoveAll();
    // Measured before anything is copied, and not kept when too long.
    if (!text)
        text = u"";
    size_t first = 0;
    size_t last = std::char_traits<char16_t>::length(text);
    while (first < last && Ascii::IsWhiteSpace(text[first]))
        ++first;
    while (last > first && Ascii::IsWhiteSpace(text[last - 1]))
        --last;
    // The limit applies to the text without its leading and trailing white space.
    if (last - first > m_maxLength) {
        m_text.Clear();
        ParseError(u"The document is longer than %s characters", String(m_maxLength, 10));
    }
    m_text.SetText(static_cast<unsigned int>(last - first), text + first);
    if (m_text.IsEmpty())
        return 0;
    try {
        Parse();
        CheckEncoding();
    } catch (...) {
        // Drops the half-built tree, whose open elements have no valid content position or end
        // yet, and passes the error on.
        while (m_nodes.GetCount() > 1)
            m_nodes.RemoveLast();
        ClearRecord(0);
        Reset();
        throw;
    }
    Reset();
    // The number of nodes, as record 0 does not count.
    return static_cast<int>(m_nodes.GetCount()) - 1;
}

int VXmlDocument::LoadFromText(const char16_t* text) {
    // Parsed in a second document under this one's limits, so a text that fails leaves this
    // document as it was. Load, in contrast, gives up the old content first.
    VXmlDocument parsed;
    parsed.SetLimits(m_maxDepth, m_maxLength);
    const int result = parsed.Load(text);
    Assign(parsed);
    return result;
}

void VXmlDocument::Assign(const VXmlDocument& other) {
    // RemoveAll below would otherwise destroy the records that are to be copied.
    if (&other == this)
        return;
    m_text = other.m_text;
    m_nodes.RemoveAll();
    const unsigned int count = other.m_nodes.GetCount();
    // Copies cleared slots too, so the indexes in the links and in the cursor of other mean the
    // same nodes here.
    for (unsigned int i = 0; i < count; ++i)
        m_nodes.Add(new VXmlNode(other.Node(static_cast<int>(i))));
    m_parent = other.m_parent;
    m_current = other.m_current;
    m_child = other.m_child;
}

int VXmlDocument::AppendText(const char16_t* text) {
    VXmlDocument parsed;
    parsed.SetLimits(m_maxDepth, m_maxLength);
    // A text that cannot be parsed throws here, before this document is touched.
    parsed.Load(text);
    return AppendDocument(parsed);
}

int VXmlDocument::AppendDocument(const VXmlDocument& document) {
    // Goes behind the last top-level node wherever the cursor stands, and does not move the
    // cursor.
    return InsertDocument(0, 0, true, document);
}

String VXmlDocument::GetXmlText() const {
    return m_text;
}

void VXmlDocument::Clear() {
    Load(u"");
}

// --- Cursor ---

void VXmlDocument::Reset() {
    // m_parent is the element entered last, m_current a node below it and m_child a node below
    // m_current. A current or child of 0 stands before the first node of its level, so the next
    // search begins with that level's first node.
    m_parent = m_current = m_child = 0;
}
void VXmlDocument::ResetCurrent() {
    m_current = m_child = 0;
}
void VXmlDocument::ResetChild() {
    m_child = 0;
}

void VXmlDocument::EnterElement() {
    if (m_current == 0 || LiveNode(m_current).type != XML_NODE_ELEMENT)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    // Moves the cursor one level down. A child found before becomes the current node, so a search
    // in the new level goes on behind it; without one it starts at the first.
    m_parent = m_current;
    m_current = m_child;
    m_child = 0;
}

void VXmlDocument::LeaveElement() {
    if (m_parent == 0)
        throw VXMLException(XML_ERROR_NO_PARENT, u"The specified node has no parent");
    // The reverse of EnterElement. The new parent comes from the record of the old one, so no
    // stack of levels is kept.
    const int grandParent = LiveNode(m_parent).parent;
    m_child = m_current;
    m_current = m_parent;
    m_parent = grandParent;
}

// Searches the siblings behind after, or from the parent's first child when after is 0. The node
// types work as bits, so typeMask can select several. The name is tested on elements only; other
// selected types match whatever it is. A cleared parent or after gives false, and found is written
// only on a match.
bool VXmlDocument::NextMatching(int parent, int after, const char16_t* name, int typeMask,
                                int& found) const {
    if (!IsLive(parent) || !IsLive(after))
        return false;
    const int start = after != 0 ? Node(after).nextSibling : Node(parent).firstChild;
    for (int i = start; i != 0; i = Node(i).nextSibling) {
        const VXmlNode& node = Node(i);
        if ((node.type & typeMask) == 0)
            continue;
        if (name && *name && node.type == XML_NODE_ELEMENT) {
            unsigned int nameStart = 0;
            unsigned int nameEnd = 0;
            if (!NameRange(node, nameStart, nameEnd) ||
                !NameMatches(TextView(nameStart, nameEnd), name))
                continue;
        }
        found = i;
        return true;
    }
    return false;
}

bool VXmlDocument::FindNextElement(const char16_t* name) {
    int found = 0;
    // Without a match the cursor stays where it was, so a loop over a level ends on its last
    // match.
    if (!NextMatching(m_parent, m_current, name, XML_NODE_ELEMENT, found))
        return false;
    m_current = found;
    m_child = 0;
    return true;
}

bool VXmlDocument::FindChildElement(const char16_t* name) {
    // Without a current node this first steps to the first element of the level, and stays there
    // even when that element has no matching child.
    if (m_current == 0 && !FindNextElement(nullptr))
        return false;
    if (!IsLive(m_current) || Node(m_current).type != XML_NODE_ELEMENT)
        return false;
    int found = 0;
    if (!NextMatching(m_current, m_child, name, XML_NODE_ELEMENT, found))
        return false;
    m_child = found;
    return true;
}

bool VXmlDocument::FindNext(int typeMask) {
    // A mask of 0 would select nothing, so it is refused as a mistake of the caller.
    if (typeMask == 0)
        throw VXMLException(XML_ERROR_NODE_TYPE, invalidType);
    int found = 0;
    if (!NextMatching(m_parent, m_current, nullptr, typeMask, found))
        return false;
    m_current = found;
    m_child = 0;
    return true;
}

int VXmlDocument::GetDepth() const {
    int depth = 0;
    const int count = static_cast<int>(m_nodes.GetCount());
    // Follows the parent links up to 0, the document; the result is 0 at the top level. The bound
    // by the record count ends the walk whatever the links hold.
    for (int i = m_parent; i != 0 && depth < count; i = Node(i).parent)
        ++depth;
    return depth;
}

int VXmlDocument::GetNodeType() const {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    return LiveNode(m_current).type;
}

// This and the next three pass a cursor index on. Without a current or child node the index is 0,
// which NameOf and TextOf answer with 801.
String VXmlDocument::GetName() const {
    return NameOf(m_current);
}
String VXmlDocument::GetChildName() const {
    return NameOf(m_child);
}
String VXmlDocument::GetText() const {
    return TextOf(m_current);
}
String VXmlDocument::GetChildText() const {
    return TextOf(m_child);
}

String VXmlDocument::GetAttribute(const char16_t* name) const {
    return AttributeOf(m_current, name);
}

bool VXmlDocument::HasAttribute(const char16_t* name) const {
    Attribute a{};
    return FindAttribute(m_current, name, a);
}

String VXmlDocument::GetChildAttribute(const char16_t* name) const {
    return AttributeOf(m_child, name);
}

String VXmlDocument::GetAttributeName(int index) const {
    String name;
    int seen = 0;
    ForEachAttribute(AttributeNode(m_current), [&](const Attribute& a) {
        // Counts from 0 in the order of the text. For an index past the last attribute, or a
        // negative one, name stays empty.
        if (seen++ != index)
            return false;
        name = String(TextView(a.nameStart, a.nameEnd));
        return true;
    });
    return name;
}

void VXmlDocument::SetBookmark(const char16_t* name) {
    const unsigned int count = m_bookmarks.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        Bookmark* mark = m_bookmarks.Get(i);
        // A name already in use is overwritten, so names stay unique and GotoBookmark can stop at
        // the first match.
        if (mark->name.EqualsText(name ? name : u"")) {
            mark->parent = m_parent;
            mark->current = m_current;
            mark->child = m_child;
            return;
        }
    }
    m_bookmarks.Add(new Bookmark{String(name), m_parent, m_current, m_child});
}

bool VXmlDocument::GotoBookmark(const char16_t* name) {
    const unsigned int count = m_bookmarks.GetCount();
    for (unsigned int i = 0; i < count; ++i) {
        const Bookmark* mark = m_bookmarks.Get(i);
        if (mark->name.EqualsText(name ? name : u"")) {
            // The indexes come back as they were stored; whether a node is still live shows when
            // it is used.
            m_parent = mark->parent;
            m_current = mark->current;
            m_child = mark->child;
            return true;
        }
    }
    return false;
}

void VXmlDocument::GetRange(int& start, int& end) const {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const VXmlNode& node = LiveNode(m_current);
    // Positions in the text of GetXmlText. end is the last character itself, so the length is end
    // - start + 1.
    start = node.start;
    end = node.end;
}

void VXmlDocument::GetXmlBytes(Vantrel::NarrowString& bytes, int encoding) {
    if (encoding != 0)
        throw Vantrel::Exception(Vantrel::ERROR_NEVERHERE);
    // The search below moves the cursor, so its place is kept under a name of its own. Changing an
    // attribute leaves the indexes as they are, so the bookmark still holds afterwards.
    SetBookmark(u"__internalVXML");
    Reset();
    // Makes an existing XML declaration name the encoding of the bytes, which changes the document
    // itself. A document without a declaration does not get one.
    while (FindNext(XML_NODE_PI)) {
        if (GetName().EqualsText(u"xml")) {
            SetAttribute(u"encoding", u"UTF-8");
            break;
        }
    }
    GotoBookmark(u"__internalVXML");
    bytes = Vantrel::WideToUtf8(m_text);
}

// --- Editing through the cursor ---

int VXmlDocument::AddElement(const char16_t* name, const char16_t* text) {
    // Goes behind the current node, or to the end of the level when there is none, and becomes
    // current, so repeated calls add elements in order. The index is not 0 here, as an empty name
    // throws.
    const int index = InsertNode(m_parent, m_current, true, XML_NODE_ELEMENT, name);
    m_current = index;
    m_child = 0;
    if (text)
        SetTextOf(index, text, false);
    return index;
}

int VXmlDocument::InsertElementBefore(const char16_t* name, const char16_t* text) {
    // Goes before the current node, or to the front of the level when there is none. As the new
    // element becomes current, repeated calls build the level backwards: a, then b, gives b before
    // a.
    const int index = InsertNode(m_parent, m_current, false, XML_NODE_ELEMENT, name);
    m_current = index;
    m_child = 0;
    if (text)
        SetTextOf(index, text, false);
    return index;
}

int VXmlDocument::AddChildElement(const char16_t* name, const char16_t* text) {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    // Works one level below: the child moves to the new element while the current node stays. A
    // current node that is not an element is refused by InsertFragment.
    const int index = InsertNode(m_current, m_child, true, XML_NODE_ELEMENT, name);
    m_child = index;
    if (text)
        SetTextOf(index, text, false);
    return index;
}

int VXmlDocument::InsertChildElementBefore(const char16_t* name, const char16_t* text) {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const int index = InsertNode(m_current, m_child, false, XML_NODE_ELEMENT, name);
    m_child = index;
    if (text)
        SetTextOf(index, text, false);
    return index;
}

int VXmlDocument::AddNode(int type, const char16_t* text) {
    const int index = InsertNode(m_parent, m_current, true, type, text);
    // 0 means that an empty text added nothing, and the cursor then stays where it was.
    if (index != 0) {
        m_current = index;
        m_child = 0;
    }
    return index;
}

int VXmlDocument::InsertNodeBefore(int type, const char16_t* text) {
    const int index = InsertNode(m_parent, m_current, false, type, text);
    if (index != 0) {
        m_current = index;
        m_child = 0;
    }
    return index;
}

int VXmlDocument::AddChildNode(int type, const char16_t* text) {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const int index = InsertNode(m_current, m_child, true, type, text);
    if (index != 0)
        m_child = index;
    return index;
}

int VXmlDocument::InsertChildNodeBefore(int type, const char16_t* text) {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const int index = InsertNode(m_current, m_child, false, type, text);
    if (index != 0)
        m_child = index;
    return index;
}

int VXmlDocument::AddDocument(const VXmlDocument& document) {
    const int index = InsertDocument(m_parent, m_current, true, document);
    // The cursor goes to the first inserted top-level node. For a document that begins with an XML
    // declaration this is the declaration, not the root element.
    if (index != 0) {
        m_current = index;
        m_child = 0;
    }
    return index;
}

int VXmlDocument::InsertDocumentBefore(const VXmlDocument& document) {
    const int index = InsertDocument(m_parent, m_current, false, document);
    if (index != 0) {
        m_current = index;
        m_child = 0;
    }
    return index;
}

int VXmlDocument::AddChildDocument(const VXmlDocument& document) {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const int index = InsertDocument(m_current, m_child, true, document);
    // 0 comes from a document without nodes; the child then stays as it was.
    if (index != 0)
        m_child = index;
    return index;
}

int VXmlDocument::InsertChildDocumentBefore(const VXmlDocument& document) {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const int index = InsertDocument(m_current, m_child, false, document);
    if (index != 0)
        m_child = index;
    return index;
}

void VXmlDocument::CopyCurrent(VXmlDocument& document) const {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const VXmlNode& node = LiveNode(m_current);
    const String text =
        Sub(m_text, static_cast<unsigned int>(node.start), static_cast<unsigned int>(node.end) + 1);
    // The node's text is parsed anew as a document of its own, under the limits of the target,
    // whose old content, cursor and bookmarks are dropped.
    document.Load(text.GetText());
}

void VXmlDocument::CopyChild(VXmlDocument& document) const {
    if (m_child == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    const VXmlNode& node = LiveNode(m_child);
    const String text =
        Sub(m_text, static_cast<unsigned int>(node.start), static_cast<unsigned int>(node.end) + 1);
    document.Load(text.GetText());
}

void VXmlDocument::RemoveCurrent() {
    if (m_current == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    // The cursor goes back to the previous sibling, so the next search finds what followed the
    // removed node. After removing a first child it is 0, and the search starts with the new first
    // child.
    m_current = RemoveNode(m_current);
    m_child = 0;
}

void VXmlDocument::RemoveChild() {
    if (m_child == 0)
        throw VXMLException(XML_ERROR_INVALID_NODE, invalidNode);
    m_child = RemoveNode(m_child);
}

bool VXmlDocument::RemoveAttribute(const char16_t* name) {
    return RemoveAttributeOf(m_current, name);
}

void VXmlDocument::SetIntAttribute(const char16_t* name, int value) {
    // The temporary String lives until the call returns, so its text can be passed as a pointer.
    SetAttributeOf(m_current, name, String(value, 10).GetText());
}

void VXmlDocument::SetAttribute(const char16_t* name, const char16_t* value) {
    SetAttributeOf(m_current, name, value);
}

void VXmlDocument::SetText(const char16_t* text, bool asCData) {
    SetTextOf(m_current, text, asCData);
}

// This and the next three act on the child node. While no child has been found the index is 0, and
// each of them fails with 801.
bool VXmlDocument::RemoveChildAttribute(const char16_t* name) {
    return RemoveAttributeOf(m_child, name);
}

void VXmlDocument::SetChildIntAttribute(const char16_t* name, int value) {
    SetAttributeOf(m_child, name, String(value, 10).GetText());
}

void VXmlDocument::SetChildAttribute(const char16_t* name, const char16_t* value) {
    SetAttributeOf(m_child, name, value);
}

void VXmlDocument::SetChildText(const char16_t* text, bool asCData) {
    SetTextOf(m_child, text, asCData);
}
