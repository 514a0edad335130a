// Which rows of the dashboard tables a user may see. The administrator gives each user the
// dashboard objects they see (UserDashboardObject); a table's rows belong to the objects it
// is refreshed for, so a user sees a table only through one of those objects, and of a table
// that two objects share by a column, only the rows of the user's own objects.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <set>

class ISQLDatabase;

class VBLDashboardVisibility {
public:
    // Every row of every dashboard table: the root user and those who edit the dashboards.
    static VBLDashboardVisibility Everything();
    // The objects on the user's own dashboard list.
    static VBLDashboardVisibility OfUser(ISQLDatabase* database, uint32_t userId);
    // The given objects only.
    explicit VBLDashboardVisibility(std::set<int> objects) : m_objects(std::move(objects)) {}

    // False when no row of the table may be seen; otherwise condition is what the rows seen
    // meet (WHERE language on the table's fields), empty for all of them.
    bool Limit(const Vantrel::String& table, Vantrel::String& condition) const;

private:
    VBLDashboardVisibility() = default;
    bool m_everything = false;
    std::set<int> m_objects;
};
