#!/usr/bin/python3
"""A browser goes the mass-edit road, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After first-run
setup the administrator adds two projects on the pages, one taking time until January 31 only;
then ticks both on the project list, opens their mass edit, checks a new time-entry start (the
project that stops taking time before it is named and nothing is stored), then applies it with
a new description. axe-core runs on every page visited: no serious or critical accessibility
violation may be found.

usage: massedit_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                        <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import ADMIN_PASSWORD, add_project, shown, type_date, value  # noqa: E402
from foreign_site_road import on_each_product  # noqa: E402


def project_id(company, name):
    return value(company, "SELECT ProjectId FROM Task WHERE Name = '%s'" % name)


def go(road, company, product):
    driver = road.driver
    road.first_sign_in(ADMIN_PASSWORD)
    # Apollo takes time until January 31 only.
    add_project(road, "Apollo", "10", end="2026-01-31")
    add_project(road, "Borealis", "10")
    apollo = project_id(company, "Apollo")
    borealis = project_id(company, "Borealis")
    apollo_start = value(company, "SELECT EntryStartDate FROM Task WHERE ProjectId = %d" % apollo)

    driver.get(road.base + "/zq.exe?nextpage=admin/projects")
    shown(road, "Projects")
    road.audit("the project list with its check boxes")
    road.click(driver.find_element(By.ID, "select%d" % apollo))
    road.click(driver.find_element(By.ID, "select%d" % borealis))
    road.click(driver.find_element(By.CSS_SELECTOR, "button[name='masseditproject']"))
    shown(road, "Change the selected projects")
    road.audit("the mass edit of two projects")

    # The check names Apollo alone and stores nothing.
    type_date(road, "mptstart", "2026-03-01")
    road.fill("mpdescription", "Moved")
    road.click(driver.find_element(By.CSS_SELECTOR, "button[value='verify']"))
    shown(road, "Change the selected projects")
    refused = [row.find_element(By.TAG_NAME, "td").text
               for row in driver.find_elements(By.CSS_SELECTOR, "tbody tr")
               if row.find_elements(By.CSS_SELECTOR, "p.error")]
    road.check(refused == ["Apollo"], "the check names Apollo only: %s" % refused)
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE Description = 'Moved'") == 0,
               "the check stores nothing")
    road.check(driver.find_element(By.ID, "mpdescription").get_attribute("value") == "Moved",
               "the form keeps the posted description")
    road.audit("the mass edit after a check")

    road.click(driver.find_element(By.CSS_SELECTOR, "button[value='update']"))
    shown(road, "Change the selected projects")
    road.check(not driver.find_elements(By.CSS_SELECTOR, "p[role='alert']"),
               "the update is taken")
    road.check("Projects done: 2 / 2" in driver.page_source, "both projects are walked")
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE Description = 'Moved'") == 2,
               "both projects take the description")
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE ProjectId = %d AND EntryStartDate "
                             ">= '2026-03-01' AND EntryStartDate < '2026-03-02'" % borealis) == 1,
               "Borealis takes the new start")
    road.check(value(company, "SELECT EntryStartDate FROM Task WHERE ProjectId = %d" % apollo)
               == apollo_start, "Apollo keeps its range")
    road.audit("the mass edit after the update")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
