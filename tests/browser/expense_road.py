#!/usr/bin/python3
"""A browser goes the expense road: an employee signs in, opens her expense sheets from the
menu, enters a new sheet with its first expense, adds a second, and submits the sheet; her
supervisor signs in, finds it waiting and approves it. The server is started by this script
on a new company whose people and approval path are written into its database first. axe-core
runs on every page visited: no serious or critical accessibility violation may be found.

usage: expense_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sqlite3
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import add_users, started_road, stored  # noqa: E402
from timesheet_road import PASSWORDS, sign_in, sign_out  # noqa: E402


def add_people(company):
    """Olga (3) enters expenses; Sam (4) is her supervisor and approves them."""
    with sqlite3.connect(company) as db:
        add_users(db, ((3, "Olga", "Owner", "olga"), (4, "Sam", "Supervisor", "sam")), PASSWORDS)
        db.execute("INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
                   "(3, 4, '1899-12-31', '2100-01-01')")
        # Sam also holds a role with the approvals menu.
        db.execute("INSERT INTO Role (Id, Name, Description, Disabled) VALUES "
                   "(3, 'Approver', 'Approves sheets', 0)")
        db.execute("INSERT INTO RolePermission (RoleId, ActionId) VALUES (3, 1002)")
        db.execute("INSERT INTO UserRole (UserId, RoleId) VALUES (4, 3)")
        # The supervisor's type approves expenses; Olga's expense path is her supervisor.
        db.execute("UPDATE ApproverType SET OverridePermissions = 1, ApproveExpense = 1 "
                   "WHERE Id = 4")
        db.execute("INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES "
                   "(11, 'Supervisor', 1, 0)")
        db.execute("INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ApproverTypeId, "
                   "ToNodeId, AndOr) VALUES (11, 1, 4, 1, 1)")
        db.execute("INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                   "TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 0, 1, 11, 3)")
        db.execute("INSERT INTO ExpenseType (Id, Name, Disabled) VALUES (40, 'Meals', 0)")
        db.execute("INSERT INTO ExpenseType (Id, Name, Disabled) VALUES (41, 'Taxi', 0)")


def enter_expense(road, kind, day, amount, what):
    Select(road.driver.find_element(By.ID, "type")).select_by_visible_text(kind)
    road.fill("linedate", day)
    road.fill("amount", amount)
    road.fill("linedescription", what)


def run(program, source, scripts):
    with started_road(program, source, scripts, add_people) as (road, company):
        driver = road.driver

        # Olga opens her expense sheets from the menu and starts a new one.
        sign_in(road, "olga")
        driver.find_element(By.LINK_TEXT, "Expenses").click()
        road.heading("Expense sheets")
        road.audit("the empty list of expense sheets")
        driver.find_element(By.LINK_TEXT, "New expense sheet").click()
        road.heading("Expense sheet")
        road.audit("a new expense sheet")
        road.fill("description", "Trip to Oslo")
        road.fill("sheetdate", "2026-06-02")
        enter_expense(road, "Meals", "2026-06-02", "12.50", "Dinner")
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Expense sheets")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the sheet is saved")
        road.check("Trip to Oslo" in driver.page_source, "the list shows the new sheet")
        road.audit("the list with a sheet")
        road.check(stored(company, "SELECT COUNT(*) FROM Expense") == 1, "one sheet is stored")

        # She opens it, adds a taxi ride, and submits it.
        driver.find_element(By.CSS_SELECTOR, "tbody td a").click()
        road.heading("Expense sheet")
        enter_expense(road, "Taxi", "2026-06-03", "30", "Airport")
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Expense sheet")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(not errors, "the expense is added %s" % errors)
        road.check("Airport" in driver.page_source, "the sheet shows the added expense")
        road.audit("the sheet with two expenses")
        road.fill("comments", "Trip done")
        driver.find_elements(By.CSS_SELECTOR, "form.card button")[1].click()
        road.heading("Expense sheets")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(not errors, "the sheet is submitted %s" % errors)
        road.check(stored(company, "SELECT ApprovalStatus FROM Expense") == 1,
                   "the sheet waits for approval")
        sign_out(road)

        # Sam finds it through his list and approves it.
        sign_in(road, "sam")
        driver.find_element(By.LINK_TEXT, "Expenses").click()
        road.heading("Expense sheets")
        driver.find_element(By.LINK_TEXT, "Expense sheets waiting for your approval").click()
        road.heading("Expense sheets waiting for your approval")
        road.check("Owner, Olga" in driver.page_source, "Sam sees Olga's sheet waiting")
        road.audit("the waiting expense sheets")
        expense_id = stored(company, "SELECT Id FROM Expense")
        road.fill("comment%d" % expense_id, "Fine")
        driver.find_element(By.CSS_SELECTOR, "td form button[value='Approve']").click()
        road.heading("Expense sheets waiting for your approval")
        road.check("Owner, Olga" not in driver.page_source, "the sheet waits no more")
        road.check(stored(company, "SELECT ApprovalStatus FROM Expense") == 2,
                   "the sheet is approved")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
