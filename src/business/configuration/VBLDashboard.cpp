#include "business/configuration/VBLDashboard.h"

#include "base/VException.h"
#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"

using Vantrel::String;

namespace VBLDashboard {

namespace {

String OrSpace(const String& text) {
    return text.IsEmpty() ? String(u" ") : text;
}

} // namespace

void DeleteSubGroupsOf(ISQLDatabase& database, const std::vector<uint32_t>& groupIds) {
    VSQLRowSet groups(&database, u"DO_Group");
    VSQLTransaction transaction(&database);
    for (uint32_t id : groupIds)
        groups.DeleteWhere(WhereEqual(u"ParentId", VSQLReference::VSQLReferenceFromValue(id)));
    transaction.Commit();
}

void AddSubGroup(ISQLDatabase& database, const VSQLDatum& parentId, const SubGroup& texts) {
    VSQLRowSet rows(&database, u"DO_Group");
    Row& row = *rows.AddRow();
    row.GetField(u"Name").FromText(texts.name.GetText());
    row.GetField(u"Code").FromText(OrSpace(texts.code).GetText());
    row.GetField(u"Comments").FromText(OrSpace(texts.comments).GetText());
    row.GetField(u"ParentId") = parentId;
    VSQLTransaction transaction(&database);
    rows.Insert();
    transaction.Commit();
}

bool UpdateSubGroup(ISQLDatabase& database, const VSQLDatum& id, const SubGroup& texts) {
    VSQLRowSet rows(&database, u"DO_Group");
    rows.Select(WhereEqual(u"Id", id), nullptr, 0, 1);
    if (rows.GetRowCount() != 1)
        return false;
    VSQLTransaction transaction(&database);
    Row& row = rows.GetRow(0);
    if (!texts.name.IsEmpty())
        row.GetField(u"Name").FromText(texts.name.GetText());
    row.GetField(u"Code").FromText(OrSpace(texts.code).GetText());
    row.GetField(u"Comments").FromText(OrSpace(texts.comments).GetText());
    rows.Update();
    transaction.Commit();
    return true;
}

bool DeleteSubGroup(ISQLDatabase& database, const VSQLDatum& id) {
    VSQLRowSet rows(&database, u"DO_Group");
    rows.Select(WhereEqual(u"Id", id), nullptr, 0, 1);
    if (rows.GetRowCount() != 1)
        return false;
    VSQLTransaction transaction(&database);
    rows.Delete();
    transaction.Commit();
    return true;
}

void MarkForRefresh(ISQLDatabase& database, const VSQLDatum& objectId) {
    VSQLRowSet objects(&database, u"DashboardObject");
    objects.Select(WhereEqual(u"Id", objectId), nullptr, 0, -1);
    if (objects.GetRowCount() == 0)
        return;
    for (int i = 0; i < objects.GetRowCount(); ++i) {
        objects.GetRow(i).GetField(u"OccursEvery") = 1;
        objects.GetRow(i).GetField(u"Status").FromText(u"Failed");
    }
    VSQLTransaction transaction(&database);
    objects.Update();
    transaction.Commit();
}

bool ReplaceUserDashboard(ISQLDatabase& database, const VSQLDatum& userId,
                          const std::vector<DashboardPlace>& places) {
    try {
        VSQLTransaction transaction(&database);
        VSQLRowSet rows(&database, u"UserDashboardObject");
        rows.DeleteWhere(WhereEqual(u"UserId", userId));
        for (const DashboardPlace& place : places) {
            Row& row = *rows.AddRow();
            row.GetField(u"UserId") = userId;
            row.GetField(u"DashboardObjectId").FromText(place.objectId.GetText());
            row.GetField(u"Sequence") = place.sequence;
        }
        if (rows.GetRowCount() > 0)
            rows.Insert();
        transaction.Commit();
    } catch (const VSoftException&) {
        return false;
    }
    return true;
}

} // namespace VBLDashboard
