// The node interpreter. References, formats, functions and commands are in
// VHTMLReference.cpp.
#include "serverpages/VHTMLEngine.h"

#include "base/Exception.h"
#include "base/TextEncoding.h"
#include "data/VSQLDatum.h"
#include "serverpages/VHTMLConditionEvaluator.h"
#include "serverpages/VHTMLEngineDetail.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateCache.h"
#include "serverpages/VScriptEvaluator.h"

namespace Vantrel::ServerPages {

using namespace EngineDetail;

namespace {

// These are the node types that Interpret refreshes the context for before running them. The range
// tests depend on the order of the enumerators, so a type added inside one of these ranges becomes
// a value node too.
bool IsValueNode(int type) {
    switch (type) {
    case NODE_FORMAT_VALUE:
    case NODE_SELECT:
    case NODE_REFERENCE:
    case NODE_MODULE:
    case NODE_HTML_HREF:
        return true;
    default:
        return (type >= NODE_COLUMN && type <= NODE_COLUMN_IFNOTNULL) ||
               (type >= NODE_IF_TRUE && type <= NODE_IF_NOTNULL) ||
               (type >= NODE_ASSIGN_NAME && type <= NODE_ASSIGNLIST_VALUE) ||
               (type >= NODE_PUSH_NAME && type <= NODE_WHILE_NOTNULL);
    }
}

// Covers the name node and the four condition nodes that can make up one COLUMN tag. It relies on
// these enumerators being consecutive.
bool IsColumnNode(int type) {
    return type >= NODE_COLUMN && type <= NODE_COLUMN_IFNOTNULL;
}

// A SELECT without a row source: no rows, no error.
class EmptyDataTable : public VHTMLDataTable {
public:
    EmptyDataTable(const String& table, const String& whereOrSql, const VFormatProvider& formats)
        : VHTMLDataTable(nullptr, formats) {
        Prepare(table, whereOrSql);
    }
};

} // namespace

// The state of one invocation of the interpreter: the page body, or one SELECT body.
struct VHTMLEngine::Frame {
    int rowSet = -1; // index into m_rowSets; -1 outside a SELECT
    // Number, counted from 1 in the whole result, of the first row this SELECT shows. rowCounter
    // counts from 1 within the rows shown, so the two together give the absolute row number.
    int firstRow = 1;
    // -1 means no limit. The ROW_END test compares it as unsigned, which turns -1 into the largest
    // value.
    int pageSize = -1;
    // Rows in the whole result, not just those loaded. OpenFrameRows sets it to 0 when firstRow
    // lies beyond the end.
    int total = 0;
    int visibleColumns = 0;
    // 0 until the first ROW node is entered, then the number of the row being rendered.
    int rowCounter = 0;
    // Position, from 1, at which the next column appears in the row. It follows the order on the
    // page, while currentColumn is the ordinal of the tag whose body is rendered. The two differ
    // when the user has rearranged the columns.
    int displaySlot = 0;
    int currentColumn = 0;
    Node rowStart = nullptr;
    // The tag that took display slot 1 in this row. DoColumn starts there when it has to find
    // another column's tag.
    Node firstColumn = nullptr;
    // Where rendering goes on after a borrowed column body, namely behind the tag whose place that
    // body took. It has a meaning only while swapping is true.
    Node swapContinuation = nullptr;
    bool swapping = false;
};

// A null cache selects the shared instance and a null script host the built-in one. A null source
// stays null, and OpenSelect then gives every SELECT an empty table.
VHTMLEngine::VHTMLEngine(VHTMLProviderChain& chain, VHTMLRowSetSource* source,
                         VHTMLTemplateCache* cache, VHTMLScriptHost* scriptHost)
    : m_chain(chain), m_source(source), m_cache(cache ? cache : &VHTMLTemplateCache::GetInstance()),
      m_scriptHost(scriptHost ? scriptHost : DefaultScriptHost()) {}

VHTMLEngine::~VHTMLEngine() = default;

// Returns false when the cache yields no page. The page's own name goes into the include set
// first, so a page that includes itself is skipped unless its DUPLICATES condition holds.
bool VHTMLEngine::Open(const String& customFolder, const String& defaultFolder,
                       const String& pageName, const String& extension) {
    Reset();
    m_pageName = pageName;
    m_includeSet.InsertCopy(pageName);
    m_page = m_cache->GetPage(customFolder, defaultFolder, pageName, extension, true);
    m_pageRaw = m_page.Get();
    HoldPage(m_page);
    return m_pageRaw != nullptr;
}

// Drops everything that belongs to one page run. The engine's variables stay, so a caller can set
// them before Open; ClearVariables is what empties them.
void VHTMLEngine::Reset() {
    m_tableLabel.Clear();
    m_pageName.Clear();
    m_node = nullptr;
    m_rowSets.RemoveAll();
    m_runningRowSets.clear();
    m_openOrder.clear();
    m_stack.clear();
    m_includeSet.DeleteAll();
    m_includePages.clear();
    m_includeNodes.clear();
    m_page = VHTMLPagePtr();
    m_pageRaw = nullptr;
    m_selectPage = nullptr;
    m_selectLine = 0;
    m_warned.clear();
    m_heldPages.clear();
    m_loopDepth = 0;
    m_loopCounters.clear();
    m_rowSet = -1;
    m_rowNumber = 0;
    m_context = Context();
}

// Keeps each page once, compared by address, until the next Reset. Nodes, m_selectPage and the
// keys in m_warned are raw pointers, so a page has to outlive the moment when m_page moves on to
// another one.
void VHTMLEngine::HoldPage(const VHTMLPagePtr& page) {
    VHTMLCompiledPage* raw = page.Get();
    if (!raw)
        return;
    for (const VHTMLPagePtr& held : m_heldPages)
        if (held.Get() == raw)
            return;
    m_heldPages.push_back(page);
}

// Applies one limit to the name and to the value; a length equal to the limit still passes.
// Callers run it before they store anything, so a throw leaves the earlier value in place.
void VHTMLEngine::CheckVariableLength(const String& name, const String& value) const {
    if (name.GetLength() <= m_maxVariableLength && value.GetLength() <= m_maxVariableLength)
        return;
    // The name may be the long one: the message shows its start only.
    constexpr size_t shown = 64;
    // A name of 100 characters appears as its first 64 followed by "...", while one of 64 or fewer
    // appears whole.
    String message(u"Variable ");
    message += String(name.GetView().substr(0, shown));
    if (name.GetLength() > shown)
        message += u"...";
    message += u" is longer than the limit of " + String(m_maxVariableLength, 10) + u" characters";
    throw VHTMLHardException(HTML_ERROR_VARIABLE_TOO_LONG, message);
}

void VHTMLEngine::SetVariable(const String& name, const String& value) {
    CheckVariableLength(name, value);
    m_variables.Set(name, value);
}

void VHTMLEngine::LendVariable(const String& name, const String& value) {
    CheckVariableLength(name, value);
    m_variables.Lend(name, value);
}

void VHTMLEngine::ForgetLentVariables() {
    m_variables.ForgetLent();
}

// Looks in the engine's own variables and not in the provider chain. Callers must expect null for
// a name that is not set, as DoWhile does.
const String* VHTMLEngine::GetVariable(const String& name) {
    return m_variables.FindValue(name);
}

void VHTMLEngine::ClearVariables() {
    m_variables.Clear();
}

// The provider chain is offered the value first, and the engine keeps it as a variable of its own
// only when the chain declines. SetVariable skips that offer.
void VHTMLEngine::Assign(const String& name, const String& value) {
    CheckVariableLength(name, value);
    if (!m_chain.SetValue(name, value))
        m_variables.Set(name, value);
}

// Returns null for -1 and for any index out of range, which is how the rest of the engine
// recognises that it is outside a SELECT. Keep the index rather than the pointer across a nested
// SELECT, because OpenSelect may delete the row set and put another in its slot.
VHTMLRowSet* VHTMLEngine::GetRowSet(int index) const {
    if (index < 0 || index >= static_cast<int>(m_rowSets.GetCount()))
        return nullptr;
    return m_rowSets.Get(static_cast<unsigned int>(index));
}

// Running SELECTs are searched first, from the outermost inwards, and then all opened row sets
// from the latest back. With a running list of -1, 0, 2 the page body's -1 is passed over and row
// set 0 is tried before 2. Returns -1 when no table name matches.
int VHTMLEngine::FindRowSetByTable(const String& table) const {
    // A nested SELECT on a WHERE that changes from row to row opens a new row set on each run;
    // the earlier ones hold the rows of their own run.
    for (const int index : m_runningRowSets)
        if (index >= 0 && GetRowSet(index)->TableNameEquals(table))
            return index;
    for (auto it = m_openOrder.rbegin(); it != m_openOrder.rend(); ++it)
        if (GetRowSet(*it)->TableNameEquals(table))
            return *it;
    return -1;
}

// Renders the opened page into out. Without a page m_node is null and Interpret returns at once.
// Loop counters and the pending format type start afresh, so a run that ended in an exception
// leaves none of them behind for the next.
void VHTMLEngine::Run(VOutputStream& out) {
    m_out = &out;
    m_node = m_pageRaw ? m_pageRaw->GetFirstNode() : nullptr;
    m_formatType = 0;
    m_loopDepth = 0;
    m_loopCounters.clear();
    m_chain.RefreshFormatProvider();
    try {
        // A null table stands for the page body: no row set is opened and the frame keeps rowSet
        // at -1.
        Interpret(0, nullptr, String(), String(), -1, 1, {});
    } catch (...) {
        // m_out points to the caller's stream, which may be gone after this call, so it is cleared
        // on the throwing path as well as on the normal one.
        m_out = nullptr;
        m_cache->ClearIfTransient();
        throw;
    }
    m_out = nullptr;
    m_cache->ClearIfTransient();
}

VHTMLEngine::Node VHTMLEngine::Jump(Node node) {
    return VHTMLCompiledPage::GetJumpTarget(node);
}

// Tests at the row set and row that the last UpdateContext recorded. Code that has a frame at hand
// passes its position to TestTrueAt instead.
int VHTMLEngine::TestTrue(const String& condition) {
    return TestTrueAt(condition, m_rowSet, m_rowNumber);
}

int VHTMLEngine::TestNull(const String& condition) {
    return TestNullAt(condition, m_rowSet, m_rowNumber);
}

// Values are expanded URL-encoded so that they cannot alter the condition's structure: a value a=b
// arrives as a%3Db, and its equals sign is not read as an operator. The evaluator decodes each
// side after it has split the text.
int VHTMLEngine::TestTrueAt(const String& condition, int rowSet, int row) {
    String expanded;
    ExpandText(condition, rowSet, row, expanded, ENCODING_URL);
    return ReadCondition(expanded);
}

// When ExpandText reports failure the answer is null (-1) at once, whatever text it produced.
// TestTrueAt ignores that report and evaluates the text it gets.
int VHTMLEngine::TestNullAt(const String& condition, int rowSet, int row) {
    String expanded;
    if (!ExpandText(condition, rowSet, row, expanded, ENCODING_URL))
        return -1;
    return ReadCondition(expanded);
}

// Gives the three-way result that ConditionHolds interprets: -1 for an empty result, 1 for a
// non-zero integer, 0 for the rest. A condition that comes down to the word yes is normalised to
// "1" and so gives 1.
int VHTMLEngine::ReadCondition(const String& expanded) {
    if (!m_scriptHost)
        throw VHTMLHardException(HTML_ERROR_SCRIPT, u"No condition evaluator");
    return ConditionTruth(m_scriptHost->EvaluateCondition(expanded).GetText());
}

// A word outside the table ends the page with an exception rather than falling back to a default
// type. That includes the empty word between two commas, as in "int,,date".
int VHTMLEngine::ParseTypeName(const String& word) {
    static const struct {
        const char16_t* name;
        int type;
    } names[] = {
        {u"int", TYPE_INT},          {u"string", TYPE_VARCHAR},   {u"date", TYPE_DATE},
        {u"datemin", TYPE_DATE_MIN}, {u"datemax", TYPE_DATE_MAX}, {u"datetime", TYPE_DATETIME},
        {u"time", TYPE_TIME},        {u"money", TYPE_MONEY},      {u"float", TYPE_NUMERIC},
    };
    for (const auto& entry : names)
        if (word.EqualsText(entry.name))
            return entry.type;
    throw VHTMLHardException(HTML_ERROR_UNKNOWN_TYPE,
                             u"'" + word + u"' is not a recognized data type");
}

// Copies the frame into the one context that all nested frames share. A nested SELECT overwrites
// that context, so it is filled again from the current frame before each value node; otherwise the
// outer row would see the inner row's numbers.
void VHTMLEngine::UpdateContext(Frame& f) {
    Context& c = m_context;
    c.firstRow = f.firstRow;
    c.pageSize = f.pageSize;
    c.totalRows = f.total;
    // Both numbers count from 1, hence the -1: with firstRow 21, the third row shown is row 23 of
    // the whole result.
    c.currentRow = f.firstRow + f.rowCounter - 1;
    c.currentColumn = f.currentColumn;
    c.displaySlot = f.displaySlot;
    c.visibleColumns = f.visibleColumns;
    m_rowSet = f.rowSet;
    m_rowNumber = f.rowCounter;
    VHTMLRowSet* rows = GetRowSet(f.rowSet);
    // Outside a SELECT there are no columns to ask, so the first and last flags come from the slot
    // numbers alone and the column name is empty.
    if (!rows) {
        c.moreRows = false;
        c.firstColumn = f.displaySlot == 1;
        c.lastColumn = f.visibleColumns == f.displaySlot;
        c.columnName.Clear();
        return;
    }
    // currentColumn counts from 1 and the columns are indexed from 0. It can be 0, or lie beyond
    // the known columns, when DoColumn found no column for the slot; the name is then empty.
    if (f.currentColumn > 0 && f.currentColumn <= rows->GetColumnCount())
        c.columnName = rows->GetColumn(f.currentColumn - 1).name;
    else
        c.columnName.Clear();
    c.firstColumn = rows->IsFirstVisible(f.displaySlot);
    c.lastColumn = rows->IsLastVisible(f.displaySlot);
    c.moreRows = rows->GetDataTable().HasMoreRows();
    rows->SetCurrentRow(f.rowCounter);
}

// Runs nodes from m_node until a SELECT_END or until no page is left. m_node is shared by all
// nesting levels: a nested call starts where its caller left it and returns with it still on the
// SELECT_END, which DoSelect then steps over.
void VHTMLEngine::Interpret(int depth, const String* table, const String& whereOrSql,
                            const String& sortOrMarker, int pageSize, int firstRow,
                            const std::vector<int>& types) {
    // Checked before any rows are opened. Each nested SELECT is another call of this method, so
    // the limit also bounds the use of the call stack.
    CheckSelectDepth(depth);
    Frame f;
    f.firstRow = firstRow;
    f.pageSize = pageSize;
    if (table)
        OpenFrameRows(f, *table, whereOrSql, sortOrMarker, pageSize, firstRow, types);
    // The page body too holds a place (-1), so that every return and throw pops its own.
    struct Running {
        std::vector<int>& list;
        ~Running() { list.pop_back(); }
    };
    // Pushed after the rows are opened because the index is not known earlier. Thus a SELECT does
    // not count as running while its own columns are being set up.
    m_runningRowSets.push_back(f.rowSet);
    const Running running{m_runningRowSets};

    // One scratch buffer serves all nodes of this call. A handler must fill it before reading it,
    // as it still holds the text of an earlier node.
    String text;
    for (;;) {
        // The current page has run out of nodes. If another page included it, work goes on there;
        // the resumed node may be null as well, and then the next pass pops a further level.
        if (!m_node) {
            if (!ResumeIncludingPage())
                return;
            continue;
        }
        // Kept in a local because handlers may change m_node. NodeFlow says who sets the next
        // position: Next advances from this node here, Moved means that the handler has already
        // set m_node.
        const Node node = m_node;
        const int type = VHTMLCompiledPage::GetNodeType(node);
        if (IsValueNode(type))
            UpdateContext(f);
        const NodeFlow flow = RunNode(f, depth, node, type, text);
        if (flow == NodeFlow::Return)
            return;
        if (flow == NodeFlow::Next)
            m_node = Next(node);
    }
}

void VHTMLEngine::CheckSelectDepth(int depth) const {
    if (depth > maxSelectDepth)
        throw VHTMLHardException(HTML_ERROR_UNEXPECTED_TAG,
                                 FormatString(u"SELECT nested more than %d deep in file '%s'",
                                              maxSelectDepth, m_pageName.GetText()));
}

// Opens the rows and fills the frame from them. OpenSelect scans the body from m_node to find its
// columns, so m_node must already stand behind the SELECT's attributes.
void VHTMLEngine::OpenFrameRows(Frame& f, const String& table, const String& whereOrSql,
                                const String& sortOrMarker, int pageSize, int firstRow,
                                const std::vector<int>& types) {
    m_tableLabel = VHTMLDataTable::MakeLabel(table, whereOrSql);
    f.rowSet = OpenSelect(table, whereOrSql, sortOrMarker, pageSize, firstRow, types);
    VHTMLRowSet* rows = GetRowSet(f.rowSet);
    VHTMLDataTable& data = rows->GetDataTable();
    if (!data.GetUnreadWhere().IsEmpty())
        WarnUnreadWhere(table, data.GetUnreadWhere());
    f.total = data.GetTotalRowCount();
    f.visibleColumns = rows->GetVisibleColumnCount();
    const String* error = data.GetVariables().FindValue(String(u"_error"));
    // The message may quote the WHERE text, and so a request's value.
    if (error && !error->IsEmpty())
        Write(u"<i>Error: " + EngineDetail::EncodeForPage(*error, ENCODING_HTML) + u"</i><p>");
    // A start beyond the end shows nothing: with 25 rows and firstRow 31 the total becomes 0, so
    // ROW_END does not repeat the row and the context reports no rows.
    if (f.total < f.firstRow)
        f.total = 0;
}

// Warns once for each page and line, so a SELECT inside a loop or an outer row does not repeat its
// message until Reset empties the set. Without a sink the test ends early and nothing is recorded.
void VHTMLEngine::WarnUnreadWhere(const String& table, const String& unread) {
    if (!m_warningSink || !m_warned.emplace(m_selectPage, m_selectLine).second)
        return;
    const String page = m_selectPage ? m_selectPage->GetName() : m_pageName;
    const String line =
        m_selectLine > 0 ? FormatString(u", line %d", m_selectLine) : String(u" (in a macro)");
    m_warningSink(FormatString(u"Template '%s'%s: SELECT %s leaves the end of its WHERE text "
                               u"unread, and it does not filter: %s (conditions join with & "
                               u"or |)",
                               page.GetText(), line.GetText(), table.GetText(), unread.GetText()));
}

// Undoes one push of DoInclude. The page and node lists grow and shrink together, and the saved
// node is the one after the INCLUDE tag and its attributes.
bool VHTMLEngine::ResumeIncludingPage() {
    if (m_includePages.empty())
        return false;
    m_page = m_includePages.back();
    m_pageRaw = m_page.Get();
    m_node = m_includeNodes.back();
    m_includePages.pop_back();
    m_includeNodes.pop_back();
    return true;
}

// Hands the node to the handler for its group and passes on where to go next. A type without a
// case is skipped, for instance an attribute node met away from its tag.
VHTMLEngine::NodeFlow VHTMLEngine::RunNode(Frame& f, int depth, Node node, int type, String& text) {
    switch (type) {
    case NODE_TEXT:
    case NODE_REFERENCE:
    case NODE_HTML_TAG_END:
    case NODE_HTML_A:
    case NODE_HTML_HREF:
    case NODE_HTML_SCRIPT:
    case NODE_HTML_SCRIPT_END:
        WriteOutputNode(f, node, type, text);
        return NodeFlow::Next;
    case NODE_FORMAT_NAME:
    case NODE_FORMAT_VALUE:
        ApplyFormatNode(f, node, type, text);
        return NodeFlow::Next;
    case NODE_SELECT:
    case NODE_SELECT_END:
    case NODE_ROW:
    case NODE_ROW_END:
    case NODE_COLUMN:
    case NODE_COLUMN_IFTRUE:
    case NODE_COLUMN_IFFALSE:
    case NODE_COLUMN_IFNULL:
    case NODE_COLUMN_IFNOTNULL:
    case NODE_COLUMN_END:
        return RunRowNode(f, depth, node, type);
    case NODE_IF_TRUE:
    case NODE_IF_FALSE:
    case NODE_IF_NULL:
    case NODE_IF_NOTNULL:
    case NODE_ELSE:
    case NODE_WHILE_TRUE:
    case NODE_WHILE_FALSE:
    case NODE_WHILE_NULL:
    case NODE_WHILE_NOTNULL:
    case NODE_WHILE_END:
    case NODE_BREAK:
    case NODE_CONTINUE:
        return RunBranchNode(f, node, type, text);
    case NODE_ASSIGN_NAME:
    case NODE_ASSIGNLOOKUP_NAME:
    case NODE_ASSIGNLIST_NAME:
    case NODE_ASSIGN_VALUE:
    case NODE_ASSIGNLOOKUP_VALUE:
    case NODE_ASSIGNLIST_VALUE:
        RunAssignNode(f, node, type, text);
        return NodeFlow::Next;
    case NODE_PUSH_NAME:
    case NODE_PUSH_VALUE:
    case NODE_POP:
    case NODE_POP_NAME:
        RunStackNode(f, node, type, text);
        return NodeFlow::Next;
    case NODE_INCLUDE:
        DoInclude(f);
        return NodeFlow::Moved;
    case NODE_SCRIPT:
    case NODE_MODULE:
        RunScriptOrModuleNode(f, node, type, text);
        return NodeFlow::Next;
    default:
        return NodeFlow::Next;
    }
}

void VHTMLEngine::WriteOutputNode(Frame& f, Node node, int type, String& text) {
    switch (type) {
    case NODE_TEXT:
        // The payload goes out as the bytes stored in the compiled page, without decoding or
        // encoding.
        m_out->WriteBytes(VHTMLCompiledPage::GetPayload(node),
                          VHTMLCompiledPage::GetPayloadSize(node));
        break;
    case NODE_REFERENCE: {
        NodeText(node, text);
        String value;
        // A reference that does not resolve is written back as # and its text, so an ordinary # in
        // a page, such as a colour value, comes out again.
        if (ResolveReference(text, f.rowSet, f.rowCounter, value, ENCODING_HTML)) {
            m_out->WriteText(value);
        } else {
            m_out->WriteChar(u'#');
            m_out->WriteText(text);
        }
        break;
    }
    case NODE_HTML_TAG_END:
        m_out->WriteChar(u'>');
        break;
    case NODE_HTML_A:
        m_out->WriteText(String(u"<A "));
        break;
    case NODE_HTML_HREF: {
        NodeText(node, text);
        // ExpandText appends to its target, so the prefix can be put in first. Elsewhere the
        // target must be empty or cleared beforehand for the same reason.
        String value(u"HREF=");
        ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_URL);
        value += u' ';
        m_out->WriteText(value);
        break;
    }
    case NODE_HTML_SCRIPT:
        m_out->WriteText(String(u"<SCRIPT "));
        break;
    case NODE_HTML_SCRIPT_END:
        m_out->WriteText(String(u"</SCRIPT "));
        break;
    default:
        break;
    }
}

// A format takes two nodes: the name node chooses the type and the value node applies the text to
// it. m_formatType carries the choice from one to the other.
void VHTMLEngine::ApplyFormatNode(Frame& f, Node node, int type, String& text) {
    if (type == NODE_FORMAT_NAME) {
        NodeText(node, text);
        // TIME selects the elapsed-time format, while the time of day has the name TIMEOFDAY.
        static const struct {
            const char16_t* name;
            int type;
        } formats[] = {{u"TIME", TYPE_ELAPSEDTIME}, {u"TIMEOFDAY", TYPE_TIME},
                       {u"DATE", TYPE_DATE},        {u"DATETIME", TYPE_DATETIME},
                       {u"NUMERIC", TYPE_NUMERIC},  {u"MONEY", TYPE_MONEY}};
        // An unknown name leaves 0, and the value node that follows then does nothing.
        m_formatType = 0;
        for (const auto& entry : formats)
            if (text.EqualsText(entry.name))
                m_formatType = entry.type;
        return;
    }
    if (m_formatType != 0) {
        NodeText(node, text);
        String value;
        ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_LITERAL);
        // An empty value returns the type to its default format instead of setting an empty one.
        if (value.IsEmpty())
            m_chain.ResetFormat(m_formatType);
        else
            m_chain.SetFormat(m_formatType, value.GetText());
    }
}

VHTMLEngine::NodeFlow VHTMLEngine::RunRowNode(Frame& f, int depth, Node node, int type) {
    switch (type) {
    case NODE_SELECT:
        DoSelect(f, depth);
        return NodeFlow::Moved;
    case NODE_SELECT_END:
        return NodeFlow::Return;
    case NODE_ROW: {
        VHTMLRowSet* rows = GetRowSet(f.rowSet);
        if (!rows)
            throw Exception(ERROR_OUTOFRANGE);
        f.rowStart = node;
        // ROW_END moves back to the ROW node itself and not to the node after it, so every
        // repetition passes through here and is counted.
        ++f.rowCounter;
        f.displaySlot = 0;
        // When fewer rows are loaded than the counter asks for, the body is skipped by moving to
        // the jump target. This also covers a result with no rows.
        if (rows->GetDataTable().GetLoadedRowCount() >= f.rowCounter)
            return NodeFlow::Next;
        const Node end = Jump(node);
        if (!end)
            return NodeFlow::Next;
        m_node = end;
        return NodeFlow::Moved;
    }
    case NODE_ROW_END:
        f.displaySlot = 0;
        // Ends a column swap that did not reach its COLUMN_END, so that it cannot redirect the
        // next row.
        f.swapping = false;
        // Repeats while both the result and the page have rows left. With total 25, firstRow 21
        // and pageSize 3, five rows remain but counters 1 and 2 go back and 3 falls through. With
        // pageSize -1 the unsigned comparison sets no limit, and the loop ends at counter 5.
        if (f.rowStart && f.total >= f.firstRow && f.rowCounter < f.total - f.firstRow + 1 &&
            static_cast<unsigned int>(f.rowCounter) < static_cast<unsigned int>(f.pageSize)) {
            m_node = f.rowStart;
            return NodeFlow::Moved;
        }
        return NodeFlow::Next;
    case NODE_COLUMN_END:
        // The body just rendered belonged to a tag elsewhere in the row, so the node after this
        // one is the wrong place to go on. Rendering returns to the point behind the tag that was
        // replaced.
        if (f.swapping) {
            f.swapping = false;
            m_node = f.swapContinuation;
            return NodeFlow::Moved;
        }
        return NodeFlow::Next;
    default: // a COLUMN node
        DoColumn(f);
        return NodeFlow::Moved;
    }
}

VHTMLEngine::NodeFlow VHTMLEngine::RunBranchNode(Frame& f, Node node, int type, String& text) {
    switch (type) {
    case NODE_IF_TRUE:
    case NODE_IF_FALSE:
    case NODE_IF_NULL:
    case NODE_IF_NOTNULL:
        NodeText(node, text);
        // The difference gives the kind 0 to 3 that ConditionHolds expects, so the four IF types
        // must stay in the order TRUE, FALSE, NULL, NOTNULL.
        if (!ConditionHolds(type - NODE_IF_TRUE, text, f)) {
            const Node target = Jump(node);
            if (target) {
                // Goes on behind the target rather than on it. If the target is an ELSE, running
                // that node would jump over the very branch that is wanted here.
                m_node = Next(target);
                return NodeFlow::Moved;
            }
        }
        return NodeFlow::Next;
    case NODE_WHILE_TRUE:
    case NODE_WHILE_FALSE:
    case NODE_WHILE_NULL:
    case NODE_WHILE_NOTNULL:
        DoWhile(f);
        return NodeFlow::Moved;
    case NODE_BREAK:
        // The loop's counter is removed first, and then the node behind the loop's end is taken,
        // because the WHILE_END itself would lead back to the WHILE.
        if (const Node target = Jump(node)) {
            EndLoop();
            m_node = Next(target);
            return NodeFlow::Moved;
        }
        return NodeFlow::Next;
    case NODE_WHILE_END:
    case NODE_CONTINUE:
        // DoWhile adds 1 to the depth whenever it runs, so the depth is lowered before going back
        // to it. The counter stays in m_loopCounters, and that is how DoWhile tells a repetition
        // from a new entry.
        m_loopDepth = m_loopDepth > 0 ? m_loopDepth - 1 : 0;
        [[fallthrough]];
    default: // ELSE
        if (const Node target = Jump(node)) {
            m_node = target;
            return NodeFlow::Moved;
        }
        return NodeFlow::Next;
    }
}

// A NAME node stores the expanded name in m_pendingName, and the VALUE node that follows uses it
// up and clears it.
void VHTMLEngine::RunAssignNode(Frame& f, Node node, int type, String& text) {
    NodeText(node, text);
    switch (type) {
    case NODE_ASSIGN_VALUE: {
        String value;
        ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_LITERAL);
        Assign(m_pendingName, value);
        m_pendingName.Clear();
        break;
    }
    // Two steps: the text is expanded to the name of a reference, and the value of that reference
    // is assigned. If the text expands to Total, the variable receives what Total stands for. A
    // name that does not resolve assigns an empty value.
    case NODE_ASSIGNLOOKUP_VALUE: {
        String reference, value;
        ExpandText(text, f.rowSet, f.rowCounter, reference, ENCODING_LITERAL);
        if (!ResolveReference(reference, f.rowSet, f.rowCounter, value, ENCODING_LITERAL))
            value.Clear();
        Assign(m_pendingName, value);
        m_pendingName.Clear();
        break;
    }
    case NODE_ASSIGNLIST_VALUE: {
        String value;
        ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_LITERAL);
        DoAssignList(value);
        break;
    }
    default: // one of the NAME nodes
        m_pendingName.Clear();
        ExpandText(text, f.rowSet, f.rowCounter, m_pendingName, ENCODING_LITERAL);
        break;
    }
}

void VHTMLEngine::RunStackNode(Frame& f, Node node, int type, String& text) {
    switch (type) {
    case NODE_PUSH_NAME: {
        NodeText(node, text);
        String name, value;
        ExpandText(text, f.rowSet, f.rowCounter, name, ENCODING_LITERAL);
        // PUSH by name insists that the name resolves and throws otherwise, whereas a reference in
        // page text is simply written back.
        if (!ResolveReference(name, f.rowSet, f.rowCounter, value, ENCODING_LITERAL))
            throw VHTMLHardException(HTML_ERROR_PUSH_UNKNOWN,
                                     u"Cannot push variable " +
                                         EngineDetail::EncodeForPage(name, ENCODING_HTML) +
                                         u" - variable not found");
        m_stack.push_back(value);
        break;
    }
    case NODE_PUSH_VALUE: {
        NodeText(node, text);
        String value;
        ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_LITERAL);
        m_stack.push_back(value);
        break;
    }
    default: // POP, POP NAME
        if (m_stack.empty())
            throw VHTMLHardException(HTML_ERROR_POP_EMPTY, u"Cannot pop variable - stack is empty");
        // The name is taken as written in the tag, without expansion, and stored through
        // SetVariable, so the provider chain is not asked. The value leaves the stack only after
        // it has been stored.
        if (type == NODE_POP_NAME) {
            NodeText(node, text);
            SetVariable(text, m_stack.back());
        }
        m_stack.pop_back();
        break;
    }
}

// The script text is passed on unexpanded, since the script looks up its variables itself through
// the engine. A module's name is expanded first.
void VHTMLEngine::RunScriptOrModuleNode(Frame& f, Node node, int type, String& text) {
    NodeText(node, text);
    if (type == NODE_SCRIPT) {
        if (!m_scriptHost)
            throw VHTMLHardException(HTML_ERROR_SCRIPT, u"No script evaluator");
        m_scriptHost->RunScript(text, *this, m_chain, f.rowSet, f.rowCounter);
        return;
    }
    String name, out;
    ExpandText(text, f.rowSet, f.rowCounter, name, ENCODING_LITERAL);
    VStringArray arguments;
    m_chain.CallModule(name, arguments, out);
}

// A result of -1 satisfies FALSE and NULL, 0 satisfies FALSE and NOTNULL, and 1 satisfies TRUE and
// NOTNULL. An empty condition therefore counts as false as well as null.
bool VHTMLEngine::ConditionHolds(int kind, const String& condition, Frame& f) {
    // kind: 0 TRUE, 1 FALSE, 2 NULL, 3 NOTNULL.
    const int result = kind >= 2 ? TestNullAt(condition, f.rowSet, f.rowCounter)
                                 : TestTrueAt(condition, f.rowSet, f.rowCounter);
    switch (kind) {
    case 0:
        return result > 0;
    case 1:
        return result < 1;
    case 2:
        return result < 0;
    default:
        return result >= 0;
    }
}

// Collects the attribute nodes behind the SELECT, runs the body in a nested Interpret and leaves
// m_node behind the SELECT_END. All attributes are expanded at the position of the outer row,
// which is how an inner SELECT depends on it.
void VHTMLEngine::DoSelect(Frame& f, int depth) {
    // Noted for WarnUnreadWhere, which runs when m_node has already moved on from the SELECT.
    m_selectPage = m_pageRaw;
    m_selectLine = m_pageRaw ? m_pageRaw->GetNodeLine(m_node) : 0;
    String text, table, where, sort;
    NodeText(m_node, text);
    ExpandText(text, f.rowSet, f.rowCounter, table, ENCODING_LITERAL);
    int pageSize = -1;
    int firstRow = 1;
    std::vector<int> types;
    Node n = Next(m_node);
    // The attributes follow the SELECT node directly, and the first node outside their range
    // begins the body. If an attribute occurs twice the last one counts, which is why its target
    // is cleared before expansion.
    for (; n; n = Next(n)) {
        const int type = VHTMLCompiledPage::GetNodeType(n);
        if (type < NODE_SELECT_WHERE || type > NODE_SELECT_TYPES)
            break;
        NodeText(n, text);
        String value;
        switch (type) {
        case NODE_SELECT_WHERE:
            where.Clear();
            ExpandText(text, f.rowSet, f.rowCounter, where, ENCODING_URL);
            break;
        case NODE_SELECT_SORT:
            sort.Clear();
            ExpandText(text, f.rowSet, f.rowCounter, sort, ENCODING_URL);
            break;
        case NODE_SELECT_SHOWROWS:
        case NODE_SELECT_LOADROWS:
            ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_LITERAL);
            pageSize = EngineDetail::RowNumberOf(value);
            // Any negative number means all rows. Text without leading digits reads as 0, which is
            // kept as a page size of 0.
            if (pageSize < 0)
                pageSize = -1;
            break;
        case NODE_SELECT_LOADALLROWS:
            pageSize = -1;
            break;
        case NODE_SELECT_FIRSTROW:
            ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_LITERAL);
            firstRow = EngineDetail::RowNumberOf(value);
            if (firstRow < 1)
                firstRow = 1;
            break;
        // The SQL text travels in the place of the WHERE, and the marker in the place of the sort
        // order tells the row set source which of the two it has.
        case NODE_SELECT_SQL:
            where.Clear();
            ExpandText(text, f.rowSet, f.rowCounter, where, ENCODING_URL);
            sort = customDataTableMarker;
            break;
        case NODE_SELECT_TYPES: {
            ExpandText(text, f.rowSet, f.rowCounter, value, ENCODING_URL);
            types.clear();
            const std::u16string_view view = value.GetView();
            size_t start = 0;
            for (;;) {
                const size_t comma = view.find(u',', start);
                // For the last item comma is npos, and substr cuts the oversized length at the end
                // of the text.
                const String item = String(view.substr(start, comma - start)).Trim();
                const bool last = comma == std::u16string_view::npos;
                // An empty item at the very end is dropped, so "int,date," gives two types and an
                // empty text gives none.
                if (!(last && item.IsEmpty()))
                    types.push_back(ParseTypeName(item));
                if (last)
                    break;
                start = comma + 1;
            }
            break;
        }
        default:
            break;
        }
    }
    // OpenFrameRows overwrites the label for the inner SELECT, so the outer one is put back once
    // the body is done.
    const String outerLabel = m_tableLabel;
    m_node = n;
    Interpret(depth + 1, &table, where, sort, pageSize, firstRow, types);
    m_tableLabel = outerLabel;
    // m_node still stands on the SELECT_END here. It is null when the pages ran out before one was
    // found.
    if (m_node)
        m_node = Next(m_node);
}

// Opens the rows, files them in m_rowSets and sets up a column for each COLUMN tag in the body.
// Returns the index, which stays usable even when a later SELECT with the same label replaces the
// row set behind it.
int VHTMLEngine::OpenSelect(const String& table, const String& whereOrSql,
                            const String& sortOrMarker, int pageSize, int firstRow,
                            const std::vector<int>& types) {
    const String label = VHTMLDataTable::MakeLabel(table, whereOrSql);
    const VFormatProvider& formats = m_chain.GetFormatProvider();
    VHTMLRowSet* rows = m_source ? m_source->OpenRowSet(table, whereOrSql, sortOrMarker, pageSize,
                                                        firstRow, formats, types)
                                 : new VHTMLRowSet(new EmptyDataTable(table, whereOrSql, formats));
    int index = -1;
    const int count = static_cast<int>(m_rowSets.GetCount());
    // The label is made from the table and its WHERE text. Running the same SELECT again thus
    // reuses its slot, while a WHERE that differs from row to row adds a slot for each text.
    for (int i = 0; i < count && index < 0; ++i)
        if (m_rowSets.Get(static_cast<unsigned int>(i))->LabelEquals(label))
            index = i;
    if (index >= 0) {
        // Frames refer to row sets by index, so the replacement serves them all.
        void*& slot = m_rowSets.At(static_cast<unsigned int>(index));
        delete static_cast<VHTMLRowSet*>(slot);
        slot = rows;
    } else {
        try {
            index = static_cast<int>(m_rowSets.Add(rows));
        } catch (...) {
            // The list did not take the row set, so nothing else would free it.
            delete rows;
            throw;
        }
    }
    // Moves the index to the end, so that each one occurs once and FindRowSetByTable meets the
    // latest opened first.
    std::erase(m_openOrder, index);
    m_openOrder.push_back(index);

    // The columns that the body's COLUMN tags show, in the positions the user chose.
    int nested = 0;
    int ordinal = 0;
    String name;
    for (Node n = m_node; n; n = Next(n)) {
        const int type = VHTMLCompiledPage::GetNodeType(n);
        if (type == NODE_SELECT) {
            ++nested;
        } else if (type == NODE_SELECT_END) {
            if (nested == 0)
                break;
            --nested;
        } else if (nested == 0 && type == NODE_ROW) {
            // Numbering starts again with each ROW, so the tags of a second ROW stand for the same
            // columns as those of the first.
            ordinal = 0;
        } else if (IsColumnNode(type)) {
            ColumnTag tag = ReadColumnTag(n);
            // Moves to the tag's last node so that a tag made of a name and a condition is counted
            // once.
            n = tag.last;
            if (nested > 0)
                continue;
            ++ordinal;
            // Tested once with row 0, before any row is rendered, so visibility holds for the
            // whole SELECT and not row by row.
            const bool visible = TestColumnCondition(tag.condition, index) != 0;
            // The column exists already, either from an earlier ROW or because the row set came
            // with it.
            if (rows->GetColumnCount() >= ordinal)
                continue;
            // For the table Orders and the second tag the key is
            // "_User.Preference.OrdersTable.ColumnPos2".
            String key = u"_User.Preference." + table + u"Table.ColumnPos" + String(ordinal, 10);
            String preference;
            const int preferred = m_chain.GetValue(key, preference) ? preference.ToInt() : 0;
            const int given = rows->AddColumn(preferred);
            VHTMLColumn& column = rows->GetColumn(rows->GetColumnCount() - 1);
            // The name is stored unexpanded for now; DoColumn replaces it with the expanded one
            // when a row is rendered.
            if (tag.name)
                NodeText(tag.name, column.name);
            column.visible = visible;
            // AddColumn may give another position than the one asked for, where 0 stands for no
            // wish. The position given is written back so that the stored preference agrees with
            // what is shown.
            if (given != preferred)
                m_chain.SetValue(key, String(given, 10));
        }
    }
    return index;
}

// Joins adjacent column nodes into one tag, keeping the first name and the first condition. For
// COLUMN, COLUMN_IFTRUE, TEXT the name is the first node, and the condition and last are both the
// second. The node passed in must be a column node.
VHTMLEngine::ColumnTag VHTMLEngine::ReadColumnTag(Node first) {
    ColumnTag tag;
    tag.first = first;
    for (Node n = first;;) {
        const int type = VHTMLCompiledPage::GetNodeType(n);
        if (type == NODE_COLUMN) {
            if (!tag.name)
                tag.name = n;
        } else if (!tag.condition) {
            tag.condition = n;
        }
        tag.last = n;
        const Node next = Next(n);
        if (!next || !IsColumnNode(VHTMLCompiledPage::GetNodeType(next)))
            break;
        n = next;
    }
    return tag;
}

// Returns non-zero when the column is to be shown, and a tag without a condition is shown. The
// meanings match ConditionHolds: an empty result counts as false and as null.
int VHTMLEngine::TestColumnCondition(Node condition, int rowSet) {
    if (!condition)
        return 1;
    String text;
    NodeText(condition, text);
    switch (VHTMLCompiledPage::GetNodeType(condition)) {
    case NODE_COLUMN_IFTRUE:
        return TestTrueAt(text, rowSet, 0) > 0;
    case NODE_COLUMN_IFFALSE:
        return TestTrueAt(text, rowSet, 0) <= 0;
    case NODE_COLUMN_IFNULL:
        return TestNullAt(text, rowSet, 0) < 0;
    default:
        return TestNullAt(text, rowSet, 0) >= 0;
    }
}

// Decides which column body fills the next display slot and points m_node at it. Tags are met in
// page order, but the slot may belong to another tag if the user moved columns; that tag's body is
// then rendered here and COLUMN_END leads back.
void VHTMLEngine::DoColumn(Frame& f) {
    const ColumnTag tag = ReadColumnTag(m_node);
    const Node body = Next(tag.last);
    const Node end = Jump(tag.first);
    ++f.displaySlot;
    if (f.displaySlot == 1)
        f.firstColumn = tag.first;
    VHTMLRowSet* rows = GetRowSet(f.rowSet);
    if (!rows) {
        m_node = body;
        return;
    }
    const int count = rows->GetColumnCount();
    // Sets the name of the column that belongs to this tag, whichever body is rendered in the
    // slot. Expansion uses the current row, so the name may change from row to row.
    if (f.displaySlot <= count && tag.name && VHTMLCompiledPage::GetPayloadSize(tag.name) > 0) {
        String text, name;
        NodeText(tag.name, text);
        ExpandText(text, f.rowSet, f.rowCounter, name, ENCODING_LITERAL);
        rows->GetColumn(f.displaySlot - 1).name = name;
    }
    // OpenSelect made no column for this slot, for instance because the tag stands in an included
    // page, which its scan does not enter. The tag is then rendered in place.
    if (f.displaySlot > count) {
        f.currentColumn = f.displaySlot;
        m_node = body;
        return;
    }
    const VHTMLColumn& own = rows->GetColumn(f.displaySlot - 1);
    if (own.position == f.displaySlot) {
        f.currentColumn = f.displaySlot;
        // A hidden column moves to its jump target, whose handling leads on to the following node
        // because no swap is under way.
        m_node = own.visible || !end ? body : end;
        return;
    }

    // The columns were rearranged: render the tag whose column has this display slot.
    const Node continuation = end ? Next(end) : nullptr;
    // With positions 2, 1, 3 for three tags, slot 1 belongs to the second column: the index 1
    // gives wanted 2, and the second tag's body appears in the first tag's place. If no column has
    // the slot and the index is -1, wanted is 0 and the search is skipped.
    const int wanted = rows->IndexOfPosition(f.displaySlot) + 1;
    int ordinal = 0;
    for (Node n = f.firstColumn; n && wanted > 0;) {
        const int type = VHTMLCompiledPage::GetNodeType(n);
        // The search stays within the current row and stops at a nested SELECT, whose columns
        // count separately.
        if (type == NODE_SELECT || type == NODE_SELECT_END || type == NODE_ROW ||
            type == NODE_ROW_END)
            break;
        if (!IsColumnNode(type)) {
            n = Next(n);
            continue;
        }
        const ColumnTag other = ReadColumnTag(n);
        if (++ordinal == wanted) {
            f.currentColumn = ordinal;
            // The column that owns this slot is hidden, so the slot stays empty and rendering goes
            // on behind the tag that was met.
            if (!rows->GetColumn(ordinal - 1).visible) {
                m_node = continuation;
                return;
            }
            f.swapping = true;
            f.swapContinuation = continuation;
            m_node = Next(other.last);
            return;
        }
        n = Next(other.last);
    }
    // No tag was found for the slot. Nothing is rendered, and 0 leaves the column name in the
    // context empty.
    f.currentColumn = 0;
    m_node = continuation;
}

// Switches m_page and m_node to the included page and lets the same Interpret call carry on. The
// included page thus shares the frame, and with it the current row of a surrounding SELECT.
void VHTMLEngine::DoInclude(Frame& f) {
    String name;
    NodeText(m_node, name);
    Node duplicates = nullptr;
    Node cache = nullptr;
    Node after = Next(m_node);
    for (; after; after = Next(after)) {
        const int type = VHTMLCompiledPage::GetNodeType(after);
        if (type == NODE_INCLUDE_DUPLICATES)
            duplicates = after;
        else if (type == NODE_INCLUDE_CACHE)
            cache = after;
        else
            break;
    }
    String text;
    // A name that was opened or included before is skipped unless its DUPLICATES condition gives
    // 1. The name is recorded before the page is looked up, so a page that was not found is also
    // skipped the second time.
    if (m_includeSet.Find(name)) {
        bool again = false;
        if (duplicates) {
            NodeText(duplicates, text);
            again = TestTrueAt(text, f.rowSet, f.rowCounter) == 1;
        }
        if (!again) {
            m_node = after;
            return;
        }
    } else {
        m_includeSet.InsertCopy(name);
    }
    if (cache) {
        NodeText(cache, text);
        TestTrueAt(text, f.rowSet, f.rowCounter);
    }
    // DUPLICATES lets a page include itself, and this limit ends such a chain. The list holds one
    // entry for each page waiting to be resumed.
    if (m_includePages.size() >= static_cast<size_t>(VHTMLTemplateCache::maxIncludeDepth))
        throw VHTMLHardException(HTML_ERROR_INCLUDE_DEPTH,
                                 u"Templates included more than 32 deep in file '" + name + u"'");
    VHTMLPagePtr page;
    // The folders and the extension are those of the including page, so an include is looked up in
    // the same places.
    if (m_pageRaw)
        page = m_cache->GetPage(m_pageRaw->GetCustomFolder(), m_pageRaw->GetDefaultFolder(), name,
                                m_pageRaw->GetExtension(), true);
    VHTMLCompiledPage* raw = page.Get();
    if (!raw) {
        m_node = after;
        Write(u"<i>Error: Include file '" + name + u"' not found</i><p>");
        return;
    }
    // Both lists are extended together, as ResumeIncludingPage takes one entry from each. The
    // saved node lies behind the attributes, so the tag is not run a second time.
    m_includePages.push_back(m_page);
    m_includeNodes.push_back(after);
    HoldPage(page);
    m_page = page;
    m_pageRaw = raw;
    m_node = raw->GetFirstNode();
}

// Runs on each arrival at the WHILE, both on entry and on every return from WHILE_END or CONTINUE.
// The counter is checked before the condition: a limit of 3 allows three tests, and the fourth
// arrival throws.
void VHTMLEngine::DoWhile(Frame& f) {
    const Node node = m_node;
    String condition;
    NodeText(node, condition);
    ++m_loopDepth;
    // More depth than counters means that this loop has just been entered. It gets its own
    // counter, with the limit read now, so a change of the variable inside the loop does not
    // affect it.
    if (m_loopDepth > static_cast<int>(m_loopCounters.size())) {
        int limit = defaultWhileLimit;
        if (const String* value = GetVariable(String(u"_maxwhileloop")))
            limit = value->ToInt();
        m_loopCounters.push_back(limit);
        m_loopDepth = static_cast<int>(m_loopCounters.size());
    } else {
        --m_loopCounters[static_cast<size_t>(m_loopDepth - 1)];
    }
    // A limit of 0 or below stops at once rather than never.
    if (m_loopCounters[static_cast<size_t>(m_loopDepth - 1)] <= 0)
        throw VHTMLHardException(HTML_ERROR_WHILE_LIMIT,
                                 u"While loop exceeded limit [" + condition + u"]");
    const int kind = VHTMLCompiledPage::GetNodeType(node) - NODE_WHILE_TRUE;
    if (ConditionHolds(kind, condition, f)) {
        m_node = Next(node);
        return;
    }
    const Node end = Jump(node);
    EndLoop();
    // Continues behind the loop's end, since the end node would jump back here.
    m_node = end ? Next(end) : Next(node);
}

// Removes the innermost loop's counter, so that an inner loop entered again from its outer loop
// starts with a full limit. The depth is kept from exceeding the number of counters, on which
// DoWhile's test for a new entry rests.
void VHTMLEngine::EndLoop() {
    if (!m_loopCounters.empty())
        m_loopCounters.pop_back();
    m_loopDepth = m_loopDepth > 0 ? m_loopDepth - 1 : 0;
    if (m_loopDepth > static_cast<int>(m_loopCounters.size()))
        m_loopDepth = static_cast<int>(m_loopCounters.size());
}

// Stores the number of items under the name and the items under the name plus an index from 0:
// "a,b,c" assigned to L gives L = 3, L0 = a, L1 = b and L2 = c. An empty value still counts as one
// empty item, so L is 1.
void VHTMLEngine::DoAssignList(const String& value) {
    const String name = m_pendingName;
    m_pendingName.Clear();
    std::vector<String> items;
    const std::u16string_view view = value.GetView();
    size_t start = 0;
    for (;;) {
        const size_t comma = view.find(u',', start);
        // Splitting comes before decoding, so a comma encoded as %2C stays part of its item.
        items.push_back(DecodeTextW(String(view.substr(start, comma - start)), TextKind::Script));
        if (comma == std::u16string_view::npos)
            break;
        start = comma + 1;
    }
    Assign(name, String(static_cast<int>(items.size()), 10));
    for (size_t i = 0; i < items.size(); ++i)
        Assign(name + String(static_cast<int>(i), 10), items[i]);
}

} // namespace Vantrel::ServerPages

namespace Vantrel::ServerPages {

// Stays within the node list of one page and gives null at its end. Going back to an including
// page is the work of ResumeIncludingPage.
VHTMLEngine::Node VHTMLEngine::Next(Node node) {
    return VHTMLCompiledPage::GetNextNode(node);
}

namespace {

// The expression language's evaluators, seen through the engine at one rendering position.
class ScriptVariables : public IVScriptVariables {
public:
    // Holds a reference to the engine and a fixed position, so it must not outlive the script run
    // it was made for.
    ScriptVariables(VHTMLEngine& engine, int rowSet, int row)
        : m_engine(engine), m_rowSet(rowSet), m_row(row) {}
    bool Lookup(const char16_t* name, String& value) override {
        return m_engine.Lookup(String(name), m_rowSet, m_row, value);
    }
    // Goes through the engine's Assign, so a script's assignments are offered to the provider
    // chain first and obey the length limit, just like those of ASSIGN tags.
    void Assign(const char16_t* name, const String& value) override {
        m_engine.Assign(String(name), value);
    }

private:
    VHTMLEngine& m_engine;
    int m_rowSet;
    int m_row;
};

// Has no state of its own, which lets a single instance serve all engines.
class LanguageHost : public VHTMLScriptHost {
public:
    String EvaluateCondition(const String& text) override {
        return VHTMLConditionEvaluator(text.GetText());
    }
    void RunScript(const String& script, VHTMLEngine& engine, VHTMLProviderChain&, int rowSet,
                   int row) override {
        ScriptVariables variables(engine, rowSet, row);
        VScriptEvaluator(script, variables);
    }
};

} // namespace

// The static is constructed on the first call and lasts until the program ends, so callers must
// not delete it.
VHTMLScriptHost* EngineDetail::DefaultScriptHost() {
    static LanguageHost host;
    return &host;
}

} // namespace Vantrel::ServerPages

namespace Vantrel::ServerPages::EngineDetail {

// For the HTML encodings the apostrophe is replaced as well, so a value cannot end an attribute
// written in single quotes: O'Brien becomes O&#39;Brien. The replacement follows the encoding,
// which would otherwise turn the new & into &amp;.
String EncodeForPage(const String& value, int encoding) {
    String encoded = EncodeTextW(value, encoding);
    if (encoding == ENCODING_HTML || encoding == ENCODING_HTMLBR || encoding == ENCODING_HTMLNBSP)
        return encoded.ReplaceAll(u"'", u"&#39;");
    return encoded;
}

// Reads an optional sign and the digits after it, and ignores whatever follows: "12abc" gives 12,
// "-5" gives -5, and "abc" or an empty text gives 0. Nothing is reported as an error, and callers
// set their own lower bound.
int RowNumberOf(const String& text) {
    const String trimmed = text.Trim();
    const std::u16string_view view = trimmed.GetView();
    size_t at = 0;
    bool negative = false;
    if (at < view.size() && (view[at] == u'-' || view[at] == u'+'))
        negative = view[at++] == u'-';
    int64_t value = 0;
    // Once value has reached maxRowNumber, further digits are passed over without being added. It
    // can exceed the maximum by one step at most, for which 64 bits leave room, and is then cut
    // back, so a very long number cannot overflow.
    for (; at < view.size() && view[at] >= u'0' && view[at] <= u'9'; ++at)
        if (value < maxRowNumber)
            value = value * 10 + (view[at] - u'0');
    if (value > maxRowNumber)
        value = maxRowNumber;
    return static_cast<int>(negative ? -value : value);
}

} // namespace Vantrel::ServerPages::EngineDetail
