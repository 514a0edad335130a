#!/usr/bin/python3
"""A browser goes the time-off road: an employee signs in, opens her time-off list, asks for two
days off on the request form and sends it; her supervisor signs in and approves it from his
waiting list; the employee sees it approved. The server is started by this script on a new
company whose people, time-off type and approval path are written into its database first.
axe-core runs on every page visited: no serious or critical accessibility violation may be
found.

usage: timeoff_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sqlite3
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import add_users, started_road, stored  # noqa: E402
from timesheet_road import PASSWORDS, sign_in, sign_out  # noqa: E402


def add_people_and_time_off(company):
    """Olga (3) takes time off; Sam (4) is her supervisor and approves it along the path of one
    supervisor node. Her week from Monday 1 June 2026 takes the approved hours."""
    with sqlite3.connect(company) as db:
        add_users(db, ((3, "Olga", "Owner", "olga"), (4, "Sam", "Supervisor", "sam")), PASSWORDS,
                  hours_per_day=8)
        db.execute("INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
                   "(3, 4, '1899-12-31', '2100-01-01')")
        db.execute("INSERT INTO Timeoff (Id, Name, SystemRequired, Disabled) VALUES "
                   "(40, 'Vacation', 0, 0)")
        db.execute("UPDATE ApproverType SET OverridePermissions = 1, ApproveTimeOffRequest = 1, "
                   "ApproveTimeOff = 1 WHERE Id = 4")
        db.execute("INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES "
                   "(10, 'Supervisor', 2, 0)")
        db.execute("INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ApproverTypeId, "
                   "ToNodeId, AndOr) VALUES (10, 1, 4, 1, 1)")
        db.execute("INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, "
                   "TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) VALUES (3, 1, 3, 1, 2, 10)")
        db.execute("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                   "DueDate, Paid) VALUES (70, 3, '2026-06-01', '2026-06-07', 0, '2026-06-08', 0)")


def run(program, source, scripts):
    with started_road(program, source, scripts, add_people_and_time_off) as (road, company):
        driver = road.driver

        # Olga follows the menu to her time off and on to the request form.
        sign_in(road, "olga")
        driver.find_element(By.LINK_TEXT, "Time off").click()
        road.heading("Time off")
        road.audit("the empty time-off list")
        driver.find_element(By.LINK_TEXT, "Request time off").click()
        road.heading("Request time off")
        road.audit("the request form")

        # A day that is no date is refused and the form keeps what she typed.
        Select(driver.find_element(By.ID, "type")).select_by_visible_text("Vacation")
        road.fill("first", "next Tuesday")
        road.fill("firsthours", "8")
        road.fill("last", "2026-06-03")
        road.fill("lasthours", "4")
        road.fill("comments", "Family visit")
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Request time off")
        road.check(driver.find_elements(By.CSS_SELECTOR, "p.error"), "the wrong day is refused")
        road.check(driver.find_element(By.ID, "comments").get_attribute("value") == "Family visit",
                   "the form keeps the comment")
        road.audit("the refused request")

        # Tuesday all day and Wednesday morning, sent for approval.
        road.fill("first", "2026-06-02")
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Time off")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(not errors, "the request is accepted %s" % errors)
        road.check("Sam Supervisor" in driver.page_source, "the list says who must approve it")
        road.check("Waiting for approval" in driver.page_source, "the request waits")
        road.audit("the list with the waiting request")
        road.check(stored(company, "SELECT ApprovalStatus FROM TimeOffRequest") == 1,
                   "the request waits for approval")
        sign_out(road)

        # Sam approves it from his waiting list.
        sign_in(road, "sam")
        driver.get(road.base + "/zq.exe?nextpage=timeoff/approvals")
        road.heading("Time off waiting for your approval")
        road.check("Owner, Olga" in driver.page_source, "Sam sees Olga's request")
        road.audit("the waiting list")
        comment = driver.find_element(By.CSS_SELECTOR, "td form input[type=text]")
        comment.send_keys("Enjoy")
        driver.find_element(By.CSS_SELECTOR, "td form button[value=Approve]").click()
        road.heading("Time off waiting for your approval")
        road.check("Owner, Olga" not in driver.page_source, "the request waits no more")
        road.check(stored(company, "SELECT ApprovalStatus FROM TimeOffRequest") == 2,
                   "the request is approved")
        sign_out(road)

        # Olga sees it approved.
        sign_in(road, "olga")
        driver.get(road.base + "/zq.exe?nextpage=timeoff/list")
        road.heading("Time off")
        road.check("Approved" in driver.page_source, "Olga sees her request approved")
        road.audit("the list with the approved request")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
