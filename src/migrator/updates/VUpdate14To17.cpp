#include "migrator/updates/VUpdate14To17.h"

#include "data/ISQLCatalog.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/VMigrationContext.h"
#include "migrator/engine/VMigratorException.h"
#include "migrator/engine/VersionTable.h"
#include "migrator/steps/StepTable.h"
#include "migrator/updates/SourceSql.h"

using Vantrel::String;

VScriptedStep::VScriptedStep(VModuleHandle module, VLogger* log, int row,
                             VMigrationContext* context)
    : VDataRepairStep(module, log, row) {
    if (context)
        SetContext(context);
}

VScriptedStep::~VScriptedStep() = default;

int VScriptedStep::SecondRow() const {
    const VStepRow& row = GetStepTable()[static_cast<size_t>(m_row)];
    return row.from == row.to ? -1 : FindStepRow(row.to, row.to);
}

VScriptResourceFile* VScriptedStep::Script(int row, std::unique_ptr<VScriptResourceFile>& holder) {
    if (holder)
        return holder.get();
    if (row < 0)
        return nullptr;
    const int id = ScriptIdForDBMS(GetStepTable()[static_cast<size_t>(row)].scripts,
                                   m_context->SourceConnection().GetDBMS());
    if (id == 0)
        return nullptr;
    holder = std::make_unique<VScriptResourceFile>(m_module, id);
    return holder.get();
}

void VScriptedStep::RunOwnScript() {
    if (VScriptResourceFile* script = Script(m_row, m_own))
        RunScript(Source(), script->GetPath(), true, false);
}

void VScriptedStep::RunSecondScript() {
    if (VScriptResourceFile* script = Script(SecondRow(), m_second))
        RunScript(Source(), script->GetPath(), true, false);
}

void VScriptedStep::CheckTargetVersion() {
    const int to = GetStepTable()[static_cast<size_t>(m_row)].to;
    m_context->SourceConnection().SetDescriptorSet(GetVersionRow(to).descriptors);
    if (m_context->SourceVersion() != to)
        throw VMigratorException(u"Update was not successful.");
}

void VScriptedStep::RebuildHierarchies() {
    ISQLCatalog* catalog = Source().GetCatalog();
    for (const char16_t* table : {u"Task", u"Unit"})
        if (catalog && catalog->FindTableIfAny(table) >= 0)
            UpdateHierarchy(Source(), table, true, 100, 5);
}

int VScriptedStep::CountRows(const char16_t* table) {
    VSQLRowSet rows;
    SelectRows(Source(), rows, String(u"SELECT COUNT(*) FROM ") + table, {TYPE_INT});
    return rows.GetRowCount() ? rows.GetRow(0).GetFieldAt(0).ValueInt() : 0;
}

void VScriptedStep::Run() {
    Progress(u"Updating...");
    RunStep();
}

int VScriptedStep::GetProgressTotal() {
    int units = 0;
    if (VScriptResourceFile* script = Script(m_row, m_own))
        units += script->GetSize();
    if (VScriptResourceFile* script = Script(SecondRow(), m_second))
        units += script->GetSize();
    return units + ExtraUnits();
}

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
    return m_weight * (CountDuplicateTaskTimesheetEntries() + CountFilterDatePreferences(true));
}

void VUpdate15To16::RunStep() {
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

namespace {

template <typename Step>
VMigratorBase* Create(VModuleHandle module, VLogger* log, int row) {
    return new Step(module, log, row);
}

} // namespace

VMigratorBase* CreateUpdate14To14(VModuleHandle module, VLogger* log, int row) {
    return Create<VUpdate14To14>(module, log, row);
}
VMigratorBase* CreateUpdate14To15(VModuleHandle module, VLogger* log, int row) {
    return Create<VUpdate14To15>(module, log, row);
}
VMigratorBase* CreateUpdate15To15(VModuleHandle module, VLogger* log, int row) {
    return Create<VUpdate15To15>(module, log, row);
}
VMigratorBase* CreateUpdate15To16(VModuleHandle module, VLogger* log, int row) {
    return Create<VUpdate15To16>(module, log, row);
}
VMigratorBase* CreateUpdate16To16(VModuleHandle module, VLogger* log, int row) {
    return Create<VUpdate16To16>(module, log, row);
}
VMigratorBase* CreateUpdate16To17(VModuleHandle module, VLogger* log, int row) {
    return Create<VUpdate16To17>(module, log, row);
}
VMigratorBase* CreateUpdate17To17(VModuleHandle module, VLogger* log, int row) {
    return Create<VUpdate17To17>(module, log, row);
}
