"""Steps that set a new company up through its pages, as a person does, shared by the browser
roads that run on a company of each product (foreign_site_road.on_each_product). Nothing here
writes to the database; value() only reads the stored rows to check them."""
import datetime
import os
import re
import shutil
import sqlite3
import tempfile

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select


ADMIN_PASSWORD = "Company-Road-1"


def first_password(login):
    """The password the administrator gives a new user, changed at the first sign-in."""
    return login.capitalize() + "-First-1"


def own_password(login):
    return login.capitalize() + "-Own-Pass-1"


def this_week(day):
    """The date of the day (0 Monday ... 6 Sunday) of the current week, the week a person's
    timesheets open on."""
    today = datetime.date.today()
    return (today + datetime.timedelta(days=day - today.weekday())).isoformat()


def sqlite_path(company):
    """The file of a SQLite company (a company file's path, or a SqliteCompany, also when the
    road runs foreign_site_road as its main script); None for a PostgreSQL company."""
    if isinstance(company, str):
        return company
    return getattr(company, "path", None)


def value(company, sql):
    """The first value of the query's first row, read through the product's own client; the
    company is a product's company or the path of a SQLite company file."""
    path = sqlite_path(company)
    if path:
        with sqlite3.connect(path) as db:
            row = db.execute(sql).fetchone()
            return None if row is None else row[0]
    text = company.psql(company.name, sql).strip()
    return int(text) if text.lstrip("-").isdigit() else (text or None)


def _typed(text):
    if text == "":
        return None
    for kind in (int, float):
        try:
            return kind(text)
        except ValueError:
            pass
    return text


def rows(company, sql):
    """Every row of the query as a tuple, read through the product's own client; numbers come
    back as numbers on both products."""
    path = sqlite_path(company)
    if path:
        with sqlite3.connect(path) as db:
            return [tuple(row) for row in db.execute(sql).fetchall()]
    return [tuple(_typed(field) for field in line.split("\t"))
            for line in company.psql(company.name, sql).splitlines()]


def user_id(company, login):
    return value(company, "SELECT UserId FROM Login WHERE LoginName = '%s'" % login)


def errors(road):
    return [e.text for e in road.driver.find_elements(By.CSS_SELECTOR, "p.error")]


def scaled_numbers(road, what):
    """No number the page shows (its text, and the values of its boxes) has more than two
    decimals: hours and money are shown at their scale, never as stored."""
    driver = road.driver
    texts = [driver.find_element(By.TAG_NAME, "body").text]
    texts += [box.get_attribute("value") or "" for box in
              driver.find_elements(By.CSS_SELECTOR, "input[type=text], input:not([type])")]
    found = [m for text in texts for m in re.findall(r"\d\.\d{3,}|\d,\d{4,}", text)]
    road.check(not found, "%s: no value has more decimals than its kind: %s" % (what, found))


def shown(road, heading):
    """Waits for the page; on a wrong one says which page came and its errors."""
    try:
        road.heading(heading)
    except Exception:
        h1 = [e.text for e in road.driver.find_elements(By.TAG_NAME, "h1")]
        print("expected %r, shown %r with %r" % (heading, h1, errors(road)))
        raise


def click(road, css):
    road.click(road.driver.find_element(By.CSS_SELECTOR, css))


def click_button(road, text):
    road.click(road.driver.find_element(By.XPATH, "//button[text()='%s']" % text))


def type_into(road, element_id, text):
    # As a person types into an empty field.
    road.driver.find_element(By.ID, element_id).send_keys(text)


def choose(road, element_id, text):
    Select(road.driver.find_element(By.ID, element_id)).select_by_visible_text(text)


def sign_in(road, login):
    """Signs in; a user's first sign-in changes the password the administrator gave."""
    if not hasattr(road, "changed"):
        road.changed = {}
    road.driver.get(road.base + "/zq.exe")
    shown(road, "Sign in")
    road.fill("userid", login)
    first = not road.changed.get(login)
    road.fill("userpass", first_password(login) if first else own_password(login))
    click(road, "form.card button")
    if first:
        shown(road, "Change password")
        road.audit("the first password change")
        type_into(road, "pcurrent", first_password(login))
        type_into(road, "pnew", own_password(login))
        type_into(road, "pretype", own_password(login))
        click(road, "form.card button")
        road.changed[login] = True
    shown(road, "Start page")


def sign_in_admin(road):
    road.driver.get(road.base + "/zq.exe")
    shown(road, "Sign in")
    road.fill("userid", "admin")
    road.fill("userpass", ADMIN_PASSWORD)
    click(road, "form.card button")
    shown(road, "Start page")


def sign_out(road):
    click(road, "form.signout button")
    shown(road, "Sign in")


def open_admin(road, link, heading):
    """An administration page from the menu."""
    road.click(road.driver.find_element(By.LINK_TEXT, "Administration"))
    shown(road, "Administration")
    road.click(road.driver.find_element(By.LINK_TEXT, link))
    shown(road, heading)


def add_user(road, first, last, login, roles=(2,), audit=False, email=None, overtime=None):
    """The administrator adds a user holding the roles (by id; 2 is the shipped employee), with
    the e-mail address and the overtime rule (by name; it holds for all time) when given."""
    open_admin(road, "Users", "Users")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a user"))
    shown(road, "User")
    type_into(road, "ufirst", first)
    type_into(road, "ulast", last)
    type_into(road, "ulogin", login)
    type_into(road, "upass", first_password(login))
    if email:
        type_into(road, "uemail", email)
    if overtime:
        choose(road, "uovertime", overtime)
    for role in roles:
        click(road, "#role%d" % role)
    if audit:
        road.audit("the new user form")
    click_button(road, "Save")
    shown(road, "Users")
    road.check(not errors(road), "%s is added: %s" % (login, errors(road)))


def set_supervisor(road, company, login, supervisor):
    """The user's page gives the user a supervisor (shown as "Last, First")."""
    employee = user_id(company, login)
    road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % employee)
    shown(road, "User")
    road.click(road.driver.find_element(By.LINK_TEXT, "Supervisors"))
    shown(road, "Supervisors")
    choose(road, "snew", supervisor)
    road.click(road.driver.find_element(By.XPATH, "//select[@id='snew']/ancestor::form//button"))
    shown(road, "Supervisors")
    road.check(value(company, "SELECT COUNT(*) FROM UserHierarchy WHERE UserId = %d"
                     % employee) == 1, "%s has a supervisor" % login)


def add_project(road, name, hours, end=None, leader=None):
    """A project from the projects page, with its estimated hours; it takes time until the end
    date when one is given, and is led by the leader (as the list names him) when one is."""
    road.driver.get(road.base + "/zq.exe?nextpage=admin/projects")
    shown(road, "Projects")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a project"))
    shown(road, "Project")
    type_into(road, "pname", name)
    type_over(road, "phours", hours)
    if leader:
        choose(road, "pleader", leader)
    if end:
        type_over(road, "pend", end)
    click(road, "form.card button")
    shown(road, "Projects")
    road.check(not errors(road), "the project %s is added: %s" % (name, errors(road)))


PATH_KINDS = {"timesheet": ("Add a timesheet approval path", "Timesheet approval path", 0),
              "expense": ("Add an expense sheet approval path", "Expense sheet approval path", 1),
              "timeoff": ("Add a time-off request approval path",
                          "Time-off request approval path", 2)}


def add_path(road, company, kind, name, levels):
    """An approval path of the kind whose levels are the approver types named; gives its id."""
    link, title, type_number = PATH_KINDS[kind]
    open_admin(road, "Approval paths", "Approval paths")
    road.click(road.driver.find_element(By.LINK_TEXT, link))
    shown(road, title)
    type_into(road, "pathname", name)
    for level, approver_type in enumerate(levels):
        choose(road, "type%d" % level, approver_type)
    road.audit("the path form: " + title)
    click(road, "form.card button")
    shown(road, "Approval paths")
    road.check(not errors(road), "%s is added: %s" % (title, errors(road)))
    return value(company, "SELECT Id FROM ApprovalPath WHERE Name = '%s' AND Type = %d"
                 % (name, type_number))


def set_paths(road, company, login, names):
    """The user's page puts the user on the paths named by kind, e.g. {"expense": "Boss"}."""
    road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % user_id(company, login))
    shown(road, "User")
    selects = {"timesheet": "utspath", "expense": "uexppath", "timeoff": "utopath"}
    for kind, name in names.items():
        choose(road, selects[kind], name)
    click_button(road, "Save")
    shown(road, "Users")
    road.check(not errors(road), "%s's paths are saved: %s" % (login, errors(road)))


def add_role(road, company, name, description, actions):
    """A role permitting the actions (by id); gives its id."""
    open_admin(road, "Roles", "Roles")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a role"))
    shown(road, "Role")
    type_into(road, "rolename", name)
    type_into(road, "roledescription", description)
    for action in actions:
        click(road, "#action%d" % action)
    click_button(road, "Save")
    shown(road, "Roles")
    road.check(not errors(road), "the role %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM Role WHERE Name = '%s'" % name)


def add_task(road, company, project, name, parent=None):
    """A task of the project (its name, or its id), under the project or under the parent task
    (its name as the project's tasks show it, e.g. "Apollo / Phase 1"); gives its id."""
    if isinstance(project, int):
        road.driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % project)
    else:
        road.driver.get(road.base + "/zq.exe?nextpage=admin/projects")
        shown(road, "Projects")
        road.click(road.driver.find_element(By.LINK_TEXT, project))
    shown(road, "Project")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a task"))
    shown(road, "Task")
    if parent:
        choose(road, "taskparent", parent)
    type_into(road, "taskname", name)
    road.audit("the new task form")
    click_button(road, "Save")
    # The project's page follows, with the new task among its tasks.
    shown(road, "Project")
    road.check(not errors(road), "the task %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT MAX(Id) FROM Task WHERE Name = '%s'" % name)


def add_approver_type(road, company, name, user, rights):
    """An approver type of one named user (shown as "Last, First") holding the rights (the ids
    of the form's boxes, e.g. "atapprovetask"); gives its id."""
    open_admin(road, "Approver types", "Approver types")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add an approver type"))
    shown(road, "Approver type")
    type_into(road, "atname", name)
    choose(road, "atrole", "One named user")
    choose(road, "atuser", user)
    for right in rights:
        click(road, "#" + right)
    road.audit("the new approver type " + name)
    click_button(road, "Save")
    shown(road, "Approver types")
    road.check(not errors(road), "the approver type %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM ApproverType WHERE Name = '%s'" % name)


def add_weekly_overtime_rule(road, company, name, hours, rate):
    """An overtime rule of one condition: the hours of every day of a week beyond the hours
    are paid at the rate; gives its id."""
    open_admin(road, "Overtime rules", "Overtime rules")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add an overtime rule"))
    shown(road, "Overtime rule")
    type_into(road, "otname", name)
    choose(road, "ottype", "One condition (type 2)")
    choose(road, "ot19", "Week")
    click(road, "#ot20")
    type_into(road, "ot24", hours)
    type_into(road, "ot25", rate)
    road.audit("the new overtime rule " + name)
    click(road, "form.card button")
    shown(road, "Overtime rules")
    road.check(not errors(road), "the overtime rule %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM OvertimeRule WHERE Name = '%s'" % name)


def type_over(road, field, text):
    """Selects what a filled field holds (the element, or its id) and types the text over it."""
    if isinstance(field, str):
        field = road.driver.find_element(By.ID, field)
    field.send_keys(Keys.CONTROL, "a")
    field.send_keys(text)


def add_client(road, company, name, code):
    """A client from the clients page; gives its id."""
    open_admin(road, "Clients", "Clients")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a client"))
    shown(road, "Client")
    type_into(road, "cname", name)
    type_into(road, "ccode", code)
    click(road, "form.card button")
    shown(road, "Clients")
    road.check(not errors(road), "the client %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM Unit WHERE Name = '%s'" % name)


def configure(road, choices):
    """The system configuration form saved with the drop-down lists (by id) set to the texts."""
    open_admin(road, "System configuration", "System configuration")
    for element_id, text in choices.items():
        choose(road, element_id, text)
    road.audit("the system configuration")
    click(road, "form.card button")
    shown(road, "System configuration")
    road.check(not errors(road), "the configuration is saved: %s" % errors(road))


def import_file(road, table, lines):
    """The import page reads the lines into the table (its name on the page), as a file of
    16-bit Unicode text with the fields in the table's column order."""
    folder = tempfile.mkdtemp(prefix="zq-import.")
    path = os.path.join(folder, "import.txt")
    try:
        with open(path, "w", encoding="utf-16", newline="") as f:
            f.write("".join(line + "\r\n" for line in lines))
        open_admin(road, "Import a file", "Import a file")
        choose(road, "importtable", table)
        road.driver.find_element(By.ID, "importfile").send_keys(path)
        click(road, "form.card button")
        shown(road, "Import a file")
        road.check(not errors(road), "the file is imported into %s: %s" % (table, errors(road)))
    finally:
        shutil.rmtree(folder, ignore_errors=True)


def submit_form_of(road, element_id):
    """Presses the button of the form that holds the field."""
    road.click(road.driver.find_element(
        By.XPATH, "//*[@id='%s']/ancestor::form//button[@type='submit']" % element_id))


def add_dashboard_group(road, company, name, code):
    """A dashboard group from the dashboard groups page; gives its id."""
    open_admin(road, "Dashboard groups", "Dashboard groups")
    type_into(road, "gname", name)
    type_into(road, "gcode", code)
    submit_form_of(road, "gname")
    shown(road, "Dashboard groups")
    road.check(not errors(road), "the dashboard group %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM DO_Group WHERE Name = '%s'" % name)


def add_dashboard_sub_group(road, company, group, name, code):
    """A sub group of the dashboard group (by id) from the group's page; gives its id."""
    road.driver.get(road.base + "/zq.exe?nextpage=admin/dashboardgroup&group=%d" % group)
    shown(road, "Dashboard group")
    type_into(road, "sname", name)
    type_into(road, "scode", code)
    submit_form_of(road, "sname")
    shown(road, "Dashboard group")
    road.check(not errors(road), "the sub group %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM DO_Group WHERE Name = '%s' AND ParentId = %d"
                 % (name, group))


def add_user_group_set(road, company, name, group):
    """A user group set with its first group from the user groups page; gives the set's id."""
    open_admin(road, "User groups", "User groups")
    type_into(road, "gset", name)
    type_into(road, "gname", group)
    submit_form_of(road, "gset")
    shown(road, "User groups")
    road.check(not errors(road), "the user group set %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM UserGroupSet WHERE Name = '%s'" % name)


def add_group_member(road, company, group_set, group, login):
    """The user joins the group (by name) of the set (by id) on the set's page."""
    group_id = value(company, "SELECT Id FROM UserGroup WHERE UserGroupSetId = %d AND "
                              "Name = '%s'" % (group_set, group))
    road.driver.get(road.base + "/zq.exe?nextpage=admin/usergroup&set=%d" % group_set)
    shown(road, "User group set")
    Select(road.driver.find_element(By.ID, "gadd%d" % group_id)).select_by_value(
        str(user_id(company, login)))
    submit_form_of(road, "gadd%d" % group_id)
    shown(road, "User group set")
    road.check(not errors(road), "%s joins %s: %s" % (login, group, errors(road)))
    road.check(value(company, "SELECT COUNT(*) FROM UserUserGroup WHERE UserGroupId = %d AND "
                              "UserId = %d" % (group_id, user_id(company, login))) == 1,
               "%s is a member of %s" % (login, group))


def set_up_supervised(road, company, *kinds):
    """From first-run setup: Olga works, Sam supervises her, and her sheets of each kind go
    along a path of one level, her supervisor; the administrator is signed out after."""
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Olga", "Owner", "olga")
    add_user(road, "Sam", "Supervisor", "sam")
    set_supervisor(road, company, "olga", "Supervisor, Sam")
    for kind in kinds:
        add_path(road, company, kind, "Supervisor", ("Supervisor",))
    set_paths(road, company, "olga", {kind: "Supervisor" for kind in kinds})
    sign_out(road)


# The waiting list of each sheet kind: the start page's link to it and its heading.
WAITING_LISTS = {"timesheets": ("Timesheets:", "Timesheets waiting for your approval"),
                 "expenses": ("Expense sheets:", "Expense sheets waiting for your approval"),
                 "timeoff": ("Time-off requests:", "Time off waiting for your approval")}


def answer(road, login, function, comment, kind="timesheets"):
    """The approver signs in, follows the start page to the waiting list of the kind and
    answers its one sheet with the button named (Approve, Reject) and the comment; signs out."""
    if login == "admin":
        sign_in_admin(road)
    else:
        sign_in(road, login)
    link, title = WAITING_LISTS[kind]
    road.check("Waiting for your approval" in road.driver.page_source,
               "the start page tells %s what waits" % login)
    road.click(road.driver.find_element(By.PARTIAL_LINK_TEXT, link))
    shown(road, title)
    road.audit("the %s waiting for %s" % (kind, login))
    scaled_numbers(road, "the %s waiting for %s" % (kind, login))
    road.driver.find_element(By.CSS_SELECTOR, "td form input[type='text']").send_keys(comment)
    road.click(road.driver.find_element(By.XPATH, "//td/form//button[text()='%s']" % function))
    shown(road, title)
    road.check(not errors(road), "%s's %s is taken: %s" % (login, function, errors(road)))
    road.check("Nothing waits for your approval here." in road.driver.page_source,
               "nothing waits for %s after the answer" % login)
    sign_out(road)


def add_project_rate(road, project, day, rate):
    """A billing rate of the project (by id) from the day on, added on the project's page."""
    road.driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % project)
    shown(road, "Project")
    type_into(road, "rdate", day)
    type_into(road, "rrate", rate)
    road.click(road.driver.find_element(By.XPATH, "//input[@id='rrate']/following::button[1]"))
    shown(road, "Project")
    road.check(not errors(road), "the rate %s from %s is added: %s" % (rate, day, errors(road)))


TIMESHEET_CELL = "module:Timesheet1.Row%d.Cell%d.%s"


def timesheet_cell(road, row, day, name):
    """A box of the timesheet grid: the line's key (11, 12 ... stored lines, 31, 32 ... new
    ones), the day (1 is the period's first) and the box (Duration, StartTime, EndTime,
    Comments)."""
    return road.driver.find_element(By.NAME, TIMESHEET_CELL % (row, day, name))


def enter_day(road, row, day, hours, start, end, note):
    """A day of a timesheet line typed into its empty boxes."""
    for name, text in (("Duration", hours), ("StartTime", start), ("EndTime", end),
                       ("Comments", note)):
        timesheet_cell(road, row, day, name).send_keys(text)


def add_tax_code(road, company, name, formula):
    """A tax code from the tax codes page, with its default formula; gives its id."""
    open_admin(road, "Tax codes", "Tax codes")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a tax code"))
    shown(road, "Tax code")
    type_into(road, "tcname", name)
    type_into(road, "tcformula", formula)
    click_button(road, "Save")
    shown(road, "Tax codes")
    road.check(not errors(road), "the tax code %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM TaxCode WHERE Name = '%s'" % name)


def add_expense_type(road, company, name, tax_codes=(), per_unit=None):
    """An expense type from the expense types page, using the tax codes named, charged per
    unit when per_unit gives its unit and rate in the base currency; gives its id."""
    open_admin(road, "Expense types", "Expense types")
    if per_unit:
        road.click(road.driver.find_element(By.LINK_TEXT, "Add an expense type charged per unit"))
    else:
        road.click(road.driver.find_element(By.LINK_TEXT, "Add an expense type"))
    shown(road, "Expense type")
    type_into(road, "xname", name)
    if per_unit:
        type_into(road, "xunit", per_unit[0])
        type_into(road, "xrate", per_unit[1])
        road.audit("the new expense type charged per unit")
    for code in tax_codes:
        road.click(road.driver.find_element(By.XPATH, "//label[text()='%s']" % code))
    click_button(road, "Save")
    shown(road, "Expense types")
    road.check(not errors(road), "the expense type %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM ExpenseType WHERE Name = '%s'" % name)


def enter_expense_line(road, line):
    """Fills the expense line form of the page: line is a dict of the type, day, project,
    units, unit price, tax code, tax amount and description as a person picks and types them."""
    choose(road, "type", line["type"])
    type_into(road, "linedate", line["day"])
    if line.get("project"):
        choose(road, "project", line["project"])
    type_into(road, "units", line["units"])
    type_into(road, "unitprice", line["price"])
    if line.get("tax code"):
        choose(road, "taxcode1", line["tax code"])
        type_into(road, "taxamount1", line["tax"])
    if line.get("description"):
        type_into(road, "linedescription", line["description"])


def set_task_estimates(road, task, hours, cost):
    """Types the task's (its id) estimated hours and cost over those its page shows, and saves."""
    road.driver.get(road.base + "/zq.exe?nextpage=admin/task&id=%d" % task)
    shown(road, "Task")
    type_over(road, "taskhours", hours)
    type_over(road, "taskcost", cost)
    click_button(road, "Save")
    shown(road, "Task")
    road.check(not errors(road), "the task's estimates are saved: %s" % errors(road))


def figures(road):
    """The hours and cost the page shows, by the id of their cells."""
    return {cell.get_attribute("id"): cell.text
            for cell in road.driver.find_elements(By.CSS_SELECTOR, "td[id^='fig']")}


def no_reference_in_fields(road, what):
    """Every field of the page starts at a value, never at a template reference."""
    # Read in one call: a call per field costs a round trip to the browser each.
    held = [tuple(pair) for pair in road.driver.execute_script(
        "return Array.from(document.querySelectorAll('input, select, textarea'),"
        " e => [e.getAttribute('name'), e.value]);")]
    referenced = [h for h in held if "#" in (h[1] or "")]
    road.check(not referenced, "%s: no field holds a reference: %r" % (what, referenced))


HEARTBEAT_TABLES = ("serverstatus",)
# What the server's hourly work writes (its claim of the hour, the time-off accrual, the stamps
# of the notification templates of the hour and the marks of the approvals it reported): it
# runs each time an hour strikes after a company opens, on its own clock.
DAILY_WORK_TABLES = ("midnightworkstatus", "timeoff", "usertimeoff", "usertimeoffhistory",
                     "emailnotifytmplt", "tsapprovalrequest", "expapprovalrequest")


def changed_by_pages(before, after):
    """The tables whose rows differ between two looks at the company, leaving out what the
    server writes on its own clock whatever a page does: its heartbeat row, the daily work's
    rows when the hour struck between the looks, and the dashboards' figures (with SQLite's key
    counters their rows move) when the database monitor refreshed a dashboard object meanwhile."""
    ignored = HEARTBEAT_TABLES
    status = [t for t in after if t.lower() == "midnightworkstatus"]
    if status and before.get(status[0]) != after[status[0]]:
        print("note: the daily work ran during the save; its tables are not compared")
        ignored += DAILY_WORK_TABLES
    objects = [t for t in after if t.lower() == "dashboardobject"]
    refreshed = objects and before.get(objects[0]) != after[objects[0]]
    if refreshed:
        print("note: a dashboard object was refreshed during the save; its tables are not compared")
    return [t for t, held in after.items()
            if before.get(t) != held and t.lower() not in ignored and
            not (refreshed and (t.lower() in ("dashboardobject", "sqlite_sequence") or
                                t.lower().startswith("do_")))]


def unchanged(road, company, what, before):
    """After a record was saved without a change: no table holds other rows than before (the
    rows that differ are printed, and taken as they are now, so that each is told once), and
    the page showed no error."""
    after = company.contents()
    changed = changed_by_pages(before, after)
    road.check(not errors(road) and not changed, "%s saved unchanged changes nothing (%s) %s"
               % (what, ", ".join(changed), errors(road)))
    for table in changed:
        print("  %s before: %s" % (table, sorted(set(before.get(table, [])) - set(after[table]))))
        print("  %s after:  %s" % (table, sorted(set(after[table]) - set(before.get(table, [])))))
        before[table] = after[table]


def required_but_empty(road):
    """The ids of the page's required fields that hold nothing, read in one call."""
    return road.driver.execute_script(
        "return Array.from(document.querySelectorAll('input[required], select[required], "
        "textarea[required]')).filter(e => !e.value).map(e => e.id || e.name);")


def changed_tables(before, after):
    """The tables a page's save changed, leaving out what the server writes on its own clock."""
    return sorted(changed_by_pages(before, after))


def user_page_round_trip(road, company, product, user, stores_defaults=False):
    """The user's page (by id) opened, saved as shown and saved again, then with one field
    typed over: no required field is empty as shown; a user stored without timesheet settings
    (stores_defaults) has them stored by the first save, and any other user's first save, like
    every second one, changes no row; then the hours per day typed over change only those."""
    what = "%s: the user page of user %d" % (product, user)

    def open_and_save():
        road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % user)
        shown(road, "User")
        road.check(not required_but_empty(road), "%s shows every required field filled: %r"
                   % (what, required_but_empty(road)))
        no_reference_in_fields(road, what)
        click_button(road, "Save")
        shown(road, "Users")
        road.check(not errors(road), "%s is saved as shown: %s" % (what, errors(road)))

    before = company.contents()
    open_and_save()
    if stores_defaults:
        after = company.contents()
        road.check(value(company, "SELECT COUNT(*) FROM TimesheetUserConfig WHERE UserId = %d"
                                  % user) == 1, "%s: the first save stores the settings" % what)
        # The settings shown were the company's: its default paths and working day.
        road.check(rows(company, "SELECT C.TsApprPathId, C.ExpApprPathId, "
                                 "C.TimeOffReqApprPathId, C.RPTypeLevel FROM "
                                 "TimesheetUserConfig C WHERE C.UserId = %d" % user) ==
                   rows(company, "SELECT DftTSApprPathId, DftExpApprPathId, "
                                 "DftTimeOffReqApprPathId, 3 FROM SystemInformation"),
                   "%s: the stored settings are the company's defaults" % what)
        road.check(float(value(company, "SELECT HoursPerDay FROM UserInfo WHERE Id = %d" % user))
                   == float(value(company, "SELECT PreferenceValue FROM SystemPreferences "
                                           "WHERE Name = 'DefaultHoursPerDay'")),
                   "%s: the company's working day is stored" % what)
        print("note: %s: the first save stored %s" % (what, changed_tables(before, after)))
        before = after
    else:
        unchanged(road, company, what + " saved as shown", before)
    open_and_save()
    unchanged(road, company, what + " saved again", before)

    road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % user)
    shown(road, "User")
    type_over(road, "uhours", "7.5")
    click_button(road, "Save")
    shown(road, "Users")
    road.check(not errors(road), "%s: the changed hours are saved: %s" % (what, errors(road)))
    after = company.contents()
    road.check(float(value(company, "SELECT HoursPerDay FROM UserInfo WHERE Id = %d" % user))
               == 7.5, "%s: the hours typed are stored" % what)
    road.check([t.lower() for t in changed_tables(before, after)] == ["userinfo"],
               "%s: only the user's own row changes: %s" % (what, changed_tables(before, after)))


def task_page_round_trip(road, company, product, task):
    """The task's page (by id) saved as shown changes no row; its estimated hours typed over
    change the task (and its project's roll-up, in the same table) and nothing else."""
    what = "%s: the page of task %d" % (product, task)
    before = company.contents()
    road.driver.get(road.base + "/zq.exe?nextpage=admin/task&id=%d" % task)
    shown(road, "Task")
    road.check(not required_but_empty(road), "%s shows every required field filled: %r"
               % (what, required_but_empty(road)))
    no_reference_in_fields(road, what)
    click_button(road, "Save")
    shown(road, "Task")
    unchanged(road, company, what + " saved as shown", before)
    type_over(road, "taskhours", "36")
    click_button(road, "Save")
    shown(road, "Task")
    road.check(not errors(road), "%s: the changed estimate is saved: %s" % (what, errors(road)))
    after = company.contents()
    road.check(float(value(company, "SELECT EstimatedHours FROM Task WHERE Id = %d" % task))
               == 36, "%s: the estimate typed is stored" % what)
    road.check([t.lower() for t in changed_tables(before, after)] == ["task"],
               "%s: only tasks change: %s" % (what, changed_tables(before, after)))


def type_date(road, element_id, day):
    """Types a date (a date, or its yyyy-mm-dd text) into a date field as a person does:
    Chromium's field in its English (United States) form takes the month, the day and the year,
    in that order."""
    if isinstance(day, str):
        day = datetime.date.fromisoformat(day)
    road.driver.find_element(By.ID, element_id).send_keys(day.strftime("%m%d%Y"))
