// A small catalogue in the record layout of the compiled-in one, for the data tests.
//
//   0 Login (table "Users"): Id sequence key; Name char 50; Email char 50 null;
//     Rate money null; delete rules: cascade Timesheet.UserId, refuse Unit.UnitHeadId.
//   1 Timesheet (table "TimesheetEntry"): UserId reference key; Day date key; Hours numeric;
//     Note varchar 255 null; Id int.
//   2 Unit (table "Unit"): Id sequence key; Name char 50; UnitHeadId reference null.
//   3 RpUsers (procview "Rp_Users"): userid reference key; username char 102 null;
//     parameters userid (reference, "@UserId") and reportcodename (char, "@Code").
//   4 Repeat (concept "."): Index int key; Count int key.
#pragma once

#include "data/SQLCatalogEntry.h"
#include "data/VSQLDatum.h"

namespace TestCatalogue {

enum : int { LOGIN = 0, TIMESHEET = 1, UNIT = 2, RPUSERS = 3, REPEAT = 4, COUNT = 5 };

inline VSQLFieldEntry loginFields[] = {
    {0, u"Id", u"Id", 1, TYPE_SEQUENCE, 0, 1},
    {1, u"Name", u"Name", 0, TYPE_CHAR, 0, 50},
    {2, u"Email", u"EmailAddress", 0, TYPE_CHAR, 1, 50},
    {3, u"Rate", u"Rate", 0, TYPE_MONEY, 1, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
inline const VSQLDependentEntry loginDependents[] = {
    {TIMESHEET, SQL_DEPENDENT_DELETE, {u"UserId", nullptr, nullptr, nullptr}, nullptr},
    {UNIT,
     SQL_DEPENDENT_REFUSE,
     {u"UnitHeadId", u"", nullptr, nullptr},
     u"User is the head of a unit."},
    {-1, 0, {nullptr, nullptr, nullptr, nullptr}, nullptr},
};

inline VSQLFieldEntry timesheetFields[] = {
    {0, u"UserId", u"UserId", 1, TYPE_REFERENCE, 0, 1},
    {1, u"Day", u"Day", 1, TYPE_DATE, 0, 1},
    {2, u"Hours", u"Hours", 0, TYPE_NUMERIC, 0, 1},
    {3, u"Note", u"Note", 0, TYPE_VARCHAR, 1, 255},
    {4, u"Id", u"Id", 0, TYPE_INT, 0, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

inline VSQLFieldEntry unitFields[] = {
    {0, u"Id", u"Id", 1, TYPE_SEQUENCE, 0, 1},
    {1, u"Name", u"Name", 0, TYPE_CHAR, 0, 50},
    {2, u"UnitHeadId", u"UnitHeadId", 0, TYPE_REFERENCE, 1, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

inline VSQLFieldEntry rpUsersFields[] = {
    {0, u"userid", u"userid", 1, TYPE_REFERENCE, 0, 1},
    {1, u"username", u"username", 0, TYPE_CHAR, 1, 102},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};
inline const VSQLParameterEntry rpUsersParameters[] = {
    {0, u"userid", u"@UserId", TYPE_REFERENCE},
    {1, u"reportcodename", u"@Code", TYPE_CHAR},
    {-1, nullptr, nullptr, 0},
};

inline VSQLFieldEntry repeatFields[] = {
    {0, u"Index", u"Index", 1, TYPE_INT, 0, 1},
    {1, u"Count", u"Count", 1, TYPE_INT, 0, 1},
    {-1, nullptr, nullptr, 0, 0, 0, 0},
};

inline VSQLCatalogEntry MakeEntry(int id, int kind, const char16_t* name, const char16_t* source,
                                  VSQLFieldEntry* fields) {
    VSQLCatalogEntry entry{};
    entry.id = id;
    entry.kind = kind;
    entry.name = name;
    entry.sourceName = source;
    entry.fields = fields;
    entry.dependents = nullptr;
    return entry;
}

inline const VSQLCatalogEntry* Entries() {
    static const VSQLCatalogEntry entries[] = {
        [] {
            auto e = MakeEntry(LOGIN, SQL_KIND_TABLE, u"Login", u"Users", loginFields);
            e.dependents = loginDependents;
            return e;
        }(),
        MakeEntry(TIMESHEET, SQL_KIND_TABLE, u"Timesheet", u"TimesheetEntry", timesheetFields),
        MakeEntry(UNIT, SQL_KIND_TABLE, u"Unit", u"Unit", unitFields),
        [] {
            auto e = MakeEntry(RPUSERS, SQL_KIND_PROCVIEW, u"RpUsers", u"Rp_Users", rpUsersFields);
            e.parameters = rpUsersParameters;
            return e;
        }(),
        MakeEntry(REPEAT, SQL_KIND_CONCEPT, u"Repeat", u".", repeatFields),
        MakeEntry(-1, 0, nullptr, nullptr, nullptr),
    };
    return entries;
}

} // namespace TestCatalogue

#include "data/VSQLTable.h"

#include <gtest/gtest.h>

// Runs fn and checks that it throws a base-library exception with the code.
template <typename Fn>
::testing::AssertionResult ThrowsBaseCode(Fn&& fn, int code) {
    try {
        fn();
    } catch (const Vantrel::Exception& e) {
        if (e.GetCode() == code)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "code " << e.GetCode() << ", wanted " << code;
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

namespace TestCatalogue {

// One VSQLTable per test entry, at its catalogue index.
class Tables {
public:
    Tables() {
        for (int i = 0; i < COUNT; ++i)
            m_tables[i].SetDefinition(&Entries()[i]);
    }
    const VSQLTable& operator[](int index) const { return m_tables[index]; }

private:
    VSQLTable m_tables[COUNT];
};

} // namespace TestCatalogue
