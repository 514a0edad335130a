#!/usr/bin/python3
"""A browser goes the first road of a new company: first-run setup, sign-in, the main page and
sign-out, on a server that this script starts, and checks what each page shows. axe-core runs
on every page visited: no serious or critical accessibility violation may be found.

usage: sign_in_road.py <zqserver> <source folder> <folder of the SQLite scripts>

Needs Debian's chromium, chromium-driver and python3-selenium (run with /usr/bin/python3), and
axe-core in the user's cache folder, where the test script puts it (tools/axe_core.py).
"""
import contextlib
import io
import json
import os
import shutil
import sqlite3
import sys
import tempfile
import urllib.request

from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service
from selenium.common.exceptions import TimeoutException, WebDriverException
from selenium.webdriver.common.by import By
from selenium.webdriver.support import expected_conditions
from selenium.webdriver.support.ui import WebDriverWait

# The test script's fetch of axe-core (tools/axe_core.py) says where it put it.
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import axe_core  # noqa: E402

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_server import free_port, start_serving, stop_server, write_ini  # noqa: E402

def make_server_folder(folder, program, source, scripts, port):
    shutil.copy(program, os.path.join(folder, "zqserver"))
    company = os.path.join(folder, "company.db")
    with sqlite3.connect(company) as db:
        for name in ("CreateTables.sql", "CreateViews.sql", "InitialRows.sql"):
            with open(os.path.join(scripts, name), encoding="utf-8") as f:
                db.executescript(f.read())
    listing = os.path.join(folder, "list.db")
    with sqlite3.connect(listing) as db:
        with open(os.path.join(scripts, "CreateListTables.sql"), encoding="utf-8") as f:
            db.executescript(f.read())
        db.execute("INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) "
                   "VALUES ('127.0.0.1', 'SQLite3', ?, 0)", ("DRIVER=SQLite3;Database=" + company,))
    write_ini(folder, source, listing, port)


def stored(company, sql):
    """The first value of the query's first row, read from the company file."""
    with sqlite3.connect(company) as db:
        return db.execute(sql).fetchone()[0]


# Chromium's headless shell: the same engine without the browser's own user interface, which
# in the full browser's headless mode costs about as much processor time as the pages do.
HEADLESS_SHELL = "/usr/lib/chromium/chromium-headless-shell"


def start_chromium():
    """Headless Chromium driven through chromedriver."""
    options = webdriver.ChromeOptions()
    options.binary_location = (HEADLESS_SHELL if os.path.exists(HEADLESS_SHELL)
                               else "/usr/bin/chromium")
    for argument in ("--headless=new", "--no-sandbox", "--disable-dev-shm-usage",
                     "--window-size=1280,900"):
        options.add_argument(argument)
    driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
    driver.set_script_timeout(60)
    return driver


def stop(driver, server, folder):
    """Ends the browser and the server, and removes the server's folder."""
    if driver is not None:
        driver.quit()
    if server is not None:
        stop_server(server)
    shutil.rmtree(folder, ignore_errors=True)


@contextlib.contextmanager
def started_road(program, source, scripts, prepare=None):
    """A server on a new company of its own and a browser in front of it, ended and removed on
    leaving. prepare(company_file) adds a road's own rows before the server starts. Gives the
    Road and the company file."""
    # Read first: without it the road fails at once, before a server or browser starts.
    axe = axe_core.script()
    folder = tempfile.mkdtemp(prefix="zq-browser.")
    port = free_port()
    server = None
    driver = None
    try:
        make_server_folder(folder, program, source, scripts, port)
        company = os.path.join(folder, "company.db")
        if prepare is not None:
            prepare(company)
        server, port = start_serving(folder, port)
        driver = start_chromium()
        yield Road(driver, "http://127.0.0.1:%d" % port, axe), company
    finally:
        stop(driver, server, folder)


class Road:
    def __init__(self, driver, base, axe):
        self.driver = driver
        self.base = base
        self.axe = axe
        # While a page is replaced, the browser may answer a look at the old one with any
        # error (a stale node, a node that left the document): the wait looks again. It looks
        # often: a page comes in a few milliseconds, and each road waits for thousands of them.
        self.wait = WebDriverWait(driver, 20, poll_frequency=0.02,
                                  ignored_exceptions=(WebDriverException,))
        self.failures = []

    def check(self, condition, what):
        if not condition:
            self.failures.append(what)
            print("FAILED:", what)

    def heading(self, text):
        self.wait.until(expected_conditions.text_to_be_present_in_element((By.TAG_NAME, "h1"),
                                                                          text))

    def click(self, element):
        """Clicks the element; for a link or a button that sends its form, waits until the page
        has been replaced, so that a heading the next page shares with this one is not taken
        for the answer. A form the browser holds back (a field it finds invalid) stays."""
        tag = element.tag_name.lower()
        sends = tag == "a" or (tag == "button" and
                               (element.get_attribute("type") or "submit").lower() == "submit")
        if sends:
            # A mark on the window: a new page comes with a window without it.
            self.driver.execute_script("window.zqPageBeforeClick = true;")
        element.click()
        if sends:
            try:
                self.wait.until(lambda d: d.execute_script(
                    "return window.zqPageBeforeClick === undefined;"))
            except TimeoutException:
                print("note: no new page came within the wait after a click on <%s>" % tag)

    def audit(self, page):
        # A page's markup does not depend on the database product behind it, and the SQLite
        # half of each road audits the same pages: the PostgreSQL half spares the browser's
        # busiest work.
        if os.environ.get("ZQ_BROWSER_PRODUCT") == "PostgreSQL":
            return
        self.driver.execute_script(self.axe)
        result = self.driver.execute_async_script(
            "const done = arguments[arguments.length - 1];"
            "axe.run(document).then(r => done(JSON.stringify(r.violations)))"
            ".catch(e => done(JSON.stringify([{id: 'axe-error', impact: 'critical',"
            " help: String(e), nodes: []}])));")
        bad = [v for v in json.loads(result) if v.get("impact") in ("serious", "critical")]
        for v in bad:
            print("axe on %s: %s (%s) %s" % (page, v["id"], v["impact"], v.get("help")))
        self.check(not bad, "no serious or critical accessibility violation on " + page)

    def fill(self, element_id, text):
        field = self.driver.find_element(By.ID, element_id)
        field.clear()
        field.send_keys(text)

    def first_sign_in(self, password):
        """On a new company: sets the administrator's first password, signs in with it and
        waits for the start page."""
        self.driver.get(self.base + "/zq.exe")
        self.heading("Sign in")
        self.click(self.driver.find_element(By.PARTIAL_LINK_TEXT, "first password"))
        self.heading("First-run setup")
        self.fill("AdminPassword", password)
        self.click(self.driver.find_element(By.CSS_SELECTOR, "form.card button"))
        self.heading("Sign in")
        self.fill("userpass", password)
        self.click(self.driver.find_element(By.CSS_SELECTOR, "form.card button"))
        self.heading("Start page")


def run(program, source, scripts):
    with started_road(program, source, scripts) as (road, company):
        driver = road.driver
        base = road.base
        with urllib.request.urlopen(base + "/site.css") as answer:
            style = answer.read().decode("utf-8")
        road.check(":root" in style, "the style sheet is served as /site.css")
        # The browser's tab icon is there, an icon an image reader opens.
        with urllib.request.urlopen(base + "/favicon.ico") as answer:
            kind = answer.headers.get("Content-Type")
            icon = Image.open(io.BytesIO(answer.read()))
        road.check(kind == "image/x-icon" and icon.format == "ICO" and icon.size[0] >= 16,
                   "the icon is served as /favicon.ico: %s %s" % (kind, icon.size))

        # A visitor gets the sign-in page, which leads to the first-run setup.
        driver.get(base + "/zq.exe")
        road.heading("Sign in")
        road.audit("the sign-in page")
        road.click(driver.find_element(By.PARTIAL_LINK_TEXT, "first password"))
        road.heading("First-run setup")
        road.audit("the first-run setup page")
        road.fill("AdminPassword", "Browser-Secret-1")
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))

        # Back on the sign-in page, with the note and the administrator's name filled in.
        road.heading("Sign in")
        page = driver.page_source
        road.check("Use your 'admin' account password to log in." in page,
                   "the sign-in page tells to use the admin account")
        road.check("Browser-Secret-1" not in page, "the password is not echoed")
        road.check(driver.find_element(By.ID, "userid").get_attribute("value") == "admin",
                   "the login name is offered")
        road.audit("the sign-in page after the setup")

        # A wrong password is refused on the same page.
        road.fill("userpass", "browser-secret-1")
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("Sign in")
        road.check("Make sure your user name is correct" in driver.page_source,
                   "a wrong password is refused")
        road.audit("the refused sign-in page")

        # The right one leads to the main page with the administrator's menus.
        road.fill("userid", "admin")
        road.fill("userpass", "Browser-Secret-1")
        road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
        road.heading("Start page")
        tiles = [t.text for t in driver.find_elements(By.CSS_SELECTOR, ".tiles li")]
        road.check("Timesheets" in tiles and "Administration" in tiles,
                   "the main page shows the administrator's menus: %s" % tiles)
        road.check("admin" in driver.find_element(By.CLASS_NAME, "greeting").text,
                   "the main page greets the user")
        road.check(all(not c.get("name", "").endswith("0C") or c.get("value") == ""
                       for c in driver.get_cookies()), "no cookie holds the password")
        road.audit("the main page")

        # Signing out leads back to the sign-in page; the main page needs a new sign-in.
        road.click(driver.find_element(By.CSS_SELECTOR, "form.signout button"))
        road.heading("Sign in")
        road.audit("the sign-in page after signing out")
        driver.get(base + "/zq.exe?nextpage=main")
        road.heading("Sign in")
        road.check(not driver.find_elements(By.CSS_SELECTOR, "form.signout"),
                   "after signing out the session is gone")
        return 1 if road.failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 4:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
