#!/usr/bin/python3
"""A browser follows a project's hours from the estimate to the project page, on a company
database of each product: SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST,
ZQ_PG_PORT, ZQ_PG_USER). The administrator sets up a project with its estimated hours and cost
and two tasks with theirs; an employee enters hours on both tasks in the timesheet page, saves
and submits the week; the project page then shows the planned and actual hours and the planned
cost, worked out here by hand, beside each task's estimate and hours, with a chart of planned
against actual hours; the task page shows the task's own. axe-core runs on every page visited.

usage: project_view_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                            <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_project, add_task, add_user, errors,  # noqa: E402
                           figures, rows, set_task_estimates, shown, sign_in, sign_in_admin,
                           sign_out, type_into, type_over, value)
from foreign_site_road import on_each_product  # noqa: E402

# The week's hours by task and day (1 is Monday), with their start and end times.
HOURS = {"Design": {1: ("8", "08:00", "16:00"), 2: ("7.5", "09:00", "16:30")},
         "Build": {3: ("6", "09:00", "15:00")}}


def choose_task(road, element_id, name):
    """The timesheet line's task: the option naming the task."""
    select = Select(road.driver.find_element(By.ID, element_id))
    for option in select.options:
        if option.text == name or option.text.endswith(" / " + name):
            select.select_by_visible_text(option.text)
            return
    road.check(False, "the timesheet offers %s: %s" % (name, [o.text for o in select.options]))


def go(road, company, product):
    driver = road.driver
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Olga", "Owner", "olga")
    add_project(road, "Apollo", "100")
    apollo = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Apollo' AND "
                            "ParentId IS NULL")
    # The project's estimated cost, typed over the one its page shows.
    driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % apollo)
    shown(road, "Project")
    type_over(road, "pcost", "1000")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Projects")
    road.check(not errors(road), "the project's cost is saved: %s" % errors(road))
    design = add_task(road, company, "Apollo", "Design")
    build = add_task(road, company, "Apollo", "Build")
    set_task_estimates(road, design, "30", "300")
    set_task_estimates(road, build, "20", "200")
    sign_out(road)

    # Olga enters the week: Design on Monday and Tuesday, Build on Wednesday.
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    # One new line is offered; a second is asked for before anything is typed.
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[name=addline]"))
    shown(road, "Timesheet")
    for line, (task, days) in zip((31, 32), HOURS.items()):
        choose_task(road, "tstask%d" % line, task)
        for day, entry in days.items():
            for field, text in zip(("Duration", "StartTime", "EndTime"), entry):
                element = driver.find_element(
                    By.NAME, "module:Timesheet1.Row%d.Cell%d.%s" % (line, day, field))
                # A value already there is selected and typed over, as a person does.
                element.send_keys(Keys.CONTROL, "a")
                element.send_keys(text)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is saved: %s" % errors(road))
    type_into(road, "comments", "Apollo week")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[value=Submit]"))
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is submitted: %s" % errors(road))
    sign_out(road)

    # By hand: Design 8 + 7.5 = 15.5 hours, Build 6, the project 21.5; planned 100 + 30 + 20
    # = 150 hours and $1000 + $300 + $200 = $1500.
    road.check(rows(company, "SELECT Name, ActualHours, ActualHours_RU FROM Task WHERE "
                             "ProjectId = %d ORDER BY Id" % apollo) ==
               [("Apollo", 0, 21.5), ("Design", 15.5, 15.5), ("Build", 6, 6)],
               "%s: the tasks hold the week's hours" % product)
    sign_in_admin(road)
    driver.get(road.base + "/zq.exe?nextpage=admin/projects")
    shown(road, "Projects")
    road.click(driver.find_element(By.LINK_TEXT, "Apollo"))
    shown(road, "Project")
    shown_figures = figures(road)
    expected = {"figplannedhours": "100.00", "figplannedhoursall": "150.00",
                "figactualhours": "0.00", "figactualhoursall": "21.50",
                "figplannedcost": "$ 1000.00", "figplannedcostall": "$ 1500.00"}
    road.check(all(shown_figures.get(k) == v for k, v in expected.items()),
               "%s: the project page shows the hours and cost: %s" % (product, shown_figures))
    tasks = [[cell.text for cell in row.find_elements(By.TAG_NAME, "td")]
             for row in driver.find_elements(By.CSS_SELECTOR, "#tasks ~ table tbody tr")]
    road.check(tasks == [["Apollo / Design", "30.00", "15.50"], ["Apollo / Build", "20.00", "6.00"]],
               "each task's hours beside its estimate: %s" % tasks)
    chart = driver.find_element(By.CSS_SELECTOR, "#figures ~ p img")
    road.check(chart.get_attribute("alt") == "Planned hours 150.00, Actual hours 21.50",
               "the chart says what it shows: %s" % chart.get_attribute("alt"))
    loaded = driver.execute_script("return arguments[0].complete && arguments[0].naturalWidth",
                                   chart)
    road.check(loaded == 320, "the chart is drawn: %s" % loaded)
    road.audit("the project page with its hours and cost")
    road.click(driver.find_element(By.LINK_TEXT, "Apollo / Design"))
    shown(road, "Task")
    shown_figures = figures(road)
    road.check(shown_figures.get("figplannedhours") == "30.00" and
               shown_figures.get("figactualhours") == "15.50" and
               shown_figures.get("figplannedcost") == "$ 300.00",
               "%s: the task page shows the task's hours and cost: %s" % (product, shown_figures))
    road.audit("the task page with its hours and cost")
    sign_out(road)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
