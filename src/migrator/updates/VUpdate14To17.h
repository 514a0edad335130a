// The update steps of the 4.1 to 4.9 releases (step rows 15 to 21): each runs its row's script
// for the source's product, an upgrade also the fix-up script of the version it reaches and then
// checks that version; three convert data around their scripts.
#pragma once

#include "migrator/updates/VDataRepairStep.h"

#include <memory>

class VScriptedStep : public VDataRepairStep {
public:
    VScriptedStep(VModuleHandle module, VLogger* log, int row,
                  VMigrationContext* context = nullptr);
    ~VScriptedStep() override;

    void Run() override;
    int GetProgressTotal() override;

protected:
    // The step's own work after "Updating..." has been reported.
    virtual void RunStep() = 0;
    // Progress units beyond the scripts'.
    virtual int ExtraUnits() { return 0; }

    // Runs the row's own script, then, for an upgrade, the fix-up script of its target.
    void RunOwnScript();
    void RunSecondScript();
    // Binds the source to the target's table descriptions and throws unless it detects it.
    void CheckTargetVersion();
    // Renumbers Task and Unit, 100 units per row, where the catalogue describes them.
    void RebuildHierarchies();
    int CountRows(const char16_t* table);

private:
    // The script of the row for the source's product, loaded on first need; null when the
    // product has none (then nothing runs).
    VScriptResourceFile* Script(int row, std::unique_ptr<VScriptResourceFile>& holder);
    int SecondRow() const;

    std::unique_ptr<VScriptResourceFile> m_own;
    std::unique_ptr<VScriptResourceFile> m_second;
};

// Row 15: the 4.1 fix-up.
class VUpdate14To14 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;

protected:
    void RunStep() override;
    int ExtraUnits() override;
};

// Row 16: 4.1 to 4.5.
class VUpdate14To15 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;

protected:
    void RunStep() override;
    int ExtraUnits() override;
};

// Row 17: the 4.5 fix-up.
class VUpdate15To15 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;

protected:
    void RunStep() override;
    int ExtraUnits() override;
};

// Row 18: 4.5 to 4.6.
class VUpdate15To16 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;

protected:
    void RunStep() override;
    int ExtraUnits() override;
};

// Rows 19 and 21: the 4.6 and 4.9 fix-ups; row 20: 4.6 to 4.9.
class VUpdate16To16 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;

protected:
    void RunStep() override { RunOwnScript(); }
};

class VUpdate16To17 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;

protected:
    void RunStep() override;
};

class VUpdate17To17 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;

protected:
    void RunStep() override { RunOwnScript(); }
};

VMigratorBase* CreateUpdate14To14(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate14To15(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate15To15(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate15To16(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate16To16(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate16To17(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate17To17(VModuleHandle module, VLogger* log, int row);
