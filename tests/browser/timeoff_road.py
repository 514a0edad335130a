#!/usr/bin/python3
"""A browser goes the time-off road, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After first-run
setup the administrator adds an employee and her supervisor, a time-off approval path of one
level (the supervisor) and puts her on it, all on the pages. The employee opens her time-off
list, asks for a day and a half off on the request form and sends it, then a third day in a
request of its own; her supervisor approves both at once from his waiting list; the employee
sees them approved. Hours are shown at their scale on every list; the supervisor, not the employee, has the
Approvals menu. axe-core runs on every page visited: no serious
or critical accessibility violation may be found.

usage: timeoff_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                       <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (choose, errors, scaled_numbers, set_up_supervised,  # noqa: E402
                           shown, sign_in, sign_out, this_week, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402


def menu_entries(road, name):
    return road.driver.find_elements(By.XPATH, "//nav//a[normalize-space()='%s']" % name)


def go(road, company, product):
    driver = road.driver
    set_up_supervised(road, company, "timeoff")
    olga = user_id(company, "olga")
    request = "SELECT %%s FROM TimeOffRequest WHERE UserId = %d" % olga

    # Time off is taken in timesheet periods: opening her timesheets makes this week's. Olga
    # follows the menu on to her time off and the request form.
    sign_in(road, "olga")
    road.check(not menu_entries(road, "Approvals"), "Olga approves nothing: no Approvals menu")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.LINK_TEXT, "Time off"))
    shown(road, "Time off")
    road.audit("the empty time-off list")
    road.click(driver.find_element(By.LINK_TEXT, "Request time off"))
    shown(road, "Request time off")
    road.audit("the request form")
    labels = [label.text for label in driver.find_elements(By.CSS_SELECTOR, "form.card label")]
    road.check(len(labels) == len(set(labels)) and
               not [t for t in labels if t in ("Comment", "Comments")],
               "each field of the form says what it takes: %s" % labels)

    # A day that is no date is refused and the form keeps what she typed.
    choose(road, "type", "Vacation")
    road.fill("first", "next Tuesday")
    road.fill("firsthours", "8")
    road.fill("last", this_week(2))
    road.fill("lasthours", "4")
    road.fill("comments", "Family visit")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Request time off")
    road.check(errors(road), "the wrong day is refused")
    road.check(driver.find_element(By.ID, "comments").get_attribute("value") == "Family visit",
               "the form keeps the comment")
    road.check(value(company, request % "COUNT(*)") == 0, "%s: nothing is stored" % product)
    road.audit("the refused request")

    # Tuesday all day and Wednesday morning, sent for approval.
    road.fill("first", this_week(1))
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Time off")
    road.check(not errors(road), "the request is accepted %s" % errors(road))
    road.check("Sam Supervisor" in driver.page_source, "the list says who must approve it")
    scaled_numbers(road, "the list with the waiting request")
    road.check("Waiting for approval" in driver.page_source, "the request waits")
    road.audit("the list with the waiting request")
    road.check(value(company, request % "MAX(ApprovalStatus)") == 1,
               "%s: the request waits for approval" % product)

    # And Friday, in a request of its own.
    road.click(driver.find_element(By.LINK_TEXT, "Request time off"))
    shown(road, "Request time off")
    choose(road, "type", "Vacation")
    for element_id, text in (("first", this_week(4)), ("firsthours", "8"),
                             ("last", this_week(4)), ("lasthours", "8")):
        road.driver.find_element(By.ID, element_id).send_keys(text)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Time off")
    road.check(not errors(road), "the second request is accepted %s" % errors(road))
    sign_out(road)

    # Sam approves both at once from his waiting list.
    sign_in(road, "sam")
    entries = menu_entries(road, "Approvals")
    road.check(len(entries) == 1, "Sam, her supervisor, has the Approvals menu")
    road.click(entries[0])
    shown(road, "Timesheets waiting for your approval")
    driver.get(road.base + "/zq.exe?nextpage=timeoff/approvals")
    shown(road, "Time off waiting for your approval")
    road.check(driver.page_source.count("Owner, Olga") == 2, "Sam sees Olga's two requests")
    hours = sorted(td.text for td in driver.find_elements(By.CSS_SELECTOR, "tbody td:nth-child(5)"))
    road.check(hours == ["12.00", "8.00"], "the requests' hours at their scale: %s" % hours)
    scaled_numbers(road, "the waiting list")
    road.audit("the waiting list")
    for box in driver.find_elements(By.CSS_SELECTOR, "td input[type=checkbox]"):
        road.click(box)
    road.click(driver.find_element(By.XPATH, "//button[text()='Approve the ticked ones']"))
    shown(road, "Time off waiting for your approval")
    road.check(not errors(road), "the requests are approved %s" % errors(road))
    road.check("Owner, Olga" not in driver.page_source, "the requests wait no more")
    road.check(value(company, request % "COUNT(*)") == 2 and
               value(company, request % "MIN(ApprovalStatus)") == 2,
               "%s: both requests are approved" % product)
    sign_out(road)

    # Olga sees it approved.
    sign_in(road, "olga")
    driver.get(road.base + "/zq.exe?nextpage=timeoff/list")
    shown(road, "Time off")
    road.check("Approved" in driver.page_source, "Olga sees her request approved")
    scaled_numbers(road, "the time-off list with its balances")
    road.audit("the list with the approved request")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
