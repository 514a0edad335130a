#!/usr/bin/python3
"""A browser goes the main road of the product: an employee signs in, enters the week's hours
in the timesheet page's grid (several days of two lines in one save), then submits the week;
her supervisor and then a named approver sign in, open its approval history and approve it
from their waiting lists. A weekly overtime rule pays hours beyond 40 at 1.5,
and the sheet shows the overtime the rule stored. The server is started by this script on a
new company whose people, tasks and two-level approval path are written into its database
first. axe-core runs on every page visited: no serious or critical accessibility violation may
be found.

usage: timesheet_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sqlite3
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import add_users, started_road, stored  # noqa: E402

PASSWORDS = {"olga": "Olga-Pass-1", "sam": "Sam-Pass-1", "ann": "Ann-Pass-1"}


def add_people_and_work(company):
    """Olga (3) keeps timesheets; Sam (4) is her supervisor and Ann (5) approves after him.
    The week from Monday 1 June 2026 is hers; the tasks Apollo > Phase 1 > Design take hours."""
    with sqlite3.connect(company) as db:
        add_users(db, ((3, "Olga", "Owner", "olga"), (4, "Sam", "Supervisor", "sam"),
                        (5, "Ann", "Approver", "ann")), PASSWORDS)
        db.execute("INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
                   "(3, 4, '1899-12-31', '2100-01-01')")
        # The supervisor's type and Ann's own approve task and time-off rows.
        db.execute("UPDATE ApproverType SET OverridePermissions = 1, ApproveTask = 1, "
                   "ApproveTimeOff = 1 WHERE Id = 4")
        db.execute("INSERT INTO ApproverType (Id, Name, Description, Disabled, ApproverRole, UserId, "
                   "OverridePermissions, ViewTaskProgress, ApproveTask, ApproveTimeOff, "
                   "ApproveExpense, ApproveTimeOffRequest, EditTask, EditTimeOff, EditExpense, "
                   "ViewAllTask, ViewAllTimeOff, ViewAllExpense, AllowBlankRejectComment) VALUES "
                   "(20, 'Ann', 'Ann after the supervisor', 0, 4, 5, 1, 0, 1, 1, 0, 0, 0, 0, 0, 0, "
                   "0, 0, 0)")
        db.execute("INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES "
                   "(10, 'Supervisor then Ann', 0, 0)")
        db.executemany("INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ApproverTypeId, "
                       "ToNodeId, AndOr) VALUES (10, ?, ?, ?, 1)", ((1, 4, 2), (2, 20, 2)))
        db.execute("INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                   "TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 3, 10, 2, 3)")
        # The system's periods are weeks from Monday.
        db.execute("DELETE FROM SystemRPType")
        db.execute("INSERT INTO SystemRPType (EffectiveDate, ReportPeriodTypeId, "
                   "ReportPeriodOffset, PeriodCorrectionType) VALUES ('2000-01-03', 1, 0, 0)")
        db.execute("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                   "DueDate, Paid) VALUES (70, 3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)")
        # Hours beyond 40 in a week are paid at 1.5.
        db.execute("INSERT INTO OvertimeRule (Id, Name, Enabled, TemplateType) VALUES "
                   "(30, 'Weekly', 1, 2)")
        db.executemany("INSERT INTO OvertimeRuleSettings (OvertimeRuleId, Name, SettingValue) "
                       "VALUES (30, ?, ?)", (("PeriodType", "1"), ("Hours", "40"), ("Rate", "1.5")))
        db.execute("INSERT INTO UserOvertimeRule (UserId, OvertimeRuleId, EffectiveDate, EndDate) "
                   "VALUES (3, 30, '2026-01-01', '2100-01-01')")
        db.execute("INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')")
        db.execute("INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                   "ClientBillingAllocationMethod) VALUES (60, 50, 0, 0)")
        for task in ((101, None, "Apollo", 0, None, None), (102, 101, "Phase 1", 1, 101, None),
                     (103, 102, "Design", 2, 101, 102)):
            db.execute("INSERT INTO Task (Id, ParentId, Name, LevelCount, Level1, Level2, ProjectId, "
                       "TimeEntryAllowed, ApprovalRequired, Billable, ActualHours, ActualHours_RU, "
                       "EstimatedHours, EstimatedHours_RU, EstimatedCost, EstimatedExpenses, "
                       "EstimatedCost_RU, EstimatedExpenses_RU, EntryStartDate, EntryEndDate, "
                       "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
                       "HierarchyTaskName) VALUES (?, ?, ?, ?, ?, ?, 60, 1, 1, 2, 0, 0, 0, 0, 0, 0, "
                       "0, 0, '1899-12-31', '2100-01-01', '1899-12-31', '2100-01-01', 0, 0, ?)",
                       task + (task[2],))


def sign_in(road, login):
    road.driver.get(road.base + "/zq.exe")
    road.heading("Sign in")
    road.fill("userid", login)
    road.fill("userpass", PASSWORDS[login])
    road.driver.find_element(By.CSS_SELECTOR, "form.card button").click()
    road.heading("Start page")


def sign_out(road):
    road.driver.find_element(By.CSS_SELECTOR, "form.signout button").click()
    road.heading("Sign in")


def approve(road, login, comment):
    sign_in(road, login)
    road.driver.get(road.base + "/zq.exe?nextpage=timesheets/approvals")
    road.heading("Timesheets waiting for your approval")
    road.check("Owner, Olga" in road.driver.page_source, login + " sees Olga's week waiting")
    road.audit("the waiting list of " + login)
    # The week's approval history is open to its approvers.
    road.driver.find_element(By.CSS_SELECTOR, "a[href*='timesheets/history']").click()
    road.heading("Timesheet history")
    road.check("Week done" in road.driver.page_source, login + " sees Olga's history")
    road.audit("the history as " + login + " sees it")
    road.driver.get(road.base + "/zq.exe?nextpage=timesheets/approvals")
    road.heading("Timesheets waiting for your approval")
    road.fill("comment70", comment)
    road.driver.find_element(By.CSS_SELECTOR, "td form button").click()
    road.heading("Timesheets waiting for your approval")
    road.check("Owner, Olga" not in road.driver.page_source,
               "after %s's approval the week waits no more for %s" % (login, login))
    sign_out(road)


def run(program, source, scripts):
    with started_road(program, source, scripts, add_people_and_work) as (road, company):
        driver = road.driver

        # Olga enters the week through the grid: Design on Monday to Wednesday and Phase 1 on
        # Thursday and Friday, 44 hours in two new lines, saved at once.
        sign_in(road, "olga")
        driver.find_element(By.LINK_TEXT, "Timesheets").click()
        road.heading("My timesheets")
        road.audit("the list of timesheets")
        driver.find_element(By.LINK_TEXT, "June 1, 2026 - June 7, 2026").click()
        road.heading("Timesheet")
        road.check("No overtime in this period." in driver.page_source, "no overtime yet")
        road.audit("the empty timesheet grid")
        Select(driver.find_element(By.ID, "tstask31")).select_by_visible_text("Design")
        Select(driver.find_element(By.ID, "tstask32")).select_by_visible_text("Phase 1")
        # Each day's hours with its start and end time, as a user of the time format gives them.
        for line, day, hours, start in ((31, 1, "9", "08:00"), (31, 2, "8", "09:00"),
                                        (31, 3, "9", "08:00"), (32, 4, "9", "08:00"),
                                        (32, 5, "9", "08:00")):
            for field, value in (("Duration", hours), ("StartTime", start), ("EndTime", "17:00")):
                element = driver.find_element(
                    By.NAME, "module:Timesheet1.Row%d.Cell%d.%s" % (line, day, field))
                element.clear()
                element.send_keys(value)
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Timesheet")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(not errors, "the grid's save is accepted %s" % errors)
        road.check(stored(company, "SELECT COUNT(*) FROM TimesheetEntry") == 5,
                   "one entry per filled day, none for the blank ones")
        road.check(stored(company, "SELECT ActualHours_RU FROM Task WHERE Id = 101") == 44,
                   "the project's top task holds the week's 44 hours")
        lines = [row.find_element(By.TAG_NAME, "th").text
                 for row in driver.find_elements(By.CSS_SELECTOR, "#entry tbody tr")]
        road.check(lines[:2] == ["Apollo / Phase 1 / Design", "Apollo / Phase 1"],
                   "the sheet's lines come first, named by their tasks: %s" % lines)
        totals = [cell.text for cell in driver.find_elements(By.CSS_SELECTOR, "#entry tfoot td")]
        road.check(totals == ["9.00", "8.00", "9.00", "9.00", "9.00", "0.00", "0.00", "44.00"],
                   "the day totals and the week's: %s" % totals)
        road.audit("the timesheet grid with hours")
        with sqlite3.connect(company) as db:
            stored_overtime = db.execute("SELECT Hours, AdjustmentFactor FROM PayrollRateAdjustment "
                                         "WHERE UserId = 3 ORDER BY EntryDate").fetchall()
        road.check(round(sum(h for h, _ in stored_overtime), 2) == 4.0 and
                   all(f == 1.5 for _, f in stored_overtime),
                   "the rule stores four hours at 1.5: %s" % stored_overtime)
        shown = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
                 for row in driver.find_elements(By.CSS_SELECTOR, "#overtime tbody tr")]
        road.check([[float(h), float(f)] for _, h, f in shown] ==
                   [[round(h, 2), round(f, 2)] for h, f in stored_overtime],
                   "the sheet shows the stored overtime: %s" % shown)
        road.audit("the timesheet with overtime")

        # She submits the week with a comment: the grid goes with it, unchanged.
        road.fill("comments", "Week done")
        driver.find_element(By.CSS_SELECTOR, "form.card button[value=Submit]").click()
        road.heading("Timesheet")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(not errors, "the week is submitted %s" % errors)
        road.check(stored(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = 70") == 1,
                   "the week waits for approval")
        sign_out(road)

        # The supervisor approves, then Ann; then the week is approved.
        approve(road, "sam", "Fine by me")
        road.check(stored(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = 70") == 1,
                   "after the supervisor the week still waits for Ann")
        approve(road, "ann", "Approved")
        road.check(stored(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = 70") == 2,
                   "after Ann the week is approved")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
