// The update steps of the 3.x releases (step rows 0 to 9), from 3.1 to 3.3, with the
// conversions their releases need after the scripts: hierarchy levels and the copy of a
// permission (3.2), billable units (3.2b), the user hierarchy, role grants and rebuilt
// preference tables (3.2c), role grants (3.3b) and naming preferences (3.3).
#pragma once

#include "migrator/updates/VScriptedStep.h"

// Row 0: 3.1 to 3.2.
class VUpdate6To7 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    // Every role holding action 6 also holds action 26.
    void CopyAction6To26();

protected:
    void RunStep() override;
    int ExtraUnits() override;
};

// Rows 1, 3 and 5: the fix-ups of 3.2, 3.2b and 3.2c count one unit whatever their script.
class VUpdate7To7 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    int GetProgressTotal() override { return 1; }

protected:
    void RunStep() override;
};

class VUpdate8To8 : public VUpdate7To7 {
public:
    using VUpdate7To7::VUpdate7To7;
};

class VUpdate9To9 : public VUpdate7To7 {
public:
    using VUpdate7To7::VUpdate7To7;
};

// Row 2: 3.2 to 3.2b.
class VUpdate7To8 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    // Every unit under a billable root becomes billable.
    void MakeUnitsUnderBillableRootsBillable();

protected:
    void RunStep() override;
};

// Row 4: 3.2b to 3.2c.
class VUpdate8To9 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    // Actions 26 and 27 to the administrators, 28 to 31 to them and the project leaders.
    void GrantNewActions();
    // The supervisor links of the old UserHiearchy table become unbounded UserHierarchy rows.
    void CopyUserHierarchy();
    // Rebuilds UserPreferences, UserSettings or SystemPreferences with their new keys and
    // types, carrying the rows over through a temporary table.
    void RebuildPreferenceTable(int table);
    // The users of the logins "admin" and "root" see tasks by their full path in expenses.
    void AddAdministratorPreferences();
    int GetProgressTotal() override;

protected:
    void RunStep() override;
};

// Row 6: 3.2c to 3.3b.
class VUpdate9To10 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    int GetProgressTotal() override;
    // Actions 32 to 76 to the administrator role, in one insert.
    void GrantAdministratorActions();

protected:
    void RunStep() override;
};

// Rows 7 and 9: the fix-ups of 3.3b and 3.3; -1 units for a product without a script.
class VUpdate10To10 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    int GetProgressTotal() override;

protected:
    void RunStep() override { RunOwnScript(); }
};

class VUpdate11To11 : public VUpdate10To10 {
public:
    using VUpdate10To10::VUpdate10To10;
};

// Row 8: 3.3b to 3.3.
class VUpdate10To11 : public VScriptedStep {
public:
    using VScriptedStep::VScriptedStep;
    int GetProgressTotal() override;
    // The project and task naming preferences, where missing.
    void AddNamingPreferences();

protected:
    void RunStep() override;
};

VMigratorBase* CreateUpdate6To7(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate7To7(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate7To8(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate8To8(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate8To9(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate9To9(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate9To10(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate10To10(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate10To11(VModuleHandle module, VLogger* log, int row);
VMigratorBase* CreateUpdate11To11(VModuleHandle module, VLogger* log, int row);
