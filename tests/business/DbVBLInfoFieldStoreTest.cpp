// The information fields' store on both products: a definition replaced in one transaction
// that a deleted option still held undoes whole, and a new type that clears the values.
#include "business/BusinessDbFixture.h"
#include "business/configuration/VBLInfoFieldStore.h"

#include <gtest/gtest.h>

using Vantrel::String;

// Replaces the definition of a user information field and checks the two places it touches: the
// SystemPreferences rows that describe the field and the UserInfo column that holds its values.
// DropDown builds a definition in memory, AddUsers supplies rows to hold values, and Preferences
// counts definition rows straight from the table. Replace gives back nothing when it succeeds and
// the label of the option in the way when it refuses.
class DbVBLInfoFieldStore : public BusinessDb {
protected:
    static VBLInfoFieldStore::Definition DropDown(std::initializer_list<const char16_t*> labels) {
        VBLInfoFieldStore::Definition definition;
        definition.label = u"Colour";
        definition.type = u"Drop-down";
        definition.enabled = true;
        for (const char16_t* label : labels)
            definition.options.push_back({String(label), String(label)});
        return definition;
    }
    // The condition is appended to the statement as it stands, so it must be complete SQL with its
    // own quotes.
    long long Preferences(const char16_t* where) {
        return Sql(u"SELECT COUNT(*) FROM SystemPreferences WHERE " + std::u16string(where));
    }
    const VBLInfoFieldStore::Entity& User() { return *VBLInfoFieldStore::FindEntity(u"user"); }
    void AddUsers() {
        // The names bring their own SQL quotes because they are pasted into the statement. The
        // Info columns are left out, so each test sets those it needs.
        for (const char16_t* name : {u"'Ann'", u"'Bo'"})
            Sql(u"INSERT INTO UserInfo (FirstName, LastName, Disabled, Email, ExternalEmail, "
                u"StartDate, EndDate, ExternalId, LanguageId) VALUES (" +
                std::u16string(name) + u", 'Test', 0, '', '', '1899-12-31', '2100-01-01', '', 1)");
    }
    VBLInfoFieldStore::UnitRoots roots;
};

TEST_P(DbVBLInfoFieldStore, ADeletedOptionStillHeldUndoesTheWholeReplacement) {
    ASSERT_FALSE(
        VBLInfoFieldStore::Replace(*db, roots, User(), 1, DropDown({u"Red", u"Navy"}), {}));
    // Options are numbered from 0 in the preference names, so the second label, Navy, is option1.
    EXPECT_EQ(Preferences(u"Name = 'User.info1.option1' AND PreferenceValue = 'Navy'"), 1);
    AddUsers();
    Sql(u"UPDATE UserInfo SET Info1 = 'Navy' WHERE FirstName = 'Bo'");

    VBLInfoFieldStore::Definition without = DropDown({u"Red", u"Navy"});
    // The label changes together with the deletion, so a replacement undone only in part would
    // leave "Shade" behind.
    without.label = u"Shade";
    without.options[1].deleted = true;
    EXPECT_EQ(VBLInfoFieldStore::Replace(*db, roots, User(), 1, without, {}), String(u"Navy"));
    // The former definition stands, label and options, and the value is kept.
    EXPECT_EQ(Preferences(u"Name = 'User.info1' AND PreferenceValue = 'Colour'"), 1);
    EXPECT_EQ(Preferences(u"Name = 'User.info1.option1' AND PreferenceValue = 'Navy'"), 1);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserInfo WHERE Info1 = 'Navy'"), 1);

    // Renamed, the option's value is renamed in the rows that hold it.
    VBLInfoFieldStore::Definition renamed = DropDown({u"Red", u"Blue"});
    // The former label ties the new text to the stored one: rows holding Navy are to hold Blue
    // afterwards.
    renamed.options[1].formerLabel = u"Navy";
    renamed.options[1].updated = true;
    EXPECT_FALSE(VBLInfoFieldStore::Replace(*db, roots, User(), 1, renamed, {}));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserInfo WHERE Info1 = 'Blue'"), 1);
    // Still two option rows, so the rename replaced option1 and added no third.
    EXPECT_EQ(Preferences(u"Name LIKE 'User.info1.option%'"), 2);
}

TEST_P(DbVBLInfoFieldStore, ANewTypeClearsTheValuesOfTheField) {
    ASSERT_FALSE(VBLInfoFieldStore::Replace(*db, roots, User(), 2, DropDown({u"Red"}), {}));
    AddUsers();
    // Info3 is filled as a neighbour: clearing field 2 must leave it alone in both rows.
    Sql(u"UPDATE UserInfo SET Info2 = 'Red', Info3 = 'kept'");
    VBLInfoFieldStore::Definition text;
    text.label = u"Note";
    text.type = u"Text";
    VBLInfoFieldStore::Replacement how;
    // The change of type is told to Replace through this flag, and the old values are expected to
    // become NULL, not empty text.
    how.typeChanged = true;
    EXPECT_FALSE(VBLInfoFieldStore::Replace(*db, roots, User(), 2, text, how));
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserInfo WHERE Info2 IS NOT NULL"), 0);
    EXPECT_EQ(Sql(u"SELECT COUNT(*) FROM UserInfo WHERE Info3 = 'kept'"), 2);
    // A text field has no options, so the single option row of the former drop-down has to go as
    // well.
    EXPECT_EQ(Preferences(u"Name LIKE 'User.info2.option%'"), 0);
    EXPECT_EQ(Preferences(u"Name = 'User.info2.type' AND PreferenceValue = 'Text'"), 1);
}

INSTANTIATE_BUSINESS_DB(DbVBLInfoFieldStore);
