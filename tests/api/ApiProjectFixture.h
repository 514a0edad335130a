// The API's handler on a new company (ApiDbTest) with the root user logged in and projects
// added through the API: the Ids of the project, its root task and its tasks.
#pragma once

#include "ApiDbFixture.h"

#include <string>
#include <vector>

class ApiProjectTest : public ApiDbTest {
protected:
    struct Project {
        std::string id;
        std::string rootTask;
        std::vector<std::string> tasks;
    };

    void SetUp() override {
        ApiDbTest::SetUp();
        if (IsSkipped())
            return;
        ASSERT_EQ(Results(LogIn("root", "Root-pass-1")),
                  (std::vector<std::string>{"LoginActionRs 0"}));
    }

    // The project of the name with its tasks under the root task.
    Project AddProject(const std::string& name, const std::vector<std::string>& tasks) {
        Project project;
        const std::string added = Send("<ProjectAdd><Name>" + name + "</Name></ProjectAdd>");
        project.id = Element(added, "Id");
        project.rootTask =
            std::to_string(database->Exec(u"SELECT Id FROM Task WHERE ProjectId = " +
                                          Widen(project.id) + u" AND ParentId IS NULL"));
        for (const std::string& task : tasks) {
            const std::string answer =
                Send("<TaskAdd><Name>" + task + "</Name><ParentTaskRef><ProjectRef><Id>" +
                     project.id + "</Id></ProjectRef></ParentTaskRef></TaskAdd>");
            EXPECT_EQ(Results(answer), (std::vector<std::string>{"TaskAddRs 0"})) << answer;
            project.tasks.push_back(Element(answer, "Id"));
        }
        return project;
    }

    // The text of the first element of that name, an empty element's included ("<none>").
    static std::string Value(const std::string& answer, const std::string& name) {
        const size_t empty = answer.find("<" + name + "/>");
        const size_t full = answer.find("<" + name + ">");
        if (empty != std::string::npos && (full == std::string::npos || empty < full))
            return "";
        return Element(answer, name);
    }
    static std::u16string Widen(const std::string& text) {
        return std::u16string(Vantrel::Utf8ToWide(text.c_str()).GetView());
    }
    // How often the text occurs in the answer.
    static int Occurrences(const std::string& answer, const std::string& text) {
        int count = 0;
        for (size_t at = answer.find(text); at != std::string::npos;
             at = answer.find(text, at + text.size()))
            ++count;
        return count;
    }
};
