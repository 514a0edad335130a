#!/usr/bin/python3
"""A browser visits the organisation pages added last: the planned utilisation grid, a
department's billing rate and timesheet periods, an employee type's periods, the dashboard
groups and a group, the user's own dashboard and a user group set, and saves one month of the
grid. axe-core runs on every page visited: no serious or critical accessibility violation may be
found.

usage: organisation_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sqlite3
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import started_road, stored  # noqa: E402

PASSWORD = "Org-Road-1"


def prepare(company):
    with sqlite3.connect(company) as db:
        db.execute("INSERT INTO DashboardObject (Id, Name, Enabled, IsAM) "
                   "VALUES (1, 'Hours', 1, 0)")
        db.execute("INSERT INTO DO_Group (Id, Name, Code) VALUES (1, 'Sales', 'S')")
        db.execute("INSERT INTO DO_Group (Id, ParentId, Name, Code) VALUES (2, 1, 'North', 'N')")
        db.execute("INSERT INTO UserGroupSet (Id, Name, Enabled) VALUES (1, 'Regions', 1)")
        db.execute("INSERT INTO UserGroup (Id, UserGroupSetId, Name, Enabled) "
                   "VALUES (1, 1, 'East', 1)")
        db.execute("INSERT INTO UserUserGroup (UserId, UserGroupId) VALUES (2, 1)")


def run(program, source, scripts):
    with started_road(program, source, scripts, prepare) as (road, company):
        driver = road.driver
        road.first_sign_in(PASSWORD)

        pages = [
            ("admin/userutilization&year=2026", "Planned utilisation"),
            ("admin/rate&id=1", "Billing rate"),
            ("admin/unitreportperiods&id=1", "Timesheet periods of a department or client"),
            ("admin/employeetypereportperiods&id=1", "Timesheet periods of an employee type"),
            ("admin/dashboardgroups", "Dashboard groups"),
            ("admin/dashboardgroup&group=1", "Dashboard group"),
            ("admin/userdashboard", "My dashboard"),
            ("admin/usergroup&set=1", "User group set"),
        ]
        for query, title in pages:
            driver.get(road.base + "/zq.exe?nextpage=" + query)
            road.heading(title)
            road.audit(query)

        # One month of the grid saved through its ticked row.
        driver.get(road.base + "/zq.exe?nextpage=admin/userutilization&year=2026")
        road.heading("Planned utilisation")
        user = driver.find_element(By.NAME, "userutilization.userid1").get_attribute("value")
        driver.find_element(By.CSS_SELECTOR, "input[type=checkbox]").click()
        field = driver.find_element(By.NAME, "userutilization.jun1")
        field.clear()
        field.send_keys("120")
        driver.find_element(By.CSS_SELECTOR, "main form[method=post] button").click()
        road.heading("Planned utilisation")
        road.check(stored(company, "SELECT COUNT(*) FROM UserMonthlyUtilization WHERE UserId = %s"
                                   " AND MonthlyHours = 120" % int(user)) == 1,
                   "the ticked row's month is stored")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
