/*
 * Checks how conditions are built as flat token lists and how equality terms are read back from
 * them. The builders put an operator in front of its operands, and combining conditions copies the
 * operands' tokens into one list, with sub-select conditions held in a nested list. Kinds, NameAt
 * and IntAt pull out the parts of a list that the tests compare. Query handles share one list when
 * copied, whereas Assign, Append and the builders copy tokens, and several tests pin down that
 * difference. The EqualityPairs fixture then runs GetEqualityPairs against catalogue tables,
 * filling parallel lists of names and values.
 */
#include "data/VSQLQuery.h"

#include "DataTestUtil.h"
#include "TestCatalogue.h"

#include <functional>
#include <string>
#include <vector>

using Vantrel::String;

namespace {

// Reduces a query to its token kinds, so one vector comparison checks the operators, the operand
// order and the length together. The tests mostly write the kinds as numbers, which also fixes the
// numeric values: 22 is a field, 23 a table, 24 a value and 25 a nested condition.
std::vector<int> Kinds(const VSQLQuery& query) {
    std::vector<int> kinds;
    for (unsigned int i = 0; i < query.GetCount(); ++i)
        kinds.push_back(query.GetToken(i).GetKind());
    return kinds;
}

// Copying into a std::u16string makes comparisons go by content; comparing the raw pointers would
// compare addresses.
std::u16string NameAt(const VSQLQuery& query, unsigned int index) {
    return std::u16string(query.GetToken(index).GetName().GetText());
}

// Serves for the count in an IN list, which is an INT, and for the REFERENCE values that follow
// it.
int32_t IntAt(const VSQLQuery& query, unsigned int index) {
    return query.GetToken(index).GetValue().ValueInt();
}

// A pointer array that owns datums, as callers pass IN lists.
void FillValues(VSQLDatumList& list, std::initializer_list<int> ids) {
    for (int id : ids)
        list.Add(new VSQLDatum(VSQLReference::VSQLReferenceFromValue(static_cast<uint32_t>(id))));
}

} // namespace

// WhereEqual(u"A", one) must give 5, 22, 24: operator, field, value. Builders that take the value
// first keep the operator and swap just the operands, so WhereValueLessColumn gives 7, 24, 22 and
// is not turned into a "greater" with the field in front.
TEST(VSQLQuery, BuildersPutOperatorFirstThenOperandsInOrder) {
    const VSQLInt one = VSQLInt::VSQLIntFromValue(1);
    struct Case {
        const char* name;
        // The builder is stored as a callable, so the query is made inside the loop, where
        // SCOPED_TRACE already names the case.
        std::function<VSQLQuery()> build;
        std::vector<int> kinds;
    };
    const std::vector<int> fv = {QUERY_FIELD, QUERY_VALUE};
    const std::vector<int> vf = {QUERY_VALUE, QUERY_FIELD};
    const std::vector<int> ff = {QUERY_FIELD, QUERY_FIELD};
    // Puts the operator kind before the operand kinds: with(5, fv) is {5, 22, 24}.
    auto with = [](int kind, const std::vector<int>& operands) {
        std::vector<int> kinds{kind};
        kinds.insert(kinds.end(), operands.begin(), operands.end());
        return kinds;
    };
    const Case cases[] = {
        {"WhereEqual", [&] { return WhereEqual(u"A", one); }, with(5, fv)},
        {"WhereNotEqual", [&] { return WhereNotEqual(u"A", one); }, with(6, fv)},
        {"WhereLess", [&] { return WhereLess(u"A", one); }, with(7, fv)},
        {"WhereLessEqual", [&] { return WhereLessEqual(u"A", one); }, with(8, fv)},
        {"WhereGreater", [&] { return WhereGreater(u"A", one); }, with(9, fv)},
        {"WhereGreaterEqual", [&] { return WhereGreaterEqual(u"A", one); }, with(10, fv)},
        {"WhereLike", [&] { return WhereLike(u"A", one); }, with(11, fv)},
        {"WhereNotLike", [&] { return WhereNotLike(u"A", one); }, with(12, fv)},
        {"MakeWhereValueEqualsColumn", [&] { return MakeWhereValueEqualsColumn(one, u"A"); },
         with(5, vf)},
        {"WhereValueNotEqualColumn", [&] { return WhereValueNotEqualColumn(one, u"A"); },
         with(6, vf)},
        {"WhereValueLessColumn", [&] { return WhereValueLessColumn(one, u"A"); }, with(7, vf)},
        {"WhereValueLessEqualColumn", [&] { return WhereValueLessEqualColumn(one, u"A"); },
         with(8, vf)},
        {"WhereValueGreaterColumn", [&] { return WhereValueGreaterColumn(one, u"A"); },
         with(9, vf)},
        {"WhereValueGreaterEqualColumn", [&] { return WhereValueGreaterEqualColumn(one, u"A"); },
         with(10, vf)},
        {"WhereValueLikeColumn", [&] { return WhereValueLikeColumn(one, u"A"); }, with(11, vf)},
        {"WhereValueNotLikeColumn", [&] { return WhereValueNotLikeColumn(one, u"A"); },
         with(12, vf)},
        {"WhereFieldsEqual", [&] { return WhereFieldsEqual(u"A", u"B"); }, with(5, ff)},
        {"WhereFieldsNotEqual", [&] { return WhereFieldsNotEqual(u"A", u"B"); }, with(6, ff)},
        {"WhereFieldsLess", [&] { return WhereFieldsLess(u"A", u"B"); }, with(7, ff)},
        {"WhereFieldsLessEqual", [&] { return WhereFieldsLessEqual(u"A", u"B"); }, with(8, ff)},
        {"WhereFieldsGreater", [&] { return WhereFieldsGreater(u"A", u"B"); }, with(9, ff)},
        {"WhereFieldsGreaterEqual", [&] { return WhereFieldsGreaterEqual(u"A", u"B"); },
         with(10, ff)},
        {"WhereFieldsLike", [&] { return WhereFieldsLike(u"A", u"B"); }, with(11, ff)},
        {"WhereFieldsNotLike", [&] { return WhereFieldsNotLike(u"A", u"B"); }, with(12, ff)},
        {"WhereValuesEqual", [&] { return WhereValuesEqual(one, one); },
         with(5, {QUERY_VALUE, QUERY_VALUE})},
        {"WhereIsNull", [&] { return WhereIsNull(u"A"); }, {16, 22}},
        {"WhereIsNotNull", [&] { return WhereIsNotNull(u"A"); }, {17, 22}},
        {"WhereNot", [&] { return WhereNot(WhereIsNull(u"A")); }, {15, 16, 22}},
        {"WhereOr",
         [&] { return WhereOr(WhereIsNull(u"A"), WhereIsNull(u"B")); },
         {14, 16, 22, 16, 22}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const VSQLQuery query = c.build();
        EXPECT_EQ(c.kinds, Kinds(query));
        // Field operands carry their names in operand order; values are copies.
        std::u16string names;
        // A token carries just the data its kind calls for: value tokens hold the 1 passed in, the
        // others a null value, and none of these builders produces a nested condition.
        for (unsigned int i = 0; i < query.GetCount(); ++i) {
            const VSQLQueryToken& token = query.GetToken(i);
            if (token.GetKind() == QUERY_FIELD)
                names += token.GetName().GetText();
            if (token.GetKind() == QUERY_VALUE)
                EXPECT_EQ(1, token.GetValue().ValueInt());
            else
                EXPECT_TRUE(token.GetValue().IsNull());
            EXPECT_TRUE(token.GetNested().IsEmpty());
        }
        // No field, one field or two fields are possible here. "BA" would mean that the operands
        // were swapped, which the kinds alone cannot show for two fields.
        EXPECT_TRUE(names.empty() || names == u"A" || names == u"AB")
            << std::string(names.begin(), names.end());
    }
}

TEST(VSQLQuery, AndOfEqualAndIsNullIsOnePrefixList) {
    const VSQLQuery query =
        WhereAnd(WhereEqual(u"A", VSQLInt::VSQLIntFromValue(1)), WhereIsNull(u"B"));
    // AND is followed directly by the whole token list of each side. Brackets are not needed,
    // because EQUAL takes the next two operands and IS NULL the next one, so the second term
    // starts at index 4.
    EXPECT_EQ((std::vector<int>{13, 5, 22, 24, 16, 22}), Kinds(query));
    EXPECT_EQ(u"A", NameAt(query, 2));
    EXPECT_EQ(TYPE_INT, query.GetToken(3).GetValue().GetType());
    EXPECT_EQ(1, IntAt(query, 3));
    EXPECT_EQ(u"B", NameAt(query, 5));
    EXPECT_FALSE(query.IsEmpty());
    EXPECT_TRUE(VSQLQuery().IsEmpty());
}

TEST(VSQLQuery, InListCarriesCountThenValues) {
    const VSQLDatumList none;
    // The count is present even for an empty list, as an INT value of 0 with nothing after it. In
    // a flat list the count is what shows where the values end.
    const VSQLQuery empty = MakeWhereColumnInList(u"Id", none);
    EXPECT_EQ((std::vector<int>{20, 22, 24}), Kinds(empty));
    EXPECT_EQ(TYPE_INT, empty.GetToken(2).GetValue().GetType());
    EXPECT_EQ(0, IntAt(empty, 2));

    VSQLDatumList ids;
    FillValues(ids, {7, 9, 11});
    const VSQLQuery in = WhereNotInList(u"Id", ids);
    // Index 2 holds the count 3 and indexes 3 to 5 hold 7, 9 and 11. The values keep their own
    // REFERENCE type, distinct from the INT of the count.
    EXPECT_EQ((std::vector<int>{21, 22, 24, 24, 24, 24}), Kinds(in));
    EXPECT_EQ(3, IntAt(in, 2));
    EXPECT_EQ(7, IntAt(in, 3));
    EXPECT_EQ(11, IntAt(in, 5));
    EXPECT_EQ(TYPE_REFERENCE, in.GetToken(3).GetValue().GetType());
    // The condition holds copies: the caller's array may change or go.
    ids.Get(0)->SetValue(uint32_t(100));
    ids.RemoveAll();
    EXPECT_EQ(7, IntAt(in, 3));
}

TEST(VSQLQuery, InSelectNestsACopyOfTheCondition) {
    VSQLQuery inner = WhereEqual(u"Disabled", VSQLBit::VSQLBitFromValue(false));
    const VSQLQuery query = WhereInSelect(u"A", u"T", u"B", inner);
    // Operator, outer column, table, selected column, and last one nested token that holds the
    // inner condition as a list of its own, so its tokens do not appear in the outer list.
    EXPECT_EQ((std::vector<int>{18, 22, 23, 22, 25}), Kinds(query));
    EXPECT_EQ(u"A", NameAt(query, 1));
    EXPECT_EQ(u"T", NameAt(query, 2));
    EXPECT_EQ(u"B", NameAt(query, 3));
    const VSQLQuery& nested = query.GetToken(4).GetNested();
    EXPECT_EQ((std::vector<int>{5, 22, 24}), Kinds(nested));
    EXPECT_FALSE(nested.SharesList(inner));

    // Clearing the caller's condition must leave the nested copy with its three tokens. With a
    // shared list it would empty as well.
    inner.Clear();
    EXPECT_EQ(3u, nested.GetCount());
    EXPECT_EQ(19, WhereNotInSelect(u"A", u"T", u"B", VSQLQuery()).GetKindAt(0));
    // An empty sub-select condition still gets its nested token.
    EXPECT_EQ(5u, WhereNotInSelect(u"A", u"T", u"B", VSQLQuery()).GetCount());

    // Embedding the sub-select copies its nested tokens too, deeply.
    VSQLQuery outer = WhereAnd(query, WhereIsNull(u"C"));
    EXPECT_EQ((std::vector<int>{13, 18, 22, 23, 22, 25, 16, 22}), Kinds(outer));
    const VSQLQuery& copied = outer.GetToken(5).GetNested();
    EXPECT_FALSE(copied.SharesList(nested));
    EXPECT_EQ(u"Disabled", NameAt(copied, 1));

    // Copying a token copies its nested condition, unlike copying a VSQLQuery, which shares the
    // list.
    const VSQLQueryToken token(query.GetToken(4));
    EXPECT_FALSE(token.GetNested().SharesList(nested));
    EXPECT_EQ(3u, token.GetNested().GetCount());
}

TEST(VSQLQuery, HandlesShareTheListAndAssignCopies) {
    VSQLQuery a = WhereIsNull(u"A");
    // Copying a handle does not copy tokens. Clearing through b therefore empties a too.
    VSQLQuery b = a;
    EXPECT_TRUE(a.SharesList(b));
    b.Clear();
    EXPECT_TRUE(a.IsEmpty());
    EXPECT_TRUE(b.IsEmpty());

    // Assign fills the same list that other handles share, with copies.
    VSQLQuery source = WhereIsNotNull(u"S");
    VSQLQuery target = WhereIsNull(u"T");
    VSQLQuery alias = target;
    // Assign replaces the contents of the existing list and does not point target at another one,
    // which is why alias sees the new tokens while a later change to source has no effect.
    target.Assign(source);
    EXPECT_EQ((std::vector<int>{17, 22}), Kinds(alias));
    EXPECT_EQ(u"S", NameAt(alias, 1));
    source.Clear();
    EXPECT_EQ(2u, target.GetCount());

    // Assigning a list to itself (or to a handle sharing it) keeps it.
    target.Assign(alias);
    EXPECT_EQ(2u, target.GetCount());

    // Append copies in order; appending a list to itself doubles it once.
    target.Append(WhereIsNull(u"U"));
    EXPECT_EQ((std::vector<int>{17, 22, 16, 22}), Kinds(target));
    // The list grows while it is being read, so the number of tokens to copy has to be fixed
    // beforehand: four become eight. Index 7 is then the copy of index 3.
    target.Append(target);
    EXPECT_EQ(8u, alias.GetCount());
    EXPECT_EQ(u"U", NameAt(alias, 7));

    // Plain assignment shares, it does not copy.
    VSQLQuery other;
    other = target;
    EXPECT_TRUE(other.SharesList(target));
}

TEST(VSQLQuery, GenericConstructorsAndKindTests) {
    // This is A + (-B): the unary minus stands in front of its single operand, inside the operand
    // list of the addition.
    const VSQLQuery sum = VSQLQuery::VSQLQueryFromOperator(
        QUERY_ADD, VSQLQuery::VSQLQueryFromField(u"A"),
        VSQLQuery::VSQLQueryUnary(QUERY_NEGATE, VSQLQuery::VSQLQueryFromField(u"B")));
    EXPECT_EQ((std::vector<int>{0, 22, 2, 22}), Kinds(sum));
    EXPECT_EQ((std::vector<int>{23}), Kinds(VSQLQuery::VSQLQueryFromName(QUERY_TABLE, u"Login")));

    // Covers the kinds from 0 to QUERY_NESTED. Kind 2 is QUERY_NEGATE, which has one operand and
    // so is not infix although it lies between infix kinds; 16 and 17, the null tests, are the
    // postfix ones.
    for (int kind = 0; kind <= QUERY_NESTED; ++kind) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(kind <= 14 && kind != 2, VSQLQuery::IsInfixKind(kind));
        EXPECT_EQ(kind == 16 || kind == 17, VSQLQuery::IsPostfixKind(kind));
    }
    // The four tokens of sum have indexes 0 to 3, so 4 is the first index out of range. An empty
    // query has no valid index, not even 0.
    EXPECT_TRUE(ThrowsBaseCode([&] { sum.GetToken(4); }, Vantrel::ERROR_OUTOFRANGE));
    EXPECT_TRUE(ThrowsBaseCode([] { VSQLQuery().GetKindAt(0); }, Vantrel::ERROR_OUTOFRANGE));
}

// --- Reading equality terms back ---

class EqualityPairs : public ::testing::Test {
protected:
    TestCatalogue::Tables tables;
    // Bound to an element of tables, so tables has to stay declared above it: members are
    // initialised in the order of declaration.
    const VSQLTable& timesheet = tables[TestCatalogue::TIMESHEET];
    // Filled in parallel with values: the name at an index belongs to the value at the same index.
    VSQLNameList names;
    VSQLDatumList values;

    // A semicolon follows each name, so two short names cannot be mistaken for one long one, and
    // an empty result means that no pair was read.
    std::u16string Names() const {
        std::u16string all;
        for (unsigned int i = 0; i < names.GetCount(); ++i)
            all += std::u16string(names.Get(i)->GetText()) + u";";
        return all;
    }
};

TEST_F(EqualityPairs, ReadsANestedConjunctionInOrder) {
    const VSQLQuery query = WhereAnd(
        WhereEqual(u"UserId", VSQLReference::VSQLReferenceFromValue(1)),
        WhereAnd(WhereEqual(u"Hours", VSQLInt::VSQLIntFromValue(2)), WhereIsNull(u"note")));
    // Terms come out from left to right, whatever the nesting of the ANDs. The name is returned as
    // the condition spells it: "note" stays lower-case here, and "Note" is found in the same table
    // further down.
    query.GetEqualityPairs(timesheet, names, values);
    EXPECT_EQ(u"UserId;Hours;note;", Names());
    ASSERT_EQ(3u, values.GetCount());
    EXPECT_EQ(1u, values.Get(0)->Value());
    EXPECT_EQ(2, values.Get(1)->ValueInt());
    EXPECT_TRUE(values.Get(2)->IsNull());
    // IS NULL carries no value of its own, so the null gets its type from the field in the table.
    EXPECT_EQ(TYPE_VARCHAR, values.Get(2)->GetType());
}

TEST_F(EqualityPairs, NullOfADateBoundFieldIsNull) {
    // A DATE_MIN datum starts at its bound: the IS NULL term must still give a null.
    VSQLFieldEntry fields[] = {{0, u"Start", u"Start", 1, TYPE_DATE_MIN, 0, 1},
                               {-1, nullptr, nullptr, 0, 0, 0, 0}};
    // The field array ends with an entry whose first number is -1. The catalogue entry is declared
    // before the table that receives its address, so it outlives the table.
    const VSQLCatalogEntry entry =
        TestCatalogue::MakeEntry(0, SQL_KIND_VIEW, u"Periods", u"Periods", fields);
    VSQLTable table;
    ASSERT_TRUE(table.SetDefinition(&entry));
    WhereIsNull(u"Start").GetEqualityPairs(table, names, values);
    ASSERT_EQ(1u, values.GetCount());
    EXPECT_TRUE(values.Get(0)->IsNull());
    EXPECT_EQ(TYPE_DATE_MIN, values.Get(0)->GetType());
}

TEST_F(EqualityPairs, ProcviewTypesComeFromParameters) {
    const VSQLQuery query = WhereIsNull(u"ReportCodeName");
    query.GetEqualityPairs(tables[TestCatalogue::RPUSERS], names, values);
    ASSERT_EQ(1u, values.GetCount());
    EXPECT_EQ(TYPE_CHAR, values.Get(0)->GetType());
    // An unknown name is reported as a missing parameter for this table and as a missing field for
    // Timesheet, each with its own error code.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] {
            WhereIsNull(u"username")
                .GetEqualityPairs(tables[TestCatalogue::RPUSERS], names, values);
        },
        SQL_ERROR_PARAMETER_UNKNOWN, u"Table [RpUsers] does not contain parameter [username]"));
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { WhereIsNull(u"Nope").GetEqualityPairs(timesheet, names, values); },
        SQL_ERROR_FIELD_UNKNOWN, u"Table [Timesheet] does not contain field [Nope]"));
}

TEST_F(EqualityPairs, EmptyConditionEmptiesTheLists) {
    // Leaves one pair in the lists, so the next call shows that GetEqualityPairs empties them
    // before reading and does not add to what is there.
    WhereEqual(u"Hours", VSQLInt::VSQLIntFromValue(2)).GetEqualityPairs(timesheet, names, values);
    ASSERT_EQ(1u, names.GetCount());
    VSQLQuery().GetEqualityPairs(timesheet, names, values);
    EXPECT_EQ(0u, names.GetCount());
    EXPECT_EQ(0u, values.GetCount());
}

// Just EQUAL with a field and then a value, IS NULL of a field, and AND of such terms can be read
// as pairs. A value placed before the field is refused too, although it means the same comparison.
TEST_F(EqualityPairs, OtherTermsAreIllFormedAndKeepThePairsReadSoFar) {
    const VSQLInt two = VSQLInt::VSQLIntFromValue(2);
    const struct {
        const char* name;
        VSQLQuery query;
        const char16_t* read;
    } cases[] = {
        {"or", WhereOr(WhereEqual(u"UserId", two), WhereEqual(u"Hours", two)), u""},
        {"greater after a pair", WhereAnd(WhereEqual(u"UserId", two), WhereGreater(u"Hours", two)),
         u"UserId;"},
        {"value first", MakeWhereValueEqualsColumn(two, u"Hours"), u""},
        {"two fields", WhereFieldsEqual(u"Hours", u"Id"), u""},
        {"is null of a value",
         VSQLQuery::VSQLQueryUnary(QUERY_IS_NULL, VSQLQuery::VSQLQueryFromValue(two)), u""},
        {"not", WhereNot(WhereEqual(u"Hours", two)), u""},
    };
    // The lists are reused between cases. "UserId;" is left by the second case and must be gone in
    // the third, which expects no names.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(ThrowsCode<VSQLHardException>(
            [&] { c.query.GetEqualityPairs(timesheet, names, values); }, SQL_ERROR_BAD_CONDITION,
            u"ill-formed query"));
        EXPECT_EQ(c.read, Names());
        // A failed read must not leave a name without its value.
        EXPECT_EQ(names.GetCount(), values.GetCount());
    }
}

TEST_F(EqualityPairs, MissingOperandsAreOutOfRange) {
    // AND with one operand gives the tokens 13, 16, 22. The first term is read, and looking for
    // the second runs past the end, so the error is out of range, not an ill-formed query, and the
    // pair for Note stays in the lists.
    VSQLQuery truncated = VSQLQuery::VSQLQueryUnary(QUERY_AND, WhereIsNull(u"Note"));
    EXPECT_TRUE(ThrowsBaseCode([&] { truncated.GetEqualityPairs(timesheet, names, values); },
                               Vantrel::ERROR_OUTOFRANGE));
    EXPECT_EQ(u"Note;", Names());
    // EQUAL has its field at index 1 but no token at index 2, where the value belongs.
    const VSQLQuery equalAlone =
        VSQLQuery::VSQLQueryUnary(QUERY_EQUAL, VSQLQuery::VSQLQueryFromField(u"A"));
    EXPECT_TRUE(ThrowsBaseCode([&] { equalAlone.GetEqualityPairs(timesheet, names, values); },
                               Vantrel::ERROR_OUTOFRANGE));
}
