// The update steps of the 4.1 to 4.9 releases (step rows 15 to 21): each runs its row's script
// for the source's product, an upgrade also the fix-up script of the version it reaches and then
// checks that version; three convert data around their scripts.
#pragma once

#include "migrator/updates/VScriptedStep.h"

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
