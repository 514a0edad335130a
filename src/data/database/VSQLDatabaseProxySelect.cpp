// Reads through the proxy: table, view, join, procview and concept selects, next pages,
// counts, existence tests and raw SQL.
#include "data/database/VSQLDatabaseProxy.h"

#include "base/Exception.h"
#include "data/ISQLRowDefinition.h"
#include "data/Row.h"
#include "data/RowSet.h"
#include "data/SQLCatalogEntry.h"
#include "data/VSQLDatabaseLock.h"
#include "data/VSQLDialect.h"
#include "data/VSQLException.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"
#include "data/VSQLTransaction.h"
#include "data/catalogue/TableCatalogue.h"
#include "data/database/VSQLDatabase.h"
#include "data/database/VSQLManualFetch.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <vector>

using Vantrel::String;

namespace {

// The parameter values handed to the data source: pointers into a value list, not owned.
class DatumPointers : public VSQLDatabaseProxy::Datums {
public:
    explicit DatumPointers(const VSQLValueList& values) {
        for (int i = 0; i < values.GetCount(); ++i)
            Add(values.GetAt(i));
    }
};

// A copy of a condition with a token list of its own (empty for none).
VSQLQuery CopyOf(const VSQLQuery* condition) {
    // An empty query and no query come out the same here. Callers that must tell them apart, such
    // as Select and SelectTogether, test the original pointer and pass null on when it was null.
    VSQLQuery copy;
    if (condition != nullptr)
        copy.Append(*condition);
    return copy;
}

// Gives an order that shares nothing with the caller's. The any-order mark is set up afresh
// through AnyOrder instead of going through Append, and a null pointer gives an empty order, which
// SelectNext takes as the sign that it can page by key.
VSQLSortOrder CopyOf(const VSQLSortOrder* order) {
    if (order != nullptr && order->IsAnyOrder())
        return VSQLSortOrder::AnyOrder();
    VSQLSortOrder copy;
    if (order != nullptr)
        copy.Append(*order);
    return copy;
}

[[noreturn]] void ThrowFieldListRefused() {
    throw VSQLHardException(SQL_ERROR_FIELD_LIST,
                            u"You cannot specify a field list for a concept or a proc view");
}

} // namespace

// Builds the text of a select without running it, together with the table and WHERE texts that
// RunCount uses again. The values in the result are pointers to datums of the condition and of the
// derived table, so both must outlive the execution of the text. A null condition selects every
// row through "1=1".
VSQLDatabaseProxy::SelectText VSQLDatabaseProxy::ComposeSelect(RowSet& rows,
                                                               const VSQLQuery* condition,
                                                               const VSQLSortOrder* order,
                                                               bool ordered,
                                                               const DerivedTable* from) {
    // The full definition resolves the columns of the condition and the order, while the row
    // definition gives the columns selected. A condition can therefore test a column that a row
    // set with a field list doesn't fetch.
    const ISQLRowDefinition* full = rows.GetFullDefinition();
    const ISQLRowDefinition* definition = rows.GetRowDefinition();
    if (full == nullptr || definition == nullptr)
        throw VSQLHardException(SQL_ERROR_NO_TABLE,
                                u"VSQLDatabaseProxy::Select: table not associated");
    VDataSource& source = Source();
    const VSQLDialect& dialect = source.GetDialect();
    SelectText text;
    String& table = text.table;
    rows.GetTableName(table);
    if (from != nullptr) {
        // Named as the table, so that its columns read as the table's would.
        table = String(u"(") + from->select + u") " + table;
        // The derived table stands in the FROM clause, ahead of the WHERE clause, so its values
        // must come before those of the condition. With two markers in the derived table and one
        // in the condition, the values are bound in the order derived 1, derived 2, condition 1.
        text.values = from->values;
    }
    String& where = text.where;
    Datums values;
    if (condition == nullptr) {
        where = u"1=1";
    } else if (BindsSelectValues()) {
        where = dialect.WhereText(GetCatalog(), *condition, *full, values);
    } else {
        // Only the values the condition marks bound go as markers here.
        where = dialect.WhereText(GetCatalog(), *condition, *full, &values);
    }
    for (unsigned int i = 0; i < values.GetCount(); ++i)
        text.values.push_back(static_cast<const VSQLDatum*>(values.GetAt(i)));
    // On SQLite and PostgreSQL this is true even when the text has no markers, so ExecuteSelect
    // sends each select there through ExecuteWithValues. On the other products it is true only
    // when there is a value to bind.
    text.bound = BindsSelectValues() || !text.values.empty();
    const String& groupBy = definition->GetGroupByList();
    const String orderBy = ordered ? dialect.OrderByText(*full, *definition, order) : String();
    // The definition's own list, copied only where a distinct select adds its order columns.
    const String* fields = &definition->GetSelectList();
    String distinctFields;
    // A distinct select can in general be sorted only by expressions that are in its select list,
    // so the order's columns are added to the list.
    if (rows.IsDistinct()) {
        distinctFields = *fields;
        distinctFields += dialect.DistinctOrderColumns(*full, *definition, order);
        fields = &distinctFields;
    }
    source.FormatSelect(text.select, table, *fields, where, rows.IsDistinct() ? 1 : 0);
    if (!groupBy.IsEmpty()) {
        text.select += u" GROUP BY ";
        text.select += groupBy;
    }
    if (!orderBy.IsEmpty()) {
        text.select += u" ORDER BY ";
        text.select += orderBy;
    }
    return text;
}

VSQLDatabaseProxy::Datums::Datums(const std::vector<const VSQLDatum*>& datums) {
    for (const VSQLDatum* datum : datums)
        Add(*datum);
}

bool VSQLDatabaseProxy::BindsSelectValues() {
    const int dbms = Source().GetDBMS();
    return dbms == DBMS_SQLITE || dbms == DBMS_POSTGRESQL;
}

// The count and the select of one SelectText both come through here. They hold the same table and
// WHERE texts and hence the same markers, so one list of values serves both.
void VSQLDatabaseProxy::ExecuteSelect(const String& statement, const SelectText& text) {
    if (text.bound)
        m_statement->ExecuteWithValues(statement, Datums(text.values));
    else
        m_statement->Execute(statement);
}

// Runs on the shared statement and closes its cursor before returning, because TableSelect
// executes the select proper on that statement next. The caller must already hold the database
// lock and handle a failure by abandoning the cursor. A negative length means that the count came
// back null, which is given as 0.
int VSQLDatabaseProxy::RunCount(const SelectText& text) {
    VDataSource::Stmt& statement = *m_statement;
    String count;
    Source().FormatCount(count, text.table, text.where);
    ExecuteSelect(count, text);
    if (!statement.Fetch())
        throw VSQLHardException(SQL_ERROR_COUNT, u"VSQLDatabase::DoSelect: cannot select count(*)");
    int32_t total = 0;
    int64_t length = 0;
    statement.GetData(1, TYPE_INT, &total, sizeof total, &length);
    statement.CloseCursor();
    statement.Cancel();
    return length < 0 ? 0 : total;
}

namespace {

// A procedure-view body with each ":Name" of a parameter turned into a "?" marker, and the
// parameters' values in the order of the markers. Quoted texts are left as they are; a name
// that is no parameter of the view raises 256.
String BindNamedParameters(const char* body, const VSQLTable& table, const DatumPointers& values,
                           VPointerArray& ordered) {
    // One pass copies the body in runs and tracks the open quote character. "a = :Name AND b =
    // 'x:y'" becomes "a = ? AND b = 'x:y'" with the value of Name appended once. A parameter named
    // twice gives two markers and its value twice. Outside quotes, a colon directly before a
    // letter or an underscore is always read as the start of a name.
    const VSQLParameterList& parameters = table.GetParameters();
    const String text = Vantrel::AnsiToWide(body);
    const std::u16string_view view = text.GetView();
    String out;
    out.SetGrowBy(static_cast<unsigned int>(view.size()));
    char16_t quote = 0;
    size_t run = 0; // the start of the body not copied yet
    for (size_t i = 0; i < view.size(); ++i) {
        const char16_t c = view[i];
        if (quote != 0) {
            if (c == quote)
                quote = 0;
        } else if (c == u'\'' || c == u'"') {
            quote = c;
        } else if (c == u':' && i + 1 < view.size() &&
                   (std::iswalpha(view[i + 1]) || view[i + 1] == u'_')) {
            size_t end = i + 1;
            while (end < view.size() && (std::iswalnum(view[end]) || view[end] == u'_'))
                ++end;
            const String name(view.substr(i + 1, end - i - 1));
            const int position = parameters.FindParameter(name.GetText(), true);
            // This is the pointer held by the list passed in, not a copy of the value, so the
            // value list behind it must live until the statement has been executed.
            ordered.Append(values.GetAt(static_cast<unsigned int>(position)));
            out += view.substr(run, i - run);
            out += u'?';
            // Steps to the last character of the name, as the loop's own increment then moves on
            // to the first one after it.
            i = end - 1;
            run = end;
        }
    }
    out += view.substr(run);
    return out;
}

// The body that a procedure view runs as a SELECT on the product, or none. SQLite has no
// procedures: where a body is written for the product, it runs as a SELECT with the values
// bound as parameters (PostgreSQL runs the same form).
const char* SelectBodyOf(const VSQLTable& table, int dbms) {
    if (dbms != DBMS_SQLITE && dbms != DBMS_POSTGRESQL)
        return nullptr;
    return GetProcViewBody(dbms == DBMS_SQLITE ? SchemaDialect::SQLite : SchemaDialect::PostgreSQL,
                           table.GetDatabaseName().GetText());
}

} // namespace

// Runs the view in one of two ways. With a SELECT body for the product, the named parameters
// become positional markers, and the values are put in the order in which the body uses them.
// Otherwise the procedure is called by its database name, with the parameter names and the values
// in the order of the view's parameter list. Either way the rows are then fetched from the shared
// statement.
void VSQLDatabaseProxy::ExecuteProcView(RowSet& rows, const VSQLValueList& values) {
    const VSQLTable* table = rows.GetTable();
    if (table == nullptr)
        throw VSQLHardException(SQL_ERROR_NO_TABLE,
                                u"VSQLDatabaseProxy::Select: table not associated");
    if (const char* body = SelectBodyOf(*table, Source().GetDBMS())) {
        DatumPointers all(values);
        // Starts without any pointers; BindNamedParameters fills it. The values it comes to point
        // to belong to the caller's list, not to this temporary one.
        DatumPointers ordered{VSQLValueList()};
        const String text = BindNamedParameters(body, *table, all, ordered);
        m_statement->ExecuteWithValues(text, ordered);
        return;
    }
    // The buffer is kept in a local because the call below reads the names through a pointer into
    // it.
    const VBuffer names = table->GetParameters().GetParameterColumns();
    DatumPointers pointers(values);
    m_statement->ExecuteProcView(table->GetDatabaseName(),
                                 reinterpret_cast<const char16_t*>(names.GetData()), pointers);
}

// Reads a table, view or join. A count of -1 reads all rows, and a count of 0 adds no row but
// still finds out whether there is one after the rows skipped. The condition and order must not be
// the lists in the row set's own select state, which Reset empties; Select passes copies for that
// reason.
void VSQLDatabaseProxy::TableSelect(RowSet& rows, const VSQLQuery* condition,
                                    const VSQLSortOrder* order, int first, int count,
                                    bool ordered) {
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET, u"VSQLDatabaseProxy::Select: Alien rowset");
    // A row set with a field list can't be read in pages: SelectNext refuses it too, so a limited
    // first page would have no way on.
    if (IsPartial(rows) && count != -1)
        throw VSQLHardException(
            SQL_ERROR_NOT_ALLOWED,
            u"VSQLDatabaseProxy::Select: You must select all rows when using a field list");
    SelectText text = ComposeSelect(rows, condition, order, ordered);
    // The rows skipped, the rows wanted and one more that tells whether more follow.
    if (count >= 0)
        text.select += Source().GetDialect().LimitText(int64_t(std::max(first, 0)) + count + 1);

    VSQLDatabaseLock lock(this);
    VDataSource::Stmt& statement = *m_statement;
    VSQLSelectState& state = rows.GetSelectState();
    try {
        // The count has to come first, since it runs on the same statement and would otherwise end
        // the select's cursor. Without count mode the total is 0.
        const int total = state.GetCountMode() ? RunCount(text) : 0;
        ExecuteSelect(text.select, text);
        const Row shape(rows);
        const BoundRowValues bound(*this, shape);
        // The rows are dropped only after the select has been executed, so a statement that the
        // database refuses leaves the row set as it was.
        rows.Reset();
        int skip = first;
        // With first 20 and count 10 the text is limited to 31 rows: 20 are skipped, 10 are added
        // and count falls to 0, and the 31st only sets the more-rows mark. A negative count never
        // reaches 0, so the loop runs to the end of the result.
        while (statement.Fetch()) {
            if (skip > 0) {
                --skip;
                continue;
            }
            if (count == 0) {
                state.SetMoreRows(1);
                break;
            }
            FetchNewRow(rows, shape);
            if (count > 0)
                --count;
        }
        statement.CloseCursor();
        state.SetTotal(total);
        statement.Cancel();
    } catch (...) {
        AbandonCursor();
        throw;
    }
}

// The body or procedure takes no row limit, so a page is cut out while fetching: each call runs
// the view again from its start and passes over the first rows. The condition and order are not
// put in the state here; the callers do that after the rows have been reset.
void VSQLDatabaseProxy::ProcViewSelect(RowSet& rows, const VSQLValueList& values, int first,
                                       int count) {
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET, u"VSQLDatabaseProxy::Select: Alien rowset");
    VSQLDatabaseLock lock(this);
    VDataSource::Stmt& statement = *m_statement;
    VSQLSelectState& state = rows.GetSelectState();
    try {
        ExecuteProcView(rows, values);
        const Row shape(rows);
        const BoundRowValues bound(*this, shape);
        // Count mode is read into a local before Reset touches the row set.
        const bool countMode = state.GetCountMode() != 0;
        rows.Reset();
        state.SetFirst(first);
        int seen = 0;
        int skip = first;
        while (statement.Fetch()) {
            ++seen;
            if (skip > 0) {
                --skip;
                continue;
            }
            // Once the page is full, the next row sets the more-rows mark. Normally the loop ends
            // there, but in count mode it goes on to the end, as the number of rows fetched is the
            // total. With first 0, count 0 and 7 rows, no row is added and the total becomes 7.
            if (count != 0) {
                FetchNewRow(rows, shape);
                if (count > 0)
                    --count;
                continue;
            }
            state.SetMoreRows(1);
            if (!countMode)
                break;
        }
        if (countMode)
            state.SetTotal(seen);
        statement.CloseCursor();
        statement.Cancel();
    } catch (...) {
        AbandonCursor();
        throw;
    }
}

// Chooses the way to read by the kind of the row set's table. Procedure views and concepts refuse
// a field list, while the other kinds are left to TableSelect, which accepts one when all rows are
// asked for.
void VSQLDatabaseProxy::Select(RowSet& rows, const VSQLQuery* condition, const VSQLSortOrder* order,
                               int first, int count) {
    const int kind = rows.GetTableKind();
    switch (kind) {
    case SQL_KIND_PROCVIEW: {
        if (IsPartial(rows))
            ThrowFieldListRefused();
        const VSQLQuery conditionCopy = CopyOf(condition);
        const VSQLSortOrder orderCopy = CopyOf(order);
        // The condition of a procedure view serves only to supply its parameter values. The order
        // takes no part in the read and is just kept in the select state.
        const VSQLValueList values = rows.GetParameters().GetParameterValues(conditionCopy);
        ProcViewSelect(rows, values, first, count);
        VSQLSelectState& state = rows.GetSelectState();
        if (condition != nullptr)
            state.GetCondition() = conditionCopy;
        if (order != nullptr)
            state.GetSortOrder() = orderCopy;
        return;
    }
    case SQL_KIND_CONCEPT: {
        if (IsPartial(rows))
            ThrowFieldListRefused();
        // A concept is read by the function in its catalogue entry. Nothing is written to the
        // select state here afterwards, so that is left to the function.
        const VSQLCatalogEntry* entry = rows.GetTable()->GetEntry();
        if (entry->select == nullptr)
            Vantrel::ThrowNotImplemented();
        entry->select(*this, ConceptRowSet(rows), condition, order, first, count);
        return;
    }
    default: {
        // The select state's lists are emptied in place when the row set is reset, so the
        // state keeps copies, made before the select runs, never the caller's objects.
        const VSQLQuery conditionCopy = CopyOf(condition);
        const VSQLSortOrder orderCopy = CopyOf(order);
        // Null is passed on as null and not as an empty copy, so that ComposeSelect still sees
        // that no condition or order was given.
        TableSelect(rows, condition != nullptr ? &conditionCopy : nullptr,
                    order != nullptr ? &orderCopy : nullptr, first, count);
        VSQLSelectState& state = rows.GetSelectState();
        state.SetFirst(first);
        state.GetCondition() = conditionCopy;
        state.GetSortOrder() = orderCopy;
    }
    }
}

void VSQLDatabaseProxy::SelectTogether(std::span<const TogetherSelect> selects) {
    // Tables and views of this database go together, and procedure views that run as a select
    // of the product; a concept or another procedure view has reads of its own, and a product
    // without the texts of several selects reads them in turn.
    const int dbms = Source().GetDBMS();
    // A single select gains nothing from going together. One unsuitable row set sends the whole
    // list to the base class, including those with count mode on, which need a count statement of
    // their own.
    bool together = selects.size() > 1 && m_statement->RunsSelectsTogether();
    for (size_t i = 0; together && i < selects.size(); ++i) {
        RowSet& rows = *selects[i].rows;
        const int kind = rows.GetTableKind();
        const bool selectBody = kind == SQL_KIND_PROCVIEW && rows.GetTable() != nullptr &&
                                !IsPartial(rows) && SelectBodyOf(*rows.GetTable(), dbms);
        together = (kind != SQL_KIND_PROCVIEW || selectBody) && kind != SQL_KIND_CONCEPT &&
                   OwnsRowSet(rows) && !rows.GetSelectState().GetCountMode();
    }
    if (!together) {
        ISQLDatabase::SelectTogether(selects);
        return;
    }
    // As Select keeps them: copies made before the rows are reset.
    std::vector<VSQLQuery> conditions;
    std::vector<VSQLSortOrder> orders;
    // The values gathered below point to datums inside these copies. Reserving the full size up
    // front keeps the vectors from reallocating while they grow, which could leave those pointers
    // dangling. The same holds for the parameter lists.
    conditions.reserve(selects.size());
    orders.reserve(selects.size());
    // Each select's text and the datums of its markers: those of its condition's copy, or the
    // procedure view's parameters taken from it.
    std::vector<String> texts;
    texts.reserve(selects.size());
    std::vector<Datums> values(selects.size());
    std::vector<VSQLValueList> parameters;
    parameters.reserve(selects.size());
    for (size_t i = 0; i < selects.size(); ++i) {
        const TogetherSelect& select = selects[i];
        conditions.push_back(CopyOf(select.condition));
        orders.push_back(CopyOf(select.order));
        RowSet& rows = *select.rows;
        if (rows.GetTableKind() == SQL_KIND_PROCVIEW) {
            const VSQLTable& table = *rows.GetTable();
            parameters.push_back(rows.GetParameters().GetParameterValues(conditions.back()));
            const DatumPointers all(parameters.back());
            texts.push_back(BindNamedParameters(SelectBodyOf(table, dbms), table, all, values[i]));
            continue;
        }
        SelectText text = ComposeSelect(rows, select.condition ? &conditions.back() : nullptr,
                                        select.order ? &orders.back() : nullptr);
        for (const VSQLDatum* datum : text.values)
            values[i].Add(*datum);
        texts.push_back(std::move(text.select));
    }
    std::vector<VDataSource::Stmt::SelectText> run;
    run.reserve(texts.size());
    // The addresses of the texts are taken only now that all of them are in place.
    for (size_t i = 0; i < texts.size(); ++i)
        run.push_back({&texts[i], &values[i]});

    VSQLDatabaseLock lock(this);
    VDataSource::Stmt& statement = *m_statement;
    try {
        statement.ExecuteSelectsTogether(run);
        // The results come in the order of the selects, and the first is current right after the
        // execution, so NextResult is called only from the second on. If a later one fails, the
        // row sets before it have already been filled.
        for (size_t i = 0; i < selects.size(); ++i) {
            if (i > 0 && !statement.NextResult())
                throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                        u"VSQLDatabaseProxy::SelectTogether: a result is missing");
            ReadWholeResult(*selects[i].rows, conditions[i], orders[i]);
        }
        statement.CloseCursor();
        statement.Cancel();
    } catch (...) {
        AbandonCursor();
        throw;
    }
}

// Reads the current result to its end, without skipping or limiting. The cursor is left open
// because SelectTogether may have further results to read from it. The condition and order must be
// copies that the row set doesn't own, as Reset comes before they are stored.
void VSQLDatabaseProxy::ReadWholeResult(RowSet& rows, const VSQLQuery& condition,
                                        const VSQLSortOrder& order) {
    const Row shape(rows);
    const BoundRowValues bound(*this, shape);
    rows.Reset();
    while (m_statement->Fetch())
        FetchNewRow(rows, shape);
    VSQLSelectState& state = rows.GetSelectState();
    state.SetTotal(0);
    state.SetFirst(0);
    state.GetCondition() = condition;
    state.GetSortOrder() = order;
}

// Returns false without reading anything where rows can't be held this way, and the caller must
// then read them by other means. FOR UPDATE locks the selected rows until the transaction ends. No
// transaction is opened here, so the hold lasts only as long as the one the caller has running.
bool VSQLDatabaseProxy::SelectHeld(RowSet& rows, const VSQLQuery& condition) {
    if (Source().GetDBMS() != DBMS_POSTGRESQL || !m_statement->RunsSelectsTogether())
        return false;
    if (rows.GetTableKind() != SQL_KIND_TABLE)
        throw VSQLHardException(SQL_ERROR_NOT_ALLOWED,
                                u"VSQLDatabaseProxy::SelectHeld: only a table's rows are held");
    if (!OwnsRowSet(rows))
        throw VSQLHardException(SQL_ERROR_OTHER_ROWSET,
                                u"VSQLDatabaseProxy::SelectHeld: Alien rowset");
    const VSQLQuery conditionCopy = CopyOf(&condition);
    SelectText text = ComposeSelect(rows, &conditionCopy, nullptr);
    text.select += u" FOR UPDATE";
    Datums values;
    for (const VSQLDatum* datum : text.values)
        values.Add(*datum);
    const VDataSource::Stmt::SelectText run[] = {{&text.select, &values}};

    VSQLDatabaseLock lock(this);
    VDataSource::Stmt& statement = *m_statement;
    try {
        statement.ExecuteSelectsTogether(run);
        ReadWholeResult(rows, conditionCopy, VSQLSortOrder());
        statement.CloseCursor();
        statement.Cancel();
    } catch (...) {
        AbandonCursor();
        throw;
    }
    return true;
}

void VSQLDatabaseProxy::SelectNext(RowSet& previous, RowSet& output, int count) {
    if (IsPartial(previous))
        throw VSQLHardException(
            SQL_ERROR_NOT_ALLOWED,
            u"VSQLDatabaseProxy::SelectNext: You cannot SelectNext a partial row set");
    const int rowCount = previous.GetRowCount();
    if (rowCount == 0)
        throw VSQLHardException(SQL_ERROR_NO_NEXT_PAGE,
                                u"VSQLDatabaseProxy::SelectNext: inSet empty");
    // Everything is taken from the previous row set before the output (which may be the same
    // row set) is reset.
    const VSQLSelectState& previousState = previous.GetSelectState();
    // The page position, condition, order and total are all taken by value, since a select into
    // the same row set overwrites each of them.
    const int first = previousState.GetFirst();
    const VSQLQuery condition = CopyOf(&previousState.GetCondition());
    const VSQLSortOrder order = CopyOf(&previousState.GetSortOrder());
    const int total = previousState.GetTotal();

    if (previous.GetTableKind() == SQL_KIND_PROCVIEW) {
        const VSQLValueList values = previous.GetParameters().GetParameterValues(condition);
        ProcViewSelect(output, values, first + rowCount, count);
        // ProcViewSelect doesn't store the condition, yet the next page needs it for its parameter
        // values.
        output.GetSelectState().GetCondition() = condition;
    } else if (order.IsEmpty()) {
        // Keyset paging: the rows after the last one in key order, which is the default order.
        const VSQLQuery after = previous.GetRow(rowCount - 1).GetAfterKeyCondition();
        const VSQLQuery combined = condition.IsEmpty() ? after : WhereAnd(condition, after);
        Select(output, &combined, nullptr, 0, count);
        // Select has stored the combined condition. Putting the original back keeps the key
        // comparisons from piling up: each page adds just one, for its own last row.
        output.GetSelectState().GetCondition() = condition;
    } else {
        // With an explicit order the place is found by position: after a page that began at 20 and
        // holds 10 rows, the next one starts at 30.
        Select(output, &condition, &order, first + rowCount, count);
    }
    // The select of the new page has set a total of its own, 0 for a table without count mode, so
    // the total of the first page is carried over.
    output.GetSelectState().SetTotal(total);
}

// Runs an ordinary select for no rows with count mode on: a table gets a count statement, and a
// procedure view is read to its end. The row set is emptied on the way and its select state
// replaced. Count mode is switched off on failure too, or later selects into the row set would go
// on counting.
int VSQLDatabaseProxy::Count(RowSet& rows, const VSQLQuery* condition) {
    if (IsPartial(rows))
        throw VSQLHardException(
            SQL_ERROR_NOT_ALLOWED,
            u"VSQLDatabaseProxy::Count: You cannot count a partial row set (yet)");
    VSQLSelectState& state = rows.GetSelectState();
    state.SetCountMode(1);
    try {
        Select(rows, condition, nullptr, 0, 0);
    } catch (...) {
        state.SetCountMode(0);
        throw;
    }
    state.SetCountMode(0);
    return state.GetTotal();
}

bool VSQLDatabaseProxy::Exists(const VSQLTable& table, const VSQLQuery& condition) {
    VSQLRowSet rows(this, &table);
    const int kind = rows.GetTableKind();
    // Any one row answers, so a table or view is read in no particular order: sorting would
    // make the database look at every matching row first.
    if (kind == SQL_KIND_PROCVIEW || kind == SQL_KIND_CONCEPT)
        Select(rows, &condition, nullptr, 0, 0);
    else
        TableSelect(rows, &condition, nullptr, 0, 0, false);
    // With a count of 0 the first matching row isn't added to the row set but only sets this mark,
    // so the mark is the answer.
    return rows.GetSelectState().GetMoreRows() != 0;
}

// Runs SQL given as text and shapes the rows by the result's own columns instead of a table's. The
// total it leaves is the number of rows fetched, including those skipped and the one that shows
// that more follow. With skip 2, count 3 and 10 rows in the result, it fetches 6.
VSQLSelectState& VSQLDatabaseProxy::SelectManual(RowSet& rows, const String& text, int skip,
                                                 int count, std::span<const int> types) {
    VSQLTransaction transaction(this);
    VDataSource::Stmt& statement = *m_statement;
    VSQLSelectState& state = rows.GetSelectState();
    try {
        statement.Execute(text);
        const int columns = statement.GetColumnCount();
        std::vector<int> varchars;
        if (types.empty()) {
            varchars.assign(static_cast<size_t>(columns), TYPE_VARCHAR | SQL_NULLABLE);
            // The span now points into the local vector, which lives until the end of the try
            // block, past the last use of the types.
            types = varchars;
        } else if (types.size() != static_cast<size_t>(columns)) {
            throw VSQLHardException(
                SQL_ERROR_FIELD_LIST,
                u"An incorrect number of data types were given for the query provided");
        }
        rows.SetStoredFieldCount(columns);
        rows.Reset();
        const Row shape = Row::RowFromTypes(rows, types);
        int seen = 0;
        // A statement without result columns has nothing to fetch, and the row set is left empty
        // with a total of 0.
        if (columns != 0) {
            const BoundRowValues bound(*this, shape);
            int toSkip = skip;
            while (statement.Fetch()) {
                ++seen;
                if (toSkip > 0) {
                    --toSkip;
                    continue;
                }
                if (count == 0) {
                    state.SetMoreRows(1);
                    break;
                }
                FetchNewRow(rows, shape);
                if (count > 0)
                    --count;
            }
        }
        statement.CloseCursor();
        state.SetTotal(seen);
        statement.Cancel();
    } catch (...) {
        AbandonCursor();
        throw;
    }
    // Reached only when the whole read succeeded; an exception leaves before the commit.
    transaction.Commit();
    state.SetFirst(skip);
    return state;
}

VSQLManualFetch* VSQLDatabaseProxy::CreateManualFetch(RowSet& rows, const VSQLQuery* condition,
                                                      const VSQLSortOrder* order) {
    // The unique_ptr frees the fetch if its select throws. On success ownership passes to the
    // caller, who must delete it.
    auto fetch = std::make_unique<VSQLManualFetch>(this);
    fetch->Select(rows, condition, order);
    return fetch.release();
}

VSQLManualFetch* VSQLDatabaseProxy::CreateDerivedFetch(RowSet& rows, const DerivedTable& from,
                                                       const VSQLQuery* condition,
                                                       const VSQLSortOrder* order) {
    // As in CreateManualFetch, the caller owns the result. The derived table is passed by address
    // and its values are borrowed.
    auto fetch = std::make_unique<VSQLManualFetch>(this);
    fetch->Select(rows, condition, order, &from);
    return fetch.release();
}
