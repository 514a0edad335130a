// The base of the update steps with classes of their own: each runs its row's script for the
// source's product (none when the product has no script of the row), an upgrade also the fix-up
// script of the version it reaches, and checks that version before converting data.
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
    void RunOwnScript(bool report = true);
    void RunSecondScript();
    // Binds the source to the target's table descriptions and throws unless it detects it.
    void CheckTargetVersion();
    // Renumbers Task and Unit, 100 units per row, where the catalogue describes them.
    void RebuildHierarchies();
    int CountRows(const char16_t* table);

    // The loaded scripts of the source's product, or null.
    VScriptResourceFile* OwnScript() { return Script(m_row, m_own); }
    VScriptResourceFile* SecondScript() { return Script(SecondRow(), m_second); }

private:
    // The script of the row for the source's product, loaded on first need; null when the
    // product has none (then nothing runs).
    VScriptResourceFile* Script(int row, std::unique_ptr<VScriptResourceFile>& holder);
    int SecondRow() const;

    std::unique_ptr<VScriptResourceFile> m_own;
    std::unique_ptr<VScriptResourceFile> m_second;
};

// The factory of a step-table row whose class is Step.
template <typename Step>
VMigratorBase* CreateStep(VModuleHandle module, VLogger* log, int row) {
    return new Step(module, log, row);
}
