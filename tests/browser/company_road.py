#!/usr/bin/python3
"""A browser sets up a company from nothing through the pages only, on a company database of
each product: SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT,
ZQ_PG_USER). After first-run setup the administrator gives departments a cost-centre field,
adds two departments (one part of the other) with their cost centres, a client and an employee
type; three users, each in a department with the employee
type, a cost rate and a vacation allowance, two of them with the third as supervisor and on a
timesheet path of the supervisor's level; and a project with a leader, an estimate, a team and
two levels of tasks. Then the employee enters time on a task of the second level and sends the
week, which waits for the supervisor. Nothing is written to the database but through the pages;
the stored rows are read after each step. axe-core runs on the pages visited.

usage: company_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                       <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_client, add_path, add_project, add_task,  # noqa: E402
                           add_user, choose, click_button, errors, open_admin, set_paths,
                           set_supervisor, shown, sign_in, sign_out, this_week, type_into,
                           type_over, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

PEOPLE = (("Sam", "Super", "sam", "Engineering"), ("Ella", "Employee", "ella", "Field work"),
          ("Carl", "Colleague", "carl", "Field work"))


def define_department_field(road, company, label):
    """The information-field page gives departments a text field of that label."""
    open_admin(road, "Information fields", "Information fields")
    choose(road, "ifentity", "Departments")
    click_button(road, "Show")
    shown(road, "Information fields")
    type_into(road, "ifname", label)
    road.audit("the information-field page")
    click_button(road, "Save")
    shown(road, "Information fields")
    road.check(not errors(road), "the field %s is defined: %s" % (label, errors(road)))
    road.check(value(company, "SELECT COUNT(*) FROM SystemPreferences WHERE Name = "
                              "'Department.info1' AND PreferenceValue = '%s'" % label) == 1,
               "the field %s is stored as the departments' first" % label)


def add_department(road, company, name, part_of=None, cost_centre=None):
    """A department from the departments page, part of another when one is named, with its
    cost centre (the departments' first information field) when one is given."""
    open_admin(road, "Departments", "Departments")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a department"))
    shown(road, "Department")
    type_into(road, "dname", name)
    if part_of:
        choose(road, "dparent", part_of)
    if cost_centre:
        type_into(road, "info1", cost_centre)
    road.audit("the department form")
    click_button(road, "Save")
    shown(road, "Departments")
    road.check(not errors(road), "the department %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM Unit WHERE Name = '%s' AND RootId = 1" % name)


def add_employee_type(road, company, name, description):
    open_admin(road, "Employee types", "Employee types")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add an employee type"))
    shown(road, "Employee type")
    type_into(road, "ename", name)
    type_into(road, "edescription", description)
    road.audit("the employee type form")
    click_button(road, "Save")
    shown(road, "Employee types")
    road.check(not errors(road), "the employee type %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM EmployeeType WHERE Name = '%s'" % name)


def employ(road, company, login, department, employee_type, rate, vacation):
    """The user's page puts the user in the department with the employee type, the cost rate
    and the hours of vacation from the first of this year."""
    road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % user_id(company, login))
    shown(road, "User")
    choose(road, "uunit", department)
    choose(road, "uemptype", employee_type)
    type_over(road, "ucostrate", rate)
    code = value(company, "SELECT Id FROM Timeoff WHERE Name = 'Vacation'")
    box = road.driver.find_element(By.ID, "utimeoff%d" % code)
    if not box.is_selected():
        road.click(box)
    type_over(road, "utohours%d" % code, vacation)
    type_over(road, "utoasof%d" % code, this_week(0)[:4] + "-01-01")
    road.audit("the user form of " + login)
    click_button(road, "Save")
    shown(road, "Users")
    road.check(not errors(road), "%s is employed: %s" % (login, errors(road)))


def set_up(road, company, product):
    road.first_sign_in(ADMIN_PASSWORD)
    define_department_field(road, company, "Cost centre")
    engineering = add_department(road, company, "Engineering", cost_centre="CC-100")
    field = add_department(road, company, "Field work", "Engineering", "CC-110")
    road.check(value(company, "SELECT COUNT(*) FROM Unit WHERE Name = 'Field work' AND "
                              "Info1 = 'CC-110'") == 1,
               "%s: Field work holds its cost centre" % product)
    road.check(value(company, "SELECT ParentId FROM Unit WHERE Id = %d" % field) == engineering,
               "%s: Field work is part of Engineering" % product)
    add_client(road, company, "Acme", "AC")
    add_employee_type(road, company, "Contractor", "Paid by the hour")

    for first, last, login, department in PEOPLE:
        add_user(road, first, last, login)
        employ(road, company, login, department, "Contractor", "40", "200")
    for login, department in (("sam", engineering), ("ella", field), ("carl", field)):
        person = user_id(company, login)
        road.check(value(company, "SELECT COUNT(*) FROM UserUnit WHERE UserId = %d AND UnitId = %d"
                                  % (person, department)) == 1,
                   "%s: %s is in the department" % (product, login))
        road.check(value(company, "SELECT COUNT(*) FROM UserTimeoff T JOIN Timeoff C ON "
                                  "C.Id = T.TimeoffId WHERE T.UserId = %d AND C.Name = 'Vacation' "
                                  "AND T.TotalHoursAllowed = 200" % person) == 1,
                   "%s: %s has 200 hours of vacation" % (product, login))
    road.check(value(company, "SELECT COUNT(*) FROM TimesheetUserConfig C JOIN EmployeeType E ON "
                              "E.Id = C.EmployeeTypeId WHERE E.Name = 'Contractor'") == 3,
               "%s: the three are contractors" % product)

    path = add_path(road, company, "timesheet", "By the supervisor", ["Supervisor"])
    for login in ("ella", "carl"):
        set_supervisor(road, company, login, "Super, Sam")
        set_paths(road, company, login, {"timesheet": "By the supervisor"})
        road.check(value(company, "SELECT TSApprPathId FROM TimesheetUserConfig WHERE UserId = %d"
                                  % user_id(company, login)) == path,
                   "%s: %s follows the supervisor's path" % (product, login))

    # The project, led by Sam, with an estimate, a team of the three and two levels of tasks.
    add_project(road, "Bridge", "400", leader="Sam Super")
    project = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Bridge' AND ParentId IS NULL")
    road.check(value(company, "SELECT COUNT(*) FROM Project WHERE Id = %d AND ProjectLeaderId = %d"
                              % (project, user_id(company, "sam"))) == 1,
               "%s: Sam leads the project" % product)
    road.driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % project)
    shown(road, "Project")
    for first, last, login, _ in PEOPLE:
        choose(road, "tuser", "%s %s" % (first, last))
        road.click(road.driver.find_element(By.XPATH, "//select[@id='tuser']/following::button[1]"))
        shown(road, "Project")
    road.check(value(company, "SELECT COUNT(*) FROM UserProjectAssignments WHERE ProjectId = %d"
                              % project) == 3, "%s: the team holds three" % product)
    add_task(road, company, project, "Survey")
    site = add_task(road, company, project, "Site visit", parent="Bridge / Survey")
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE Id = %d AND ProjectId = %d"
                              % (site, project)) == 1, "%s: the site visit is a task" % product)
    sign_out(road)
    return site


def go(road, company, product):
    driver = road.driver
    site = set_up(road, company, product)
    ella = user_id(company, "ella")

    # Ella enters a day on the site visit and sends the week.
    sign_in(road, "ella")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    road.audit("Ella's timesheet")
    choose(road, "tstask31", "Bridge / Survey / Site visit")
    for field, text in (("Duration", "7.5"), ("StartTime", "08:00"), ("EndTime", "15:30")):
        element = driver.find_element(By.NAME, "module:Timesheet1.Row31.Cell1.%s" % field)
        element.send_keys(Keys.CONTROL, "a")
        element.send_keys(text)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Timesheet")
    road.check(not errors(road), "Ella's day is saved: %s" % errors(road))
    road.check(value(company, "SELECT COUNT(*) FROM TimesheetEntry E JOIN TaskTimesheet T ON "
                              "T.Id = E.TaskTimesheetId WHERE T.TaskId = %d AND E.Duration = 7.5"
                              % site) == 1, "%s: 7.5 hours on the site visit" % product)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[value=Submit]"))
    shown(road, "Timesheet")
    road.check(not errors(road), "Ella's week is sent: %s" % errors(road))
    road.check(value(company, "SELECT COUNT(*) FROM ReportPeriod WHERE UserId = %d AND "
                              "ApprovalStatus = 1" % ella) == 1,
               "%s: the week waits for approval" % product)
    road.check(value(company, "SELECT COUNT(*) FROM TSApprovalRequest R JOIN ReportPeriod P ON "
                              "P.Id = R.ReportPeriodId WHERE P.UserId = %d AND R.ApproverId = %d"
                              % (ella, user_id(company, "sam"))) >= 1,
               "%s: the week waits for Sam" % product)
    sign_out(road)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
