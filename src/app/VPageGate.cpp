#include "app/VPageGate.h"

#include "base/AsciiText.h"

using Vantrel::String;

namespace PageGate {

namespace {

constexpr const char16_t* configMenu = u"ConfigMenu";
constexpr const char16_t* adminMenu = u"AdminMenu";
constexpr const char16_t* projectMenu = u"ProjectMenu";
constexpr const char16_t* timesheetMenu = u"TimesheetMenu";
constexpr const char16_t* expenseMenu = u"ExpenseMenu";
constexpr const char16_t* reportMenu = u"ReportMenu";

// A page belongs to the action of the module its forms post to, so that nobody sees a form he
// may not send: system set-up (lookup tables, themes, rules, periods, approval paths, system
// settings) to the configuration menu; users, roles, the organisation and its rates to the
// administration menu; projects and tasks to the project menu. Pages that show only the
// signed-in user's own records are open to every signed-in user; the waiting lists of
// approvals too, since approvers are named by the approval paths, not by a menu.
const Page pages[] = {
    // Signing in and out, first-run setup, password reset, and what they show.
    {u"login", Need::Open, nullptr},
    {u"logout", Need::Open, nullptr},
    {u"jumphtml", Need::Open, nullptr},
    {u"setup/passwords", Need::Open, nullptr},
    {u"resetpassword", Need::Open, nullptr},
    {u"credits", Need::Open, nullptr},
    {u"help", Need::Open, nullptr},
    {u"style", Need::Open, nullptr},
    {u"error", Need::Open, nullptr},

    // The signed-in user's own pages.
    {u"main", Need::SignedIn, nullptr},
    {u"jump", Need::SignedIn, nullptr},
    // Where the sign-in sends an active substitute to pick whom to act for.
    {u"proxy", Need::SignedIn, nullptr},
    {u"password", Need::SignedIn, nullptr},
    {u"email", Need::SignedIn, nullptr},
    {u"notifications", Need::SignedIn, nullptr},
    {u"substitutes", Need::SignedIn, nullptr},
    {u"constraintviolation", Need::SignedIn, nullptr},
    {u"admin/menu", Need::SignedIn, nullptr},
    {u"admin/userdashboard", Need::SignedIn, nullptr},
    {u"timesheets/approvals", Need::SignedIn, nullptr},
    {u"timesheets/history", Need::SignedIn, nullptr},
    {u"expenses/approvals", Need::SignedIn, nullptr},
    // A sheet as its approver sees it: the page shows it only to an approver it asked.
    {u"timesheets/review", Need::SignedIn, nullptr},
    {u"expenses/review", Need::SignedIn, nullptr},
    {u"timeoff/approvals", Need::SignedIn, nullptr},

    // Timesheets, time off and expenses.
    {u"timesheets/list", Need::Action, timesheetMenu},
    {u"timesheets/sheet", Need::Action, timesheetMenu},
    {u"timesheets/notes", Need::Action, timesheetMenu},
    {u"timesheets/favourites", Need::Action, timesheetMenu},
    {u"timesheets/stopwatch", Need::Action, timesheetMenu},
    {u"timeoff/list", Need::Action, timesheetMenu},
    {u"timeoff/request", Need::Action, timesheetMenu},
    {u"expenses/list", Need::Action, expenseMenu},
    // The reports: each report's rows are those its table security lets the user see.
    {u"reports/list", Need::Action, reportMenu},
    {u"reports/report", Need::Action, reportMenu},
    {u"reports/output", Need::Action, reportMenu},
    {u"reports/csv", Need::Action, reportMenu},
    {u"expenses/sheet", Need::Action, expenseMenu},

    // System set-up.
    {u"admin/activities", Need::Action, configMenu},
    {u"admin/activity", Need::Action, configMenu},
    {u"admin/currencies", Need::Action, configMenu},
    {u"admin/currency", Need::Action, configMenu},
    {u"admin/dashboardgroup", Need::Action, configMenu},
    {u"admin/dashboardgroups", Need::Action, configMenu},
    {u"admin/employeetypereportperiods", Need::Action, configMenu},
    {u"admin/expensetype", Need::Action, configMenu},
    {u"admin/expensetypes", Need::Action, configMenu},
    {u"admin/holiday", Need::Action, configMenu},
    {u"admin/holidays", Need::Action, configMenu},
    {u"admin/infofields", Need::Action, configMenu},
    {u"admin/integrations", Need::Action, configMenu},
    {u"admin/loginplugin", Need::Action, configMenu},
    {u"admin/notificationtemplate", Need::Action, configMenu},
    {u"admin/notificationtemplates", Need::Action, configMenu},
    {u"admin/overtimerule", Need::Action, configMenu},
    {u"admin/overtimerules", Need::Action, configMenu},
    {u"admin/paymentmethod", Need::Action, configMenu},
    {u"admin/paymentmethods", Need::Action, configMenu},
    {u"admin/reportperiods", Need::Action, configMenu},
    {u"admin/sysconfig", Need::Action, configMenu},
    {u"admin/taxcode", Need::Action, configMenu},
    {u"admin/taxcodes", Need::Action, configMenu},
    {u"admin/theme", Need::Action, configMenu},
    {u"admin/themes", Need::Action, configMenu},
    {u"admin/timeoffcode", Need::Action, configMenu},
    {u"admin/timeoffcodes", Need::Action, configMenu},
    {u"admin/unitreportperiods", Need::Action, configMenu},
    {u"admin/usagestatistics", Need::Action, configMenu},
    {u"admin/validationrule", Need::Action, configMenu},
    {u"admin/validationrules", Need::Action, configMenu},
    {u"timesheets/approvalpath", Need::Action, configMenu},
    {u"expenses/approvalpath", Need::Action, configMenu},
    {u"timeoff/approvalpath", Need::Action, configMenu},
    {u"admin/approvalpaths", Need::Action, configMenu},
    {u"admin/approvertypes", Need::Action, configMenu},
    {u"admin/approvertype", Need::Action, configMenu},

    // Users, roles and the organisation.
    {u"admin/users", Need::Action, adminMenu},
    {u"admin/broadcast", Need::Action, adminMenu},
    {u"admin/user", Need::Action, adminMenu},
    {u"admin/edituser", Need::Action, adminMenu},
    {u"admin/deleteusers", Need::Action, adminMenu},
    {u"admin/usermassedit", Need::Action, adminMenu},
    {u"admin/userquickadd", Need::Action, adminMenu},
    {u"admin/supervisors", Need::Action, adminMenu},
    {u"admin/userrates", Need::Action, adminMenu},
    {u"admin/roles", Need::Action, adminMenu},
    {u"admin/role", Need::Action, adminMenu},
    {u"admin/departments", Need::Action, adminMenu},
    {u"admin/department", Need::Action, adminMenu},
    {u"admin/clients", Need::Action, adminMenu},
    {u"admin/client", Need::Action, adminMenu},
    {u"admin/rate", Need::Action, adminMenu},
    {u"admin/employeetypes", Need::Action, adminMenu},
    {u"admin/employeetype", Need::Action, adminMenu},
    {u"admin/usergroups", Need::Action, adminMenu},
    {u"admin/usergroup", Need::Action, adminMenu},
    {u"admin/usersvacation", Need::Action, adminMenu},
    {u"admin/userutilization", Need::Action, adminMenu},
    {u"admin/import", Need::Action, adminMenu},
    // Uploads to QuickBooks are an integration of the company's data.
    {u"admin/quickbooks", Need::Action, u"IntegrationSetup"},
    {u"admin/heapdiagnostics", Need::Action, adminMenu},

    // Projects and tasks.
    {u"admin/projects", Need::Action, projectMenu},
    {u"admin/project", Need::Action, projectMenu},
    {u"admin/deleteprojects", Need::Action, projectMenu},
    {u"admin/task", Need::Action, projectMenu},
    {u"projects/editproject", Need::Action, projectMenu},
    {u"projects/listrates", Need::Action, projectMenu},
    {u"projects/masseditteam", Need::Action, projectMenu},
    {u"projects/massprojectdone", Need::Action, projectMenu},
    {u"projects/massprojectedit", Need::Action, projectMenu},
    {u"projects/taskselect", Need::Action, projectMenu},

    // The offline sheets that mail carries, never a page of the server.
    {u"timesheet/offlineemail", Need::Never, nullptr},
    {u"expense/offlineemail", Need::Never, nullptr},

    // Parts of other pages.
    {u"layout/top", Need::Never, nullptr},
    {u"layout/bottom", Need::Never, nullptr},
    {u"layout/formtoken", Need::Never, nullptr},
    {u"admin/periodrow", Need::Never, nullptr},
    {u"layout/fielderror", Need::Never, nullptr},
    {u"layout/offlinesent", Need::Never, nullptr},
    {u"dashboards/object", Need::Never, nullptr},
    {u"approvalpath/form", Need::Never, nullptr},
    {u"approvals/nav", Need::Never, nullptr},
    {u"approvals/none", Need::Never, nullptr},
    {u"approvals/pick", Need::Never, nullptr},
    {u"approvals/several", Need::Never, nullptr},
    {u"approvalpath/levels", Need::Never, nullptr},
    {u"approvalpath/approvers", Need::Never, nullptr},
    {u"admin/approvertypeform", Need::Never, nullptr},
    {u"expenses/line", Need::Never, nullptr},
    {u"admin/activityform", Need::Never, nullptr},
    {u"admin/counting", Need::Never, nullptr},
    {u"admin/departmentform", Need::Never, nullptr},
    {u"admin/infofieldoption", Need::Never, nullptr},
    {u"admin/billablechoice", Need::Never, nullptr},
    {u"admin/currencychoice", Need::Never, nullptr},
    {u"admin/holidayrow", Need::Never, nullptr},
    {u"admin/infovalues", Need::Never, nullptr},
    {u"admin/listrows", Need::Never, nullptr},
    {u"admin/masstimeoff", Need::Never, nullptr},
    {u"admin/masstimeoffschedule", Need::Never, nullptr},
    {u"admin/listsort", Need::Never, nullptr},
    {u"admin/paymentmethodform", Need::Never, nullptr},
    {u"admin/projectbillingkind", Need::Never, nullptr},
    {u"admin/projectbillingline", Need::Never, nullptr},
    {u"admin/projectbillingtype", Need::Never, nullptr},
    {u"admin/projectclientline", Need::Never, nullptr},
    {u"admin/projectlistremove", Need::Never, nullptr},
    {u"admin/projectlists", Need::Never, nullptr},
    {u"admin/projectmemberrate", Need::Never, nullptr},
    {u"admin/projectpost", Need::Never, nullptr},
    {u"admin/projectrateline", Need::Never, nullptr},
    {u"admin/userratehistory", Need::Never, nullptr},
    {u"admin/userrateline", Need::Never, nullptr},
    {u"admin/userratepost", Need::Never, nullptr},
    {u"admin/ruledeleteerrors", Need::Never, nullptr},
    {u"admin/taskassignmentrow", Need::Never, nullptr},
    {u"admin/taskassignments", Need::Never, nullptr},
    {u"admin/taskfigures", Need::Never, nullptr},
    {u"admin/taxcodeform", Need::Never, nullptr},
    {u"admin/timeoffcodeform", Need::Never, nullptr},
    {u"admin/validationcondition", Need::Never, nullptr},
    {u"reports/filterform", Need::Never, nullptr},
};

} // namespace

std::span<const Page> GetPages() {
    return pages;
}

const Page* FindPage(const String& name) {
    for (const Page& page : pages)
        if (Vantrel::Ascii::EqualsNoCase(name.GetView(), page.name))
            return &page;
    return nullptr;
}

Verdict Judge(const Page* page, bool signedIn,
              const std::function<bool(const char16_t* action)>& holds) {
    if (page && page->need == Need::Open)
        return Verdict::Render;
    if (!signedIn)
        return Verdict::SignIn;
    if (!page || page->need == Need::Never)
        return Verdict::Refuse;
    if (page->need == Need::SignedIn)
        return Verdict::Render;
    return page->action && holds(page->action) ? Verdict::Render : Verdict::Refuse;
}

} // namespace PageGate
