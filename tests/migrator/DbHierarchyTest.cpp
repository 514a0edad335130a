// The renumbering of a tree table's hierarchy levels: roots in the order the database gives
// them, children under their parent's level.
#include "migrator/MigratorDbSupport.h"
#include "migrator/engine/VMigratorBase.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class Renumbering : public VMigratorBase {
public:
    Renumbering() : VMigratorBase(nullptr, nullptr) {}
    void Run() override {}
    int GetProgressTotal() override { return 0; }
};

class DbHierarchy : public testing::TestWithParam<Product> {
protected:
    void SetUp() override {
        SKIP_WITHOUT_SERVER();
        database = std::make_unique<TestDatabase>(
            GetParam(), TestScripts{GetCreateTablesScript(DialectOf(GetParam()))});
        company = std::make_unique<OpenedCompany>(database->ConnectionString());
        // Roots A and B, and C a child of B.
        VSQLRowSet tasks(&company->Db(), u"Task");
        for (int i = 0; i < 3; ++i)
            FillRow(*tasks.AddRow(), *tasks.GetRowDefinition(), i);
        tasks.Insert(1);
        for (int i = 0; i < 3; ++i)
            ids.push_back(std::to_string(tasks.GetRow(i).GetField(u"Id").Value()));
        Sql("UPDATE Task SET ParentId = NULL, RootId = Id WHERE Id IN (" + ids[0] + ", " + ids[1] +
            ")");
        Sql("UPDATE Task SET ParentId = " + ids[1] + ", RootId = " + ids[1] +
            " WHERE Id = " + ids[2]);
    }
    void TearDown() override { company.reset(); }
    void Sql(const std::string& text) {
        database->Kept().Exec(std::u16string(text.begin(), text.end()));
    }
    std::vector<std::string> Levels() {
        return database->Kept().Rows(u"SELECT HierarchyLevel FROM Task ORDER BY Id");
    }

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<OpenedCompany> company;
    std::vector<std::string> ids;
};

TEST_P(DbHierarchy, NumbersRootsAndChildrenWithAndWithoutDigits) {
    Renumbering step;
    step.UpdateHierarchy(company->Db(), u"Task", false, 1, 5);
    EXPECT_EQ(Levels(), (std::vector<std::string>{"00000.", "00001.", "00001.00000."}));
    step.UpdateHierarchy(company->Db(), u"Task", false, 1, 0);
    EXPECT_EQ(Levels(), (std::vector<std::string>{"0.", "1.", "1.0."}));
    // A table without the column is left as it is.
    step.UpdateHierarchy(company->Db(), u"UserInfo", false, 1, 5);
}

INSTANTIATE_LIVE(DbHierarchy);

} // namespace
