// Units: defaults, validation, the two trees, and the disabled state passed down the tree.
#include "business/BusinessDbFixture.h"
#include "business/RefusalCheck.h"
#include "business/VBLUnit.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

VSQLDatum Ref(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id, SQL_NULLABLE);
}

std::u16string Text(const Vantrel::String& text) {
    return std::u16string(text.GetView());
}

std::u16string Number(uint32_t id) {
    const std::string text = std::to_string(id);
    return std::u16string(text.begin(), text.end());
}

} // namespace

class DbVBLUnit : public BusinessDb {
protected:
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

INSTANTIATE_BUSINESS_DB(DbVBLUnit);
