// Joining the migrated data to what a new database already holds: its two root units, the
// system preferences that name them, and its default e-mail templates.
#include "base/VLogger.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "migrator/engine/SourceText.h"
#include "migrator/from3x4x/VOldReleaseMigrator.h"

using Vantrel::String;

namespace {

const char16_t* const kClientInfoLabels[9] = {
    u"Address1",
    u"Address2",
    u"City",
    u"State",
    u"Zipcode",
    u"Country",
    u"Telephone Number",
    u"Fax Number",
    u"Web Site Address",
};

VSQLQuery RootNamed(const char16_t* name) {
    const VSQLChar value = VSQLChar::VSQLCharFromValue(name);
    return WhereAnd(WhereEqual(u"Name", value), WhereIsNull(u"ParentId"));
}

// The Id of the destination's parentless unit of the name; the row set's range error when
// there is none.
int DestinationRoot(ISQLDatabase& destination, const char16_t* name) {
    VSQLRowSet units(&destination, u"Unit");
    const VSQLQuery condition = RootNamed(name);
    units.Select(&condition, nullptr, 0, 1);
    return units.GetRow(0).GetField(u"Id").ValueInt();
}

} // namespace

void VOldReleaseMigrator::SetUpUnitRoots() {
    m_clientRootId = DestinationRoot(Destination(), u"Clients");
    m_departmentRootId = DestinationRoot(Destination(), u"Departments");
    VIdMap& units = IdMap(u"Unit");
    for (auto [name, root] :
         {std::pair{u"Clients", m_clientRootId}, std::pair{u"Departments", m_departmentRootId}}) {
        VSQLRowSet found(&Source(), u"Unit");
        const VSQLQuery condition = RootNamed(name);
        found.Select(&condition, nullptr, 0, 1);
        if (found.GetRowCount() == 0)
            continue;
        auto* item = new VIdMapItem{found.GetRow(0).GetField(u"Id").Value(), root};
        if (!units.Insert(item))
            delete item;
    }
}

void VOldReleaseMigrator::UpdateSystemPreferences() {
    ISQLDatabase& destination = Destination();
    auto find = [&](VSQLRowSet& rows, const String& name) {
        const VSQLChar value = VSQLChar::VSQLCharFromValue(name);
        const VSQLQuery condition = WhereEqual(u"Name", value);
        rows.Select(&condition, nullptr, 0, 1);
        return rows.GetRowCount() > 0;
    };
    for (auto [name, root] : {std::pair{u"ClientRootId", m_clientRootId},
                              std::pair{u"DepartmentRootId", m_departmentRootId}}) {
        VSQLRowSet rows(&destination, u"SystemPreferences");
        const String value(root, 10);
        if (find(rows, name)) {
            rows.GetRow(0).GetField(u"PreferenceValue").SetValue(value);
            rows.Update();
        } else {
            Row& row = *rows.AddRow();
            row.GetField(u"Name").SetValue(name);
            row.GetField(u"PreferenceValue").SetValue(value);
            rows.Insert(0);
        }
    }
    VSQLRowSet added(&destination, u"SystemPreferences");
    for (int n = 1; n <= 9; ++n) {
        const String number(n, 10);
        for (auto [name, value] :
             {std::pair{String(u"Client.EnableInfo") + number, String(u"1")},
              std::pair{String(u"Client.Info") + number, String(kClientInfoLabels[n - 1])}}) {
            VSQLRowSet existing(&destination, u"SystemPreferences");
            if (find(existing, name))
                continue;
            Row& row = *added.AddRow();
            row.GetField(u"Name").SetValue(name);
            row.GetField(u"PreferenceValue").SetValue(value);
        }
    }
    if (added.GetRowCount() > 0)
        added.Insert(0);
}

void VOldReleaseMigrator::CopyEmailNotifyTemplates() {
    ISQLDatabase& destination = Destination();
    VSQLRowSet source(&Source(), u"EmailNotifyTmplt");
    source.Select(nullptr, nullptr, 0, 256);
    VSourceTextRepair text(Source(), *source.GetTable());
    ApplyStoredText(text, source);
    VSQLRowSet seeded(&destination, u"EmailNotifyTmplt");
    seeded.Select(nullptr, nullptr, 0, 256);
    VSQLRowSet appended(&destination, u"EmailNotifyTmplt");
    // Position by position: a seeded template takes the source's values under its own Id, a
    // source template beyond the seeded ones keeps its Id.
    for (int i = 0; i < source.GetRowCount(); ++i) {
        const Row& from = source.GetRow(i);
        const bool over = i < seeded.GetRowCount();
        Row& to = over ? seeded.GetRow(i) : *appended.AddRow();
        CopyFieldsByName(from, to, over ? 1 : 0);
    }
    if (seeded.GetRowCount() > 0 && source.GetRowCount() > 0)
        seeded.Update();
    if (appended.GetRowCount() > 0)
        destination.Insert(appended, 0, 1);
    m_current += source.GetRowCount();
    Progress(nullptr);
    VCopyConsoleLine console(u"EmailNotifyTmplt", false);
    console.Count(static_cast<unsigned long>(source.GetRowCount()));
    console.End();
    if (m_log)
        m_log->Printf("%s: %d records read", String(u"EmailNotifyTmplt"), source.GetRowCount());
    ReportStoredText(u"EmailNotifyTmplt", text);
}
