#!/usr/bin/python3
"""A browser goes the project road, on a company database of each product: SQLite, and PostgreSQL
when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After first-run setup the
administrator adds two clients, imports a project role, allows cost allocation projects and sets
the SMTP server in the system configuration, all on the pages; then opens the projects, adds one
with a client, refuses an empty estimate, gives the project two tasks (one saved as shown changes
no row, its estimate typed over changes only tasks) and a second client with a 50/50 cost
allocation, a billing rate that is then changed, a role whose rate type replaces the
project rate type for everybody, and a team member, who reaches the project's two tasks, and
copies it. axe-core runs on every page visited: no serious or critical accessibility violation
may be found.

usage: project_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                       <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_client, add_task, configure,  # noqa: E402
                           errors, import_file, no_reference_in_fields, shown,
                           submit_form_of, task_page_round_trip, type_over, unchanged,
                           user_id, value)
from foreign_site_road import on_each_product  # noqa: E402


def set_up(road, company):
    """Two clients, the Architect project role and cost allocation projects allowed."""
    road.first_sign_in(ADMIN_PASSWORD)
    add_client(road, company, "Globex", "GX")
    add_client(road, company, "Initech", "IN")
    # Id, Name, Description, CurrencyId, Rate, Disabled
    import_file(road, "Project roles", ["1,Architect,,,0,0"])
    road.check(value(company, "SELECT COUNT(*) FROM ProjectRole WHERE Name = 'Architect'") == 1,
               "the project role is imported")
    configure(road, {"cfgcostallocation": "Yes"})
    road.check(value(company, "SELECT PreferenceValue FROM SystemPreferences WHERE "
                              "Name = 'AllowCostAllocationProjects'") in (1, "1"),
               "cost allocation projects are allowed")
    # The mail server is set on the same page, typed over the form's defaults.
    type_over(road, "cfgsmtpserver", "mail.example.test")
    type_over(road, "cfgsmtpport", "2525")
    type_over(road, "cfgsmtphours", "6")
    type_over(road, "cfgpop3address", "orvane@example.test")
    submit_form_of(road, "cfgsmtpserver")
    shown(road, "System configuration")
    road.check(not errors(road), "the mail settings are saved: %s" % errors(road))
    smtp = {name: str(value(company, "SELECT PreferenceValue FROM SystemPreferences WHERE "
                                     "Name = 'SMTP.%s'" % name))
            for name in ("Server", "Port", "RetryHours")}
    road.check(smtp["Server"] == "mail.example.test" and smtp["Port"] == "2525" and
               float(smtp["RetryHours"]) == 6, "the mail settings are stored: %s" % smtp)
    # Shown again as stored, and saved again unchanged, they change no row.
    no_reference_in_fields(road, "the system configuration")
    before = company.contents()
    submit_form_of(road, "cfgsmtpserver")
    shown(road, "System configuration")
    unchanged(road, company, "the mail settings", before)


def go(road, company, product):
    driver = road.driver
    set_up(road, company)
    globex = value(company, "SELECT Id FROM Unit WHERE Name = 'Globex'")
    admin = user_id(company, "admin")

    road.click(driver.find_element(By.LINK_TEXT, "Administration"))
    shown(road, "Administration")
    road.click(driver.find_element(By.LINK_TEXT, "Projects"))
    shown(road, "Projects")
    road.audit("the empty list of projects")
    road.click(driver.find_element(By.LINK_TEXT, "Add a project"))
    shown(road, "Project")
    road.audit("the new project form")

    # An empty estimate is refused and names its field; nothing is stored.
    road.fill("pname", "Apollo")
    road.fill("pcode", "AP")
    road.fill("phours", "")
    road.click(driver.find_element(By.CSS_SELECTOR, "#pclient0 option[value='%d']" % globex))
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Project")
    errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
    road.check(errors == ["Invalid entry in field."],
               "an empty estimate is refused: %s" % errors)
    beside = driver.find_elements(By.ID, "phours-error")
    road.check(len(beside) == 1 and beside[0].text.endswith(": Invalid entry in field.") and
               driver.find_element(By.ID, "phours").get_attribute("aria-invalid") == "true",
               "the refusal stands beside the estimate, which is marked: %s"
               % [e.text for e in beside])
    road.check("module:" not in driver.find_element(By.TAG_NAME, "main").text,
               "no field reference is shown")
    road.audit("the refused project form")
    road.check(value(company, "SELECT COUNT(*) FROM Project") == 0, "nothing is stored")

    # Added with its client.
    road.fill("pname", "Apollo")
    road.fill("pcode", "AP")
    road.fill("phours", "40")
    road.click(driver.find_element(By.CSS_SELECTOR, "#pclient0 option[value='%d']" % globex))
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Projects")
    road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the project is saved")
    road.audit("the list with one project")
    project = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Apollo'")
    road.check(value(company, "SELECT COUNT(*) FROM ProjectClient WHERE UnitId = %d AND "
                              "ProjectId = %d" % (globex, project)) == 1, "the client is stored")
    design = add_task(road, company, project, "Design")
    add_task(road, company, project, "Build")
    task_page_round_trip(road, company, product, design)
    driver.get(road.base + "/zq.exe?nextpage=admin/projects")
    shown(road, "Projects")

    # A billing rate from June.
    road.click(driver.find_element(By.LINK_TEXT, "Apollo"))
    shown(road, "Project")
    road.check(driver.find_element(By.ID, "pname").get_attribute("value") == "Apollo",
               "the form shows the stored name")
    road.check(driver.find_element(By.CSS_SELECTOR, "#pclient1 option[value='%d']" % globex)
               .is_selected(), "the form shows the stored client")
    road.audit("the form of a stored project")

    # A second client, each billed half under cost allocation.
    road.click(driver.find_element(By.CSS_SELECTOR, "#pallocation option[value='3']"))
    road.fill("ppercent1", "50")
    client = value(company, "SELECT Id FROM Unit WHERE Name = 'Initech'")
    road.click(driver.find_element(By.CSS_SELECTOR, "#pclient0 option[value='%d']" % client))
    road.fill("ppercent0", "50")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Projects")
    road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the clients are saved")
    road.check(value(company, "SELECT COUNT(*) FROM ProjectClient WHERE BillingPercentage = "
                              "50 AND ProjectId = %d" % project) == 2,
               "both clients are stored at 50")
    road.check(value(company, "SELECT ClientBillingAllocationMethod FROM Project WHERE "
                              "Id = %d" % project) == 3, "the project allocates its costs")
    road.click(driver.find_element(By.LINK_TEXT, "Apollo"))
    shown(road, "Project")
    road.check(driver.find_element(By.CSS_SELECTOR, "#pclient2 option[value='%d']" % client)
               .is_selected(), "the form shows the second client")
    road.audit("the form of a project with two clients")
    road.fill("rdate", "2026-06-01")
    road.fill("rrate", "80")
    road.click(driver.find_element(By.XPATH, "//input[@id='rdate']/ancestor::form//button"))
    shown(road, "Project")
    road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the rate is taken")
    road.check(value(company, "SELECT COUNT(*) FROM TaskRateEntry WHERE HourlyRate = 80") ==
               1, "the rate is stored")
    road.audit("the project with a rate")

    # The rate is changed on its own line.
    entry = value(company, "SELECT Id FROM TaskRateEntry WHERE HourlyRate = 80")
    road.fill("rate%drate" % entry, "90")
    road.click(driver.find_element(By.CSS_SELECTOR, "form#rate%d button" % entry))
    shown(road, "Project")
    road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the change is taken")
    road.check(value(company, "SELECT COUNT(*) FROM TaskRateEntry WHERE HourlyRate = 90 AND "
                              "EffectiveDate = '2026-06-01'") == 1, "the rate is changed")
    road.check(value(company, "SELECT COUNT(*) FROM TaskRateEntry WHERE HourlyRate = 80")
               == 0, "the old amount is gone")
    road.audit("the project with a changed rate")

    # The Architect joins the project, everybody bills at the role's rate, and the project
    # rate type of everybody is removed.
    role = value(company, "SELECT Id FROM ProjectRole WHERE Name = 'Architect'")
    road.click(driver.find_element(By.CSS_SELECTOR, "#lroles option[value='%d']" % role))
    road.click(driver.find_element(By.XPATH, "//select[@id='lroles']/ancestor::form//button"))
    shown(road, "Project")
    road.click(driver.find_element(By.CSS_SELECTOR, "#balltype option[value='3']"))
    road.click(driver.find_element(By.CSS_SELECTOR, "#ballrole option[value='%d']" % role))
    road.click(driver.find_element(By.XPATH, "//select[@id='balltype']/ancestor::form//button"))
    shown(road, "Project")
    road.check("(Architect)" in driver.find_element(
        By.XPATH, "//section[@aria-labelledby='billingtypes']/ul").text,
               "the role rate type names its role")
    road.click(driver.find_element(
        By.XPATH, "//input[@name='module:Project.Billing.All1.BillingType1.BillingType' and "
                  "@value='1']/ancestor::form//button"))
    shown(road, "Project")
    road.check(not driver.find_elements(By.CSS_SELECTOR, "p.error"), "the type is removed")
    road.check(value(company, "SELECT COUNT(*) FROM ProjectAllRateType WHERE ProjectId = %d "
                              "AND RateTypeId = 1" % project) == 0,
               "the project rate type is gone")
    road.check(value(company, "SELECT COUNT(*) FROM ProjectAllRateType WHERE ProjectId = %d "
                              "AND RateTypeId = 3 AND ProjectRoleId = %d" % (project, role))
               == 1, "the role rate type stays")
    road.audit("the project with its billing types changed")

    # The administrator joins the team and is allowed on both tasks and the project.
    road.click(driver.find_element(By.CSS_SELECTOR, "#tuser option[value='%d']" % admin))
    road.click(driver.find_element(
        By.XPATH, "//section[@aria-labelledby='team']//form[last()]//button"))
    shown(road, "Project")
    road.check(value(company, "SELECT COUNT(*) FROM TaskUserAssignments WHERE UserId = %d "
                              "AND TaskId IN (SELECT Id FROM Task WHERE ProjectId = %d)" %
                     (admin, project)) == 3, "the new member reaches every task")
    road.audit("the project with a team member")

    # Copied from the list under a new name.
    road.click(driver.find_element(By.LINK_TEXT, "Back to the projects"))
    shown(road, "Projects")
    road.fill("copy%d" % project, "Apollo 2")
    road.click(driver.find_element(By.XPATH, "//td/form[1]/button"))
    shown(road, "Projects")
    road.check("Apollo 2" in driver.page_source, "the copy is listed")
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE Name = 'Design'") == 2,
               "the copy has the tasks")
    road.audit("the list with the copy")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
