#!/usr/bin/python3
"""A browser goes the project road: the administrator signs in, opens the projects, adds one
with a client, refuses an empty estimate, gives the project a second client with a 50/50
cost allocation, a billing rate that is then changed, a role whose rate type replaces the
project rate type for everybody, and a team member, who reaches the project's two tasks, and
copies it. axe-core runs on every page visited: no serious or critical accessibility violation
may be found.

The company has two clients, a role, a base currency and allows cost allocation projects
before the server starts; the project's two tasks
are inserted into the company file once the project exists, as the task editor is another
page's.

usage: project_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sqlite3
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import started_road, stored  # noqa: E402

PASSWORD = "Project-Road-1"


def prepare(company):
    with sqlite3.connect(company) as db:
        db.execute("INSERT INTO Unit (RootId, ParentId, UnitAssignmentAllowed, Name, Code, "
                   "Comments, HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES "
                   "(2, 2, 0, 'Globex', 'GX', '', '00001.00000.', 1, 0, 0)")
        db.execute("INSERT INTO Unit (RootId, ParentId, UnitAssignmentAllowed, Name, Code, "
                   "Comments, HierarchyLevel, Billable, Disabled, DisabledSetting) VALUES "
                   "(2, 2, 0, 'Initech', 'IN', '', '00001.00000.', 1, 0, 0)")
        db.execute("INSERT INTO ProjectRole (Name, Rate, Disabled) VALUES ('Architect', 0, 0)")
        db.execute("INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES "
                   "('AllowCostAllocationProjects', '1')")


def add_tasks(company, project):
    with sqlite3.connect(company) as db:
        root = db.execute("SELECT Id FROM Task WHERE ParentId IS NULL AND ProjectId = ?",
                          (project,)).fetchone()[0]
        for number, name in enumerate(["Design", "Build"]):
            db.execute("INSERT INTO Task (ProjectId, RootId, ParentId, Name, TimeEntryAllowed, "
                       "ActualHours, ActualHours_RU, EntryStartDate, EntryEndDate, "
                       "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
                       "Billable, ApprovalRequired, HierarchyLevel, LevelCount, "
                       "HierarchyTaskName, Level1, EstimatedHours, EstimatedCost, EstimatedExpenses) "
                       "VALUES (?, ?, ?, ?, 1, 0, 0, '1899-12-31', "
                       "'2100-01-01', '1899-12-31', '2100-01-01', 0, 0, 2, 1, ?, 1, ?, ?, 0, 0, 0)",
                       (project, root, root, name, "00000.%05d." % number, "Apollo / " + name,
                        root))


def shown(road, heading):
    try:
        road.heading(heading)
    except Exception:
        print(road.driver.page_source)
        raise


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

        driver.find_element(By.LINK_TEXT, "Administration").click()
        shown(road, "Administration")
        driver.find_element(By.LINK_TEXT, "Projects").click()
        shown(road, "Projects")
        road.audit("the empty list of projects")
        driver.find_element(By.LINK_TEXT, "Add a project").click()
        shown(road, "Project")
        road.audit("the new project form")

        # An empty estimate is refused and names its field; nothing is stored.
        road.fill("pname", "Apollo")
        road.fill("pcode", "AP")
        road.fill("phours", "")
        driver.find_element(By.CSS_SELECTOR, "#pclient0 option[value='3']").click()
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        shown(road, "Project")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(errors == ["Invalid entry in field. (module:Project.EstimatedHours)"],
                   "an empty estimate is refused: %s" % errors)
        road.audit("the refused project form")
        road.check(stored(company, "SELECT COUNT(*) FROM Project") == 0, "nothing is stored")

        # Added with its client.
        road.fill("pname", "Apollo")
        road.fill("pcode", "AP")
        road.fill("phours", "40")
        driver.find_element(By.CSS_SELECTOR, "#pclient0 option[value='3']").click()
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        shown(road, "Projects")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the project is saved")
        road.audit("the list with one project")
        project = stored(company, "SELECT ProjectId FROM Task WHERE Name = 'Apollo'")
        road.check(stored(company, "SELECT COUNT(*) FROM ProjectClient WHERE UnitId = 3 AND "
                                   "ProjectId = %d" % project) == 1, "the client is stored")
        add_tasks(company, project)

        # A billing rate from June.
        driver.find_element(By.LINK_TEXT, "Apollo").click()
        shown(road, "Project")
        road.check(driver.find_element(By.ID, "pname").get_attribute("value") == "Apollo",
                   "the form shows the stored name")
        road.check(driver.find_element(By.CSS_SELECTOR, "#pclient1 option[value='3']")
                   .is_selected(), "the form shows the stored client")
        road.audit("the form of a stored project")

        # A second client, each billed half under cost allocation.
        driver.find_element(By.CSS_SELECTOR, "#pallocation option[value='3']").click()
        road.fill("ppercent1", "50")
        client = stored(company, "SELECT Id FROM Unit WHERE Name = 'Initech'")
        driver.find_element(By.CSS_SELECTOR, "#pclient0 option[value='%d']" % client).click()
        road.fill("ppercent0", "50")
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        shown(road, "Projects")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the clients are saved")
        road.check(stored(company, "SELECT COUNT(*) FROM ProjectClient WHERE BillingPercentage = "
                                   "50 AND ProjectId = %d" % project) == 2,
                   "both clients are stored at 50")
        road.check(stored(company, "SELECT ClientBillingAllocationMethod FROM Project WHERE "
                                   "Id = %d" % project) == 3, "the project allocates its costs")
        driver.find_element(By.LINK_TEXT, "Apollo").click()
        shown(road, "Project")
        road.check(driver.find_element(By.CSS_SELECTOR, "#pclient2 option[value='%d']" % client)
                   .is_selected(), "the form shows the second client")
        road.audit("the form of a project with two clients")
        road.fill("rdate", "2026-06-01")
        road.fill("rrate", "80")
        driver.find_element(By.XPATH, "//input[@id='rdate']/ancestor::form//button").click()
        shown(road, "Project")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the rate is taken")
        road.check(stored(company, "SELECT COUNT(*) FROM TaskRateEntry WHERE HourlyRate = 80") ==
                   1, "the rate is stored")
        road.audit("the project with a rate")

        # The rate is changed on its own line.
        entry = stored(company, "SELECT Id FROM TaskRateEntry WHERE HourlyRate = 80")
        road.fill("rate%drate" % entry, "90")
        driver.find_element(By.CSS_SELECTOR, "form#rate%d button" % entry).click()
        shown(road, "Project")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the change is taken")
        road.check(stored(company, "SELECT COUNT(*) FROM TaskRateEntry WHERE HourlyRate = 90 AND "
                                   "EffectiveDate = '2026-06-01'") == 1, "the rate is changed")
        road.check(stored(company, "SELECT COUNT(*) FROM TaskRateEntry WHERE HourlyRate = 80")
                   == 0, "the old amount is gone")
        road.audit("the project with a changed rate")

        # The Architect joins the project, everybody bills at the role's rate, and the project
        # rate type of everybody is removed.
        role = stored(company, "SELECT Id FROM ProjectRole WHERE Name = 'Architect'")
        driver.find_element(By.CSS_SELECTOR, "#lroles option[value='%d']" % role).click()
        driver.find_element(By.XPATH, "//select[@id='lroles']/ancestor::form//button").click()
        shown(road, "Project")
        driver.find_element(By.CSS_SELECTOR, "#balltype option[value='3']").click()
        driver.find_element(By.CSS_SELECTOR, "#ballrole option[value='%d']" % role).click()
        driver.find_element(By.XPATH, "//select[@id='balltype']/ancestor::form//button").click()
        shown(road, "Project")
        road.check("(Architect)" in driver.find_element(
            By.XPATH, "//section[@aria-labelledby='billingtypes']/ul").text,
                   "the role rate type names its role")
        driver.find_element(By.XPATH, "//input[@name='module:Project.Billing.All1.BillingType1."
                                      "BillingType' and @value='1']/ancestor::form//button"
                            ).click()
        shown(road, "Project")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the type is removed")
        road.check(stored(company, "SELECT COUNT(*) FROM ProjectAllRateType WHERE ProjectId = %d "
                                   "AND RateTypeId = 1" % project) == 0,
                   "the project rate type is gone")
        road.check(stored(company, "SELECT COUNT(*) FROM ProjectAllRateType WHERE ProjectId = %d "
                                   "AND RateTypeId = 3 AND ProjectRoleId = %d" % (project, role))
                   == 1, "the role rate type stays")
        road.audit("the project with its billing types changed")

        # The administrator joins the team and is allowed on both tasks and the project.
        driver.find_element(By.CSS_SELECTOR, "#tuser option[value='2']").click()
        driver.find_element(By.XPATH, "//section[@aria-labelledby='team']//form[last()]//button"
                            ).click()
        shown(road, "Project")
        road.check(stored(company, "SELECT COUNT(*) FROM TaskUserAssignments WHERE UserId = 2 "
                                   "AND TaskId IN (SELECT Id FROM Task WHERE ProjectId = %d)" %
                          project) == 3, "the new member reaches every task")
        road.audit("the project with a team member")

        # Copied from the list under a new name.
        driver.find_element(By.LINK_TEXT, "Back to the projects").click()
        shown(road, "Projects")
        road.fill("copy%d" % project, "Apollo 2")
        driver.find_element(By.XPATH, "//td/form[1]/button").click()
        shown(road, "Projects")
        road.check("Apollo 2" in driver.page_source, "the copy is listed")
        road.check(stored(company, "SELECT COUNT(*) FROM Task WHERE Name = 'Design'") == 2,
                   "the copy has the tasks")
        road.audit("the list with the copy")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
