#!/usr/bin/python3
"""A browser goes the forgotten-password road: a user asks for a reset link on the sign-in page,
the link is read from the notification the server queued (the test mail drop), the user sets a
new password on the link's page, and signs in with it; the link does not work a second time.
axe-core runs on every page visited: no serious or critical accessibility violation may be
found.

usage: reset_road.py <zqserver> <source folder> <folder of the SQLite scripts>
"""
import hashlib
import os
import re
import shutil
import sqlite3
import sys
import tempfile

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sign_in_road import started_road  # noqa: E402

OLD = "Secret-3"
CHOSEN = "Reset-Road-7"


def prepare(company):
    """Olga, an employee with an e-mail address and a password of her own."""
    digest = hashlib.md5(("olga" + OLD).encode("utf-8")).hexdigest().upper()
    with sqlite3.connect(company) as db:
        db.execute("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
                   "StartDate, EndDate, ExternalId, LanguageId) VALUES (3, 'Olga', 'Owner', 0, "
                   "'olga@example.com', '', '1899-12-31', '2100-01-01', '', 1)")
        db.execute("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
                   "ForcePasswordChange, DisablePasswordChange) VALUES (3, 'olga', ?, "
                   "'2100-01-01', '2100-01-01', 0, 0)", (digest,))
        db.execute("INSERT INTO UserRole (UserId, RoleId) VALUES (3, 2)")


def dropped_link(drop):
    """The reset link of the one notification in the mail drop, or None."""
    files = os.listdir(drop)
    if len(files) != 1:
        return None
    with open(os.path.join(drop, files[0]), encoding="utf-8") as f:
        found = re.search(r"^text\.\$LINK=(\S+)$", f.read(), re.MULTILINE)
    return found.group(1) if found else None


def run(program, source, scripts):
    drop = tempfile.mkdtemp(prefix="zq-maildrop.")
    # The server started below writes every queued notification there.
    os.environ["ZQ_TEST_MAILDROP"] = drop
    try:
        with started_road(program, source, scripts, prepare) as (road, company):
            driver = road.driver

            # The sign-in page offers the forgotten-password form.
            driver.get(road.base + "/zq.exe")
            road.heading("Sign in")
            road.audit("the sign-in page with the forgotten-password form")
            road.fill("resetuserid", "olga")
            driver.find_element(By.CSS_SELECTOR, "section form button").click()
            road.heading("Sign in")
            road.check("a link to reset the password has been sent" in driver.page_source,
                       "the request is answered")
            road.audit("the sign-in page after a reset request")

            # The mailed link leads to the page that sets the new password.
            link = dropped_link(drop)
            road.check(link is not None and "nextpage=resetpassword&token=" in link,
                       "a reset link was queued: %s" % link)
            if link is None:
                return 1
            page = road.base + "/zq.exe" + link[link.index("?"):]
            driver.get(page)
            road.heading("Choose a new password")
            road.audit("the reset page")
            road.fill("pnew", CHOSEN)
            road.fill("pretype", CHOSEN)
            driver.find_element(By.CSS_SELECTOR, "form.card button").click()
            road.heading("Sign in")
            road.check("Your password has been reset successfully." in driver.page_source,
                       "the reset is confirmed")
            road.check(driver.find_element(By.ID, "userid").get_attribute("value") == "olga",
                       "the login name is offered")
            road.audit("the sign-in page after the reset")

            # The new password signs in.
            road.fill("userpass", CHOSEN)
            driver.find_element(By.CSS_SELECTOR, "form.card button").click()
            road.heading("Start page")
            road.check("olga" in driver.find_element(By.CLASS_NAME, "greeting").text,
                       "olga is signed in")
            driver.find_element(By.CSS_SELECTOR, "form.signout button").click()
            road.heading("Sign in")

            # The link served once.
            driver.get(page)
            road.heading("Choose a new password")
            road.fill("pnew", "Again-Road-8")
            road.fill("pretype", "Again-Road-8")
            driver.find_element(By.CSS_SELECTOR, "form.card button").click()
            road.heading("Sign in")
            road.check("The link is not valid any more." in driver.page_source,
                       "the used link is refused")
            road.audit("the sign-in page after a used link")
            with sqlite3.connect(company) as db:
                stored = db.execute("SELECT Password FROM Login WHERE UserId = 3").fetchone()[0]
            road.check(stored.startswith("$a1$"), "the new password is stored in the salted form")
            return 1 if road.failures else 0
    finally:
        del os.environ["ZQ_TEST_MAILDROP"]
        shutil.rmtree(drop, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(run(*sys.argv[1:4]))
