#!/usr/bin/python3
"""A page on another site tries the signed-in administrator's browser: while the administrator
is signed in (through the real forms), pages served by a second local web server on another
port (another origin, the same site, so the browser sends the session cookie along) submit
forms to the server at once and offer links to it: root's password, administration rights for
the Employee role, the sign-in page switched off, a substitute, a payment method. Every one is
refused with the page that asks to send the form again, and the company database holds what it
held before; the administrator is still signed in. On a company database of each product: SQLite,
and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). axe-core
runs on the server's pages visited.

usage: foreign_site_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                            <folder of the PostgreSQL scripts>
"""
import contextlib
import functools
import html
import http.server
import os
import shutil
import sys
import tempfile
import threading
import time
import urllib.parse

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import changed_by_pages  # noqa: E402
from company_server import PostgresCompany, SqliteCompany, running_server  # noqa: E402
from sign_in_road import Road, start_chromium  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools"))
import axe_core  # noqa: E402

PASSWORD = "Foreign-Road-1"
REFUSAL = ("Nothing was changed: the form had expired or was not sent from this site. "
           "Please open the page again and send the form once more.")

# What the other site's pages send, each as a form that submits itself and as a link.
ATTACKS = {
    "root's password": [("module", "updatepassword"), ("function", "edit"),
                        ("UserLogin.Id", "1"), ("$*UserLogin.Password", "Evil-pass-1"),
                        ("$*RetypePassword", "Evil-pass-1")],
    "administration rights for employees": [
        ("module", "updaterole"), ("function", "edit"), ("Role_Id", "2"),
        ("*Role.Name", "Employee"), ("Role.Description", "x"), ("Role.Disabled", "0"),
        ("Action_1004", "on"), ("Action_1006", "on"), ("Action_1008", "on")],
    "the sign-in page switched off": [("module", "sysconfig"),
                                      ("System.Preference.LoginPageEnabled", "0")],
    "a substitute": [("module", "changeproxy"), ("function", "add"),
                     ("*SubstituteUsers.SubstituteUserId", "3"),
                     ("SubstituteUsers.FullAccess", "1")],
    "a payment method": [("module", "updatepaymentmethod"), ("function", "add"),
                         ("*PaymentMethod.Name", "Evil")],
    "signing out": [("module", "logout")],
}

def other_site_pages(folder, target):
    """Writes the other site's pages: for each attack a form that submits itself when the page
    has loaded, and a page with a link that runs it."""
    pages = {}
    for number, (what, fields) in enumerate(ATTACKS.items()):
        inputs = "".join('<input type="hidden" name="%s" value="%s">' %
                         (html.escape(name), html.escape(value)) for name, value in fields)
        head = ("<!DOCTYPE html><html lang=\"en\"><head><title>Win a prize</title>"
                "<link rel=\"icon\" href=\"data:,\"></head>")
        form = (head + "<body onload=\"document.forms[0].submit()\"><form method=\"post\" "
                "action=\"%s\">%s</form></body></html>" % (target, inputs))
        query = urllib.parse.urlencode(fields)
        link = (head + "<body><a id=\"prize\" href=\"%s?%s\">Claim the prize</a></body></html>" %
                (target, html.escape(query)))
        for kind, text in (("form", form), ("link", link)):
            name = "%s%d.html" % (kind, number)
            with open(os.path.join(folder, name), "w", encoding="utf-8") as f:
                f.write(text)
            pages[(what, kind)] = name
    return pages


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


@contextlib.contextmanager
def other_site(folder):
    """A plain web server on loopback, on a port of its own: another origin."""
    handler = functools.partial(QuietHandler, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    thread = threading.Thread(target=server.serve_forever, daemon=True)
    thread.start()
    try:
        yield "http://127.0.0.1:%d" % server.server_address[1]
    finally:
        server.shutdown()
        server.server_close()


@contextlib.contextmanager
def product_road(program, source, list_tables, make_company):
    """The server on a new company made by make_company(folder), listed in a SQLite company list
    made by the script list_tables, and a browser in front of it. Gives the Road and the
    company."""
    axe = axe_core.script()
    driver = None
    with running_server(program, source, list_tables, make_company) as (base, company):
        try:
            driver = start_chromium()
            yield Road(driver, base, axe), company
        finally:
            if driver is not None:
                driver.quit()


def wait_for_product_page(road, what):
    """Waits until the browser shows a page of the server after the other site's page."""
    end = time.monotonic() + 20
    while time.monotonic() < end:
        try:
            if road.driver.current_url.startswith(road.base) and \
                    road.driver.find_elements(By.TAG_NAME, "h1"):
                return True
        except WebDriverException:
            pass  # the page is being replaced: look again
        time.sleep(0.1)
    road.check(False, "the browser reached the server for " + what)
    return False


def try_the_other_site(road, company, product):
    # The page steps read companies of this file's kinds: imported here, not at the top.
    from company_pages import add_user, user_id
    road.first_sign_in(PASSWORD)
    # The substitute of the attack is another user, Olga, added on the user page.
    add_user(road, "Olga", "Owner", "olga")
    road.check(user_id(company, "olga") == 3, "%s: Olga is the attack's user 3" % product)
    before = company.contents()
    folder = tempfile.mkdtemp(prefix="zq-other-site.")
    try:
        with other_site(folder) as site:
            pages = other_site_pages(folder, road.base + "/zq.exe")
            for (what, kind), name in pages.items():
                road.driver.get(site + "/" + name)
                if kind == "link":
                    road.click(road.driver.find_element(By.ID, "prize"))
                if not wait_for_product_page(road, what):
                    continue
                road.check(REFUSAL in road.driver.page_source,
                           "%s: the %s for %s is refused" % (product, kind, what))
                if (what, kind) == ("root's password", "form"):
                    road.audit("the refusal page")
                changed = changed_by_pages(before, company.contents())
                road.check(not changed, "%s: the %s for %s changes nothing (%s)" %
                           (product, kind, what, ", ".join(changed)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    # Still signed in; the server's own sign-out form still works.
    road.driver.get(road.base + "/zq.exe?nextpage=main")
    signed_in = "Start page" in road.driver.find_element(By.TAG_NAME, "h1").text
    road.check(signed_in, "%s: the administrator is still signed in" % product)
    if signed_in:
        road.click(road.driver.find_element(By.CSS_SELECTOR, "form.signout button"))
        road.heading("Sign in")


# The exit code of a road that had nothing to run on (CTest reports it as skipped).
SKIPPED = 77


def on_each_product(program, source, sqlite_scripts, postgresql_scripts, go, prepare=None):
    """Runs go(road, company, product) on a new company of SQLite, then of PostgreSQL when the
    test cluster is named; the exit code says whether every check held. ZQ_BROWSER_PRODUCT,
    when set, names the one product to run on. prepare(company), when given, fills the new
    company before the server starts and gives it back."""
    products = [("SQLite", lambda folder: SqliteCompany(folder, sqlite_scripts))]
    if os.environ.get("ZQ_PG_PORT"):
        products.append(("PostgreSQL",
                         lambda folder: PostgresCompany(postgresql_scripts, "zq_foreign_road")))
    else:
        print("PostgreSQL skipped: no test cluster named (ZQ_PG_PORT)")
    only = os.environ.get("ZQ_BROWSER_PRODUCT")
    if only:
        products = [p for p in products if p[0] == only]
        if not products:
            return SKIPPED
    failures = []
    list_tables = os.path.join(sqlite_scripts, "CreateListTables.sql")
    for product, make_company in products:
        if prepare is not None:
            make_company = (lambda made: lambda folder: prepare(made(folder)))(make_company)
        with product_road(program, source, list_tables, make_company) as (road, company):
            go(road, company, product)
            failures += road.failures
    return 1 if failures else 0


def run(program, source, sqlite_scripts, postgresql_scripts):
    return on_each_product(program, source, sqlite_scripts, postgresql_scripts,
                           try_the_other_site)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
