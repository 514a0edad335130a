// The update steps of the 4.0 releases (step rows 11 to 14), from the first 4.0 schema to 4.1:
// the dashboard seed and the task hierarchy before the second 4.0 schema, the expense and name
// repairs around the 4.1 scripts, and the role grants of both releases.
#pragma once

#include "migrator/updates/VScriptedStep.h"

#include <initializer_list>

// Rows 11 and 13: the fix-ups of the two 4.0 schemas; -1 units for a product without a script.
class VUpdate12To12 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    int GetProgressTotal() override;

protected:
    void RunStep() override { RunOwnScript(); }
};

class VUpdate13To13 : public VUpdate12To12 {
public:
    using VUpdate12To12::VUpdate12To12;

protected:
    void RunStep() override;
};

// Row 12: the first 4.0 schema to the second.
class VUpdate12To13 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    void GrantRolePermissions40();

protected:
    void RunStep() override;
    int ExtraUnits() override;
};

// Row 14: 4.0 to 4.1.
class VUpdate13To14 : public VScriptedStep {
public:
    VUpdate13To14(VModuleHandle module, VLogger* log, int row,
                  VMigrationContext* context = nullptr);
    // Open expenses become status 3; each user's entries without an expense share a new one.
    void GroupLooseExpenseEntries();
    // SQL Server: drops the default constraints of ExpenseEntry's initial columns.
    void DropExpenseEntryDefaults();
    void GrantRolePermissions41();

protected:
    void RunStep() override;
    int ExtraUnits() override;
};

VMigratorBase* CreateUpdate12To12(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate12To13(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate13To13(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate13To14(VModuleHandle module, VLogger* log, int row);
