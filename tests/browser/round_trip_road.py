#!/usr/bin/python3
"""A browser opens every administration page that shows a stored record and saves it without a
change, on a company database of each product: SQLite, and PostgreSQL when the test cluster is
named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER); on a new company after first-run setup, or, when
the installer actions' host is given, on the sample company it loads (as sample_road does).

First the administrator enters, through the pages and typing as a person does, one record of
each kind a company's lists may hold none of: a department with a manual timesheet period, a
client with a billing rate, a payment method, a tax code, a holiday calendar of two dates, an
overtime rule, a validation rule with a condition, a system timesheet period, an activity, a
drop-down information field of users, a user group set with a member, a dashboard group with a
sub group, and a project with a task and a sub-task.

Then the administrator goes as a person does: from the start page to the administration menu,
from the menu to each list, from each list to the records it links to, and from those to the
records their pages link to (a few of each kind, and every record entered). On each page
reached, each of its own Save buttons is pressed in turn, the page opened afresh before each,
with no field touched; a form that holds a required field empty (a form for a new record) is
left alone, and so is a form a link showed already changed (a condition added or taken away).
Before and after each press every table is read with the product's own client: no row of any
table may differ, and the page shows no error. Every record entered must be reached from its
list and saved.

usage: round_trip_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                          <folder of the PostgreSQL scripts> [<zqsetup-run>]
"""
import os
import sys
import urllib.parse

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_dashboard_group,  # noqa: E402
                           add_dashboard_sub_group, add_group_member, add_project, add_task, add_user_group_set,
                           add_weekly_overtime_rule, changed_by_pages, choose, click, errors,
                           open_admin, rows, shown, type_into, type_over, unchanged, value)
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
# Query keys that name the record a page shows, besides those ending in "id".
RECORD_KEYS = {"set", "group", "infofield"}
# Query keys of links that show a record's form already changed (a validation rule with a
# condition added or one taken away): saving it is the change asked for.
FORM_EDITS = {"addcondition", "remove"}


def record_key(page, query):
    """What names the record a page shows: the page and its query but for the page's name."""
    return (page, tuple(sorted((k.lower(), v[0]) for k, v in query.items()
                               if k.lower() != "nextpage")))


def names_record(query):
    return any(k.lower().endswith("id") or k.lower() in RECORD_KEYS for k in query)


def add_record(road, menu, list_heading, add, heading, typed, choices=()):
    """A record from its list's Add link: the fields (by id) typed into, the lists chosen."""
    open_admin(road, menu, list_heading)
    road.click(road.driver.find_element(By.LINK_TEXT, add))
    shown(road, heading)
    for element_id, text in typed:
        type_into(road, element_id, text)
    for element_id, text in choices:
        choose(road, element_id, text)
    click(road, "form.card button")
    shown(road, list_heading)
    road.check(not errors(road), "%s is added: %s" % (typed[0][1], errors(road)))


def add_validation_rule(road, company, name):
    """A validation rule with one condition, added from its list and its own page."""
    add_record(road, "Timesheet validation rules", "Timesheet validation rules",
               "Add a validation rule", "Timesheet validation rule",
               (("vrname", name), ("vrdescription", "No day above ten hours")))
    rule = value(company, "SELECT Id FROM ValidationRule WHERE Name = '%s'" % name)
    road.driver.get(road.base + "/zq.exe?nextpage=admin/validationrule&id=%d&addcondition=1"
                    % rule)
    shown(road, "Timesheet validation rule")
    type_over(road, "vrvalue0", "10")
    click(road, "form.card button")
    shown(road, "Timesheet validation rules")
    road.check(not errors(road) and value(
        company, "SELECT COUNT(*) FROM ValidationRuleSettings WHERE ValidationRuleId = %d" % rule),
        "the condition of %s is stored: %s" % (name, errors(road)))
    return rule


def add_user_field(road, company, label, options):
    """A drop-down information field of users (the kind the page shows first); gives its
    number."""
    open_admin(road, "Information fields", "Information fields")
    type_into(road, "ifname", label)
    choose(road, "iftype", "Drop-down list")
    for number, option in enumerate(options):
        type_into(road, "ifopt%d" % number, option)
    road.click(road.driver.find_element(By.ID, "ifname").find_element(
        By.XPATH, "ancestor::form//button[@type='submit']"))
    shown(road, "Information fields")
    road.check(not errors(road), "the field %s is defined: %s" % (label, errors(road)))
    return int(value(company, "SELECT SUBSTR(Name, 10) FROM SystemPreferences WHERE Name LIKE "
                              "'User.info%%' AND PreferenceValue = '%s'" % label))


def enter_records(road, company, product, login):
    """One record of each kind whose list may hold none, entered through the pages as a person
    types, some optional fields filled and some left empty; gives the addresses of the records'
    pages (as record_key gives them), each of which the walk must reach and save."""
    entered = {}

    def record(page, **key):
        entered[(page, tuple(sorted((k.lower(), str(v)) for k, v in key.items())))] = \
            "%s %s" % (page, key)

    add_record(road, "Departments", "Departments", "Add a department", "Department",
               (("dname", "Round trip works"), ("dcode", "RTW"),
                ("dcomments", "Kept as typed")))
    department = value(company, "SELECT Id FROM Unit WHERE Name = 'Round trip works'")
    record("admin/department", id=department)
    add_record(road, "Clients", "Clients", "Add a client", "Client",
               (("cname", "Round trip client"), ("crate", "120")))
    record("admin/client", id=value(company, "SELECT Id FROM Unit WHERE Name = "
                                             "'Round trip client'"))
    add_record(road, "Payment methods", "Payment methods", "Add a payment method",
               "Payment method", (("pmname", "Round trip card"),))
    record("admin/paymentmethod", id=value(company, "SELECT Id FROM PaymentMethod WHERE "
                                                    "Name = 'Round trip card'"))
    add_record(road, "Tax codes", "Tax codes", "Add a tax code", "Tax code",
               (("tcname", "Round trip tax"), ("tcformula", "$net*0.2")))
    record("admin/taxcode", id=value(company, "SELECT Id FROM TaxCode WHERE "
                                              "Name = 'Round trip tax'"))
    open_admin(road, "Holiday calendars", "Holiday calendars")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a holiday calendar"))
    shown(road, "Holiday calendar")
    type_into(road, "hcname", "Round trip days")
    type_into(road, "hdate01", "2026-12-25")
    type_into(road, "hdate02", "2026-12-26")
    road.driver.find_element(By.NAME, "CalendarDetail02.Description").send_keys("Boxing day")
    click(road, "form.card button")
    shown(road, "Holiday calendars")
    road.check(not errors(road), "the holiday calendar is added: %s" % errors(road))
    record("admin/holiday", id=value(company, "SELECT Id FROM Calendar WHERE "
                                              "Name = 'Round trip days'"))
    record("admin/overtimerule", id=add_weekly_overtime_rule(road, company, "Round trip week",
                                                             "40", "1.5"))
    record("admin/validationrule", id=add_validation_rule(road, company, "Round trip days"))
    # A period definition of the system, and a manual one (its offset the last day of its
    # first period) of the department from the department's page; each list saves its rows.
    open_admin(road, "Timesheet periods", "Timesheet periods")
    type_into(road, "rdate", "2027-01-04")
    choose(road, "rkind", "BiWeekly")
    type_into(road, "roffset", "1")
    click(road, "form.card button")
    shown(road, "Timesheet periods")
    road.check(not errors(road), "the timesheet period is added: %s" % errors(road))
    road.audit("the timesheet periods with a stored definition")
    record("admin/reportperiods")
    road.driver.get(road.base + "/zq.exe?nextpage=admin/department&id=%d" % department)
    shown(road, "Department")
    road.click(road.driver.find_element(By.LINK_TEXT,
                                                "Timesheet periods of a department or client"))
    shown(road, "Timesheet periods of a department or client")
    type_into(road, "rdate", "2027-02-01")
    choose(road, "rkind", "Manual")
    type_into(road, "roffset", "2027-02-14")
    click(road, "form.card button")
    shown(road, "Timesheet periods of a department or client")
    road.check(not errors(road) and value(
        company, "SELECT ReportPeriodOffset FROM UnitRPType WHERE UnitId = %d" % department) == 14,
        "the department's manual period is stored with 14 days: %s" % errors(road))
    road.audit("a department's timesheet periods with a manual definition")
    record("admin/unitreportperiods", id=department)
    add_record(road, "Activities", "Activities", "Add an activity", "Activity",
               (("acname", "Round trip activity"), ("accode", "RTA")))
    record("admin/activity", id=value(company, "SELECT Id FROM Activities WHERE "
                                               "Name = 'Round trip activity'"))
    field = add_user_field(road, company, "Round trip badge", ("Blue", "Green"))
    record("admin/infofields", infoentity="User", infofield=field)
    group_set = add_user_group_set(road, company, "Round trip offices", "North")
    add_group_member(road, company, group_set, "North", login)
    record("admin/usergroup", set=group_set)
    group = add_dashboard_group(road, company, "Round trip regions", "RTR")
    add_dashboard_sub_group(road, company, group, "Round trip east", "RTE")
    record("admin/dashboardgroup", group=group)
    add_project(road, "Round trip project", "100")
    project = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Round trip project' "
                             "AND ParentId IS NULL")
    record("admin/project", id=project)
    record("admin/task", id=add_task(road, company, project, "Round trip phase"))
    record("admin/task", id=add_task(road, company, project, "Round trip step",
                                     parent="Round trip project / Round trip phase"))
    return entered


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
    "Save and add") and of the Change buttons of a history's lines, whose forms hold every
    required field filled."""
    return road.driver.execute_script(
        "return Array.from(document.querySelectorAll('button')).map((b, i) => [b, i])"
        ".filter(([b]) => /^(Save( the [a-z]+)?|Change)$/.test(b.textContent.trim()) && b.form &&"
        " !Array.from(b.form.querySelectorAll('[required]')).some(e => !e.value))"
        ".map(([b, i]) => i);")


def heading(road):
    return road.driver.find_element(By.TAG_NAME, "h1").text


def round_trip(road, company, product, entry, url, pressed, logins, saved):
    """Each Save button of the page at url pressed in turn on the page opened afresh; the
    record of a page whose Save was pressed is added to saved."""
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
        saved.add(record_key(page, query))


def go(road, company, product, login, password):
    road.driver.get(road.base + "/zq.exe")
    shown(road, "Sign in")
    road.fill("userid", login)
    road.fill("userpass", password)
    click(road, "form.card button")
    shown(road, "Start page")
    entered = enter_records(road, company, product, login)
    road.click(road.driver.find_element(By.LINK_TEXT, "Administration"))
    shown(road, "Administration")
    menu = []
    for url in links(road):
        page, _ = page_of(road, url)
        if page and page.startswith("admin/") and page != "admin/menu" and \
                page not in NOT_RECORDS and url not in menu:
            menu.append(url)
    pressed = []
    saved = set()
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
            if not names_record(query) or any(k.lower() in FORM_EDITS for k in query):
                continue
            # A page opened by a record's id and the same page opened by its parent's (a new
            # task of a project) are kinds of their own. The records entered for the road are
            # opened whatever the count.
            kind = (page, tuple(sorted(k.lower() for k in query
                                       if k.lower().endswith("id") or k.lower() in RECORD_KEYS)))
            if kinds.get(kind, 0) >= RECORDS and record_key(page, query) not in entered:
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
            round_trip(road, company, product, entry, url, pressed, logins, saved)
            if depth == 0 and len(pressed) == saves and not any(d for _, d in waiting):
                print("%s: %s holds no record to save" % (product, url[len(road.base):]))
    print("%s: %d saves on %d pages:" % (product, len(pressed), len(opened)))
    for what in pressed:
        print("  " + what)
    road.check(len(pressed) >= 10, "%s: the road pressed Save on the pages" % product)
    # Each record entered is reached from its list and saved: a page that lists it without a
    # link, or shows it without its Save, fails here.
    missed = [what for key, what in entered.items() if key not in saved]
    road.check(not missed, "%s: every record entered is saved from its page: not %s"
               % (product, missed))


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
