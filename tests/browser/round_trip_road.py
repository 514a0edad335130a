#!/usr/bin/python3
"""A browser opens every administration page that shows a stored record and saves it without a
change, on a company database of each product: SQLite, and PostgreSQL when the test cluster is
named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER); on a new company after first-run setup, or, when
the installer actions' host is given, on the sample company it loads (as sample_road does).

The administrator goes as a person does: from the start page to the administration menu, from
the menu to each list, from each list to the records it links to, and from those to the records
their pages link to (a few of each kind). On each page reached, each of its own Save buttons is
pressed in turn, the page opened afresh before each, with no field touched; a form that holds a
required field empty (a form for a new record) is left alone. Before and after each press every table is read with the product's own
client: no row of any table may differ, and the page shows no error.

usage: round_trip_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                          <folder of the PostgreSQL scripts> [<zqsetup-run>]
"""
import os
import sys
import urllib.parse

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, changed_by_pages, click, errors, rows,  # noqa: E402
                           shown, unchanged)
from foreign_site_road import on_each_product  # noqa: E402
from sample_road import PASSWORD, load_sample  # noqa: E402

# How many records of one kind the road opens from a list.
RECORDS = 3
# Menu entries that show no stored record to save: they add records from an empty form, run a
# file import, read diagnostics or statistics, or lead to another program.
NOT_RECORDS = {"admin/userquickadd", "admin/import", "admin/heapdiagnostics",
               "admin/usagestatistics", "admin/quickbooks", "admin/integrations"}
# What a save of a record's page is known to do besides keeping every row, by the page and the
# login name of the user whose record it shows: the built-in administrator, stored without
# timesheet settings and the columns a new user gets, has them stored by the first save (the
# company's defaults, as user_page_round_trip expects); the built-in root's record is listed and
# offered with its Save, which the server refuses to another administrator. Any other table
# changed, or any other error shown, fails the road.
KNOWN_CHANGES = {("admin/user", "admin"): {"userinfo", "timesheetuserconfig"}}
KNOWN_REFUSALS = {("admin/user", "root"): "Permission denied."}


def page_of(road, url):
    """The template an address of this server names, and its query; None for another address
    or one that runs a module (a link that changes data)."""
    if not url.startswith(road.base):
        return None, None
    query = urllib.parse.parse_qs(urllib.parse.urlsplit(url).query)
    if "module" in query:
        return None, None
    return query.get("nextpage", [""])[0].lower(), query


def links(road):
    return [urllib.parse.urldefrag(h)[0] for h in road.driver.execute_script(
        "return Array.from(document.querySelectorAll('main a[href], a[href]'))"
        ".map(a => a.href);")]


def save_buttons(road):
    """The indexes, among the page's buttons, of its Save buttons ("Save", "Save the path"; not
    "Save and add") whose forms hold every required field filled."""
    return road.driver.execute_script(
        "return Array.from(document.querySelectorAll('button')).map((b, i) => [b, i])"
        ".filter(([b]) => /^Save( the [a-z]+)?$/.test(b.textContent.trim()) && b.form &&"
        " !Array.from(b.form.querySelectorAll('[required]')).some(e => !e.value))"
        ".map(([b, i]) => i);")


def heading(road):
    return road.driver.find_element(By.TAG_NAME, "h1").text


def round_trip(road, company, product, entry, url, pressed, logins):
    """Each Save button of the page at url pressed in turn on the page opened afresh."""
    road.driver.get(url)
    title = heading(road)
    count = len(save_buttons(road))
    if not count and url != entry:
        print("%s: no Save to press on %s (%s)" % (product, title, url[len(road.base):]))
    for number in range(count):
        what = "%s: %s (%s), Save %d of %d" % (product, title, url[len(road.base):],
                                              number + 1, count)
        before = company.contents()
        road.driver.get(url)
        shown(road, title)
        buttons = save_buttons(road)
        if number >= len(buttons):
            break
        road.click(road.driver.find_elements(By.TAG_NAME, "button")[buttons[number]])
        page, query = page_of(road, url)
        shows = (page, logins.get(query.get("id", [""])[0]))
        refused = errors(road)
        if refused and KNOWN_REFUSALS.get(shows) == refused[0]:
            print("known: %s is refused: %s" % (what, refused[0]))
            continue
        after = company.contents()
        changed = {t.lower() for t in changed_by_pages(before, after)}
        if changed and not refused and changed <= KNOWN_CHANGES.get(shows, set()):
            print("known: %s changes %s" % (what, ", ".join(sorted(changed))))
        else:
            unchanged(road, company, what, before)
        pressed.append(what)


def go(road, company, product, login, password):
    road.driver.get(road.base + "/zq.exe")
    shown(road, "Sign in")
    road.fill("userid", login)
    road.fill("userpass", password)
    click(road, "form.card button")
    shown(road, "Start page")
    road.click(road.driver.find_element(By.LINK_TEXT, "Administration"))
    shown(road, "Administration")
    menu = []
    for url in links(road):
        page, _ = page_of(road, url)
        if page and page.startswith("admin/") and page != "admin/menu" and \
                page not in NOT_RECORDS and url not in menu:
            menu.append(url)
    pressed = []
    opened = set()
    # The login names of the users, by the id a user's page is opened with.
    logins = {str(i): n for i, n in rows(company, "SELECT UserId, LoginName FROM Login")}
    kinds = {}

    def records_linked(opened):
        """The pages of records the page shown links to, a few of each kind over the walk."""
        found = []
        for url in links(road):
            page, query = page_of(road, url)
            # A record's page may belong to another part (approval paths are the timesheets',
            # the expenses' and the time off's).
            if not page or page in NOT_RECORDS or url in opened or url in found:
                continue
            if not any(k.lower().endswith("id") for k in query):
                continue
            # A page opened by a record's id and the same page opened by its parent's (a new
            # task of a project) are kinds of their own.
            kind = (page, tuple(sorted(k.lower() for k in query if k.lower().endswith("id"))))
            if kinds.get(kind, 0) >= RECORDS:
                continue
            kinds[kind] = kinds.get(kind, 0) + 1
            found.append(url)
        return found

    for entry in menu:
        # The list, the records it links to, and the records their pages link to (a project's
        # tasks and rates, a user's histories).
        waiting = [(entry, 0)]
        while waiting:
            url, depth = waiting.pop(0)
            if url in opened:
                continue
            opened.add(url)
            road.driver.get(url)
            if depth < 2:
                waiting += [(linked, depth + 1) for linked in records_linked(opened)]
            saves = len(pressed)
            round_trip(road, company, product, entry, url, pressed, logins)
            if depth == 0 and len(pressed) == saves and not any(d for _, d in waiting):
                print("%s: %s holds no record to save" % (product, url[len(road.base):]))
    print("%s: %d saves on %d pages:" % (product, len(pressed), len(opened)))
    for what in pressed:
        print("  " + what)
    road.check(len(pressed) >= 10, "%s: the road pressed Save on the pages" % product)


def run(program, source, sqlite_scripts, postgresql_scripts, setup=None):
    if setup is None:
        def fresh(road, company, product):
            road.first_sign_in(ADMIN_PASSWORD)
            click(road, "form.signout button")
            shown(road, "Sign in")
            go(road, company, product, "admin", ADMIN_PASSWORD)
        return on_each_product(program, source, sqlite_scripts, postgresql_scripts, fresh)
    return on_each_product(program, source, sqlite_scripts, postgresql_scripts,
                           lambda road, company, product: go(road, company, product, "dana",
                                                             PASSWORD),
                           prepare=lambda company: load_sample(setup, company))


if __name__ == "__main__":
    if len(sys.argv) not in (5, 6):
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
