// The project team and task assignment commands of the XML API on both products: members with
// their rate types in list order, the refusals, a command that fails taken back whole, removed
// members taken off the tasks, and task entries that make their members part of the team.
#include "ApiProjectFixture.h"

#include <string>
#include <vector>

class ApiTeamCommandsTest : public ApiProjectTest {
protected:
    void SetUp() override {
        ApiProjectTest::SetUp();
        if (IsSkipped())
            return;
        database->Exec(u"INSERT INTO ProjectRole (Id, Name, Description, CurrencyId, Rate, "
                       u"Disabled) VALUES (90, 'Engineer', NULL, 1, 100, 0)");
        database->Exec(u"INSERT INTO ProjectRole (Id, Name, Description, CurrencyId, Rate, "
                       u"Disabled) VALUES (91, 'Analyst', NULL, 1, 80, 0)");
        apollo = AddProject("Apollo", {"Design", "Build"});
        const std::string roles =
            Send("<ProjectMod>" + ProjectRef() +
                 "<ProjectRoleAdd><ProjectRoleRef><Id>91</Id></ProjectRoleRef></ProjectRoleAdd>"
                 "<ProjectRoleAdd><ProjectRoleRef><Id>90</Id></ProjectRoleRef></ProjectRoleAdd>"
                 "</ProjectMod>");
        ASSERT_EQ(Results(roles), (std::vector<std::string>{"ProjectModRs 0"})) << roles;
    }
    std::string ProjectRef() const { return "<ProjectRef><Id>" + apollo.id + "</Id></ProjectRef>"; }
    std::string TaskRef(int task) const {
        return "<TaskRef><Id>" + apollo.tasks[static_cast<size_t>(task)] + "</Id></TaskRef>";
    }
    static std::string Member(const std::string& element, const std::string& inside) {
        return "<" + element + ">" + inside + "</" + element + ">";
    }
    static std::string User(const char* login) {
        return std::string("<UserRef><LoginName>") + login + "</LoginName></UserRef>";
    }
    static std::string Rate(const char* action, const std::string& type,
                            const std::string& role = "") {
        return std::string("<") + action + "><Type>" + type + "</Type>" +
               (role.empty() ? "" : "<ProjectRoleRef><Id>" + role + "</Id></ProjectRoleRef>") +
               "</" + action + ">";
    }
    std::string Team() {
        return Send("<ProjectTeamQuery><SearchParam>" + ProjectRef() +
                    "</SearchParam></ProjectTeamQuery>");
    }

    Project apollo;
};

TEST_P(ApiTeamCommandsTest, MembersAndTheirRateTypesInListOrder) {
    if (IsSkipped())
        return;
    // A new project is open to everybody at the project rate.
    const std::string fresh = Send("<ProjectTeamQuery><DefaultInformation/><SearchParam/>"
                                   "</ProjectTeamQuery>");
    EXPECT_NE(fresh.find("<ProjectTeam><ProjectId/><MemberAll><RateType><Type>"
                         "ProjectRate</Type></RateType></MemberAll></ProjectTeam>"),
              std::string::npos)
        << fresh;

    const std::string answer = Send(
        "<ProjectTeamMod>" + ProjectRef() +
        Member("MemberUserAdd",
               User("ella") + Rate("RateTypeAdd", "ProjectRoleRate", "91") +
                   Rate("RateTypeAdd", "UserRate") + Rate("RateTypeAdd", "ProjectRoleRate", "90") +
                   Rate("RateTypeAdd", "ProjectRate") + Rate("RateTypeAdd", "UserRate")) +
        Member("MemberDepartmentAdd", "<DepartmentRef><Id>1</Id></DepartmentRef>" +
                                          Rate("RateTypeAdd", "DepartmentRate")) +
        // Olga's list changes, but she does not join.
        Member("MemberUserMod", User("olga") + Rate("RateTypeAdd", "ProjectRate")) +
        "</ProjectTeamMod>");
    ASSERT_EQ(Results(answer), (std::vector<std::string>{"ProjectTeamModRs 0"})) << answer;
    const std::string expected =
        "<ProjectTeam><ProjectId>" + apollo.id +
        "</ProjectId><MemberAll><RateType><Type>ProjectRate</Type></RateType></MemberAll>"
        "<MemberDepartment><DepartmentId>1</DepartmentId><RateType><Type>DepartmentRate</Type>"
        "</RateType></MemberDepartment><MemberUser><UserId>3</UserId><RateType><Type>"
        "ProjectRoleRate</Type><RoleId>90</RoleId></RateType><RateType><Type>ProjectRoleRate"
        "</Type><RoleId>91</RoleId></RateType><RateType><Type>UserRate</Type></RateType>"
        "<RateType><Type>ProjectRate</Type></RateType></MemberUser></ProjectTeam>";
    EXPECT_NE(answer.find(expected), std::string::npos) << answer;
    // The query writes the stored team the same way, once for its two matching members.
    const std::string found =
        Send("<ProjectTeamQuery><SearchParam><or><MemberUser>" + User("ella") +
             "</MemberUser><MemberDepartment><DepartmentRef><Id>1</Id></DepartmentRef>"
             "</MemberDepartment></or></SearchParam></ProjectTeamQuery>");
    EXPECT_EQ(Occurrences(found, "<ProjectTeam>"), 1) << found;
    EXPECT_NE(found.find(expected), std::string::npos) << found;
    EXPECT_EQ(Count(u"FROM ProjectUserRateType WHERE UserId = 5"), 1);
    EXPECT_EQ(Results(Send("<ProjectTeamQuery/>")),
              (std::vector<std::string>{"ProjectTeamQueryRs 0"}));
}

TEST_P(ApiTeamCommandsTest, RefusalsAndFailuresLeaveTheTeamAsItWas) {
    if (IsSkipped())
        return;
    const std::string before = Team();
    struct Case {
        std::string inside;
        std::string result;
    };
    const std::vector<Case> cases = {
        {Member("MemberAllMod", Rate("RateTypeAdd", "UserRate")), "ProjectTeamModRs 2016"},
        {Member("MemberUserAdd", User("ella") + Rate("RateTypeAdd", "DepartmentRate")),
         "ProjectTeamModRs 2016"},
        {Member("MemberUserAdd", User("ella") + Rate("RateTypeAdd", "Overtime")),
         "ProjectTeamModRs 2016"},
        {Member("MemberUserAdd", Rate("RateTypeAdd", "ProjectRate")), "ProjectTeamModRs 2005"},
        {Member("MemberUserAdd", User("ella") + Rate("RateTypeAdd", "ProjectRoleRate")),
         "ProjectTeamModRs 2005"},
        // Ella joins with her own rate, then the everybody list loses its last type: the
        // failure takes her back out, with the rate she was given.
        {Member("MemberUserAdd", User("ella") + Rate("RateTypeAdd", "UserRate")) +
             Member("MemberAllMod", Rate("RateTypeDel", "ProjectRate")),
         "ProjectTeamModRs 2000"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inside);
        const std::string answer =
            Send("<ProjectTeamMod>" + ProjectRef() + c.inside + "</ProjectTeamMod>");
        EXPECT_EQ(Results(answer), (std::vector<std::string>{c.result})) << answer;
        EXPECT_EQ(Team(), before);
    }
    EXPECT_NE(Send("<ProjectTeamMod>" + ProjectRef() +
                   Member("MemberAllMod", Rate("RateTypeDel", "ProjectRate")) + "</ProjectTeamMod>")
                  .find("VBLBilling::SetAllBillingTypeSet - Set is empty."),
              std::string::npos);
    EXPECT_EQ(Count(u"FROM ProjectUserRate WHERE UserId = 3"), 0);
    EXPECT_EQ(Count(u"FROM UserProjectAssignments WHERE UserId = 3"), 0);

    // A plain user changes neither the team nor a task's entries.
    NewSession();
    ASSERT_EQ(Results(LogIn("ella", "Ella-pass-1")), (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_EQ(
        Results(Send("<ProjectTeamMod>" + ProjectRef() + Member("MemberUserAdd", User("ella")) +
                     "</ProjectTeamMod><TaskAssignmentMod>" + TaskRef(0) +
                     "<AllAssignmentDel/></TaskAssignmentMod>")),
        (std::vector<std::string>{"ProjectTeamModRs 2009", "TaskAssignmentModRs 2009"}));
}

TEST_P(ApiTeamCommandsTest, TaskEntriesAndTheTeam) {
    if (IsSkipped())
        return;
    // Denying Ella a task makes her one of the team.
    const std::string denied =
        Send("<TaskAssignmentMod>" + TaskRef(0) +
             Member("UserAssignmentAdd", User("ella") + "<Status>deny</Status>") +
             Member("UserAssignmentAdd", User("olga") + "<Status>Allow</Status>") +
             Member("DepartmentAssignmentAdd",
                    "<DepartmentRef><Id>1</Id></DepartmentRef><Status>Allow</Status>") +
             "</TaskAssignmentMod>");
    ASSERT_EQ(Results(denied), (std::vector<std::string>{"TaskAssignmentModRs 0"})) << denied;
    EXPECT_NE(denied.find("<TaskAssignment><TaskId>" + apollo.tasks[0] +
                          "</TaskId><DepartmentAssignment><DepartmentId>1</DepartmentId><Status>"
                          "Allow</Status></DepartmentAssignment><UserAssignment><UserId>3</UserId>"
                          "<Status>Deny</Status></UserAssignment><UserAssignment><UserId>5"
                          "</UserId><Status>Allow</Status></UserAssignment></TaskAssignment>"),
              std::string::npos)
        << denied;
    const std::string team = Send("<ProjectTeamQuery><SearchParam><MemberUser>" + User("ella") +
                                  "</MemberUser></SearchParam></ProjectTeamQuery>");
    EXPECT_NE(team.find("<MemberUser><UserId>3</UserId>"), std::string::npos) << team;
    const std::string deny =
        Send("<TaskAssignmentQuery><SearchParam><UserAssignment><Status>Deny</Status>"
             "</UserAssignment></SearchParam></TaskAssignmentQuery>");
    EXPECT_EQ(Occurrences(deny, "<TaskAssignment>"), 1) << deny;
    EXPECT_NE(deny.find("<UserId>3</UserId><Status>Deny</Status>"), std::string::npos) << deny;
    EXPECT_NE(deny.find("<UserId>5</UserId><Status>Allow</Status>"), std::string::npos) << deny;

    struct Case {
        std::string inside;
        std::string result;
    };
    const std::string task = TaskRef(0);
    const std::vector<Case> failures = {
        {task + Member("UserAssignmentAdd", User("ella") + "<Status>Maybe</Status>"),
         "TaskAssignmentModRs 2016"},
        {task + Member("UserAssignmentAdd", User("ella") + "<Status></Status>"),
         "TaskAssignmentModRs 2016"},
        {task + Member("UserAssignmentAdd", User("ella")), "TaskAssignmentModRs 2005"},
        // The reference is read before the status.
        {task + Member("UserAssignmentAdd", User("nobody") + "<Status>Maybe</Status>"),
         "TaskAssignmentModRs 2014"},
        {"<AllAssignmentDel/>", "TaskAssignmentModRs 2005"},
    };
    for (const Case& c : failures) {
        SCOPED_TRACE(c.inside);
        const std::string answer = Send("<TaskAssignmentMod>" + c.inside + "</TaskAssignmentMod>");
        EXPECT_EQ(Results(answer), (std::vector<std::string>{c.result})) << answer;
    }

    // Removing Ella from the team takes her entries off every task; Olga's stay.
    const std::string removed = Send("<ProjectTeamMod>" + ProjectRef() +
                                     Member("MemberUserDel", User("ella")) + "</ProjectTeamMod>");
    ASSERT_EQ(Results(removed), (std::vector<std::string>{"ProjectTeamModRs 0"})) << removed;
    EXPECT_EQ(removed.find("<UserId>3</UserId>"), std::string::npos) << removed;
    EXPECT_EQ(Count(u"FROM TaskUserAssignments WHERE UserId = 3"), 0);
    EXPECT_EQ(Count(u"FROM TaskUserAssignments WHERE UserId = 5"), 1);
    // Taking an entry off a task keeps its member on the team.
    Send("<TaskAssignmentMod>" + TaskRef(0) + Member("UserAssignmentDel", User("olga")) +
         "</TaskAssignmentMod>");
    EXPECT_EQ(Count(u"FROM TaskUserAssignments WHERE UserId = 5"), 0);
    EXPECT_EQ(Count(u"FROM UserProjectAssignments WHERE UserId = 5"), 1);
}

INSTANTIATE_PRODUCTS(ApiTeamCommandsTest);
