#!/usr/bin/python3
"""The administrator gives a clerk a role that sees the dashboards, on the pages; the clerk
signs in and opens the five chart kinds (bar, pie, line, pareto, nested bar) and
the status bar, each as the image the server draws; the browser must show each at its size, and
a screenshot of each is saved into the given folder for a look. A visitor who is not signed in
gets the sign-in page instead of an image. axe-core runs on every page of the server visited.

usage: chart_kinds.py <zqserver> <source folder> <folder of the SQLite scripts> <output folder>
"""
import os
import sqlite3
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_role, add_user, sign_in,  # noqa: E402
                           sign_out)
from sign_in_road import started_road  # noqa: E402

LOGIN = "clerk"
STATUS = ("&DashboardType=usertimesheetstatus&UserTargetValue=40&UserActualValue=30"
          "&UserUtilizationStatus=1&UserOnTargetValue=35&DepartmentTargetValue=400"
          "&DepartmentActualValue=380&DepartmentUtilizationStatus=2&CompanyTargetValue=4000"
          "&CompanyActualValue=4100&CompanyUtilizationStatus=3")
# Name, query, expected width and height.
IMAGES = (
    ("bar", "chart=DO_Revenue&DashboardType=revenue&ValueField=Revenue&LabelField=Name"
            "&order=Revenue&UnitLabel=Thousands&Scale=1000", 500, 350),
    ("pie", "chart=DO_Revenue&type=pie" + STATUS, 500, 350),
    ("line", "chart=DO_Revenue&type=line&ValueField=Revenue&LabelField=Name&order=Id"
             "&UnitLabel=Dollars&width=600", 600, 350),
    ("pareto", "chart=DO_Revenue&type=pareto&ValueField=Revenue&LabelField=Name&order=-Revenue"
               "&ParetoBreakLine=80", 500, 350),
    ("nestedbar", "chart=DO_Revenue&type=nestedbar" + STATUS + "&height=300", 500, 300),
    ("status", "statusgif=1&width=200&height=24", 200, 24),
)


def add_revenue(company):
    # The dashboards' data is fed from outside (no page of the server writes it): four regions'
    # revenue stands in the table before the server starts.
    with sqlite3.connect(company) as db:
        db.executemany("INSERT INTO DO_Revenue (Name, RevenueMonth, RevenueQuarter, RevenueYear, "
                       "Revenue, RevenuePercentage, ProfitPercentage, Aggregated) VALUES "
                       "(?, 1, 1, 2026, ?, ?, 1, 0)",
                       (("North", 5000, 50), ("South", 3000, 30), ("East", 1500, 15),
                        ("West", 500, 5)))


def run(program, source, scripts, output):
    os.makedirs(output, exist_ok=True)
    with started_road(program, source, scripts, add_revenue) as (road, company):
        driver = road.driver
        base = road.base

        # The charts draw the dashboards' data: the administrator gives Carla a role that may
        # see and keep the dashboards, and so every dashboard table (a company starts without
        # the dashboard objects through which a mere viewer sees them).
        road.first_sign_in(ADMIN_PASSWORD)
        role = add_role(road, company, "Dashboards", "Sees and keeps the dashboards",
                        (1009, 1010))
        add_user(road, "Carla", "Clerk", LOGIN, roles=(2, role))
        sign_out(road)

        # Not signed in: the sign-in page, no image.
        driver.get(base + "/zq.exe?statusgif=1")
        road.heading("Sign in")
        road.audit("the sign-in page asked for an image")

        sign_in(road, LOGIN)
        road.audit("the start page")

        # An image opened by itself is shown in the browser's own image document, which is
        # not a page of the server: axe has nothing of ours to check there.
        for name, query, width, height in IMAGES:
            driver.get(base + "/zq.exe?" + query)
            images = driver.find_elements(By.TAG_NAME, "img")
            road.check(len(images) == 1, name + ": the browser shows the answer as an image")
            if not images:
                continue
            size = driver.execute_script(
                "const i = arguments[0]; return [i.complete, i.naturalWidth, i.naturalHeight];",
                images[0])
            road.check(size == [True, width, height],
                       "%s: the image decodes at %dx%d: %s" % (name, width, height, size))
            images[0].screenshot(os.path.join(output, name + ".png"))
        return 1 if road.failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
