#!/usr/bin/python3
"""A browser does the timesheet page's whole job, on a company database of each product:
SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER).
The administrator sets up a billable project with a billing rate, its team of one employee and
three tasks, one of them closed, and a project that bills nothing with one task left to bill
as each entry says. The employee's grid offers the open tasks by their project and
path; she enters hours with a note on each open task (the second line asked for), saves, and
opens the week again: every value is shown as she wrote it, and saving it as it stands changes
no stored row. A cell she spoils is refused by name, with everything else she typed still in
its box. The stored rows hold the notes, the billing type and the project's rate; her line on the project that bills nothing is stored
not billed. axe-core runs
on every page visited.

usage: timesheet_page_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                              <folder of the PostgreSQL scripts>
"""
import datetime
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_project, add_project_rate, add_task,  # noqa: E402
                           add_user, choose, click, click_button, enter_day, errors, rows,
                           shown, sign_in, sign_out, this_week, timesheet_cell, type_into,
                           user_id, value)
from foreign_site_road import on_each_product  # noqa: E402


def set_up(road, company, product):
    """Apollo bills at 120 an hour; Olga is its team; Design and Build take hours, Archive is
    closed. Gives the project's Id."""
    driver = road.driver
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Olga", "Owner", "olga")
    add_project(road, "Apollo", "100")
    project = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Apollo' AND "
                             "ParentId IS NULL")
    page = road.base + "/zq.exe?nextpage=admin/project&id=%d" % project
    driver.get(page)
    shown(road, "Project")
    choose(road, "pbillable", "Billable")
    click(road, "form.card button")
    shown(road, "Projects")
    add_project_rate(road, project, this_week(0)[:4] + "-01-01", "120")
    choose(road, "tuser", "Olga Owner")
    road.click(driver.find_element(By.XPATH, "//select[@id='tuser']/following::button[1]"))
    shown(road, "Project")
    road.check(not errors(road), "Olga joins the team: %s" % errors(road))
    road.audit("the billable project with its rate and team")
    for name in ("Design", "Build"):
        add_task(road, company, "Apollo", name)
    archive = add_task(road, company, "Apollo", "Archive")
    driver.get(road.base + "/zq.exe?nextpage=admin/task&id=%d" % archive)
    shown(road, "Task")
    road.click(driver.find_element(By.ID, "taskclosed"))
    click_button(road, "Save")
    shown(road, "Task")
    road.check(not errors(road), "Archive is saved: %s" % errors(road))
    road.check(value(company, "SELECT ClosedCount FROM Task WHERE Id = %d" % archive) == 1,
               "%s: Archive is closed" % product)
    # Internal bills nothing; its task is left to bill as each entry says.
    add_project(road, "Internal", "10")
    internal = value(company, "SELECT ProjectId FROM Task WHERE Name = 'Internal' AND "
                              "ParentId IS NULL")
    driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % internal)
    shown(road, "Project")
    choose(road, "pbillable", "Not billable")
    click(road, "form.card button")
    shown(road, "Projects")
    driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % internal)
    shown(road, "Project")
    choose(road, "tuser", "Olga Owner")
    road.click(driver.find_element(By.XPATH, "//select[@id='tuser']/following::button[1]"))
    shown(road, "Project")
    road.check(not errors(road), "Olga joins Internal: %s" % errors(road))
    # A new task of it is offered as its project bills; Meetings is left to each entry.
    driver.get(road.base + "/zq.exe?nextpage=admin/project&id=%d" % internal)
    shown(road, "Project")
    road.click(driver.find_element(By.LINK_TEXT, "Add a task"))
    shown(road, "Task")
    offered = Select(driver.find_element(By.ID, "taskbillable")).first_selected_option.text
    road.check(offered == "Not billable", "a new task of Internal bills nothing: %s" % offered)
    meetings = add_task(road, company, internal, "Meetings")
    driver.get(road.base + "/zq.exe?nextpage=admin/task&id=%d" % meetings)
    shown(road, "Task")
    choose(road, "taskbillable", "Billable or not, as each entry says")
    click_button(road, "Save")
    shown(road, "Task")
    road.check(not errors(road), "Meetings is saved: %s" % errors(road))
    road.check(value(company, "SELECT Billable FROM Task WHERE Id = %d" % meetings) == 2,
               "%s: Meetings bills as each entry says" % product)
    sign_out(road)
    return project


def go(road, company, product):
    driver = road.driver
    project = set_up(road, company, product)
    olga = user_id(company, "olga")

    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    period = value(company, "SELECT MAX(Id) FROM ReportPeriod WHERE UserId = %d" % olga)
    offered = [o.text for o in Select(driver.find_element(By.ID, "tstask31")).options]
    road.check("Apollo / Design" in offered and "Apollo / Build" in offered and
               "Apollo / Archive" not in offered,
               "the open tasks by project and path, the closed one not: %s" % offered)
    road.check(not [o for o in offered if o in ("Apollo", "Internal")],
               "a project's root is not offered as a task: %s" % offered)
    road.check(not driver.find_elements(By.ID, "tstask32"), "one new line")
    road.audit("the empty grid")
    # Each box of a day says what it takes, and the week with its totals fits a window 1280
    # pixels wide.
    hints = [timesheet_cell(road, 31, 1, name).get_attribute("placeholder")
             for name in ("Duration", "StartTime", "EndTime", "Comments")]
    road.check(hints == ["Hours", "Start time", "End time", "Note"],
               "the day's boxes say what they take: %s" % hints)
    road.check(driver.find_element(By.ID, "tslegend").is_displayed(), "the grid has its legend")
    size = driver.get_window_size()
    driver.set_window_size(1280, 900)
    total_right, shown_right, hidden = driver.execute_script(
        "const card = document.querySelector('form.card.sheet');"
        "return [document.querySelector('#entry thead th:last-child').getBoundingClientRect()"
        ".right, Math.min(card.getBoundingClientRect().right,"
        " document.documentElement.clientWidth), card.scrollWidth - card.clientWidth];")
    road.check(total_right <= shown_right and hidden <= 0,
               "the Total column shows at 1280 pixels: it ends at %s, the sheet at %s, %s "
               "pixels scrolled out of sight" % (total_right, shown_right, hidden))
    driver.set_window_size(size["width"], size["height"])

    # Design on Monday; a second line asked for (the first is saved with it), Build on Tuesday.
    choose(road, "tstask31", "Apollo / Design")
    enter_day(road, 31, 1, "8", "08:00", "16:00", "Drawings")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button[name=addline]"))
    shown(road, "Timesheet")
    road.check(not errors(road), "Design's day is saved: %s" % errors(road))
    choose(road, "tstask31", "Apollo / Build")
    enter_day(road, 31, 2, "4.5", "09:00", "13:30", "Walls")
    click(road, "form.card button")
    shown(road, "Timesheet")
    road.check(not errors(road), "Build's day is saved: %s" % errors(road))

    # Opened again: each value as she wrote it.
    driver.get(road.base + "/zq.exe?nextpage=timesheets/sheet&period=%d" % period)
    shown(road, "Timesheet")
    lines = [th.text.split("\n")[0]
             for th in driver.find_elements(By.CSS_SELECTOR, "#entry tbody th span")][:2]
    road.check(lines == ["Apollo / Design", "Apollo / Build"], "the two lines: %s" % lines)
    shown_values = [timesheet_cell(road, row, day, name).get_attribute("value")
                    for row, day in ((11, 1), (12, 2))
                    for name in ("Duration", "StartTime", "EndTime", "Comments")]
    road.check(shown_values == ["8.00", "08:00", "16:00", "Drawings",
                                "4.50", "09:00", "13:30", "Walls"],
               "every value comes back as written: %s" % shown_values)
    road.audit("the week opened again")

    # Saved as it stands: not a stored value of the week changes.
    def stored_week():
        return (rows(company, "SELECT E.Id, E.EntryDate, E.Duration, E.TimeIn, E.TimeOut, "
                              "E.Comments, E.RowPosition FROM TimesheetEntry E JOIN "
                              "TaskTimesheet T ON T.Id = E.TaskTimesheetId WHERE "
                              "T.ReportPeriodId = %d ORDER BY E.Id" % period),
                rows(company, "SELECT * FROM TaskTimesheet WHERE ReportPeriodId = %d ORDER BY Id"
                     % period),
                rows(company, "SELECT * FROM ReportPeriod WHERE Id = %d" % period),
                rows(company, "SELECT * FROM TSHistory WHERE ReportPeriodId = %d ORDER BY Id"
                     % period))
    before = stored_week()
    click(road, "form.card button")
    shown(road, "Timesheet")
    road.check(not errors(road), "the week saved as it stands: %s" % errors(road))
    after = stored_week()
    for name, was, now in zip(("entries", "lines", "period", "history"), before, after):
        road.check(was == now, "%s: the %s saved unchanged stay as they were: %s -> %s"
                   % (product, name, was, now))

    # A spoilt cell beside a new note: refused by name, what she typed stays.
    timesheet_cell(road, 12, 3, "Duration").send_keys("four")
    timesheet_cell(road, 11, 2, "Comments").send_keys("Checked")
    click(road, "form.card button")
    shown(road, "Timesheet")
    road.check(errors(road), "the spoilt day is refused")
    bad = timesheet_cell(road, 12, 3, "Duration")
    road.check(bad.get_attribute("aria-invalid") == "true" and
               bad.get_attribute("value") == "four", "the refused cell is marked and kept")
    said = driver.find_element(By.ID, bad.get_attribute("aria-describedby")).text
    road.check("Apollo / Build" in said, "the error names its cell: %s" % said)
    road.check(timesheet_cell(road, 11, 2, "Comments").get_attribute("value") == "Checked" and
               timesheet_cell(road, 11, 1, "Comments").get_attribute("value") == "Drawings",
               "the other values stay")
    road.audit("the refused save")

    rate = value(company, "SELECT TaskRateId FROM Project WHERE Id = %d" % project)
    stored = rows(company, "SELECT E.Comments, T.Billable, T.TaskRateId FROM TimesheetEntry E "
                           "JOIN TaskTimesheet T ON T.Id = E.TaskTimesheetId WHERE "
                           "T.ReportPeriodId = %d ORDER BY E.EntryDate" % period)
    road.check(stored == [("Drawings", 1, rate), ("Walls", 1, rate)],
               "%s: the entries hold their notes, billable at the project's rate: %s"
               % (product, stored))
    road.check(value(company, "SELECT COUNT(*) FROM TaskRateEntry WHERE TaskRateId = %d AND "
                              "HourlyRate = 120" % rate) == 1,
               "%s: the project's rate is 120 an hour" % product)

    # A line on the project that bills nothing is not billed.
    driver.get(road.base + "/zq.exe?nextpage=timesheets/sheet&period=%d" % period)
    shown(road, "Timesheet")
    choose(road, "tstask31", "Internal / Meetings")
    enter_day(road, 31, 4, "1.5", "14:00", "15:30", "Weekly meeting")
    click(road, "form.card button")
    shown(road, "Timesheet")
    road.check(not errors(road), "the meeting is saved: %s" % errors(road))
    not_billed = value(company, "SELECT NonBillableTaskRateId FROM SystemInformation")
    meeting = rows(company, "SELECT T.Billable, T.TaskRateId FROM TimesheetEntry E JOIN "
                            "TaskTimesheet T ON T.Id = E.TaskTimesheetId WHERE "
                            "E.Comments = 'Weekly meeting'")
    road.check(meeting == [(0, not_billed)],
               "%s: the line of the project that bills nothing is not billed: %s"
               % (product, meeting))
    other_weeks(road, company, product, olga)
    sign_out(road)


def other_weeks(road, company, product, olga):
    """Last week, forgotten, is opened from this one, entered and submitted; a day that is no
    date is refused on its field; next week is opened by typing one of its days."""
    driver = road.driver
    today = datetime.date.today()
    monday = today - datetime.timedelta(days=today.weekday())
    last, following = monday - datetime.timedelta(days=7), monday + datetime.timedelta(days=7)

    def period_of(start):
        return value(company, "SELECT Id FROM ReportPeriod WHERE UserId = %d AND StartDate = "
                              "'%s'" % (olga, start.isoformat()))
    road.check(period_of(last) is None and period_of(following) is None,
               "%s: only this week is stored yet" % product)
    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "p.current a"))
    shown(road, "Timesheet")
    road.click(driver.find_element(By.LINK_TEXT, "Previous period"))
    shown(road, "Timesheet")
    road.check(not errors(road), "last week opens: %s" % errors(road))
    week = period_of(last)
    road.check(week is not None, "%s: last week is made when opened" % product)
    road.audit("last week")
    choose(road, "tstask31", "Apollo / Design")
    for name, text in (("Duration", "7"), ("StartTime", "08:00"), ("Comments", "Forgotten")):
        timesheet_cell(road, 31, 1, name).send_keys(text)
    # Sent without the end time: refused, the error beside the day that lacks it.
    click_button(road, "Submit for approval")
    shown(road, "Timesheet")
    hours = timesheet_cell(road, 31, 1, "Duration")
    said = driver.find_element(By.ID, hours.get_attribute("aria-describedby") or "none").text \
        if hours.get_attribute("aria-describedby") else ""
    road.check("%s %d, %d" % (last.strftime("%B"), last.day, last.year) in said and
               "start and an end time" in said,
               "the refusal names the day without its end time: %r" % said)
    timesheet_cell(road, 31, 1, "EndTime").send_keys("15:00")
    click_button(road, "Submit for approval")
    shown(road, "Timesheet")
    road.check(not errors(road), "last week is submitted: %s" % errors(road))
    stored = rows(company, "SELECT E.EntryDate, E.Duration, E.Comments FROM TimesheetEntry E "
                           "JOIN TaskTimesheet T ON T.Id = E.TaskTimesheetId WHERE "
                           "T.ReportPeriodId = %d" % week)
    road.check([(str(d)[:10], float(h), c) for d, h, c in stored] ==
               [(last.isoformat(), 7.0, "Forgotten")],
               "%s: last week's Monday is stored in last week: %s" % (product, stored))
    road.check(value(company, "SELECT ApprovalStatus FROM ReportPeriod WHERE Id = %d" % week)
               in (1, 2), "%s: last week is submitted" % product)
    driver.get(road.base + "/zq.exe?nextpage=timesheets/sheet&period=%d" % week)
    shown(road, "Timesheet")
    enabled = [e.get_attribute("name") for e in
               driver.find_elements(By.CSS_SELECTOR, "#entry input, #entry select")
               if e.get_attribute("type") != "hidden" and e.is_enabled()]
    road.check(not enabled, "a submitted week has nothing to type into: %s" % enabled)
    road.check(timesheet_cell(road, 11, 1, "Duration").get_attribute("value") == "7.00",
               "the submitted week still shows its hours")
    road.audit("the submitted week")

    road.click(driver.find_element(By.LINK_TEXT, "Timesheets"))
    shown(road, "My timesheets")
    # A day that is not one of the calendar comes back on its field, as typed; nothing is made.
    periods = value(company, "SELECT COUNT(*) FROM ReportPeriod WHERE UserId = %d" % olga)
    for typed in ("%d-02-30" % following.year, "next Monday"):
        type_into(road, "openday", typed)
        click_button(road, "Open")
        shown(road, "My timesheets")
        box = driver.find_element(By.ID, "openday")
        said = driver.find_element(By.ID, box.get_attribute("aria-describedby") or "none").text \
            if box.get_attribute("aria-describedby") else ""
        road.check(box.get_attribute("aria-invalid") == "true" and
                   said.startswith("Open the timesheet of the day:") and "YYYY-MM-DD" in said,
                   "%r is refused on its field, named: %r" % (typed, said))
        road.check(box.get_attribute("value") == typed,
                   "the day stays as typed: %r" % box.get_attribute("value"))
        road.check("Invalid entry" not in driver.find_element(By.TAG_NAME, "body").text,
                   "no parser's text is shown")
        road.audit("a day refused")
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(Keys.DELETE)
    road.check(value(company, "SELECT COUNT(*) FROM ReportPeriod WHERE UserId = %d" % olga) ==
               periods, "%s: no period is made for a day refused" % product)
    type_into(road, "openday", (following + datetime.timedelta(days=2)).isoformat())
    click_button(road, "Open")
    shown(road, "Timesheet")
    road.check(not errors(road), "next week opens: %s" % errors(road))
    road.check(period_of(following) is not None, "%s: next week is made when opened" % product)
    road.check(driver.find_elements(By.ID, "tstask31"), "next week can be planned")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
