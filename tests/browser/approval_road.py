#!/usr/bin/python3
"""A browser sets up approvals in a new company and goes the approval road of each sheet kind, on a company
database of each product: SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST,
ZQ_PG_PORT, ZQ_PG_USER). Nothing is written into the database but through the pages: after
first-run setup the administrator adds a supervisor and an employee on the user page, gives the
employee her supervisor, adds a project, an approver type for himself and a timesheet approval
path of two levels (the supervisor, then himself) for each sheet kind, and puts the employee on
them. The employee's week waits for the supervisor, who rejects it with a reason; she sees the
reason, corrects the week and submits it again; the supervisor approves, then the administrator,
and the week is approved. Her time-off request and her expense sheet go the same road first. The stored rows are read after each step. axe-core runs on the pages
visited.

usage: approval_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                        <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (add_project, add_user, choose, click, errors, set_supervisor,  # noqa: E402
                           shown, sign_in, sign_out, type_into, user_id,
                           value, open_admin, add_path, set_paths, this_week,
                           add_approver_type, answer, rows, type_over, WAITING_LISTS,
                           ADMIN_PASSWORD)
from foreign_site_road import on_each_product  # noqa: E402

REASON = "Monday was a holiday"


def set_up(road, company):
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Sam", "Supervisor", "sam", audit=True)
    add_user(road, "Olga", "Owner", "olga")
    olga = user_id(company, "olga")
    set_supervisor(road, company, "olga", "Supervisor, Sam")
    add_project(road, "Apollo", "100")

    # The administrator approves as the second level: a type for him alone.
    open_admin(road, "Approver types", "Approver types")
    road.audit("the approver types")
    add_approver_type(road, company, "Controller", "Administrator, System",
                      ("atapprovetask", "atapprovetimeoff", "atapproveexpense",
                       "atapprovetimeoffrequest"))
    road.check(value(company, "SELECT COUNT(*) FROM ApproverType WHERE Name = 'Controller' AND "
                              "ApproverRole = 4 AND UserId = 2 AND ApproveTask = 1") == 1,
               "the controller type is stored")

    # A path of each kind: Sam's level, then the administrator's.
    paths = [add_path(road, company, kind, "Two levels", ("Supervisor", "Controller"))
             for kind in ("timesheet", "expense", "timeoff")]
    road.check(road.driver.page_source.count("1. Supervisor; 2. Controller") == 3,
               "the list names each path's levels")
    road.audit("the approval paths")

    # Olga follows them.
    set_paths(road, company, "olga",
              {kind: "Two levels" for kind in ("timesheet", "expense", "timeoff")})
    road.check(value(company, "SELECT COUNT(*) FROM TimesheetUserConfig WHERE UserId = %d AND "
                              "TsApprPathId = %d AND ExpApprPathId = %d AND "
                              "TimeOffReqApprPathId = %d" % ((olga,) + tuple(paths))) == 1,
               "Olga follows the paths")
    sign_out(road)
    return olga


def enter_week(road, hours, comment=None):
    """Olga's week: the hours on the week's Monday of Apollo, from nine; sent again after a
    rejection with a comment, which the server asks for."""
    road.click(road.driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(road.driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    if road.driver.find_elements(By.ID, "tstask31"):
        choose(road, "tstask31", "Apollo")
        row = "Row31"
    else:
        row = "Row11"
    for name, text in (("Duration", hours), ("StartTime", "09:00"),
                       ("EndTime", "%02d:00" % (9 + int(hours)))):
        field = road.driver.find_element(
            By.NAME, "module:Timesheet1.%s.Cell1.%s" % (row, name))
        # A value already there is selected and typed over, as a person does.
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(text)
    if comment:
        type_into(road, "comments", comment)
    road.click(road.driver.find_element(By.XPATH, "//button[text()='Submit for approval']"))
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is submitted: %s" % errors(road))


def status(company, table, key):
    return value(company, "SELECT ApprovalStatus FROM %s WHERE Id = %d" % (table, key))


def both_levels_approve(road, company, product, kind, table, key):
    """Sam approves the waiting sheet of the kind, which then waits for the administrator;
    his approval ends its road."""
    answer(road, "sam", "Approve", "", kind)
    road.check(status(company, table, key) == 1,
               "%s: after the first level the %s sheet still waits" % (product, kind))
    answer(road, "admin", "Approve", "", kind)
    road.check(status(company, table, key) == 2,
               "%s: the %s sheet is approved" % (product, kind))


def go(road, company, product):
    olga = set_up(road, company)
    time_off_road(road, company, product, olga)
    expense_road(road, company, product, olga)

    # Olga's week waits for Sam.
    sign_in(road, "olga")
    enter_week(road, "8")
    period = value(company, "SELECT MAX(Id) FROM ReportPeriod WHERE UserId = %d" % olga)
    road.check(value(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % period)
               == 1, "%s: the week waits, it is not approved at submit" % product)
    road.check("Waiting for approval" in road.driver.page_source, "the sheet says it waits")
    road.check(not road.driver.find_elements(By.XPATH, "//button[text()='Save']"),
               "a waiting sheet offers no Save")
    road.audit("the waiting sheet")
    sign_out(road)

    # Sam rejects it with the reason, which Olga then reads.
    answer(road, "sam", "Reject", REASON)
    road.check(value(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % period)
               == 3, "%s: the week is rejected" % product)
    sign_in(road, "olga")
    road.click(road.driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.check(REASON in road.driver.page_source, "the list shows the reason")
    road.audit("the list with the rejected week")

    # Corrected and submitted again.
    road.click(road.driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    road.check(REASON in road.driver.page_source, "the sheet shows the reason")
    road.audit("the rejected sheet")
    enter_week(road, "6", "Monday left out")
    road.check(value(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % period)
               == 1, "%s: the corrected week waits again" % product)
    sign_out(road)

    # Sam's level, answered on the sheet itself, then the administrator's.
    answer_on_sheet(road, "sam", "timesheets", ("Apollo", "6.00", "09:00 - 15:00"), "Fine")
    road.check(value(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % period)
               == 1, "%s: after the first level the week still waits" % product)
    answer(road, "admin", "Approve", "")
    road.check(value(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % period)
               == 2, "%s: after the second level the week is approved" % product)
    road.check(value(company, "SELECT COUNT(*) FROM TSHistory WHERE ReportPeriodId = %d AND "
                              "Action = 3 AND ApprovalComments = '%s'" % (period, REASON)) >= 1,
               "%s: the history keeps the reason" % product)

    sign_in(road, "olga")
    road.click(road.driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.check("Approved" in road.driver.page_source, "Olga sees her week approved")


def expense_road(road, company, product, olga):
    # Olga's expense sheet waits for Sam.
    sign_in(road, "olga")
    road.click(road.driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.click(road.driver.find_element(By.LINK_TEXT, "New expense sheet"))
    shown(road, "Expense sheet")
    type_into(road, "description", "Client visit")
    type_into(road, "sheetdate", "2026-12-15")
    choose(road, "type", "Meals")
    type_into(road, "linedate", "2026-12-15")
    type_into(road, "amount", "42.50")
    type_into(road, "linedescription", "Dinner")
    road.audit("the new expense sheet")
    road.click(road.driver.find_element(By.XPATH, "//button[text()='Save']"))
    shown(road, "Expense sheets")
    road.check(not errors(road), "the expense sheet is saved: %s" % errors(road))
    sheet = value(company, "SELECT MAX(Id) FROM Expense WHERE UserId = %d" % olga)
    road.click(road.driver.find_element(By.PARTIAL_LINK_TEXT, "2026"))
    shown(road, "Expense sheet")
    add_meal(road, "8.00", "Parking")
    road.click(road.driver.find_element(By.XPATH, "//button[text()='Submit for approval']"))
    shown(road, "Expense sheets")
    road.check(status(company, "Expense", sheet) == 1,
               "%s: the expense sheet waits, it is not approved at submit" % product)
    sign_out(road)

    answer(road, "sam", "Reject", "No receipt", "expenses")
    road.check(status(company, "Expense", sheet) == 3, "%s: the expense sheet is rejected" % product)
    sign_in(road, "olga")
    road.click(road.driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.check("No receipt" in road.driver.page_source, "the expense list shows the reason")
    road.click(road.driver.find_element(By.PARTIAL_LINK_TEXT, "2026"))
    shown(road, "Expense sheet")
    road.check("No receipt" in road.driver.page_source, "the expense sheet shows the reason")
    road.audit("the rejected expense sheet")

    # She mends it: the dinner changed, the parking deleted, a taxi added.
    road.click(road.driver.find_element(By.XPATH, "//tr[td[text()='Dinner']]//a[text()='Change']"))
    shown(road, "Expense sheet")
    road.check(road.driver.find_element(By.ID, "amount").get_attribute("value") == "42.50" and
               road.driver.find_element(By.ID, "linedescription").get_attribute("value") ==
               "Dinner", "the line to change is shown with its values")
    road.audit("the line being changed")
    type_over(road, "amount", "40.00")
    road.click(road.driver.find_element(By.XPATH, "//button[text()='Save']"))
    shown(road, "Expense sheet")
    road.check(not errors(road), "the changed line is saved: %s" % errors(road))
    road.click(road.driver.find_element(
        By.XPATH, "//tr[td[text()='Parking']]//button[text()='Delete']"))
    shown(road, "Expense sheet")
    road.check(not errors(road), "the line is deleted: %s" % errors(road))
    add_meal(road, "15.00", "Taxi")
    lines = [(d, float(a), float(n)) for d, a, n in rows(
        company, "SELECT Description, Amount, NetAmount FROM ExpenseEntry WHERE ExpenseId = %d "
        "ORDER BY Id" % sheet)]
    road.check(lines == [("Dinner", 40.0, 40.0), ("Taxi", 15.0, 15.0)],
               "%s: the mended lines are stored: %r" % (product, lines))
    type_into(road, "comments", "Receipt handed in")
    road.click(road.driver.find_element(By.XPATH, "//button[text()='Submit for approval']"))
    shown(road, "Expense sheets")
    road.check(status(company, "Expense", sheet) == 1,
               "%s: the expense sheet waits again" % product)
    sign_out(road)

    # Sam approves on the sheet itself, then the administrator.
    answer_on_sheet(road, "sam", "expenses", ("Dinner", "40.00", "Taxi", "15.00", "55.00"), "")
    road.check(status(company, "Expense", sheet) == 1,
               "%s: after the first level the expense sheet still waits" % product)
    answer(road, "admin", "Approve", "", "expenses")
    road.check(status(company, "Expense", sheet) == 2,
               "%s: the expense sheet is approved" % product)


# The heading of the sheet an approver opens from the waiting list of each kind.
SHEET_TITLES = {"timesheets": "Timesheet to approve", "expenses": "Expense sheet to approve"}


def answer_on_sheet(road, login, kind, wanted, comment):
    """The approver follows the waiting list of the kind to its one sheet, reads there what he
    approves (the texts wanted), with nothing to change, and approves it from the sheet."""
    sign_in(road, login)
    link, title = WAITING_LISTS[kind]
    road.click(road.driver.find_element(By.PARTIAL_LINK_TEXT, link))
    shown(road, title)
    road.click(road.driver.find_element(By.CSS_SELECTOR, "table.grid td a[href*='review']"))
    shown(road, SHEET_TITLES[kind])
    sheet = road.driver.find_element(By.ID, "review")
    for text in wanted:
        road.check(text in sheet.text, "%s reads %s on the %s: %s" % (login, text, kind,
                                                                         sheet.text))
    road.check(not sheet.find_elements(By.CSS_SELECTOR, "input, select, textarea"),
               "the sheet shown to its approver holds nothing to change")
    road.audit("the %s opened by %s" % (kind, login))
    if comment:
        type_into(road, "reviewcomment", comment)
    road.click(road.driver.find_element(By.XPATH, "//form//button[text()='Approve']"))
    shown(road, title)
    road.check(not errors(road), "%s's approval on the sheet is taken: %s" % (login, errors(road)))
    sign_out(road)


def add_meal(road, amount, what):
    """On the open expense sheet, a meal of the day typed in and saved."""
    choose(road, "type", "Meals")
    type_into(road, "linedate", "2026-12-15")
    type_into(road, "amount", amount)
    type_into(road, "linedescription", what)
    road.click(road.driver.find_element(By.XPATH, "//button[text()='Save']"))
    shown(road, "Expense sheet")
    road.check(not errors(road), "the line %s is saved: %s" % (what, errors(road)))


def time_off_road(road, company, product, olga):
    # Thursday and Friday of this week wait for Sam. Time off is taken in timesheet periods:
    # opening her timesheets makes this week's.
    sign_in(road, "olga")
    road.click(road.driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(road.driver.find_element(By.LINK_TEXT, "Time off"))
    shown(road, "Time off")
    road.click(road.driver.find_element(By.LINK_TEXT, "Request time off"))
    shown(road, "Request time off")
    choose(road, "type", "Vacation")
    type_into(road, "first", this_week(3))
    type_into(road, "firsthours", "8")
    type_into(road, "last", this_week(4))
    type_into(road, "lasthours", "8")
    type_into(road, "comments", "Skiing")
    click(road, "form.card button")
    shown(road, "Time off")
    road.check(not errors(road), "the request is sent: %s" % errors(road))
    request = value(company, "SELECT MAX(Id) FROM TimeOffRequest WHERE UserId = %d" % olga)
    road.check(status(company, "TimeOffRequest", request) == 1,
               "%s: the request waits, it is not approved at submit" % product)
    sign_out(road)

    answer(road, "sam", "Reject", "Team week", "timeoff")
    road.check(status(company, "TimeOffRequest", request) == 3,
               "%s: the request is rejected" % product)
    sign_in(road, "olga")
    road.click(road.driver.find_element(By.LINK_TEXT, "Time off"))
    shown(road, "Time off")
    road.check("Team week" in road.driver.page_source, "the time-off list shows the reason")
    road.audit("the list with the rejected request")
    road.click(road.driver.find_element(By.LINK_TEXT, "Change and send again"))
    shown(road, "Request time off")
    road.check("Team week" in road.driver.page_source, "the request shows the reason")
    for element_id, text in (("first", this_week(2)), ("last", this_week(3))):
        field = road.driver.find_element(By.ID, element_id)
        field.send_keys(Keys.CONTROL, "a")
        field.send_keys(text)
    road.audit("the rejected request")
    click(road, "form.card button")
    shown(road, "Time off")
    road.check(not errors(road), "the request is sent again: %s" % errors(road))
    road.check(status(company, "TimeOffRequest", request) == 1,
               "%s: the changed request waits again" % product)
    road.check(value(company, "SELECT COUNT(*) FROM TimeOffRequest WHERE UserId = %d" % olga)
               == 1, "%s: the same request was sent again" % product)
    sign_out(road)

    both_levels_approve(road, company, product, "timeoff", "TimeOffRequest", request)


def run(program, source, sqlite_scripts, postgresql_scripts):
    return on_each_product(program, source, sqlite_scripts, postgresql_scripts, go)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
