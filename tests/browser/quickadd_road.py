#!/usr/bin/python3
"""A browser goes the quick-add road: the administrator sets the first password, signs in, opens
the quick add of users from the administration menu, is refused two rows whose login names
differ only in letter case (nobody is created, the passwords are not shown again), corrects the
second row and adds both users. axe-core runs on every page visited: no serious or critical
accessibility violation may be found.

usage: quickadd_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import started_road, stored  # noqa: E402

ADMIN_PASSWORD = "Quick-Road-1"


def fill(road, name, text):
    field = road.driver.find_element(By.NAME, name)
    field.clear()
    field.send_keys(text)


def fill_row(road, row, last, login):
    fill(road, "User.LastName%d" % row, last)
    fill(road, "User.LoginName%d" % row, login)
    fill(road, "User.Password%d" % row, "Secret-" + login.lower())


def submit(road):
    # The next page, not the one still shown.
    page = road.driver.find_element(By.TAG_NAME, "html")
    road.click(road.driver.find_element(By.CSS_SELECTOR, "form.quickadd button"))
    road.wait.until(expected_conditions.staleness_of(page))


def run(program, source, scripts):
    with started_road(program, source, scripts) as (road, company):
        driver = road.driver
        road.first_sign_in(ADMIN_PASSWORD)
        road.click(driver.find_element(By.LINK_TEXT, "Administration"))
        road.heading("Administration")
        road.click(driver.find_element(By.LINK_TEXT, "Quick add of users"))
        road.heading("Quick add of users")
        road.audit("the quick add form")
        users = stored(company, "SELECT COUNT(*) FROM UserInfo")

        fill_row(road, 0, "Able", "ann")
        fill_row(road, 2, "Baker", "ANN")
        submit(road)
        road.heading("Quick add of users")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(errors == ["Users cannot have the same Login Name"],
                   "login names differing in case are refused: %s" % errors)
        road.check(driver.find_element(By.NAME, "User.LoginName2").get_attribute("value") == "ANN",
                   "the typed login name is kept")
        road.check(driver.find_element(By.NAME, "User.Password0").get_attribute("value") == "",
                   "the password is not shown again")
        road.check(stored(company, "SELECT COUNT(*) FROM UserInfo") == users, "nobody is created")
        road.audit("the refused quick add form")

        fill_row(road, 0, "Able", "ann")
        fill_row(road, 2, "Baker", "bob")
        submit(road)
        road.heading("Users")
        road.check(stored(company, "SELECT COUNT(*) FROM Login WHERE LoginName IN ('ann', 'bob')")
                   == 2, "both users are created")
        road.audit("the users after the quick add")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
