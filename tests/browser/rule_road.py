#!/usr/bin/python3
"""A browser goes the rule pages' road, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER): the
administrator opens the overtime rules from the administration menu, sees only the chosen
template's parameters on the form, sees an empty California rule refused, saves a rule, is
refused a second of the same name on its name box, deletes the rule, saves a timesheet
validation rule with a condition, and edits a notification template and sees its preview. axe-core runs on every page visited: no
serious or critical accessibility violation may be found.

usage: rule_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                    <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By
from selenium.webdriver.support.ui import Select

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import ADMIN_PASSWORD, type_over, value  # noqa: E402
from foreign_site_road import on_each_product  # noqa: E402


def go(road, company, product):
    driver = road.driver

    road.first_sign_in(ADMIN_PASSWORD)
    road.click(driver.find_element(By.LINK_TEXT, "Administration"))
    road.heading("Administration")

    # Overtime rules: a California rule with every part switched off is refused.
    road.click(driver.find_element(By.LINK_TEXT, "Overtime rules"))
    road.heading("Overtime rules")
    road.audit("the empty list of overtime rules")
    road.click(driver.find_element(By.LINK_TEXT, "Add an overtime rule"))
    road.heading("Overtime rule")
    road.audit("the new overtime rule form")

    # Only the parameters of the template chosen are shown: California's at first, one
    # condition's once that is chosen, and California's again.
    def shown_templates():
        return [f.get_attribute("class").split()[1] for f in
                driver.find_elements(By.CSS_SELECTOR, "fieldset.ottemplate") if f.is_displayed()]
    road.check(shown_templates() == ["ot1"], "the new form shows California's parameters only: %r"
               % shown_templates())
    Select(driver.find_element(By.ID, "ottype")).select_by_value("2")
    road.check(shown_templates() == ["ot2"], "one condition chosen, its parameters only: %r"
               % shown_templates())
    Select(driver.find_element(By.ID, "ottype")).select_by_value("1")
    road.fill("otname", "Weekly")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Overtime rule")
    errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
    road.check(errors == ["Please fill in every required field."],
               "an empty California rule is refused: %s" % errors)
    road.audit("the refused overtime rule form")
    road.check(value(company, "SELECT COUNT(*) FROM OvertimeRule") == 0, "nothing is stored")

    # Saved as a weekly rule of the California template, then deleted from the list.
    weekly = driver.find_element(By.NAME, "Overtime.California.WeeklyOvertimeGreaterEnabled"
                                 ).find_element(By.XPATH, "following-sibling::input")
    road.click(weekly)
    for field, text in (("WeeklyOvertimeGreaterStart", "40"), ("WeeklyOvertimeGreaterRate", "1.5"),
                        ("StraightHourThreshold", "8")):
        type_over(road, driver.find_element(By.NAME, "Overtime.California." + field), text)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Overtime rules")
    road.check(value(company, "SELECT COUNT(*) FROM OvertimeRuleSettings WHERE "
                              "Name = 'WeeklyOvertimeGreaterStart'") == 1,
               "the weekly threshold is stored")
    road.audit("the list with one overtime rule")

    # A second rule of the same name, whatever its case, is refused on its name.
    road.click(driver.find_element(By.LINK_TEXT, "Add an overtime rule"))
    road.heading("Overtime rule")
    road.fill("otname", "WEEKLY")
    type_over(road, driver.find_element(By.ID, "otdescription"), "Over forty hours")
    weekly = driver.find_element(By.NAME, "Overtime.California.WeeklyOvertimeGreaterEnabled"
                                 ).find_element(By.XPATH, "following-sibling::input")
    road.click(weekly)
    for field, text in (("WeeklyOvertimeGreaterStart", "40"), ("WeeklyOvertimeGreaterRate", "2"),
                        ("StraightHourThreshold", "8")):
        type_over(road, driver.find_element(By.NAME, "Overtime.California." + field), text)
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Overtime rule")
    errors = [e.text for e in driver.find_elements(By.CSS_SELECTOR, "p.error")]
    road.check(errors == ["A record with this name already exists."],
               "%s: the repeated name is refused: %s" % (product, errors))
    name = driver.find_element(By.ID, "otname")
    road.check(name.get_attribute("aria-invalid") == "true" and
               name.get_attribute("value") == "WEEKLY" and
               driver.find_element(By.ID, name.get_attribute("aria-describedby")).text ==
               errors[0], "the name box is marked, described and keeps what was typed")
    road.check(driver.find_element(By.ID, "otdescription").get_attribute("value") ==
               "Over forty hours", "the description keeps what was typed")
    road.audit("the refused repeated name")
    road.check(value(company, "SELECT COUNT(*) FROM OvertimeRule") == 1,
               "%s: one rule is stored" % product)
    road.check(value(company, "SELECT COUNT(*) FROM OvertimeRuleSettings") ==
               value(company, "SELECT COUNT(*) FROM OvertimeRuleSettings WHERE OvertimeRuleId = "
                              "(SELECT MIN(Id) FROM OvertimeRule)"),
               "%s: no settings of the refused rule are stored" % product)
    driver.get(road.base + "/zq.exe?nextpage=admin/overtimerules")
    road.heading("Overtime rules")
    road.click(driver.find_element(By.CSS_SELECTOR, "td input[type=checkbox]"))
    road.click(driver.find_element(By.XPATH, "//button[text()='Delete the selected rules']"))
    road.heading("Overtime rules")
    road.check(value(company, "SELECT COUNT(*) FROM OvertimeRule") == 0, "the rule is deleted")

    # A validation rule with one condition.
    driver.get(road.base + "/zq.exe?nextpage=admin/validationrules")
    road.heading("Timesheet validation rules")
    road.audit("the empty list of validation rules")
    road.click(driver.find_element(By.LINK_TEXT, "Add a validation rule"))
    road.heading("Timesheet validation rule")
    road.audit("the new validation rule form")
    road.fill("vrname", "Long days")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Timesheet validation rules")
    road.click(driver.find_element(By.LINK_TEXT, "Long days"))
    road.heading("Timesheet validation rule")
    # The link reloads the same page: going there directly waits for it.
    driver.get(driver.find_element(By.LINK_TEXT, "Add a condition").get_attribute("href"))
    road.heading("Timesheet validation rule")
    road.audit("the validation rule form with a new condition")
    road.fill("vrvalue0", "10")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("Timesheet validation rules")
    road.check(value(company, "SELECT COUNT(*) FROM ValidationRuleSettings WHERE "
                              "Name = 'value' AND SettingValue LIKE '10%'") == 1,
               "the condition is stored")

    # A notification template of a new company edited and previewed.
    driver.get(road.base + "/zq.exe?nextpage=admin/notificationtemplates")
    road.heading("E-mail notification templates")
    road.audit("the notification templates")
    road.click(driver.find_element(By.LINK_TEXT, "TimesheetWaitingBatch"))
    road.heading("E-mail notification template")
    road.audit("the notification template")
    road.fill("ntbody1", "Please submit <today>.")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    road.heading("E-mail notification templates")
    road.click(driver.find_element(By.LINK_TEXT, "TimesheetWaitingBatch"))
    road.heading("E-mail notification template")
    preview = driver.find_element(By.CSS_SELECTOR, ".mailbody").text
    road.check(preview == "Please submit <today>.", "the preview shows the text: %s" % preview)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
