#!/usr/bin/python3
"""A browser goes the user road: the administrator sets the first password, signs in, opens the
users, adds a user with an initial password (after a too short one is refused), and signs out;
the new user signs in with the initial password, is sent to the password page whatever page is
asked for, is refused a wrong current password, changes the password and reaches the start
page. axe-core runs on every page visited: no serious or critical accessibility violation may be
found.

usage: user_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import started_road, stored  # noqa: E402

ADMIN_PASSWORD = "User-Road-1"
INITIAL = "Initial-1"
CHOSEN = "Chosen-22"


def sign_in(road, login, password):
    driver = road.driver
    driver.get(road.base + "/zq.exe")
    road.heading("Sign in")
    road.fill("userid", login)
    road.fill("userpass", password)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))


def sign_out(road):
    road.click(road.driver.find_element(By.CSS_SELECTOR, "form.signout button"))
    road.heading("Sign in")


def errors(road):
    return [e.text for e in road.driver.find_elements(By.CSS_SELECTOR, "p.error")]


def run(program, source, scripts):
    with started_road(program, source, scripts) as (road, company):
        driver = road.driver

        # The first password, then the administrator signs in and opens the users.
        road.first_sign_in(ADMIN_PASSWORD)
        road.click(driver.find_element(By.LINK_TEXT, "Administration"))
        road.heading("Administration")
        road.click(driver.find_element(By.LINK_TEXT, "Users"))
        road.heading("Users")
        road.audit("the list of users")
        road.click(driver.find_element(By.LINK_TEXT, "Add a user"))
        road.heading("User")
        road.audit("the new user form")

        # A too short password is refused on the form, which keeps the name but not the
        # password.
        road.fill("ufirst", "Nora")
        road.fill("ulast", "New")
        road.fill("uemail", "nora@example.com")
        road.fill("ulogin", "nora")
        road.fill("upass", "abc")
        road.click(driver.find_element(By.ID, "role2"))
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("User")
        road.check(errors(road) == ["Password must be at least 6 characters."],
                   "a short password is refused: %s" % errors(road))
        road.check(driver.find_element(By.ID, "ulast").get_attribute("value") == "New",
                   "the last name is kept")
        road.check(driver.find_element(By.ID, "upass").get_attribute("value") == "",
                   "the password is not shown again")
        road.audit("the refused user form")
        road.check(stored(company, "SELECT COUNT(*) FROM Login WHERE LoginName = 'nora'") == 0,
                   "nothing is stored")

        # Added with an initial password and the employee's role.
        road.fill("upass", INITIAL)
        if not driver.find_element(By.ID, "role2").is_selected():
            road.click(driver.find_element(By.ID, "role2"))
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("Users")
        road.check("nora" in driver.page_source, "the new user is listed")
        road.check(stored(company, "SELECT COUNT(*) FROM Login WHERE LoginName = 'nora' AND "
                                   "ForcePasswordChange = 1") == 1,
                   "the new user must change the password")
        road.audit("the list with the new user")
        sign_out(road)

        # The new user signs in and is sent to the password page, also when asking for another.
        sign_in(road, "nora", INITIAL)
        road.heading("Change password")
        road.audit("the password page of a new user")
        driver.get(road.base + "/zq.exe?nextpage=timesheets/list")
        road.heading("Change password")

        # A wrong current password is refused.
        road.fill("pcurrent", "Wrong-111")
        road.fill("pnew", CHOSEN)
        road.fill("pretype", CHOSEN)
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("Change password")
        road.check(errors(road) == ["Incorrect current password."],
                   "a wrong current password is refused: %s" % errors(road))
        road.audit("the refused password change")

        # Changed: on to the start page, and the new password signs in.
        road.fill("pcurrent", INITIAL)
        road.fill("pnew", CHOSEN)
        road.fill("pretype", CHOSEN)
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("Start page")
        road.check(stored(company, "SELECT ForcePasswordChange FROM Login WHERE "
                                   "LoginName = 'nora'") == 0, "the change is recorded")
        sign_out(road)
        sign_in(road, "nora", CHOSEN)
        road.heading("Start page")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
