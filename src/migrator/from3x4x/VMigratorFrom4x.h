// The full migrator of the 4.x releases (version rows 12 to 17): checks that the destination
// is a new database, empties its defaults where the source has its own, and copies the source
// in 147 fixed steps, each table after the tables its references point to.
#pragma once

#include "migrator/from3x4x/VOldReleaseMigrator.h"

class VMigratorFrom4x : public VOldReleaseMigrator {
public:
    VMigratorFrom4x(VModuleHandle module, VLogger* log);
    static VMigratorBase* Create(VModuleHandle module, VLogger* log);

    void Run() override;
    int CountRecords() override;

    // Adds the source's action types and actions that the destination lacks.
    void MergeActions();
    void MergeActionsByName();
    // Lays the source's dashboard objects over the destination's, position by position.
    void CopyDashboardObjects();
    // Whether the source holds export status rows: time entries then keep their new keys.
    bool DetermineExportStatus();

private:
    void RunSpecial(const VCopyStep& step, VStringIntMap& columns) override;
    void BeforeStep(int number) override;
    void AfterStep(int number) override;
};
