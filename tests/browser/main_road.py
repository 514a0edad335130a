#!/usr/bin/python3
"""A browser goes the main road of a new company, on a company database of each product:
SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER).
After first-run setup every change is made on the pages, typed as a person types; the database
is only read, to check the stored rows.

The administrator adds an employee and her supervisor, puts her sheets of every kind on a path
of one level (the supervisor), and sets up a project with its estimates, two billing rates one
after the other and two tasks with theirs. The employee enters a week on both tasks with a note
on every day, saves, bills one task and not the other, opens the week again and finds every
value kept, and submits it; she enters an expense sheet of two lines on the project, each with
its units, unit price and tax, and submits it, and asks for time off. The supervisor approves
the week and the expense sheet and rejects the time-off request with a reason; the employee
sees each answer on her lists. The project's page shows the hours and cost with the tasks'
rolled up, and the stored rows hold the rate in force and the taxes, all worked out here by
hand. axe-core runs on every page visited.

usage: main_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                    <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (add_expense_type, add_project, add_project_rate,  # noqa: E402
                           add_tax_code, add_task, answer, choose, click, click_button,
                           enter_day, enter_expense_line, errors, figures, rows,
                           set_task_estimates, set_up_supervised, shown, sign_in,
                           sign_in_admin, sign_out, this_week, timesheet_cell, type_into,
                           type_over, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

# The week by task: its line's billing and each day (1 is Monday) with hours, start, end, note.
WEEK = {"Design": ("Billable", {1: ("8", "08:00", "16:00", "Drawings"),
                                2: ("7.5", "09:00", "16:30", "Review with the client")}),
        "Build": ("Not billable", {3: ("6", "09:00", "15:00", "Walls")})}

# The project bills at 100 an hour from the first of last year and at 120 from this week's
# Monday on: the week's billable hours take 120.
EARLIER_RATE = (str(int(this_week(0)[:4]) - 1) + "-01-01", "100")
LATER_RATE = (this_week(0), "120")

# Two expense lines of a type charged at 0.50 a kilometre, worked out by hand: units times the
# rate is the amount; the tax code takes a quarter of the net amount, so the tax is a fifth of
# the amount.
MILEAGE = ("km", "0.50")
LINES = (
    {"type": "Mileage", "day": this_week(1), "project": "Apollo", "units": "40",
     "price": "0.50", "tax code": "Sales tax", "tax": "4.00", "description": "Car to the site",
     "amount": "20.00", "net": "16.00"},
    {"type": "Mileage", "day": this_week(2), "project": "Apollo", "units": "150",
     "price": "0.50", "tax code": "Sales tax", "tax": "15.00",
     "description": "Car to the quarry", "amount": "75.00", "net": "60.00"},
)

REASON = "The team is short that week"


def set_up(road, company):
    """Olga's sheets go to Sam; Apollo with its estimates, rates and tasks; the expense type
    and its tax code. Gives the project's id."""
    driver = road.driver
    set_up_supervised(road, company, "timesheet", "expense", "timeoff")
    sign_in_admin(road)
    add_project(road, "Apollo", "100")
    apollo = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Apollo' AND "
                            "ParentId IS NULL")
    driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % apollo)
    shown(road, "Project")
    type_over(road, "pcost", "1000")
    click(road, "form.card button")
    shown(road, "Projects")
    road.check(not errors(road), "the project's cost is saved: %s" % errors(road))
    for day, rate in (EARLIER_RATE, LATER_RATE):
        add_project_rate(road, apollo, day, rate)
    road.audit("the project with its two rates")
    design = add_task(road, company, apollo, "Design")
    build = add_task(road, company, apollo, "Build")
    set_task_estimates(road, design, "30", "300")
    set_task_estimates(road, build, "20", "200")
    add_tax_code(road, company, "Sales tax", "$net*0.25")
    mileage = add_expense_type(road, company, "Mileage", ("Sales tax",), MILEAGE)

    def charged():
        return rows(company, "SELECT T.ExpenseUnitLabel, R.HourlyRate FROM ExpenseType T JOIN "
                             "TaskRateEntry R ON R.TaskRateId = T.TaskRateId WHERE T.Id = %d"
                    % mileage)

    road.check(charged() == [("km", 0.5)], "the expense type is charged at 0.50 a kilometre")
    # Opened again, the type shows its unit and rate; saved unchanged, it keeps them.
    driver.get(road.base + "/zq.exe?nextpage=admin/expensetype&id=%d" % mileage)
    shown(road, "Expense type")
    kept = [driver.find_element(By.ID, i).get_attribute("value") for i in ("xunit", "xrate")]
    road.check(kept[0] == "km" and float(kept[1]) == 0.5, "the type shows its rate: %s" % kept)
    road.audit("the stored expense type charged per unit")
    click_button(road, "Save")
    shown(road, "Expense types")
    road.check(not errors(road), "the type is saved unchanged: %s" % errors(road))
    road.check(charged() == [("km", 0.5)], "the type saved unchanged keeps its rate")
    sign_out(road)
    return apollo


def enter_week(road, company, olga):
    """Olga's week entered, saved, billed, opened again and submitted; gives its period."""
    driver = road.driver
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    period = value(company, "SELECT MAX(Id) FROM ReportPeriod WHERE UserId = %d" % olga)
    # One new line is offered; a second is asked for before anything is typed.
    click(road, "form.card button[name=addline]")
    shown(road, "Timesheet")
    for line, (task, (_, days)) in zip((31, 32), WEEK.items()):
        choose(road, "tstask%d" % line, "Apollo / " + task)
        for day, entry in days.items():
            enter_day(road, line, day, *entry)
    click_button(road, "Save")
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is saved: %s" % errors(road))

    # The saved lines offer their billing: Design is billed, Build is not.
    for line, (billing, _) in zip((11, 12), WEEK.values()):
        choose(road, "tsbill%d" % line, billing)
    click_button(road, "Save")
    shown(road, "Timesheet")
    road.check(not errors(road), "the billing is saved: %s" % errors(road))

    # Opened again: each line, billing and day as she gave them.
    driver.get(road.base + "/zq.exe?nextpage=timesheets/sheet&period=%d" % period)
    shown(road, "Timesheet")
    lines = [span.text for span in driver.find_elements(By.CSS_SELECTOR, "#entry tbody th span")]
    road.check(lines[:2] == ["Apollo / Design", "Apollo / Build"], "the two lines: %s" % lines)
    for line, (task, (billing, days)) in zip((11, 12), WEEK.items()):
        chosen = Select(driver.find_element(By.ID, "tsbill%d" % line)).first_selected_option.text
        road.check(chosen == billing, "%s keeps its billing: %s" % (task, chosen))
        for day, (hours, start, end, note) in days.items():
            kept = [timesheet_cell(road, line, day, name).get_attribute("value")
                    for name in ("Duration", "StartTime", "EndTime", "Comments")]
            road.check(kept == ["%.2f" % float(hours), start, end, note],
                       "%s keeps day %d: %s" % (task, day, kept))
    road.audit("the week opened again")

    type_into(road, "comments", "Apollo week")
    click(road, "form.card button[value=Submit]")
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is submitted: %s" % errors(road))
    road.check(value(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % period)
               == 1, "the week waits for approval")
    return period


def enter_expenses(road, company, olga):
    """Olga's expense sheet of two lines, each added on the sheet, kept and submitted; gives
    its id."""
    driver = road.driver
    road.click(driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.click(driver.find_element(By.LINK_TEXT, "New expense sheet"))
    shown(road, "Expense sheet")
    type_into(road, "description", "Apollo site visit")
    type_into(road, "sheetdate", this_week(0))
    enter_expense_line(road, LINES[0])
    click_button(road, "Save")
    shown(road, "Expense sheets")
    road.check(not errors(road), "the sheet is saved: %s" % errors(road))
    sheet = value(company, "SELECT MAX(Id) FROM Expense WHERE UserId = %d" % olga)
    road.click(driver.find_element(By.CSS_SELECTOR, "td a[href*='expense=%d']" % sheet))
    shown(road, "Expense sheet")
    enter_expense_line(road, LINES[1])
    click_button(road, "Save")
    shown(road, "Expense sheet")
    road.check(not errors(road), "the second line is saved: %s" % errors(road))
    table = driver.find_element(By.CSS_SELECTOR, "table.grid").text
    for line in LINES:
        for shown_value in ("Apollo", line["description"], line["amount"], line["net"],
                            line["tax"]):
            road.check(shown_value in table,
                       "the sheet shows %s of %s" % (shown_value, line["description"]))
    road.audit("the expense sheet with its two lines")
    click_button(road, "Submit for approval")
    shown(road, "Expense sheets")
    road.check(not errors(road), "the sheet is submitted: %s" % errors(road))
    road.check(value(company, "SELECT ApprovalStatus FROM Expense WHERE Id = %d" % sheet) == 1,
               "the expense sheet waits for approval")
    return sheet


def ask_time_off(road, company, olga):
    """Thursday and Friday of the week asked for; gives the request's id."""
    driver = road.driver
    road.click(driver.find_element(By.LINK_TEXT, "Time off"))
    shown(road, "Time off")
    road.click(driver.find_element(By.LINK_TEXT, "Request time off"))
    shown(road, "Request time off")
    choose(road, "type", "Vacation")
    for element_id, text in (("first", this_week(3)), ("firsthours", "8"),
                             ("last", this_week(4)), ("lasthours", "8"),
                             ("comments", "Long weekend")):
        type_into(road, element_id, text)
    click(road, "form.card button")
    shown(road, "Time off")
    road.check(not errors(road), "the request is sent: %s" % errors(road))
    request = value(company, "SELECT MAX(Id) FROM TimeOffRequest WHERE UserId = %d" % olga)
    road.check(value(company, "SELECT ApprovalStatus FROM TimeOffRequest WHERE Id = %d"
                     % request) == 1, "the request waits for approval")
    return request


def tables(road):
    """The text of the page's tables."""
    return "\n".join(t.text for t in road.driver.find_elements(By.TAG_NAME, "table"))


def sees_the_answers(road):
    """Olga finds the week and the expense sheet approved, the request rejected with why."""
    driver = road.driver
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.check("Approved" in tables(road),
               "the timesheet list shows the week approved")
    road.audit("the timesheet list with the approved week")
    road.click(driver.find_element(By.LINK_TEXT, "Time off"))
    shown(road, "Time off")
    said = tables(road)
    road.check("Rejected: " + REASON in said,
               "the time-off list shows the rejection and its reason: %r" % said)
    road.audit("the time-off list with the rejected request")
    road.click(driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.check("Approved" in tables(road),
               "the expense list shows the sheet approved")
    road.audit("the expense list with the approved sheet")
    sign_out(road)


def project_page(road, product):
    """The project's page: its own figures and those with its tasks, worked out by hand:
    Design 8 + 7.5 = 15.5 hours and Build 6, the project 21.5; planned 100 + 30 + 20 = 150
    hours and $1000 + $300 + $200 = $1500."""
    driver = road.driver
    sign_in_admin(road)
    driver.get(road.base + "/zq.exe?nextpage=admin/projects")
    shown(road, "Projects")
    road.click(driver.find_element(By.LINK_TEXT, "Apollo"))
    shown(road, "Project")
    shown_figures = figures(road)
    expected = {"figplannedhours": "100.00", "figplannedhoursall": "150.00",
                "figactualhours": "0.00", "figactualhoursall": "21.50",
                "figplannedcost": "$ 1000.00", "figplannedcostall": "$ 1500.00"}
    road.check(all(shown_figures.get(k) == v for k, v in expected.items()),
               "%s: the project page shows the hours and cost: %s" % (product, shown_figures))
    tasks = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
             for row in driver.find_elements(By.CSS_SELECTOR, "#tasks ~ table tbody tr")]
    road.check(tasks == [["Apollo / Design", "30.00", "15.50"],
                         ["Apollo / Build", "20.00", "6.00"]],
               "%s: each task's hours beside its estimate: %s" % (product, tasks))
    road.audit("the project page with the week's hours")
    sign_out(road)


def number(stored):
    return None if stored is None else float(stored)


def stored_rows(road, company, product, apollo, period, sheet):
    """The timesheet lines hold their billing and rate, the entries their notes, the expense
    lines their amounts and taxes."""
    rate = value(company, "SELECT TaskRateId FROM Project WHERE Id = %d" % apollo)
    not_billed = value(company, "SELECT NonBillableTaskRateId FROM SystemInformation")
    lines = rows(company, "SELECT K.Name, T.Billable, T.TaskRateId FROM TaskTimesheet T JOIN "
                          "Task K ON K.Id = T.TaskId WHERE T.ReportPeriodId = %d ORDER BY "
                          "T.RowPosition" % period)
    road.check(lines == [("Design", 1, rate), ("Build", 0, not_billed)],
               "%s: Design is billed at the project's rate, Build not: %s" % (product, lines))
    # The rate in force on each billed day is the later one.
    for day in WEEK["Design"][1]:
        in_force = value(company, "SELECT HourlyRate FROM TaskRateEntry WHERE TaskRateId = %d "
                                  "AND EffectiveDate <= '%s' ORDER BY EffectiveDate DESC "
                                  "LIMIT 1" % (rate, this_week(day - 1)))
        road.check(in_force is not None and float(in_force) == float(LATER_RATE[1]),
                   "%s: day %d of Design is billed at %s: %s"
                   % (product, day, LATER_RATE[1], in_force))
    entries = rows(company, "SELECT E.EntryDate, E.Duration, E.Comments FROM TimesheetEntry E "
                            "JOIN TaskTimesheet T ON T.Id = E.TaskTimesheetId WHERE "
                            "T.ReportPeriodId = %d ORDER BY E.EntryDate" % period)
    wanted = [(this_week(day - 1), float(hours), note)
              for _, days in WEEK.values() for day, (hours, _, _, note) in days.items()]
    road.check([(str(d), number(h), c) for d, h, c in entries] == wanted,
               "%s: the entries hold their hours and notes: %s" % (product, entries))
    expenses = rows(company, "SELECT Description, NumberOfUnits, ExpenseRate, Amount, "
                             "NetAmount, TaxAmount1, ProjectId FROM ExpenseEntry WHERE "
                             "ExpenseId = %d ORDER BY EntryDate" % sheet)
    wanted = [(line["description"], float(line["units"]), float(MILEAGE[1]),
               float(line["amount"]), float(line["net"]), float(line["tax"]), apollo)
              for line in LINES]
    road.check([(d, number(u), number(r), number(a), number(n), number(t), p)
                for d, u, r, a, n, t, p in expenses] == wanted,
               "%s: the expense lines hold their amounts and taxes: %s" % (product, expenses))


def go(road, company, product):
    apollo = set_up(road, company)
    olga = user_id(company, "olga")

    sign_in(road, "olga")
    period = enter_week(road, company, olga)
    sheet = enter_expenses(road, company, olga)
    request = ask_time_off(road, company, olga)
    sign_out(road)

    answer(road, "sam", "Approve", "", "timesheets")
    answer(road, "sam", "Approve", "", "expenses")
    answer(road, "sam", "Reject", REASON, "timeoff")
    for table, key, status in (("ReportPeriod", period, 2), ("Expense", sheet, 2),
                               ("TimeOffRequest", request, 3)):
        road.check(value(company, "SELECT ApprovalStatus FROM %s WHERE Id = %d"
                         % (table, key)) == status,
                   "%s: the %s is answered (%d)" % (product, table, status))

    sees_the_answers(road)
    project_page(road, product)
    stored_rows(road, company, product, apollo, period, sheet)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
