/*
 * Reads the projects of one activity from ProjectActivityAllowed on the first request and serves
 * copies of that set afterwards.
 */
#include "business/projects/VBLActivity.h"

#include "business/projects/VBLProject.h"
#include "data/Row.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"

VBLActivity::VBLActivity(ISQLDatabase* database, const VSQLDatum& id)
    : m_database(database), m_projects(std::make_unique<VBLProjectSet>()) {
    m_id = id;
}

VBLActivity::VBLActivity(const VBLActivity& other)
    : m_database(other.m_database), m_id(other.m_id),
      m_projects(std::make_unique<VBLProjectSet>(*other.m_projects)) {}

VBLActivity& VBLActivity::operator=(const VBLActivity& other) {
    if (this != &other) {
        m_database = other.m_database;
        m_id = other.m_id;
        *m_projects = *other.m_projects;
    }
    return *this;
}

VBLActivity::~VBLActivity() = default;

void VBLActivity::LoadProjects() {
    if (m_projectsLoaded)
        return;
    if (!m_id.IsNull()) {
        // A copied activity can already hold projects while its mark is unset, so the set is
        // emptied before the rows are added.
        m_projects->RemoveAll();
        VSQLRowSet rows(m_database, u"ProjectActivityAllowed");
        rows.Select(WhereEqual(u"ActivityId", m_id));
        for (int i = 0; i < rows.GetRowCount(); ++i)
            m_projects->Add(VBLProject(m_database, rows.GetRow(i).GetField(u"ProjectId")));
    }
    // Set for a null Id too, and only after the rows are read, so a Select that throws is tried
    // again.
    m_projectsLoaded = true;
}

void VBLActivity::GetProjects(VBLProjectSet& projects) {
    LoadProjects();
    projects = *m_projects;
}
