// SQL text per database product: conditions, keys, sort orders and literals.
//
// VSQLDialect writes the fragments that the data source's statement frames ("SELECT %s FROM %s
// WHERE %s" ...) are filled with. The text operations are implemented here once; a product
// differs only in its settings: the five of the original products (text prefix, date
// delimiter, the two date/time rules and the UPPER rule) and a few that the products we run
// on need as well (the date literal form, whether an empty text means null, how a new row's
// generated key is read back). Each has a default that keeps the original products' text.
//
// VSQLProductDialect holds its settings in a VSQLDialectSettings record, so a data source can
// make one before it knows its product and set the product's settings once connected.
//
// Text comparisons ignore case on every product: SQL Server and Access compare that way
// themselves, SQLite text columns are COLLATE NOCASE, and Oracle and PostgreSQL compare and
// sort text through UPPER().
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <functional>
#include <string_view>

class ISQLCatalog;
class ISQLRowDefinition;
class VPointerArray;
class Row;
class VSQLDatum;
class VSQLQuery;
class VSQLQueryToken;
class VSQLSortOrder;

// Database kinds, as a data source reports them (GetDBMS). 0-4 are the original products,
// 5 and 6 the products detected from SQL_DBMS_NAME "SQLite" and "PostgreSQL".
enum VSQLDBMS : int {
    DBMS_OTHER = 0,
    DBMS_ACCESS = 1,
    DBMS_SQLSERVER = 2,
    DBMS_ORACLE = 3,
    DBMS_MSDE = 4, // SQL Server whose version text contains "Desktop"
    DBMS_SQLITE = 5,
    DBMS_POSTGRESQL = 6,
};

// How the insert of a row whose key is a SEQUENCE learns the key the database gave it.
enum VSQLKeyReadBack : int {
    // A separate "SELECT MAX(key) FROM table" after the insert (the original products).
    KEY_READBACK_MAX = 0,
    // A separate statement on the same connection that answers the connection's last
    // generated key (SQLite: "SELECT last_insert_rowid()").
    KEY_READBACK_STATEMENT = 1,
    // The insert itself returns the key: " RETURNING key" is appended to it (PostgreSQL).
    KEY_READBACK_RETURNING = 2,
};

class VSQLDialect {
public:
    VSQLDialect() = default;
    VSQLDialect(const VSQLDialect&) = default;
    VSQLDialect& operator=(const VSQLDialect&) = default;
    virtual ~VSQLDialect();

    // --- Text operations ---
    // The default order: the leading primary fields of the definition, each ascending.
    virtual Vantrel::String PrimaryKeyOrderText(const ISQLRowDefinition& full) const;
    // "((A=1) AND (B='x'))" over the row's leading primary fields; VSQLHardException 252
    // "Row::PrimaryWhere: field is null" when one of them is null.
    virtual Vantrel::String PrimaryWhere(const Row& row) const;
    // The WHERE text of a condition, field names resolved in the definition; "1=1" for an empty
    // condition. The catalogue (may be null when no IN sub-select occurs) resolves the tables
    // of IN sub-selects. Failures: VSQLHardException 257 (IN lists, sub-selects, ill-formed
    // token lists), 255 (unknown field), 254 (unknown table); Vantrel::Exception
    // ERROR_OUTOFRANGE when the tokens end before an operator's operands.
    // Bound values (WhereBound) are written as "?" markers, and their datums appended to
    // boundValues in marker order (pointers into the condition, which must outlive the
    // statement); without boundValues a bound value is VSQLHardException 257.
    virtual Vantrel::String WhereText(const ISQLCatalog* catalog, const VSQLQuery& condition,
                                      const ISQLRowDefinition& definition,
                                      VPointerArray* boundValues = nullptr) const;
    // The same text with every value that is not null written as a "?" marker as well, its
    // datum appended to bound in marker order, so that the text is the same whatever the
    // values; numbers with a fraction are written out, so that they compare as their literals
    // do (unless marked bound).
    Vantrel::String WhereText(const ISQLCatalog* catalog, const VSQLQuery& condition,
                              const ISQLRowDefinition& definition, VPointerArray& bound) const;
    // The operator or operand text of one token; ERROR_NEVERHERE for an undefined kind.
    virtual Vantrel::String TokenText(const VSQLQueryToken& token) const;
    // The SQL literal of a value; "NULL" for a null datum of any type.
    Vantrel::String LiteralText(const VSQLDatum& datum) const;
    // Appends the value's literal (LiteralText) to a text.
    virtual void AppendLiteral(Vantrel::String& literal, const VSQLDatum& datum) const;
    // The ORDER BY text without the keywords: the sort order's fields, then the row
    // definition's leading primary fields not named yet, so the order always ends on the
    // whole key. Without a sort order (null or empty): empty for a grouped row definition,
    // else PrimaryKeyOrderText. Empty for VSQLSortOrder::AnyOrder().
    virtual Vantrel::String OrderByText(const ISQLRowDefinition& full,
                                        const ISQLRowDefinition& rowDefinition,
                                        const VSQLSortOrder* order) const;
    // The ORDER BY terms that compare text through UPPER( ), each after a comma, for the
    // select list of a SELECT DISTINCT: a product that sorts distinct rows only by what they
    // select needs them there. Empty where text is not compared through UPPER( ). The extra
    // columns come after the row's own, so reading the row by position is unchanged.
    Vantrel::String DistinctOrderColumns(const ISQLRowDefinition& full,
                                         const ISQLRowDefinition& rowDefinition,
                                         const VSQLSortOrder* order) const;

    // --- The original products' settings ---
    // Written before a quoted text literal ("N" on SQL Server).
    virtual Vantrel::String GetTextPrefix() const = 0;
    // Encloses date, time and date-time literals.
    virtual char16_t GetDateDelimiter() const = 0;
    // A time literal is written with the date 1899/12/31 in front.
    virtual bool TimeNeedsDate() const = 0;
    // A date literal is written with the time 00:00:00 after it.
    virtual bool DateNeedsTime() const = 0;
    // Text fields and text values are compared and sorted through UPPER( ).
    virtual bool UsesUpper() const = 0;

    // --- Settings of the products we run on (defaults: the original products' text) ---
    // An empty text value compares like null ("= ''" becomes " IS NULL"); the product stores
    // the empty text as null. Default: UsesUpper, which only Oracle sets among the originals.
    virtual bool EmptyTextIsNull() const;
    // The date part of DATE, DATETIME and dated TIME literals, as VSQLDatum::Format reads it.
    // Default "%Y/%m/%d"; "%Y-%m-%d" where dates are stored as ISO text.
    virtual const char16_t* GetDateFormat() const;
    // Whether dates are written "%Y-%m-%d", the form literals then take without the formatter.
    bool IsIsoDateFormat() const { return std::u16string_view(GetDateFormat()) == u"%Y-%m-%d"; }
    // How a generated key is read back after an insert (VSQLKeyReadBack).
    virtual int GetKeyReadBack() const;
    // The statement that reads the key back, for KEY_READBACK_MAX ("SELECT MAX(col) FROM
    // table") and KEY_READBACK_STATEMENT; empty for KEY_READBACK_RETURNING.
    virtual Vantrel::String KeyReadBackText(const Vantrel::String& column,
                                            const Vantrel::String& table) const;
    // The clause appended to an INSERT for KEY_READBACK_RETURNING (" RETURNING col"); empty
    // otherwise.
    virtual Vantrel::String InsertReturningText(const Vantrel::String& column) const;
    // The statement that moves the table's key generator past a key an insert wrote itself,
    // so that the next generated key does not collide with it; empty where the product moves
    // it on its own.
    virtual Vantrel::String KeyCatchUpText(const Vantrel::String& table,
                                           const Vantrel::String& column,
                                           const VSQLDatum& key) const;
    // The statement that takes count new keys from the table's key generator, a row each, for
    // rows that then go in with their keys written; empty where the product has no generator
    // to take them from.
    virtual Vantrel::String KeysAheadText(const Vantrel::String& table,
                                          const Vantrel::String& column, int count) const;
    // Whether an insert holds the database to itself until its transaction ends, so that the
    // keys after the one it was just given are free for the rows it inserts next (SQLite's one
    // writer).
    virtual bool KeysFollowOwnInsert() const { return false; }

    // The clause appended to a SELECT that needs at most rows rows (" LIMIT n"), so that the
    // database reads no more; empty where the product has none that we use.
    virtual Vantrel::String LimitText(int64_t rows) const;
    // How many rows one INSERT may write with a list of value groups ("VALUES (..),(..)");
    // 1 where the product takes one group only.
    virtual int GetInsertRowsLimit() const;
    // Whether a group of rows goes in better with the values that every row shares written
    // once: "INSERT INTO t (a,b,c) SELECT 1,column1,column2 FROM (VALUES (..),(..)) AS v".
    // SQLite compiles each value of a VALUES list into the statement, and PostgreSQL's driver
    // reads the statement text a character at a time: the shorter text costs less.
    virtual bool SharesGroupValues() const { return false; }
    // How that SELECT names the listed-th column (from 1) of such a VALUES list, whose values
    // are of that type (VSQLType): "column2". PostgreSQL gives the list's columns the type of
    // their literals, and a date or a time written as text is a text there, which a date
    // column does not take: it is cast to the column's type, "CAST(column2 AS DATE)".
    virtual Vantrel::String GroupValueColumn(int type, int listed) const;
    // The WHERE text of an update of the rows with the keys listed (their literals, comma
    // separated) that takes the rows' locks in key order, so that two such updates of
    // overlapping rows cannot deadlock; empty where the product has no such form, and its
    // rows are updated one statement each, in key order. PostgreSQL: the rows chosen by a
    // sub-select that locks them in key order ("... ORDER BY key FOR UPDATE"). SQLite: the plain
    // key list, since its writer holds the whole database; its driver parses every statement
    // of a transaction anew, so one statement costs less than one a row.
    virtual Vantrel::String KeyOrderUpdateWhere(const Vantrel::String& table,
                                                const Vantrel::String& key,
                                                const Vantrel::String& keys) const;

protected:
    // Each ORDER BY term in turn: the sort order's fields, then the row definition's leading
    // primary fields not named yet; upper tells a text term written through UPPER( ).
    void ForEachOrderTerm(const ISQLRowDefinition& full, const ISQLRowDefinition& rowDefinition,
                          const VSQLSortOrder& order,
                          const std::function<void(const Vantrel::String& expression,
                                                   bool descending, bool upper)>& term) const;
    // The last-key statement of KEY_READBACK_STATEMENT; empty in the base.
    virtual Vantrel::String LastKeyStatement() const;
};

// Every setting of a product dialect.
struct VSQLDialectSettings {
    Vantrel::String textPrefix;
    char16_t dateDelimiter = u'\'';
    bool timeNeedsDate = false;
    bool dateNeedsTime = false;
    bool usesUpper = false;
    bool emptyTextIsNull = false;
    bool isoDates = false;
    int keyReadBack = KEY_READBACK_MAX;
    bool keyCatchUp = false;          // an explicit key moves the identity on (PostgreSQL)
    bool keysAhead = false;           // keys are taken from the identity ahead (PostgreSQL)
    bool keysFollow = false;          // KeysFollowOwnInsert (SQLite)
    Vantrel::String lastKeyStatement; // for KEY_READBACK_STATEMENT
    bool limitClause = false;         // a SELECT can end with " LIMIT n" (SQLite, PostgreSQL)
    int insertRows = 1;               // value groups one INSERT may hold (SQLite, PostgreSQL)
    bool sharedValues = false;        // SharesGroupValues (SQLite, PostgreSQL)
    bool typedValueLists = false;     // GroupValueColumn casts dates and times (PostgreSQL)
    bool keyOrderUpdate = false;      // KeyOrderUpdateWhere: a locking sub-select (PostgreSQL)
    bool keyListUpdate = false;       // KeyOrderUpdateWhere: the plain key list (SQLite)

    // The settings of a product reached through ODBC: "N" for SQL Server and the desktop
    // engine, "#" around Access dates, nothing else for the original products (Oracle through
    // ODBC included); ISO dates and the products' own key read-back for SQLite and
    // PostgreSQL, which also compares through UPPER().
    static VSQLDialectSettings ForODBC(int dbms);
    // Oracle through its call interface: times with a date, UPPER() comparisons, an empty
    // text is null.
    static VSQLDialectSettings ForOCI();
};

class VSQLProductDialect : public VSQLDialect {
public:
    // Settings of a product not known yet: ODBC's before its first connection ("#" dates).
    VSQLProductDialect();
    explicit VSQLProductDialect(const VSQLDialectSettings& settings) : m_settings(settings) {}
    // VSQLDialectSettings::ForODBC (dbms).
    static VSQLProductDialect ForProduct(int dbms);

    const VSQLDialectSettings& GetSettings() const { return m_settings; }
    void SetSettings(const VSQLDialectSettings& settings) { m_settings = settings; }

    Vantrel::String GetTextPrefix() const override { return m_settings.textPrefix; }
    char16_t GetDateDelimiter() const override { return m_settings.dateDelimiter; }
    bool TimeNeedsDate() const override { return m_settings.timeNeedsDate; }
    bool DateNeedsTime() const override { return m_settings.dateNeedsTime; }
    bool UsesUpper() const override { return m_settings.usesUpper; }
    bool EmptyTextIsNull() const override { return m_settings.emptyTextIsNull; }
    const char16_t* GetDateFormat() const override;
    int GetKeyReadBack() const override { return m_settings.keyReadBack; }
    Vantrel::String KeyCatchUpText(const Vantrel::String& table, const Vantrel::String& column,
                                   const VSQLDatum& key) const override;
    Vantrel::String KeysAheadText(const Vantrel::String& table, const Vantrel::String& column,
                                  int count) const override;
    bool KeysFollowOwnInsert() const override { return m_settings.keysFollow; }
    Vantrel::String LimitText(int64_t rows) const override;
    int GetInsertRowsLimit() const override { return m_settings.insertRows; }
    bool SharesGroupValues() const override { return m_settings.sharedValues; }
    Vantrel::String GroupValueColumn(int type, int listed) const override;
    Vantrel::String KeyOrderUpdateWhere(const Vantrel::String& table, const Vantrel::String& key,
                                        const Vantrel::String& keys) const override;

protected:
    Vantrel::String LastKeyStatement() const override { return m_settings.lastKeyStatement; }

private:
    VSQLDialectSettings m_settings;
};
