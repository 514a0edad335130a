#!/usr/bin/python3
"""A browser goes the mass-edit road: the administrator ticks two projects on the project list,
opens their mass edit, checks a new time-entry start (the project that stops taking time before
it is named and nothing is stored), then applies it with a new description. axe-core runs on
every page visited: no serious or critical accessibility violation may be found.

The two projects are in the company file before the server starts.

usage: massedit_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sqlite3
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import started_road, stored  # noqa: E402

PASSWORD = "Mass-Edit-Road-1"


def prepare(company):
    with sqlite3.connect(company) as db:
        # Apollo takes time until January 31 only.
        for project, name, end in [(12, "Apollo", "2026-01-31"), (15, "Borealis", "2100-01-01")]:
            db.execute("INSERT INTO TaskRate (Description) VALUES ('projects')")
            db.execute("INSERT INTO Project (Id, TaskRateId, AllAssignments, "
                       "ClientBillingAllocationMethod) SELECT ?, MAX(Id), 1, 0 FROM TaskRate",
                       (project,))
            db.execute("INSERT INTO Task (ProjectId, Name, HierarchyTaskName, HierarchyLevel, "
                       "TimeEntryAllowed, ActualHours, ActualHours_RU, EntryStartDate, "
                       "EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, "
                       "AssignmentFlag, Billable, LevelCount, ApprovalRequired) VALUES "
                       "(?, ?, ?, ?, 1, 0, 0, '1899-12-31', ?, '1899-12-31', '2100-01-01', 0, "
                       "0, 2, 0, 1)", (project, name, name, "000%d." % project, end))


def shown(road, heading):
    try:
        road.heading(heading)
    except Exception:
        print(road.driver.page_source)
        raise


def set_date(driver, element_id, value):
    # Typing into a date field depends on the browser's locale; the value does not.
    driver.execute_script("document.getElementById(arguments[0]).value = arguments[1]",
                          element_id, value)


def run(program, source, scripts):
    with started_road(program, source, scripts, prepare) as (road, company):
        driver = road.driver

        driver.get(road.base + "/zq.exe")
        shown(road, "Sign in")
        driver.find_element(By.PARTIAL_LINK_TEXT, "first password").click()
        shown(road, "First-run setup")
        road.fill("AdminPassword", PASSWORD)
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        shown(road, "Sign in")
        road.fill("userpass", PASSWORD)
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        shown(road, "Start page")

        driver.get(road.base + "/zq.exe?nextpage=admin/projects")
        shown(road, "Projects")
        road.audit("the project list with its check boxes")
        driver.find_element(By.ID, "select12").click()
        driver.find_element(By.ID, "select15").click()
        driver.find_element(By.CSS_SELECTOR, "button[name='masseditproject']").click()
        shown(road, "Change the selected projects")
        road.audit("the mass edit of two projects")

        # The check names Apollo alone and stores nothing.
        set_date(driver, "mptstart", "2026-03-01")
        road.fill("mpdescription", "Moved")
        driver.find_element(By.CSS_SELECTOR, "button[value='verify']").click()
        shown(road, "Change the selected projects")
        refused = [row.find_element(By.TAG_NAME, "td").text
                   for row in driver.find_elements(By.CSS_SELECTOR, "tbody tr")
                   if row.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(refused == ["Apollo"], "the check names Apollo only: %s" % refused)
        road.check(stored(company, "SELECT COUNT(*) FROM Task WHERE Description = 'Moved'") == 0,
                   "the check stores nothing")
        road.check(driver.find_element(By.ID, "mpdescription").get_attribute("value") == "Moved",
                   "the form keeps the posted description")
        road.audit("the mass edit after a check")

        driver.find_element(By.CSS_SELECTOR, "button[value='update']").click()
        shown(road, "Change the selected projects")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p[role='alert']"),
                   "the update is taken")
        road.check("Projects done: 2 / 2" in driver.page_source, "both projects are walked")
        road.check(stored(company, "SELECT COUNT(*) FROM Task WHERE Description = 'Moved'") == 2,
                   "both projects take the description")
        road.check(stored(company, "SELECT COUNT(*) FROM Task WHERE ProjectId = 15 AND "
                                   "EntryStartDate LIKE '2026-03-01%'") == 1,
                   "Borealis takes the new start")
        road.check(stored(company, "SELECT COUNT(*) FROM Task WHERE ProjectId = 12 AND "
                                   "EntryStartDate LIKE '1899-12-31%'") == 1,
                   "Apollo keeps its range")
        road.audit("the mass edit after the update")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
