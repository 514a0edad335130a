// The timesheet approval-path editor on a new company database of both products: levels of
// approvers saved as nodes and links, the page errors, duplicate names and who may edit.
#include "app/AppTestSupport.h"

#include "pages/FormModuleStandIn.h"
#include "pages/sheets/VApprovalPathModules.h"

using Vantrel::String;
using Fields = std::vector<std::pair<std::u16string, std::u16string>>;

// Each test posts forms through a FormModuleStandIn to UpdateTimesheetApprovalPath, then reads the
// stored rows back from the database. SetUp fills in the users and the first path before Start,
// and the tests use what it left: user 2 behind admin, user 3 without rights, and the timesheet
// path 'Default'. An empty page name from Run means the post was saved; any other is the page that
// shows the error.
class ApprovalPathModuleTest : public ContextTest {
protected:
    void SetUp() override {
        ContextTest::SetUp();
        // A skip in the base SetUp leaves only that function, so without this check the inserts
        // below would run without a started context.
        if (IsSkipped())
            return;
        // User 3 is an employee without the configuration menu.
        InsertUser(*database, u"3, 'Eve', 'Employee'");
        database->Exec(u"INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)");
        // Type 0 is the timesheet kind; the duplicate-name case below collides with this row by
        // posting "default".
        database->Exec(u"INSERT INTO ApprovalPath (Name, Type, Disabled) VALUES ('Default', 0, 0)");
        Start();
        admin = std::make_unique<FormModuleStandIn>(context.get(), db, 2);
    }
    void TearDown() override {
        admin.reset();
        ContextTest::TearDown();
    }

    // The node rows of the path named, as "from>to:type" in node order.
    std::vector<std::string> NodeRows(const char16_t* name) {
        VSQLRowSet paths(db, u"ApprovalPath");
        paths.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(name)));
        EXPECT_EQ(paths.GetRowCount(), 1);
        // EXPECT_EQ records the failure but carries on, so this return keeps GetRow(0) from being
        // reached without a row.
        if (paths.GetRowCount() != 1)
            return {};
        VSQLRowSet rows(db, u"ApprovalPathNodes");
        // SQL promises no row order by itself; sorting by NodeId and then ToNodeId lets the tests
        // compare the whole vector.
        VSQLSortOrder order;
        order.Add(VSQLSortField(String(u"NodeId")));
        order.Add(VSQLSortField(String(u"ToNodeId")));
        rows.Select(WhereEqual(u"ApprovalPathId", paths.GetRow(0).GetField(u"Id")), &order);
        std::vector<std::string> out;
        for (int i = 0; i < rows.GetRowCount(); ++i) {
            const Row& row = rows.GetRow(i);
            // AndOr follows the type after a slash: "1>3:4/1" is node 1 leading to node 3,
            // approver type 4, AndOr 1.
            out.push_back(std::to_string(row.GetField(u"NodeId").Value()) + ">" +
                          std::to_string(row.GetField(u"ToNodeId").Value()) + ":" +
                          std::to_string(row.GetField(u"ApproverTypeId").Value()) + "/" +
                          std::to_string(row.GetField(u"AndOr").Value()));
        }
        return out;
    }
    // Counts paths of both kinds. Tests compare the count before and after, so the rows SetUp
    // inserted do not matter.
    int CountPaths() {
        VSQLRowSet paths(db, u"ApprovalPath");
        paths.Select();
        return paths.GetRowCount();
    }
    std::string Run(FormModuleStandIn& host, const Fields& fields) {
        host.Post(fields);
        return FormModuleStandIn::Narrow(VApprovalPathModules::UpdateTimesheetApprovalPath(host));
    }

    std::unique_ptr<FormModuleStandIn> admin;
};

// The approvers are numbered from 0 and read up to approverCount. The function is taken in any
// case, and the level " 2x" reads as 2. Levels 1, 1 and 2 with types 4, 2 and 3 become nodes 1, 2
// and 3, and both nodes of level 1 lead to node 3.
TEST_P(ApprovalPathModuleTest, AddSavesLevelsAsNodesAndLinks) {
    if (IsSkipped())
        return;
    EXPECT_EQ(Run(*admin, {{u"function", u"ADD"},
                           {u"*ApprovalPath.Name", u"Two levels"},
                           {u"approverCount", u"3"},
                           {u"Approval.Sequence0", u"1"},
                           {u"Approver.Type0", u"4"},
                           {u"Approval.Sequence1", u"1"},
                           {u"Approver.Type1", u"2"},
                           {u"Approval.Sequence2", u" 2x"},
                           {u"Approver.Type2", u"3"}}),
              "");
    EXPECT_EQ(admin->Var("_error"), "<unset>");
    // Links 1 (1 to 3) and 2 (2 to 3); node 3 leaves nothing and has its own row.
    EXPECT_EQ(NodeRows(u"Two levels"), (std::vector<std::string>{"1>3:4/1", "2>3:2/1", "3>3:3/1"}));
}

// The add stores one approver, whose row would be "1>1:4/1". The edit posts two levels, and the
// exact comparison at the end would fail if that first row were still there beside the new ones.
TEST_P(ApprovalPathModuleTest, EditReplacesTheNodesOfThePath) {
    if (IsSkipped())
        return;
    Run(*admin, {{u"function", u"add"},
                 {u"*ApprovalPath.Name", u"Mine"},
                 {u"approverCount", u"1"},
                 {u"Approval.Sequence0", u"1"},
                 {u"Approver.Type0", u"4"}});
    VSQLRowSet paths(db, u"ApprovalPath");
    paths.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"Mine")));
    // The database gives the Id, so it is read back and posted as text, as a form would send it.
    const String id = paths.GetRow(0).GetField(u"Id").Format();
    EXPECT_EQ(Run(*admin, {{u"function", u"edit"},
                           {u"ApprovalPathId", id.GetText()},
                           {u"*ApprovalPath.Name", u"Mine"},
                           {u"approverCount", u"2"},
                           {u"Approval.Sequence0", u"1"},
                           {u"Approver.Type0", u"4"},
                           {u"Approval.Sequence1", u"2"},
                           {u"Approver.Type1", u"2"}}),
              "");
    EXPECT_EQ(NodeRows(u"Mine"), (std::vector<std::string>{"1>2:4/1", "2>2:2/1"}));
}

TEST_P(ApprovalPathModuleTest, PageErrorsSaveNothing) {
    if (IsSkipped())
        return;
    const int before = CountPaths();
    struct Case {
        const char* name;
        Fields fields;
        const char* page;
        const char* error;
        const char* errorField;
    };
    // The first case posts its own errorpage and gets it back; the others fall back to
    // current.vhtml. An Id of 0 is repeated in the message, while "abc" has no number to show. A
    // name of two blanks counts as empty, and "default" matches the stored 'Default' whatever the
    // case.
    const Case cases[] = {
        {"edit of Id 0",
         {{u"function", u"edit"},
          {u"ApprovalPathId", u"0"},
          {u"*ApprovalPath.Name", u"x"},
          {u"errorpage", u"paths.vhtml"}},
         "paths.vhtml",
         "Invalid Timesheet Approval Path Id (Id = 0)",
         "UpdateTimesheetApprovalPath.edit"},
        {"edit of an Id that does not parse",
         {{u"function", u"edit"}, {u"ApprovalPathId", u"abc"}, {u"*ApprovalPath.Name", u"x"}},
         "current.vhtml",
         "Invalid Timesheet Approval Path Id",
         "UpdateTimesheetApprovalPath.edit"},
        {"no function",
         {{u"*ApprovalPath.Name", u"x"}},
         "current.vhtml",
         "Function not specified",
         "<unset>"},
        {"unknown function",
         {{u"function", u"copy"}, {u"*ApprovalPath.Name", u"x"}},
         "current.vhtml",
         "Unknown function",
         "<unset>"},
        {"empty name",
         {{u"function", u"add"}, {u"*ApprovalPath.Name", u"  "}},
         "current.vhtml",
         "All required fields have not been entered.",
         "ApprovalPath.Name"},
        {"name of another timesheet path on add",
         {{u"function", u"add"}, {u"*ApprovalPath.Name", u"default"}},
         "current.vhtml",
         "Record already exists.",
         "ApprovalPath.Name"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Run(*admin, c.fields), c.page) << c.name;
        EXPECT_EQ(admin->Var("_error"), c.error) << c.name;
        EXPECT_EQ(admin->Var("_errorfield"), c.errorField) << c.name;
    }
    EXPECT_EQ(CountPaths(), before);
}

// Uniqueness is checked within one Type and without regard to case. After the first add there are
// two paths called 'Shared', one of each kind, so renaming 'Other' to "SHARED" meets the timesheet
// one. The adds post no approverCount, and a path without approvers is still saved.
TEST_P(ApprovalPathModuleTest, NamesAreUniquePerKind) {
    if (IsSkipped())
        return;
    database->Exec(u"INSERT INTO ApprovalPath (Name, Type, Disabled) VALUES ('Shared', 1, 0)");
    // An expense path's name is free for a timesheet path, once.
    EXPECT_EQ(Run(*admin, {{u"function", u"add"}, {u"*ApprovalPath.Name", u"Shared"}}), "");
    EXPECT_EQ(Run(*admin, {{u"function", u"add"}, {u"*ApprovalPath.Name", u"Other"}}), "");
    VSQLRowSet paths(db, u"ApprovalPath");
    paths.Select(WhereEqual(u"Name", VSQLChar::VSQLCharFromValue(u"Other")));
    const String id = paths.GetRow(0).GetField(u"Id").Format();
    EXPECT_EQ(Run(*admin, {{u"function", u"edit"},
                           {u"ApprovalPathId", id.GetText()},
                           {u"*ApprovalPath.Name", u"SHARED"}}),
              "current.vhtml");
    EXPECT_EQ(admin->Var("_error"), "Record already exists.");
    // Saving a path under its own name is no duplicate.
    EXPECT_EQ(Run(*admin, {{u"function", u"edit"},
                           {u"ApprovalPathId", id.GetText()},
                           {u"*ApprovalPath.Name", u"Other"}}),
              "");
}

// The first half checks the session's user, the second the bound on the approver loop.
// 2147483647999 does not fit a 32-bit int, yet one entry is posted and one node is stored. As the
// last node it has no follower, so its row points to itself: "1>1:4/1".
TEST_P(ApprovalPathModuleTest, OnlyAdministratorsEditPathsAndHugeCountsAreHarmless) {
    if (IsSkipped())
        return;
    FormModuleStandIn employee(context.get(), db, 3);
    const int before = CountPaths();
    EXPECT_EQ(Run(employee, {{u"function", u"add"}, {u"*ApprovalPath.Name", u"Sneaky"}}),
              "current.vhtml");
    EXPECT_EQ(employee.Var("_error"), "Permission denied.");
    EXPECT_EQ(CountPaths(), before);
    // A count far past what was posted reads only the posted entries.
    EXPECT_EQ(Run(*admin, {{u"function", u"add"},
                           {u"*ApprovalPath.Name", u"Big"},
                           {u"approverCount", u"2147483647999"},
                           {u"Approval.Sequence0", u"1"},
                           {u"Approver.Type0", u"4"}}),
              "");
    EXPECT_EQ(NodeRows(u"Big"), (std::vector<std::string>{"1>1:4/1"}));
}

// TEST_P only defines the test bodies; without an instantiation none of them would run.
INSTANTIATE_PRODUCTS(ApprovalPathModuleTest);
