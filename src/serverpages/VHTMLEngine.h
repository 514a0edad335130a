// The template interpreter: runs a compiled page into an output stream.
//
// One engine serves one rendering at a time. It holds the page variables (names compared
// without regard to case), the value stack, the row sets of the SELECTs of the current page
// and the row and column state that the special "_" names report; everything else it asks of
// its provider chain and row-set source, which belong to the caller.
//
// References (#name#, #html:name#, #format:MONEY:name#, #fn:strleft:name,'3'#) resolve in
// this order: a name without '_' is a page variable, else a column of the current row (or of
// the named table's current row for "Table.column"), else a variable of the row set's data
// table; a name with '_' is a special name, else a provider's value, else the page variable.
// A reference that nothing resolves is written back as it stands.
#pragma once

#include "base/StringT.h"
#include "base/VOutputStream.h"
#include "base/VPointerArray.h"
#include "base/VStringArray.h"
#include "serverpages/VHTMLCompiledPage.h"
#include "serverpages/VHTMLProviderChain.h"
#include "serverpages/VHTMLRowSet.h"
#include "serverpages/VHTMLScriptHost.h"
#include "serverpages/VPageVariables.h"

#include <functional>
#include <set>
#include <utility>
#include <vector>

namespace Vantrel::ServerPages {

class VHTMLTemplateCache;

// The encoding kinds of reference prefixes (EncodeTextW kinds).
enum VHTMLEncoding : int {
    ENCODING_LITERAL = 0,  // literal:
    ENCODING_URL = 1,      // cgi:
    ENCODING_URLEMAIL = 2, // urlemail:
    ENCODING_HTML = 3,     // html:
    ENCODING_HTMLBR = 4,   // htmlbr:
    ENCODING_HTMLNBSP = 5, // htmlnbsp:
    ENCODING_CSTRING = 6,  // cstring:
    ENCODING_LIKE = 7,     // like:
    ENCODING_CSV = 8,      // csv:
    ENCODING_SQCSV = 9,    // sqcsv:
    ENCODING_WML = 10,     // wml:
};

class VHTMLEngine {
public:
    // WHILE loops run at most this often unless the page variable "_maxwhileloop" says else.
    static constexpr int defaultWhileLimit = 1000000;
    // SELECTs nested deeper than this (only a SELECT without its /SELECT inside a loop gets
    // there) raise 453 rather than exhaust the stack.
    static constexpr int maxSelectDepth = 64;
    // Characters a variable's name or value may hold unless SetMaxVariableLength says else: a
    // page that keeps growing a value (an assignment doubling it in a loop) fails with 460
    // before it takes the process's memory.
    static constexpr unsigned int defaultMaxVariableLength = 1024 * 1024;

    // The chain and the source are the caller's; the source may be null when no page has a
    // SELECT. Without a cache the process-wide one is used; without a script host the
    // expression language's own.
    VHTMLEngine(VHTMLProviderChain& chain, VHTMLRowSetSource* source,
                VHTMLTemplateCache* cache = nullptr, VHTMLScriptHost* scriptHost = nullptr);
    VHTMLEngine(const VHTMLEngine&) = delete;
    VHTMLEngine& operator=(const VHTMLEngine&) = delete;
    ~VHTMLEngine();

    // Resets the engine and gets the page from the template cache; false when no template
    // file has that name. Compile errors propagate.
    bool Open(const String& customFolder, const String& defaultFolder, const String& pageName,
              const String& extension);
    // Renders the opened page. Exceptions propagate unchanged.
    void Run(VOutputStream& out);
    // Forgets the page, its row sets, the value stack and the include set; page variables stay.
    void Reset();

    // Page variables; they survive Open and Reset. Setting one longer than the limit raises
    // 460, as do the assignments a page makes (also those a provider takes).
    void SetVariable(const String& name, const String& value);
    // A variable whose name and value the caller keeps alive until ForgetLentVariables or
    // ClearVariables: no copy is made (the posted fields of a request). The limit holds as for
    // SetVariable; a variable set later under the name wins.
    void LendVariable(const String& name, const String& value);
    void ForgetLentVariables();
    // The value, or null.
    const String* GetVariable(const String& name);
    void ClearVariables();
    // The limit on a variable's name and value, in characters (0: the default).
    void SetMaxVariableLength(unsigned int length) {
        m_maxVariableLength = length ? length : defaultMaxVariableLength;
    }
    unsigned int GetMaxVariableLength() const { return m_maxVariableLength; }

    // Told, once a run for each place, of what a page does that its author cannot have meant:
    // a SELECT whose WHERE text goes on after its first statement (which alone filters). The
    // text names the template and its line.
    using WarningSink = std::function<void(const String& text)>;
    void SetWarningSink(WarningSink sink) { m_warningSink = std::move(sink); }

    // A request parameter that steers the page ("_..." names, "sort", "assign"); true when
    // handled.
    bool ApplyCommand(const String& name, const String& value);

    // --- For the expression language, the page callbacks and the tests ---
    // Appends the value of the name (see the order above) to out; rowSet -1 outside a SELECT,
    // row from 1 within the loaded rows.
    bool Lookup(const String& name, int rowSet, int row, String& out);
    // Appends the value of a reference text (the text between the '#'), encoded by its prefix
    // or the default encoding.
    bool ResolveReference(const String& reference, int rowSet, int row, String& out,
                          int defaultEncoding);
    // Appends the text with every #reference# replaced; unresolved references stay as they
    // are. Returns whether all resolved.
    bool ExpandText(const String& text, int rowSet, int row, String& out, int defaultEncoding);
    // Offers the value to the providers, else sets the page variable.
    void Assign(const String& name, const String& value);
    // The row set and row that the node being run sees (-1 and 0 outside a SELECT).
    int GetCurrentRowSet() const { return m_rowSet; }
    int GetCurrentRow() const { return m_rowNumber; }
    VHTMLProviderChain& GetProviderChain() { return m_chain; }
    const String& GetPageName() const { return m_pageName; }
    int GetRowSetCount() const { return static_cast<int>(m_rowSets.GetCount()); }
    VHTMLRowSet* GetRowSet(int index) const;
    // The row set that a reference "table.field" reads, or -1: the outermost running SELECT on
    // the table, else the one opened last on it.
    int FindRowSetByTable(const String& table) const;
    void SetScriptHost(VHTMLScriptHost* host) { m_scriptHost = host; }
    // The condition results as the interpreter reads them: -1 empty, 1 a non-zero integer, 0
    // otherwise. TestNull gives -1 also when a reference in the text does not resolve.
    int TestTrue(const String& condition);
    int TestNull(const String& condition);

    // The new sort list after a click on the column: the column first, descending when it was
    // already first ascending, then the other columns of the current list.
    static String ToggleSort(const String& current, const String& column);
    // A TYPES word as a datum type; 458 for an unknown word.
    static int ParseTypeName(const String& word);

private:
    using Node = VHTMLCompiledPage::Node;
    struct Frame;
    // The nodes of one COLUMN tag: its run of consecutive COLUMN nodes.
    struct ColumnTag {
        Node first = nullptr;
        Node last = nullptr;
        Node name = nullptr;      // the NAME (or bare COLUMN) node
        Node condition = nullptr; // IFTRUE ... IFNOTNULL
    };

    void Interpret(int depth, const String* table, const String& whereOrSql,
                   const String& sortOrMarker, int pageSize, int firstRow,
                   const std::vector<int>& types);
    int OpenSelect(const String& table, const String& whereOrSql, const String& sortOrMarker,
                   int pageSize, int firstRow, const std::vector<int>& types);
    // What the interpreter does after a node: goes on to the next one, goes on where the node
    // moved it, or leaves the current invocation.
    enum class NodeFlow { Next, Moved, Return };
    void CheckSelectDepth(int depth) const;
    // Opens the SELECT's rows for the frame and writes the row source's error, if any.
    void OpenFrameRows(Frame& frame, const String& table, const String& whereOrSql,
                       const String& sortOrMarker, int pageSize, int firstRow,
                       const std::vector<int>& types);
    // Goes back to the node after the INCLUDE whose page ended; false when none is left.
    bool ResumeIncludingPage();
    // Runs one node; text is the node text's buffer, kept from node to node.
    NodeFlow RunNode(Frame& frame, int depth, Node node, int type, String& text);
    // Text, references and the HTML tags the compiler keeps.
    void WriteOutputNode(Frame& frame, Node node, int type, String& text);
    void ApplyFormatNode(Frame& frame, Node node, int type, String& text);
    // SELECT, ROW and COLUMN nodes and their ends.
    NodeFlow RunRowNode(Frame& frame, int depth, Node node, int type);
    // IF, ELSE, WHILE, BREAK and CONTINUE.
    NodeFlow RunBranchNode(Frame& frame, Node node, int type, String& text);
    void RunAssignNode(Frame& frame, Node node, int type, String& text);
    // PUSH and POP.
    void RunStackNode(Frame& frame, Node node, int type, String& text);
    void RunScriptOrModuleNode(Frame& frame, Node node, int type, String& text);
    void UpdateContext(Frame& frame);
    static Node Next(Node node);
    static Node Jump(Node node);
    void Write(const String& text) { m_out->WriteText(text); }
    void DoSelect(Frame& frame, int depth);
    void DoColumn(Frame& frame);
    void DoInclude(Frame& frame);
    void DoWhile(Frame& frame);
    void EndLoop();
    void DoAssignList(const String& value);
    static ColumnTag ReadColumnTag(Node first);
    int TestColumnCondition(Node condition, int rowSet);
    bool ConditionHolds(int kind, const String& condition, Frame& frame);
    int TestTrueAt(const String& condition, int rowSet, int row);
    int TestNullAt(const String& condition, int rowSet, int row);
    int ReadCondition(const String& expanded);
    void HoldPage(const VHTMLPagePtr& page);
    void WarnUnreadWhere(const String& table, const String& unread);
    // Raises 460 when the name or the value is longer than the limit.
    void CheckVariableLength(const String& name, const String& value) const;

    bool LookupSpecial(const String& name, String& out);
    bool LookupRow(const String& name, int rowSet, int row, String& out);
    bool ResolveFormat(const String& text, int rowSet, int row, String& out);
    bool CallStringFunction(const String& text, int rowSet, int row, String& out);
    bool CallFunction(const String& name, const VStringArray& arguments, String& out);

    // Row context, rewritten before each value node.
    struct Context {
        int firstRow = 1;
        int pageSize = -1;
        int totalRows = 0;
        int currentRow = 0;
        int currentColumn = 0;
        int displaySlot = 0;
        int visibleColumns = 0;
        bool moreRows = false;
        bool firstColumn = false;
        bool lastColumn = false;
        String columnName;
    };

    VHTMLProviderChain& m_chain;
    VHTMLRowSetSource* m_source;
    VHTMLTemplateCache* m_cache;
    VHTMLScriptHost* m_scriptHost;

    Context m_context;
    int m_rowSet = -1;
    int m_rowNumber = 0;
    String m_tableLabel;
    String m_pageName;
    Node m_node = nullptr;
    int m_formatType = 0;
    String m_pendingName;
    VStringSet m_includeSet;
    VHTMLPagePtr m_page;
    VHTMLCompiledPage* m_pageRaw = nullptr; // m_page without its lock
    // Where the SELECT being opened stands, for warnings: its page and line (0 unknown).
    const VHTMLCompiledPage* m_selectPage = nullptr;
    int m_selectLine = 0;
    WarningSink m_warningSink;
    std::set<std::pair<const VHTMLCompiledPage*, int>> m_warned; // this run's warned places
    std::vector<VHTMLPagePtr> m_heldPages; // every page entered since Open: nodes stay valid
    std::vector<VHTMLPagePtr> m_includePages;
    std::vector<Node> m_includeNodes;
    VOwnedPointerArray<VHTMLRowSet> m_rowSets;
    std::vector<int> m_runningRowSets; // of the SELECTs being run, outermost first
    std::vector<int> m_openOrder;      // every row set, the last opened last
    VPageVariables m_variables;
    std::vector<String> m_stack;
    int m_loopDepth = 0;
    std::vector<int> m_loopCounters; // one per active loop
    VOutputStream* m_out = nullptr;
    unsigned int m_maxVariableLength = defaultMaxVariableLength;
};

} // namespace Vantrel::ServerPages
