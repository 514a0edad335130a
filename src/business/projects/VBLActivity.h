// An activity: a kind of work (a row of Activities) that projects may allow (the rows of
// ProjectActivityAllowed). The activity answers which projects allow it, read once on first
// use; the project side writes the allowed pairs.
#pragma once

#include "business/base/VBLAllocation.h"
#include "business/projects/VBLIdObjectSet.h"
#include "data/VSQLDatum.h"

#include <memory>

class ISQLDatabase;
class VBLProject;
using VBLProjectSet = VBLObjectSet<VBLProject>;

class VBLActivity {
public:
    static void* operator new(size_t size) { return AllocateBusinessObject(size); }
    static void operator delete(void* block) { FreeBusinessObject(block); }

    VBLActivity(ISQLDatabase* database, const VSQLDatum& id);
    // A copy starts with its projects not read, and holds the projects read so far.
    VBLActivity(const VBLActivity& other);
    // Leaves the target's own mark of whether its projects were read.
    VBLActivity& operator=(const VBLActivity& other);
    ~VBLActivity();

    VSQLDatum GetId() const { return m_id; }
    ISQLDatabase* GetDatabase() const { return m_database; }

    // The projects that allow the activity, in Id order; none for a null Id.
    void GetProjects(VBLProjectSet& projects);
    void LoadProjects();

private:
    ISQLDatabase* m_database;
    VSQLReference m_id{SQL_NULLABLE};
    std::unique_ptr<VBLProjectSet> m_projects;
    bool m_projectsLoaded = false;
};

using VBLActivitySet = VBLIdObjectSet<VBLActivity>;
