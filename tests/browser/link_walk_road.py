#!/usr/bin/python3
"""A browser follows every link a person can reach from the start page, as the administrator,
an employee and her supervisor, on a company database of each product: SQLite, and PostgreSQL
when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). The company is set up
through the pages only: an employee whose timesheets her supervisor approves, and who names
him her substitute, so that he lands on the page where he chooses whom to act for.

The walk goes breadth first over the links (a[href]) to this server, each page once per role
and at most a few of its variants (other query values), leaving out the links that change
data or end the session. Every page it reaches must show no "not found", no raw #...#
reference in its text or its field values, no engine message, and no error in the browser's
console; axe-core runs on the first variant of each page, for the first role that reaches it.

usage: link_walk_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                         <folder of the PostgreSQL scripts>
"""
import collections
import os
import re
import sys
import urllib.parse

from selenium.common.exceptions import WebDriverException
from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (choose, click, first_password, own_password,  # noqa: E402
                           set_up_supervised, shown, sign_in, sign_in_admin, sign_out, type_into,
                           user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

# How many addresses of one page (the same page with other query values) the walk opens.
VARIANTS = 3
# A raw template reference: "#Table.Field#", "#name#", "#fn:...#".
RAW = re.compile(r"#[A-Za-z_][A-Za-z0-9_.:]*#")
# What only an engine, database or driver says; a person never should read it.
ENGINE = ("Error: V", "Exception", "VBL", "SQLSTATE", "sqlite3", "syntax error",
          "Record does not exist")
# Modules a link may run: those that only read.
READING_MODULES = {"help"}


def page_key(road, url):
    """The page an address shows: the template it names, or the static file's path; None for
    an address the walk leaves alone."""
    if not url.startswith(road.base):
        return None
    parts = urllib.parse.urlsplit(url)
    query = urllib.parse.parse_qs(parts.query)
    modules = [m.lower() for m in query.get("module", [])]
    if any(m not in READING_MODULES for m in modules):
        return None
    if modules:
        return "module=" + modules[0]
    if parts.path.endswith("/zq.exe") or parts.path in ("", "/"):
        return "page=" + query.get("nextpage", ["main"])[0].lower()
    return parts.path


def console_errors(road):
    try:
        return [e["message"] for e in road.driver.get_log("browser") if e["level"] == "SEVERE"]
    except WebDriverException:
        return []


def look_at(road, role, product, url):
    """Checks the page now shown; gives the links it offers."""
    driver = road.driver
    where = "%s: %s at %s" % (product, role, url[len(road.base):])
    text = driver.find_element(By.TAG_NAME, "body").text
    title = driver.title
    road.check("not found" not in (text + " " + title).lower() and "404" not in title,
               "%s is found" % where)
    raw = RAW.findall(text)
    road.check(not raw, "%s shows no raw reference: %s" % (where, raw[:5]))
    values = driver.execute_script(
        "return Array.from(document.querySelectorAll('input, textarea, option'))"
        ".map(e => e.value || '');")
    raw = [v for v in values if RAW.search(v)]
    road.check(not raw, "%s holds no raw reference in its fields: %s" % (where, raw[:5]))
    engine = [m for m in ENGINE if m in text]
    road.check(not engine, "%s shows no engine message: %s" % (where, engine))
    errors = console_errors(road)
    road.check(not errors, "%s leaves no console error: %s" % (where, errors))
    links = driver.execute_script(
        "return Array.from(document.querySelectorAll('a[href]')).map(a => a.href);")
    return [urllib.parse.urldefrag(link)[0] for link in links]


def walk(road, role, product, audited):
    """Breadth first from the start page; gives the pages seen. audited holds the pages axe-core
    has already checked on this product: the same page for another role differs only in the
    menus, which every page shares."""
    start = road.base + "/zq.exe?nextpage=main"
    queue = collections.deque([start])
    opened = set()
    variants = collections.Counter()
    console_errors(road)  # what the sign-in left
    while queue:
        url = queue.popleft()
        key = page_key(road, url)
        if key is None or url in opened or variants[key] >= VARIANTS:
            continue
        opened.add(url)
        variants[key] += 1
        road.driver.get(url)
        links = look_at(road, role, product, url)
        if key not in audited:
            audited.add(key)
            road.audit("%s: %s's %s" % (product, role, key))
        for link in links:
            if link not in opened:
                queue.append(link)
    print("%s: %s opened %d addresses of %d pages: %s"
          % (product, role, len(opened), len(variants), " ".join(sorted(variants))))
    # Back where the sign-out form is.
    road.driver.get(start)
    shown(road, "Start page")
    return set(variants)


def set_up(road, company, product):
    """The administrator sets up Olga, supervised by Sam; Olga names Sam her substitute for
    timesheets, from today on, and sends her week to him."""
    set_up_supervised(road, company, "timesheet")
    sign_in(road, "olga")
    road.click(road.driver.find_element(By.LINK_TEXT, "My substitutes"))
    shown(road, "My substitutes")
    choose(road, "substitute", "Sam Supervisor")
    road.click(road.driver.find_element(By.ID, "tsaccess"))
    click(road, "form.card button")
    shown(road, "My substitutes")
    road.check(value(company, "SELECT COUNT(*) FROM SubstituteUsers WHERE UserId = %d AND "
                              "SubstituteUserId = %d AND TimesheetAccess = 1"
                     % (user_id(company, "olga"), user_id(company, "sam"))) == 1,
               "%s: Sam is Olga's substitute" % product)
    # Her week waits for Sam, so that his walk reaches the approval pages.
    road.click(road.driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    click(road, "p.current a")
    shown(road, "Timesheet")
    click(road, "form.card button[value=Submit]")
    shown(road, "Timesheet")
    road.check(value(company, "SELECT COUNT(*) FROM ReportPeriod WHERE UserId = %d AND "
                              "ApprovalStatus = 1" % user_id(company, "olga")) == 1,
               "%s: Olga's week waits for approval" % product)
    sign_out(road)


def sign_in_substitute(road, product):
    """Sam signs in and lands on the page that offers to act for Olga; going on as himself the
    first time, he must first replace the password the administrator gave him. Signed in
    again, he lands there again and goes on as himself."""
    for password in (first_password("sam"), own_password("sam")):
        road.driver.get(road.base + "/zq.exe")
        shown(road, "Sign in")
        road.fill("userid", "sam")
        road.fill("userpass", password)
        if password == own_password("sam"):
            road.click(road.driver.find_element(By.ID, "SavePass"))  # remember the login name
        click(road, "form.card button")
        shown(road, "Act for someone")
        buttons = [b.text for b in road.driver.find_elements(By.CSS_SELECTOR, "form.card button")]
        road.check(buttons == ["Act for Olga Owner"],
                   "%s: Sam is offered to act for Olga: %s" % (product, buttons))
        if password == first_password("sam"):
            road.audit("%s: the substitute's landing page" % product)
        road.click(road.driver.find_element(By.LINK_TEXT, "Go on as yourself"))
        if password == first_password("sam"):
            shown(road, "Change password")
            type_into(road, "pcurrent", password)
            type_into(road, "pnew", own_password("sam"))
            type_into(road, "pretype", own_password("sam"))
            click(road, "form.card button")
            shown(road, "Start page")
            sign_out(road)
    shown(road, "Start page")


def go(road, company, product):
    set_up(road, company, product)
    sign_in_admin(road)
    audited = set()
    seen = walk(road, "the administrator", product, audited)
    road.check({"page=admin/menu", "page=timesheets/list", "module=help"} <= seen,
               "%s: the administrator's walk reaches administration, timesheets and help"
               % product)
    sign_out(road)
    sign_in(road, "olga")
    seen = walk(road, "the employee", product, audited)
    road.check({"page=timesheets/list", "page=timeoff/list", "/html/help/index.html"} <= seen,
               "%s: the employee's walk reaches her timesheets, time off and the help" % product)
    road.check(not any(k.startswith("page=admin/") and k != "page=admin/menu" for k in seen),
               "%s: the employee reaches no administration page: %s" % (product, sorted(seen)))
    sign_out(road)
    sign_in_substitute(road, product)
    seen = walk(road, "the supervisor", product, audited)
    road.check("page=timesheets/approvals" in seen,
               "%s: the supervisor's walk reaches the week that waits for him" % product)
    sign_out(road)
    # The sign-in page offers the remembered name, and no first-run setup once it is done.
    field = road.driver.find_element(By.ID, "userid")
    road.check(field.get_attribute("value") == "sam",
               "%s: the sign-in page offers the remembered login name" % product)
    road.check(road.driver.find_element(By.ID, "SavePass").is_selected(),
               "%s: remembering stays ticked" % product)
    road.check(not road.driver.find_elements(By.PARTIAL_LINK_TEXT, "first password"),
               "%s: first-run setup is no longer offered" % product)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
