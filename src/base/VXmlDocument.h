// The system's own XML document: a text, and one record of offsets per node into that text.
//
// The text is the stored form. Names, attributes and texts are read from it on demand with a
// small tokenizer; every edit splices the text and shifts the offsets of the records after
// the splice, so that GetXmlText always returns the current document. The parser is not
// validating: it accepts what its rules accept (several top-level elements, top-level text,
// end tags matched ignoring case) and reports the failures as VXMLException 800. No DTD is
// processed and no entity but the five predefined ones is known, so nothing outside the text
// is ever read.
//
// Cursor. P is the parent whose children are being walked, C the current node among them
// (0 = before the first), K a child of C (0 = before the first). Node 0 is the document.
// Operations without "Child" in their name act on C, those with it on K. Removing a node
// clears its record; its index is not reused until the next load, and cursor positions or
// bookmarks still naming it answer 801.
//
// Limits. Loading refuses, with 800, texts longer than the maximum length and elements nested
// deeper than the maximum depth. Both default to the process-wide defaults, which the server
// configuration may change; edits are not limited (offsets are 32-bit).
#pragma once

#include "base/StringT.h"
#include "base/VPointerArray.h"
#include "base/VXMLException.h"
#include "base/VXmlBuilder.h"

#include <cstdint>

// Node types; a type mask is a sum of them.
enum : int {
    XML_NODE_ELEMENT = 1,
    XML_NODE_TEXT = 2,
    XML_NODE_WHITESPACE = 4, // a text of white space only
    XML_NODE_CDATA = 8,
    XML_NODE_PI = 16, // processing instruction
    XML_NODE_COMMENT = 32,
    XML_NODE_DOCTYPE = 64,
};

// One node: offsets into the text, its type and its links (indexes, 0 = none or the
// document). A cleared (removed) record is all zero.
struct VXmlNode {
    int32_t start;       // first character
    int32_t tagEnd;      // element: the ">" of the start tag; other nodes: the last character
    int32_t contentPos;  // element with content: the "<" of its end tag; else tagEnd - 1
    int32_t end;         // last character
    int32_t type;        // node type, 0 for a cleared record
    int32_t parent;      // 0 = top level
    int32_t firstChild;  // 0 = none
    int32_t nextSibling; // 0 = none
};

class VXmlDocument : public VXmlBuilder {
public:
    static constexpr unsigned int builtInMaxDepth = 256;
    static constexpr unsigned int builtInMaxLength = 16u * 1024 * 1024; // characters

    // Limits new documents start with (thread-safe; 0 restores the built-in value).
    static void SetDefaultLimits(unsigned int maxDepth, unsigned int maxLength);
    static unsigned int GetDefaultMaxDepth();
    static unsigned int GetDefaultMaxLength();

    // Whether every character of the text, and every character reference in it, is one that
    // XML 1.0 allows (no control character but tab, line feed and carriage return, no
    // surrogate alone, no U+FFFE or U+FFFF). The reader takes what it is given; a door that
    // must answer only XML asks this first.
    static bool HoldsOnlyXmlCharacters(const Vantrel::String& text);
    // The text without the characters XML 1.0 forbids (CDATA sections cannot escape them).
    static Vantrel::String XmlCharactersOf(const Vantrel::String& text);

    // Empty: no text, node 0 only, cursor at the top.
    VXmlDocument();
    // Load of the text (800 and 808 as Load raises them).
    explicit VXmlDocument(const char16_t* text);
    // An empty document, then Assign.
    VXmlDocument(const VXmlDocument& other);
    VXmlDocument& operator=(const VXmlDocument& other);
    ~VXmlDocument() override;

    // This document's limits (0 = the built-in value); they apply to later loads.
    void SetLimits(unsigned int maxDepth, unsigned int maxLength);
    unsigned int GetMaxDepth() const { return m_maxDepth; }
    unsigned int GetMaxLength() const { return m_maxLength; }

    // --- The shared producer operations ---
    // C must be an element (801): P = C, C = K, K = 0.
    void EnterElement() override;
    // P must not be the document (803): P = parent of P, C = old P, K = old C.
    void LeaveElement() override;
    // New element after C among P's children (last when C = 0); it becomes C. A text, when
    // given, is then set with SetText. Empty name: 807.
    int AddElement(const char16_t* name, const char16_t* text = nullptr) override;
    // New node after C (types 1, 2, 8, 16, 32, 64; others 806): an element's name, the
    // other nodes' text. An empty text node adds nothing and answers 0.
    int AddNode(int type, const char16_t* text) override;
    // Every top-level node of the document after C; the first becomes C. 0 when the
    // document has no nodes.
    int AddDocument(const VXmlDocument& document) override;
    // Attributes of C (an element or processing instruction, else 801).
    bool RemoveAttribute(const char16_t* name) override;
    void SetIntAttribute(const char16_t* name, int value) override;
    void SetAttribute(const char16_t* name, const char16_t* value) override;
    // Text of C: an element's whole content becomes one text (or CDATA) node; a text, CDATA,
    // comment or document type node is rewritten (empty text: 807); white space: 807;
    // processing instruction or the document: 801. CDATA falls back to an escaped text when
    // the text contains "]]>".
    void SetText(const char16_t* text, bool asCData = false) override;

    // --- Loading ---
    // Parses the text into a temporary document and assigns it: on failure this document is
    // unchanged. Answers the number of nodes.
    virtual int LoadFromText(const char16_t* text);
    // Copies the other's text, records and cursor (not its bookmarks or limits).
    virtual void Assign(const VXmlDocument& other);
    // Parses the text and appends its nodes at the end of the top level; the cursor stays.
    // Answers the index of the first appended node (0 when none).
    virtual int AppendText(const char16_t* text);
    virtual int AppendDocument(const VXmlDocument& document);
    // The whole document text.
    virtual Vantrel::String GetXmlText() const;
    // Stores the text trimmed of white space and parses it; bookmarks are emptied and the
    // cursor reset. A failure (800, 808) leaves an empty document holding the text (a text
    // over the length limit is not kept). Answers the number of nodes (0 for an empty text).
    virtual int Load(const char16_t* text);

    // --- Cursor ---
    // Next element after C among P's children whose name matches (null or empty matches
    // every element): C = it, K = 0. False leaves the cursor unchanged.
    virtual bool FindNextElement(const char16_t* name = nullptr);
    // As FindNextElement one level down: the next element after K among C's children. With
    // C = 0 it first moves C to the first element.
    virtual bool FindChildElement(const char16_t* name = nullptr);
    // Next node after C whose type is in the mask (mask 0: 806).
    virtual bool FindNext(int typeMask);
    // Number of ancestors of the cursor position: 0 at the top level.
    virtual int GetDepth() const;
    virtual void ResetChild();
    virtual void ResetCurrent();
    virtual void Reset();
    // Type of C; 801 when C = 0.
    virtual int GetNodeType() const;
    // Name of an element or processing instruction (801 for other nodes).
    virtual Vantrel::String GetName() const;
    virtual Vantrel::String GetChildName() const;
    // Text of C (see SetText); an element gives its first child's text when that is a text
    // or CDATA node, else empty. Entities are decoded. 801 for processing instructions.
    virtual Vantrel::String GetText() const;
    virtual Vantrel::String GetChildText() const;
    // Decoded value of an attribute of C, empty when absent.
    virtual Vantrel::String GetAttribute(const char16_t* name) const;
    virtual bool HasAttribute(const char16_t* name) const;
    virtual Vantrel::String GetChildAttribute(const char16_t* name) const;
    // Name of the index-th attribute (from 0) of C, empty when there are fewer.
    virtual Vantrel::String GetAttributeName(int index) const;
    // Bookmarks: the cursor stored by name (names compare ignoring case).
    virtual void SetBookmark(const char16_t* name);
    virtual bool GotoBookmark(const char16_t* name);
    // Offsets of C's first and last character; 801 when C = 0.
    virtual void GetRange(int& start, int& end) const;
    // The text as UTF-8, after setting the encoding of the "xml" declaration (if any) to
    // UTF-8. Encoding selectors other than 0 raise Vantrel::Exception ERROR_NEVERHERE.
    virtual void GetXmlBytes(Vantrel::NarrowString& bytes, int encoding = 0);

    // --- Editing ---
    virtual int InsertElementBefore(const char16_t* name, const char16_t* text = nullptr);
    // Children of C (an element, else 801): after or before K; the new node becomes K.
    virtual int AddChildElement(const char16_t* name, const char16_t* text = nullptr);
    virtual int InsertChildElementBefore(const char16_t* name, const char16_t* text = nullptr);
    virtual int InsertNodeBefore(int type, const char16_t* text);
    virtual int AddChildNode(int type, const char16_t* text);
    virtual int InsertChildNodeBefore(int type, const char16_t* text);
    virtual int InsertDocumentBefore(const VXmlDocument& document);
    virtual int AddChildDocument(const VXmlDocument& document);
    virtual int InsertChildDocumentBefore(const VXmlDocument& document);
    // The node's text loaded into the other document.
    virtual void CopyCurrent(VXmlDocument& document) const;
    virtual void CopyChild(VXmlDocument& document) const;
    virtual void Clear();
    // Removes C with its subtree (and the white space after it); C becomes its previous
    // sibling, K = 0. 801 when C = 0.
    virtual void RemoveCurrent();
    // Removes K; K becomes its previous sibling.
    virtual void RemoveChild();
    virtual bool RemoveChildAttribute(const char16_t* name);
    virtual void SetChildIntAttribute(const char16_t* name, int value);
    virtual void SetChildAttribute(const char16_t* name, const char16_t* value);
    virtual void SetChildText(const char16_t* text, bool asCData = false);

    // The record of a node (Vantrel::Exception ERROR_OUTOFRANGE past the table).
    const VXmlNode& GetNode(int index) const;
    int GetNodeCount() const { return static_cast<int>(m_nodes.GetCount()); }

private:
    struct Bookmark {
        Vantrel::String name;
        int parent;
        int current;
        int child;
    };
    // One found attribute: name and value offsets (the value without its quotes).
    struct Attribute {
        unsigned int nameStart, nameEnd, valueStart, valueEnd;
    };
    struct Fragment;

    VXmlNode& Node(int index) const;
    // The record of a node that exists (index in the table, not cleared); 801 otherwise.
    VXmlNode& LiveNode(int index) const;
    bool IsLive(int index) const;
    bool IsEmptyTag(const VXmlNode& node) const { return node.contentPos == node.tagEnd - 1; }
    Vantrel::String::View TextView(unsigned int start, unsigned int end) const;
    // Offsets of the name token of an element or processing instruction.
    bool NameRange(const VXmlNode& node, unsigned int& start, unsigned int& end) const;
    Vantrel::String NameOf(int index) const;
    Vantrel::String TextOf(int index) const;
    // Walks the attributes of an element or processing instruction; visit answers true to
    // stop. Answers whether visit stopped it. The walk also
    // stops at a quote left open, whose offset goes to openQuote when given.
    template <typename Visit>
    bool ForEachAttribute(const VXmlNode& node, Visit visit,
                          unsigned int* openQuote = nullptr) const;
    bool FindAttribute(int index, const char16_t* name, Attribute& found,
                       unsigned int* openQuote = nullptr) const;
    // An element or processing instruction for the attribute operations (801 otherwise).
    const VXmlNode& AttributeNode(int index) const;
    Vantrel::String AttributeOf(int index, const char16_t* name) const;
    bool RemoveAttributeOf(int index, const char16_t* name);
    void SetAttributeOf(int index, const char16_t* name, const char16_t* value);
    void SetTextOf(int index, const char16_t* text, bool asCData);
    bool NextMatching(int parent, int after, const char16_t* name, int typeMask, int& found) const;

    // Replaces count characters at position with the text and moves every offset at or past
    // the replaced range; records inside the range are the caller's to fix.
    void Splice(unsigned int position, unsigned int count, const Vantrel::String& text);
    // Inserts a fragment among the parent's children after or before the reference child
    // (0 = at the end or the beginning); answers the index of its first top-level node.
    int InsertFragment(int parent, int reference, bool after, const Fragment& fragment);
    int InsertNode(int parent, int reference, bool after, int type, const char16_t* text);
    int InsertDocument(int parent, int reference, bool after, const VXmlDocument& document);
    // Removes a node, its subtree and the white space after it; answers its previous sibling.
    int RemoveNode(int index);
    int PreviousSibling(int index) const;
    void ClearRecord(int index);

    void Parse();
    void CheckEncoding() const;
    [[noreturn]] void ParseError(const char16_t* format, const Vantrel::String& name) const;

    Vantrel::String m_text;
    VOwnedRecordArray<VXmlNode> m_nodes;
    int m_parent = 0;
    int m_current = 0;
    int m_child = 0;
    VOwnedRecordArray<Bookmark> m_bookmarks;
    unsigned int m_maxDepth;
    unsigned int m_maxLength;
};
