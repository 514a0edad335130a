/*
 * Builds one report's field list and table names from its settings and database rows. The
 * constructor works in a fixed order: it checks the report and its owner, adds the group fields,
 * then the listed fields, and finally marks key fields and looks up the tables. The group fields
 * therefore stand at the front of m_fields, with m_groupFieldCount as their number, and listed
 * fields can be checked against them. A refused report or a missing table row raises an exception,
 * so no half-built definition reaches a caller.
 */
#include "reporting/VReportDefinition.h"

#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLRowSet.h"
#include "reporting/VReportContext.h"
#include "reporting/VReportSettings.h"

#include <algorithm>

using Vantrel::String;

namespace {

bool IsTotalledConsolidation(int consolidate) {
    return consolidate != 0 && consolidate != 4 && consolidate != 45;
}

// Both codes must qualify: attribute 5 with consolidate 7 makes a key field, attribute 5 with
// consolidate 4 does not.
bool IsKeyField(const VReportField& field) {
    const int a = field.attribute;
    const int c = field.consolidate;
    return (a == 0 || a == 1 || a == 2 || a == 5 || a == 6) &&
           (c == 0 || c == 2 || c == 7 || c == 8);
}

// Each property is stored under its own prefix plus the field name, as in "FieldHeading.taskname".
// The key mark is left to the constructor, which sets it once the list is complete.
VReportField ReadField(const VReportSettings& settings, const String& name) {
    VReportField field;
    field.name = name;
    field.heading = settings.Get(String(u"FieldHeading.") + name);
    field.userFormula = settings.Get(String(u"FieldUserFormula.") + name);
    field.format = settings.GetInt(String(u"FieldFormat.") + name);
    field.attribute = settings.GetInt(String(u"FieldAttr.") + name);
    field.consolidate = settings.GetInt(String(u"FieldConsolidateAttr.") + name);
    field.isUserDefined = settings.GetInt(String(u"UDFAttr.") + name + u".isUDF") == 1 ? 1 : 0;
    field.userDefinedType = settings.Get(String(u"UDFAttr.") + name + u".type");
    return field;
}

String TextOf(const VSQLDatum& value) {
    return value.IsNull() ? String() : value.ValueString();
}

String Decimal(int n) {
    return Vantrel::FormatString(u"%i", n);
}

} // namespace

VReportDefinition::VReportDefinition(IReportSession& session, ISQLDatabase& database,
                                     const String& codeName, const String& typeText)
    : m_codeName(codeName), m_typeCode(GetReportTypeCode(typeText)) {
    VReportSettings settings(session, codeName);
    m_rollUp = settings.Get(String(u"isrollupreport")).EqualsText(u"1") ? 1 : 0;
    {
        VSQLRowSet reports(&database, u"Action_RpExtension");
        reports.Select(WhereEqual(String(u"ReportCodeName"), VSQLChar::VSQLCharFromValue(codeName)),
                       nullptr, 0, 1);
        // A run names its report: one that does not exist, or another user's private report,
        // is refused as the user's mistake before any of its settings are read.
        const VSQLDatum* owner =
            reports.GetRowCount() > 0 ? &reports.GetRow(0).GetField(u"UserId") : nullptr;
        // A null or zero UserId means the report has no private owner, and passes.
        if (!owner ||
            (!owner->IsNull() && owner->Value() != 0 && owner->Value() != session.GetUserId()))
            throw VTsHardException(
                555, session.GetLanguageText(String(u"Error.ReportUnknown")).GetText());
        const Row& report = reports.GetRow(0);
        m_actionId = report.GetField(u"ActionId");
        m_rootActionId = report.GetField(u"RootActionId");
    }
    m_consolidated = settings.Get(String(u"optIsConsolidated")).EqualsText(u"0") ? 0 : 1;

    const int groups = settings.GetInt(String(u"no_of_groupfields"));
    for (int i = 0; i < groups; ++i) {
        const String group = settings.Get(String(u"RowGroupOption") + Decimal(i));
        VReportField field = ReadField(settings, group);
        const int levels = ReadReportInteger(field.userFormula);
        // Group "taskname" with attribute 6 and formula "3" becomes the fields "taskname:0",
        // "taskname:1" and "taskname:2", capped at kMaxLevels; with 0 or 1 it stays one field
        // under its plain name.
        if (field.attribute == 6 && levels > 1) {
            for (int k = 0; k < std::min(levels, kMaxLevels); ++k) {
                VReportField level;
                level.name = group + u":" + Decimal(k);
                level.heading = field.heading + u":" + Decimal(k);
                level.userFormula = field.userFormula;
                level.format = field.format;
                level.attribute = 6;
                level.consolidate = field.consolidate;
                if (Add(std::move(level)))
                    ++m_groupFieldCount;
            }
        } else if (Add(std::move(field))) {
            ++m_groupFieldCount;
        }
        if (group.EqualsText(u"taskname"))
            m_hasTaskNameGroup = 1;
    }

    const int listed = settings.GetInt(String(u"fieldlist"));
    for (int j = 0; j < listed; ++j) {
        const String name = settings.Get(String(u"fieldlist") + Decimal(j));
        String shown = settings.Get(String(u"Field.") + name);
        // This test comes before the REPORT_PT step, so the setting of a field skipped here is not
        // changed.
        if (groups != 0 && m_consolidated &&
            settings.GetInt(String(u"FieldConsolidateAttr.") + name) == 0)
            continue;
        // The "1" goes into the settings as well as the local copy, so building a definition can
        // change them.
        if (m_typeCode == REPORT_PT && !shown.EqualsText(u"1")) {
            settings.Set(String(u"Field.") + name, String(u"1"));
            shown = String(u"1");
        }
        // HasField keeps out a name listed twice and a field that already serves as a group, whole
        // or split into levels.
        if (!shown.EqualsText(u"1") || HasField(name))
            continue;
        VReportField field = ReadField(settings, name);
        // Copied first because Add has taken the field over by the time the code is tested.
        const int consolidate = field.consolidate;
        if (Add(std::move(field)) && IsTotalledConsolidation(consolidate))
            m_hasTotals = 1;
    }

    if (m_hasTotals) {
        m_totalText = session.GetLanguageText(String(u"Total"));
        m_grandTotalText = session.GetLanguageText(String(u"GrandTotal"));
    }
    for (VReportField& field : m_fields)
        field.key = IsKeyField(field) ? 1 : 0;

    VSQLRowSet tables(&database, u"RpTbSecurity");
    // The lookup uses the root action, not m_actionId, so reports with the same root share their
    // tables.
    tables.Select(
        WhereAnd(WhereAnd(WhereEqual(String(u"RootActionId"), m_rootActionId),
                          WhereEqual(String(u"RoleId"), VSQLReference::VSQLReferenceFromValue(0))),
                 WhereEqual(String(u"Enabled"), VSQLBit::VSQLBitFromValue(true))),
        nullptr, 0, 1);
    if (tables.GetRowCount() == 0)
        throw VTsHardException(555, u"Can't find corresponded table/view for this report.");
    const Row& table = tables.GetRow(0);
    m_virtualTable = TextOf(table.GetField(u"Virtual_Table"));
    m_physicalTable = TextOf(table.GetField(u"Physical_Table"));
}

// A full list drops the field without an exception. Callers count it only on true, which keeps
// m_groupFieldCount equal to the group fields really held.
bool VReportDefinition::Add(VReportField field) {
    if (GetFieldCount() >= kMaxFields)
        return false;
    m_fields.push_back(std::move(field));
    return true;
}

// A split group is found only under a level name such as "taskname:0", not under "taskname". The
// pointer leads into m_fields and may dangle once the list grows.
const VReportField* VReportDefinition::FindField(const String& name) const {
    const String upper = name.ToUpper();
    for (const VReportField& field : m_fields)
        if (field.name.ToUpper().Equals(upper))
            return &field;
    return nullptr;
}

// The colon keeps "task" from matching "taskname:0", and something must follow it for a level to
// count.
bool VReportDefinition::HasField(const String& name) const {
    const String level = name + u":";
    for (const VReportField& field : m_fields)
        if (field.name.Equals(name) || (field.name.GetLength() > level.GetLength() &&
                                        field.name.Left(level.GetLength()).Equals(level)))
            return true;
    return false;
}

int VReportDefinition::GetRootActionNumber() const {
    return m_rootActionId.IsNull() ? 0 : static_cast<int>(m_rootActionId.Value());
}
