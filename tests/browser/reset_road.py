#!/usr/bin/python3
"""A browser goes the forgotten-password road, on a company database of each product: SQLite,
and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After
first-run setup the administrator adds a user with an e-mail address on the user page, and the
user sets a password of her own at her first sign-in. She asks for a reset link on the sign-in
page, the link is read from the notification the server queued (the test mail drop), she sets a
new password on the link's page, and signs in with it; the link does not work a second time.
axe-core runs on every page visited: no serious or critical accessibility violation may be
found.

usage: reset_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                     <folder of the PostgreSQL scripts>
"""
import os
import re
import shutil
import sys
import tempfile

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_user, sign_in, sign_out, type_into,  # noqa: E402
                           user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

CHOSEN = "Reset-Road-7"


def set_up(road, company, product):
    """Olga, an employee with an e-mail address and a password of her own."""
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Olga", "Owner", "olga", email="olga@example.com")
    olga = user_id(company, "olga")
    road.check(value(company, "SELECT Email FROM UserInfo WHERE Id = %d" % olga)
               == "olga@example.com", "%s: the e-mail address is stored" % product)
    sign_out(road)
    sign_in(road, "olga")
    sign_out(road)
    return olga


def dropped_link(drop, before):
    """The reset link of the one notification dropped since the files before, or None."""
    links = []
    for name in sorted(set(os.listdir(drop)) - before):
        with open(os.path.join(drop, name), encoding="utf-8") as f:
            found = re.search(r"^text\.\$LINK=(\S+)$", f.read(), re.MULTILINE)
        if found:
            links.append(found.group(1))
    return links[0] if len(links) == 1 else None


def go(road, company, product, drop):
    driver = road.driver
    olga = set_up(road, company, product)

    # The sign-in page offers the forgotten-password form.
    driver.get(road.base + "/zq.exe")
    road.heading("Sign in")
    road.audit("the sign-in page with the forgotten-password form")
    before = set(os.listdir(drop))
    type_into(road, "resetuserid", "olga")
    road.click(driver.find_element(By.CSS_SELECTOR, "section form button"))
    road.heading("Sign in")
    road.check("a link to reset the password has been sent" in driver.page_source,
               "the request is answered")
    road.audit("the sign-in page after a reset request")

    # The mailed link leads to the page that sets the new password.
    link = dropped_link(drop, before)
    road.check(link is not None and "nextpage=resetpassword&token=" in link,
               "a reset link was queued: %s" % link)
    if link is None:
        return
    page = road.base + "/zq.exe" + link[link.index("?"):]
    driver.get(page)
    road.heading("Choose a new password")
    road.audit("the reset page")
    type_into(road, "pnew", CHOSEN)
    type_into(road, "pretype", CHOSEN)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Sign in")
    road.check("Your password has been reset successfully." in driver.page_source,
               "the reset is confirmed")
    road.check(driver.find_element(By.ID, "userid").get_attribute("value") == "olga",
               "the login name is offered")
    road.audit("the sign-in page after the reset")

    # The new password signs in.
    type_into(road, "userpass", CHOSEN)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Start page")
    road.check("olga" in driver.find_element(By.CLASS_NAME, "greeting").text,
               "olga is signed in")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.signout button"))
    road.heading("Sign in")

    # The link served once.
    driver.get(page)
    road.heading("Choose a new password")
    type_into(road, "pnew", "Again-Road-8")
    type_into(road, "pretype", "Again-Road-8")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Sign in")
    road.check("The link is not valid any more." in driver.page_source,
               "the used link is refused")
    road.audit("the sign-in page after a used link")
    stored = value(company, "SELECT Password FROM Login WHERE UserId = %d" % olga)
    road.check(stored.startswith("$a1$"),
               "%s: the new password is stored in the salted form" % product)


def run(program, source, sqlite_scripts, postgresql_scripts):
    drop = tempfile.mkdtemp(prefix="zq-maildrop.")
    # The servers started below write every queued notification there.
    os.environ["ZQ_TEST_MAILDROP"] = drop
    try:
        return on_each_product(program, source, sqlite_scripts, postgresql_scripts,
                               lambda road, company, product: go(road, company, product, drop))
    finally:
        del os.environ["ZQ_TEST_MAILDROP"]
        shutil.rmtree(drop, ignore_errors=True)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
