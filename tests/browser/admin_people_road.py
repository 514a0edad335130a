#!/usr/bin/python3
"""A browser keeps the people of a company through the user, supervisor and role pages only, on
a company database of each product: SQLite, and PostgreSQL when the test cluster is named
(ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After first-run setup the administrator adds a
department, an employee type and a user group through their pages, then a user with all of
them, a cost rate, a vacation allowance, two notifications switched off and two roles; a second
user of the same login name in capitals is refused on that field with the boxes as chosen. The
user gets a supervisor, then another from July; a role of three actions, of menus and users,
is added and disabled, and the description of the shipped Employee role changed. The
built-in administrator's own record, which a new company ships without timesheet settings,
shows no required field empty, stores the company's defaults when first saved as shown, changes
no row when saved so again, and stores one field typed over. A raise typed on the user's rates
page from next month leaves this month's cost as it was. Each
new-record form starts at its defaults, never at a template reference, and its text fields take
no more than their columns hold; the user, the supervisors, the disabled role and the Employee
role opened and saved without a change leave every table as it was. The stored rows are read
after each step. axe-core runs on the pages visited.

usage: admin_people_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                            <folder of the PostgreSQL scripts>
"""
import datetime
import os
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_user, add_user_group_set, choose,  # noqa: E402
                           click, click_button, errors, no_reference_in_fields, open_admin, rows, shown, type_into,
                           type_over, unchanged, user_id, user_page_round_trip, value)
from company_road import add_department, add_employee_type  # noqa: E402
from foreign_site_road import on_each_product  # noqa: E402

# The notifications the user does not want, by the kind their boxes are named after.
SWITCHED_OFF = ("Broadcast", "TimesheetDue")


def limited(road, what, element_ids):
    """Each text field takes no more than its column holds (50 characters here)."""
    loose = [e for e in element_ids
             if road.driver.find_element(By.ID, e).get_attribute("maxlength") != "50"]
    road.check(not loose, "%s: the text fields are limited to their columns: %r" % (what, loose))


def open_user(road, company, login):
    road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % user_id(company, login))
    shown(road, "User")


def users(road, company, product):
    harbour = add_department(road, company, "Harbour")
    add_employee_type(road, company, "Contractor", "Paid by the hour")
    sites = add_user_group_set(road, company, "Sites", "Quay")
    quay = value(company, "SELECT Id FROM UserGroup WHERE UserGroupSetId = %d" % sites)
    vacation = value(company, "SELECT Id FROM Timeoff WHERE Name = 'Vacation'")

    # The new user's form starts at its defaults and is filled as a person does.
    open_admin(road, "Users", "Users")
    road.audit("the users page")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a user"))
    shown(road, "User")
    no_reference_in_fields(road, "the new user form")
    limited(road, "the new user form", ("ufirst", "ulast", "uemail", "ulogin", "uextid",
                                        "uextemail", "uofflineemail"))
    road.audit("the new user form")
    type_into(road, "ufirst", "Ella")
    type_into(road, "ulast", "Employee")
    type_into(road, "uemail", "ella@example.com")
    type_into(road, "ulogin", "ella")
    type_into(road, "upass", "Ella-First-1")
    click(road, "#role2")
    click(road, "#role1")
    choose(road, "uunit", "Harbour")
    choose(road, "uemptype", "Contractor")
    click(road, "#ugroup%d" % quay)
    type_over(road, "ucostrate", "42")
    road.check(road.driver.find_element(By.ID, "utimeoff%d" % vacation).is_selected(),
               "%s: a new user's form offers each time-off code" % product)
    type_into(road, "utohours%d" % vacation, "120")
    type_into(road, "utoasof%d" % vacation, "2026-01-01")
    for kind in SWITCHED_OFF:
        click(road, "#unotify" + kind)
    click_button(road, "Save")
    shown(road, "Users")
    road.check(not errors(road), "%s: Ella is added: %s" % (product, errors(road)))

    ella = user_id(company, "ella")
    road.check(ella is not None, "%s: Ella is stored" % product)
    if ella is None:
        return
    road.check(rows(company, "SELECT FirstName, LastName, Email FROM UserInfo WHERE Id = %d"
                             % ella) == [("Ella", "Employee", "ella@example.com")],
               "%s: Ella's names and address are stored as typed" % product)
    road.check(rows(company, "SELECT RoleId FROM UserRole WHERE UserId = %d ORDER BY RoleId"
                             % ella) == [(1,), (2,)], "%s: Ella holds the two roles" % product)
    road.check(rows(company, "SELECT UnitId FROM UserUnit WHERE UserId = %d" % ella)
               == [(harbour,)], "%s: Ella is in Harbour" % product)
    road.check(value(company, "SELECT COUNT(*) FROM TimesheetUserConfig C JOIN EmployeeType E "
                              "ON E.Id = C.EmployeeTypeId WHERE C.UserId = %d AND "
                              "E.Name = 'Contractor'" % ella) == 1,
               "%s: Ella is a contractor" % product)
    road.check(rows(company, "SELECT UserGroupId FROM UserUserGroup WHERE UserId = %d" % ella)
               == [(quay,)], "%s: Ella is in the group Quay" % product)
    road.check(rows(company, "SELECT E.HourlyRate FROM CostRateEntry E JOIN TimesheetUserConfig "
                             "C ON C.CostRateId = E.CostRateId WHERE C.UserId = %d" % ella)
               == [(42,)], "%s: Ella costs 42 an hour" % product)
    road.check(value(company, "SELECT COUNT(*) FROM UserTimeoff WHERE UserId = %d AND "
                              "TimeoffId = %d AND TotalHoursAllowed = 120" % (ella, vacation)) == 1,
               "%s: Ella has 120 hours of vacation" % product)
    road.check(rows(company, "SELECT Name FROM UserSettings WHERE UserId = %d AND Name LIKE "
                             "'Notify.%%' AND SettingValue = '1' ORDER BY Name" % ella)
               == [("Notify.%s.Disabled" % k,) for k in sorted(SWITCHED_OFF + ("SystemError",))],
               "%s: the notifications switched off are stored" % product)

    # A second Ella in capitals is refused on the login field; what was chosen stays chosen.
    open_admin(road, "Users", "Users")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a user"))
    shown(road, "User")
    type_into(road, "ulast", "Other")
    type_into(road, "ulogin", "ELLA")
    type_into(road, "upass", "Ella-Other-1")
    click(road, "#role1")
    click(road, "#ugroup%d" % quay)
    click(road, "#unotifyBroadcast")
    click_button(road, "Save")
    shown(road, "User")
    road.check(road.driver.find_elements(By.ID, "ulogin-error"),
               "%s: the taken login name is refused on its field: %s" % (product, errors(road)))
    boxes = ("role1", "role2", "ugroup%d" % quay, "unotifyBroadcast", "unotifyTimesheetDue")
    kept = {b: road.driver.find_element(By.ID, b).is_selected() for b in boxes}
    road.check(kept == {"role1": True, "role2": False, "ugroup%d" % quay: True,
                        "unotifyBroadcast": False, "unotifyTimesheetDue": True},
               "%s: the refused form shows the boxes as chosen: %r" % (product, kept))
    road.audit("the refused user form")
    road.check(value(company, "SELECT COUNT(*) FROM UserInfo WHERE LastName = 'Other'") == 0,
               "%s: the second Ella is not stored" % product)

    # Opened and saved without a change, the user leaves every table as it was.
    before = company.contents()
    open_user(road, company, "ella")
    road.audit("the stored user")
    click_button(road, "Save")
    shown(road, "Users")
    unchanged(road, company, product + ": " + "the user", before)


def rates(road, company, product):
    """Ella's raise from the first of next month, typed on her rates page: this month keeps the
    cost of 42; a payroll rate is added the same way; a line saved as shown changes nothing."""
    today = datetime.date.today()
    first = (today.replace(day=1) + datetime.timedelta(days=32)).replace(day=1)
    ella = user_id(company, "ella")
    open_user(road, company, "ella")
    road.click(road.driver.find_element(By.LINK_TEXT, "Hourly cost and payroll rates over time"))
    shown(road, "Hourly rates")
    road.audit("the rates page")
    no_reference_in_fields(road, "the rates page")
    for kind, amount in (("HourlyCostRate", "55"), ("HourlyPayrollRate", "30")):
        type_into(road, kind + "newdate", first.isoformat())
        type_over(road, road.driver.find_element(By.ID, kind + "newamount"), amount)
        road.click(road.driver.find_element(
            By.XPATH, "//input[@id='%snewamount']/following::button[1]" % kind))
        shown(road, "Hourly rates")
        road.check(not errors(road), "%s: the %s from %s is added: %s"
                   % (product, kind, first, errors(road)))
    costs = rows(company, "SELECT E.EffectiveDate, E.EndDate, E.HourlyRate FROM CostRateEntry E "
                          "JOIN TimesheetUserConfig C ON C.CostRateId = E.CostRateId WHERE "
                          "C.UserId = %d ORDER BY E.EffectiveDate" % ella)
    road.check([(str(r[1])[:10], float(r[2])) for r in costs] ==
               [((first - datetime.timedelta(days=1)).isoformat(), 42.0), ("2100-01-01", 55.0)],
               "%s: this month costs 42 until its end, the raise 55 from %s: %r"
               % (product, first, costs))
    road.check(value(company, "SELECT COUNT(*) FROM PayrollRateEntry E JOIN TimesheetUserConfig C "
                              "ON C.PayrollRateId = E.PayrollRateId WHERE C.UserId = %d AND "
                              "E.HourlyRate = 30" % ella) == 1,
               "%s: the payroll rate is stored" % product)
    before = company.contents()
    road.click(road.driver.find_elements(By.XPATH, "//table//button[text()='Change']")[0])
    shown(road, "Hourly rates")
    unchanged(road, company, product + ": the opening cost rate saved as shown", before)


def supervisors(road, company, product):
    add_user(road, "Sam", "Super", "sam")
    ella = user_id(company, "ella")
    sam = user_id(company, "sam")
    if ella is None or sam is None:
        return
    open_user(road, company, "ella")
    road.click(road.driver.find_element(By.LINK_TEXT, "Supervisors"))
    shown(road, "Supervisors")
    no_reference_in_fields(road, "the supervisors page without a supervisor")
    road.audit("the supervisors page without a supervisor")
    offered = [o.text for o in road.driver.find_elements(By.CSS_SELECTOR, "#snew option")]
    road.check("Super, Sam" in offered and "Employee, Ella" not in offered,
               "%s: Ella is offered others as supervisor, not herself: %r" % (product, offered))
    choose(road, "snew", "Super, Sam")
    road.click(road.driver.find_element(By.XPATH, "//select[@id='snew']/ancestor::form//button"))
    shown(road, "Supervisors")
    road.check(not errors(road), "%s: Sam supervises Ella: %s" % (product, errors(road)))
    road.check(rows(company, "SELECT SupervisorId FROM UserHierarchy WHERE UserId = %d" % ella)
               == [(sam,)], "%s: Ella's supervisor is stored" % product)

    # From July Tina supervises her: Sam's period ends in the history, Tina's is added after it.
    add_user(road, "Tina", "Top", "tina")
    tina = user_id(company, "tina")
    road.driver.get(road.base + "/zq.exe?nextpage=admin/supervisors&userid=%d" % ella)
    shown(road, "Supervisors")
    road.driver.find_element(By.NAME, "EndDate1").send_keys("2026-06-30")
    road.click(road.driver.find_element(By.XPATH, "//table//ancestor::form//button"))
    shown(road, "Supervisors")
    road.check(not errors(road), "%s: Sam's period ends: %s" % (product, errors(road)))
    choose(road, "snew", "Top, Tina")
    type_into(road, "sstart", "2026-07-01")
    road.click(road.driver.find_element(By.XPATH, "//select[@id='snew']/ancestor::form//button"))
    shown(road, "Supervisors")
    road.check(not errors(road), "%s: Tina supervises Ella from July: %s" % (product, errors(road)))
    road.check(rows(company, "SELECT SupervisorId, EndDate FROM UserHierarchy WHERE UserId = %d "
                             "ORDER BY StartDate" % ella)[:1] == [(sam, "2026-06-30")] and
               rows(company, "SELECT SupervisorId, StartDate FROM UserHierarchy WHERE UserId = %d "
                             "ORDER BY StartDate" % ella)[1:] == [(tina, "2026-07-01")],
               "%s: Sam until June, Tina from July: %r" % (
                   product, rows(company, "SELECT * FROM UserHierarchy WHERE UserId = %d" % ella)))

    # The history opened again and saved without a change leaves every table as it was.
    before = company.contents()
    road.driver.get(road.base + "/zq.exe?nextpage=admin/supervisors&userid=%d" % ella)
    shown(road, "Supervisors")
    no_reference_in_fields(road, "the supervisors page")
    road.audit("the supervisors page")
    road.click(road.driver.find_element(By.XPATH, "//table//ancestor::form//button"))
    shown(road, "Supervisors")
    unchanged(road, company, product + ": " + "the supervisor history", before)

    # Her own form saved unchanged keeps her supervisor and everything else.
    open_user(road, company, "ella")
    click_button(road, "Save")
    shown(road, "Users")
    unchanged(road, company, product + ": " + "the user with a supervisor", before)


def open_role(road, name):
    open_admin(road, "Roles", "Roles")
    road.click(road.driver.find_element(By.LINK_TEXT, name))
    shown(road, "Role")


def roles(road, company, product):
    permits = "SELECT ActionId FROM RolePermission WHERE RoleId = %d ORDER BY ActionId"
    employee = rows(company, permits % 2)
    before = company.contents()
    open_admin(road, "Roles", "Roles")
    road.audit("the roles page")
    open_role(road, "Employee")
    road.audit("the Employee role")
    click_button(road, "Save")
    shown(road, "Roles")
    unchanged(road, company, product + ": " + "the Employee role", before)

    # A new role of three actions.
    open_admin(road, "Roles", "Roles")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a role"))
    shown(road, "Role")
    no_reference_in_fields(road, "the new role form")
    limited(road, "the new role form", ("rolename",))
    road.audit("the new role form")
    # The actions stand under the label of their type, both in their order.
    grouped = road.driver.execute_script(
        "return Array.from(document.querySelectorAll('fieldset fieldset'), f => "
        "[f.querySelector('legend').textContent, "
        "Array.from(f.querySelectorAll('input[type=checkbox]'), i => i.id)]);")
    expected = []
    by_type = ("SELECT t.Label, a.Id FROM ActionType t JOIN Action a ON a.ActionTypeId = t.Id "
               "ORDER BY t.SortOrder, a.SortOrder")
    for label, action in rows(company, by_type):
        if not expected or expected[-1][0] != label:
            expected.append([label, []])
        expected[-1][1].append("action%d" % action)
    road.check(grouped == expected, "%s: the actions are grouped by type: %s" % (product, grouped))
    type_into(road, "rolename", "Clerk")
    type_into(road, "roledescription", "Keeps the journal")
    click(road, "#action1005")
    click(road, "#action1008")
    click(road, "#action2001")
    click_button(road, "Save")
    shown(road, "Roles")
    road.check(not errors(road), "%s: the role Clerk is added: %s" % (product, errors(road)))
    clerk = value(company, "SELECT Id FROM Role WHERE Name = 'Clerk'")
    road.check(clerk is not None and rows(company, "SELECT Description, Disabled FROM Role "
                                                   "WHERE Id = %d" % clerk)
               == [("Keeps the journal", 0)], "%s: the role Clerk is stored" % product)
    if clerk is not None:
        road.check(rows(company, permits % clerk) == [(1005,), (1008,), (2001,)],
                   "%s: Clerk permits the three actions" % product)

    # Clerk is switched off on its page, and saved unchanged stays so.
    open_role(road, "Clerk")
    click(road, "#roledisabled")
    click_button(road, "Save")
    shown(road, "Roles")
    road.check(value(company, "SELECT Disabled FROM Role WHERE Name = 'Clerk'") == 1,
               "%s: Clerk is disabled" % product)
    before = company.contents()
    open_role(road, "Clerk")
    click_button(road, "Save")
    shown(road, "Roles")
    unchanged(road, company, product + ": " + "the disabled role", before)

    # Only the description of Employee changes; its actions stay.
    open_role(road, "Employee")
    type_over(road, "roledescription", "Enters time")
    click_button(road, "Save")
    shown(road, "Roles")
    road.check(not errors(road), "%s: Employee is saved: %s" % (product, errors(road)))
    road.check(rows(company, "SELECT Name, Description, Disabled FROM Role WHERE Id = 2")
               == [("Employee", "Enters time", 0)],
               "%s: Employee's description is changed" % product)
    road.check(rows(company, permits % 2) == employee,
               "%s: Employee's actions stay" % product)


def go(road, company, product):
    road.first_sign_in(ADMIN_PASSWORD)
    # The administrator's own record, as a new company ships it without timesheet settings.
    user_page_round_trip(road, company, product, user_id(company, "admin"), stores_defaults=True)
    users(road, company, product)
    rates(road, company, product)
    supervisors(road, company, product)
    roles(road, company, product)


def run(program, source, sqlite_scripts, postgresql_scripts):
    return on_each_product(program, source, sqlite_scripts, postgresql_scripts, go)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
