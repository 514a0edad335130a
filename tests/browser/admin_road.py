#!/usr/bin/python3
"""A browser goes the administration road: the administrator sets the first password, signs in,
opens the administration menu and the payment methods, adds one, edits it and deletes it, and
sees a blank name refused on the form. axe-core runs on every page visited: no serious or
critical accessibility violation may be found.

usage: admin_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import os
import sqlite3
import subprocess
import sys
import tempfile

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import (started_road, Road, axe_script, free_port, make_server_folder,  # noqa: E402
                          start_chromium, stop, wait_for_port)

PASSWORD = "Admin-Road-1"


def stored(company, sql):
    with sqlite3.connect(company) as db:
        return db.execute(sql).fetchone()[0]


def run(program, source, scripts):
    with started_road(program, source, scripts, None) as (road, company):
        driver = road.driver
        count = "SELECT COUNT(*) FROM PaymentMethod"

        # The first password, then the administrator signs in.
        driver.get(road.base + "/zq.exe")
        road.heading("Sign in")
        driver.find_element(By.PARTIAL_LINK_TEXT, "first password").click()
        road.heading("First-run setup")
        road.fill("AdminPassword", PASSWORD)
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Sign in")
        road.fill("userpass", PASSWORD)
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Start page")

        # The menu leads to the administration menu and on to the payment methods.
        driver.find_element(By.LINK_TEXT, "Administration").click()
        road.heading("Administration")
        road.audit("the administration menu")
        driver.find_element(By.LINK_TEXT, "Payment methods").click()
        road.heading("Payment methods")
        road.audit("the empty list of payment methods")
        driver.find_element(By.LINK_TEXT, "Add a payment method").click()
        road.heading("Payment method")
        road.audit("the new payment method form")

        # A blank name is refused on the form, which keeps the description.
        road.fill("pmname", "   ")
        road.fill("pmdescription", "Company <card>")
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Payment method")
        errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
        road.check(errors == ["All required fields have not been entered."],
                   "a blank name is refused: %s" % errors)
        road.check(driver.find_element(By.ID, "pmdescription").get_attribute("value") ==
                   "Company <card>", "the description is kept")
        road.audit("the refused payment method form")
        road.check(stored(company, count) == 0, "nothing is stored")

        # Added with its name.
        road.fill("pmname", "Card")
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Payment methods")
        road.check("Company &lt;card&gt;" in driver.page_source, "the new one is listed")
        road.audit("the list with one payment method")
        road.check(stored(company, "SELECT COUNT(*) FROM PaymentMethod WHERE Name = 'Card'") == 1,
                   "the payment method is stored")

        # Edited: renamed and disabled.
        driver.find_element(By.LINK_TEXT, "Card").click()
        road.heading("Payment method")
        road.check(driver.find_element(By.ID, "pmname").get_attribute("value") == "Card",
                   "the form shows the stored name")
        road.audit("the payment method form of a stored one")
        road.fill("pmname", "Corporate card")
        driver.find_element(By.ID, "pmdisabled").click()
        driver.find_element(By.CSS_SELECTOR, "form.card button").click()
        road.heading("Payment methods")
        road.check(stored(company, "SELECT COUNT(*) FROM PaymentMethod WHERE "
                                   "Name = 'Corporate card' AND Disabled = 1") == 1,
                   "the edit is stored")

        # Deleted from the list.
        driver.find_element(By.CSS_SELECTOR, "td form button").click()
        road.heading("Payment methods")
        road.check(stored(company, count) == 0, "the payment method is deleted")
        road.check("Corporate card" not in driver.page_source, "the list is empty again")
        return 1 if road.failures else 0


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
