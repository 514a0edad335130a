// The XML API's command handler, one per request: it checks the request's header (the "xml"
// declaration, the "zqapi" version and the Request element with its "actionOnError"), runs the
// Request's commands in order, each found by name in the command table of the request's
// version, and answers a Response element with one result element per command run.
//
// Each command runs in its own transaction and writes its result into a buffer of its own, so
// that a command that fails after it began writing answers with its failure alone. The three
// policies on a failed command: "continue" runs the next one; "stop" runs none after it;
// "rollback" runs none after it either, runs all of them inside one transaction of the
// request that is committed only when none failed, and answers only once that transaction has
// ended: then every command that had succeeded answers 2010 without its data.
//
// The commands are member operations, bound in the command table (VApiCommandTable.cpp); a
// command receives a copy of its element, the cursor on it, with the handler as its API
// context. The session carries the API conversation between requests: the application that
// HelloAction named with its banner, and the login of LoginAction.
#pragma once

#include "api/VApiContext.h"
#include "api/VApiProtocolHandler.h"
#include "api/VApiStatus.h"
#include "data/VSQLQuery.h"
#include "data/VXmlCallbackDocument.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

class VBLIntegrationApplication;
class VBLIntegrationProfile;
class VBLObjectKeyMapping;
class VBLClient;
class VBLProject;
struct ProjectRateMember;
class VBLRateEntry;
class VBLTask;
class VBLUser;
class VSearchFieldMap;
class VSQLQuery;
class VSQLSortOrder;
class Row;
class VXmlOutput;

class VApiHandler : public VApiProtocolHandler, public VApiContext {
public:
    using VApiStatus = Vantrel::Zvn::Api::VApiStatus;
    using Command = void (VApiHandler::*)(VXmlCallbackDocument& command);
    // One row of the command table: the name as results spell it, the operation, whether it
    // may run in a session that is not logged in, and its first and last API version.
    struct CommandRow {
        const char16_t* name;
        Command handler;
        bool loginFree;
        int firstVersion;
        int lastVersion;
    };
    static const std::vector<CommandRow>& GetCommandTable();

    // The output is not owned.
    VApiHandler(const VApiRequestContext& request, VXmlOutput* output);
    ~VApiHandler() override;

    // --- VApiProtocolHandler ---
    void Run(const Vantrel::String& requestTarget, VXmlCallbackDocument& document) override;
    // The "xml" declaration and a Response carrying the code's status alone.
    void ReportError(int code) override;
    void ReportStatus(const Vantrel::Zvn::Api::VApiStatus& status) override;

    // Answers the request document.
    void Run(VXmlCallbackDocument& document);
    // The row of the command in the request's API version (names compared without regard to
    // case), or -1.
    int FindCommand(const Vantrel::String& name) const { return FindCommand(m_version, name); }
    static int FindCommand(int version, const Vantrel::String& name);
    const Vantrel::String& GetCommandName() const { return m_commandName; }
    const Vantrel::String& GetCommandId() const { return m_commandId; }
    VXmlOutput& GetOutput() { return *m_output; }
    VApiContextRef GetContextRef() { return VApiContextRef{m_request.database, this}; }
    ISQLDatabase* GetDatabase() const { return m_request.database; }
    VUserContext* GetSession() const { return m_request.session; }

    // --- VApiContext ---
    int GetApiVersion() override { return m_version; }
    void SetAssignedId(const Vantrel::String& name, int64_t id) override;
    int64_t GetAssignedId(const Vantrel::String& name) override;
    void RecordAssignedId(const VSQLDatum& id) override;
    void ResolveReference(VSQLDatum& out, const Vantrel::String& text, const char16_t* table,
                          const char16_t* matchColumn, const char16_t* resultColumn,
                          const VSQLQuery* extra) override;
    bool HasPermission(const Vantrel::String& name, bool throwIfNot) override;
    VSQLDatum GetUserId() override;
    VSQLDatum GetClientRootId() override;
    VSQLDatum GetRootUserId() override;

    // --- Writers of the results ---
    // The "xml" declaration and the Response element with the status, left current.
    static void WriteResponseStart(VXmlOutput& output, const VApiStatus& status);
    // The result element of the current command (or of the name given), "Rs" after the name,
    // with "commandId" (the one given, else the current command's; only when not empty) and
    // the status, left current: a command that writes data calls OpenChildren next.
    void WriteCommandResult(const VApiStatus& status, const char16_t* name = nullptr);
    static void WriteCommandResult(VXmlOutput& output, const Vantrel::String& commandId,
                                   const Vantrel::String& name, const VApiStatus& status);
    static void WriteStatusAttributes(VXmlOutput& output, const VApiStatus& status);
    // Restates the results at the document's current level after a failed rollback request:
    // every result that had succeeded becomes 2010 (2011 when one of its results inside
    // failed) and loses its data, a failed one keeps its status; only the status attributes and
    // "commandId" stay. True when a result failed.
    static bool RestateResultStatuses(VXmlCallbackDocument& document);

    // --- Commands (each file of the command family says how) ---
    void HelloAction(VXmlCallbackDocument& command);
    // LoginAction and LogoutAction.
    void LoginAction(VXmlCallbackDocument& command);
    // RegisterApplicationAction and AuthorizeApplicationAction.
    void RegisterApplicationAction(VXmlCallbackDocument& command);
    void HostQuery(VXmlCallbackDocument& command);
    void SessionQuery(VXmlCallbackDocument& command);
    void ObjectKeyMappingAdd(VXmlCallbackDocument& command);
    void ObjectKeyMappingDel(VXmlCallbackDocument& command);
    void ObjectKeyMappingQuery(VXmlCallbackDocument& command);
    void IntegrationProfileAdd(VXmlCallbackDocument& command);
    void IntegrationProfileMod(VXmlCallbackDocument& command);
    void IntegrationProfileDel(VXmlCallbackDocument& command);
    void IntegrationProfileQuery(VXmlCallbackDocument& command);
    // UserQuery, UserAdd, UserMod, UserDel.
    void UserQuery(VXmlCallbackDocument& command);
    void UserAdd(VXmlCallbackDocument& command);
    void UserMod(VXmlCallbackDocument& command);
    void UserDel(VXmlCallbackDocument& command);
    void HistoricalUserCostRateMod(VXmlCallbackDocument& command);
    void HistoricalUserCostRateQuery(VXmlCallbackDocument& command);
    void EmployeeTypeQuery(VXmlCallbackDocument& command);
    void ProjectAdd(VXmlCallbackDocument& command);
    void ProjectMod(VXmlCallbackDocument& command);
    void ProjectDel(VXmlCallbackDocument& command);
    void ProjectQuery(VXmlCallbackDocument& command);
    void TaskQuery(VXmlCallbackDocument& command);
    void TaskAdd(VXmlCallbackDocument& command);
    void TaskMod(VXmlCallbackDocument& command);
    void TaskDel(VXmlCallbackDocument& command);
    void ProjectTaskSummaryQuery(VXmlCallbackDocument& command);
    void UpdateCalculatedValues(VXmlCallbackDocument& command);
    void ProjectRoleQuery(VXmlCallbackDocument& command);
    void ClientQuery(VXmlCallbackDocument& command);
    void ClientAdd(VXmlCallbackDocument& command);
    void ClientMod(VXmlCallbackDocument& command);
    void ClientNamesQuery(VXmlCallbackDocument& command);
    void ProjectNamesQuery(VXmlCallbackDocument& command);
    void DepartmentQuery(VXmlCallbackDocument& command);
    void UserGroupSetQuery(VXmlCallbackDocument& command);
    void UserGroupQuery(VXmlCallbackDocument& command);
    void CurrencyQuery(VXmlCallbackDocument& command);
    void HistoricalCurrencyExchangeRateQuery(VXmlCallbackDocument& command);
    void UserDefinedFieldQuery(VXmlCallbackDocument& command);
    void UserDefinedFieldMod(VXmlCallbackDocument& command);
    void TimeOffQuery(VXmlCallbackDocument& command);
    void UserTimeOffQuery(VXmlCallbackDocument& command);
    // UserTimeOffAdd and UserTimeOffMod.
    void UserTimeOffAdd(VXmlCallbackDocument& command);
    void TaxCodeQuery(VXmlCallbackDocument& command);
    void PaymentMethodQuery(VXmlCallbackDocument& command);
    void ExpenseTypeQuery(VXmlCallbackDocument& command);
    void ExpenseTypeAdd(VXmlCallbackDocument& command);
    void ExpenseTypeMod(VXmlCallbackDocument& command);
    void ExpenseTypeDel(VXmlCallbackDocument& command);
    void ExpenseSheetQuery(VXmlCallbackDocument& command);
    void OvertimeRuleQuery(VXmlCallbackDocument& command);
    void HistoricalOvertimeRuleQuery(VXmlCallbackDocument& command);
    void HistoricalOvertimeRuleAdd(VXmlCallbackDocument& command);
    void HistoricalOvertimeRuleMod(VXmlCallbackDocument& command);
    void HistoricalOvertimeRuleDel(VXmlCallbackDocument& command);
    // The timesheet queries.
    void TimeSheetQuery(VXmlCallbackDocument& command);
    void CustomTimesheetPeriodQuery(VXmlCallbackDocument& command);
    void CustomTimesheetTaskHoursQuery(VXmlCallbackDocument& command);
    // The project team and task assignment commands.
    void ProjectTeamMod(VXmlCallbackDocument& command);
    void ProjectTeamQuery(VXmlCallbackDocument& command);
    void TaskAssignmentMod(VXmlCallbackDocument& command);
    void TaskAssignmentQuery(VXmlCallbackDocument& command);
    // The historical project rate commands (HistoricalProjectProjectRoleRateQuery answers
    // HistoricalProjectRoleRateQuery too).
    void HistoricalProjectRateMod(VXmlCallbackDocument& command);
    void HistoricalProjectRateQuery(VXmlCallbackDocument& command);
    void HistoricalProjectProjectRoleRateMod(VXmlCallbackDocument& command);
    void HistoricalProjectProjectRoleRateQuery(VXmlCallbackDocument& command);
    void HistoricalProjectUserRateMod(VXmlCallbackDocument& command);
    void HistoricalProjectUserRateQuery(VXmlCallbackDocument& command);
    void HistoricalProjectDepartmentRateMod(VXmlCallbackDocument& command);
    void HistoricalProjectDepartmentRateQuery(VXmlCallbackDocument& command);
    // A command this server does not offer yet: 2000 naming it.
    void CommandNotAvailable(VXmlCallbackDocument& command);

private:
    enum ActionOnError { CONTINUE = 0, STOP = 1, ROLLBACK = 2 };

    // False after writing the refusal of a bad header.
    bool CheckHeader(VXmlCallbackDocument& document);
    // Runs the commands of the entered Request element; false when one stopped the request.
    bool Dispatch(VXmlCallbackDocument& request);
    // Runs one command into the buffer; false when it failed.
    bool RunCommand(const CommandRow& row, VXmlCallbackDocument& request,
                    VXmlCallbackDocument& buffer);
    void WriteRollbackResponse(bool commitFailed, int commitError, bool ok);

    // --- Shared by the session and application commands ---
    // Ends the session's login, if any: it is anonymous again (its application stays).
    void EndLogin();
    // The application the session's HelloAction named (2019 when none is registered).
    VBLIntegrationApplication LoadSessionApplication();
    // The user of the command's "UserRef" with the command's "Password": the user's Id, after
    // the throttle, the password check (2012) and, for a user who is not the root user, the
    // account's state (2013).
    VSQLDatum AuthenticateUser(VXmlCallbackDocument& command);
    // The command's "SubstituteUserRef" is not offered: 2000 with error number 7.
    static void RefuseSubstitute(VXmlCallbackDocument& command);
    // The session's application name (2019 without one).
    Vantrel::String GetSessionApplicationName();
    // The session application's mapping of the command's four keys, after the test of the
    // right to change it.
    VBLObjectKeyMapping ReadObjectKeyMapping(VXmlCallbackDocument& command);
    // The profile of the command's "IntegrationProfileRef", which must be the session
    // application's (2022 otherwise), after the test of the right to change it.
    VBLIntegrationProfile LoadApplicationProfile(VXmlCallbackDocument& command);
    // Writes the profile, with its details when asked.
    void WriteIntegrationProfile(VBLIntegrationProfile& profile, bool detailed);

    // The shape most queries share: with a DefaultInformation child (and a writer for it) the
    // defaults of a new object; else with a SearchParam child one element per row of the view
    // that meets its condition; else an empty result.
    void RunObjectQuery(VXmlCallbackDocument& command, const VSearchFieldMap& fields,
                        const char16_t* view, const VSQLSortOrder* order,
                        const std::function<void()>& writeDefault,
                        const std::function<void(const Row&)>& writeRow,
                        const VSQLQuery& scope = VSQLQuery());

    // From the first child of the entered command: without a SearchParam child, writes the
    // empty result and gives false; else gives the condition of its children (prepare, when
    // given, sees the element first).
    bool ReadSearchParam(VXmlCallbackDocument& command, const VSearchFieldMap& fields,
                         VSQLQuery& condition,
                         const std::function<void(VXmlCallbackDocument&)>& prepare = nullptr);

    // --- What the session's user may read ---
    // Whether the user holds a right that opens every record (administration, integration).
    bool ReadsEverything();
    // The condition on the view's user column that keeps a read to what the same user may read
    // on the pages: none for ReadsEverything; else the user's own rows, and with sheets also
    // those of the people the user supervises or is asked to approve.
    VSQLQuery ReadableUsers(const char16_t* column, bool sheets);
    static VSQLQuery WithinScope(const VSQLQuery& condition, const VSQLQuery& scope);

    // After a save: the Id under the command's assignId, the result with the object the writer
    // writes.
    void AnswerSaved(const VSQLDatum& id, const std::function<void()>& write);

    // --- Shared by the project and task commands ---
    // One child of ProjectAdd (adding) or ProjectMod at the cursor, after its right.
    void ApplyProjectElement(VXmlCallbackDocument& command, VBLProject& project, bool adding);
    // ProjectClientAdd/Del, ProjectRoleAdd/Del, AllowedExpenseTypeAdd/Del.
    void EditProjectList(VXmlCallbackDocument& command, VBLProject& project,
                         const Vantrel::String& tag);
    void WriteProject(VBLProject& project);
    void WriteTask(VBLTask& task);
    void WriteClient(VBLClient& client);
    // Runs start, applies the children of ClientAdd (adding) or ClientMod, saves and answers.
    void SaveClient(VXmlCallbackDocument& command, VBLClient& client,
                    const std::function<void()>& start, bool adding);

    // --- Shared by the team and rate commands ---
    // "ProjectTeam" of the project: everybody, its departments and users with their rate types.
    void WriteProjectTeam(VBLProject& project);
    // "TaskAssignment" of the task: its entries with their states.
    void WriteTaskAssignment(VBLTask& task);
    // Sets one entry of the member's history on the project and answers the entry in effect.
    void ModifyProjectRate(VXmlCallbackDocument& command, const ProjectRateMember& member);
    // The stored entries of the member's histories that the SearchParam selects.
    void QueryProjectRates(VXmlCallbackDocument& command, const ProjectRateMember& member);

    // --- Shared by the user commands ---
    // "HistoricalUserCostRate" with the user's Id and the rate.
    void WriteUserCostRate(const VSQLDatum& userId, const VBLRateEntry& rate,
                           const VSQLDatum& until);
    // The User elements of the query's SearchParam (or of a new user) into the open result.
    void RunUserQuery(VXmlCallbackDocument& command);
    // One User element of the user, with what is in effect today.
    void WriteUserElement(VBLUser& user);
    // One child of UserAdd or UserMod at the cursor (the login elements excepted); others are
    // passed over.
    void ApplyUserElement(VXmlCallbackDocument& command, VBLUser& user, bool adding);
    // LoginName in UserMod, with the Password or Domain beside it.
    void ApplyLoginName(VXmlCallbackDocument& command, VBLUser& user);
    // HourlyCost (cost) or HourlyPayroll: from the earliest date when adding, else today.
    void ApplyUserRate(VXmlCallbackDocument& command, VBLUser& user, bool cost, bool adding);
    // SupervisorUserRef: over all time when adding, else from today.
    void ApplyUserSupervisor(VXmlCallbackDocument& command, VBLUser& user, bool adding);
    // PermissionAdd/Del, UserGroupAdd/Del, EmailNotificationAdd/Del.
    void ApplyUserChildCommand(VXmlCallbackDocument& command, VBLUser& user,
                               const Vantrel::String& tag);

    VApiRequestContext m_request;
    VXmlOutput* m_output;
    int m_actionOnError = CONTINUE;
    int m_version = 0;
    std::vector<std::unique_ptr<VXmlCallbackDocument>> m_buffered;
    struct NoCase {
        bool operator()(const Vantrel::String& a, const Vantrel::String& b) const {
            return a.CompareIgnoringCase(b) < 0;
        }
    };
    std::map<Vantrel::String, int64_t, NoCase> m_assignedIds;
    Vantrel::String m_commandName;
    Vantrel::String m_commandId;
    Vantrel::String m_assignId;
};
