// The generic update step: runs its row's script on the source between the migration marks,
// checks the version it reached and, as the last step of a walk, applies the release flag,
// language packs, index statistics and recompilation.
#pragma once

#include "migrator/engine/VMigratorBase.h"
#include "migrator/engine/VScriptResourceFile.h"

#include <memory>

class VUpdateStep : public VMigratorBase {
public:
    VUpdateStep(VModuleHandle module, VLogger* log, int row);
    VUpdateStep(VModuleHandle module, VLogger* log, int row, VMigrationContext* context);
    ~VUpdateStep() override;

    void Run() override;
    int GetProgressTotal() override;

    virtual void PrepareData();
    virtual void MarkMigrationStart();
    virtual void MarkMigrationEnd();
    virtual void BeforeUpdateScript() {}
    virtual void AfterUpdateScript() {}
    virtual void UpdateLanguagePack();
    virtual void UpdateIndexStatistics();
    virtual void RecompileInvalidObjects();
    // Rows of extra conversion work, counted weight units each.
    virtual int GetExtraWork() { return 0; }
    virtual void SetReleaseFlag();

    // Loads the row's script for the source's product once.
    void LoadStepScript();
    int GetStepRow() const { return m_row; }

protected:
    ISQLDatabase& Source();
    bool IsUpgrade() const;

    int m_row;
    std::unique_ptr<VScriptResourceFile> m_script;
    int m_weight = 100;
};

// Row 24: the hierarchy levels are renumbered after the script.
class VUpdate18To19 : public VUpdateStep {
public:
    using VUpdateStep::VUpdateStep;
    void AfterUpdateScript() override;
};

VMigratorBase* CreateUpdateStep(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate18To19(VModuleHandle module, VLogger* log, int row);
