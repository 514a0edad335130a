#!/usr/bin/python3
"""A browser goes the administration road, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER): the
administrator sets the first password, signs in, opens the administration menu and the payment
methods, adds one, edits it and deletes it, and sees a blank name refused on the form; then adds
two time-off codes, one with a monthly accrual, and sorts their list by name both ways; the
theme form and a role's form are audited too. axe-core runs on every page visited: no serious
or critical accessibility violation may be found.

usage: admin_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                     <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import ADMIN_PASSWORD, value  # noqa: E402
from foreign_site_road import on_each_product  # noqa: E402


def go(road, company, product):
    driver = road.driver
    count = "SELECT COUNT(*) FROM PaymentMethod"

    # The first password, then the administrator signs in.
    road.first_sign_in(ADMIN_PASSWORD)

    # The menu leads to the administration menu and on to the payment methods.
    road.click(driver.find_element(By.LINK_TEXT, "Administration"))
    road.heading("Administration")
    road.audit("the administration menu")
    road.click(driver.find_element(By.LINK_TEXT, "Payment methods"))
    road.heading("Payment methods")
    road.audit("the empty list of payment methods")
    road.click(driver.find_element(By.LINK_TEXT, "Add a payment method"))
    road.heading("Payment method")
    road.audit("the new payment method form")

    # A blank name is refused on the form, which keeps the description.
    road.fill("pmname", "   ")
    road.fill("pmdescription", "Company <card>")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Payment method")
    errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
    road.check(errors == ["All required fields have not been entered."],
               "a blank name is refused: %s" % errors)
    road.check(driver.find_element(By.ID, "pmdescription").get_attribute("value") ==
               "Company <card>", "the description is kept")
    road.audit("the refused payment method form")
    road.check(value(company, count) == 0, "nothing is stored")

    # Added with its name.
    road.fill("pmname", "Card")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Payment methods")
    road.check("Company &lt;card&gt;" in driver.page_source, "the new one is listed")
    road.audit("the list with one payment method")
    road.check(value(company, "SELECT COUNT(*) FROM PaymentMethod WHERE Name = 'Card'") == 1,
               "the payment method is stored")

    # Edited: renamed and disabled.
    road.click(driver.find_element(By.LINK_TEXT, "Card"))
    road.heading("Payment method")
    road.check(driver.find_element(By.ID, "pmname").get_attribute("value") == "Card",
               "the form shows the stored name")
    road.audit("the payment method form of a stored one")
    road.fill("pmname", "Corporate card")
    road.click(driver.find_element(By.ID, "pmdisabled"))
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Payment methods")
    road.check(value(company, "SELECT COUNT(*) FROM PaymentMethod WHERE "
                              "Name = 'Corporate card' AND Disabled = 1") == 1,
               "the edit is stored")

    # Deleted from the list.
    road.click(driver.find_element(By.CSS_SELECTOR, "td form button"))
    road.heading("Payment methods")
    road.check(value(company, count) == 0, "the payment method is deleted")
    road.check("Corporate card" not in driver.page_source, "the list is empty again")

    # Two time-off codes, the first with a monthly accrual, the second after "Save and add
    # another".
    road.click(driver.find_element(By.LINK_TEXT, "Administration"))
    road.click(driver.find_element(By.LINK_TEXT, "Time-off codes"))
    road.heading("Time-off codes")
    road.audit("the list of time-off codes a new company ships with")
    road.click(driver.find_element(By.LINK_TEXT, "Add a time-off code"))
    road.heading("Time-off code")
    road.audit("the new time-off code form")
    road.check(driver.find_element(By.ID, "toname").get_attribute("value") == "",
               "the new code's name is empty")
    road.fill("toname", "Holiday")
    road.fill("tocode", "HOL")
    Select(driver.find_element(By.ID, "toaccruefrequency")).select_by_visible_text("Monthly")
    road.fill("toaccruedate", "2026-06-15")
    road.fill("toaccruehours", "8")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[name=addmore]"))
    road.heading("Time-off code")
    road.check(driver.find_element(By.ID, "toname").get_attribute("value") == "",
               "the form is empty for the next code")
    road.fill("toname", "Sick leave")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Time-off codes")
    road.check(value(company, "SELECT COUNT(*) FROM Timeoff WHERE Name = 'Holiday' AND "
                              "AccrueFrequencyType = 4 AND AccrueHours = 8 AND "
                              "AccrueDate >= '2026-06-15' AND AccrueDate < '2026-06-16'")
               == 1,
               "the accrual is stored")

    # The list, the shipped codes among them, sorts by name, down and up again, from the
    # column's header.
    def names():
        return [e.text for e in driver.find_elements(By.CSS_SELECTOR, "tbody td:first-child")]
    by_name = ["Holiday", "Personal", "Sick", "Sick leave", "Vacation"]
    road.check(names() == by_name, "sorted by name: %s" % names())
    road.click(driver.find_element(By.LINK_TEXT, "Name"))
    road.heading("Time-off codes")
    road.check(names() == by_name[::-1], "sorted downwards: %s" % names())
    sorted_by = driver.find_element(By.CSS_SELECTOR, "th[aria-sort]")
    road.check(sorted_by.get_attribute("aria-sort") == "descending", "the header says so")
    road.audit("the time-off codes sorted downwards")
    road.click(driver.find_element(By.LINK_TEXT, "Name"))
    road.check(names() == by_name, "sorted upwards: %s" % names())

    # The theme form and a role's form with a report's security option pass the audit too.
    road.click(driver.find_element(By.LINK_TEXT, "Administration"))
    road.click(driver.find_element(By.LINK_TEXT, "Themes"))
    road.heading("Themes")
    road.click(driver.find_element(By.LINK_TEXT, "Add a theme"))
    road.heading("Theme")
    road.audit("the new theme form")
    # A report's security rows arrive with the report, installed from outside the server; the
    # role page only copies them for a role.
    company.execute("INSERT INTO RpTbSecurity (RootActionId, RoleId, Virtual_Table, "
                    "Physical_Table, ColumnList, WhereStmt, Enabled) VALUES (1003, 1, "
                    "'Timesheets', 'ReportPeriod', 'UserId', 'ALL', 1)")
    road.click(driver.find_element(By.LINK_TEXT, "Administration"))
    road.click(driver.find_element(By.LINK_TEXT, "Roles"))
    road.click(driver.find_element(By.LINK_TEXT, "Administrator"))
    road.heading("Role")
    road.check(Select(driver.find_element(By.ID, "security1003")).first_selected_option
               .get_attribute("value") == "ALL", "the role's report security is shown")
    road.audit("a role's form with its report security")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
