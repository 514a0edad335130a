// Units: defaults, validation, the two trees, the disabled state passed down the tree, and
// each unit's configuration with its billing and cost rates.
#include "business/CurrencyDbFixture.h"
#include "business/RefusalCheck.h"
#include "business/money/VBLRateBase.h"
#include "business/organisation/VBLUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::u16string Number(uint32_t id) {
    const std::string text = std::to_string(id);
    return std::u16string(text.begin(), text.end());
}

} // namespace

class DbVBLUnit : public CurrencyDb {
protected:
    // The trees are built from an empty unit table, without the roots a new company database
    // has; the rates are in the dollar.
    void SetUp() override {
        CurrencyDb::SetUp();
        if (!company)
            return;
        Sql(u"DELETE FROM TimesheetUnitConfig");
        Sql(u"DELETE FROM Unit");
        dollar = std::make_unique<VBLCurrency>(AddCurrency(u"Dollar", u"USD", {{MinDate(), 1.0}}));
        SetSystemInformation(dollar->GetId(), u"USD");
    }
    static VSQLDatum MinDate() { return VSQLDatum::MinDate(); }
    // A validated unit under the parent (0: a top unit), with its own disabled setting.
    uint32_t AddUnit(const char16_t* name, uint32_t parent = 0, bool disabled = false) {
        VBLUnit unit(db);
        unit.SetName(name);
        if (parent) {
            VBLUnit above(db, Ref(parent));
            unit.SetParent(above);
        }
        unit.SetDisabledSetting(disabled);
        unit.Validate();
        return unit.GetId().Value();
    }
    // DisabledSetting and Disabled as stored, as "setting/effective".
    std::string Disabled(uint32_t id) {
        VSQLRowSet rows(proxies[1].get(), u"Unit");
        rows.Select(WhereEqual(u"Id", Ref(id)));
        const Row& row = rows.GetRow(0);
        return std::to_string(row.GetField(u"DisabledSetting").ValueBit()) + "/" +
               std::to_string(row.GetField(u"Disabled").ValueBit());
    }
    void SetSetting(uint32_t id, bool disabled) {
        VBLUnit unit(db, Ref(id));
        unit.SetDisabledSetting(disabled);
        unit.Validate();
    }
};

// The entries of a rate history as "amount@date" texts.
std::vector<std::string> Entries(const VBLRateHistory& history) {
    std::vector<std::string> out;
    for (unsigned int i = 0; i < history.GetCount(); ++i) {
        const VBLRateEntry& entry = history.ElementAt(i);
        const sql_date date = entry.GetEffectiveDate().ValueDate();
        out.push_back(
            std::to_string(static_cast<int>(entry.GetRate().GetAmount().ValueNumeric().Value())) +
            "@" + std::to_string(date.year) + "-" + std::to_string(date.month) + "-" +
            std::to_string(date.day));
    }
    return out;
}

TEST_P(DbVBLUnit, NewUnitGetsDefaultsAndNeedsAName) {
    VBLUnit unit(db);
    EXPECT_TRUE(unit.IsDepartment()) << "a new unit counts as both kinds";
    EXPECT_TRUE(unit.IsClient());
    ExpectRefused([&] { unit.Validate(); }, 622, u"VBLUnit::Validate - Name is not defined.");
    EXPECT_TRUE(unit.IsNull());

    unit.SetName(u"Research");
    unit.SetCode(u"R&D");
    unit.Validate();
    ASSERT_FALSE(unit.IsNull());
    VBLUnit stored(db, unit.GetId());
    EXPECT_EQ(u"Research", Text(stored.GetName()));
    EXPECT_EQ(u"R&D", Text(stored.GetCode()));
    EXPECT_EQ(u"", Text(stored.GetComments()));
    EXPECT_TRUE(stored.GetUnitHeadId().IsNull());
    EXPECT_TRUE(stored.GetUnitAssignmentAllowed());
    EXPECT_FALSE(stored.GetBillable());
    EXPECT_FALSE(stored.GetDisabledSetting());
    EXPECT_FALSE(stored.GetDisabled());
    EXPECT_EQ(u"00000.", Text(stored.GetHierarchyLevel()));
    EXPECT_EQ(unit.GetId().Value(), stored.GetRootId().Value());
    EXPECT_TRUE(stored.GetParent().IsNull());
    EXPECT_EQ(unit.GetId().Value(), stored.GetRoot().GetId().Value());

    // An existing unit that lost its name is refused even before anything was read.
    Sql(u"UPDATE Unit SET Name = '' WHERE Id = " + Number(unit.GetId().Value()));
    VBLUnit emptied(db, unit.GetId());
    ExpectRefused([&] { emptied.Validate(); }, 622, u"VBLUnit::Validate - Name is not defined.");
}

TEST_P(DbVBLUnit, TheRootTellsTheTree) {
    const uint32_t departments = AddUnit(u"Departments");
    VBLUnit clients(db);
    clients.SetName(u"Clients");
    clients.Validate();
    Sql(u"UPDATE Unit SET UnitAssignmentAllowed = 0, Billable = 1 WHERE Id = " +
        Number(clients.GetId().Value()));
    const uint32_t sales = AddUnit(u"Sales", departments);
    const uint32_t customer = AddUnit(u"Customer", clients.GetId().Value());

    VBLUnit department(db, Ref(sales));
    EXPECT_TRUE(department.IsDepartment());
    EXPECT_FALSE(department.IsClient());
    EXPECT_EQ(departments, department.GetParent().GetId().Value());
    VBLUnit client(db, Ref(customer));
    EXPECT_FALSE(client.IsDepartment());
    EXPECT_TRUE(client.IsClient());
    EXPECT_EQ(clients.GetId().Value(), client.GetRoot().GetId().Value());
}

TEST_P(DbVBLUnit, DisabledStatePassesDownTheTree) {
    const uint32_t top = AddUnit(u"Top");
    const uint32_t child = AddUnit(u"Child", top);
    const uint32_t grandchild = AddUnit(u"Grandchild", child);
    const uint32_t ownSetting = AddUnit(u"Own setting", top, true);
    const uint32_t belowOwn = AddUnit(u"Below own", ownSetting);
    EXPECT_EQ("1/1", Disabled(ownSetting));
    EXPECT_EQ("0/1", Disabled(belowOwn)) << "a new unit under a disabled one is disabled";

    // Disabling the top disables everything below, whatever their own setting.
    SetSetting(top, true);
    for (uint32_t id : {child, grandchild, belowOwn})
        EXPECT_EQ("0/1", Disabled(id)) << id;
    EXPECT_EQ("1/1", Disabled(ownSetting));

    // Enabling a unit whose parent is disabled leaves it disabled.
    VBLUnit unit(db, Ref(ownSetting));
    unit.SetDisabledSetting(false);
    EXPECT_TRUE(unit.GetDisabled());
    unit.Validate();
    EXPECT_EQ("0/1", Disabled(ownSetting));
    SetSetting(ownSetting, true);

    // Re-enabling the top recomputes every unit from its own setting and its parent.
    SetSetting(top, false);
    EXPECT_EQ("0/0", Disabled(top));
    EXPECT_EQ("0/0", Disabled(child));
    EXPECT_EQ("0/0", Disabled(grandchild));
    EXPECT_EQ("1/1", Disabled(ownSetting));
    EXPECT_EQ("0/1", Disabled(belowOwn));

    // A unit moved under a disabled one follows it, with the units below it.
    VBLUnit moved(db, Ref(child));
    VBLUnit disabledParent(db, Ref(ownSetting));
    moved.SetParent(disabledParent);
    moved.Validate();
    EXPECT_EQ("0/1", Disabled(child));
    EXPECT_EQ("0/1", Disabled(grandchild));

    // The setting it already has changes nothing.
    VBLUnit same(db, Ref(top));
    same.SetDisabledSetting(false);
    EXPECT_FALSE(same.IsDirty());
}

TEST_P(DbVBLUnit, RefusedUnitBelowUndoesTheWholeSave) {
    const uint32_t top = AddUnit(u"Top");
    const uint32_t child = AddUnit(u"Child", top);
    const uint32_t grandchild = AddUnit(u"Grandchild", child);
    const uint32_t nameless = AddUnit(u"Nameless", child);
    Sql(u"UPDATE Unit SET Name = '' WHERE Id = " + Number(nameless));

    // A save alone (not only Validate) passes the state down in its own transaction.
    VBLUnit unit(db, Ref(top));
    unit.SetDisabledSetting(true);
    ExpectRefused([&] { unit.Save(); }, 622, u"VBLUnit::Validate - Name is not defined.");
    for (uint32_t id : {top, child, grandchild, nameless})
        EXPECT_EQ("0/0", Disabled(id)) << id;
    EXPECT_TRUE(unit.IsDirty()) << "the unit keeps its change";
    EXPECT_TRUE(unit.GetDisabled());

    // Named again, the same object saves the change down the tree.
    Sql(u"UPDATE Unit SET Name = 'Named' WHERE Id = " + Number(nameless));
    unit.Save();
    for (uint32_t id : {child, grandchild, nameless})
        EXPECT_EQ("0/1", Disabled(id)) << id;
}

TEST_P(DbVBLUnit, NewUnitGetsItsConfigurationAndRates) {
    VBLUnit unit(db);
    unit.SetName(u"Research");
    EXPECT_EQ((std::vector<std::string>{"0@1899-12-31"}), Entries(unit.GetHistoricalRateSet()))
        << "0 in the base currency from the minimum date";
    unit.Validate();

    // The configuration row links the unit to a billing rate and a cost rate of that form.
    VBLUnit stored(db, unit.GetId());
    const VSQLDatum taskRateId = stored.GetTaskRateId();
    const VSQLDatum costRateId = stored.GetCostRateId();
    ASSERT_FALSE(taskRateId.IsNull());
    ASSERT_FALSE(costRateId.IsNull());
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TimesheetUnitConfig WHERE UnitId = " +
                     Number(unit.GetId().Value())));
    VBLTaskRate taskRate(db, taskRateId);
    VBLCostRate costRate(db, costRateId);
    EXPECT_EQ((std::vector<std::string>{"0@1899-12-31"}), Entries(taskRate.GetHistoricalRateSet()));
    EXPECT_EQ((std::vector<std::string>{"0@1899-12-31"}), Entries(costRate.GetHistoricalRateSet()));
    EXPECT_EQ(dollar->GetId().Value(),
              Sql(u"SELECT CurrencyId FROM TaskRateEntry WHERE TaskRateId = " +
                  Number(taskRateId.Value())));

    // A changed history goes into the unit's task rate; nothing else is made.
    const long long taskRates = Sql(u"SELECT COUNT(*) FROM TaskRate");
    VBLRateHistory history(db);
    history.AddHistoricalObject(VBLRateEntry(VBLMoney(db, M(50)), MinDate()));
    history.AddHistoricalObject(VBLRateEntry(VBLMoney(db, M(60)), D(2026, 1, 1)));
    stored.SetHistoricalRateSet(history);
    stored.Validate();
    EXPECT_EQ(taskRates, Sql(u"SELECT COUNT(*) FROM TaskRate"));
    EXPECT_EQ((std::vector<std::string>{"50@1899-12-31", "60@2026-1-1"}),
              Entries(VBLUnit(db, unit.GetId()).GetHistoricalRateSet()));

    // An empty history is refused and the unit keeps its own.
    ExpectRefused([&] { stored.SetHistoricalRateSet(VBLRateHistory(db)); }, 611,
                  u"VBLUnit::SetHistoricalRateSet - Set is empty.");
    EXPECT_EQ(2u, stored.GetHistoricalRateSet().GetCount());

    // A copy carries the loaded configuration and history.
    VBLUnit copy(stored);
    EXPECT_EQ(taskRateId.Value(), copy.GetTaskRateId().Value());
    EXPECT_EQ(2u, copy.GetHistoricalRateSet().GetCount());

    // A stored unit without its configuration row cannot be validated.
    Sql(u"DELETE FROM TimesheetUnitConfig WHERE UnitId = " + Number(unit.GetId().Value()));
    VBLUnit bare(db, unit.GetId());
    ExpectRefused([&] { bare.GetHistoricalRateSet(); }, 600,
                  u"VBLUnit::LoadTimesheetUnitConfig - Record does not exist.");
    VBLUnit renamed(db, unit.GetId());
    renamed.SetName(u"Renamed");
    ExpectRefused([&] { renamed.Validate(); }, 600,
                  u"VBLUnit::LoadTimesheetUnitConfig - Record does not exist.");
    EXPECT_EQ(u"Research", Text(VBLUnit(db, unit.GetId()).GetName()));
}

TEST_P(DbVBLUnit, FailedFirstValidateLeavesNothing) {
    const uint32_t first = AddUnit(u"First");
    const auto count = [&](const char16_t* table) {
        return Sql(u"SELECT COUNT(*) FROM " + std::u16string(table));
    };
    const long long units = count(u"Unit"), taskRates = count(u"TaskRate"),
                    costRates = count(u"CostRate"), entries = count(u"TaskRateEntry");

    // The next unit's configuration row is taken already: the refused row undoes the unit and
    // its new rates, and the unit stays new.
    Sql(u"INSERT INTO TimesheetUnitConfig (UnitId, TaskRateId, CostRateId) VALUES (" +
        Number(first + 1) + u", 0, 0)");
    VBLUnit unit(db);
    unit.SetName(u"Second");
    ExpectRefused([&] { unit.Validate(); }, 601,
                  u"VBLUnit::SaveTimesheetUnitConfig - Record already exists.");
    EXPECT_TRUE(unit.IsNull());
    EXPECT_EQ(units, count(u"Unit"));
    EXPECT_EQ(taskRates, count(u"TaskRate"));
    EXPECT_EQ(costRates, count(u"CostRate"));
    EXPECT_EQ(entries, count(u"TaskRateEntry"));

    // Once the row is gone the same object is saved whole.
    Sql(u"DELETE FROM TimesheetUnitConfig WHERE TaskRateId = 0");
    unit.Validate();
    ASSERT_FALSE(unit.IsNull());
    EXPECT_EQ(units + 1, count(u"Unit"));
    EXPECT_EQ(entries + 1, count(u"TaskRateEntry"));
    EXPECT_EQ((std::vector<std::string>{"0@1899-12-31"}),
              Entries(VBLUnit(db, unit.GetId()).GetHistoricalRateSet()));
}

INSTANTIATE_BUSINESS_DB(DbVBLUnit);
