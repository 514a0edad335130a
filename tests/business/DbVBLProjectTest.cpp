// Projects: new-project defaults, the save of every part in one action, the cost allocation
// and client rules, copies, and the entry tests.
#include "business/ProjectDbFixture.h"
#include "business/RefusalCheck.h"
#include "data/VSQLException.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

// Checks what saving, copying and deleting a project does to its row, root task, rates,
// assignments, roles, activities, expense types and clients. The helpers save a project through
// VBLProject itself, build client sets and find a root task by SQL. The tests then compare the
// table rows, and often a second VBLProject opened on the same Id, with what was set. Refusals are
// checked by code and text, in several tests with row counts taken before the save to show that
// nothing of it remains. A method that needs a preference has to be allowed before SavedProject is
// called with it.
class DbVBLProject : public ProjectDb {
protected:
    // A project saved with the name (and the method, allowed when it needs a preference).
    uint32_t SavedProject(const char16_t* name, int method = COST_ALLOCATION_NONE) {
        // This is a full save, so the project also gets its root task, its project rate and the
        // default assignment to everybody. The name must not be in use yet, because project names
        // are unique.
        VBLProject project(pdb);
        project.SetName(name);
        project.SetClientBillingAllocationMethod(method);
        project.Save();
        return project.GetId().Value();
    }
    VBLProjectClientSet Clients(std::initializer_list<uint32_t> ids) {
        VBLProjectClientSet clients;
        // Each client gets 0.5 whatever their number, so three clients add up to 1.5. The Bucket
        // save in ClientsFollowTheMethod accepts that sum.
        for (uint32_t id : ids)
            clients.Add(VBLProjectClient(pdb, Ref(id), N(0.5)));
        return clients;
    }
    uint32_t RootOf(uint32_t project) {
        return static_cast<uint32_t>(
            Sql(u"SELECT Id FROM Task WHERE ParentId IS NULL AND ProjectId = " + Decimal(project)));
    }
};

TEST_P(DbVBLProject, ANewProjectSavedWithANameGetsTheDefaults) {
    // Both types exist before the project is made, so both are expected among its allowed expense
    // types.
    const uint32_t travel = InsertExpenseType(u"Travel");
    const uint32_t meals = InsertExpenseType(u"Meals");
    // Counting first keeps the test independent of projects the fixture may already hold.
    const int projects = CountRows(u"Project");

    VBLProject project(pdb);
    // The question can be asked before the first save: a project without an Id has no entries.
    EXPECT_TRUE(project.HasNoEntries());
    project.SetName(u"Apollo");
    project.Save();
    ASSERT_FALSE(project.IsNew());
    const uint32_t id = project.GetId().Value();
    EXPECT_EQ(projects + 1, CountRows(u"Project"));

    // The flag is 1 while the project is open to everybody. PartsAreWrittenAndReadBack sees it
    // turn to 0 once users and departments are named.
    EXPECT_EQ(1, ProjectColumn(id, u"AllAssignments").ValueInt());
    EXPECT_EQ(0, ProjectColumn(id, u"ClientBillingAllocationMethod").ValueInt());
    EXPECT_TRUE(ProjectColumn(id, u"ProjectLeaderId").IsNull());
    const uint32_t rate = ProjectColumn(id, u"TaskRateId").Value();
    // The project rate is created along with the project and has a single amount of 0, so the
    // billing rows have a rate to refer to although none was set.
    EXPECT_EQ(std::vector<double>{0.0}, RateAmounts(rate));

    // Every expense type is allowed; no roles, activities or clients.
    EXPECT_EQ((std::vector<uint32_t>{travel, meals}),
              Ids(u"TaskExpenseAllowed", u"ExpenseTypeId", u"ProjectId", id));
    for (const char16_t* table : {u"ProjectRoleMap", u"ProjectActivityAllowed", u"ProjectClient",
                                  u"UserProjectAssignments", u"UnitProjectAssignments"})
        EXPECT_TRUE(Ids(table, u"ProjectId", u"ProjectId", id).empty()) << Narrow(table);

    // The root task carries the name and allows everybody.
    const uint32_t root = RootOf(id);
    EXPECT_EQ(u"Apollo", TextColumn(root, u"Name"));
    EXPECT_EQ(1, Sql(u"SELECT COUNT(*) FROM TaskUserAssignments WHERE Type = 2 AND AllowDeny = 1 "
                     u"AND TaskId = " +
                     Decimal(root)));

    // Everybody books at the project rate.
    EXPECT_EQ(std::vector<uint32_t>{PROJECT_RATE},
              Ids(u"ProjectAllRateType", u"RateTypeId", u"ProjectId", id));
    // The row for everybody refers to the rate in the Project row itself; no second rate is made
    // for it.
    EXPECT_EQ(std::vector<uint32_t>{rate},
              Ids(u"ProjectAllRateType", u"TaskRateId", u"ProjectId", id));

    // Read again, part by part.
    VBLProject stored(pdb, Ref(id));
    // The name is kept on the root task and not in the Project row, so this also shows that the
    // stored project finds its root.
    EXPECT_EQ(u"Apollo", Text(stored.GetName()));
    EXPECT_EQ(root, stored.GetRootTask().GetId().Value());
    EXPECT_EQ(1u, stored.GetAssignmentSet().GetAllAssignmentSet().GetCount());
    EXPECT_EQ(2u, stored.GetExpenseTypeSet().GetCount());
    EXPECT_EQ(rate, stored.GetBilling().GetProjectRateId().Value());
    EXPECT_EQ(1u, stored.GetBilling().GetAllBillingTypeSet().GetCount());
    EXPECT_FALSE(stored.HasExpenseEntries());
}

TEST_P(DbVBLProject, PartsAreWrittenAndReadBack) {
    const uint32_t lead = InsertRole(u"Lead", 40);
    const uint32_t analyst = InsertRole(u"Analyst", 30);
    const uint32_t design = InsertActivity(u"Design");
    InsertExpenseType(u"Travel");
    // Saved with the defaults first, so the next save has to replace the assignment to everybody
    // and not merely add rows to an empty project.
    const uint32_t id = SavedProject(u"Gemini");

    VBLProject project(pdb, Ref(id));
    // Only users and departments are put into this set. It replaces the default one as a whole,
    // which is why AllAssignments becomes 0 and the set for everybody reads back empty.
    VBLProjectAssignmentSet assignments(pdb);
    VBLUserAssignmentSet users;
    users.Add(VBLUserAssignment(VBLUser(pdb, Ref(9))));
    users.Add(VBLUserAssignment(VBLUser(pdb, Ref(5))));
    assignments.SetUserAssignmentSet(users);
    VBLDepartmentAssignmentSet departments;
    departments.Add(VBLDepartmentAssignment(VBLUnit(pdb, Ref(4))));
    assignments.SetDepartmentAssignmentSet(departments);
    project.SetAssignmentSet(assignments);
    VBLRoleSet roles(pdb);
    roles.AddObject(VBLRole(pdb, Ref(analyst)));
    roles.AddObject(VBLRole(pdb, Ref(lead)));
    project.SetRoleSet(roles);
    VBLActivitySet activities(pdb);
    activities.AddObject(VBLActivity(pdb, Ref(design)));
    project.SetActivitySet(activities);
    project.SetProjectLeader(VBLUser(pdb, Ref(5)));
    project.SetCode(u"G-1");
    project.Save();

    EXPECT_EQ(0, ProjectColumn(id, u"AllAssignments").ValueInt());
    EXPECT_EQ(5u, ProjectColumn(id, u"ProjectLeaderId").Value());
    EXPECT_EQ((std::vector<uint32_t>{5, 9}),
              Ids(u"UserProjectAssignments", u"UserId", u"ProjectId", id));
    EXPECT_EQ(std::vector<uint32_t>{4},
              Ids(u"UnitProjectAssignments", u"UnitId", u"ProjectId", id));
    EXPECT_EQ((std::vector<uint32_t>{lead, analyst}),
              Ids(u"ProjectRoleMap", u"ProjectRoleId", u"ProjectId", id));
    EXPECT_EQ(std::vector<uint32_t>{design},
              Ids(u"ProjectActivityAllowed", u"ActivityId", u"ProjectId", id));
    // Each assignee gets the project rate; each role a rate of its own rate.
    EXPECT_EQ((std::vector<uint32_t>{5, 9}),
              Ids(u"ProjectUserRateType", u"UserId", u"ProjectId", id));
    EXPECT_EQ(std::vector<uint32_t>{4}, Ids(u"ProjectUnitRateType", u"UnitId", u"ProjectId", id));
    const std::vector<uint32_t> roleRates =
        Ids(u"ProjectRoleRate", u"TaskRateId", u"ProjectId", id);
    ASSERT_EQ(2u, roleRates.size());
    // The rate is looked up by role here, because the list of rate Ids above does not tell which
    // rate belongs to which role. Lead was inserted with 40, and its rate in the project starts
    // with that amount.
    EXPECT_EQ(
        std::vector<double>{40.0},
        RateAmounts(static_cast<uint32_t>(Sql(
            u"SELECT TaskRateId FROM ProjectRoleRate WHERE ProjectRoleId = " + Decimal(lead)))));

    VBLProject stored(pdb, Ref(id));
    EXPECT_EQ(u"G-1", Text(stored.GetCode()));
    EXPECT_EQ(5u, stored.GetProjectLeader().GetId().Value());
    // A client user that was never set comes back as a null user, not as an error.
    EXPECT_TRUE(stored.GetClientUser().IsNull());
    VBLProjectAssignmentSet read = stored.GetAssignmentSet();
    EXPECT_EQ(2u, read.GetUserAssignmentSet().GetCount());
    EXPECT_EQ(0u, read.GetAllAssignmentSet().GetCount());
    VBLRoleSet readRoles = stored.GetRoleSet();
    ASSERT_EQ(2u, readRoles.GetCount());
    // Analyst was added to the set first and would also come first by name, yet Lead is at index
    // 0: the roles come back in the order in which they were inserted into the database.
    EXPECT_EQ(lead, readRoles.GetObject(0).GetId().Value());
    EXPECT_EQ(u"Lead", Text(readRoles.GetObject(0).GetName()));
    EXPECT_EQ(1u, stored.GetActivitySet().GetCount());
}

TEST_P(DbVBLProject, MethodsNeedingAPreferenceAreRefusedWithoutIt) {
    struct Case {
        int method;
        const char16_t* preference;
    };
    for (const Case& c : {Case{COST_ALLOCATION_BUCKET, u"AllowBucketProjects"},
                          Case{COST_ALLOCATION_COST_ALLOCATION, u"AllowCostAllocationProjects"}}) {
        SCOPED_TRACE(c.method);
        // A save writes to all three of these tables, so a refusal has to leave each of the counts
        // as it was.
        const int projects = CountRows(u"Project");
        const int rates = CountRows(u"TaskRate");
        const int tasks = CountRows(u"Task");
        VBLProject project(pdb);
        // The preference's name doubles as a project name that differs between the two rounds.
        project.SetName(c.preference);
        project.SetClientBillingAllocationMethod(c.method);
        ExpectRefused([&] { project.Save(); }, 648,
                      u"The system preferences do not allow for this type of project ");
        EXPECT_EQ(projects, CountRows(u"Project"));
        EXPECT_EQ(rates, CountRows(u"TaskRate"));
        EXPECT_EQ(tasks, CountRows(u"Task"));
        // The answer comes from stored projects: the refused one does not count, while after the
        // successful save below the same call gives true.
        EXPECT_FALSE(VBLProject::IsCostAllocationMethodInUse(pdb, c.method));

        // Allowed, the same object saves.
        Allow(c.preference);
        // The preference is looked at again for this save. The earlier refusal leaves nothing in
        // the object that would block it.
        project.Save();
        EXPECT_FALSE(project.IsNew());
        EXPECT_EQ(projects + 1, CountRows(u"Project"));
        EXPECT_EQ(tasks + 1, CountRows(u"Task"));
        EXPECT_TRUE(VBLProject::IsCostAllocationMethodInUse(pdb, c.method));
    }
}

TEST_P(DbVBLProject, RestrictedMethodChangesNeedAProjectWithoutEntries) {
    Allow(u"AllowBucketProjects");
    Allow(u"AllowCostAllocationProjects");
    const uint32_t travel = InsertExpenseType(u"Travel");
    struct Case {
        int from, to;
        // True when the change must be refused once the project has entries of its own.
        bool restricted;
    };
    // In these cases the moves between 0 and 1 are free, while a move that starts or ends at 2 or
    // 3, such as 1 to 2 or 3 to 0, is restricted.
    const Case cases[] = {{0, 1, false}, {1, 0, false}, {1, 2, true}, {3, 0, true}, {2, 3, true}};
    // OTHER_PROJECT books on a second project only, to show that entries elsewhere do not block
    // the change.
    enum Entry { NONE, EXPENSE, TIMESHEET, OTHER_PROJECT };
    int count = 0;
    for (const Case& c : cases) {
        // Five changes with four entry states make twenty rounds, each with two new projects. The
        // free changes must pass even when entries exist.
        for (Entry entry : {NONE, EXPENSE, TIMESHEET, OTHER_PROJECT}) {
            SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " entry " << entry);
            // Project names are unique.
            const std::u16string name = u"Venus " + Decimal(++count);
            // The project is saved with the starting method already, so both preferences have to
            // be allowed before the loop.
            const uint32_t id = SavedProject(name.c_str(), c.from);
            const uint32_t other = SavedProject((name + u" other").c_str());
            // The expense hangs on the project itself, but the timesheet entry hangs on a task
            // below the root. The check therefore has to look through the project's tasks and not
            // only at its root.
            if (entry == EXPENSE)
                InsertExpenseEntry(id, travel);
            else if (entry == TIMESHEET)
                InsertTimesheetEntry(AddTask(RootOf(id), u"Build"));
            else if (entry == OTHER_PROJECT)
                InsertTimesheetEntry(RootOf(other));

            VBLProject project(pdb, Ref(id));
            EXPECT_EQ(entry == EXPENSE || entry == TIMESHEET, !project.HasNoEntries());
            project.SetClientBillingAllocationMethod(c.to);
            if (c.restricted && (entry == EXPENSE || entry == TIMESHEET)) {
                ExpectRefused([&] { project.Save(); }, 647,
                              u"The project cost allocation can not be changed if timesheets or "
                              u"expenses have been entered against the project.");
                // The row is read here because the object has already been given the new method.
                EXPECT_EQ(c.from, ProjectColumn(id, u"ClientBillingAllocationMethod").ValueInt());
            } else {
                project.Save();
                EXPECT_EQ(c.to, ProjectColumn(id, u"ClientBillingAllocationMethod").ValueInt());
            }
            Sql(u"DELETE FROM ExpenseEntry");
            Sql(u"DELETE FROM TimesheetEntry");
        }
    }
}

TEST_P(DbVBLProject, ClientsFollowTheMethod) {
    Allow(u"AllowBucketProjects");
    const uint32_t id = SavedProject(u"Ceres");

    // A client on a None project makes it Single.
    VBLProject project(pdb, Ref(id));
    project.SetClientSet(Clients({31}));
    // The object changes its method as soon as the client set is given, before the save. The save
    // then stores it as 1.
    EXPECT_EQ(COST_ALLOCATION_SINGLE, project.GetClientBillingAllocationMethod());
    project.Save();
    EXPECT_EQ(1, ProjectColumn(id, u"ClientBillingAllocationMethod").ValueInt());
    EXPECT_EQ(std::vector<uint32_t>{31}, Ids(u"ProjectClient", u"UnitId", u"ProjectId", id));

    // Two clients on a Single project are refused at save; none keeps the method.
    project.SetClientSet(Clients({31, 32}));
    // The method is still the Single that the first client brought about. Two clients can be set
    // on the object without an error; the conflict is found by the save.
    ExpectRefused([&] { project.Save(); }, 646,
                  u"Multiple clients can not be assigned to a project when the cost allocation "
                  u"method is 'Single'.");
    // Taking the clients away deletes their rows but does not turn Single back into None, so the
    // automatic change works in one direction only.
    project.SetClientSet(Clients({}));
    project.Save();
    EXPECT_EQ(1, ProjectColumn(id, u"ClientBillingAllocationMethod").ValueInt());
    EXPECT_TRUE(Ids(u"ProjectClient", u"UnitId", u"ProjectId", id).empty());

    // Clients named on a project whose method is set back to None are refused.
    VBLProject none(pdb, Ref(id));
    // The order of these two calls matters. None is set last and so stands beside a client, which
    // the save refuses. The other way round, the client would make the method Single again, as at
    // the top of this test.
    none.SetClientSet(Clients({31}));
    none.SetClientBillingAllocationMethod(COST_ALLOCATION_NONE);
    ExpectRefused([&] { none.Save(); }, 646,
                  u"A project with cost allocation 'None' can not have clients.");

    // A Bucket project takes any number; its stored clients stay when only the method moves
    // back to None, since the client set did not change.
    VBLProject bucket(pdb, Ref(id));
    bucket.SetClientBillingAllocationMethod(COST_ALLOCATION_BUCKET);
    bucket.SetClientSet(Clients({31, 32, 33}));
    bucket.Save();
    VBLProject back(pdb, Ref(id));
    // The project now has three stored clients under Single, which would be refused if the client
    // set had been given anew. As it was not touched, the save passes and all three stay.
    back.SetClientBillingAllocationMethod(COST_ALLOCATION_SINGLE);
    back.Save();
    EXPECT_EQ(3u, VBLProject(pdb, Ref(id)).GetClientSet().GetCount());
    EXPECT_EQ(
        0.5,
        VBLProject(pdb, Ref(id)).GetClientSet().GetObject(0).GetBillingPercentage().ValueReal());
}

TEST_P(DbVBLProject, AFailedSaveLeavesTheProjectAsItWas) {
    // The client check fails after the row, the root task and the billing were written.
    const int projects = CountRows(u"Project");
    const int tasks = CountRows(u"Task");
    const int rates = CountRows(u"TaskRate");
    VBLProject project(pdb);
    project.SetName(u"Juno");
    // The project is still at None here. Giving it clients makes it Single, and Single refuses the
    // second client, hence the message about that method.
    project.SetClientSet(Clients({31, 32}));
    ExpectRefused([&] { project.Save(); }, 646,
                  u"Multiple clients can not be assigned to a project when the cost allocation "
                  u"method is 'Single'.");
    // The object must lose the Id it got during the failed save. If it kept it, the next save
    // would take the project for stored and look for a row that was rolled back.
    EXPECT_TRUE(project.IsNew());
    EXPECT_EQ(projects, CountRows(u"Project"));
    EXPECT_EQ(tasks, CountRows(u"Task"));
    EXPECT_EQ(rates, CountRows(u"TaskRate"));

    // Mended, the same object saves every part once.
    project.SetClientSet(Clients({31}));
    project.Save();
    ASSERT_FALSE(project.IsNew());
    const uint32_t id = project.GetId().Value();
    EXPECT_EQ(projects + 1, CountRows(u"Project"));
    EXPECT_EQ(tasks + 1, CountRows(u"Task"));
    // The root task must name the project Id of this save and not the one handed out in the failed
    // attempt.
    EXPECT_EQ(id, Column(RootOf(id), u"ProjectId").Value());
    EXPECT_EQ(1u, Ids(u"ProjectAllRateType", u"RateTypeId", u"ProjectId", id).size());
    // The billing row must point at the rate written by this save. A rate Id left over from the
    // failed attempt would belong to a row that no longer exists.
    EXPECT_EQ(ProjectColumn(id, u"TaskRateId").Value(),
              Ids(u"ProjectAllRateType", u"TaskRateId", u"ProjectId", id)[0]);
}

TEST_P(DbVBLProject, ACopyGetsNewRatesAndTheTaskTree) {
    const uint32_t lead = InsertRole(u"Lead", 40);
    InsertExpenseType(u"Travel");
    const uint32_t design = InsertActivity(u"Design");
    VBLProject source(pdb);
    source.SetName(u"Source");
    source.SetProjectLeader(VBLUser(pdb, Ref(5)));
    VBLRoleSet roles(pdb);
    roles.AddObject(VBLRole(pdb, Ref(lead)));
    source.SetRoleSet(roles);
    VBLActivitySet activities(pdb);
    activities.AddObject(VBLActivity(pdb, Ref(design)));
    source.SetActivitySet(activities);
    source.Save();
    const uint32_t sourceId = source.GetId().Value();
    // Together with the root the source has four tasks: Build with Walls below it, and Test beside
    // Build.
    const uint32_t build = AddTask(RootOf(sourceId), u"Build");
    AddTask(build, u"Walls");
    AddTask(RootOf(sourceId), u"Test");

    // Opened again after the tasks were added, so the copy is made from the project as stored.
    VBLProject stored(pdb, Ref(sourceId));
    VBLProject copy(pdb);
    // The content is taken over but not the Id, so the copy is still new and its save inserts a
    // project. It needs another name before that, since project names are unique.
    copy.CopyFrom(stored);
    EXPECT_TRUE(copy.IsNew());
    copy.SetName(u"Copy");
    copy.Save();
    const uint32_t copyId = copy.GetId().Value();
    ASSERT_NE(sourceId, copyId);

    // Its own root task with a copy of the tree.
    const uint32_t root = RootOf(copyId);
    EXPECT_NE(RootOf(sourceId), root);
    EXPECT_EQ(u"Copy", TextColumn(root, u"Name"));
    EXPECT_EQ(4, Sql(u"SELECT COUNT(*) FROM Task WHERE ProjectId = " + Decimal(copyId)));
    // The hierarchy name starts with the copy's own root. Had the text been carried over as it
    // was, it would still begin with Source.
    EXPECT_EQ(u"Copy / Build / Walls",
              Text(Vantrel::String(
                  TextColumn(static_cast<uint32_t>(
                                 Sql(u"SELECT Id FROM Task WHERE Name = 'Walls' AND ProjectId = " +
                                     Decimal(copyId))),
                             u"HierarchyTaskName")
                      .c_str())));

    // The same parts and leader, its own rates with the same histories.
    EXPECT_EQ(5u, ProjectColumn(copyId, u"ProjectLeaderId").Value());
    EXPECT_EQ(std::vector<uint32_t>{lead},
              Ids(u"ProjectRoleMap", u"ProjectRoleId", u"ProjectId", copyId));
    EXPECT_EQ(std::vector<uint32_t>{design},
              Ids(u"ProjectActivityAllowed", u"ActivityId", u"ProjectId", copyId));
    EXPECT_EQ(1u, Ids(u"TaskExpenseAllowed", u"ExpenseTypeId", u"ProjectId", copyId).size());
    const uint32_t sourceRate = ProjectColumn(sourceId, u"TaskRateId").Value();
    const uint32_t copyRate = ProjectColumn(copyId, u"TaskRateId").Value();
    EXPECT_NE(sourceRate, copyRate);
    // The Ids differ while the amounts agree. With a shared rate, a change in one project would
    // alter the other as well.
    EXPECT_EQ(RateAmounts(sourceRate), RateAmounts(copyRate));
    const uint32_t sourceRoleRate =
        Ids(u"ProjectRoleRate", u"TaskRateId", u"ProjectId", sourceId)[0];
    const std::vector<uint32_t> copyRoleRates =
        Ids(u"ProjectRoleRate", u"TaskRateId", u"ProjectId", copyId);
    ASSERT_EQ(1u, copyRoleRates.size());
    EXPECT_NE(sourceRoleRate, copyRoleRates[0]);
    EXPECT_EQ(std::vector<double>{40.0}, RateAmounts(copyRoleRates[0]));
    // The copied billing row has to be turned to the copy's rate; with the source's rate Id,
    // bookings on the copy would follow the source.
    EXPECT_EQ(std::vector<uint32_t>{copyRate},
              Ids(u"ProjectAllRateType", u"TaskRateId", u"ProjectId", copyId));
}

TEST_P(DbVBLProject, RefusalsOfMissingAndNewProjects) {
    // Making an object on an unknown Id reads nothing, so this line succeeds. The error comes from
    // the first getter that needs a record: GetClientBillingAllocationMethod fails in LoadProject,
    // GetName in LoadRootTask.
    VBLProject missing(pdb, Ref(999));
    // The index is checked before anything is read.
    ExpectRefused([&] { missing.GetInfoField(10); }, 616,
                  u"VBLProject::GetInfoField - Invalid index.");
    VBLProject fresh(pdb);
    // Index 9 is valid, and reading it from the new project supplies a value to pass on. Only the
    // index 10 of the outer call is refused.
    ExpectRefused([&] { missing.SetInfoField(10, fresh.GetInfoField(9)); }, 616,
                  u"VBLProject::SetInfoField - Invalid index.");
    ExpectRefused([&] { missing.GetClientBillingAllocationMethod(); }, 600,
                  u"VBLProject::LoadProject - Record does not exist.");
    ExpectRefused([&] { missing.GetName(); }, 600,
                  u"VBLProject::LoadRootTask - Record does not exist.");

    // A project without an Id gives 602, whereas an Id without a row gave 600 above.
    ExpectRefused([&] { fresh.GetRootTask(); }, 602, u"VBLProject::GetRootTask - Project is null.");
    ExpectRefused([&] { fresh.Delete(); }, 602,
                  u"VBLProject::Delete - Cannot delete a null Project.");
    // An empty name is refused when it is set, not at the save, and the message comes from VBLTask
    // because the name belongs to the root task.
    ExpectRefused([&] { fresh.SetName(u""); }, 603, u"VBLTask::SetName - Name cannot be empty.");

    // Delete removes the row; the object is new again.
    const uint32_t id = SavedProject(u"Vesta");
    VBLProject stored(pdb, Ref(id));
    stored.Delete();
    EXPECT_TRUE(stored.IsNew());
    EXPECT_TRUE(ProjectColumn(id, u"Id").IsNull());
}

// Task notes belong to tasks: a project is kept while one of its tasks has a note, and a note
// whose task Id happens to equal a project's Id does not hold that project.
TEST_P(DbVBLProject, TaskNotesOfItsOwnTasksKeepAProject) {
    const uint32_t pallas = SavedProject(u"Pallas");
    const uint32_t build = AddTask(RootOf(pallas), u"Build");
    AddTask(build, u"Walls");
    const uint32_t vesta = SavedProject(u"Vesta");
    AddTask(RootOf(vesta), u"Paint");
    // The number of the Vesta project must not also be the Id of one of its own tasks. Otherwise
    // the second note would really belong to Vesta and would hold it.
    ASSERT_EQ(0, Sql(u"SELECT COUNT(*) FROM Task WHERE Id = " + Decimal(vesta) +
                     u" AND ProjectId = " + Decimal(vesta)));
    // The first note is on a task of Pallas; the second has a TaskId equal to the project Id of
    // Vesta.
    for (uint32_t task : {build, vesta})
        Sql(u"INSERT INTO TaskNote (TaskId, UserId, NoteDate, Subject, Body) VALUES (" +
            Decimal(task) + u", 1, '2026-03-02 09:00:00', 'Note', 'Text')");

    VBLProject held(pdb, Ref(pallas));
    try {
        held.Delete();
        ADD_FAILURE() << "a project whose task has a note was deleted";
    } catch (const VSQLSoftException& e) {
        EXPECT_EQ(SQL_ERROR_DEPENDENT_RECORDS, e.GetCode());
        EXPECT_EQ(u"Project currently has project notes.",
                  std::u16string(e.GetMessage().GetView()));
    }
    EXPECT_EQ(pallas, ProjectColumn(pallas, u"Id").Value());
    // The root, Build and Walls are all still there, so the refused delete did not remove part of
    // the tree.
    EXPECT_EQ(3, Sql(u"SELECT COUNT(*) FROM Task WHERE ProjectId = " + Decimal(pallas)));

    VBLProject free(pdb, Ref(vesta));
    free.Delete();
    EXPECT_TRUE(ProjectColumn(vesta, u"Id").IsNull());
    EXPECT_EQ(0, Sql(u"SELECT COUNT(*) FROM Task WHERE ProjectId = " + Decimal(vesta)));
    // Vesta went with its tasks, but neither note was touched, not even the one that carries its
    // number.
    EXPECT_EQ(2, Sql(u"SELECT COUNT(*) FROM TaskNote"));
}

TEST_P(DbVBLProject, AssigningCopiesTheRowAsStored) {
    const uint32_t id = SavedProject(u"Pallas");
    VBLProject source(pdb, Ref(id));
    source.SetProjectLeader(VBLUser(pdb, Ref(7)));
    source.SetClientBillingAllocationMethod(COST_ALLOCATION_SINGLE);
    // Copying goes by the stored row: the leader and the method set above are not saved, so the
    // copy shows neither. Save first if a copy is to carry such changes.
    VBLProject copy(source);
    EXPECT_TRUE(copy.GetProjectLeader().IsNull());
    EXPECT_EQ(COST_ALLOCATION_NONE, copy.GetClientBillingAllocationMethod());
    EXPECT_EQ(id, copy.GetId().Value());
}

TEST_P(DbVBLProject, ActivitiesListTheProjectsThatAllowThem) {
    const uint32_t design = InsertActivity(u"Design");
    const uint32_t idle = InsertActivity(u"Idle");
    const uint32_t second = SavedProject(u"Second");
    const uint32_t first = SavedProject(u"First");
    // The projects are created as Second, First and get the activity in the opposite order. The
    // result is expected by ascending project Id, hence min and max below.
    for (uint32_t id : {first, second}) {
        VBLProject project(pdb, Ref(id));
        VBLActivitySet activities(pdb);
        activities.AddObject(VBLActivity(pdb, Ref(design)));
        project.SetActivitySet(activities);
        project.Save();
    }
    VBLProjectSet projects;
    VBLActivity activity(pdb, Ref(design));
    activity.GetProjects(projects);
    ASSERT_EQ(2u, projects.GetCount());
    EXPECT_EQ(std::min(first, second), projects.GetObject(0).GetId().Value());
    EXPECT_EQ(std::max(first, second), projects.GetObject(1).GetId().Value());
    // Read once: a later row is not seen by the same object.
    Sql(u"DELETE FROM ProjectActivityAllowed");
    // The activity keeps the list from its first call, so it still reports two projects although
    // the rows are gone.
    activity.GetProjects(projects);
    EXPECT_EQ(2u, projects.GetCount());

    // projects still holds two entries when it is passed in. GetProjects must replace the content,
    // not add to it, so an activity that no project allows leaves the set empty.
    VBLActivity(pdb, Ref(idle)).GetProjects(projects);
    EXPECT_EQ(0u, projects.GetCount());
    VBLActivity(pdb, NullRef()).GetProjects(projects);
    EXPECT_EQ(0u, projects.GetCount());
}

INSTANTIATE_BUSINESS_DB(DbVBLProject);
