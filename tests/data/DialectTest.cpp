// SQL text per product: literals, WHERE texts, key texts, ORDER BY texts and key read-back.
#include "DataTestUtil.h"
#include "SqlTextFixture.h"

#include "base/VPointerArray.h"
#include "data/Row.h"
#include "data/VSQLDialect.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowDefinition.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

using namespace SqlTextFixture;
using Vantrel::String;

namespace {

// The returned string is a copy made before the temporary conversion result goes away, so callers
// may keep it. Narrow text also lets the expectations be plain literals and prints readably on
// failure.
std::string U8(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// The products a dialect can be made for, in the column order of the tables below.
enum Product { SQLSERVER, ACCESS, ORACLE, SQLITE, POSTGRES, PRODUCTS };

// The dialects are built on the first call and live until the program ends, so the returned
// reference stays valid across tests. Their order must follow Product, which indexes the array.
// Oracle is made from the OCI settings because ForProduct(DBMS_ORACLE) takes the ODBC ones, which
// lack the UPPER rule that the Oracle columns expect.
const VSQLDialect& DialectOf(Product product) {
    static const VSQLProductDialect dialects[PRODUCTS] = {
        VSQLProductDialect::ForProduct(DBMS_SQLSERVER),
        VSQLProductDialect::ForProduct(DBMS_ACCESS),
        VSQLProductDialect(VSQLDialectSettings::ForOCI()),
        VSQLProductDialect::ForProduct(DBMS_SQLITE),
        VSQLProductDialect::ForProduct(DBMS_POSTGRESQL),
    };
    return dialects[product];
}

VSQLDatum Text(const char16_t* text) {
    return VSQLVarchar::VSQLVarcharFromValue(text);
}
VSQLDatum Int(int32_t value) {
    return VSQLInt::VSQLIntFromValue(value);
}
VSQLDatum Real(double value) {
    VSQLDatum datum = VSQLDatum::VSQLDatumOfType(TYPE_REAL);
    datum.SetReal(value);
    return datum;
}
// A nullable datum that is given no value stays null, yet keeps its type, so a typed null can be
// told from the untyped VSQLDatum().
VSQLDatum NullOf(int type) {
    return VSQLDatum::VSQLDatumOfType(type | SQL_NULLABLE);
}

// GoogleTest makes a new fixture object for each test, so each one starts with its own catalog.
class DialectTest : public ::testing::Test {
protected:
    // Fields of the condition are looked up in the given table, Login by default. No list for
    // bound values is passed, so values come out as literals, and a condition made by WhereBound
    // is refused on this path.
    std::string Where(Product product, const VSQLQuery& condition, int table = LOGIN) {
        return U8(DialectOf(product).WhereText(&catalog, condition, *catalog.GetTable(table)));
    }
    Catalog catalog;
};

} // namespace

TEST(DialectLiteral, EveryTypeOnEveryProduct) {
    VSQLDatum datetime = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    datetime.SetDateTime(2005, 1, 31, 13, 30, 0);
    VSQLDatum time = VSQLDatum::VSQLDatumOfType(TYPE_TIME);
    time.SetValue(sql_time(13, 30, 0));
    VSQLDatum elapsed = VSQLDatum::VSQLDatumOfType(TYPE_ELAPSEDTIME);
    elapsed.SetValue(uint32_t{3725});

    // A text longer than most, a quote in it.
    const std::u16string longText = std::u16string(200, u'a') + u"'" + std::u16string(200, u'b');
    // The source has 401 characters; the one quote is doubled, which leaves 402 between the
    // delimiters.
    const std::string longLiteral =
        "'" + std::string(200, 'a') + "''" + std::string(200, 'b') + "'";
    // The table below holds raw pointers into this string and longLiteral, so both must outlive it
    // and stay unmodified.
    const std::string longPrefixed = "N" + longLiteral;

    struct Case {
        VSQLDatum datum;
        const char* expected[PRODUCTS]; // SQL Server, Access, Oracle, SQLite, PostgreSQL
    };
    // Only SQL Server prefixes texts with N, and only Access delimits dates with #. Oracle puts
    // the date 1899/12/31 before a bare time. An elapsed time is written as its plain number, not
    // as hours and minutes. NUMERIC and MONEY have eight decimals, so 2.5 becomes 2.50000000,
    // while a REAL carries a sign and a point or an exponent, so -3 becomes -3.0. A null is NULL
    // whatever its type.
    const Case cases[] = {
        {Text(longText.c_str()),
         {longPrefixed.c_str(), longLiteral.c_str(), longLiteral.c_str(), longLiteral.c_str(),
          longLiteral.c_str()}},
        {Text(u"It's"), {"N'It''s'", "'It''s'", "'It''s'", "'It''s'", "'It''s'"}},
        {Text(u""), {"N''", "''", "''", "''", "''"}},
        {VSQLDate(2005, 1, 31),
         {"'2005/01/31'", "#2005/01/31#", "'2005/01/31'", "'2005-01-31'", "'2005-01-31'"}},
        {VSQLDateMin(),
         {"'1899/12/31'", "#1899/12/31#", "'1899/12/31'", "'1899-12-31'", "'1899-12-31'"}},
        {datetime,
         {"'2005/01/31 13:30:00'", "#2005/01/31 13:30:00#", "'2005/01/31 13:30:00'",
          "'2005-01-31 13:30:00'", "'2005-01-31 13:30:00'"}},
        {time, {"'13:30:00'", "#13:30:00#", "'1899/12/31 13:30:00'", "'13:30:00'", "'13:30:00'"}},
        {Int(-42), {"-42", "-42", "-42", "-42", "-42"}},
        {VSQLSequence::VSQLSequenceFromValue(7), {"7", "7", "7", "7", "7"}},
        {VSQLBit::VSQLBitFromValue(true), {"1", "1", "1", "1", "1"}},
        {elapsed, {"3725", "3725", "3725", "3725", "3725"}},
        {VSQLMoney::VSQLMoneyFromValue(sql_numeric(2.5)),
         {"2.50000000", "2.50000000", "2.50000000", "2.50000000", "2.50000000"}},
        {VSQLNumeric::VSQLNumericFromValue(sql_numeric(-1234.56789)),
         {"-1234.56789000", "-1234.56789000", "-1234.56789000", "-1234.56789000",
          "-1234.56789000"}},
        {VSQLMoney::VSQLMoneyFromValue(sql_numeric(184467440737.25)),
         {"184467440737.25000000", "184467440737.25000000", "184467440737.25000000",
          "184467440737.25000000", "184467440737.25000000"}},
        {Real(0.25), {"+0.25", "+0.25", "+0.25", "+0.25", "+0.25"}},
        {Real(-3), {"-3.0", "-3.0", "-3.0", "-3.0", "-3.0"}},
        {Real(1e300), {"+1e+300", "+1e+300", "+1e+300", "+1e+300", "+1e+300"}},
        {NullOf(TYPE_VARCHAR), {"NULL", "NULL", "NULL", "NULL", "NULL"}},
        {NullOf(TYPE_DATE), {"NULL", "NULL", "NULL", "NULL", "NULL"}},
        {VSQLDatum(), {"NULL", "NULL", "NULL", "NULL", "NULL"}},
    };
    for (const Case& c : cases)
        for (int p = 0; p < PRODUCTS; ++p) {
            EXPECT_EQ(U8(DialectOf(Product(p)).LiteralText(c.datum)), c.expected[p])
                << "type " << TypeName(c.datum.GetType()) << ", product " << p;
            // Appended after a text, as a statement's values are written.
            String values(u"1,");
            // Appending must keep what the text already holds and add exactly what LiteralText
            // returns: "1," and -42 give "1,-42".
            DialectOf(Product(p)).AppendLiteral(values, c.datum);
            EXPECT_EQ(U8(values), std::string("1,") + c.expected[p])
                << "type " << TypeName(c.datum.GetType()) << ", product " << p;
        }
}

// The literals of the integer, NUMERIC and MONEY types are the datums' own "%i" and
// "%i.%8d" forms, at the ends of each type's range and where the eighth decimal carries.
TEST(DialectLiteral, NumbersAreTheirFormattedForms) {
    const VSQLDialect& dialect = DialectOf(SQLITE);
    std::vector<VSQLDatum> whole;
    // 4294967295 is the largest unsigned 32-bit value and would read as -1 if taken for a signed
    // one. The expected side comes from Format, so this test shows that the two ways of writing a
    // number agree; the fixed texts are pinned in the test above.
    for (uint32_t value : {0u, 1u, 9u, 10u, 4294967295u}) {
        whole.push_back(VSQLReference::VSQLReferenceFromValue(value));
        whole.push_back(VSQLSequence::VSQLSequenceFromValue(value));
        VSQLDatum enumerated = VSQLDatum::VSQLDatumOfType(TYPE_ENUM);
        enumerated.SetValue(value);
        whole.push_back(enumerated);
    }
    // The smallest int is written as a subtraction because 2147483648 does not fit an int:
    // negating it would give a wider type, and the braced list needs one type for its elements.
    for (int32_t value : {0, -1, 7, -2147483647 - 1, 2147483647})
        whole.push_back(Int(value));
    whole.push_back(VSQLBit::VSQLBitFromValue(false));
    whole.push_back(VSQLBit::VSQLBitFromValue(true));
    for (const VSQLDatum& datum : whole)
        EXPECT_EQ(U8(dialect.LiteralText(datum)), U8(datum.Format(u"%i")))
            << TypeName(datum.GetType());

    // 0.999999995 sits at half a unit of the eighth decimal, where rounding up carries into the
    // whole part, and 0.000000004 is below that half, which leaves the sign of a zero in question.
    // 9007199254740993 is 2^53 + 1 and is stored as its even neighbour. 1.5e20 and -1e23 exceed
    // 64-bit integers, and 184467440737.25 just passes 2^64 once it is scaled by 10^8.
    const double amounts[] = {0.0,
                              -0.0,
                              0.5,
                              -2.5,
                              1.0 / 3.0,
                              0.999999995,
                              -0.999999995,
                              0.000000004,
                              -0.000000004,
                              19.99999999,
                              999999999999999.5,
                              1e15 - 1,
                              1e15,
                              9007199254740993.0,
                              1.5e20,
                              -1e23,
                              184467440737.25};
    // Both types share the fixed eight-decimal form, so each amount is tried as NUMERIC and as
    // MONEY. The conversions to VSQLDatum give the braced list a single element type.
    for (double amount : amounts)
        for (const VSQLDatum& datum :
             {VSQLDatum(VSQLNumeric::VSQLNumericFromValue(sql_numeric(amount))),
              VSQLDatum(VSQLMoney::VSQLMoneyFromValue(sql_numeric(amount)))})
            EXPECT_EQ(U8(dialect.LiteralText(datum)), U8(datum.Format(u"%i.%8d")))
                << amount << " " << TypeName(datum.GetType());
}

// Dates, times and date-times are their formatted forms in the dialect's date format, on
// dialects that write ISO dates and those that do not, at the ends of the years the ISO form
// writes with four digits and beyond them.
TEST(DialectLiteral, DatesAndTimesAreTheirFormattedForms) {
    // The pairs 999/1000 and 9999/10000 stand on either side of the four-digit range, and -44 adds
    // a sign to the year. A shortcut for ISO dates must match the general formatting on both sides
    // of these edges.
    const sql_date days[] = {sql_date(1, 1, 1),      sql_date(999, 12, 31), sql_date(1000, 1, 1),
                             sql_date(1899, 12, 31), sql_date(2026, 6, 2),  sql_date(9999, 12, 31),
                             sql_date(10000, 1, 1),  sql_date(-44, 3, 15)};
    for (const Product product : {SQLITE, POSTGRES, SQLSERVER, ORACLE, ACCESS}) {
        const VSQLDialect& dialect = DialectOf(product);
        const char16_t quote = dialect.GetDateDelimiter();
        for (const sql_date& day : days) {
            const VSQLDatum date = VSQLDate::VSQLDateFromValue(day);
            // The expected text is assembled from the dialect's own settings, so a changed date
            // format or delimiter moves both sides together. This test checks that the settings
            // are applied; their values are pinned by the literal table.
            String expected = date.Format(dialect.GetDateFormat());
            if (dialect.DateNeedsTime())
                expected += u" 00:00:00";
            EXPECT_EQ(U8(dialect.LiteralText(date)), U8(expected.Quote(quote)))
                << product << " " << day.Year();
            // Hour 7 and minute 5 have a single digit, so a difference in zero padding between the
            // two ways of writing would show.
            const VSQLDatum moment = VSQLDateTime::VSQLDateTimeFromValue(
                sql_datetime(day.Year(), day.Month(), day.Day(), 7, 5, 59));
            // The joined format is a temporary String whose text pointer lives only until the end
            // of the full expression; Format has to run inside it.
            EXPECT_EQ(U8(dialect.LiteralText(moment)),
                      U8(moment.Format((String(dialect.GetDateFormat()) + u" %H:%M:%S").GetText())
                             .Quote(quote)))
                << product << " " << day.Year();
        }
    }
}

// A REAL literal reads back as the same double; the original one-decimal form lost digits.
TEST(DialectLiteral, RealKeepsEveryDigit) {
    // A third needs 17 significant digits to read back exactly, 5e-324 is the smallest positive
    // double and 1.7976931348623157e308 the largest finite one. Too few digits would change the
    // former and could push the latter out of range.
    const double values[] = {0.1,     1.0 / 3.0, 0.25,   123456789.123456789,
                             -2.5e20, 1e-300,    5e-324, 1.7976931348623157e308};
    for (double value : values) {
        const std::string text = U8(DialectOf(SQLSERVER).LiteralText(Real(value)));
        // Without a point or an exponent a whole value would read as an integer literal, so one of
        // them has to be there.
        ASSERT_TRUE(text.find_first_of(".e") != std::string::npos) << text;
        const double back = std::strtod(text.c_str(), nullptr);
        // Comparing the bytes asks for the identical double with no tolerance. strtod takes its
        // decimal point from the C locale, so the test needs one that uses a period.
        EXPECT_EQ(std::memcmp(&back, &value, sizeof value), 0) << text;
    }
}

TEST(DialectLiteral, DateWithTimeAndDelimiterDoubling) {
    // Default settings already write slashed dates in single quotes; each check builds a new
    // dialect from the settings as they stand at that point.
    VSQLDialectSettings settings;
    settings.dateNeedsTime = true;
    EXPECT_EQ(U8(VSQLProductDialect(settings).LiteralText(VSQLDate(2005, 1, 31))),
              "'2005/01/31 00:00:00'");
    settings.dateNeedsTime = false;
    // A delimiter that occurs inside the date is doubled there, just like a quote in a text. With
    // a slash, 2005/01/31 therefore becomes /2005//01//31/, with single slashes only at the two
    // ends.
    settings.dateDelimiter = u'/';
    EXPECT_EQ(U8(VSQLProductDialect(settings).LiteralText(VSQLDate(2005, 1, 31))),
              "/2005//01//31/");
}

// A condition text is present even with nothing to test, so a statement can write WHERE in front
// of it without a special case. Sub-selects get the same text for an empty condition.
TEST_F(DialectTest, EmptyConditionIsAlwaysTrue) {
    for (int p = 0; p < PRODUCTS; ++p)
        EXPECT_EQ(Where(Product(p), VSQLQuery()), "1=1");
}

TEST_F(DialectTest, ConditionFromTheExamplePerProduct) {
    // Oracle and PostgreSQL wrap both sides of a text comparison in UPPER, which makes it ignore
    // case. Status holds a number and Closed is only tested for null, so neither is wrapped on any
    // product.
    const VSQLQuery condition = WhereAnd(
        WhereEqual(u"Status", Int(1)),
        WhereOr(WhereEqual(u"Type", VSQLChar::VSQLCharFromValue(u"A")), WhereIsNull(u"Closed")));
    const char* expected[PRODUCTS] = {
        "Status = 1 AND (Type = N'A' OR Closed IS NULL)",
        "Status = 1 AND (Type = 'A' OR Closed IS NULL)",
        "Status = 1 AND (UPPER(Type) = UPPER('A') OR Closed IS NULL)",
        "Status = 1 AND (Type = 'A' OR Closed IS NULL)",
        "Status = 1 AND (UPPER(Type) = UPPER('A') OR Closed IS NULL)",
    };
    for (int p = 0; p < PRODUCTS; ++p)
        EXPECT_EQ(Where(Product(p), condition), expected[p]) << "product " << p;
}

TEST_F(DialectTest, Parenthesising) {
    const VSQLQuery a = WhereEqual(u"Status", Int(1));
    const VSQLQuery b = WhereEqual(u"Status", Int(2));
    const VSQLQuery c = WhereIsNotNull(u"Type");
    struct Case {
        VSQLQuery condition;
        const char* expected;
    };
    // Parentheses appear where AND and OR meet, even where precedence would make them needless,
    // and nowhere between equal operators, however they are nested. NOT encloses a compound
    // operand but not a single comparison. Its text starts with a blank of its own, hence the two
    // blanks after AND. The sum keeps none because arithmetic binds tighter than the comparison.
    const Case cases[] = {
        {a, "Status = 1"},
        {WhereAnd(WhereAnd(a, b), c), "Status = 1 AND Status = 2 AND Type IS NOT NULL"},
        {WhereAnd(a, WhereAnd(b, c)), "Status = 1 AND Status = 2 AND Type IS NOT NULL"},
        {WhereOr(a, WhereOr(b, c)), "Status = 1 OR Status = 2 OR Type IS NOT NULL"},
        {WhereOr(WhereAnd(a, b), c), "(Status = 1 AND Status = 2) OR Type IS NOT NULL"},
        {WhereAnd(WhereOr(a, b), c), "(Status = 1 OR Status = 2) AND Type IS NOT NULL"},
        {WhereNot(WhereAnd(a, b)), " NOT (Status = 1 AND Status = 2)"},
        {WhereNot(WhereOr(a, b)), " NOT (Status = 1 OR Status = 2)"},
        {WhereNot(a), " NOT Status = 1"},
        {WhereAnd(c, WhereNot(WhereOr(a, b))),
         "Type IS NOT NULL AND  NOT (Status = 1 OR Status = 2)"},
        {VSQLQuery::VSQLQueryFromOperator(
             QUERY_GREATER,
             VSQLQuery::VSQLQueryFromOperator(QUERY_ADD, VSQLQuery::VSQLQueryFromField(u"Status"),
                                              VSQLQuery::VSQLQueryFromValue(Int(1))),
             VSQLQuery::VSQLQueryFromValue(Int(8))),
         "Status + 1 > 8"},
        {WhereLike(u"Name", Text(u"A%")), "Name LIKE N'A%'"},
        {WhereFieldsLess(u"Status", u"Hours"), "Status < Hours"},
        {MakeWhereValueEqualsColumn(Int(3), u"Status"), "3 = Status"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Where(SQLSERVER, c.condition), c.expected);
}

// Comparisons with null read as null tests. >= with null is the negation of < with null, as
// <> is of = and > of <=, so NOT (A op v) and its opposite select complementary rows.
TEST_F(DialectTest, ComparisonsWithNull) {
    const VSQLDatum null = NullOf(TYPE_DATETIME);
    struct Case {
        VSQLQuery condition;
        const char* expected;
    };
    // LIKE has no null test to turn into and keeps the NULL literal. The last row shows that a
    // datum without a type counts as null just like one typed for the column.
    const Case cases[] = {
        {WhereEqual(u"Closed", null), "Closed IS NULL"},
        {WhereNotEqual(u"Closed", null), "Closed IS NOT NULL"},
        {WhereLess(u"Closed", null), "Closed IS NULL"},
        {WhereLessEqual(u"Closed", null), "Closed IS NULL"},
        {WhereGreater(u"Closed", null), "Closed IS NOT NULL"},
        {WhereGreaterEqual(u"Closed", null), "Closed IS NOT NULL"},
        {WhereLike(u"Name", NullOf(TYPE_VARCHAR)), "Name LIKE NULL"},
        {WhereEqual(u"Closed", VSQLDatum()), "Closed IS NULL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Where(SQLSERVER, c.condition), c.expected);
    for (int kind : {QUERY_LESS, QUERY_LESS_EQUAL, QUERY_EQUAL}) {
        // The opposite operator of each null test is the other null test.
        const int opposite = kind == QUERY_LESS         ? QUERY_GREATER_EQUAL
                             : kind == QUERY_LESS_EQUAL ? QUERY_GREATER
                                                        : QUERY_NOT_EQUAL;
        // Builds the comparison straight from an operator code, so the operators can be looped
        // over without a helper function for each.
        auto make = [&](int k) {
            return VSQLQuery::VSQLQueryFromOperator(k, VSQLQuery::VSQLQueryFromField(u"Closed"),
                                                    VSQLQuery::VSQLQueryFromValue(null));
        };
        EXPECT_EQ(Where(SQLSERVER, make(kind)), "Closed IS NULL");
        EXPECT_EQ(Where(SQLSERVER, make(opposite)), "Closed IS NOT NULL");
    }
}

// Oracle stores the empty text as null, so = '' is a null test there; PostgreSQL compares
// through UPPER() but keeps the empty text a text.
TEST_F(DialectTest, EmptyTextPerProduct) {
    // One condition is rendered for four products, so each difference comes from the dialect. On
    // Oracle the operator follows the rules for null: equality turns into IS NULL and greater-than
    // into IS NOT NULL, with the column still wrapped in UPPER. A pattern such as a% is not empty
    // and stays an ordinary LIKE.
    const VSQLQuery condition = WhereEqual(u"Name", Text(u""));
    EXPECT_EQ(Where(ORACLE, condition), "UPPER(Name) IS NULL");
    EXPECT_EQ(Where(POSTGRES, condition), "UPPER(Name) = UPPER('')");
    EXPECT_EQ(Where(SQLSERVER, condition), "Name = N''");
    EXPECT_EQ(Where(SQLITE, condition), "Name = ''");
    EXPECT_EQ(Where(ORACLE, WhereGreater(u"Name", Text(u""))), "UPPER(Name) IS NOT NULL");
    EXPECT_EQ(Where(ORACLE, WhereLike(u"Name", Text(u"a%"))), "UPPER(Name) LIKE UPPER('a%')");
    // UPPER belongs to text comparisons only; a number on the same product is compared bare.
    EXPECT_EQ(Where(POSTGRES, WhereEqual(u"Status", Int(2))), "Status = 2");
}

TEST_F(DialectTest, InLists) {
    VSQLDatumList ids;
    ids.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(1)));
    ids.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(2)));
    // REFERENCE values on the SEQUENCE key: ids mix freely.
    EXPECT_EQ(Where(SQLSERVER, MakeWhereColumnInList(u"Id", ids)), "Id IN (1, 2)");
    EXPECT_EQ(Where(SQLITE, WhereNotInList(u"Id", ids)), "Id NOT IN (1, 2)");

    VSQLDatumList names;
    names.Add(new VSQLDatum(Text(u"a")));
    names.Add(new VSQLDatum(Text(u"O'Hara")));
    // The column and each listed text are wrapped separately, and the quote in O'Hara is doubled
    // inside its own UPPER call.
    EXPECT_EQ(Where(ORACLE, MakeWhereColumnInList(u"Name", names)),
              "UPPER(Name) IN (UPPER('a'), UPPER('O''Hara'))");
    EXPECT_EQ(Where(SQLSERVER,
                    WhereAnd(WhereEqual(u"Status", Int(1)), MakeWhereColumnInList(u"Name", names))),
              "Status = 1 AND Name IN (N'a', N'O''Hara')");

    // An empty list would have to be written as IN (), which is not standard SQL, so rendering
    // throws instead of producing text. The exception arises in WhereText, not while the condition
    // is being built from the list.
    VSQLDatumList none;
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, MakeWhereColumnInList(u"Id", none)); }, SQL_ERROR_BAD_CONDITION,
        u"IN clause must contain at least a single value"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, MakeWhereColumnInList(u"Id", names)); }, SQL_ERROR_BAD_CONDITION,
        u"Value list datum and field must be of compatible types"));
    // INT values are refused for the SEQUENCE key although both hold whole numbers. Only the id
    // types mix with each other, as the REFERENCE values above show.
    VSQLDatumList ints;
    ints.Add(new VSQLDatum(Int(1)));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, MakeWhereColumnInList(u"Id", ints)); }, SQL_ERROR_BAD_CONDITION,
        u"Value list datum and field must be of compatible types"));
}

TEST_F(DialectTest, InSubSelect) {
    // Hours is a field of Timesheet, not of Login, so this condition can be rendered only inside a
    // select from that table.
    const VSQLQuery hours = WhereGreater(u"Hours", VSQLNumeric::VSQLNumericFromValue(8.0));
    // The nested select is requested by the described name Timesheet and written with the database
    // name TimesheetEntry. The outer column belongs to Login, while the selected column and the
    // inner condition belong to the nested table.
    EXPECT_EQ(Where(SQLSERVER, WhereInSelect(u"Id", u"Timesheet", u"UserId", hours)),
              "Id IN (SELECT UserId FROM TimesheetEntry WHERE Hours > 8.00000000)");
    // UPPER goes around the selected column as well as the outer one; wrapping one side alone
    // would make mixed-case names miss each other. The empty inner condition becomes 1=1.
    EXPECT_EQ(Where(ORACLE, WhereNotInSelect(u"Name", u"Project", u"Name", VSQLQuery())),
              "UPPER(Name) NOT IN (SELECT UPPER(Name) FROM Project WHERE 1=1)");
    // RpUsers is described in the catalog but is neither a table nor a view, so it fails with a
    // different error code from a name that the catalog does not know.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, WhereInSelect(u"Id", u"RpUsers", u"userid", hours)); },
        SQL_ERROR_BAD_CONDITION, u"Nested SELECT must be a table or a view"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, WhereInSelect(u"Id", u"Repeat", u"Index", hours)); },
        SQL_ERROR_BAD_CONDITION, u"Nested SELECT must be a table or a view"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, WhereInSelect(u"Id", u"Nowhere", u"Id", hours)); },
        SQL_ERROR_TABLE_UNKNOWN, u"Table [Nowhere] is not described."));
    // The sub-select's fields are resolved in its own table.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, WhereInSelect(u"Id", u"Timesheet", u"Status", hours)); },
        SQL_ERROR_FIELD_UNKNOWN));
}

// Bound, every value but a null or a number with a fraction becomes a marker, its datum listed
// in the order of the markers, nested selects and IN lists included.
TEST_F(DialectTest, BoundValuesBecomeMarkersInTheirOrder) {
    VSQLDatum closed = VSQLDatum::VSQLDatumOfType(TYPE_DATETIME);
    closed.SetDateTime(2005, 1, 31, 13, 30, 0);
    VSQLDatumList names;
    names.Add(new VSQLDatum(Text(u"a")));
    names.Add(new VSQLDatum(Text(u"O'Hara")));
    // The type decides, not the value: 8.0 is whole, but as a NUMERIC it stays written as
    // 8.00000000, while the text beside it is bound. The marker list must therefore skip it.
    const VSQLQuery hours = WhereAnd(WhereGreater(u"Hours", VSQLNumeric::VSQLNumericFromValue(8.0)),
                                     WhereEqual(u"Note", Text(u"late")));
    // Both products use the same ? marker. On PostgreSQL UPPER is put around the marker, so the
    // datum is bound with its case unchanged. One list of values serves both products because they
    // write these literals alike.
    const struct {
        VSQLQuery condition;
        const char* sqlite;
        const char* postgres;
        std::vector<std::string> values; // the literals of the bound datums, in order
    } cases[] = {
        {WhereAnd(WhereEqual(u"Status", Int(1)),
                  WhereOr(WhereEqual(u"Type", VSQLChar::VSQLCharFromValue(u"A")),
                          WhereIsNull(u"Closed"))),
         "Status = ? AND (Type = ? OR Closed IS NULL)",
         "Status = ? AND (UPPER(Type) = UPPER(?) OR Closed IS NULL)",
         {"1", "'A'"}},
        // A null compares as before; a real stays written out.
        {WhereAnd(WhereEqual(u"Name", NullOf(TYPE_VARCHAR)), WhereLess(u"Hours", Real(1.5))),
         "Name IS NULL AND Hours < +1.5",
         "UPPER(Name) IS NULL AND Hours < +1.5",
         {}},
        {WhereAnd(MakeWhereColumnInList(u"Name", names), WhereGreaterEqual(u"Closed", closed)),
         "Name IN (?, ?) AND Closed >= ?",
         "UPPER(Name) IN (UPPER(?), UPPER(?)) AND Closed >= ?",
         {"'a'", "'O''Hara'", "'2005-01-31 13:30:00'"}},
        {WhereAnd(WhereInSelect(u"Id", u"Timesheet", u"UserId", hours),
                  WhereLike(u"Name", Text(u"b%"))),
         "Id IN (SELECT UserId FROM TimesheetEntry WHERE Hours > 8.00000000 AND Note = ?) AND "
         "Name LIKE ?",
         "Id IN (SELECT UserId FROM TimesheetEntry WHERE Hours > 8.00000000 AND UPPER(Note) = "
         "UPPER(?)) AND UPPER(Name) LIKE UPPER(?)",
         {"'late'", "'b%'"}},
    };
    for (const auto& c : cases)
        for (const Product product : {SQLITE, POSTGRES}) {
            SCOPED_TRACE(product == SQLITE ? c.sqlite : c.postgres);
            // The array borrows its datums, so DestroyElement does nothing. RemoveAll has to be
            // called in this destructor: once the base destructor runs, the override is gone, and
            // a virtual call from there would no longer reach it.
            class Bound : public VPointerArray {
            public:
                ~Bound() override { RemoveAll(); }
                void DestroyElement(void*) override {}
            } bound;
            const VSQLDialect& dialect = DialectOf(product);
            EXPECT_EQ(U8(dialect.WhereText(&catalog, c.condition, *catalog.GetTable(LOGIN), bound)),
                      product == SQLITE ? c.sqlite : c.postgres);
            std::vector<std::string> values;
            // Each bound datum is turned back into a literal, which makes order, type and value
            // comparable in one step. Two markers filled in swapped order would show here even
            // though the SQL text looks the same.
            for (unsigned int i = 0; i < bound.GetCount(); ++i)
                values.push_back(
                    U8(dialect.LiteralText(*static_cast<const VSQLDatum*>(bound.GetAt(i)))));
            EXPECT_EQ(values, c.values);
        }
}

// Bound values go out as markers, their datums in marker order (nested ones included);
// nulls still read as IS NULL, and a statement that binds nothing refuses them.
TEST_F(DialectTest, BoundValuesAreMarkers) {
    // Borrows the datums as Bound does above: nothing is deleted, and the list is emptied while
    // the override of DestroyElement is still in force.
    struct Pointers : VPointerArray {
        ~Pointers() override { RemoveAll(); }
        void DestroyElement(void*) override {}
    };
    // Four comparisons here carry a value, but Closed is compared with null and becomes IS NULL,
    // so three datums are bound: the first pattern, the number 3, and the pattern inside the
    // nested select.
    const VSQLQuery condition =
        WhereBound(WhereAnd(WhereOr(WhereLike(u"Name", Text(u"O'H%")), WhereIsNull(u"Type")),
                            WhereAnd(WhereEqual(u"Status", Int(3)),
                                     WhereAnd(WhereEqual(u"Closed", NullOf(TYPE_DATETIME)),
                                              WhereInSelect(u"Id", u"Timesheet", u"UserId",
                                                            WhereNotLike(u"Note", Text(u"x%")))))));
    for (Product product : {SQLITE, POSTGRES}) {
        Pointers values;
        const std::string text = U8(
            DialectOf(product).WhereText(&catalog, condition, *catalog.GetTable(LOGIN), &values));
        // With each text bound, no quote may be left in the SQL; the name pattern contains one
        // itself, so a value written out would be noticed at once.
        EXPECT_EQ(text.find('\''), std::string::npos) << text;
        // This has to be an ASSERT: the reads below index the list and would run past its end if
        // there were fewer entries.
        ASSERT_EQ(values.GetCount(), 3u) << text;
        // The bound value keeps its single quote undoubled, because doubling is part of writing a
        // literal and a bound value is never parsed as SQL.
        EXPECT_EQ(U8(static_cast<VSQLDatum*>(values.GetAt(0))->ValueString()), "O'H%");
        EXPECT_EQ(static_cast<VSQLDatum*>(values.GetAt(1))->ValueInt(), 3);
        EXPECT_EQ(U8(static_cast<VSQLDatum*>(values.GetAt(2))->ValueString()), "x%");
        EXPECT_NE(text.find("Closed IS NULL"), std::string::npos) << text;
        // The order of the values cannot show whether the column and the marker were wrapped
        // alike, so the text is searched as well. Wrapping only one side would compare upper-case
        // text with text as typed.
        if (product == POSTGRES)
            EXPECT_NE(text.find("UPPER(Name) LIKE UPPER(?)"), std::string::npos) << text;
        else
            EXPECT_NE(text.find("Name LIKE ?"), std::string::npos) << text;
    }
    // A marker without a list to receive its datum would leave the statement with a value nobody
    // supplies, so rendering throws.
    EXPECT_TRUE(
        ThrowsCode<VSQLHardException>([&] { Where(SQLITE, condition); }, SQL_ERROR_BAD_CONDITION));
    // The condition it was made from is unchanged.
    EXPECT_EQ(Where(SQLITE, WhereEqual(u"Status", Int(3))), "Status = 3");
}

TEST_F(DialectTest, MalformedConditions) {
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { Where(SQLSERVER, WhereEqual(u"Missing", Int(1))); }, SQL_ERROR_FIELD_UNKNOWN,
        u"Table [Login] does not contain field [Missing]"));
    // An operator whose operands are missing.
    VSQLQuery truncated;
    // Tokens are stored with the operator ahead of its operands. AND is followed by one operand
    // here, so looking for the second runs past the last token and raises ERROR_OUTOFRANGE.
    truncated.AppendToken(VSQLQueryToken(QUERY_AND));
    truncated.Append(WhereEqual(u"Status", Int(1)));
    try {
        Where(SQLSERVER, truncated);
        // ADD_FAILURE records the failure and carries on, where FAIL would leave the test, so the
        // check of the unknown token below still runs.
        ADD_FAILURE() << "nothing thrown";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_OUTOFRANGE);
    }
    try {
        // No operator has the code 99, and such a token throws instead of yielding an empty text;
        // an empty result would drop a piece of the condition unnoticed.
        DialectOf(SQLSERVER).TokenText(VSQLQueryToken(99));
        ADD_FAILURE() << "nothing thrown";
    } catch (const Vantrel::Exception& e) {
        EXPECT_EQ(e.GetCode(), Vantrel::ERROR_NEVERHERE);
    }
}

// Operators bring their own blanks, so texts can be joined without adding any: those between
// operands have one on each side, IS NOT NULL only in front. A value token is written as the
// dialect's literal, and a nested-select token has no text of its own.
TEST_F(DialectTest, TokenTexts) {
    const VSQLDialect& d = DialectOf(SQLSERVER);
    EXPECT_EQ(U8(d.TokenText(VSQLQueryToken(QUERY_NEGATE))), " - ");
    EXPECT_EQ(U8(d.TokenText(VSQLQueryToken(QUERY_NOT_IN_SELECT))), " NOT IN ");
    EXPECT_EQ(U8(d.TokenText(VSQLQueryToken(QUERY_IS_NOT_NULL))), " IS NOT NULL");
    EXPECT_EQ(U8(d.TokenText(VSQLQueryToken(QUERY_FIELD, String(u"Name")))), "Name");
    EXPECT_EQ(U8(d.TokenText(VSQLQueryToken(Text(u"x")))), "N'x'");
    EXPECT_EQ(U8(d.TokenText(VSQLQueryToken(QUERY_NESTED))), "");
}

TEST_F(DialectTest, PrimaryWhere) {
    RecordingDatabase database;
    VSQLRowSet timesheet(&database, TIMESHEET);
    Row* row = timesheet.AddRow();
    // Fields 0 and 1 are UserId and Day, which together form the key of Timesheet; both need a
    // value before the key text can be made.
    row->GetFieldAt(0) = VSQLReference::VSQLReferenceFromValue(7);
    row->GetFieldAt(1) = VSQLDate(2005, 1, 31);
    // Each key part has its own parentheses and another pair encloses the whole, even for a single
    // column. There are no blanks around the equals sign, unlike in WhereText, so the two forms
    // cannot be compared as strings.
    EXPECT_EQ(U8(DialectOf(SQLSERVER).PrimaryWhere(*row)), "((UserId=7) AND (Day='2005/01/31'))");
    EXPECT_EQ(U8(DialectOf(SQLITE).PrimaryWhere(*row)), "((UserId=7) AND (Day='2005-01-31'))");

    VSQLRowSet project(&database, PROJECT);
    Row* keyed = project.AddRow();
    keyed->GetFieldAt(0) = Text(u"ab'c");
    EXPECT_EQ(U8(DialectOf(ORACLE).PrimaryWhere(*keyed)), "((UPPER(Code)=UPPER('ab''c')))");
    EXPECT_EQ(U8(DialectOf(POSTGRES).PrimaryWhere(*keyed)), "((UPPER(Code)=UPPER('ab''c')))");
    EXPECT_EQ(U8(DialectOf(SQLSERVER).PrimaryWhere(*keyed)), "((Code=N'ab''c'))");

    // Day is left null here. A key with a null part cannot name one row, since an SQL comparison
    // with NULL is never true, so an exception is thrown instead of a text that would match
    // nothing.
    Row* nullKey = timesheet.AddRow();
    nullKey->GetFieldAt(0) = VSQLReference::VSQLReferenceFromValue(7);
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { DialectOf(SQLSERVER).PrimaryWhere(*nullKey); },
                                              SQL_ERROR_NULL_KEY,
                                              u"Row::PrimaryWhere: field is null"));
}

TEST_F(DialectTest, OrderByEndsOnTheWholeKey) {
    const VSQLTable& login = *catalog.GetTable(LOGIN);
    const VSQLTable& timesheet = *catalog.GetTable(TIMESHEET);
    const VSQLTable& project = *catalog.GetTable(PROJECT);
    auto order = [](std::initializer_list<VSQLSortField> fields) {
        return VSQLSortOrder::VSQLSortOrderFromFields(fields);
    };
    // The first definition supplies the fields and the key; the second describes the rows being
    // selected. They are the same table except in the grouped case below.
    auto text = [](Product p, const ISQLRowDefinition& full, const ISQLRowDefinition& rows,
                   const VSQLSortOrder* o) { return U8(DialectOf(p).OrderByText(full, rows, o)); };

    // Direction 1 is descending and 0 ascending. Names may repeat, so the key is appended to give
    // equal names a fixed order among themselves.
    const VSQLSortOrder byName = order({VSQLSortField(String(u"Name"), 1)});
    EXPECT_EQ(text(SQLSERVER, login, login, &byName), "Name DESC,Id ASC");
    EXPECT_EQ(text(ORACLE, login, login, &byName), "UPPER(Name) DESC,Id ASC");
    // Field names match regardless of case: id counts as the key, which is then not appended a
    // second time, and it is written with the table's own spelling.
    const VSQLSortOrder withKey =
        order({VSQLSortField(String(u"Name"), 1), VSQLSortField(String(u"id"), 0)});
    EXPECT_EQ(text(SQLSERVER, login, login, &withKey), "Name DESC,Id ASC");
    // Only the missing part of a compound key is added: Day is already there, so UserId follows
    // alone, ascending.
    const VSQLSortOrder byDay = order({VSQLSortField(String(u"Day"), 1)});
    EXPECT_EQ(text(SQLSERVER, timesheet, timesheet, &byDay), "Day DESC,UserId ASC");
    const VSQLSortOrder byOwner = order({VSQLSortField(String(u"OwnerId"), 0)});
    EXPECT_EQ(text(POSTGRES, project, project, &byOwner), "OwnerId ASC,UPPER(Code) ASC");

    // Without an order: the key, ascending.
    const VSQLSortOrder empty;
    EXPECT_EQ(text(SQLSERVER, timesheet, timesheet, nullptr), "UserId ASC,Day ASC");
    EXPECT_EQ(text(SQLSERVER, timesheet, timesheet, &empty), "UserId ASC,Day ASC");
    EXPECT_EQ(text(ORACLE, project, project, nullptr), "UPPER(Code) ASC");
    EXPECT_EQ(U8(DialectOf(SQLSERVER).PrimaryKeyOrderText(timesheet)), "UserId ASC,Day ASC");

    // In any order: no ORDER BY at all, until the order is given fields or cleared.
    VSQLSortOrder any = VSQLSortOrder::AnyOrder();
    for (Product p : {SQLITE, POSTGRES, SQLSERVER})
        EXPECT_EQ(text(p, timesheet, timesheet, &any), "");
    const VSQLSortOrder copied = any;
    EXPECT_EQ(text(SQLITE, timesheet, timesheet, &copied), "");
    any.Add(VSQLSortField(String(u"Day"), 1));
    EXPECT_EQ(text(SQLITE, timesheet, timesheet, &any), "Day DESC,UserId ASC");
    any.Clear();
    EXPECT_EQ(text(SQLITE, timesheet, timesheet, &any), "UserId ASC,Day ASC");
    VSQLSortOrder assigned;
    assigned.Assign(VSQLSortOrder::AnyOrder());
    EXPECT_EQ(text(SQLITE, timesheet, timesheet, &assigned), "");

    // A grouped definition is not ordered by default, and an aggregated key is not appended.
    VSQLFieldList fields;
    // Id is counted and Name is the grouping column, so the result has no plain Id to sort by.
    // That is why the order by name ends without the key that the ungrouped rows get.
    fields.Add(VSQLFieldListEntry(String(u"Id"), AGGREGATE_COUNT));
    fields.AddField(String(u"Name"));
    VSQLRowDefinition grouped;
    grouped.SetFields(&login, fields);
    EXPECT_EQ(text(SQLSERVER, login, grouped, nullptr), "");
    EXPECT_EQ(text(SQLSERVER, login, grouped, &byName), "Name DESC");

    const VSQLSortOrder unknown = order({VSQLSortField(String(u"Missing"), 0)});
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([&] { text(SQLSERVER, login, login, &unknown); },
                                              SQL_ERROR_FIELD_UNKNOWN));
}

TEST(DialectKeyReadBack, PerProduct) {
    const String column(u"Id");
    const String table(u"Users");
    // These three look for the largest key in a separate query, so they need both the column and
    // the table name; nothing is added to the INSERT itself.
    for (Product p : {SQLSERVER, ACCESS, ORACLE}) {
        EXPECT_EQ(DialectOf(p).GetKeyReadBack(), KEY_READBACK_MAX);
        EXPECT_EQ(U8(DialectOf(p).KeyReadBackText(column, table)), "SELECT MAX(Id) FROM Users");
        EXPECT_EQ(U8(DialectOf(p).InsertReturningText(column)), "");
    }
    EXPECT_EQ(DialectOf(SQLITE).GetKeyReadBack(), KEY_READBACK_STATEMENT);
    // last_insert_rowid() reports on the current connection, so neither the column nor the table
    // shows up in the text.
    EXPECT_EQ(U8(DialectOf(SQLITE).KeyReadBackText(column, table)), "SELECT last_insert_rowid()");
    EXPECT_EQ(U8(DialectOf(SQLITE).InsertReturningText(column)), "");
    EXPECT_EQ(DialectOf(POSTGRES).GetKeyReadBack(), KEY_READBACK_RETURNING);
    EXPECT_EQ(U8(DialectOf(POSTGRES).KeyReadBackText(column, table)), "");
    // The clause begins with a blank so that it can be put straight after an INSERT. The key then
    // arrives with the insert's own result, which is why the separate read-back text is empty.
    EXPECT_EQ(U8(DialectOf(POSTGRES).InsertReturningText(column)), " RETURNING Id");
}

TEST(DialectSettings, OriginalProductsKeepTheirFiveSettings) {
    const VSQLDialect& sqlServer = DialectOf(SQLSERVER);
    EXPECT_EQ(U8(sqlServer.GetTextPrefix()), "N");
    EXPECT_EQ(sqlServer.GetDateDelimiter(), u'\'');
    EXPECT_FALSE(sqlServer.UsesUpper());
    EXPECT_EQ(U8(VSQLProductDialect::ForProduct(DBMS_MSDE).GetTextPrefix()), "N");
    EXPECT_EQ(DialectOf(ACCESS).GetDateDelimiter(), u'#');
    // Oracle through ODBC takes the ODBC settings: no UPPER rule.
    EXPECT_FALSE(VSQLProductDialect::ForProduct(DBMS_ORACLE).UsesUpper());
    const VSQLDialect& oci = DialectOf(ORACLE);
    EXPECT_TRUE(oci.TimeNeedsDate());
    EXPECT_FALSE(oci.DateNeedsTime());
    EXPECT_TRUE(oci.UsesUpper());
    EXPECT_TRUE(oci.EmptyTextIsNull());
    EXPECT_FALSE(DialectOf(POSTGRES).EmptyTextIsNull());
    // Before its first connection an ODBC dialect writes "#" dates and no prefix.
    VSQLProductDialect unconnected;
    EXPECT_EQ(unconnected.GetDateDelimiter(), u'#');
    // Settings can be replaced on a living dialect, and the next literal already follows them: the
    // # delimiter gives way to the quote.
    unconnected.SetSettings(VSQLDialectSettings::ForODBC(DBMS_SQLSERVER));
    EXPECT_EQ(U8(unconnected.LiteralText(VSQLDate(2005, 1, 31))), "'2005/01/31'");
}

// Reads that need few rows ask for no more where the product can say so; the original
// products' SELECT texts stay as they were.
TEST(DialectLimit, PerProduct) {
    for (Product p : {SQLSERVER, ACCESS, ORACLE})
        EXPECT_EQ(U8(DialectOf(p).LimitText(11)), "");
    for (Product p : {SQLITE, POSTGRES}) {
        EXPECT_EQ(U8(DialectOf(p).LimitText(11)), " LIMIT 11");
        // The cast comes before the addition, so the sum is made in 64 bits. 2147483648 is one
        // past the largest int; a limit narrowed on the way would come out negative.
        EXPECT_EQ(U8(DialectOf(p).LimitText(int64_t(0x7FFFFFFF) + 1)), " LIMIT 2147483648");
        // A negative count means no limit and gives an empty text, not LIMIT -1.
        EXPECT_EQ(U8(DialectOf(p).LimitText(-1)), "");
    }
}

// An update of many rows by key locks them in key order: PostgreSQL through a sub-select that
// sorts before it locks; SQLite, whose writer holds the whole database, names the keys; the
// original products update row by row.
TEST(DialectKeyOrderUpdate, PerProduct) {
    // The keys arrive as ready comma-separated text and are placed in the list unchanged.
    const String table(u"Task"), key(u"Id"), keys(u"7,12");
    for (Product p : {SQLSERVER, ACCESS, ORACLE})
        EXPECT_EQ(U8(DialectOf(p).KeyOrderUpdateWhere(table, key, keys)), "");
    EXPECT_EQ(U8(DialectOf(SQLITE).KeyOrderUpdateWhere(table, key, keys)), "Id IN (7,12)");
    // The inner select locks rows 7 and 12 in ascending order before the outer update touches
    // them. Two updates over overlapping keys then wait for each other in the same order and
    // cannot deadlock on these rows.
    EXPECT_EQ(U8(DialectOf(POSTGRES).KeyOrderUpdateWhere(table, key, keys)),
              "Id IN (SELECT Id FROM Task WHERE Id IN (7,12) ORDER BY Id FOR UPDATE)");
}

// The listed values of a group insert are named by their column; PostgreSQL, whose list takes
// a date or a time written as text for a text, casts them to the column's type.
TEST(DialectGroupValueColumn, PerProduct) {
    struct Case {
        int type;
        const char* postgres;
    };
    // Dates of all three kinds share one cast. An elapsed time stays uncast in spite of its name,
    // because its literal is a plain number, as the literal table shows.
    const Case cases[] = {
        {TYPE_INT, "column3"},
        {TYPE_VARCHAR, "column3"},
        {TYPE_NUMERIC, "column3"},
        {TYPE_ELAPSEDTIME, "column3"},
        {TYPE_DATE, "CAST(column3 AS DATE)"},
        {TYPE_DATE_MIN, "CAST(column3 AS DATE)"},
        {TYPE_DATE_MAX, "CAST(column3 AS DATE)"},
        {TYPE_TIME, "CAST(column3 AS TIME)"},
        {TYPE_DATETIME, "CAST(column3 AS TIMESTAMP)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The position goes into the name, so 3 gives column3; SQLite needs no cast and gives the
        // same text for each type in the table.
        EXPECT_EQ(U8(DialectOf(SQLITE).GroupValueColumn(c.type, 3)), "column3");
        EXPECT_EQ(U8(DialectOf(POSTGRES).GroupValueColumn(c.type, 3)), c.postgres);
    }
}
