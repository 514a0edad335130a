// The historical project rate commands of the XML API on both products: an entry set into a
// history merges with its neighbours of the same rate, a member's first rate must hold from the
// start, a failed change leaves every rate as it was, and the queries list the stored entries.
#include "ApiProjectFixture.h"

#include <algorithm>
#include <string>
#include <vector>

class ApiProjectRateCommandsTest : public ApiProjectTest {
protected:
    static std::string Rate(const std::string& amount, const std::string& date) {
        return "<HistoricalRate><Rate><Amount>" + amount + "</Amount></Rate><EffectiveDate>" +
               date + "</EffectiveDate></HistoricalRate>";
    }
    static std::string ProjectRef(const Project& project) {
        return "<ProjectRef><Id>" + project.id + "</Id></ProjectRef>";
    }
    std::string SetProjectRate(const Project& project, const std::string& amount,
                               const std::string& date) {
        return Send("<HistoricalProjectRateMod>" + ProjectRef(project) + Rate(amount, date) +
                    "</HistoricalProjectRateMod>");
    }
    // The project's history [from the start: 10, from March 1: 20].
    Project TenThenTwenty(const std::string& name) {
        Project project = AddProject(name, {});
        EXPECT_EQ(Results(SetProjectRate(project, "10", "")),
                  (std::vector<std::string>{"HistoricalProjectRateModRs 0"}));
        EXPECT_EQ(Results(SetProjectRate(project, "20", "March 1, 2026")),
                  (std::vector<std::string>{"HistoricalProjectRateModRs 0"}));
        return project;
    }
    // The entries of the project's history as "amount from until".
    std::vector<std::string> History(const Project& project) {
        const std::string answer =
            Send("<HistoricalProjectRateQuery><SearchParam>" + ProjectRef(project) +
                 "</SearchParam></HistoricalProjectRateQuery>");
        std::vector<std::string> entries;
        for (size_t at = answer.find("<HistoricalRate>"); at != std::string::npos;
             at = answer.find("<HistoricalRate>", at + 1)) {
            const std::string rate = answer.substr(at);
            entries.push_back(Amount(Value(rate, "Amount")) + " " + Value(rate, "EffectiveDate") +
                              " " + Value(rate, "EffectiveUntilDate"));
        }
        std::sort(entries.begin(), entries.end());
        return entries;
    }
    // The amount without the zeros of its decimals.
    static std::string Amount(std::string text) {
        if (text.find('.') != std::string::npos) {
            text.erase(text.find_last_not_of('0') + 1);
            if (text.back() == '.')
                text.pop_back();
        }
        return text;
    }
};

TEST_P(ApiProjectRateCommandsTest, AnEntryMergesWithItsNeighboursOfTheSameRate) {
    if (IsSkipped())
        return;
    struct Case {
        std::string name;
        std::string amount;
        std::string date;
        std::string effective;
        std::string until;
        std::vector<std::string> history;
    };
    const std::vector<Case> cases = {
        // The same rate later merges into March 1.
        {"Same",
         "20",
         "May 1, 2026",
         "March 1, 2026",
         "",
         {"10  February 28, 2026", "20 March 1, 2026 "}},
        {"Higher",
         "30",
         "May 1, 2026",
         "May 1, 2026",
         "",
         {"10  February 28, 2026", "20 March 1, 2026 April 30, 2026", "30 May 1, 2026 "}},
        // A date that holds an entry takes the new rate, and the run of tens merges.
        {"Replaced", "10", "March 1, 2026", "", "", {"10  "}},
        {"Earlier",
         "15",
         "January 1, 2026",
         "January 1, 2026",
         "February 28, 2026",
         {"10  December 31, 2025", "15 January 1, 2026 February 28, 2026", "20 March 1, 2026 "}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Project project = TenThenTwenty(c.name);
        const std::string answer = SetProjectRate(project, c.amount, c.date);
        ASSERT_EQ(Results(answer), (std::vector<std::string>{"HistoricalProjectRateModRs 0"}))
            << answer;
        EXPECT_EQ(Element(answer, "ProjectId"), project.id);
        EXPECT_EQ(Value(answer, "EffectiveDate"), c.effective) << answer;
        EXPECT_EQ(Value(answer, "EffectiveUntilDate"), c.until) << answer;
        EXPECT_EQ(History(project), c.history);
    }
    // Another currency of the same amount does not merge.
    database->Exec(u"INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES "
                   u"(70, 'EUR', 'Euro', 0)");
    const Project euro = TenThenTwenty("Euro");
    EXPECT_EQ(Value(Send("<HistoricalProjectRateMod>" + ProjectRef(euro) +
                         "<HistoricalRate><Rate><Amount>20</Amount><CurrencyRef><Symbol>EUR"
                         "</Symbol></CurrencyRef></Rate><EffectiveDate>May 1, 2026"
                         "</EffectiveDate></HistoricalRate></HistoricalProjectRateMod>"),
                    "EffectiveDate"),
              "May 1, 2026");
}

TEST_P(ApiProjectRateCommandsTest, MemberRatesMustHoldFromTheStart) {
    if (IsSkipped())
        return;
    database->Exec(u"INSERT INTO ProjectRole (Id, Name, Description, CurrencyId, Rate, "
                   u"Disabled) VALUES (90, 'Engineer', NULL, 1, 100, 0)");
    const Project apollo = AddProject("Apollo", {});
    const std::string ella = "<UserRef><LoginName>ella</LoginName></UserRef>";
    const std::string department = "<DepartmentRef><Id>1</Id></DepartmentRef>";
    const std::string role = "<ProjectRoleRef><Id>90</Id></ProjectRoleRef>";
    const std::string undefined =
        "statusMessage=\"An unexpected error occured: 610: VBLRateBase::SetHistoricalRateSet - "
        "Undefined at Past.\"";
    struct Case {
        std::string command;
        std::string member;
        std::string date;
        std::string result;
    };
    const std::vector<Case> cases = {
        {"HistoricalProjectUserRateMod", ella, "March 1, 2026", "2000"},
        {"HistoricalProjectUserRateMod", ella, "", "0"},
        {"HistoricalProjectUserRateMod", ella, "March 1, 2026", "0"},
        {"HistoricalProjectDepartmentRateMod", department, "March 1, 2026", "2000"},
        {"HistoricalProjectDepartmentRateMod", department, "", "0"},
        {"HistoricalProjectProjectRoleRateMod", role, "March 1, 2026", "2000"},
        {"HistoricalProjectProjectRoleRateMod", role, "", "0"},
        // Impossible dates, a missing member or rate.
        {"HistoricalProjectUserRateMod", ella, "February 30, 2026", "2016"},
        {"HistoricalProjectUserRateMod", ella, "Someday", "2016"},
        {"HistoricalProjectUserRateMod", "", "", "2005"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command + " " + c.date);
        const std::string answer = Send("<" + c.command + ">" + ProjectRef(apollo) + c.member +
                                        Rate("40", c.date) + "</" + c.command + ">");
        EXPECT_EQ(Results(answer), (std::vector<std::string>{c.command + "Rs " + c.result}))
            << answer;
        if (c.result == "2000") {
            EXPECT_NE(answer.find(undefined), std::string::npos) << answer;
        }
    }
    EXPECT_EQ(Results(Send("<HistoricalProjectRateMod>" + ProjectRef(apollo) +
                           "<HistoricalRate><EffectiveDate/></HistoricalRate>"
                           "</HistoricalProjectRateMod>")),
              (std::vector<std::string>{"HistoricalProjectRateModRs 2005"}));

    // Ella's history [from the start: 40, from March 1: 40] merged into one entry.
    const std::string users = Send("<HistoricalProjectUserRateQuery><SearchParam>" + ella +
                                   "</SearchParam></HistoricalProjectUserRateQuery>");
    EXPECT_EQ(Occurrences(users, "<HistoricalProjectUserRate>"), 1) << users;
    EXPECT_NE(users.find("<ProjectId>" + apollo.id + "</ProjectId><UserId>3</UserId>"),
              std::string::npos)
        << users;
    for (const char* query :
         {"HistoricalProjectDepartmentRateQuery", "HistoricalProjectProjectRoleRateQuery",
          "HistoricalProjectRoleRateQuery"}) {
        const std::string answer = Send("<" + std::string(query) + "><SearchParam>" +
                                        ProjectRef(apollo) + "</SearchParam></" + query + ">");
        EXPECT_EQ(Occurrences(answer, "<HistoricalRate>"), 1) << answer;
    }
    // The role query's second name came with "6.5".
    EXPECT_EQ(
        Results(Send("<HistoricalProjectRoleRateQuery/><HistoricalProjectProjectRoleRateQuery/>",
                     "continue", "6.2")),
        (std::vector<std::string>{"UnrecognizedCommandRs 2018",
                                  "HistoricalProjectProjectRoleRateQueryRs 0"}));
}

TEST_P(ApiProjectRateCommandsTest, AFailedChangeLeavesEveryRateAsItWas) {
    if (IsSkipped())
        return;
    const Project apollo = TenThenTwenty("Apollo");
    const long long entries = Count(u"FROM TaskRateEntry");
    const long long userRates = Count(u"FROM ProjectUserRate");
    // The root user's rate is no one's to list.
    ASSERT_EQ(Results(Send("<HistoricalProjectUserRateMod>" + ProjectRef(apollo) +
                           "<UserRef><LoginName>root</LoginName></UserRef>" + Rate("50", "") +
                           "</HistoricalProjectUserRateMod>")),
              (std::vector<std::string>{"HistoricalProjectUserRateModRs 0"}));
    EXPECT_EQ(
        Occurrences(Send("<HistoricalProjectUserRateQuery><SearchParam>" + ProjectRef(apollo) +
                         "</SearchParam></HistoricalProjectUserRateQuery>"),
                    "<HistoricalProjectUserRate>"),
        0);
    const std::string answer =
        Send("<HistoricalProjectUserRateMod>" + ProjectRef(apollo) +
             "<UserRef><LoginName>ella</LoginName></UserRef>" + Rate("50", "April 1, 2026") +
             "</HistoricalProjectUserRateMod>");
    EXPECT_EQ(Results(answer), (std::vector<std::string>{"HistoricalProjectUserRateModRs 2000"}));
    EXPECT_EQ(Count(u"FROM TaskRateEntry"), entries + 1);
    EXPECT_EQ(Count(u"FROM ProjectUserRate"), userRates + 1);
    EXPECT_EQ(History(apollo),
              (std::vector<std::string>{"10  February 28, 2026", "20 March 1, 2026 "}));

    // A plain user changes no rate, but reads them.
    NewSession();
    ASSERT_EQ(Results(LogIn("ella", "Ella-pass-1")), (std::vector<std::string>{"LoginActionRs 0"}));
    EXPECT_EQ(Results(SetProjectRate(apollo, "99", "")),
              (std::vector<std::string>{"HistoricalProjectRateModRs 2009"}));
    EXPECT_EQ(History(apollo),
              (std::vector<std::string>{"10  February 28, 2026", "20 March 1, 2026 "}));
}

INSTANTIATE_PRODUCTS(ApiProjectRateCommandsTest);
