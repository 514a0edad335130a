#!/usr/bin/python3
"""A browser goes the road of the reports, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After first-run
setup the administrator has a project with a task and hours on it last month. From the menu's
Reports entry he opens "Hours by project" and types its dates into the date fields: a range
that ends before it starts comes back with the message beside its field and the dates as he
typed them; he types last month instead and reads the hours in the browser, downloads the same
run as CSV and reads the file, and as PDF (checked by qpdf, its first page rendered by
pdftoppm and not blank), saves it as his own report and finds it again in the list, where
every link opens its own report and his opens under its name with the dates it ran with.
axe-core runs on every page visited: no serious or critical accessibility violation may be
found.

usage: reports_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                       <folder of the PostgreSQL scripts>
"""
import datetime
import io
import os
import subprocess
import sys
import tempfile
import urllib.parse
import urllib.request

from PIL import Image
from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_project, add_task, click_button,  # noqa: E402
                           errors, shown, type_date, type_into, value)
from foreign_site_road import on_each_product  # noqa: E402


def last_month():
    first = datetime.date.today().replace(day=1)
    end = first - datetime.timedelta(days=1)
    return end.replace(day=1), end


def hours_last_month(company, task, start, end):
    """Six billable hours of the administrator (user 2) on the task, on a day of last month."""
    day = start + datetime.timedelta(days=9)
    company.execute("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, DueDate, "
                    "ApprovalStatus, Paid) VALUES (901, 2, '%s', '%s', '%s', 2, 0)"
                    % (start, end, end))
    company.execute("INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId) VALUES "
                    "(901, %d, 1, 901)" % task)
    company.execute("INSERT INTO TimesheetEntry (TaskTimesheetId, EntryDate, Duration) VALUES "
                    "(901, '%s', 6)" % day)


def download(road, form_button):
    """Posts the form of the button as the browser would, with the browser's cookies, and gives
    the answer's content type and bytes."""
    driver = road.driver
    form = driver.find_element(By.ID, form_button).find_element(By.XPATH, "./ancestor::form")
    fields = [(e.get_attribute("name"), e.get_attribute("value"))
              for e in form.find_elements(By.CSS_SELECTOR, "input[type=hidden]")]
    cookies = "; ".join("%s=%s" % (c["name"], c["value"]) for c in driver.get_cookies())
    request = urllib.request.Request(road.base + "/zq.exe",
                                     data=urllib.parse.urlencode(fields).encode("ascii"),
                                     headers={"Cookie": cookies})
    with urllib.request.urlopen(request, timeout=60) as answer:
        return answer.headers.get("Content-Type", ""), answer.read()


def check_pdf(road, data):
    """The PDF passes qpdf's check, holds the report's hours, and its first page, rendered, is
    not blank."""
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "report.pdf")
        with open(path, "wb") as out:
            out.write(data)
        check = subprocess.run(["qpdf", "--check", path], capture_output=True, text=True)
        road.check(check.returncode == 0, "qpdf accepts the PDF: %s" % check.stdout[-500:])
        text = subprocess.run(["pdftotext", "-layout", path, "-"], capture_output=True,
                              text=True).stdout
        road.check("Apollo" in text and "6.00" in text, "the PDF has the hours: %r" % text)
        subprocess.run(["pdftoppm", "-f", "1", "-l", "1", "-r", "40", "-png", path,
                        os.path.join(folder, "page")], check=True)
        pages = [name for name in os.listdir(folder) if name.startswith("page")]
        road.check(len(pages) == 1, "pdftoppm renders the first page: %r" % pages)
        if pages:
            with open(os.path.join(folder, pages[0]), "rb") as png:
                image = Image.open(io.BytesIO(png.read())).convert("L")
            dark = sum(1 for level in image.getdata() if level < 128)
            road.check(dark > 100, "the first page is not blank (%d dark pixels)" % dark)


def go(road, company, product):
    driver = road.driver
    road.first_sign_in(ADMIN_PASSWORD)
    add_project(road, "Apollo", "10")
    design = add_task(road, company, "Apollo", "Design")
    start, end = last_month()
    hours_last_month(company, design, start, end)

    road.click(driver.find_element(By.LINK_TEXT, "Reports"))
    shown(road, "Reports")
    road.audit("the reports list")
    for name in ("Hours by project", "Hours by user", "Hours by period", "Expenses", "Time off",
                 "Billing"):
        road.check(driver.find_elements(By.LINK_TEXT, name), "the list offers %s" % name)
    road.click(driver.find_element(By.LINK_TEXT, "Hours by project"))
    shown(road, "Report")
    road.audit("the report's filters")
    # The dates the wrong way round: the filters come back, as typed, with the message.
    type_date(road, "startdate", end)
    type_date(road, "enddate", start)
    click_button(road, "Run the report")
    shown(road, "Report")
    message = driver.find_elements(By.ID, "startdate-error")
    road.check(message and "The start date is after the end date." in message[0].text,
               "the range that ends before it starts is refused beside its field: %r"
               % [m.text for m in message])
    road.check(driver.find_element(By.ID, "startdate").get_attribute("value") == end.isoformat()
               and driver.find_element(By.ID, "enddate").get_attribute("value") ==
               start.isoformat(), "the dates stay as typed")
    road.check(not driver.find_elements(By.CSS_SELECTOR, "table.report"), "no report ran")
    road.audit("the filters with an error")
    type_date(road, "startdate", start)
    type_date(road, "enddate", end)
    click_button(road, "Run the report")
    shown(road, "Report")
    road.check(not errors(road), "the report runs: %s" % errors(road))
    table = driver.find_element(By.CSS_SELECTOR, "table.report").text
    road.check("Apollo" in table and "System Administrator" in table and "6.00" in table,
               "the report shows last month's hours: %r" % table)
    road.audit("the report in the browser")

    kind, data = download(road, "downloadcsv")
    road.check(kind.startswith("text/csv"), "the download is CSV: %r" % kind)
    text = data.decode("utf-8-sig")
    lines = text.splitlines()
    road.check(lines and lines[0].startswith("Project,User,"), "the CSV has its heading: %r"
               % text)
    road.check(any(line.startswith("Apollo") and "6.00" in line for line in lines),
               "the CSV has the project's hours: %r" % text)

    kind, data = download(road, "downloadpdf")
    road.check(kind.startswith("application/pdf"), "the download is a PDF: %r" % kind)
    check_pdf(road, data)

    type_into(road, "savename", "My hours by project")
    type_into(road, "savedescription", "Apollo last month")
    click_button(road, "Save the report")
    shown(road, "Reports")
    road.check(not errors(road), "the report is saved: %s" % errors(road))
    saved = value(company, "SELECT ReportCodeName FROM Action_RpExtension WHERE UserId = 2")
    road.check(saved and saved.startswith("R_"), "%s: the saved report is stored" % product)
    # Each link of the list opens its own report.
    road.click(driver.find_element(By.LINK_TEXT, "Hours by user"))
    shown(road, "Report")
    road.check(driver.find_element(By.TAG_NAME, "h2").text == "Hours by user",
               "the list's link opens Hours by user: %r"
               % driver.find_element(By.TAG_NAME, "h2").text)
    road.click(driver.find_element(By.LINK_TEXT, "All reports"))
    shown(road, "Reports")
    road.click(driver.find_element(By.LINK_TEXT, "Apollo last month"))
    shown(road, "Report")
    road.check(driver.find_element(By.TAG_NAME, "h2").text == "My hours by project",
               "the saved report shows its name: %r"
               % driver.find_element(By.TAG_NAME, "h2").text)
    road.check(driver.find_element(By.ID, "startdate").get_attribute("value") ==
               start.isoformat() and
               driver.find_element(By.ID, "enddate").get_attribute("value") == end.isoformat(),
               "the saved report opens with the dates it ran with")
    road.audit("the saved report's filters")


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
