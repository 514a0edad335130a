#!/usr/bin/python3
"""A browser goes the main road of the product, on a company database of each product: SQLite,
and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After
first-run setup the administrator sets the company up on the pages: a weekly overtime rule that
pays hours beyond 40 at 1.5, an employee on that rule, her supervisor and a named approver, an
approver type for the approver, a timesheet approval path of two levels (the supervisor, then
the approver) that the employee follows, and a project with the tasks Phase 1 > Design. The
employee enters the week's hours in the timesheet page's grid (several days of two lines, the
second asked for, in one save), and the sheet shows the overtime the rule stored; then she submits the week; her
supervisor and then the approver open its approval history and approve it from their waiting
lists. axe-core runs on every page visited: no serious or critical accessibility violation may
be found.

usage: timesheet_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                         <folder of the PostgreSQL scripts>
"""
import datetime
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_approver_type, add_path, add_project,  # noqa: E402
                           add_task, add_user, add_weekly_overtime_rule, choose, errors, rows,
                           set_paths, set_supervisor, shown, sign_in, sign_out, this_week,
                           type_into, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402


def set_up(road, company, product):
    """Olga keeps timesheets under the weekly overtime rule; Sam is her supervisor and Ann
    approves after him; the tasks Apollo > Phase 1 > Design take hours."""
    road.first_sign_in(ADMIN_PASSWORD)
    rule = add_weekly_overtime_rule(road, company, "Weekly", "40", "1.5")
    settings = dict(rows(company, "SELECT Name, SettingValue FROM OvertimeRuleSettings WHERE "
                                  "OvertimeRuleId = %d" % rule))
    road.check([float(settings.get(name, "nan")) for name in ("PeriodType", "Hours", "Rate")] ==
               [1, 40, 1.5] and settings.get("DayTypes.All") == "yes",
               "%s: the rule counts every day's hours of a week beyond 40 at 1.5: %s"
               % (product, settings))
    add_user(road, "Olga", "Owner", "olga", overtime="Weekly")
    add_user(road, "Sam", "Supervisor", "sam")
    add_user(road, "Ann", "Approver", "ann")
    set_supervisor(road, company, "olga", "Supervisor, Sam")
    add_approver_type(road, company, "Ann", "Approver, Ann",
                      ("atapprovetask", "atapprovetimeoff"))
    path = add_path(road, company, "timesheet", "Supervisor then Ann", ("Supervisor", "Ann"))
    set_paths(road, company, "olga", {"timesheet": "Supervisor then Ann"})
    olga = user_id(company, "olga")
    road.check(value(company, "SELECT TsApprPathId FROM TimesheetUserConfig WHERE UserId = %d"
                     % olga) == path, "%s: Olga follows the two levels" % product)
    # Saving her page again keeps the rule she was given.
    road.check(value(company, "SELECT COUNT(*) FROM UserOvertimeRule WHERE UserId = %d AND "
                              "OvertimeRuleId = %d" % (olga, rule)) == 1,
               "%s: Olga is on the weekly rule" % product)
    add_project(road, "Apollo", "100")
    phase = add_task(road, company, "Apollo", "Phase 1")
    design = add_task(road, company, "Apollo", "Design", "Apollo / Phase 1")
    road.check(value(company, "SELECT ParentId FROM Task WHERE Id = %d" % design) == phase,
               "%s: Design is a task of Phase 1" % product)
    sign_out(road)
    return olga


def approve(road, login, comment, period):
    sign_in(road, login)
    road.driver.get(road.base + "/zq.exe?nextpage=timesheets/approvals")
    shown(road, "Timesheets waiting for your approval")
    road.check("Owner, Olga" in road.driver.page_source, login + " sees Olga's week waiting")
    road.audit("the waiting list of " + login)
    # The week's approval history is open to its approvers, from the week itself.
    road.click(road.driver.find_element(By.CSS_SELECTOR, "a[href*='timesheets/review']"))
    shown(road, "Timesheet to approve")
    road.click(road.driver.find_element(By.CSS_SELECTOR, "a[href*='timesheets/history']"))
    shown(road, "Timesheet history")
    road.check("Week done" in road.driver.page_source, login + " sees Olga's history")
    road.audit("the history as " + login + " sees it")
    road.driver.get(road.base + "/zq.exe?nextpage=timesheets/approvals")
    shown(road, "Timesheets waiting for your approval")
    type_into(road, "comment%d" % period, comment)
    road.click(road.driver.find_element(By.CSS_SELECTOR, "td form button"))
    shown(road, "Timesheets waiting for your approval")
    road.check("Owner, Olga" not in road.driver.page_source,
               "after %s's approval the week waits no more for %s" % (login, login))
    sign_out(road)


def go(road, company, product):
    driver = road.driver
    olga = set_up(road, company, product)

    # Olga enters this week through the grid: Design on Monday to Wednesday and Phase 1 on
    # Thursday and Friday, 44 hours in two new lines, saved at once.
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.audit("the list of timesheets")
    week = driver.find_element(By.CSS_SELECTOR, "p.current a")
    monday, sunday = (datetime.date.fromisoformat(this_week(day)) for day in (0, 6))
    named = "%s %d, %d - %s %d, %d" % (monday.strftime("%B"), monday.day, monday.year,
                                       sunday.strftime("%B"), sunday.day, sunday.year)
    road.check(week.text.endswith(named), "the current period is this week: %s" % week.text)
    road.click(week)
    shown(road, "Timesheet")
    period = value(company, "SELECT MAX(Id) FROM ReportPeriod WHERE UserId = %d" % olga)
    road.check("No overtime in this period." in driver.page_source, "no overtime yet")
    road.audit("the empty timesheet grid")
    # One new line is offered; a second is asked for before anything is typed.
    road.check(not driver.find_elements(By.ID, "tstask32"), "one new line at first")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[name=addline]"))
    shown(road, "Timesheet")
    choose(road, "tstask31", "Apollo / Phase 1 / Design")
    choose(road, "tstask32", "Apollo / Phase 1")
    # Each day's hours with its start and end time, as a user of the time format gives them.
    for line, day, hours, start in ((31, 1, "9", "08:00"), (31, 2, "8", "09:00"),
                                    (31, 3, "9", "08:00"), (32, 4, "9", "08:00"),
                                    (32, 5, "9", "08:00")):
        for field, text in (("Duration", hours), ("StartTime", start), ("EndTime", "17:00")):
            element = driver.find_element(
                By.NAME, "module:Timesheet1.Row%d.Cell%d.%s" % (line, day, field))
            # A value already there is selected and typed over, as a person does.
            element.send_keys(Keys.CONTROL, "a")
            element.send_keys(text)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Timesheet")
    road.check(not errors(road), "the grid's save is accepted %s" % errors(road))
    road.check(value(company, "SELECT COUNT(*) FROM TimesheetEntry") == 5,
               "%s: one entry per filled day, none for the blank ones" % product)
    road.check(rows(company, "SELECT ActualHours_RU FROM Task WHERE Name = 'Apollo' AND "
                             "ParentId IS NULL") == [(44,)],
               "%s: the project's top task holds the week's 44 hours" % product)
    # Each line's name, beside its billing choice.
    lines = [row.find_element(By.CSS_SELECTOR, "th span").text
             for row in driver.find_elements(By.CSS_SELECTOR, "#entry tbody tr")]
    road.check(lines[:2] == ["Apollo / Phase 1 / Design", "Apollo / Phase 1"],
               "the sheet's lines come first, named by their tasks: %s" % lines)
    totals = [cell.text for cell in driver.find_elements(By.CSS_SELECTOR, "#entry tfoot td")]
    road.check(totals == ["9.00", "8.00", "9.00", "9.00", "9.00", "0.00", "0.00", "44.00"],
               "the day totals and the week's: %s" % totals)
    road.audit("the timesheet grid with hours")
    stored_overtime = rows(company, "SELECT Hours, AdjustmentFactor FROM PayrollRateAdjustment "
                                    "WHERE UserId = %d ORDER BY EntryDate" % olga)
    road.check(round(sum(h for h, _ in stored_overtime), 2) == 4.0 and
               all(f == 1.5 for _, f in stored_overtime),
               "%s: the rule stores four hours at 1.5: %s" % (product, stored_overtime))
    overtime = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                for row in driver.find_elements(By.CSS_SELECTOR, "#overtime tbody tr")]
    road.check([[float(h), float(f)] for _, h, f in overtime] ==
               [[round(h, 2), round(f, 2)] for h, f in stored_overtime],
               "the sheet shows the stored overtime: %s" % overtime)
    road.audit("the timesheet with overtime")

    # She submits the week with a comment: the grid goes with it, unchanged.
    type_into(road, "comments", "Week done")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[value=Submit]"))
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is submitted %s" % errors(road))
    status = "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % period
    road.check(value(company, status) == 1, "%s: the week waits for approval" % product)
    sign_out(road)

    # The supervisor approves, then Ann; then the week is approved.
    approve(road, "sam", "Fine by me", period)
    road.check(value(company, status) == 1,
               "%s: after the supervisor the week still waits for Ann" % product)
    approve(road, "ann", "Approved", period)
    road.check(value(company, status) == 2, "%s: after Ann the week is approved" % product)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
