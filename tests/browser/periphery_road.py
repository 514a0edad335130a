#!/usr/bin/python3
"""A browser goes the road of the smaller pages, on a company database of each product: SQLite,
and PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After
first-run setup the administrator adds an employee and a project with a task, imports a file of
activities of which one repeats another's Id and reads on the import page which records were
stored and which refused, and looks at the server's memory use. The employee writes a note on
the task and changes it, makes the task a favourite, and keeps her stopwatch. The stored rows
are checked after each step; axe-core runs on every page visited: no serious or critical
accessibility violation may be found.

usage: periphery_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                         <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_project, add_task, add_user,  # noqa: E402
                           click, click_button, errors, import_file, open_admin, shown,
                           sign_in, sign_out, type_into, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402


def go(road, company, product):
    driver = road.driver
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Olga", "Owner", "olga")
    add_project(road, "Apollo", "10")
    design = add_task(road, company, "Apollo", "Design")

    # An import whose second record repeats the first one's Id: the page names each record.
    import_file(road, "Activities", ["901,Drafting,DR,Drawing plans,1",
                                     "901,Again,AG,,1",
                                     "902,Surveying,SV,,1"])
    report = driver.find_element(By.CSS_SELECTOR, "p.report").text
    road.check("2 records stored, 1 refused." in report, "the import counts: %r" % report)
    road.check("Record 2 (901, Again, AG): refused:" in report,
               "the import names the refused record: %r" % report)
    road.check("Record 3 (902, Surveying, SV): stored." in report,
               "the import names a stored record: %r" % report)
    road.audit("the import report")
    road.check(value(company, "SELECT COUNT(*) FROM Activities WHERE Id IN (901, 902)") == 2 and
               value(company, "SELECT COUNT(*) FROM Activities WHERE Name = 'Again'") == 0,
               "%s: the two good records are stored, the repeated one not" % product)

    # The server's memory use, from the administration menu.
    open_admin(road, "Memory use", "Memory use")
    road.audit("the memory page")
    click_button(road, "Show memory use")
    shown(road, "Memory use")
    road.check("All Heaps" in driver.page_source, "the memory use is shown")
    click_button(road, "Take a snapshot")
    shown(road, "Memory use")
    road.check("Snapshot taken." in driver.page_source, "the snapshot is taken")
    click_button(road, "Compare with the snapshot")
    shown(road, "Memory use")
    road.check("All Heaps" in driver.page_source, "the changes are shown")
    road.audit("the memory comparison")
    sign_out(road)

    # Olga writes a note on the task, then adds to its subject.
    olga = user_id(company, "olga")
    notes = "SELECT %%s FROM TaskNote WHERE UserId = %d AND TaskId = %d" % (olga, design)
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Task notes"))
    shown(road, "Task notes")
    road.audit("the empty notes page")
    task = driver.find_element(By.XPATH, "//select[@id='notetask']/option[@value='%d']" % design)
    road.check("Design" in task.text, "the task is offered by its name: %r" % task.text)
    road.click(task)
    type_into(road, "notesubject", "Kickoff")
    type_into(road, "notebody", "Met the client")
    click(road, "form.card button")
    shown(road, "Task notes")
    road.check(not errors(road), "the note is added: %s" % errors(road))
    road.check(value(company, notes % "Subject") == "Kickoff" and
               value(company, notes % "Body") == "Met the client",
               "%s: the note is stored" % product)
    road.audit("the notes page with a note")
    road.click(driver.find_element(By.CSS_SELECTOR, "details summary"))
    type_into(road, "notesubject1", " and plan")
    road.click(driver.find_element(By.XPATH, "//button[text()='Save the note']"))
    shown(road, "Task notes")
    road.check(not errors(road), "the note is changed: %s" % errors(road))
    road.check(value(company, notes % "COUNT(*)") == 1 and
               value(company, notes % "Subject") == "Kickoff and plan",
               "%s: the note is changed in place" % product)

    # The task becomes a favourite, then the stopwatch keeps a start.
    road.click(driver.find_element(By.LINK_TEXT, "Favourite tasks"))
    shown(road, "Favourite tasks")
    road.audit("the favourites page")
    road.click(driver.find_element(
        By.XPATH, "//button[@aria-describedby='favtask%d']" % design))
    shown(road, "Favourite tasks")
    road.check(not errors(road), "the favourite is kept: %s" % errors(road))
    road.check(value(company, "SELECT TaskId FROM UserTaskFavorites WHERE UserId = %d"
                     % olga) == design, "%s: the task is Olga's favourite" % product)

    road.click(driver.find_element(By.LINK_TEXT, "Stopwatch"))
    shown(road, "Stopwatch")
    road.audit("the stopwatch page")
    type_into(road, "swdate", "2026-06-02")
    type_into(road, "swtime", "09:15")
    type_into(road, "swduration", "1.5")
    click_button(road, "Save the stopwatch")
    shown(road, "Stopwatch")
    road.check(driver.find_element(By.ID, "swtime").get_attribute("value") == "09:15",
               "the stopwatch shows its start again")
    road.check(value(company, "SELECT PreferenceValue FROM UserPreferences WHERE UserId = %d "
                     "AND Name = 'Timesheet.Stopwatch.Duration'" % olga) == "1.5",
               "%s: the stopwatch is kept" % product)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
