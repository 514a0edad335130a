#!/usr/bin/python3
"""A browser follows a manager's dashboard on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER).

The administrator picks the utilization chart for his dashboard on his own dashboard page and
asks for a refresh of the chart's figures; the database monitor of the server refreshes them on
its next pass. His main page shows the chart as a GIF image. An employee enters billable hours
on a week of this month and submits it, her supervisor approves it, and after the next refresh
the chart is another GIF and the company's hours of the month hold the new ones. The database
is only read, to wait for the refresh and to check the stored figures. axe-core runs on every
page visited.

usage: dashboard_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                         <folder of the PostgreSQL scripts>
"""
import base64
import io
import os
import sys
import time

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (add_project, add_project_rate, add_task, answer,  # noqa: E402
                           choose, click, click_button, enter_day, errors, set_up_supervised,
                           shown, sign_in, sign_in_admin, sign_out, this_week, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

# The dashboard object of the utilization chart, as the new company seeds it.
UTILIZATION = 1
UTILIZATION_NAME = "Productivity Hours (Chart)"
# The monitor wakes every 60 seconds; a refresh asked for waits for its next wake-up.
REFRESH_LIMIT = 240

# The chart's image, fetched by the page itself with the session's cookie: its bytes in base64.
FETCH_IMAGE = """
const done = arguments[arguments.length - 1];
fetch(arguments[0], {credentials: 'same-origin'})
    .then(r => r.arrayBuffer())
    .then(b => {
        let s = '';
        new Uint8Array(b).forEach(c => { s += String.fromCharCode(c); });
        done(btoa(s));
    })
    .catch(e => done('failed: ' + e));
"""

def pick_utilization_chart(road):
    """The administrator ticks the utilization chart on his own dashboard page and saves."""
    driver = road.driver
    driver.get(road.base + "/zq.exe?nextpage=admin/userdashboard")
    shown(road, "My dashboard")
    box = driver.find_element(By.ID, "dobject%d" % UTILIZATION)
    if not box.is_selected():
        road.click(box)
    road.audit("the user's dashboard page")
    click(road, "form.card button[type=submit]")
    shown(road, "My dashboard")
    road.check(not errors(road), "the dashboard is saved: %s" % errors(road))


def refresh(road, company, product):
    """The administrator asks for the chart's refresh; waits until the monitor has done it."""
    before = value(company, "SELECT LastTimeExecuted FROM DashboardObject WHERE Id = %d"
                   % UTILIZATION)
    road.driver.get(road.base + "/zq.exe?nextpage=main")
    click(road, "section[aria-labelledby=dobject%d] form button[type=submit]" % UTILIZATION)
    shown(road, "Start page")
    road.check(not errors(road), "%s: the refresh is asked for: %s" % (product, errors(road)))
    end = time.monotonic() + REFRESH_LIMIT
    while time.monotonic() < end:
        status, last = (value(company, "SELECT %s FROM DashboardObject WHERE Id = %d"
                              % (column, UTILIZATION)) for column in ("Status", "LastTimeExecuted"))
        if status == "Successful" and last is not None and str(last) != str(before):
            return True
        time.sleep(0.5)
    road.check(False, "%s: the monitor refreshes the chart's figures" % product)
    return False


def chart(road, product):
    """The utilization chart of the main page: its image's bytes, checked to be a GIF that
    decodes."""
    driver = road.driver
    driver.get(road.base + "/zq.exe?nextpage=main")
    shown(road, "Start page")
    images = driver.find_elements(By.CSS_SELECTOR, "section.dashboard img[alt='%s']"
                                  % UTILIZATION_NAME)
    road.check(len(images) == 1, "%s: the main page shows the utilization chart" % product)
    if not images:
        return b""
    road.audit("the main page with the dashboard")
    fetched = driver.execute_async_script(FETCH_IMAGE, images[0].get_attribute("src"))
    road.check(not fetched.startswith("failed"), "%s: the chart is fetched: %s"
               % (product, fetched[:80]))
    data = base64.b64decode(fetched) if not fetched.startswith("failed") else b""
    road.check(data[:6] in (b"GIF89a", b"GIF87a"), "%s: the chart is a GIF: %r"
               % (product, data[:16]))
    try:
        from PIL import Image
    except ImportError:
        road.check(len(data) > 13, "%s: the GIF has a screen descriptor" % product)
        return data
    try:
        with Image.open(io.BytesIO(data)) as image:
            image.load()
            road.check(image.format == "GIF" and image.width > 0 and image.height > 0,
                       "%s: the chart decodes: %s %s" % (product, image.format, image.size))
    except Exception as error:  # PIL names the fault in many exception types
        road.check(False, "%s: the chart decodes: %s" % (product, error))
    return data


def enter_billable_week(road, company):
    """Olga bills 8 hours on Monday and 7.5 on Tuesday of this week to Apollo / Design and
    submits the week; Sam approves it."""
    driver = road.driver
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    choose(road, "tstask31", "Apollo / Design")
    enter_day(road, 31, 1, "8", "08:00", "16:00", "Drawings")
    enter_day(road, 31, 2, "7.5", "09:00", "16:30", "Review")
    click_button(road, "Save")
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is saved: %s" % errors(road))
    choose(road, "tsbill11", "Billable")
    click_button(road, "Save")
    shown(road, "Timesheet")
    road.check(not errors(road), "the billing is saved: %s" % errors(road))
    click(road, "form.card button[value=Submit]")
    shown(road, "Timesheet")
    road.check(not errors(road), "the week is submitted: %s" % errors(road))
    sign_out(road)
    answer(road, "sam", "Approve", "", "timesheets")
    olga = user_id(company, "olga")
    return value(company, "SELECT COUNT(*) FROM ReportPeriod WHERE UserId = %d AND "
                          "ApprovalStatus = 2" % olga)


def company_hours(company, day):
    """The company's accrued hours of the day's month in the utilization figures."""
    year, month = int(day[:4]), int(day[5:7])
    hours = value(company, "SELECT AccruedHours FROM DO_Utilization WHERE Department = "
                           "'company' AND UtilizationYear = %d AND UtilizationMonth = %d"
                  % (year, month))
    return None if hours is None else float(hours)


def go(road, company, product):
    set_up_supervised(road, company, "timesheet")
    sign_in_admin(road)
    add_project(road, "Apollo", "100")
    apollo = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Apollo' AND "
                            "ParentId IS NULL")
    add_project_rate(road, apollo, str(int(this_week(0)[:4]) - 1) + "-01-01", "100")
    add_task(road, company, apollo, "Design")
    pick_utilization_chart(road)
    refresh(road, company, product)
    first = chart(road, product)
    # Monday and Tuesday may lie in different months: each month holds its own hours.
    monday, tuesday = this_week(0), this_week(1)
    before = {day: company_hours(company, day) or 0.0 for day in (monday, tuesday)}
    sign_out(road)

    road.check(enter_billable_week(road, company) == 1, "%s: Olga's week is approved" % product)

    sign_in_admin(road)
    refresh(road, company, product)
    second = chart(road, product)
    road.check(first and second and first != second,
               "%s: the chart changes after the approved week and the refresh" % product)
    after = {day: company_hours(company, day) or 0.0 for day in (monday, tuesday)}
    added = {monday: 8.0, tuesday: 7.5} if monday[:7] != tuesday[:7] else {monday: 15.5}
    for day, hours in added.items():
        road.check(abs(after[day] - before[day] - hours) < 1e-6,
                   "%s: the company's hours of %s grow by %s: %s -> %s"
                   % (product, day[:7], hours, before[day], after[day]))
    sign_out(road)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
