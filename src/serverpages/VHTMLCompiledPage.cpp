/*
 * Turns a template's text into one flat byte buffer of linked nodes that an interpreter can walk
 * without parsing again. Compile reads the file, Scan cuts the text into pieces, CompileTag turns
 * known tags into nodes, and AddNode hands every piece to AppendNode, which writes it behind the
 * last one. While a macro is being defined, m_macro is set, and a later call copies that macro's
 * nodes into the calling page. CheckStructure runs last: it pairs opening and closing nodes and
 * fills in the jump distances, which are zero until then.
 */
#include "serverpages/VHTMLCompiledPage.h"

#include "base/AsciiText.h"
#include "base/TextEncoding.h"
#include "base/Utf8.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateCache.h"
#include "serverpages/VHTMLTemplateFile.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <string>
#include <vector>

static_assert(std::endian::native == std::endian::little,
              "non-text payloads are stored as the host's UTF-16");

namespace Vantrel::ServerPages {

namespace {

// Free room kept beyond every node written.
constexpr unsigned int reserveBytes = 1035;
constexpr size_t npos = std::u16string_view::npos;

// Counter of the page variables that carry quoted macro arguments ("___1", "___2" ...).
std::atomic<unsigned int> macroArgumentCounter{0};

// The id is the type of the node that carries the attribute's value. A null name ends a tag's
// list, except when all nine places are taken.
struct AttributeInfo {
    const char16_t* name;
    int id;
    bool required;
};

// The own node of an engine tag is written only when none of its attributes wrote one; an html tag
// writes its own node first in any case. VANTREL_SELECT fills all nine attribute places, so a loop
// over them has to test the index before it reads a name, and the matched array in CompileTag must
// have the same size.
struct TagInfo {
    const char16_t* name;
    int id; // the tag's own node (0: none)
    bool html;
    AttributeInfo attributes[9];
};

// In the order tags are tried. The first group has a short form (V_ for VANTREL_); the HTML
// tags at the end are rewritten by the interpreter.
const TagInfo tagTable[] = {
    {u"VANTREL_SELECT",
     4,
     false,
     {{u"NAME", 4, true},
      {u"WHERE", 5, false},
      {u"SORT", 6, false},
      {u"SHOWROWS", 7, false},
      {u"LOADROWS", 8, false},
      {u"LOADALLROWS", 9, false},
      {u"FIRSTROW", 10, false},
      {u"SQL", 11, false},
      {u"TYPES", 12, false}}},
    {u"/VANTREL_SELECT", 13, false, {}},
    {u"VANTREL_FORMAT", 0, false, {{u"NAME", 2, true}, {u"VALUE", 3, true}}},
    {u"VANTREL_ROW", 14, false, {}},
    {u"/VANTREL_ROW", 15, false, {}},
    {u"VANTREL_COLUMN",
     16,
     false,
     {{u"NAME", 16, false},
      {u"IFTRUE", 17, false},
      {u"IFFALSE", 18, false},
      {u"IFNULL", 19, false},
      {u"IFNOTNULL", 20, false}}},
    {u"/VANTREL_COLUMN", 21, false, {}},
    {u"VANTREL_IF",
     0,
     false,
     {{u"TRUE", 23, false}, {u"FALSE", 24, false}, {u"NULL", 25, false}, {u"NOTNULL", 26, false}}},
    {u"VANTREL_ELSE", 27, false, {}},
    {u"/VANTREL_IF", 28, false, {}},
    {u"VANTREL_WHILE",
     0,
     false,
     {{u"TRUE", 46, false}, {u"FALSE", 47, false}, {u"NULL", 48, false}, {u"NOTNULL", 49, false}}},
    {u"/VANTREL_WHILE", 50, false, {}},
    {u"VANTREL_BREAK", 51, false, {}},
    {u"VANTREL_CONTINUE", 52, false, {}},
    {u"VANTREL_MACRO", 0, false, {{u"NAME", 29, true}, {u"PARAMS", 30, false}}},
    {u"/VANTREL_MACRO", 31, false, {}},
    {u"VANTREL_ASSIGN", 0, false, {{u"NAME", 32, true}, {u"VALUE", 33, true}}},
    {u"VANTREL_ASSIGNLOOKUP", 0, false, {{u"NAME", 34, true}, {u"VALUE", 35, true}}},
    {u"VANTREL_ASSIGNLIST", 0, false, {{u"NAME", 36, true}, {u"VALUE", 37, true}}},
    {u"VANTREL_INCLUDE",
     0,
     false,
     {{u"NAME", 38, true}, {u"DUPLICATES", 39, false}, {u"CACHE", 40, false}}},
    {u"VANTREL_PUSH", 0, false, {{u"NAME", 41, false}, {u"VALUE", 42, false}}},
    {u"VANTREL_POP", 43, false, {{u"NAME", 44, false}}},
    {u"VANTREL_MODULE", 0, false, {{u"NAME", 53, true}}},
    {u"A", 56, true, {{u"HREF", 57, false}}},
    {u"SCRIPT", 58, true, {}},
    {u"/SCRIPT", 59, true, {}},
};
constexpr int tagCount = static_cast<int>(sizeof(tagTable) / sizeof(tagTable[0]));
// A short tag puts "V_" in place of these eight characters; MatchTag relies on the length to cut a
// table name down to its suffix.
constexpr std::u16string_view longPrefix = u"VANTREL_";

using Ascii::EqualsNoCase;
using Ascii::IsBlank;
using Ascii::StartsWithNoCase;

bool IsQuote(char16_t c) {
    return c == u'\'' || c == u'"';
}

// A tag name ends at the end of the text, '>' or a blank.
bool EndsTagName(std::u16string_view tag, size_t position) {
    // Without this test VANTREL_ASSIGN, which stands earlier in the table, would also match the
    // start of VANTREL_ASSIGNLIST.
    return position >= tag.size() || tag[position] == u'>' || IsBlank(tag[position]);
}

// The index of the tag in tagTable, with the position after its name; -1 for no tag.
int MatchTag(std::u16string_view tag, size_t& nameEnd) {
    // The size test makes tag[1] readable; "<!" leaves early, so HTML comments and doctypes never
    // reach the table.
    if (tag.size() < 2 || tag[0] != u'<' || tag[1] == u'!')
        return -1;
    const bool closing = tag[1] == u'/';
    // The position of the first letter of the name, behind "<" or "</".
    const size_t v = closing ? 2 : 1;
    const bool shortForm =
        tag.size() > v + 1 && (tag[v] == u'V' || tag[v] == u'v') && tag[v + 1] == u'_';
    for (int i = 0; i < tagCount; ++i) {
        std::u16string_view name = tagTable[i].name;
        if (shortForm) {
            // A short form can only be an engine tag, and opening and closing names must not be
            // mixed, because the suffix is cut at a different place for each.
            if (tagTable[i].html || (name[0] == u'/') != closing)
                continue;
            // For "</V_IF>" v is 2 and the table name "/VANTREL_IF" loses 1 + 8 characters, which
            // leaves "IF". The name then ends at 2 + 2 + 2 = 6, the index of '>'.
            const std::u16string_view suffix = name.substr((closing ? 1 : 0) + longPrefix.size());
            const std::u16string_view rest = tag.substr(v + 2);
            if (StartsWithNoCase(rest, suffix) && EndsTagName(tag, v + 2 + suffix.size())) {
                nameEnd = v + 2 + suffix.size();
                return i;
            }
        } else if (StartsWithNoCase(tag.substr(1), name) && EndsTagName(tag, 1 + name.size())) {
            nameEnd = 1 + name.size();
            return i;
        }
    }
    return -1;
}

// Deletes the quote that opens a quoted stretch and the same character that closes it; the
// other quote character inside a stretch stays.
std::u16string RemoveQuotes(std::u16string_view value) {
    // For example 'say "hi" now' in single quotes becomes say "hi" now, with the double quotes
    // kept. A quote that is never closed is dropped and the rest of the text is kept.
    std::u16string out;
    out.reserve(value.size());
    char16_t quote = 0;
    for (char16_t c : value) {
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                out += c;
        } else if (IsQuote(c)) {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

// Runs of spaces and tabs keep their first character; a carriage return is dropped and ends a
// run; a line feed becomes CR LF unless it continues a run, and starts one.
std::u16string Compact(std::u16string_view text) {
    // Two bare line feeds give one CR LF, since the second continues the run. Two CR LF pairs stay
    // two, because each carriage return ends the run before its line feed is seen. A line feed
    // after a space disappears: "a", space, line feed, "b" becomes "a b".
    std::u16string out;
    out.reserve(text.size() + 8);
    bool run = false;
    for (char16_t c : text) {
        if (c == u' ' || c == u'\t') {
            if (!run)
                out += c;
            run = true;
        } else if (c == u'\r') {
            run = false;
        } else if (c == u'\n') {
            if (!run)
                out += u"\r\n";
            run = true;
        } else {
            out += c;
            run = false;
        }
    }
    return out;
}

std::u16string NodeTypeText(int type) {
    const std::string digits = std::to_string(type);
    return std::u16string(digits.begin(), digits.end());
}

} // namespace

// The small buffer only has to hold the empty first node; Compile resets the page to its working
// size.
VHTMLCompiledPage::VHTMLCompiledPage(VHTMLTemplateCache* cache) : m_cache(cache) {
    Reset(64);
}

// A page that holds a macro's body. It is not compiled from a file itself: the page that defines
// the macro fills it, and the file key ties it to that page's template.
VHTMLCompiledPage::VHTMLCompiledPage(VHTMLTemplateCache* cache, const String& macroName,
                                     const String& fileKey)
    : m_cache(cache), m_name(macroName), m_fileKey(fileKey) {
    Reset(macroBufferBytes);
}

VHTMLCompiledPage::~VHTMLCompiledPage() = default;

// The bytes are written one at a time, lowest first, because nodes follow each other without
// padding and a number can start at an odd address.
void VHTMLCompiledPage::WriteInt(unsigned char* at, unsigned int value) {
    at[0] = static_cast<unsigned char>(value);
    at[1] = static_cast<unsigned char>(value >> 8);
    at[2] = static_cast<unsigned char>(value >> 16);
    at[3] = static_cast<unsigned char>(value >> 24);
}

// Decides whether a node's header has the additional four bytes for a jump distance. Writing and
// reading both ask here, so a type added to or taken from these ranges moves the payload in every
// place at once.
bool VHTMLCompiledPage::HasJump(int type) {
    return type == NODE_ROW || (type >= NODE_COLUMN && type <= NODE_COLUMN_IFNOTNULL) ||
           (type >= NODE_IF_TRUE && type <= NODE_ELSE) ||
           (type >= NODE_WHILE_TRUE && type <= NODE_CONTINUE);
}

// Nine zero bytes make an empty node of type 0 with no successor, so a page always has a first
// node to read. m_lastType 0 tells AppendNode to overwrite that node instead of linking behind it.
void VHTMLCompiledPage::Reset(unsigned int capacity) {
    m_buffer.Allocate(capacity);
    std::memset(m_buffer.GetData(), 0, 9);
    m_used = 9;
    m_lastNode = 0;
    m_lastType = 0;
    m_selectLines.clear();
}

void VHTMLCompiledPage::Shrink() {
    m_buffer.Resize(m_used);
}

// Only SELECT nodes have a recorded line; other nodes, and nodes of another page, give 0.
int VHTMLCompiledPage::GetNodeLine(Node node) const {
    const unsigned char* first = m_buffer.GetData();
    if (node < first || node >= first + m_used)
        return 0;
    const auto offset = static_cast<unsigned int>(node - first);
    // The entries are in ascending order without sorting, because nodes are only ever appended and
    // their offsets grow. The search finds the first offset that is not smaller, so equality is
    // tested afterwards.
    const auto found = std::lower_bound(m_selectLines.begin(), m_selectLines.end(), offset,
                                        [](const std::pair<unsigned int, int>& entry,
                                           unsigned int at) { return entry.first < at; });
    return found != m_selectLines.end() && found->first == offset ? found->second : 0;
}

// Bytes 1 to 4 hold the distance from this node to the next, 0 in the last one. Distances instead
// of pointers keep the chain intact when the buffer is resized.
VHTMLCompiledPage::Node VHTMLCompiledPage::GetNextNode(Node node) {
    const unsigned int distance = ReadInt(node + 1);
    return distance ? node + distance : nullptr;
}

// The stored distance has no sign; the type gives the direction. A loop's end and CONTINUE go back
// to the loop's opening node, the others go forward. A distance of 0 means that CheckStructure set
// no target.
VHTMLCompiledPage::Node VHTMLCompiledPage::GetJumpTarget(Node node) {
    const int type = GetNodeType(node);
    if (!HasJump(type))
        return nullptr;
    const unsigned int distance = ReadInt(node + 9);
    if (distance == 0)
        return nullptr;
    return (type == NODE_WHILE_END || type == NODE_CONTINUE) ? node - distance : node + distance;
}

const unsigned char* VHTMLCompiledPage::GetPayload(Node node) {
    return node + (HasJump(GetNodeType(node)) ? 13 : 9);
}

// Plain text is stored as UTF-8, every other payload as UTF-16. The characters are copied out
// rather than viewed in place, because the payload may not be aligned for char16_t.
String VHTMLCompiledPage::GetNodeText(Node node) {
    const unsigned char* payload = GetPayload(node);
    const unsigned int size = GetPayloadSize(node);
    if (GetNodeType(node) == NODE_TEXT)
        return Utf8ToWide(std::string_view(reinterpret_cast<const char*>(payload), size));
    std::u16string text(size / 2, u'\0');
    std::memcpy(text.data(), payload, text.size() * 2);
    return String(std::u16string_view(text));
}

// Fills the caller's string directly for UTF-16 payloads, without the temporary text that the
// other overload builds. An empty payload is handled apart, so no buffer of length 0 is asked for.
void VHTMLCompiledPage::GetNodeText(Node node, String& out) {
    if (GetNodeType(node) == NODE_TEXT) {
        out = GetNodeText(node);
        return;
    }
    const unsigned int count = GetPayloadSize(node) / 2;
    if (count == 0) {
        out.Clear();
        return;
    }
    char16_t* chars = out.GetBufferSetLength(count);
    std::memcpy(chars, GetPayload(node), count * 2);
    out.ReleaseBuffer();
}

// needed is the whole size the page will have, not the growth. The sum is made in 64 bits so that
// it cannot wrap before it is compared with the limit.
void VHTMLCompiledPage::Reserve(unsigned int needed) {
    const uint64_t total = uint64_t(needed) + reserveBytes;
    if (total > maxPageBytes)
        throw VHTMLHardException(HTML_ERROR_PAGE_TOO_LARGE,
                                 u"Compiled template too large in file '" + m_name + u"'");
    const unsigned int capacity = m_buffer.GetSize();
    if (capacity >= total)
        return;
    // Adding half the old capacity keeps a long run of small appends from resizing each time. With
    // a capacity of 64 and 100 bytes needed, the total is 100 + 1035 = 1135 and the new size 1135
    // + 32 = 1167. The cap below never falls under the total, which has already passed the limit
    // test.
    uint64_t grown = total + capacity / 2;
    if (grown > maxPageBytes + uint64_t(reserveBytes))
        grown = maxPageBytes + uint64_t(reserveBytes);
    m_buffer.Resize(static_cast<unsigned int>(grown));
}

void VHTMLCompiledPage::AppendNode(int type, const void* payload, unsigned int size) {
    // Text that follows text extends the last node instead of starting a new one. That node has no
    // successor yet, so only its payload size changes. Scan can therefore hand over text in small
    // pieces at no cost in nodes.
    if (type == NODE_TEXT && m_lastType == NODE_TEXT) {
        Reserve(m_used + size);
        // The address is taken only after Reserve, which may have resized the buffer; for the same
        // reason m_lastNode is an offset and not a pointer.
        unsigned char* node = m_buffer.GetData() + m_lastNode;
        WriteInt(node + 5, ReadInt(node + 5) + size);
        if (size)
            std::memcpy(m_buffer.GetData() + m_used, payload, size);
        m_used += size;
        return;
    }
    const unsigned int header = HasJump(type) ? 13 : 9;
    // The first real node takes the place of the empty one from Reset; later ones start at the end
    // of the used bytes. A first text node of two bytes takes 9 + 2 = 11, so the next node starts
    // at 11 and the link written to the first is 11.
    const unsigned int position = m_lastType == 0 ? m_lastNode : m_used;
    // Reserve can raise, so it comes before any write: a page that hits the limit keeps its old
    // chain unchanged.
    Reserve(position + header + size);
    unsigned char* data = m_buffer.GetData();
    if (m_lastType != 0)
        WriteInt(data + m_lastNode + 1, position - m_lastNode);
    unsigned char* node = data + position;
    node[0] = static_cast<unsigned char>(type);
    WriteInt(node + 1, 0);
    WriteInt(node + 5, size);
    if (header == 13)
        WriteInt(node + 9, 0);
    if (size)
        std::memcpy(node + header, payload, size);
    m_used = position + header + size;
    m_lastNode = position;
    m_lastType = type;
}

void VHTMLCompiledPage::AppendText(std::u16string_view text) {
    // The first call only measures the UTF-8 length, the second one writes into a string of
    // exactly that size.
    const size_t bytes = Utf8::FromUtf16(text.data(), text.size(), nullptr, Utf8::unlimited);
    std::string utf8(bytes, '\0');
    Utf8::FromUtf16(text.data(), text.size(), utf8.data(), utf8.size());
    AppendNode(NODE_TEXT, utf8.data(), static_cast<unsigned int>(utf8.size()));
}

void VHTMLCompiledPage::AddNode(int type, std::u16string_view text) {
    // A node keeps its type in a single byte, and 0 is kept for the empty node.
    if (type <= 0 || type > 255)
        return;
    // Tested before the length is doubled and narrowed to 32 bits below.
    if (text.size() > maxPageBytes)
        throw VHTMLHardException(HTML_ERROR_PAGE_TOO_LARGE,
                                 u"Compiled template too large in file '" + m_name + u"'");
    VHTMLCompiledPage* target = Target();
    if (type == NODE_TEXT) {
        if (text.empty())
            return;
        // Between the SCRIPT tags text is stored as it is, because shortening runs of blanks or
        // dropping line feeds could change string literals or join a line comment with the code
        // after it.
        if (m_inScript) {
            target->AppendText(text);
        } else {
            const std::u16string compacted = Compact(text);
            if (!compacted.empty())
                target->AppendText(compacted);
        }
        return;
    }
    // The target need not be this page, so the line of a SELECT is recorded there, where the
    // node's offset has its meaning. m_tagLine belongs to the page that scans.
    target->AppendNode(type, text.data(), static_cast<unsigned int>(text.size() * 2));
    if (type == NODE_SELECT && m_tagLine > 0)
        target->m_selectLines.emplace_back(target->m_lastNode, m_tagLine);
}

// False means that nothing was written, which lets CompileTag fall back to the tag's own node. A
// NAME without a value on a SELECT thus ends as a SELECT node with an empty payload, which
// CheckStructure reports.
bool VHTMLCompiledPage::AddTagNode(int type, std::u16string_view value) {
    if (type == 0)
        return false;
    if (type == NODE_MACRO_END) {
        EndMacroDefinition();
        return true;
    }
    if (value.empty())
        return false;
    const bool defining = m_macro.Get() != nullptr;
    std::u16string text(value);
    // Inside a macro definition the quotes stay in the stored body, since its values pass through
    // here again when the macro is called, and are stripped then. References and script blocks
    // keep theirs because quotes are part of their syntax; the HTML tag types lie above this range
    // and keep theirs too.
    if (type >= 2 && type <= 54 && type != NODE_REFERENCE && type != NODE_SCRIPT && !defining)
        text = RemoveQuotes(value);
    // A macro name met while another macro is being defined starts nothing new; the definition
    // already open goes on until the next closing tag.
    if (type == NODE_MACRO_NAME) {
        if (!defining)
            BeginMacroDefinition(String(std::u16string_view(text)));
        return true;
    }
    AddNode(type, text);
    return true;
}

void VHTMLCompiledPage::AddOwnNode(int type) {
    if (type == NODE_MACRO_END)
        EndMacroDefinition();
    else
        AddNode(type, std::u16string_view());
}

// With a cache the macro's page comes from the cache, where FindMacro can look it up later under
// this file's key. Without one the page serves only to receive the body, and is let go when the
// definition ends.
void VHTMLCompiledPage::BeginMacroDefinition(const String& name) {
    if (m_cache)
        m_macro = m_cache->BeginMacro(name, m_fileKey);
    else
        m_macro = VHTMLPagePtr(new VHTMLCompiledPage(nullptr, name, m_fileKey));
}

// Does nothing when no definition is open, so Compile can call it before, after and on failure. A
// macro that is never closed ends with its file.
void VHTMLCompiledPage::EndMacroDefinition() {
    if (!m_macro.Get())
        return;
    m_macro->Shrink();
    m_macro.Release();
}

bool VHTMLCompiledPage::Compile(const String& customFolder, const String& defaultFolder,
                                const String& pageName, const String& extension) {
    VMutex standalone;
    // With a cache all its compilations share one mutex, and IncludeTemplate asks the cache for
    // pages while it is held. A page without a cache locks a mutex of its own, which no other
    // thread sees.
    VScopedLock lock(m_cache ? m_cache->GetCompileMutex() : standalone);
    Reset(pageBufferBytes);
    m_inScript = false;
    EndMacroDefinition();
    // Macros left from an earlier compilation of this file must go before the text is read, or a
    // macro deleted from the template would still be callable. The key is made here because
    // m_fileKey is set only in ReadTemplate.
    if (m_cache)
        m_cache->ForgetMacros(VHTMLTemplateCache::MakeFileKey(pageName));
    bool found;
    try {
        found = ReadTemplate(customFolder, defaultFolder, pageName, extension);
    } catch (...) {
        // Without this a failed compilation would leave m_macro set after the exception.
        EndMacroDefinition();
        throw;
    }
    EndMacroDefinition();
    // The buffer gets its final size before CheckStructure takes raw addresses into it. Only this
    // page's nodes are checked: a macro's body is checked as part of the page it is expanded into,
    // so one macro may open a block that another closes.
    Shrink();
    CheckStructure();
    return found;
}

bool VHTMLCompiledPage::ReadTemplate(const String& customFolder, const String& defaultFolder,
                                     const String& pageName, const String& extension) {
    // Names, folders and extension are kept because IncludeTemplate looks up included templates
    // with them and error messages quote the name.
    m_name = pageName;
    m_fileKey = VHTMLTemplateCache::MakeFileKey(pageName);
    m_customFolder = customFolder;
    m_defaultFolder = defaultFolder;
    m_extension = extension;
    std::u16string text;
    if (!ReadTemplateText(customFolder, defaultFolder, pageName, text))
        return false;
    Scan(text);
    return true;
}

// Cuts the text into plain text, references, tags, script blocks and comments.
void VHTMLCompiledPage::Scan(std::u16string& text) {
    // The view shares the string's storage. Characters in text are overwritten further down but
    // never inserted or removed, so the view and all positions stay valid.
    const std::u16string_view s(text);
    const size_t n = s.size();
    size_t cursor = 0;
    // Lines are counted in the text as read: the scan blanks line feeds behind tags.
    std::vector<size_t> lineStarts{0};
    for (size_t i = 0; i < n; ++i)
        if (s[i] == u'\n')
            lineStarts.push_back(i + 1);
    // Clears the line number on every way out, the early returns and exceptions included, so that
    // no SELECT added later takes the line of an old tag.
    struct Leave {
        int& line;
        ~Leave() { line = 0; }
    } leave{m_tagLine};
    while (cursor < n) {
        const size_t p = s.find_first_of(u"<#", cursor);
        if (p == npos) {
            AddNode(NODE_TEXT, s.substr(cursor));
            return;
        }
        if (s[p] == u'#') {
            // Macro calls and functions may carry blanks, brackets and quotes in their
            // arguments: past the sixth character only '#' ends them.
            const std::u16string_view after = s.substr(p + 1);
            const bool long_ =
                StartsWithNoCase(after, u"macro:") || StartsWithNoCase(after, u"fn:");
            size_t d = p + 1;
            // Searches for the character that ends the reference. In "#macro:box:a b#" the colon
            // of the prefix is at distance 6, so the blank further on is passed over and the last
            // '#' ends it.
            for (;;) {
                d = s.find_first_of(u" #<>'\"", d);
                if (d == npos || !(long_ && d - p > 6 && s[d] != u'#'))
                    break;
                ++d;
            }
            // Nothing ends the reference, so the '#' is ordinary text and the scan goes on right
            // behind it.
            if (d == npos) {
                AddNode(NODE_TEXT, s.substr(cursor, p + 1 - cursor));
                cursor = p + 1;
                continue;
            }
            AddNode(NODE_TEXT, s.substr(cursor, p - cursor));
            // A closing '#' stays in the payload: "#name#" gives "name#", while "#name<" gives
            // "name" and leaves the '<' to the next round. The reader of the node can so tell the
            // two forms apart.
            const bool closed = s[d] == u'#';
            const size_t end = closed ? d + 1 : d;
            const std::u16string_view reference = s.substr(p + 1, end - p - 1);
            // A macro call that cannot be expanded stays in the page as a reference node.
            if (!(closed && StartsWithNoCase(reference, u"macro:") &&
                  ExpandMacro(reference.substr(6))))
                AddNode(NODE_REFERENCE, reference);
            cursor = end;
            continue;
        }
        AddNode(NODE_TEXT, s.substr(cursor, p - cursor));
        if (p + 1 < n && s[p + 1] == u'~') {
            const size_t close = s.find(u"~>", p + 2);
            // An unclosed script block puts the error in the page and ends the scan; the rest of
            // the template is not compiled.
            if (close == npos) {
                AddNode(NODE_TEXT,
                        u"<i>VHTML Syntax Error: End of script tag '~&gt;' not found</i><p>");
                return;
            }
            AddNode(NODE_SCRIPT, s.substr(p + 2, close - p - 2));
            cursor = close + 2;
            continue;
        }
        if (p + 1 < n && s[p + 1] == u'*') {
            // An engine comment leaves no node. Without its end everything up to the end of the
            // template is dropped.
            const size_t close = s.find(u"*>", p + 2);
            if (close == npos)
                return;
            cursor = close + 2;
            continue;
        }
        // Only a known tag name makes a tag, so the end is looked for only then.
        size_t nameEnd;
        if (MatchTag(s.substr(p), nameEnd) >= 0) {
            size_t e = p + 1;
            char16_t quote = 0;
            // A '>' inside quotes does not end the tag, so VALUE="a>b" stays in one piece. A tag
            // without an end runs to the end of the text.
            for (; e < n; ++e) {
                const char16_t c = s[e];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                } else if (IsQuote(c)) {
                    quote = c;
                } else if (c == u'>') {
                    break;
                }
            }
            const size_t tagEnd = e < n ? e + 1 : n;
            // upper_bound counts the line starts at or before the tag. With "ab", a line feed and
            // then a tag, the starts are 0 and 3, the tag is at 3, and the line is 2.
            m_tagLine = static_cast<int>(std::upper_bound(lineStarts.begin(), lineStarts.end(), p) -
                                         lineStarts.begin());
            if (CompileTag(s.substr(p, tagEnd - p))) {
                cursor = tagEnd;
                // A line that holds only tags leaves no blank line.
                if (cursor < n && text[cursor] == u'\n')
                    text[cursor] = u' ';
                else if (cursor + 1 < n && text[cursor] == u'\r' && text[cursor + 1] == u'\n')
                    text[cursor] = text[cursor + 1] = u' ';
                continue;
            }
        }
        // For an unknown tag only the '<' is written and the scan goes on behind it, so references
        // and engine tags inside ordinary HTML markup are still found.
        AddNode(NODE_TEXT, u"<");
        cursor = p + 1;
    }
}

bool VHTMLCompiledPage::CompileTag(std::u16string_view tag) {
    size_t nameEnd = 0;
    const int index = MatchTag(tag, nameEnd);
    if (index < 0)
        return false;
    const TagInfo& info = tagTable[index];
    if (info.id == NODE_HTML_SCRIPT)
        m_inScript = true;
    else if (info.id == NODE_HTML_SCRIPT_END)
        m_inScript = false;
    // A rewritten HTML tag becomes a sequence: its own node, its attributes in their order, and an
    // end node. <a href="x" class="y"> gives the A node, an HREF node with "x" still quoted, the
    // text class="y" with a space, and the end.
    if (info.html)
        AddNode(info.id, std::u16string_view());

    bool matched[9] = {};
    bool wrote = false;
    const size_t n = tag.size();
    size_t i = nameEnd;
    while (i < n && tag[i] != u'>') {
        if (IsBlank(tag[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        size_t equals = npos;
        char16_t quote = 0;
        // One attribute reaches to the first blank or '>' outside quotes, so no blanks may stand
        // around its '='. Only the first '=' divides name from value: WHERE=a=b has the value a=b.
        for (; i < n; ++i) {
            const char16_t c = tag[i];
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (IsQuote(c)) {
                quote = c;
            } else if (c == u'=' && equals == npos) {
                equals = i;
            } else if (IsBlank(c) || c == u'>') {
                break;
            }
        }
        const std::u16string_view source = tag.substr(start, i - start);
        const std::u16string_view name =
            equals == npos ? source : tag.substr(start, equals - start);
        const std::u16string_view value =
            equals == npos ? std::u16string_view() : tag.substr(equals + 1, i - equals - 1);
        int k = -1;
        for (int j = 0; j < 9 && info.attributes[j].name; ++j) {
            // Each attribute counts once. A repeated one is ignored in an engine tag and written
            // as plain text in an HTML tag.
            if (!matched[j] && EqualsNoCase(name, info.attributes[j].name)) {
                k = j;
                break;
            }
        }
        // Nodes are written in the order of the attributes in the template, not of the table. A
        // SELECT therefore needs NAME first, or CheckStructure finds the other attributes without
        // a SELECT before them.
        if (k >= 0) {
            matched[k] = true;
            if (info.attributes[k].id == NODE_INCLUDE) {
                IncludeTemplate(value);
                wrote = true;
            } else if (AddTagNode(info.attributes[k].id, value)) {
                wrote = true;
            }
        } else if (info.html) {
            AddAttributeText(source);
        }
    }
    if (info.html)
        AddNode(NODE_HTML_TAG_END, std::u16string_view());
    for (int j = 0; j < 9 && info.attributes[j].name; ++j) {
        if (info.attributes[j].required && !matched[j])
            throw VHTMLHardException(HTML_ERROR_MISSING_TAG,
                                     u"Required parameter missing in tag: " +
                                         EncodeTextW(String(tag), TextKind::Html));
    }
    // <V_COLUMN> alone writes node 16, while <V_COLUMN IFNULL=x> writes only node 19. A tag with
    // id 0 and no usable attribute leaves nothing in the page.
    if (!info.html && !wrote && info.id != 0)
        AddOwnNode(info.id);
    return true;
}

// An attribute of a rewritten HTML tag that the engine does not know: written as text, with
// its #...# references as reference nodes, and a space after it.
void VHTMLCompiledPage::AddAttributeText(std::u16string_view source) {
    size_t cursor = 0;
    for (;;) {
        const size_t p = source.find(u'#', cursor);
        if (p == npos)
            break;
        const size_t d = source.find_first_of(u"# <>'\"", p + 1);
        // Only a '#' closes a reference here. x="#id#" gives the text x=", the reference "id#" in
        // the same form as Scan writes it, and the text ". With any other end the first '#'
        // remains text.
        if (d != npos && source[d] == u'#') {
            AddNode(NODE_TEXT, source.substr(cursor, p - cursor));
            AddNode(NODE_REFERENCE, source.substr(p + 1, d - p));
            cursor = d + 1;
        } else {
            AddNode(NODE_TEXT, source.substr(cursor, p + 1 - cursor));
            cursor = p + 1;
        }
    }
    AddNode(NODE_TEXT, source.substr(cursor));
    AddNode(NODE_TEXT, u" ");
}

// INCLUDE NAME at compile time: the included template is compiled now and its macros become
// callable here; a missing one leaves an inline error text.
void VHTMLCompiledPage::IncludeTemplate(std::u16string_view value) {
    const String name{std::u16string_view(RemoveQuotes(value))};
    VHTMLPagePtr included;
    if (m_cache)
        included = m_cache->GetPage(m_customFolder, m_defaultFolder, name, m_extension, true);
    if (included.Get()) {
        // The node gets the value with its quotes, so that AddTagNode applies its own rule for
        // them; the unquoted name serves the lookup and the key.
        AddTagNode(NODE_INCLUDE, value);
        m_cache->ImportMacros(m_fileKey, VHTMLTemplateCache::MakeFileKey(name));
    } else {
        AddNode(NODE_TEXT, (u"<i>Error: Include file '" + name + u"' not found</i><p>").GetView());
    }
}

bool VHTMLCompiledPage::ExpandMacro(std::u16string_view call) {
    if (!call.empty() && call.back() == u'#')
        call.remove_suffix(1);
    const size_t colon = call.find(u':');
    const String name(call.substr(0, colon));
    // A macro called inside its own definition is left as a reference, since its body is not
    // finished and would be copied into itself.
    if (m_macro.Get() && m_macro->GetName().Equals(name))
        return false;
    if (!m_cache)
        return false;
    // The pointer object keeps hold of the macro's page for as long as its nodes are read below.
    const VHTMLPagePtr body = m_cache->FindMacro(m_fileKey, name);
    const VHTMLCompiledPage* macro = body.Get();
    if (!macro || macro == m_macro.Get())
        return false;

    // Arguments: split at commas outside quotes; a quoted one travels in a page variable.
    std::vector<String> arguments;
    if (colon != npos) {
        const std::u16string_view text = call.substr(colon + 1);
        size_t start = 0;
        char16_t quote = 0;
        // The loop goes one step past the end so that the last argument is closed like those
        // before a comma. An unclosed quote also ends there.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i < text.size()) {
                const char16_t c = text[i];
                if (quote) {
                    if (c == quote)
                        quote = 0;
                    continue;
                }
                if (IsQuote(c)) {
                    quote = c;
                    continue;
                }
                if (c != u',')
                    continue;
            }
            const String piece = String(text.substr(start, i - start)).Trim();
            const unsigned int length = piece.GetLength();
            if (length >= 2 && IsQuote(piece[0]) && piece[length - 1] == piece[0]) {
                // For a, 'b, c' the second argument becomes the variable ___1 with the value b, c,
                // if the counter was at 0. Both assignment nodes are written before the body, so
                // the variable is set when the body uses it, and the body receives the variable's
                // name. The counter is shared by all pages, which keeps the names of nested
                // expansions apart.
                const String variable = u"___" + String(++macroArgumentCounter, 10);
                AddNode(NODE_ASSIGN_NAME, variable.GetView());
                AddNode(NODE_ASSIGN_VALUE, piece.GetView().substr(1, length - 2));
                arguments.push_back(variable);
            } else {
                arguments.push_back(DecodeTextW(piece, TextKind::Script));
            }
            start = i + 1;
        }
    }

    Node node = macro->GetFirstNode();
    std::vector<String> parameters;
    // The parameter list, if there is one, is the first node of the body. Its outer quotes are
    // still there, because values are stored unstripped during a definition. The names are split
    // at every comma and not trimmed, so a blank after a comma would become part of the name.
    if (GetNodeType(node) == NODE_MACRO_PARAMS) {
        String list = GetNodeText(node);
        const unsigned int length = list.GetLength();
        if (length >= 2 && IsQuote(list[0]) && list[length - 1] == list[0])
            list = list.Mid(1, length - 2);
        const std::u16string_view view = list.GetView();
        size_t start = 0;
        for (;;) {
            const size_t comma = view.find(u',', start);
            parameters.push_back(
                DecodeTextW(String(view.substr(start, comma - start)), TextKind::Script));
            if (comma == npos)
                break;
            start = comma + 1;
        }
        node = macro->GetNextNode(node);
    }
    // The body is copied node by node to wherever this page is writing now, which can be another
    // macro's body. A reference node is copied as a reference; macro calls in the body were
    // expanded when the body was defined, as far as they were known then.
    for (; node; node = macro->GetNextNode(node)) {
        const int type = GetNodeType(node);
        if (type == NODE_EMPTY)
            continue;
        String text = GetNodeText(node);
        unsigned int brace;
        if (!parameters.empty() && text.Find(u'{', brace)) {
            // Parameters are replaced one after another in the same text, so an argument that
            // contains a later placeholder has that replaced as well. With parameters a and b and
            // arguments {b} and x, {a} ends as x. Missing arguments become empty texts, and
            // surplus ones are not used.
            for (size_t i = 0; i < parameters.size(); ++i) {
                const String placeholder = u"{" + parameters[i] + u"}";
                text = text.ReplaceAll(placeholder, i < arguments.size() ? arguments[i] : String());
            }
        }
        // Tags without attributes have an empty payload and are copied as they are.
        if (text.IsEmpty())
            AddOwnNode(type);
        else
            AddTagNode(type, text.GetView());
    }
    return true;
}

void VHTMLCompiledPage::ThrowUnexpected(Node node) const {
    String message = u"Unexpected tag in file '" + m_name + u"' tagId: ";
    message += NodeTypeText(GetNodeType(node));
    if (const Node next = GetNextNode(node)) {
        message += u" <BR> Before:  tagId: ";
        message += NodeTypeText(GetNodeType(next));
        message += u" '";
        message += GetNodeText(next);
        message += u"'";
    }
    throw VHTMLHardException(HTML_ERROR_UNEXPECTED_TAG, message);
}

void VHTMLCompiledPage::ThrowMissing(int expected, Node opening) const {
    String message = u"Missing tag in file '" + m_name + u"' tagId: ";
    message += NodeTypeText(expected);
    message += u" [";
    message += GetNodeText(opening);
    message += u"]";
    throw VHTMLHardException(HTML_ERROR_MISSING_TAG, message);
}

// Nodes link only forward, so their offsets are first gathered in a list that can be indexed both
// ways. The steps below write only jump distances, which already have their place in the header,
// so no node moves. Each kind of block is paired on its own stack and not compared with the
// others.
void VHTMLCompiledPage::CheckStructure() {
    unsigned char* data = m_buffer.GetData();
    std::vector<unsigned int> at;
    for (Node node = GetFirstNode(); node; node = GetNextNode(node))
        at.push_back(static_cast<unsigned int>(node - data));
    const size_t count = at.size();
    auto type = [&](size_t i) { return static_cast<int>(data[at[i]]); };
    auto node = [&](size_t i) { return static_cast<Node>(data + at[i]); };
    // The distance is stored without a sign, as GetJumpTarget expects. The source node must be of
    // a type with a jump field, otherwise these four bytes would overwrite its payload.
    auto setJump = [&](size_t from, size_t to) {
        const unsigned int distance = at[from] > at[to] ? at[from] - at[to] : at[to] - at[from];
        WriteInt(data + at[from] + 9, distance);
    };
    auto between = [](int t, int low, int high) { return t >= low && t <= high; };

    // A closing node outside its opening one; reported after the pairing faults.
    size_t stray = npos;
    auto noteStray = [&](size_t i) {
        if (i < stray)
            stray = i;
    };
    // The pairing fault of the earliest opening node is reported first.
    struct Fault {
        size_t opening = npos;
        size_t at = 0;
        int missing = 0; // the missing closing type, or 0 for an unexpected node at `at`
    } fault;
    // The strict comparison keeps the first fault noted for the same opening node: an IF with two
    // ELSE and no end is reported for the second ELSE, not for the missing end.
    auto noteFault = [&](size_t opening, size_t where, int missing) {
        if (opening < fault.opening)
            fault = Fault{opening, where, missing};
    };
    auto raiseFault = [&]() {
        if (fault.opening == npos)
            return;
        if (fault.missing)
            ThrowMissing(fault.missing, node(fault.opening));
        ThrowUnexpected(node(fault.at));
    };

    // 1. IF, ELSE and /IF.
    {
        struct Open {
            size_t node;
            size_t elseNode;
        };
        std::vector<Open> open;
        for (size_t i = 0; i < count; ++i) {
            const int t = type(i);
            if (between(t, NODE_IF_TRUE, NODE_IF_NOTNULL)) {
                open.push_back({i, npos});
            } else if (t == NODE_ELSE) {
                if (open.empty()) {
                    noteStray(i);
                } else if (open.back().elseNode != npos) {
                    noteFault(open.back().node, i, 0);
                } else {
                    open.back().elseNode = i;
                    // With IF, text, ELSE, text, /IF the IF jumps to the ELSE and the ELSE to the
                    // /IF. Without an ELSE the IF jumps straight to the /IF.
                    setJump(open.back().node, i);
                }
            } else if (t == NODE_IF_END) {
                if (open.empty()) {
                    noteStray(i);
                    continue;
                }
                const Open o = open.back();
                open.pop_back();
                setJump(o.elseNode != npos ? o.elseNode : o.node, i);
            }
        }
        for (const Open& o : open)
            noteFault(o.node, o.node, NODE_IF_END);
        raiseFault();
    }

    // 2. WHILE, /WHILE, BREAK and CONTINUE.
    {
        struct Open {
            size_t node;
            std::vector<size_t> breaks;
        };
        std::vector<Open> open;
        for (size_t i = 0; i < count; ++i) {
            const int t = type(i);
            if (between(t, NODE_WHILE_TRUE, NODE_WHILE_NOTNULL)) {
                open.push_back({i, {}});
            } else if (t == NODE_WHILE_END) {
                if (open.empty()) {
                    noteStray(i);
                    continue;
                }
                // The loop's two ends point at each other: the opening node forward to leave the
                // loop, the closing one back to test it again.
                setJump(open.back().node, i);
                setJump(i, open.back().node);
                for (size_t b : open.back().breaks)
                    setJump(b, i);
                open.pop_back();
            } else if (t == NODE_BREAK) {
                if (open.empty())
                    noteStray(i);
                else
                    open.back().breaks.push_back(i);
            } else if (t == NODE_CONTINUE) {
                if (open.empty())
                    noteStray(i);
                else
                    setJump(i, open.back().node);
            }
        }
        // The outermost open loop is the one reported.
        if (!open.empty())
            ThrowMissing(NODE_WHILE_END, node(open.front().node));
    }

    // 3. ROW and /ROW, then COLUMN groups and /COLUMN.
    {
        std::vector<size_t> open;
        for (size_t i = 0; i < count; ++i) {
            const int t = type(i);
            if (t == NODE_ROW) {
                open.push_back(i);
            } else if (t == NODE_ROW_END) {
                if (open.empty()) {
                    noteStray(i);
                    continue;
                }
                setJump(open.back(), i);
                open.pop_back();
            }
        }
        if (!open.empty())
            ThrowMissing(NODE_ROW_END, node(open.front()));
    }
    {
        struct Open {
            size_t first;
            size_t second;
        };
        std::vector<Open> open;
        for (size_t i = 0; i < count; ++i) {
            const int t = type(i);
            if (between(t, NODE_COLUMN, NODE_COLUMN_IFNOTNULL)) {
                // One COLUMN tag: its consecutive 16-20 nodes, at most one condition after
                // the first.
                size_t j = i + 1;
                int conditions = 0;
                while (j < count && between(type(j), NODE_COLUMN, NODE_COLUMN_IFNOTNULL)) {
                    if (type(j) != NODE_COLUMN && ++conditions == 2)
                        noteFault(i, j, 0);
                    ++j;
                }
                // A tag with NAME and IFNULL makes two neighbouring nodes, and both need the jump
                // to /COLUMN, as either may be the one that skips the content. The index then
                // moves to the last node of the group, which the loop's own step passes.
                open.push_back({i, j > i + 1 ? i + 1 : npos});
                i = j - 1;
            } else if (t == NODE_COLUMN_END) {
                if (open.empty()) {
                    noteStray(i);
                    continue;
                }
                const Open o = open.back();
                open.pop_back();
                setJump(o.first, i);
                if (o.second != npos)
                    setJump(o.second, i);
            }
        }
        for (const Open& o : open)
            noteFault(o.first, o.first, NODE_COLUMN_END);
        raiseFault();
    }

    // 4. SELECT: a NAME, and its attributes directly after it.
    {
        // A SELECT is described either by WHERE and SORT or by SQL and TYPES; whichever pair comes
        // first rules out the other until the next SELECT node clears both flags.
        bool whereOrSort = false;
        bool sqlOrTypes = false;
        for (size_t i = 0; i < count; ++i) {
            const int t = type(i);
            if (t == NODE_SELECT) {
                if (GetPayloadSize(node(i)) == 0)
                    throw VHTMLHardException(HTML_ERROR_EMPTY_NAME,
                                             u"The NAME parameter cannot be empty");
                whereOrSort = sqlOrTypes = false;
            } else if (between(t, NODE_SELECT_WHERE, NODE_SELECT_TYPES)) {
                // The attributes must form an unbroken row behind their SELECT, so text or another
                // tag between them is an error.
                if (i == 0 || !between(type(i - 1), NODE_SELECT, NODE_SELECT_TYPES))
                    ThrowUnexpected(node(i));
                if (t == NODE_SELECT_WHERE || t == NODE_SELECT_SORT) {
                    if (sqlOrTypes)
                        ThrowUnexpected(node(i));
                    whereOrSort = true;
                } else if (t == NODE_SELECT_SQL || t == NODE_SELECT_TYPES) {
                    if (whereOrSort)
                        ThrowUnexpected(node(i));
                    sqlOrTypes = true;
                }
            }
        }
    }

    // 5. Closing tags without their opening tag.
    if (stray != npos)
        ThrowUnexpected(node(stray));
}

} // namespace Vantrel::ServerPages
