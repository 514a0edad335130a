// The load, save and delete convention of business objects, on a real table of the schema.
#include "business/BusinessDbFixture.h"
#include "business/base/VBLObject.h"
#include "business/base/VBLObjectException.h"
#include "business/base/VBLTransaction.h"
#include "data/sources/VDSException.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts a small business object over the Role table and compares what it reports about itself with
// what the database holds. Reading a field loads a stored row on first use; Save writes the
// object's own row and then lets SaveParts add to the same transaction. Refusals are provoked with
// a unique index or with UserRole rows stored beforehand, to show that rows and object state go
// back together. RunBusinessAction widens the transaction to several objects, so a late refusal
// also undoes the saves before it.
const VBLObjectDescription roleDescription{u"VBLTestRole", u"Role", u"Cannot delete a null Role.",
                                           true};

// A role as a business object would keep it. With a member user, its save also writes that
// user's assignment to the role: a second write in the same transaction.
class VBLTestRole : public VBLObject {
public:
    explicit VBLTestRole(ISQLDatabase* database) : VBLObject(roleDescription, database) {}
    VBLTestRole(ISQLDatabase* database, const VSQLDatum& id)
        : VBLObject(roleDescription, database, id) {}

    std::u16string GetName() { return std::u16string(Field(u"Name").ValueString().GetView()); }
    void SetName(const char16_t* name) { SetField(u"Name", VSQLChar::VSQLCharFromValue(name)); }
    std::u16string GetDescriptionText() {
        return std::u16string(Field(u"Description").ValueString().GetView());
    }
    void SetMember(uint32_t userId) { m_member = userId; }

protected:
    // Runs when the row of a new object is prepared, which a Save without any change also brings
    // about. The value set here reaches the table with the first insert, as the "(none)" read back
    // in the first test shows.
    void SetDefaults(Row& row) override {
        VBLObject::SetDefaults(row);
        row.GetField(u"Description").SetValue(u"(none)");
    }
    // Relies on the object's own row being written first: GetId() must already give the key, also
    // for a new role. An exception from Insert leaves through Save and takes the role's row back
    // with it.
    void SaveParts() override {
        if (!m_member)
            return;
        VSQLRowSet members(GetDatabase(), u"UserRole");
        Row& row = *members.AddRow();
        row.GetField(u"UserId").SetValue(m_member);
        row.GetField(u"RoleId") = GetId();
        members.Insert();
    }

private:
    // 0 stands for no member. The value stays set after a save, so a test clears it with
    // SetMember(0) before saving without one.
    uint32_t m_member = 0;
};

std::u16string Message(const VException& e) {
    return std::u16string(e.GetMessage().GetView());
}

// The state a failed save must leave unchanged.
struct State {
    // The key itself is not part of the state, so a test on a stored object has to compare its Id
    // separately.
    bool null;
    bool loaded;
    bool dirty;
    bool operator==(const State&) const = default;
};
State StateOf(const VBLObject& object) {
    return {object.IsNull(), object.IsLoaded(), object.IsDirty()};
}

} // namespace

class DbVBLObject : public BusinessDb {
protected:
    int Roles() { return CountRows(u"Role"); }
    std::u16string StoredName(uint32_t id) {
        VSQLRowSet rows(proxies[1].get(), u"Role");
        rows.Select(WhereEqual(u"Id", VSQLSequence::VSQLSequenceFromValue(id)));
        return rows.GetRowCount()
                   ? std::u16string(rows.GetRow(0).GetField(u"Name").ValueString().GetView())
                   : u"<none>";
    }
};

TEST_P(DbVBLObject, SavesLoadsUpdatesAndDeletes) {
    VBLTestRole role(db);
    EXPECT_TRUE(role.IsNull());
    role.SetName(u"Clerk");
    role.Save();
    ASSERT_FALSE(role.IsNull()) << "the new key is read back";
    EXPECT_FALSE(role.IsDirty());
    const uint32_t id = role.GetId().Value();
    EXPECT_EQ(u"Clerk", StoredName(id));

    // A second new object gets its own key.
    VBLTestRole other(db);
    other.SetName(u"Guest");
    other.Save();
    EXPECT_NE(id, other.GetId().Value());

    VBLTestRole stored(db, VSQLSequence::VSQLSequenceFromValue(id));
    EXPECT_FALSE(stored.IsLoaded()) << "loads on first use";
    EXPECT_EQ(u"Clerk", stored.GetName());
    EXPECT_EQ(u"(none)", stored.GetDescriptionText());
    stored.SetName(u"Senior clerk");
    stored.Save();
    EXPECT_EQ(u"Senior clerk", StoredName(id));
    EXPECT_EQ(2, Roles());

    stored.Delete();
    EXPECT_TRUE(stored.IsNull());
    EXPECT_EQ(u"Senior clerk", stored.GetName()) << "delete keeps the values";
    EXPECT_EQ(u"<none>", StoredName(id));
    EXPECT_EQ(1, Roles());
    try {
        // The first delete took the key away, so this one is refused as a null object. The message
        // is put together from the class name, the operation and the delete text in
        // roleDescription.
        stored.Delete();
        FAIL() << "a null object cannot be deleted";
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(602, e.GetCode());
        EXPECT_EQ(u"VBLTestRole::Delete - Cannot delete a null Role.", Message(e));
    }
}

TEST_P(DbVBLObject, UnchangedObjectsWriteNothing) {
    VBLTestRole untouched(db);
    untouched.Save();
    EXPECT_TRUE(untouched.IsLoaded()) << "the save prepared the new row";
    EXPECT_TRUE(untouched.IsNull());
    EXPECT_EQ(0, Roles());

    VBLTestRole role(db);
    role.SetName(u"Clerk");
    role.Save();
    const uint32_t id = role.GetId().Value();
    VBLTestRole stored(db, role.GetId());
    // Loaded now, the object holds 'Clerk' while the row is changed below. A save that sent its
    // values anyway would put 'Clerk' back.
    stored.Load();
    Sql(u"UPDATE Role SET Name = 'Changed elsewhere' WHERE Id = " +
        std::u16string(Vantrel::String(id, 10).GetView()));
    stored.Save();
    EXPECT_EQ(u"Changed elsewhere", StoredName(id)) << "a clean save sends nothing";
}

TEST_P(DbVBLObject, LoadingAGoneRowIsRecordDoesNotExist) {
    VBLTestRole role(db);
    role.SetName(u"Clerk");
    role.Save();
    // Made while the row still exists and not loaded, so the missing row comes to light at the
    // first read and not here.
    VBLTestRole stored(db, role.GetId());
    role.Delete();
    try {
        stored.GetName();
        FAIL() << "the row is gone";
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(600, e.GetCode());
        EXPECT_EQ(u"VBLTestRole::Load - Record does not exist.", Message(e));
    }
    EXPECT_FALSE(stored.IsLoaded());
}

TEST_P(DbVBLObject, TakenKeyIsRecordAlreadyExistsAndLeavesTheObjectNew) {
    // The refusal comes from the database, so the test needs an index that makes a second 'Clerk'
    // fail on insert and on update.
    Sql(u"CREATE UNIQUE INDEX RoleName ON Role (Name)");
    VBLTestRole first(db);
    first.SetName(u"Clerk");
    first.Save();

    VBLTestRole second(db);
    second.SetName(u"Clerk");
    const State before = StateOf(second);
    try {
        second.Save();
        FAIL() << "the name is taken";
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(601, e.GetCode());
        EXPECT_EQ(u"VBLTestRole::Save - Record already exists.", Message(e));
    }
    EXPECT_EQ(before, StateOf(second));
    EXPECT_EQ(1, Roles());

    // Corrected, the same object saves as a new row.
    second.SetName(u"Guest");
    second.Save();
    EXPECT_EQ(2, Roles());
    EXPECT_NE(first.GetId().Value(), second.GetId().Value());

    // An update that takes the key is refused the same way and changes nothing.
    second.SetName(u"Clerk");
    EXPECT_THROW(second.Save(), VBLObjectSoftException);
    // Still dirty, so the refused name is not taken for a saved one and a later Save would send it
    // again.
    EXPECT_TRUE(second.IsDirty());
    EXPECT_EQ(u"Guest", StoredName(second.GetId().Value()));
}

TEST_P(DbVBLObject, ObjectsWithoutUniqueKeysPassTheDatabaseErrorOn) {
    // The false at the end is the difference that counts: with true, as in roleDescription, a
    // taken key becomes code 601, with false the data layer's own exception reaches the caller.
    static const VBLObjectDescription plain{u"VBLPlainRole", u"Role", u"", false};
    class PlainRole : public VBLObject {
    public:
        explicit PlainRole(ISQLDatabase* database) : VBLObject(plain, database) {}
        void SetName(const char16_t* name) { SetField(u"Name", VSQLChar::VSQLCharFromValue(name)); }
    };
    Sql(u"CREATE UNIQUE INDEX RoleName ON Role (Name)");
    PlainRole first(db), second(db);
    first.SetName(u"Clerk");
    first.Save();
    second.SetName(u"Clerk");
    EXPECT_THROW(second.Save(), Vantrel::Database::VDSSoftException);
    EXPECT_TRUE(second.IsNull());
}

TEST_P(DbVBLObject, FailedSecondWriteLeavesNothingAndTheObjectAsItWas) {
    // User 7 already has roles 1 and 2, so the member row is refused whichever key the role gets.
    // The first save is rolled back, and the next one may receive 1 again or 2, depending on
    // whether the database reuses the key.
    Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 1)");
    Sql(u"INSERT INTO UserRole (UserId, RoleId) VALUES (7, 2)");

    // A new object: its row is inserted (key 1), then its member row is refused.
    VBLTestRole role(db);
    role.SetName(u"Clerk");
    role.SetMember(7);
    const State before = StateOf(role);
    EXPECT_THROW(role.Save(), Vantrel::Database::VDSSoftException);
    EXPECT_EQ(before, StateOf(role)) << "no rolled-back key is kept";
    EXPECT_EQ(0, Roles());

    // Without the member it saves as a new row.
    role.SetMember(0);
    role.Save();
    ASSERT_EQ(1, Roles());
    const uint32_t id = role.GetId().Value();

    // A stored object: the update is rolled back with the refused member row.
    role.SetName(u"Senior clerk");
    role.SetMember(7);
    // Taken after the setters, so the state to return to is a loaded object with a key and unsaved
    // changes.
    const State stored = StateOf(role);
    EXPECT_THROW(role.Save(), Vantrel::Database::VDSSoftException);
    EXPECT_EQ(stored, StateOf(role));
    EXPECT_EQ(id, role.GetId().Value());
    EXPECT_EQ(u"Clerk", StoredName(id));
}

TEST_P(DbVBLObject, OneActionOfSeveralObjectsIsAllOrNothing) {
    Sql(u"CREATE UNIQUE INDEX RoleName ON Role (Name)");
    VBLTestRole first(db), second(db);
    first.SetName(u"Clerk");
    second.SetName(u"Clerk");
    try {
        // Both saves join the action's transaction. Inside it the first role already has its key;
        // the exception of the second save then leaves the lambda, and the action undoes both
        // before passing it on.
        RunBusinessAction(db, [&] {
            first.Save();
            EXPECT_FALSE(first.IsNull());
            second.Save();
        });
        FAIL() << "the second save is refused";
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(601, e.GetCode());
    }
    EXPECT_EQ(0, Roles());
    EXPECT_TRUE(first.IsNull()) << "the first object's key was rolled back with its row";
    EXPECT_TRUE(first.IsDirty());

    second.SetName(u"Guest");
    const int saved = RunBusinessAction(db, [&] {
        // The first role is new and dirty again after the rollback, so this save inserts it a
        // second time. Had it kept the lost key, no row would be added and the count below would
        // be 1.
        first.Save();
        second.Save();
        return 2;
    });
    EXPECT_EQ(2, saved);
    EXPECT_EQ(2, Roles());

    // An object made and destroyed inside a failing action is simply forgotten.
    EXPECT_THROW(RunBusinessAction(db,
                                   [&] {
                                       // Leaving the lambda by the exception destroys this object
                                       // before the action can roll back, so the rollback must not
                                       // reach for it any more.
                                       VBLTestRole temporary(db);
                                       temporary.SetName(u"Temporary");
                                       temporary.Save();
                                       first.Delete();
                                       throw VBLObjectSoftException(611, u"stop");
                                   }),
                 VBLObjectSoftException);
    EXPECT_FALSE(first.IsNull()) << "the failed delete gave the object its key back";
    // Two rows again: the insert of 'Temporary' and the delete of the first role are both undone.
    EXPECT_EQ(2, Roles());
}

INSTANTIATE_BUSINESS_DB(DbVBLObject);
