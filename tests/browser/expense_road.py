#!/usr/bin/python3
"""A browser goes the expense road, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After first-run
setup the administrator adds an employee and her supervisor, an expense approval path of one
level (the supervisor) and puts her on it, all on the pages. The employee opens her expense
sheets from the menu, enters a new sheet with its first expense, adds a second, and submits the
sheet; her supervisor finds it waiting and approves it. axe-core runs on every page visited: no
serious or critical accessibility violation may be found.

usage: expense_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                       <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (choose, errors, set_up_supervised, shown, sign_in,  # noqa: E402
                           sign_out, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402


def enter_expense(road, kind, day, amount, what):
    choose(road, "type", kind)
    road.fill("linedate", day)
    road.fill("amount", amount)
    road.fill("linedescription", what)


def go(road, company, product):
    driver = road.driver
    set_up_supervised(road, company, "expense")
    olga = user_id(company, "olga")

    # Olga opens her expense sheets from the menu and starts a new one.
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.audit("the empty list of expense sheets")
    road.check(not driver.find_elements(By.LINK_TEXT, "Expense sheets waiting for your approval"),
               "Olga, who approves nothing, has no link to sheets waiting for her")
    road.click(driver.find_element(By.LINK_TEXT, "New expense sheet"))
    shown(road, "Expense sheet")
    road.audit("a new expense sheet")
    road.fill("description", "Trip to Oslo")
    road.fill("sheetdate", "2026-06-02")
    enter_expense(road, "Meals", "2026-06-02", "12.50", "Dinner")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Expense sheets")
    road.check(not errors(road), "the sheet is saved: %s" % errors(road))
    road.check("Trip to Oslo" in driver.page_source, "the list shows the new sheet")
    road.audit("the list with a sheet")
    road.check(value(company, "SELECT COUNT(*) FROM Expense WHERE UserId = %d" % olga) == 1,
               "%s: one sheet is stored" % product)

    # She opens it, adds a taxi ride, and submits it.
    road.click(driver.find_element(By.CSS_SELECTOR, "tbody td a"))
    shown(road, "Expense sheet")
    enter_expense(road, "Ground transport", "2026-06-03", "30", "Airport")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Expense sheet")
    road.check(not errors(road), "the expense is added %s" % errors(road))
    road.check("Airport" in driver.page_source, "the sheet shows the added expense")
    road.audit("the sheet with two expenses")
    road.fill("comments", "Trip done")
    road.click(driver.find_element(By.XPATH, "//button[text()='Submit for approval']"))
    shown(road, "Expense sheets")
    road.check(not errors(road), "the sheet is submitted %s" % errors(road))
    expense = value(company, "SELECT Id FROM Expense WHERE UserId = %d" % olga)
    road.check(value(company, "SELECT COUNT(*) FROM ExpenseEntry WHERE ExpenseId = %d"
                     % expense) == 2, "%s: the sheet holds both expenses" % product)
    road.check(value(company, "SELECT ApprovalStatus FROM Expense WHERE Id = %d" % expense) == 1,
               "%s: the sheet waits for approval" % product)
    sign_out(road)

    # Sam finds it through his list and approves it.
    sign_in(road, "sam")
    road.click(driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.click(driver.find_element(By.LINK_TEXT, "Expense sheets waiting for your approval"))
    shown(road, "Expense sheets waiting for your approval")
    road.check("Owner, Olga" in driver.page_source, "Sam sees Olga's sheet waiting")
    road.audit("the waiting expense sheets")
    road.fill("comment%d" % expense, "Fine")
    road.click(driver.find_element(By.CSS_SELECTOR, "td form button[value='Approve']"))
    shown(road, "Expense sheets waiting for your approval")
    road.check("Owner, Olga" not in driver.page_source, "the sheet waits no more")
    road.check(value(company, "SELECT ApprovalStatus FROM Expense WHERE Id = %d" % expense) == 2,
               "%s: the sheet is approved" % product)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
