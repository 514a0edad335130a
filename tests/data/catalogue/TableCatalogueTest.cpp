// The compiled-in catalogues: numbering, the rules every entry keeps, lookups and the concept
// handlers' dispatch.
#include "data/catalogue/TableCatalogue.h"
#include "data/catalogue/ConceptHandlers.h"

#include "data/DataTestUtil.h"
#include "data/VSQLDatum.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

// Checks the two compiled-in catalogues as plain arrays, without opening a database. Three tests
// walk the company catalogue from entry 0 to its count and test rules that hold per entry, per
// field and per delete rule; the rest pin chosen entries, lookups and the list catalogue by
// literal ids and names. The inner arrays of fields, parameters and delete rules carry no length,
// so the loops here stop at an element whose id, or tableId, is -1. The last two tests call the
// concept handlers through the function pointers of their entries. The helpers turn UTF-16 names
// into narrow text for messages and compare names without regard to case.
std::string Narrow(const char16_t* text) {
    std::string out;
    // A null pointer yields an empty string, just as empty text does. Each UTF-16 unit is cut to
    // one char, which keeps ASCII names intact but would mangle others.
    for (; text && *text; ++text)
        out += static_cast<char>(*text);
    return out;
}

// Runs fn and checks that it throws a Vantrel::Exception (of any class) with the code.
template <typename Fn>
::testing::AssertionResult ThrowsBaseCode(Fn&& fn, uint16_t code) {
    // Catching by the base class lets a test pin the code alone, where ThrowsCode also names the
    // exception class and the message. An exception outside that hierarchy is not caught here and
    // fails the calling test by itself.
    try {
        fn();
    } catch (const Vantrel::Exception& e) {
        if (e.GetCode() == code)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "code " << e.GetCode() << ", wanted " << code;
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

const VSQLCatalogRoot& Company() {
    return *GetTableCatalogue();
}

bool SameNoCase(const char16_t* a, const char16_t* b) {
    return Vantrel::String(a).EqualsText(b);
}

const VSQLFieldEntry* FindField(const VSQLCatalogEntry& entry, const char16_t* name) {
    // The walk needs the -1 terminator, which reserved entries have too, so it finds nothing there
    // instead of running on. It compares the field's name, not its column, and the two can differ.
    for (const VSQLFieldEntry* f = entry.fields; f->id != -1; ++f)
        if (SameNoCase(f->name, name))
            return f;
    return nullptr;
}

} // namespace

TEST(TableCatalogue, EntriesStandAtTheirIdsWithTheKindsCounted) {
    const VSQLCatalogRoot& catalogue = Company();
    ASSERT_EQ(catalogue.count, 527);
    // The array has one element more than count: entry 527 is the terminator, with id -1 and no
    // name.
    EXPECT_EQ(catalogue.entries[527].id, -1);
    EXPECT_EQ(catalogue.entries[527].name, nullptr);
    int kinds[4] = {};
    std::set<int> reserved;
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& e = catalogue.entries[i];
        // Position and id have to agree because an id is used directly as an index, both in these
        // tests and in the tableId of delete rules. ASSERT stops at the first shift, since the
        // entries after it would fail as well.
        ASSERT_EQ(e.id, i);
        if (e.IsReserved()) {
            reserved.insert(i);
            // A reserved entry still has a field array, holding just the terminator, and a name
            // that is empty or null. It keeps its number occupied so that later ids do not move.
            EXPECT_EQ(e.fields[0].id, -1) << i;
            EXPECT_STREQ(Narrow(e.name).c_str(), "");
            continue;
        }
        // The range is asserted before kind is used as an index into the four counters.
        ASSERT_GE(e.kind, 0);
        ASSERT_LE(e.kind, 3);
        ++kinds[e.kind];
    }
    // The four counts add up to 520 (141 + 165 + 176 + 38); with the seven reserved ids below that
    // makes the 527 entries. Adding an entry means changing its kind's number here and the count
    // above.
    EXPECT_EQ(kinds[SQL_KIND_TABLE], 141);
    EXPECT_EQ(kinds[SQL_KIND_VIEW], 165);
    EXPECT_EQ(kinds[SQL_KIND_PROCVIEW], 176);
    EXPECT_EQ(kinds[SQL_KIND_CONCEPT], 38);
    EXPECT_EQ(reserved, (std::set<int>{318, 319, 320, 321, 322, 323, 474}));
}

TEST(TableCatalogue, EveryEntryKeepsTheFieldRules) {
    const VSQLCatalogRoot& catalogue = Company();
    std::set<std::string> names;
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& e = catalogue.entries[i];
        if (e.IsReserved())
            continue;
        const std::string where = std::to_string(i) + " " + Narrow(e.name);
        // Names are folded to lower case before the set sees them because lookups ignore case: two
        // names differing only in case would make one of the entries unreachable by name.
        std::string folded = Narrow(e.name);
        for (char& c : folded)
            c = static_cast<char>(tolower(c));
        EXPECT_TRUE(names.insert(folded).second) << "duplicate name " << where;
        ASSERT_NE(e.fields, nullptr) << where;
        // An entry in use needs at least one field; an array that starts with its terminator is
        // the form kept for reserved entries.
        ASSERT_NE(e.fields[0].id, -1) << "no fields: " << where;
        bool seenOther = false;
        int position = 0;
        for (const VSQLFieldEntry* f = e.fields; f->id != -1; ++f, ++position) {
            const std::string field = where + "." + Narrow(f->name);
            // A field's id is its position in the array, counted from 0, so inserting a field in
            // the middle means renumbering those after it.
            EXPECT_EQ(f->id, position) << field;
            EXPECT_GE(f->type, TYPE_SEQUENCE) << field;
            EXPECT_LE(f->type, TYPE_DATE_MAX) << field;
            EXPECT_GE(f->size, 1) << field;
            EXPECT_TRUE(f->column && *f->column) << field;
            // A sequence has to be the first field and part of the key. As it must stand at
            // position 0, an entry can have one at most.
            if (f->type == TYPE_SEQUENCE) {
                EXPECT_EQ(position, 0) << "sequence not first: " << field;
                EXPECT_EQ(f->primary, 1) << "sequence not primary: " << field;
            }
            if (f->type == TYPE_SEQUENCE || f->type == TYPE_DATE_MIN || f->type == TYPE_DATE_MAX) {
                EXPECT_EQ(f->nullable, 0) << "nullable: " << field;
            }
            // Key fields form an unbroken run at the front. Once a field outside the key is seen,
            // a later key field fails: key, key, other passes, while key, other, key does not.
            if (f->primary) {
                EXPECT_FALSE(seenOther) << "primary after other fields: " << field;
            } else {
                seenOther = true;
            }
        }
        if (e.kind == SQL_KIND_TABLE) {
            EXPECT_EQ(e.fields[0].primary, 1) << "table without key: " << where;
        }
        // Handlers come as a full set or not at all. An entry with only some of the four makes
        // both flags false, so it fails whatever its kind is.
        const bool handlers = e.select && e.insert && e.update && e.remove;
        const bool none = !e.select && !e.insert && !e.update && !e.remove;
        EXPECT_TRUE(e.kind == SQL_KIND_CONCEPT ? handlers : none) << where;
        // A procedure view must have a parameter array with at least one parameter before the
        // terminator, numbered from 0 like the fields. Other kinds are not held to this; a concept
        // may have no array.
        if (e.kind == SQL_KIND_PROCVIEW) {
            ASSERT_NE(e.parameters, nullptr) << where;
            int p = 0;
            for (const VSQLParameterEntry* q = e.parameters; q->id != -1; ++q, ++p) {
                EXPECT_EQ(q->id, p) << where;
                EXPECT_GE(q->type, TYPE_SEQUENCE) << where;
                EXPECT_LE(q->type, TYPE_DATE_MAX) << where;
            }
            EXPECT_GT(p, 0) << where;
        }
        if (e.kind == SQL_KIND_VIEW) {
            EXPECT_EQ(e.dependents, nullptr) << where;
        }
    }
}

TEST(TableCatalogue, DeleteRulesNameExistingTablesAndFields) {
    const VSQLCatalogRoot& catalogue = Company();
    int rules = 0;
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& e = catalogue.entries[i];
        if (e.kind != SQL_KIND_TABLE || e.dependents == nullptr)
            continue;
        // The counter advances together with the rule pointer, so it runs on across tables and
        // ends as the total for the whole catalogue.
        for (const VSQLDependentEntry* d = e.dependents; d->tableId != -1; ++d, ++rules) {
            const std::string where = Narrow(e.name) + " rule " + std::to_string(d - e.dependents);
            // Both bounds are asserted before tableId is used as an index on the line that follows
            // them.
            ASSERT_GE(d->tableId, 0) << where;
            ASSERT_LT(d->tableId, catalogue.count) << where;
            const VSQLCatalogEntry& target = catalogue.entries[d->tableId];
            EXPECT_EQ(target.kind, SQL_KIND_TABLE) << where;
            ASSERT_TRUE(d->columns[0] && *d->columns[0]) << where;
            // A rule has four column slots and the last must stay null, so it can name three
            // columns at most and a reader that stops at an empty slot finds one.
            EXPECT_EQ(d->columns[3], nullptr) << "no empty slot after the columns: " << where;
            for (int c = 0; c < 4 && d->columns[c] && *d->columns[c]; ++c)
                EXPECT_NE(FindField(target, d->columns[c]), nullptr)
                    << where << ": " << Narrow(target.name) << " has no " << Narrow(d->columns[c]);
            // A cascading delete has nothing to tell the user and carries no message; a refusal
            // must carry one. Any third action fails the check in the other branch.
            if (d->action == SQL_DEPENDENT_DELETE) {
                EXPECT_EQ(d->message, nullptr) << where;
            } else {
                EXPECT_EQ(d->action, SQL_DEPENDENT_REFUSE) << where;
                EXPECT_NE(d->message, nullptr) << where;
            }
        }
    }
    // Every rule of the schema file reached the array: the 183 of the original catalogue, less
    // the project's rule on task notes (which compared a note's task with the project; the rule
    // of the project's tasks keeps them), and the two that keep a time-off request path in use
    // (by the system or a user) from going.
    EXPECT_EQ(rules, 184);
}

TEST(TableCatalogue, UserInfoRulesRefuseFirstThenDeleteInOrder) {
    const VSQLCatalogEntry& user = GetCatalogEntry(Company(), 0);
    ASSERT_STREQ(Narrow(user.name).c_str(), "UserInfo");
    const VSQLDependentEntry* d = user.dependents;
    ASSERT_NE(d, nullptr);
    // The expected table is looked up by name, so this check does not depend on the number Unit
    // has.
    EXPECT_EQ(d[1].tableId, FindCatalogEntryIfAny(Company(), u"Unit"));
    EXPECT_STREQ(Narrow(d[1].columns[0]).c_str(), "UnitHeadId");
    EXPECT_EQ(d[1].action, SQL_DEPENDENT_REFUSE);
    EXPECT_STREQ(Narrow(d[1].message).c_str(), "User is the head of a unit.");
    int first = 0;
    // Counts the refusals at the front, leaving first at the first rule with another action. The
    // three deletes are then expected from there in exactly the order of cascade, so a refusal
    // placed among them fails.
    while (d[first].action == SQL_DEPENDENT_REFUSE)
        ++first;
    const char* cascade[] = {"UserUserGroup", "UserUnit", "UserHierarchy"};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(d[first + k].action, SQL_DEPENDENT_DELETE);
        EXPECT_STREQ(Narrow(GetCatalogEntry(Company(), d[first + k].tableId).name).c_str(),
                     cascade[k]);
    }
}

TEST(TableCatalogue, LookupIgnoresCaseOfNamesAndKeepsSourceNames) {
    const int index = FindCatalogEntryIfAny(Company(), u"rp_v_hierarchicaldeptname");
    ASSERT_EQ(index, 374);
    EXPECT_STREQ(Narrow(GetCatalogEntry(Company(), index).sourceName).c_str(),
                 "Rp_V_HierarchicalDeptname");
    EXPECT_EQ(FindCatalogEntryIfAny(Company(), u"REPEAT"), 243);
    // Comparing addresses shows that the lookup returns the catalogue's own entry and not a copy.
    EXPECT_EQ(&FindCatalogEntry(Company(), u"login"), &Company().entries[1]);
    EXPECT_EQ(FindCatalogEntryIfAny(Company(), u"NoSuchTable"), -1);
    EXPECT_EQ(FindCatalogEntryIfAny(Company(), u""), -1); // reserved entries are never found
    EXPECT_EQ(FindCatalogEntryIfAny(Company(), nullptr), -1);
    // The two lookups differ only for an unknown name: the IfAny form returns -1, this one throws
    // with the name in its message.
    EXPECT_TRUE(ThrowsCode<VSQLHardException>([] { FindCatalogEntry(Company(), u"NoSuchTable"); },
                                              SQL_ERROR_TABLE_UNKNOWN,
                                              u"Table [NoSuchTable] is not described."));
    // 527 is the position of the terminator. It exists in the array but is refused like -1 and
    // 100000, so callers cannot get the terminator as an entry.
    for (int index : {-1, 527, 100000})
        EXPECT_TRUE(ThrowsBaseCode([index] { GetCatalogEntry(Company(), index); },
                                   Vantrel::ERROR_OUTOFRANGE));
}

TEST(TableCatalogue, ConceptEntriesAsListed) {
    struct Case {
        int id;
        const char* name;
        const char* source;
        int fields;
        int parameters;
    } cases[] = {
        {39, "UserLogin", "UserLogin", 34, 0},
        {97, "ListHierarchy", "ListHierarchy", 8, 0},
        {243, "Repeat", ".", 2, 0},
        {341, "DirectoryListing", ".", 7, 0},
        {346, "RandomServer", ".", 3, 0},
        {392, "Rp_optDepartment", "Rp_optDepartment", 2, 2},
        {404, "Rp_optProject", "Rp_optProject", 2, 3},
        {444, "NewTimesheetWaitingListConcept", "NewTimesheetWaitingListConcept", 23, 0},
        {514, "Rp_optActivity", "Rp_optActivity", 2, 2},
    };
    for (const Case& c : cases) {
        const VSQLCatalogEntry& e = GetCatalogEntry(Company(), c.id);
        EXPECT_EQ(e.kind, SQL_KIND_CONCEPT) << c.id;
        EXPECT_STREQ(Narrow(e.name).c_str(), c.name);
        EXPECT_STREQ(Narrow(e.sourceName).c_str(), c.source);
        int n = 0;
        // Counts up to the terminator. For Repeat it stops at n = 2, after the elements 0 and 1.
        while (e.fields[n].id != -1)
            ++n;
        EXPECT_EQ(n, c.fields) << c.name;
        int p = 0;
        // The pointer is tested first because a concept without parameters may have no array; a
        // null array and one that starts with its terminator both count as 0.
        while (e.parameters && e.parameters[p].id != -1)
            ++p;
        EXPECT_EQ(p, c.parameters) << c.name;
    }
    // A column that differs from its field name.
    const VSQLFieldEntry* f = FindField(GetCatalogEntry(Company(), 392), u"departmentname");
    ASSERT_NE(f, nullptr);
    EXPECT_STREQ(Narrow(f->column).c_str(), "departmentame");
    EXPECT_EQ(f->nullable, 1);
    EXPECT_EQ(f->size, 102);
    // One handler serves all twelve report option concepts.
    EXPECT_EQ(GetCatalogEntry(Company(), 384).select, GetCatalogEntry(Company(), 514).select);
}

TEST(TableCatalogue, ListCatalogueHoldsCompany) {
    const VSQLCatalogRoot& list = *GetListCatalogue();
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[1].id, -1);
    const VSQLCatalogEntry& company = FindCatalogEntry(list, u"company");
    EXPECT_EQ(company.kind, SQL_KIND_TABLE);
    EXPECT_STREQ(Narrow(company.sourceName).c_str(), "Company");
    const struct {
        const char16_t* name;
        int type;
        int size;
        int primary;
    } fields[] = {{u"Id", TYPE_SEQUENCE, 1, 1},
                  {u"CompanyKey", TYPE_TEXT, 255, 0},
                  {u"Driver", TYPE_TEXT, 50, 0},
                  {u"ConnectionString", TYPE_TEXT, 255, 0},
                  {u"Disabled", TYPE_BIT, 1, 0}};
    // The five fields are compared by position, so their order is pinned too. The terminator check
    // after the loop proves that there is no sixth.
    for (int i = 0; i < 5; ++i) {
        EXPECT_TRUE(SameNoCase(company.fields[i].name, fields[i].name)) << i;
        EXPECT_EQ(company.fields[i].type, fields[i].type) << i;
        EXPECT_EQ(company.fields[i].size, fields[i].size) << i;
        EXPECT_EQ(company.fields[i].primary, fields[i].primary) << i;
        EXPECT_EQ(company.fields[i].nullable, 0) << i;
    }
    EXPECT_EQ(company.fields[5].id, -1);
}

// The handlers take the caller's database and row set; these tests never reach either, so
// stand-ins of the right alignment are enough.
namespace {
// One buffer stands in for both objects and no object is ever constructed in it. A handler may be
// called with it only if it returns or throws before using either argument; one that starts to
// read its database or row set needs a real one here.
alignas(16) unsigned char g_standIn[64];
ISQLDatabase& Database() {
    return *reinterpret_cast<ISQLDatabase*>(g_standIn);
}
VSQLRowSet& Rows() {
    return *reinterpret_cast<VSQLRowSet*>(g_standIn);
}
} // namespace

TEST(TableCatalogue, ConceptWritesDoNothingOrAreRefused) {
    const VSQLCatalogEntry& repeat = FindCatalogEntry(Company(), u"repeat");
    repeat.insert(Database(), Rows(), true); // computed data: nothing done, no error
    repeat.update(Database(), Rows());
    repeat.remove(Database(), Rows());
    // These five refuse all three writes with an error, unlike Repeat, which accepts them
    // silently. Each call is checked by itself, so one handler that starts to accept a write is
    // reported.
    for (const char16_t* name :
         {u"DirectoryListing", u"ViewTextFile", u"HolidayIcons", u"MenuLogos", u"RandomServer"}) {
        const VSQLCatalogEntry& e = FindCatalogEntry(Company(), name);
        EXPECT_TRUE(ThrowsBaseCode([&] { e.insert(Database(), Rows(), false); },
                                   Vantrel::ERROR_NOTIMPLEMENTED));
        EXPECT_TRUE(
            ThrowsBaseCode([&] { e.update(Database(), Rows()); }, Vantrel::ERROR_NOTIMPLEMENTED));
        EXPECT_TRUE(
            ThrowsBaseCode([&] { e.remove(Database(), Rows()); }, Vantrel::ERROR_NOTIMPLEMENTED));
    }
}

TEST(TableCatalogue, HandlersNotBuiltYetSayWhich) {
    // The entry is complete, with its handler set, so the lookup succeeds and the refusal comes
    // from the call itself. The message names the concept, which tells this handler apart from
    // others that are not built.
    const VSQLCatalogEntry& period = FindCatalogEntry(Company(), u"CreateTimesheetPeriod");
    EXPECT_TRUE(ThrowsCode<VSQLHardException>(
        [&] { period.select(Database(), Rows(), nullptr, nullptr, 0, -1); },
        Vantrel::ERROR_NOTIMPLEMENTED,
        u"ConceptHandlers: the select handler of concept 'CreateTimesheetPeriod' is not built "
        u"yet"));
}
