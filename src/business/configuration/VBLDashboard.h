// Dashboard groups and their sub groups (DO_Group rows, a sub group naming its group as
// parent), the refresh mark of a dashboard object and the objects a user's dashboard shows.
// Each change runs in one transaction (joining the caller's, when there is one).
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"

#include <cstdint>
#include <vector>

class ISQLDatabase;

namespace VBLDashboard {

// Deletes the sub groups of the groups of the Ids, in one transaction.
void DeleteSubGroupsOf(ISQLDatabase& database, const std::vector<uint32_t>& groupIds);

// A sub group's texts; an empty code or comment is stored as one space.
struct SubGroup {
    Vantrel::String name;
    Vantrel::String code;
    Vantrel::String comments;
};

// Adds a sub group under the parent group.
void AddSubGroup(ISQLDatabase& database, const VSQLDatum& parentId, const SubGroup& texts);
// Writes the sub group's texts (its name only when one is given); false when there is none
// of the Id.
bool UpdateSubGroup(ISQLDatabase& database, const VSQLDatum& id, const SubGroup& texts);
// Deletes the sub group; false when there is none of the Id.
bool DeleteSubGroup(ISQLDatabase& database, const VSQLDatum& id);

// Marks the dashboard object to be computed again at once (status "Failed", every minute).
void MarkForRefresh(ISQLDatabase& database, const VSQLDatum& objectId);

// One object on a user's dashboard: its Id text and its place.
struct DashboardPlace {
    Vantrel::String objectId;
    int32_t sequence = 0;
};
// The user's dashboard becomes the objects given; false, with the dashboard as it was, when
// a write is refused.
bool ReplaceUserDashboard(ISQLDatabase& database, const VSQLDatum& userId,
                          const std::vector<DashboardPlace>& places);

} // namespace VBLDashboard
