// The full migrator of the 3.x releases (version rows 4 to 11): checks that the destination is
// a new database, empties its defaults, and copies the source in 94 fixed steps, each table
// after the tables its references point to.
#pragma once

#include "migrator/from3x4x/VOldReleaseMigrator.h"

class VMigratorFrom3x : public VOldReleaseMigrator {
public:
    VMigratorFrom3x(VModuleHandle module, VLogger* log);
    static VMigratorBase* Create(VModuleHandle module, VLogger* log);

    void Run() override;
    int CountRecords() override;

private:
    void RunSpecial(const VCopyStep& step, VStringIntMap& columns) override;
    void AfterStep(int number) override;
    void FillColumns(const VCopyStep& step, VStringIntMap& columns) override;
    // The user hierarchy table's name on one side: its 3.x schemas spell it two ways.
    static const char16_t* HierarchyTable(ISQLDatabase& database);
    void UpdateRoles();
    void UpdateBillableUnits();
};
