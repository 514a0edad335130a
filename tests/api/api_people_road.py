#!/usr/bin/python3
"""An integration program keeps the company's people over the XML API, over HTTP with a cookie
jar that keeps the session: user groups and currencies, users added, found, changed and
deleted in the API versions that differ, and the search language of the queries. On a new
company of the product ZQ_API_PRODUCT names (SQLite, or PostgreSQL with the test cluster).

usage: api_people_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                          <folder of the PostgreSQL scripts>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_road import Client, application_password, credentials, results  # noqa: E402
from api_server import ADMIN_PASSWORD, checker, old_digest, on_product  # noqa: E402

ELLA_PASSWORD = "Ella-pass-1"

# Ella holds the Employee role only.
ELLA = [
    "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
    "ExternalId, Disabled, LanguageId) VALUES (4, 'Ella', 'Employee', '', '', '1899-12-31', "
    "'2100-01-01', '', 0, 1)",
    "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
    "ForcePasswordChange, DisablePasswordChange) VALUES (4, 'ella', '%s', '2100-01-01', "
    "'2100-01-01', 0, 0)" % old_digest("ella", ELLA_PASSWORD),
    "INSERT INTO UserRole (UserId, RoleId) VALUES (4, 2)",
    "INSERT INTO UserUnit (UserId, UnitId) VALUES (4, 1)",
]

# The administrators hold the rights of a new company; the second user field ("Badge") is
# enabled; a group set with two groups; a second currency with an exchange value.
COMPANY = ELLA + [
    "INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('User.enableinfo2', '1')",
    "INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('User.info2', 'Badge')",
    "INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('User.info2.type', 'Text')",
    "INSERT INTO UserGroupSet (Id, Name, Enabled) VALUES (50, 'Regions', 1)",
    "INSERT INTO UserGroup (Id, UserGroupSetId, Name, Code, Description, Enabled) "
    "VALUES (60, 50, 'North', 'N', 'Northern offices', 1)",
    "INSERT INTO UserGroup (Id, UserGroupSetId, Name, Code, Description, Enabled) "
    "VALUES (61, 50, 'South', 'S', NULL, 0)",
    "INSERT INTO CurrencyInfo (Id, Symbol, Name, Disabled) VALUES (70, 'EUR', 'Euro', 0)",
    # Sales is switched off, which switches off East under it.
    "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Code, Comments, "
    "HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES (80, 1, 1, 1, 'Sales', 'S', "
    "'Sells', '00000.00000.', 0, 1, 1)",
    "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Code, Comments, "
    "HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES (81, 1, 80, 1, 'East', NULL, "
    "NULL, '00000.00000.00000.', 0, 1, 0)",
    "INSERT INTO TimesheetUnitConfig (UnitId, TaskRateId, CostRateId) VALUES (80, 3, 1)",
    "INSERT INTO TimesheetUnitConfig (UnitId, TaskRateId, CostRateId) VALUES (81, 3, 1)",
    # A client and two project roles.
    "INSERT INTO Unit (Id, RootId, ParentId, UnitAssignmentAllowed, Name, Code, Comments, "
    "HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES (85, 2, 2, 0, 'Acme', 'AC', "
    "NULL, '00001.00000.', 1, 0, 0)",
    "INSERT INTO TimesheetUnitConfig (UnitId, TaskRateId, CostRateId) VALUES (85, 2, 2)",
    "INSERT INTO ProjectRole (Id, Name, Description, CurrencyId, Rate, Disabled) "
    "VALUES (90, 'Engineer', NULL, 1, 100, 0)",
    "INSERT INTO ProjectRole (Id, Name, Description, CurrencyId, Rate, Disabled) "
    "VALUES (91, 'Analyst', NULL, 1, 80, 1)",
    "INSERT INTO ExchangeRate (CurrencyId, EffectiveDate, EndDate, ExchangeValue) "
    "VALUES (70, '2020-01-01', '2100-01-01', 0.9)",
    # The third field of employee types, departments, clients and tasks; two with values.
    "UPDATE EmployeeType SET Info3 = 'E-3' WHERE Name = 'Employee'",
    "UPDATE Unit SET Info3 = 'D-3' WHERE Id = 80",
] + ["INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('%s.%s', '%s')"
     % (kind, name, value) for kind in ("EmployeeType", "Department", "Client", "Task")
     for name, value in (("enableinfo3", "1"), ("info3", "Ref"), ("info3.type", "Text"))]


def head(version):
    return '<?xml version="1.0"?><?zqapi version="%s"?>' % version


def logged_in(base, login, password):
    """A client of the authorised application "People Sync", logged in as the user."""
    client = Client(base)
    banner = client.send("<HelloAction><ApplicationName>People Sync</ApplicationName>"
                         "</HelloAction>").find("HelloActionRs").findtext("Banner")
    answer = client.send("<LoginAction><ApplicationPassword>%s</ApplicationPassword>%s"
                         "</LoginAction>" % (application_password(banner, "sync-secret"),
                                             credentials(login, password)))
    assert results(answer) == [("LoginActionRs", 0)], results(answer)
    return client


def authorise(base):
    client = Client(base)
    client.send("<HelloAction><ApplicationName>People Sync</ApplicationName></HelloAction>")
    client.send("<RegisterApplicationAction><Password>sync-secret</Password>"
                "</RegisterApplicationAction>")
    client.send("<AuthorizeApplicationAction>%s</AuthorizeApplicationAction>"
                % credentials("admin", ADMIN_PASSWORD))


def admin_and_ella(base):
    """The application authorised, and its clients logged in as admin and as Ella."""
    authorise(base)
    return logged_in(base, "admin", ADMIN_PASSWORD), logged_in(base, "ella", ELLA_PASSWORD)


def go(base, company, product):
    failures = []
    check = checker(failures, product)
    admin, ella = admin_and_ella(base)

    def send(commands, version="6.7.4", mode="continue"):
        return admin.post(head(version) + '<Request actionOnError="%s">%s</Request>'
                          % (mode, commands))[1]

    # Users stored without timesheet settings (the built-in administrator, and Ella as a script
    # stores her) are changed like any other: the change is stored, and with it the company's
    # defaults they followed (the default paths, the system's periods, its working day).
    for login, user in (("admin", 2), ("ella", 4)):
        answer = send('<UserMod><UserRef><Id>%d</Id></UserRef><InternalEmail>%s@example.com'
                      '</InternalEmail></UserMod>' % (user, login))[0]
        check(answer.get("statusCode") == "0", "UserMod of %s answers 0: %s %s"
              % (login, answer.get("statusCode"), answer.get("statusMessage")))
        check(answer.findtext("User/TimesheetApprovalPathId") == "1" and
              answer.findtext("User/ExpenseApprovalPathId") == "2" and
              float(answer.findtext("User/HoursPerDay") or 0) == 8,
              "%s is shown with the company's defaults" % login)
        check(company.value("SELECT Email FROM UserInfo WHERE Id = %d" % user)
              == "%s@example.com" % login, "%s's new address is stored" % login)
        check(company.value("SELECT COUNT(*) FROM TimesheetUserConfig WHERE UserId = %d AND "
                            "RPTypeLevel = 3 AND TsApprPathId = 1 AND ExpApprPathId = 2 AND "
                            "TimeOffReqApprPathId = 3 AND EmployeeTypeId = 1" % user) == 1,
              "%s's timesheet settings are stored with the defaults" % login)

    # Groups and currencies.
    groups = send('<UserGroupQuery><SearchParam><UserGroupSetRef><Name>Regions</Name>'
                  '</UserGroupSetRef></SearchParam></UserGroupQuery>')
    found = [(g.findtext("Name"), g.findtext("Enabled"), g.findtext("UserGroupSetId"))
             for g in groups.iter("UserGroup")]
    check(sorted(found) == [("North", "true", "50"), ("South", "false", "50")],
          "the groups of a set by its name: %s" % found)
    sets = send("<UserGroupSetQuery><SearchParam/></UserGroupSetQuery>"
                "<UserGroupSetQuery><DefaultInformation/><SearchParam/></UserGroupSetQuery>")
    check([s.findtext("Name") for s in sets[0].iter("UserGroupSet")] == ["Regions"] and
          [[e.tag for e in s] for s in sets[1]] == [["Name", "Enabled"]],
          "group sets, and a new one without an Id")
    currencies = send('<CurrencyQuery><SearchParam/></CurrencyQuery>')
    base_flags = {c.findtext("Symbol"): c.findtext("IsBaseCurrency")
                  for c in currencies.iter("Currency")}
    check(base_flags.get("EUR") == "false" and list(base_flags.values()).count("true") == 1,
          "exactly one base currency: %s" % base_flags)
    rates = send('<HistoricalCurrencyExchangeRateQuery><SearchParam><CurrencyRef><Symbol>EUR'
                 '</Symbol></CurrencyRef></SearchParam></HistoricalCurrencyExchangeRateQuery>'
                 '<HistoricalCurrencyExchangeRateQuery><DefaultInformation/>'
                 '</HistoricalCurrencyExchangeRateQuery>')
    rate = rates[0].find("HistoricalCurrencyExchangeRate")
    check(rate is not None and rate.findtext("CurrencyId") == "70" and
          float(rate.findtext("HistoricalExchangeRate/ExchangeRate")) == 0.9 and
          rate.findtext("HistoricalExchangeRate/EffectiveDate") == "January 1, 2020" and
          len(rates[1]) == 0, "the exchange values of a currency; no defaults")

    # A user added in version "1.1" and found by the Id its command assigned; the rates appear
    # from the versions that have them.
    answer = send('<UserAdd assignId="u"><LastName>Dobbs</LastName><FirstName>Dora</FirstName>'
                  '<LoginName>dora</LoginName><Password>Dora-pass-1</Password>'
                  '<UserDefinedField index="2">B-17</UserDefinedField><Comment>passed over'
                  '</Comment></UserAdd>'
                  '<UserQuery><SearchParam><Id>#u</Id></SearchParam></UserQuery>', "1.1")
    check(results(answer) == [("UserAddRs", 0), ("UserQueryRs", 0)],
          "add and find in 1.1: %s" % results(answer))
    users = answer[1].findall("User")
    dora = users[0].findtext("Id") if users else None
    check(len(users) == 1 and users[0].findtext("LoginName") == "dora" and
          users[0].find("HourlyCost") is None and
          users[0].findtext("UserDefinedField[@index='2']") == "B-17",
          "one user, without HourlyCost, with the badge")
    for version, cost, payroll in [("1.1", False, False), ("6.1", True, False),
                                   ("6.2", True, True), ("6.7.4", True, True)]:
        user = send('<UserQuery><SearchParam><Id>%s</Id></SearchParam></UserQuery>' % dora,
                    version).find("UserQueryRs/User")
        check(user is not None and (user.find("HourlyCost") is not None) == cost and
              (user.find("HourlyPayroll") is not None) == payroll and
              (user.find("OvertimeRuleId") is not None) == payroll,
              "version %s: cost %s, payroll %s" % (version, cost, payroll))
    for element in users[0].iter():
        check("pass" not in (element.text or "").lower() and element.tag != "Password",
              "no password form in the answer: %s" % element.tag)
    digest = company.value("SELECT Password FROM Login WHERE LoginName = 'dora'")
    check(digest and "Dora-pass-1" not in digest, "the password is stored digested")

    # Refusals of UserAdd, each with the element it names.
    user = "<LastName>X</LastName><LoginName>%s</LoginName>"
    refusals = [
        (user % "x1" + "<Password>Xx-pass-1</Password><Domain>CORP</Domain>", 2023,
         "Password, Domain"),
        (user % "x2", 2005, "Password or Domain"),
        (user % "x3" + "<Domain>   </Domain>", 2005, "Password or Domain"),
        # A text of blanks only reads as empty.
        (user % "   " + "<Password>Xx-pass-1</Password>", 2016, "LoginName"),
        (user % "dora" + "<Password>Xx-pass-1</Password>", 2017, None),
        (user % "x4" + "<Password>Xx-pass-1</Password><UserDefinedField index=\"6\">a"
         "</UserDefinedField>", 2006, "UserDefinedField"),
        (user % "x5" + "<Password>Xx-pass-1</Password><TimesheetPeriodType>Weekly"
         "</TimesheetPeriodType>", 2016, "TimesheetPeriodType"),
    ]
    for body, code, tag in refusals:
        result = send("<UserAdd>%s</UserAdd>" % body)[0]
        check(int(result.get("statusCode")) == code and
              (tag is None or tag in result.get("statusMessage")),
              "UserAdd %r answers %d naming %s: %s %s" % (body, code, tag,
                                                         result.get("statusCode"),
                                                         result.get("statusMessage")))
    check(company.value("SELECT COUNT(*) FROM Login WHERE LoginName LIKE 'x%'") == 0,
          "no refused user is stored")

    # UserMod: a domain user keeps the domain when only the login name changes; a password
    # user cannot change the login name without the password.
    answer = send('<UserAdd assignId="d"><LastName>Dee</LastName><LoginName>dee</LoginName>'
                  '<Domain>CORP</Domain><TimesheetPeriodType>department</TimesheetPeriodType>'
                  '</UserAdd><UserMod><UserRef><Id>#d</Id></UserRef><LoginName>dee2</LoginName>'
                  '</UserMod><UserMod><UserRef><Id>%s</Id></UserRef><LoginName>dora2'
                  '</LoginName></UserMod>' % dora)
    check(results(answer) == [("UserAddRs", 0), ("UserModRs", 0), ("UserModRs", 2005)],
          "UserMod of the login name: %s" % results(answer))
    check(answer[1].findtext("User/LoginName") == "dee2" and
          answer[1].findtext("User/Domain") == "CORP" and
          answer[0].findtext("User/TimesheetPeriodType") == "Department",
          "the domain user keeps the domain")
    dee = answer[0].findtext("User/Id")

    # The search language, on the users that are not the root user.
    def logins(search, version="6.7.4"):
        answer = send('<UserQuery DetailedInformation="0"><SearchParam>%s</SearchParam>'
                      '</UserQuery>' % search, version)
        return sorted(u.findtext("LoginName") for u in answer.iter("User")), answer[0]

    searches = [
        ("", ["admin", "dan", "dee2", "dora", "ella"]),
        ('<LoginName operator="like">D%</LoginName>', ["dan", "dee2", "dora"]),
        ('<LoginName operator="notequal">dan</LoginName><Enabled>1</Enabled>',
         ["admin", "dee2", "dora", "ella"]),
        ("<or><LoginName>ella</LoginName><and><FirstName>Dora</FirstName>"
         "<not><LastName>Nobody</LastName></not></and></or>", ["dora", "ella"]),
        ("<or/>", []),
        ("<not><or><LoginName>ella</LoginName><LoginName>dan</LoginName></or></not>",
         ["admin", "dee2", "dora"]),
        ('<UserDefinedField index="2" operator="like">B-%</UserDefinedField>', ["dora"]),
        ('<Id operator="greaterthan">%s</Id>' % dora, ["dee2"]),
    ]
    for search, expected in searches:
        found, result = logins(search)
        check(result.get("statusCode") == "0" and found == expected,
              "search %r finds %s: %s" % (search, expected, found))
    for search, code, words in [
            ('<LoginName operator="about">d</LoginName>', 2006, ["LoginName", "operator"]),
            ("<Shoe>7</Shoe>", 2018, ["Shoe"]),
            ('<UserDefinedField index="3">x</UserDefinedField>', 2018, ["UserDefinedField"])]:
        found, result = logins(search)
        check(int(result.get("statusCode")) == code and
              all(w in result.get("statusMessage") for w in words),
              "search %r answers %d: %s" % (search, code, result.get("statusMessage")))
    short = send('<UserQuery DetailedInformation="0"><SearchParam><LoginName>ella</LoginName>'
                 '</SearchParam></UserQuery>').find("UserQueryRs/User")
    check([e.tag for e in short] == ["Id", "FirstName", "LastName", "LoginName"],
          "the short form")
    detailed = send('<UserQuery><SearchParam><LoginName>ella</LoginName></SearchParam>'
                    '</UserQuery>').find("UserQueryRs/User")
    check(detailed.findtext("DepartmentId") == "1" and detailed.find("ClientId") is None and
          detailed.find("CurrentSupervisorId") is None and
          [e.text for e in detailed.findall("PermissionId")] == ["2"] and
          len(detailed.findall("EmailNotificationId")) > 0,
          "the detailed form with the department, role and notifications")

    # Employee types and departments, short and detailed.
    answer = send('<EmployeeTypeQuery><SearchParam><Name>Employee</Name></SearchParam>'
                  '</EmployeeTypeQuery><EmployeeTypeQuery DetailedInformation="0"><SearchParam/>'
                  '</EmployeeTypeQuery><EmployeeTypeQuery><DefaultInformation/>'
                  '</EmployeeTypeQuery>')
    check([[e.tag for e in t] for t in answer[0]] ==
          [["Id", "Name", "Description", "UserDefinedField"]] and
          [[e.tag for e in t] for t in answer[1]] == [["Id"]] and
          [[e.tag for e in t] for t in answer[2]] == [["Name", "Description", "UserDefinedField"]],
          "employee types: %s" % [[[e.tag for e in t] for t in r] for r in answer])
    answer = send('<DepartmentQuery><SearchParam/></DepartmentQuery>'
                  '<DepartmentQuery DetailedInformation="0"><SearchParam><ParentDepartmentRef>'
                  '<Id>1</Id></ParentDepartmentRef></SearchParam></DepartmentQuery>'
                  '<DepartmentQuery><DefaultInformation/></DepartmentQuery>')
    departments = {d.findtext("Name"): d for d in answer[0]}
    check(list(departments) == ["Departments", "East", "Sales"], "departments by name: %s"
          % list(departments))
    root, sales, east = (departments.get(n) for n in ("Departments", "Sales", "East"))
    check(root.find("ParentDepartmentId") is None and sales.findtext("ParentDepartmentId") == "1"
          and (sales.findtext("Enabled"), sales.findtext("EffectiveEnabled")) ==
          ("false", "false") and sales.findtext("Description") == "Sells" and
          (east.findtext("Enabled"), east.findtext("EffectiveEnabled")) == ("true", "false"),
          "a department under a switched-off one is switched off in effect")
    check([[e.tag for e in d] for d in answer[1]] == [["Id", "Name"]] and
          answer[1][0].findtext("Name") == "Sales", "the short form of the children of the root")
    check(answer[2][0].find("Id") is None and answer[2][0].find("ParentDepartmentId") is None,
          "a new department has neither Id nor parent")

    # Cost rates: set from dates, listed, merged when equal; a user without a rate in effect
    # today answers an empty HourlyCost.
    answer = send('<UserAdd><LastName>Rate</LastName><LoginName>rita</LoginName>'
                  '<Password>Rita-pass-1</Password></UserAdd>'
                  '<UserAdd><LastName>Cost</LastName><LoginName>carl</LoginName>'
                  '<Password>Carl-pass-1</Password><HourlyCost><Amount>30</Amount></HourlyCost>'
                  '</UserAdd>')
    check(results(answer) == [("UserAddRs", 0), ("UserAddRs", 0)],
          "users for the rates: %s" % results(answer))
    carl = answer[1].findtext("User/Id")
    check(answer[1].findtext("User/HourlyCost/Amount") not in (None, "") and
          answer[0].find("User/HourlyCost") is not None, "the cost rate in effect today")

    def cost(user, date, amount):
        return ('<HistoricalUserCostRateMod><UserRef><Id>%s</Id></UserRef><HistoricalRate>'
                '<Rate><Amount>%s</Amount></Rate><EffectiveDate>%s</EffectiveDate>'
                '</HistoricalRate></HistoricalUserCostRateMod>' % (user, amount, date))

    answer = send(cost(carl, "January 1, 2025", 50) + cost(carl, "January 1, 2024", 40) +
                  cost(carl, "January 1, 2026", 50) + cost(carl, "", 40) +
                  '<HistoricalUserCostRateMod><UserRef><Id>%s</Id></UserRef>'
                  '</HistoricalUserCostRateMod>' % carl)
    check(results(answer) == [("HistoricalUserCostRateModRs", 0)] * 4 +
          [("HistoricalUserCostRateModRs", 2005)], "cost rate changes: %s" % results(answer))
    dates = [(a.findtext("HistoricalUserCostRate/HistoricalRate/EffectiveDate"),
              a.findtext("HistoricalUserCostRate/HistoricalRate/EffectiveUntilDate"))
             for a in answer[:4]]
    check(dates == [("January 1, 2025", ""), ("January 1, 2024", "December 31, 2024"),
                    ("January 1, 2025", ""), ("", "December 31, 2024")],
          "effective and until dates, equal rates merged: %s" % dates)
    listed = send('<HistoricalUserCostRateQuery><SearchParam><UserRef><Id>%s</Id></UserRef>'
                  '</SearchParam></HistoricalUserCostRateQuery>' % carl)
    entries = sorted((r.findtext("HistoricalRate/EffectiveDate"),
                      float(r.findtext("HistoricalRate/Rate/Amount")))
                     for r in listed.iter("HistoricalUserCostRate"))
    check(entries == [("", 40.0), ("January 1, 2025", 50.0)],
          "the history after the merges: %s" % entries)
    in_effect = send('<HistoricalUserCostRateQuery><SearchParam><UserRef><Id>%s</Id></UserRef>'
                     '<HistoricalRate.EffectiveDate operator="lessorequal">June 1, 2024'
                     '</HistoricalRate.EffectiveDate><HistoricalRate.EffectiveUntilDate '
                     'operator="greaterorequal">June 1, 2024</HistoricalRate.EffectiveUntilDate>'
                     '</SearchParam></HistoricalUserCostRateQuery>' % carl)
    check([float(a.text) for a in in_effect.iter("Amount")] == [40.0],
          "the entry in effect on a date")
    check(len(send('<HistoricalUserCostRateQuery/>')[0]) == 0, "no SearchParam, no rates")

    # UserMod: a supervisor from today, ended by an empty reference; a cost rate from today; a
    # rate element in 1.1 is passed over.
    def modify(children, version="6.7.4"):
        return send('<UserMod><UserRef><Id>%s</Id></UserRef>%s</UserMod>' % (carl, children),
                    version)[0]
    answer = modify('<SupervisorUserRef><LoginName>admin</LoginName></SupervisorUserRef>'
                    '<HourlyCost><Amount>70</Amount></HourlyCost>')
    check(answer.findtext("User/CurrentSupervisorId") == "2" and
          float(answer.findtext("User/HourlyCost/Amount")) == 70,
          "a supervisor and a cost rate from today")
    answer = modify('<SupervisorUserRef><Id></Id></SupervisorUserRef>')
    check(answer.get("statusCode") == "0" and answer.find("User/CurrentSupervisorId") is None,
          "an empty supervisor reference ends the supervision")
    answer = modify('<HourlyCost><Amount>99</Amount></HourlyCost>', "1.1")
    check(answer.get("statusCode") == "0" and
          float(modify('').findtext("User/HourlyCost/Amount")) == 70,
          "HourlyCost in 1.1 changes nothing")

    # Projects and tasks: a project with a task under its root task; names are unique; the
    # billing option is one of three texts.
    answer = send('<ProjectAdd assignId="p"><Name>Apollo</Name><Code>AP</Code><ProjectClientAdd>'
                  '<ClientRef><Id>85</Id></ClientRef></ProjectClientAdd><ProjectRoleAdd>'
                  '<ProjectRoleRef><Name>Engineer</Name></ProjectRoleRef></ProjectRoleAdd>'
                  '</ProjectAdd><TaskAdd assignId="t"><Name>Design</Name><ParentTaskRef>'
                  '<ProjectRef><Id>#p</Id></ProjectRef></ParentTaskRef><BillingOption>both'
                  '</BillingOption></TaskAdd><ProjectAdd><Name>Apollo</Name></ProjectAdd>'
                  '<TaskAdd><Name>Build</Name><ParentTaskRef><ProjectRef><Name>Apollo</Name>'
                  '</ProjectRef></ParentTaskRef><BillingOption>None</BillingOption></TaskAdd>'
                  '<TaskAdd><Name>Design</Name><ParentTaskRef><ProjectRef><Name>Apollo</Name>'
                  '</ProjectRef></ParentTaskRef></TaskAdd><ProjectAdd><Name>Gemini</Name>'
                  '</ProjectAdd>')
    check(results(answer) == [("ProjectAddRs", 0), ("TaskAddRs", 0), ("ProjectAddRs", 2017),
                              ("TaskAddRs", 2016), ("TaskAddRs", 2017), ("ProjectAddRs", 0)],
          "projects and tasks: %s" % results(answer))
    apollo = answer[0].find("Project")
    apollo_id = apollo.findtext("Id")
    task = answer[1].find("Task")
    check(task.findtext("BillingOption") == "Both" and task.findtext("ProjectId") == apollo_id and
          apollo.findtext("ProjectClient/ClientName") == "Acme" and
          apollo.findtext("ProjectRoleId") == "90" and
          "BillingOption" in answer[3].get("statusMessage"),
          "the task under the root task bills both ways; the project has its client and role")
    root_id = task.findtext("ParentTaskId")
    for version, named in [("6.1", False), ("6.7.4", True)]:
        project = send('<ProjectMod><ProjectRef><Id>%s</Id></ProjectRef></ProjectMod>'
                       % apollo_id, version).find("ProjectModRs/Project")
        check((project.find("ProjectClient/ClientName") is not None) == named,
              "client names from version 6.7 only (%s)" % version)

    # Projects and tasks found: once per project whatever its clients, by version.
    answer = send('<ProjectQuery><SearchParam><ClientRef><Name>Acme</Name></ClientRef>'
                  '</SearchParam></ProjectQuery><ProjectQuery DetailedInformation="0"><SearchParam/>'
                  '</ProjectQuery><ProjectQuery/>')
    found = answer[0].findall("Project")
    check(len(found) == 1 and found[0].findtext("Name") == "Apollo" and
          found[0].findtext("ProjectClient/ClientName") == "Acme" and
          found[0].findtext("ProjectRoleId") == "90" and
          len(found[0].findall("AllowedExpenseTypeId")) ==
          len(apollo.findall("AllowedExpenseTypeId")) and len(answer[2]) == 0,
          "the projects of a client, detailed; none without SearchParam")
    check([[e.tag for e in p] for p in answer[1]] ==
          [["Id", "Name", "ClientBillingAllocationMethod", "ProjectClient"],
           ["Id", "Name", "ClientBillingAllocationMethod"]],
          "the short form: %s" % [[e.tag for e in p] for p in answer[1]])
    old = send('<ProjectQuery><SearchParam><Name>Apollo</Name></SearchParam></ProjectQuery>',
               "1.1").find("ProjectQueryRs/Project")
    check(old.findtext("ClientId") == "85" and old.find("ProjectClient") is None and
          old.findtext("ExpenseEntryStartDate") == "" and old.findtext("ExpenseEntryEndDate") == "",
          "version 1.1 knows one client; open expense entry dates are empty")
    answer = send('<TaskQuery><SearchParam><ProjectRef><Name>Apollo</Name></ProjectRef>'
                  '</SearchParam></TaskQuery><TaskQuery DetailedInformation="0"><SearchParam>'
                  '<Name>Design</Name></SearchParam></TaskQuery><TaskQuery><SearchParam>'
                  '<ActivityId>1</ActivityId></SearchParam></TaskQuery>')
    tasks = {t.findtext("Name"): t for t in answer[0]}
    check(sorted(tasks) == ["Apollo", "Design"] and
          tasks["Design"].findtext("BillingOption") == "Both" and
          tasks["Design"].findtext("ParentTaskId") == root_id and
          tasks["Apollo"].find("ParentTaskId") is None and
          [[e.tag for e in t] for t in answer[1]] == [["Id"]] and
          results(answer)[2] == ("TaskQueryRs", 2018), "tasks found: %s" % results(answer))

    # The summary of projects: short form only, every project with its root task.
    summary = send('<ProjectTaskSummaryQuery><SearchParam/></ProjectTaskSummaryQuery>'
                   '<ProjectTaskSummaryQuery DetailedInformation="false"><DefaultInformation/>'
                   '</ProjectTaskSummaryQuery><ProjectTaskSummaryQuery DetailedInformation="0"/>'
                   '<ProjectTaskSummaryQuery DetailedInformation="false"><SearchParam/>'
                   '</ProjectTaskSummaryQuery><ProjectTaskSummaryQuery DetailedInformation='
                   '"false"><SearchParam><ClientRef><Name>Acme</Name></ClientRef></SearchParam>'
                   '</ProjectTaskSummaryQuery>')
    check(results(summary) == [("ProjectTaskSummaryQueryRs", 2006),
                               ("ProjectTaskSummaryQueryRs", 2018),
                               ("ProjectTaskSummaryQueryRs", 0),
                               ("ProjectTaskSummaryQueryRs", 0),
                               ("ProjectTaskSummaryQueryRs", 0)],
          "the summary's refusals: %s" % results(summary))
    check("ProjectTaskSummaryQuery.DetailedInformation" in summary[0].get("statusMessage") and
          len(summary[2]) == 0, "the refusal names the attribute; no SearchParam, no summary")
    every = {s.findtext("Project/Name"): s for s in summary[3]}
    check(sorted(every) == ["Apollo", "Gemini"], "every project: %s" % list(every))
    if sorted(every) == ["Apollo", "Gemini"]:
        tasks = [(t.findtext("Name"), t.findtext("ParentTaskId"))
                 for t in every["Apollo"].findall("Task")]
        check(tasks == [("Apollo", ""), ("Design", root_id)] and
              [t.findtext("Name") for t in every["Gemini"].findall("Task")] == ["Gemini"] and
              [r.findtext("Name") for r in every["Apollo"].findall("ProjectRole")] ==
              ["Engineer"] and every["Gemini"].find("Project/ProjectClient") is None,
              "each project with its root task, tasks by name, roles: %s" % tasks)
    check([s.findtext("Project/Name") for s in summary[4]] == ["Apollo"] and
          summary[4].findtext("ProjectTaskSummary/Project/ProjectClient/ClientName") == "Acme",
          "the projects of a client")
    check(results(send('<ProjectTaskSummaryQuery DetailedInformation="false"><SearchParam/>'
                       '</ProjectTaskSummaryQuery>', "6.5")) == [("UnrecognizedCommandRs", 2018)],
          "no summary before version 6.7")

    # Clients by version: none to add before 6.1, the name lists only in 6.5, comments called
    # a description in 1.1.
    answer = send('<ClientAdd><Name>Old</Name></ClientAdd><ClientNamesQuery/>', "1.1")
    check(results(answer) == [("UnrecognizedCommandRs", 2018)] * 2,
          "no client changes or name lists in 1.1: %s" % results(answer))
    answer = send('<ClientAdd assignId="c"><Name>Zenith</Name><Code>ZN</Code><Comments>Big'
                  '</Comments><DefaultBillingRate><Amount>120</Amount></DefaultBillingRate>'
                  '<DefaultBillingRateDescription>Standard</DefaultBillingRateDescription>'
                  '</ClientAdd><ClientAdd><Name>zenith</Name></ClientAdd><ClientAdd><Name>Q'
                  '</Name><UserDefinedField index="13">x</UserDefinedField></ClientAdd>'
                  '<ClientMod><ClientRef><Id>#c</Id></ClientRef><Enabled>false</Enabled>'
                  '</ClientMod><ClientNamesQuery/>', "6.1")
    check(results(answer) == [("ClientAddRs", 0), ("ClientAddRs", 2017), ("ClientAddRs", 2006),
                              ("ClientModRs", 0), ("UnrecognizedCommandRs", 2018)],
          "clients in 6.1: %s" % results(answer))
    zenith = answer[0].find("Client")
    check(zenith.findtext("Comments") == "Big" and
          zenith.findtext("DefaultBillingRateDescription") == "Standard" and
          float(zenith.findtext("DefaultBillingRate/Amount")) == 120 and
          answer[3].findtext("Client/Enabled") == "0", "the client's details; switched off")
    for version, comments, description in [("1.1", "Description", False),
                                            ("6.1", "Comments", True)]:
        client = send('<ClientQuery><SearchParam><Name>Zenith</Name></SearchParam></ClientQuery>',
                      version).find("ClientQueryRs/Client")
        check(client is not None and client.findtext(comments) == "Big" and
              (client.find("DefaultBillingRateDescription") is not None) == description,
              "the client in version %s" % version)
    answer = send('<ClientNamesQuery SortOrder="-1"/><ProjectNamesQuery SortOrder="1"/>'
                  '<ProjectNamesQuery ClientId="85"/><ProjectNamesQuery ClientId="x"/>', "6.5")
    check([c.get("Name") for c in answer[0]] == ["Zenith", "Acme"] and
          [p.get("Name") for p in answer[1]] == ["Apollo", "Gemini"] and
          [p.get("Name") for p in answer[2]] == ["Apollo"] and
          results(answer)[3] == ("ProjectNamesQueryRs", 2006), "the name lists of 6.5")
    plain = ella.send('<ClientAdd><Name>Hers</Name></ClientAdd><ClientMod><ClientRef><Name>Zenith'
                      '</Name></ClientRef><Code>Z</Code></ClientMod><ClientQuery><SearchParam/>'
                      '</ClientQuery>')
    check(results(plain) == [("ClientAddRs", 2009), ("ClientModRs", 2009), ("ClientQueryRs", 0)],
          "a plain user reads clients but does not change them: %s" % results(plain))

    # Version 1.1: one client, whose default billing rate the new project takes on.
    answer = send('<ProjectAdd><Name>Old</Name><ClientRef><Name>Zenith</Name></ClientRef>'
                  '</ProjectAdd><ProjectMod><ProjectRef><Name>Old</Name></ProjectRef><ClientRef>'
                  '<Id></Id></ClientRef></ProjectMod>', "1.1")
    rate = company.value("SELECT e.HourlyRate FROM TaskRateEntry e JOIN Project p ON "
                         "p.TaskRateId = e.TaskRateId JOIN Task t ON t.ProjectId = p.Id AND "
                         "t.Id = t.RootId WHERE t.Name = 'Old'")
    check(results(answer) == [("ProjectAddRs", 0), ("ProjectModRs", 0)] and
          answer[0].findtext("Project/ClientId") == zenith.findtext("Id") and
          answer[1].find("Project/ClientId") is None and float(rate) == 120,
          "a 1.1 project with its client's rate: %s %s" % (results(answer), rate))

    # Estimates recomputed per project; project roles.
    answer = send('<UpdateCalculatedValues><ProjectRef><Name>Apollo</Name></ProjectRef><TaskRef>'
                  '<Id>1</Id></TaskRef><ProjectRef><Id>%s</Id></ProjectRef>'
                  '</UpdateCalculatedValues><UpdateCalculatedValues/>' % apollo_id)
    check(results(answer) == [("UpdateCalculatedValuesRs", 0)] * 2 and len(answer[0]) == 0,
          "estimates recomputed: %s" % results(answer))
    check(results(ella.send('<UpdateCalculatedValues><ProjectRef><Name>Apollo</Name></ProjectRef>'
                            '</UpdateCalculatedValues>')) == [("UpdateCalculatedValuesRs", 2009)],
          "a plain user recomputes nothing")
    roles = send('<ProjectRoleQuery><SearchParam><Name operator="like">%n%</Name></SearchParam>'
                 '</ProjectRoleQuery><ProjectRoleQuery DetailedInformation="0"><SearchParam/>'
                 '</ProjectRoleQuery><ProjectRoleQuery DetailedInformation="0">'
                 '<DefaultInformation/></ProjectRoleQuery>')
    found = {r.findtext("Name"): r.findtext("Enabled") for r in roles[0]}
    check(found == {"Engineer": "true", "Analyst": "false"} and
          [[e.tag for e in r] for r in roles[1]] == [["Id"], ["Id"]] and
          roles[2].findtext("ProjectRole/Id") == "" and
          float(roles[2].findtext("ProjectRole/DefaultBillingRate/Amount")) == 0 and
          roles[2].findtext("ProjectRole/Enabled") == "true", "project roles: %s" % found)
    check(results(send("<ProjectRoleQuery/>", "1.1")) == [("UnrecognizedCommandRs", 2018)],
          "no project roles before 6.1")

    # UserDel: a user with timesheets is refused, a plain user may delete nobody.
    company.execute("INSERT INTO ReportPeriod (UserId, StartDate, EndDate, ApprovalStatus, "
                    "DueDate, Paid) VALUES (%s, '2024-01-01', '2024-01-07', 0, '2024-01-08', 0)"
                    % dee)
    plain = ella.send('<UserAdd><LastName>E</LastName><LoginName>e1</LoginName><Password>'
                      'Ee-pass-11</Password></UserAdd><UserDel><UserRef><Id>%s</Id></UserRef>'
                      '</UserDel><UserQuery><SearchParam><LoginName>dora</LoginName>'
                      '</SearchParam></UserQuery>' % dora)
    check(results(plain) == [("UserAddRs", 2009), ("UserDelRs", 2009), ("UserQueryRs", 0)],
          "a plain user may read users but not change them: %s" % results(plain))
    plain = ella.send('<ProjectAdd><Name>Mine</Name></ProjectAdd><ProjectMod><ProjectRef><Name>'
                      'Gemini</Name></ProjectRef><ProjectClientAdd><ClientRef><Id>85</Id>'
                      '</ClientRef></ProjectClientAdd></ProjectMod><ProjectMod><ProjectRef><Name>'
                      'Gemini</Name></ProjectRef><ClientBillingAllocationMethod>Bucket'
                      '</ClientBillingAllocationMethod></ProjectMod><TaskMod><TaskRef><Id>%s</Id>'
                      '</TaskRef><Name>Mine</Name></TaskMod><ProjectDel><ProjectRef><Name>Gemini'
                      '</Name></ProjectRef></ProjectDel>' % task.findtext("Id"))
    check(results(plain) == [("ProjectAddRs", 2009), ("ProjectModRs", 2009),
                             ("ProjectModRs", 2009), ("TaskModRs", 2009), ("ProjectDelRs", 2009)],
          "a plain user changes no project, its clients or tasks: %s" % results(plain))
    answer = send('<TaskMod><TaskRef><Id>%s</Id></TaskRef><Name>Plan</Name></TaskMod>'
                  '<TaskDel><TaskRef><Id>%s</Id></TaskRef></TaskDel><TaskDel/>'
                  '<ProjectDel><ProjectRef><Name>Gemini</Name></ProjectRef></ProjectDel>'
                  % (task.findtext("Id"), task.findtext("Id")))
    check(results(answer) == [("TaskModRs", 0), ("TaskDelRs", 0), ("TaskDelRs", 2005),
                              ("ProjectDelRs", 0)] and
          answer[0].findtext("Task/Name") == "Plan" and len(answer[1]) == 0,
          "tasks renamed and deleted, a project deleted: %s" % results(answer))
    answer = send('<UserDel><UserRef><Id>%s</Id></UserRef></UserDel>'
                  '<UserDel><UserRef><LoginName>dora</LoginName></UserRef></UserDel><UserDel/>'
                  % dee)
    check(results(answer) == [("UserDelRs", 2025), ("UserDelRs", 0), ("UserDelRs", 2005)],
          "UserDel: %s" % results(answer))
    check(company.value("SELECT COUNT(*) FROM Login WHERE LoginName = 'dora'") == 0 and
          company.value("SELECT COUNT(*) FROM Login WHERE LoginName = 'dee2'") == 1,
          "the deleted user is gone, the refused one stays")

    # The user-defined fields of the other records: read by index, found by index, and an index
    # that is not enabled is no field to search.
    answer = send('<TaskAdd><Name>Ship</Name><ParentTaskRef><ProjectRef><Name>Apollo</Name>'
                  '</ProjectRef></ParentTaskRef><UserDefinedField index="3">T-3</UserDefinedField>'
                  '</TaskAdd><ClientMod><ClientRef><Name>Zenith</Name></ClientRef>'
                  '<UserDefinedField index="3">C-3</UserDefinedField></ClientMod>')
    check(results(answer) == [("TaskAddRs", 0), ("ClientModRs", 0)] and
          answer[0].findtext("Task/UserDefinedField[@index='3']") == "T-3" and
          answer[1].findtext("Client/UserDefinedField[@index='3']") == "C-3",
          "a task and a client with their fields: %s" % results(answer))
    for query, record, value, name in [("EmployeeTypeQuery", "EmployeeType", "E-3", "Employee"),
                                       ("DepartmentQuery", "Department", "D-3", "Sales"),
                                       ("ClientQuery", "Client", "C-3", "Zenith"),
                                       ("TaskQuery", "Task", "T-3", "Ship")]:
        answer = send('<%s><SearchParam><UserDefinedField index="3">%s</UserDefinedField>'
                      '</SearchParam></%s><%s><SearchParam><UserDefinedField index="4">x'
                      '</UserDefinedField></SearchParam></%s>' % (query, value, query, query,
                                                                   query))
        found = [(r.findtext("Name"), r.findtext("UserDefinedField[@index='3']"))
                 for r in answer[0].findall(record)]
        check(found == [(name, value)] and results(answer)[1] == (query + "Rs", 2018),
              "%s by its field: %s %s" % (query, found, results(answer)))
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_product(*sys.argv[1:], go, COMPANY))
