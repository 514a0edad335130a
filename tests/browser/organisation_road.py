#!/usr/bin/python3
"""A browser visits the organisation pages added last, on a company database of each product:
SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER): the
planned utilisation grid, a department's billing rate and timesheet periods, an employee type's
periods, the dashboard groups and a group, the user's own dashboard and a user group set, and
saves one month of the grid. The dashboard groups, the user group set and its member are made on
the pages first. axe-core runs on every page visited: no serious or critical accessibility
violation may be found.

usage: organisation_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                            <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_dashboard_group,  # noqa: E402
                           add_dashboard_sub_group, add_group_member, add_user_group_set,
                           type_over, value)
from foreign_site_road import on_each_product  # noqa: E402


def set_up(road, company):
    """The Sales dashboard group with North under it, and the Regions user
    group set whose East group holds the administrator; gives the group's and the set's ids."""
    road.first_sign_in(ADMIN_PASSWORD)
    sales = add_dashboard_group(road, company, "Sales", "S")
    add_dashboard_sub_group(road, company, sales, "North", "N")
    regions = add_user_group_set(road, company, "Regions", "East")
    add_group_member(road, company, regions, "East", "admin")
    return sales, regions


def go(road, company, product):
    driver = road.driver
    sales, regions = set_up(road, company)

    pages = [
        ("admin/userutilization&year=2026", "Planned utilisation"),
        ("admin/rate&id=1", "Billing rate"),
        ("admin/unitreportperiods&id=1", "Timesheet periods of a department or client"),
        ("admin/employeetypereportperiods&id=1", "Timesheet periods of an employee type"),
        ("admin/dashboardgroups", "Dashboard groups"),
        ("admin/dashboardgroup&group=%d" % sales, "Dashboard group"),
        ("admin/userdashboard", "My dashboard"),
        ("admin/usergroup&set=%d" % regions, "User group set"),
    ]
    for query, title in pages:
        driver.get(road.base + "/zq.exe?nextpage=" + query)
        road.heading(title)
        road.audit(query)

    # One month of the grid saved through its ticked row.
    driver.get(road.base + "/zq.exe?nextpage=admin/userutilization&year=2026")
    road.heading("Planned utilisation")
    user = driver.find_element(By.NAME, "userutilization.userid1").get_attribute("value")
    road.click(driver.find_element(By.CSS_SELECTOR, "input[type=checkbox]"))
    type_over(road, driver.find_element(By.NAME, "userutilization.jun1"), "120")
    road.click(driver.find_element(By.CSS_SELECTOR, "main form[method=post] button"))
    road.heading("Planned utilisation")
    road.check(value(company, "SELECT COUNT(*) FROM UserMonthlyUtilization WHERE UserId = %s"
                              " AND MonthlyHours = 120" % int(user)) == 1,
               "the ticked row's month is stored")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
