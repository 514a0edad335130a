#include "migrator/updates/VScriptedStep.h"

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

void VScriptedStep::RunOwnScript(bool report) {
    if (VScriptResourceFile* script = Script(m_row, m_own))
        RunScript(Source(), script->GetPath(), report, false);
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
