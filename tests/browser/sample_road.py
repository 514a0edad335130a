#!/usr/bin/python3
"""A browser goes the everyday road of the sample company, on a company database of each product:
SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). The
sample is loaded as the README says, through the installer actions' host (zqsetup-run
PopulateDB) into a new company database, and then used through the pages only, signing in with
the sample's password: the sheets it sent for approval wait in Priya's and Dana's lists; Dana
keeps Sam's record and the built-in administrator's on the user page, and adds a task to a
sample project, which goes under the project and is kept on its page; Sam submits this week,
Priya (his supervisor) approves it at the first level and rejects one of Lee's waiting weeks
with a reason, Dana approves Sam's at the second; Lee requests a day off, which both levels
approve, and sends an expense sheet, which waits for Priya; Dana runs "Hours by user" and sees
the hours. The stored rows are read after each step. axe-core runs on the pages visited.

usage: sample_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                      <folder of the PostgreSQL scripts> <zqsetup-run>
"""
import datetime
import os
import subprocess
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (choose, click, click_button, errors, rows, shown,  # noqa: E402
                           task_page_round_trip, this_week, type_date, type_into,
                           user_id, user_page_round_trip, value)
from foreign_site_road import on_each_product  # noqa: E402

# The sample people's password when the load names none (README, "A sample company").
PASSWORD = "demo"
REASON = "Thursday's site visit is missing"


def load_sample(setup, company):
    """The sample company loaded into the new company database, as the run script loads it."""
    if getattr(company, "path", None):
        names = ["DBTYPE=SQLITE", "DLL_DBNAME=" + company.path]
    else:
        names = ["SQLTYPE=POSTGRESQL", "DLL_SVRNAME=%s:%s" % (company.host, company.port),
                 "DLL_DBNAME=" + company.name, "DLL_UID=" + company.user]
    loaded = subprocess.run([setup, "PopulateDB"] + names, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL)
    # The host exits with the action's answer: 1 is success.
    if loaded.returncode != 1:
        raise RuntimeError("the sample company was not loaded: %s %s"
                           % (loaded.stdout, loaded.stderr))
    return company


def sign_in(road, login):
    road.driver.get(road.base + "/zq.exe")
    shown(road, "Sign in")
    road.fill("userid", login)
    road.fill("userpass", PASSWORD)
    click(road, "form.card button")
    shown(road, "Start page")


def sign_out(road):
    click(road, "form.signout button")
    shown(road, "Sign in")


WAITING = {"timesheets": ("Timesheets:", "Timesheets waiting for your approval"),
           "expenses": ("Expense sheets:", "Expense sheets waiting for your approval"),
           "timeoff": ("Time-off requests:", "Time off waiting for your approval")}


def waiting_list(road, kind):
    """From the start page to the list of the kind waiting for the signed-in approver; the ids
    of the sheets it lists."""
    link, title = WAITING[kind]
    road.check("Waiting for your approval" in road.driver.page_source,
               "the start page tells what waits (%s)" % kind)
    road.click(road.driver.find_element(By.PARTIAL_LINK_TEXT, link))
    shown(road, title)
    return [int(e.get_attribute("id")[len("comment"):]) for e in
            road.driver.find_elements(By.CSS_SELECTOR, "td form input[id^='comment']")]


def answer(road, kind, sheet, function, comment=""):
    """Answers one sheet of the waiting list shown, by the button named, with the comment."""
    field = road.driver.find_element(By.ID, "comment%d" % sheet)
    field.send_keys(comment)
    road.click(field.find_element(By.XPATH, "./ancestor::form//button[text()='%s']" % function))
    shown(road, WAITING[kind][1])
    road.check(not errors(road), "%s of %s %d is taken: %s" % (function, kind, sheet,
                                                               errors(road)))


def reached(company, table, column, sheet):
    """The approvers the sheet waits for: those of its requests routing has reached."""
    return sorted({r[0] for r in rows(company, "SELECT ApproverId FROM %s WHERE %s = %d AND "
                                               "COALESCE(IsForwardGenerated, 0) = 0"
                                      % (table, column, sheet))})


def status(company, table, key):
    return value(company, "SELECT ApprovalStatus FROM %s WHERE Id = %d" % (table, key))


def go(road, company, product):
    driver = road.driver
    dana, sam, priya, lee = (user_id(company, n) for n in ("dana", "sam", "priya", "lee"))
    this_period = {u: value(company, "SELECT Id FROM ReportPeriod WHERE UserId = %d AND "
                                     "StartDate = '%s'" % (u, this_week(0)))
                   for u in (sam, lee)}
    waiting = rows(company, "SELECT Id, UserId FROM ReportPeriod WHERE ApprovalStatus = 1 "
                            "ORDER BY Id")
    road.check(len(waiting) >= 4, "%s: the sample has sheets sent for approval: %r"
               % (product, waiting))

    # Every sheet the sample sent waits in the list of whom it waits for.
    for login, approver in (("priya", priya), ("dana", dana)):
        sign_in(road, login)
        listed = waiting_list(road, "timesheets")
        road.audit("the sample's timesheets waiting for " + login)
        expected = [p for p, _ in waiting
                    if approver in reached(company, "TSApprovalRequest", "ReportPeriodId", p)]
        road.check(expected and sorted(listed) == expected,
                   "%s: %s's list holds the sheets that wait for her: %r, stored %r"
                   % (product, login, listed, expected))
        sign_out(road)

    # Dana keeps a sample person's record, the built-in administrator's, and a sample project's
    # tasks on their pages.
    sign_in(road, "dana")
    user_page_round_trip(road, company, product, sam)
    user_page_round_trip(road, company, product, user_id(company, "admin"),
                         stores_defaults=True)
    project = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Harbour Bridge Survey' "
                             "AND ParentId IS NULL")
    root = value(company, "SELECT Id FROM Task WHERE ProjectId = %d AND ParentId IS NULL"
                 % project)
    driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % project)
    shown(road, "Project")
    road.click(driver.find_element(By.LINK_TEXT, "Add a task"))
    shown(road, "Task")
    offered = [o.text for o in driver.find_elements(By.CSS_SELECTOR, "#taskparent option")]
    road.check(offered == ["Harbour Bridge Survey"],
               "%s: the new task may go under the project: %r" % (product, offered))
    road.audit("the new task form of a sample project")
    type_into(road, "taskname", "Orphan check")
    click_button(road, "Save")
    shown(road, "Project")
    road.check(not errors(road), "%s: the task is added: %s" % (product, errors(road)))
    task = rows(company, "SELECT Id, ProjectId, ParentId FROM Task WHERE Name = 'Orphan check'")
    road.check(len(task) == 1 and task[0][1:] == (project, root),
               "%s: the task is stored under the project: %r" % (product, task))
    if task:
        task_page_round_trip(road, company, product, task[0][0])
    sign_out(road)

    # Sam submits this week; it waits for Priya.
    week = this_period[sam]
    sign_in(road, "sam")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    road.audit("Sam's week")
    click_button(road, "Submit for approval")
    shown(road, "Timesheet")
    road.check(not errors(road), "%s: Sam's week is submitted: %s" % (product, errors(road)))
    road.check(status(company, "ReportPeriod", week) == 1 and
               reached(company, "TSApprovalRequest", "ReportPeriodId", week) == [priya],
               "%s: Sam's week waits for Priya" % product)
    sign_out(road)

    # Priya approves it at the first level, and rejects one of Lee's weeks with the reason.
    lees = [p for p, u in waiting if u == lee and
            reached(company, "TSApprovalRequest", "ReportPeriodId", p) == [priya]]
    road.check(lees, "%s: one of Lee's weeks waits for Priya" % product)
    sign_in(road, "priya")
    listed = waiting_list(road, "timesheets")
    road.check(week in listed, "%s: Sam's week is in Priya's list" % product)
    answer(road, "timesheets", week, "Approve")
    road.check(status(company, "ReportPeriod", week) == 1 and
               reached(company, "TSApprovalRequest", "ReportPeriodId", week) == [dana],
               "%s: after Priya, Sam's week waits for Dana" % product)
    if lees:
        answer(road, "timesheets", lees[0], "Reject", REASON)
        road.check(status(company, "ReportPeriod", lees[0]) == 3 and
                   value(company, "SELECT COUNT(*) FROM TSHistory WHERE ReportPeriodId = %d AND "
                                  "Action = 3 AND ApprovalComments = '%s'"
                                  % (lees[0], REASON.replace("'", "''")))
                   == 1, "%s: Lee's week is rejected with the reason" % product)
    sign_out(road)

    # Dana approves it at the second level.
    sign_in(road, "dana")
    road.check(week in waiting_list(road, "timesheets"),
               "%s: Sam's week is in Dana's list" % product)
    answer(road, "timesheets", week, "Approve")
    road.check(status(company, "ReportPeriod", week) == 2, "%s: Sam's week is approved" % product)
    sign_out(road)

    # Lee reads the reason, requests Friday off and sends an expense sheet.
    friday = this_week(4)
    sign_in(road, "lee")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.check(not lees or REASON in driver.page_source,
               "%s: Lee's list shows the reason" % product)
    road.click(driver.find_element(By.LINK_TEXT, "Time off"))
    shown(road, "Time off")
    road.click(driver.find_element(By.LINK_TEXT, "Request time off"))
    shown(road, "Request time off")
    road.audit("Lee's time-off request")
    choose(road, "type", "Vacation")
    type_into(road, "first", friday)
    type_into(road, "firsthours", "8")
    type_into(road, "last", friday)
    type_into(road, "lasthours", "8")
    type_into(road, "comments", "Moving house")
    click(road, "form.card button")
    shown(road, "Time off")
    road.check(not errors(road), "%s: Lee's request is sent: %s" % (product, errors(road)))
    request = value(company, "SELECT MAX(Id) FROM TimeOffRequest WHERE UserId = %d AND "
                             "Comments = 'Moving house'" % lee)
    road.check(request is not None and status(company, "TimeOffRequest", request) == 1 and
               reached(company, "TimeOffApprovalRequest", "TimeOffRequestId", request) == [priya],
               "%s: Lee's request waits for Priya" % product)

    road.click(driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.click(driver.find_element(By.LINK_TEXT, "New expense sheet"))
    shown(road, "Expense sheet")
    type_into(road, "description", "Parking at the bridge")
    type_into(road, "sheetdate", this_week(1))
    choose(road, "type", "Ground transport")
    type_into(road, "linedate", this_week(1))
    type_into(road, "amount", "14.50")
    road.audit("Lee's new expense sheet")
    click_button(road, "Save")
    shown(road, "Expense sheets")
    road.check(not errors(road), "%s: Lee's expense sheet is saved: %s" % (product, errors(road)))
    expense = value(company, "SELECT MAX(Id) FROM Expense WHERE UserId = %d AND "
                             "Description = 'Parking at the bridge'" % lee)
    if expense is not None:
        driver.get(road.base + "/zq.exe?nextpage=expenses%%2Fsheet&expense=%d" % expense)
        shown(road, "Expense sheet")
        click_button(road, "Submit for approval")
        shown(road, "Expense sheets")
        road.check(not errors(road), "%s: Lee's expense sheet is sent: %s"
                   % (product, errors(road)))
    road.check(expense is not None and status(company, "Expense", expense) == 1 and
               reached(company, "ExpApprovalRequest", "ExpenseId", expense) == [priya],
               "%s: Lee's expense sheet waits for Priya" % product)
    sign_out(road)

    # Both levels approve Lee's day off.
    if request is not None:
        for login in ("priya", "dana"):
            sign_in(road, login)
            listed = waiting_list(road, "timeoff")
            road.check(request in listed, "%s: Lee's request is in %s's list" % (product, login))
            road.audit("the time off waiting for " + login)
            if request in listed:
                answer(road, "timeoff", request, "Approve")
            sign_out(road)
        road.check(status(company, "TimeOffRequest", request) == 2,
                   "%s: Lee's day off is approved" % product)

    # Dana runs "Hours by user" over the sample's weeks and sees each person's hours.
    first = datetime.date.fromisoformat(this_week(0)) - datetime.timedelta(days=70)
    last = datetime.date.fromisoformat(this_week(6))
    sign_in(road, "dana")
    road.click(driver.find_element(By.LINK_TEXT, "Reports"))
    shown(road, "Reports")
    road.click(driver.find_element(By.LINK_TEXT, "Hours by user"))
    shown(road, "Report")
    type_date(road, "startdate", first)
    type_date(road, "enddate", last)
    click_button(road, "Run the report")
    shown(road, "Report")
    road.check(not errors(road), "%s: the report runs: %s" % (product, errors(road)))
    table = driver.find_element(By.CSS_SELECTOR, "table.report").text
    road.audit("Hours by user of the sample")
    for login, person in (("sam", sam), ("priya", priya)):
        hours = value(company, "SELECT SUM(E.Duration) FROM TimesheetEntry E JOIN TaskTimesheet "
                               "T ON T.Id = E.TaskTimesheetId JOIN ReportPeriod P ON "
                               "P.Id = T.ReportPeriodId WHERE P.UserId = %d AND "
                               "E.EntryDate BETWEEN '%s' AND '%s'" % (person, first, last))
        name = rows(company, "SELECT FirstName, LastName FROM UserInfo WHERE Id = %d" % person)[0]
        shown_total = "{:,.2f}".format(float(hours))
        road.check(name[1] in table and shown_total in table,
                   "%s: the report shows %s's %s hours: %r" % (product, login, shown_total, table))
    sign_out(road)


def run(program, source, sqlite_scripts, postgresql_scripts, setup):
    return on_each_product(program, source, sqlite_scripts, postgresql_scripts, go,
                           prepare=lambda company: load_sample(setup, company))


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
