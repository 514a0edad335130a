#!/usr/bin/python3
"""A browser sets up a project through the project and task pages only, on a company database
of each product: SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT,
ZQ_PG_USER). After first-run setup the administrator adds three users on the user page, then a
project with a leader and estimates, gives it a billing option, a team of the three and two
levels of tasks. Each new-record form starts at its defaults, never at a template reference.
The project's form and each task's form saved without a change leave every table as it was;
the second member's Remove button takes that member off, and a task's Delete button deletes
it. The stored rows are read after each step. axe-core runs on the pages visited.

usage: project_pages_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                             <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_task, add_user, changed_by_pages, choose, click,  # noqa: E402
                           click_button, errors, no_reference_in_fields, shown, type_into,
                           type_over, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

MEMBERS = (("Olga", "Owner", "olga"), ("Pia", "Second", "pia"), ("Rolf", "Third", "rolf"))


def open_project(road, project):
    road.driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % project)
    shown(road, "Project")


def open_task(road, task):
    road.driver.get(road.base + "/zq.exe?nextpage=admin/task&id=%d" % task)
    shown(road, "Task")


def set_up(road, company, product):
    road.first_sign_in(ADMIN_PASSWORD)
    for first, last, login in MEMBERS:
        add_user(road, first, last, login)

    # A new project: its form starts empty, at the base currency and open.
    road.driver.get(road.base + "/zq.exe?nextpage=admin/projects")
    shown(road, "Projects")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a project"))
    shown(road, "Project")
    no_reference_in_fields(road, "the new project form")
    road.audit("the new project form")
    type_into(road, "pname", "Apollo")
    type_into(road, "pcode", "AP")
    choose(road, "pleader", "Olga Owner")
    type_over(road, "phours", "120")
    type_over(road, "pcost", "1500")
    click(road, "form.card button")
    shown(road, "Projects")
    road.check(not errors(road), "the project is added: %s" % errors(road))
    project = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Apollo' AND ParentId IS NULL")
    road.check(value(company, "SELECT COUNT(*) FROM Project WHERE Id = %d AND ProjectLeaderId = %d"
                              % (project, user_id(company, "olga"))) == 1,
               "%s: Olga leads the project" % product)
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE ProjectId = %d AND ParentId IS NULL "
                              "AND EstimatedHours = 120 AND EstimatedCost = 1500 AND TaskCode = 'AP'"
                              % project) == 1, "%s: the estimates are stored" % product)

    # The stored project takes its billing option and its team.
    open_project(road, project)
    road.audit("the stored project")
    choose(road, "pbillable", "Billable")
    click(road, "form.card button")
    shown(road, "Projects")
    road.check(value(company, "SELECT Billable FROM Task WHERE ProjectId = %d AND ParentId IS NULL"
                              % project) == 1, "%s: the project is billable" % product)
    open_project(road, project)
    for first, last, login in MEMBERS:
        choose(road, "tuser", "%s %s" % (first, last))
        road.click(road.driver.find_element(By.XPATH, "//select[@id='tuser']/following::button[1]"))
        shown(road, "Project")
        road.check(not errors(road), "%s joins the team: %s" % (login, errors(road)))
    road.check(value(company, "SELECT COUNT(*) FROM UserProjectAssignments WHERE ProjectId = %d"
                              % project) == 3, "%s: the team holds three" % product)
    road.audit("the project with its team")

    # Two levels of tasks; the new task form starts empty as well.
    open_project(road, project)
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a task"))
    shown(road, "Task")
    no_reference_in_fields(road, "the new task form")
    design = add_task(road, company, project, "Design")
    sketch = add_task(road, company, project, "Sketch", parent="Apollo / Design")
    road.check(value(company, "SELECT ParentId FROM Task WHERE Id = %d" % sketch) == design,
               "%s: Sketch is under Design" % product)
    open_task(road, sketch)
    road.audit("the stored task")
    type_over(road, "taskhours", "8")
    choose(road, "taskbillable", "Not billable")
    click_button(road, "Save")
    shown(road, "Task")
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE Id = %d AND EstimatedHours = 8 AND "
                              "Billable = 0" % sketch) == 1, "%s: Sketch is changed" % product)
    return project, design, sketch


def go(road, company, product):
    project, design, sketch = set_up(road, company, product)

    # Saved without a change, the project and each task leave every table as it was.
    before = company.contents()
    open_project(road, project)
    click(road, "form.card button")
    shown(road, "Projects")
    changed = changed_by_pages(before, company.contents())
    road.check(not errors(road) and not changed,
               "%s: the project saved unchanged changes nothing (%s)" % (product, ", ".join(changed)))
    for name, task in (("Design", design), ("Sketch", sketch)):
        open_task(road, task)
        click_button(road, "Save")
        shown(road, "Task")
        changed = changed_by_pages(before, company.contents())
        road.check(not errors(road) and not changed,
                   "%s: %s saved unchanged changes nothing (%s)" % (product, name, ", ".join(changed)))

    # Each member's button names that member; the second takes Pia off, and only her.
    open_project(road, project)
    buttons = road.driver.find_elements(By.XPATH, "//button[text()='Remove from the team']")
    road.check([b.get_attribute("aria-label") for b in buttons] ==
               ["Remove from the team %s %s" % (first, last) for first, last, _ in MEMBERS],
               "%s: each Remove button names its member" % product)
    road.click(buttons[1])
    shown(road, "Project")
    members = value(company, "SELECT COUNT(*) FROM UserProjectAssignments WHERE ProjectId = %d AND "
                             "UserId IN (%d, %d)" % (project, user_id(company, "olga"),
                                                     user_id(company, "rolf")))
    road.check(members == 2 and value(company, "SELECT COUNT(*) FROM UserProjectAssignments WHERE "
                                               "ProjectId = %d" % project) == 2,
               "%s: Pia left the team, the others stay" % product)

    # A task is deleted from its own page.
    open_task(road, sketch)
    click_button(road, "Delete this task")
    shown(road, "Project")
    road.check(value(company, "SELECT COUNT(*) FROM Task WHERE Id = %d" % sketch) == 0 and
               value(company, "SELECT COUNT(*) FROM Task WHERE Id = %d" % design) == 1,
               "%s: Sketch is deleted, Design stays" % product)


def run(program, source, sqlite_scripts, postgresql_scripts):
    return on_each_product(program, source, sqlite_scripts, postgresql_scripts, go)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
