// A compiled template: one contiguous byte buffer of nodes that the interpreter walks without
// parsing the template again. Also the body of a macro, filled by the page that defines it.
//
// Node layout (integers 32-bit little-endian):
//   0      1 byte   node type (VHTMLNodeType)
//   1      4 bytes  distance from this node to the next one; 0 on the last node
//   5      4 bytes  payload length in bytes
//   9      4 bytes  jump distance, only for the types where HasJump is true
//   9/13   payload  UTF-8 text for text nodes, UTF-16LE for every other node (no terminator)
// A fresh buffer holds one empty node of type 0, which the first real node overwrites; a page
// whose file held nothing stays that single node.
//
// Jumps are filled in by the structure checks. They lead forward (to the partner tag), except
// for /WHILE and CONTINUE, which lead back to their WHILE; GetJumpTarget knows the direction.
#pragma once

#include "base/StringT.h"
#include "base/VBuffer.h"
#include "base/VCountedPtr.h"

#include <atomic>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

namespace Vantrel::ServerPages {

enum VHTMLNodeType : uint8_t {
    NODE_EMPTY = 0,
    NODE_TEXT = 1,
    NODE_FORMAT_NAME = 2,
    NODE_FORMAT_VALUE = 3,
    NODE_SELECT = 4, // SELECT NAME: the table
    NODE_SELECT_WHERE = 5,
    NODE_SELECT_SORT = 6,
    NODE_SELECT_SHOWROWS = 7,
    NODE_SELECT_LOADROWS = 8,
    NODE_SELECT_LOADALLROWS = 9,
    NODE_SELECT_FIRSTROW = 10,
    NODE_SELECT_SQL = 11,
    NODE_SELECT_TYPES = 12,
    NODE_SELECT_END = 13,
    NODE_ROW = 14,
    NODE_ROW_END = 15,
    NODE_COLUMN = 16, // COLUMN, or its NAME
    NODE_COLUMN_IFTRUE = 17,
    NODE_COLUMN_IFFALSE = 18,
    NODE_COLUMN_IFNULL = 19,
    NODE_COLUMN_IFNOTNULL = 20,
    NODE_COLUMN_END = 21,
    NODE_REFERENCE = 22,
    NODE_IF_TRUE = 23,
    NODE_IF_FALSE = 24,
    NODE_IF_NULL = 25,
    NODE_IF_NOTNULL = 26,
    NODE_ELSE = 27,
    NODE_IF_END = 28,
    NODE_MACRO_NAME = 29,   // never stored
    NODE_MACRO_PARAMS = 30, // first node of a macro body
    NODE_MACRO_END = 31,    // never stored
    NODE_ASSIGN_NAME = 32,
    NODE_ASSIGN_VALUE = 33,
    NODE_ASSIGNLOOKUP_NAME = 34,
    NODE_ASSIGNLOOKUP_VALUE = 35,
    NODE_ASSIGNLIST_NAME = 36,
    NODE_ASSIGNLIST_VALUE = 37,
    NODE_INCLUDE = 38,
    NODE_INCLUDE_DUPLICATES = 39,
    NODE_INCLUDE_CACHE = 40,
    NODE_PUSH_NAME = 41,
    NODE_PUSH_VALUE = 42,
    NODE_POP = 43,
    NODE_POP_NAME = 44,
    NODE_SCRIPT = 45,
    NODE_WHILE_TRUE = 46,
    NODE_WHILE_FALSE = 47,
    NODE_WHILE_NULL = 48,
    NODE_WHILE_NOTNULL = 49,
    NODE_WHILE_END = 50,
    NODE_BREAK = 51,
    NODE_CONTINUE = 52,
    NODE_MODULE = 53,
    NODE_HTML_TAG_END = 55,
    NODE_HTML_A = 56,
    NODE_HTML_HREF = 57,
    NODE_HTML_SCRIPT = 58,
    NODE_HTML_SCRIPT_END = 59,
};

class VHTMLTemplateCache;
class VHTMLCompiledPage;

// Pages and macro bodies are handed out counted, so a run keeps its page while the cache
// drops or replaces it.
using VHTMLPagePtr = VLockedCountedPtr<VHTMLCompiledPage>;

class VHTMLCompiledPage {
public:
    // A position in the node buffer, valid while the page lives.
    using Node = const unsigned char*;

    // Compile states, kept for the cache.
    enum State : int { STATE_NEW, STATE_COMPILING, STATE_COMPILED, STATE_DROPPED };

    // A page of the cache.
    explicit VHTMLCompiledPage(VHTMLTemplateCache* cache);
    // A macro body: its name and the key of the file that defines it.
    VHTMLCompiledPage(VHTMLTemplateCache* cache, const String& macroName, const String& fileKey);
    VHTMLCompiledPage(const VHTMLCompiledPage&) = delete;
    VHTMLCompiledPage& operator=(const VHTMLCompiledPage&) = delete;
    virtual ~VHTMLCompiledPage();

    // Reads and compiles the template file of pageName (see VHTMLTemplateFile.h); the
    // extension is passed on to included templates. Returns whether the file was found; a
    // page whose file was not found is a valid empty page. Compile errors raise
    // VHTMLHardException (453, 456, 459, and 451 and 454 for the limits below).
    bool Compile(const String& customFolder, const String& defaultFolder, const String& pageName,
                 const String& extension);
    // Locates and reads the file and feeds its pieces to the compiler (no structure checks).
    bool ReadTemplate(const String& customFolder, const String& defaultFolder,
                      const String& pageName, const String& extension);
    // Compiles the text of one tag, both angle brackets included; false when it is no tag of
    // the template language (it then passes as text).
    bool CompileTag(std::u16string_view tag);
    // Appends a node; text is compacted outside <SCRIPT> and merged into a preceding text
    // node. While a macro is being defined, nodes go into its body.
    void AddNode(int type, std::u16string_view text);
    // Appends the node of an attribute value: nothing for type 0 or an empty value, the end of
    // a macro definition for type 31, the start of one for type 29; quotes removed for the
    // types 2-54 except references and script blocks (and not while a macro is being defined).
    // Returns whether the value was taken.
    bool AddTagNode(int type, std::u16string_view value);
    // Expands a macro call: the reference text after "macro:" (name, optionally ':' and the
    // arguments, optionally the closing '#'). False when the macro is unknown or is the one
    // being defined.
    bool ExpandMacro(std::u16string_view call);
    // Pairs the tags and fills in the jumps; raises on the first fault.
    void CheckStructure();

    // The page name (for a macro body, the macro name).
    const String& GetName() const { return m_name; }
    const String& GetFileKey() const { return m_fileKey; }
    const String& GetCustomFolder() const { return m_customFolder; }
    const String& GetDefaultFolder() const { return m_defaultFolder; }
    const String& GetExtension() const { return m_extension; }
    VHTMLTemplateCache* GetCache() const { return m_cache; }

    // --- Node access for the interpreter ---
    Node GetFirstNode() const { return m_buffer.GetData(); }
    // The node after node; null after the last.
    static Node GetNextNode(Node node);
    static int GetNodeType(Node node) { return node[0]; }
    static bool HasJump(int type);
    // Where the node's jump leads; null when it has none (or it was not set).
    static Node GetJumpTarget(Node node);
    static unsigned int GetPayloadSize(Node node) { return ReadInt(node + 5); }
    static const unsigned char* GetPayload(Node node);
    // The payload as wide text (text nodes are converted from UTF-8).
    static String GetNodeText(Node node);
    // The same into out (replacing it), without a temporary copy of other nodes' text.
    static void GetNodeText(Node node, String& out);
    // Bytes used by the nodes.
    unsigned int GetSize() const { return m_used; }
    // The line of the template file (from 1) where the SELECT tag of a SELECT node of this
    // page stands; 0 for other nodes and for nodes that a macro call brought in.
    int GetNodeLine(Node node) const;

    // Compiled pages larger than this raise 451: node distances are 32-bit.
    static constexpr unsigned int maxPageBytes = 64u << 20;
    // Initial buffer sizes of a page and of a macro body.
    static constexpr unsigned int pageBufferBytes = 100000;
    static constexpr unsigned int macroBufferBytes = 24000;

    // For the cache: the compile state, read without the compile lock by GetPage.
    int GetState() const { return m_state.load(std::memory_order_acquire); }
    void SetState(int state) { m_state.store(state, std::memory_order_release); }

private:
    static unsigned int ReadInt(const unsigned char* at) {
        return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<unsigned int>(at[3]) << 24);
    }
    static void WriteInt(unsigned char* at, unsigned int value);

    void Reset(unsigned int capacity);
    void Shrink();
    // Appends a node of type with the payload bytes (text nodes merge into a text node).
    void AppendNode(int type, const void* payload, unsigned int size);
    void AppendText(std::u16string_view text);
    void Reserve(unsigned int needed);
    void Scan(std::u16string& text);
    // The tag's own node when none of its attributes wrote one.
    void AddOwnNode(int type);
    void AddAttributeText(std::u16string_view source);
    void IncludeTemplate(std::u16string_view value);
    void BeginMacroDefinition(const String& name);
    void EndMacroDefinition();
    VHTMLCompiledPage* Target() { return m_macro.Get() ? m_macro.Get() : this; }
    [[noreturn]] void ThrowUnexpected(Node node) const;
    [[noreturn]] void ThrowMissing(int expected, Node opening) const;

    VHTMLTemplateCache* m_cache;
    VBuffer m_buffer;
    unsigned int m_used = 0;     // bytes used
    unsigned int m_lastNode = 0; // offset of the last node written
    int m_lastType = 0;          // its type; 0 before the first
    bool m_inScript = false;
    int m_tagLine = 0; // line of the tag being compiled; 0 outside Scan
    // Offsets of the SELECT nodes with their lines, in offset order.
    std::vector<std::pair<unsigned int, int>> m_selectLines;
    VHTMLPagePtr m_macro; // the body being defined
    String m_name;
    String m_fileKey;
    String m_customFolder;
    String m_defaultFolder;
    String m_extension;
    std::atomic<int> m_state{STATE_NEW};
};

} // namespace Vantrel::ServerPages
