// The full migrator of the 4.x releases (version rows 12 to 17): checks that the destination
// is a new database, empties its defaults where the source has its own, and copies the source
// in 147 fixed steps, each table after the tables its references point to.
#pragma once

#include "migrator/from3x4x/VOldReleaseMigrator.h"

struct VCopyStep;

class VMigratorFrom4x : public VOldReleaseMigrator {
public:
    VMigratorFrom4x(VModuleHandle module, VLogger* log);
    static VMigratorBase* Create(VModuleHandle module, VLogger* log);

    void Run() override;
    int CountRecords() override;

    // Adds the source's action types and actions that the destination lacks.
    void MergeActions();
    // Lays the source's dashboard objects over the destination's, position by position.
    void CopyDashboardObjects();
    // Whether the source holds export status rows: time entries then keep their new keys.
    bool DetermineExportStatus();

    int GetSourceVersion() const { return m_sourceVersion; }

private:
    void RunStep(const VCopyStep& step, VStringIntMap& columns);
    bool Applies(const VCopyStep& step);
    void RunSpecial(int number);
    // Copies the step's table; a table the current schema no longer has is left out, logged.
    void Copy(const VCopyStep& step, VStringIntMap& columns);
    void BeforeStep(int number);
    void AfterStep(int number);
    int CountTable(const char16_t* table);

    int m_sourceVersion = 0;
    int m_destinationVersion = 0;
    bool m_exportStatus = false;
};
