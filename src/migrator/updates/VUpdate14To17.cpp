/*
 * Runs the steps from 4.1 to 4.9 as short sequences of inherited operations: the row's script, for
 * an upgrade the second script and the version check, and around them the data conversions.
 * ExtraUnits announces row work beyond the scripts, so a change to the conversions in a RunStep
 * usually needs a matching change there. The create functions at the end build the step for a
 * given row.
 */
#include "migrator/updates/VUpdate14To17.h"

void VUpdate14To14::RunStep() {
    RunOwnScript();
    RebuildHierarchies();
}

int VUpdate14To14::ExtraUnits() {
    return 100 * (CountRows(u"Task") + CountRows(u"Unit"));
}

void VUpdate14To15::RunStep() {
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    RebuildHierarchies();
    ConvertInfoFieldPreferences();
    ConvertUserFilterDates();
}

int VUpdate14To15::ExtraUnits() {
    return m_weight * (CountRows(u"Task") + CountRows(u"Unit") + CountFilterDatePreferences(false));
}

void VUpdate15To15::RunStep() {
    RunOwnScript();
    SplitDuplicateTaskTimesheets();
    ConvertFilterDatePreferences();
}

int VUpdate15To15::ExtraUnits() {
    // The two counts pair with the two conversions in RunStep, scaled by m_weight: at a weight of
    // 10, 3 duplicate entries and 2 filter preferences add 50 units.
    return m_weight * (CountDuplicateTaskTimesheetEntries() + CountFilterDatePreferences(true));
}

void VUpdate15To16::RunStep() {
    // Here the duplicates are split before the row's script, not after it as in the 4.5 fix-up;
    // the filter dates wait until the version check has passed.
    SplitDuplicateTaskTimesheets();
    MakeCurrencySymbolsUnique();
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
    ConvertFilterDatePreferences();
}

int VUpdate15To16::ExtraUnits() {
    return m_weight * (CountDuplicateTaskTimesheetEntries() + CountFilterDatePreferences(true));
}

void VUpdate16To17::RunStep() {
    RunOwnScript();
    RunSecondScript();
    CheckTargetVersion();
}

VMigratorBase* CreateUpdate14To14(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate14To14>(module, log, row);
}
VMigratorBase* CreateUpdate14To15(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate14To15>(module, log, row);
}
VMigratorBase* CreateUpdate15To15(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate15To15>(module, log, row);
}
VMigratorBase* CreateUpdate15To16(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate15To16>(module, log, row);
}
VMigratorBase* CreateUpdate16To16(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate16To16>(module, log, row);
}
VMigratorBase* CreateUpdate16To17(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate16To17>(module, log, row);
}
VMigratorBase* CreateUpdate17To17(VModuleHandle module, VLogger* log, int row) {
    return CreateStep<VUpdate17To17>(module, log, row);
}
