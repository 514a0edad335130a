#!/usr/bin/python3
"""A browser opens the rule and rate pages of the administration as an administrator would, on
a company database of each product: SQLite, and PostgreSQL when the test cluster is named
(ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). Each new-record form starts at its defaults, never at a
template reference; each is filled as a person types and its stored rows are read back. Then
every stored record is opened and saved without a change: an overtime rule, a validation rule
with a condition (chosen on a user's page, where it is shown), a department's billing-rate
entries, a currency with its exchange rates, an approver type and an approval path of each
kind. Not one row of any table may change. A second
billing-rate entry ends the first the day before it starts. axe-core runs on the pages visited.

usage: admin_rules_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                           <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_approver_type, add_path, add_user, add_weekly_overtime_rule,  # noqa: E402
                           choose, click, click_button, errors, no_reference_in_fields, open_admin, shown, type_into,
                           type_over, unchanged, value)
from company_road import add_department  # noqa: E402
from foreign_site_road import on_each_product  # noqa: E402


def open_page(road, page, heading):
    road.driver.get(road.base + "/zq.exe?nextpage=" + page)
    shown(road, heading)


def validation_rule(road, company):
    """A rule with one condition, through the list's Add link and the rule's own page."""
    open_admin(road, "Timesheet validation rules", "Timesheet validation rules")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add a validation rule"))
    shown(road, "Timesheet validation rule")
    no_reference_in_fields(road, "the new validation rule form")
    type_into(road, "vrname", "Long days")
    type_into(road, "vrdescription", "No day above ten hours")
    click(road, "form.card button")
    shown(road, "Timesheet validation rules")
    rule = value(company, "SELECT Id FROM ValidationRule WHERE Name = 'Long days'")
    road.check(rule is not None and value(
        company, "SELECT Description FROM ValidationRule WHERE Id = %d" % rule) ==
        "No day above ten hours", "the validation rule is stored")
    road.driver.get(road.base + "/zq.exe?nextpage=admin/validationrule&id=%d&addcondition=1"
                    % rule)
    shown(road, "Timesheet validation rule")
    no_reference_in_fields(road, "the new condition")
    type_over(road, "vrvalue0", "10")
    click(road, "form.card button")
    shown(road, "Timesheet validation rules")
    road.check(value(company, "SELECT COUNT(*) FROM ValidationRuleSettings WHERE "
                              "Name = 'value' AND SettingValue LIKE '10%'") == 1,
               "the condition is stored")
    return rule


def billing_rates(road, company, product, department):
    """Two entries on the department's billing-rate page: the first ends the day before the
    second starts."""
    road.driver.get(road.base + "/zq.exe?nextpage=admin/department&id=%d" % department)
    shown(road, "Department")
    road.click(road.driver.find_element(By.LINK_TEXT, "Billing rate"))
    shown(road, "Billing rate")
    no_reference_in_fields(road, "the billing-rate page")
    road.audit("the billing-rate page")
    for date, amount in (("2026-01-01", "95"), ("2026-07-01", "110")):
        type_into(road, "rdate", date)
        type_into(road, "ramount", amount)
        type_into(road, "rdescription", "From " + date)
        road.click(road.driver.find_element(By.XPATH, "//input[@id='rdescription']/following::button[1]"))
        shown(road, "Billing rate")
        road.check(not errors(road), "%s: the rate from %s is added: %s" % (product, date, errors(road)))
    entries = value(company, "SELECT COUNT(*) FROM TaskRateEntry e JOIN TimesheetUnitConfig c ON "
                             "c.TaskRateId = e.TaskRateId WHERE c.UnitId = %d" % department)
    ended = value(company, "SELECT COUNT(*) FROM TaskRateEntry e JOIN TimesheetUnitConfig c ON "
                           "c.TaskRateId = e.TaskRateId WHERE c.UnitId = %d AND e.HourlyRate = 95 "
                           "AND e.EndDate = '2026-06-30'" % department)
    road.check(entries == 3 and ended == 1,
               "%s: the opening entry and two more, the first ending on June 30 (%s, %s)" % (product, entries, ended))


def currency(road, company):
    open_admin(road, "Currencies", "Currencies")
    road.click(road.driver.find_element(By.PARTIAL_LINK_TEXT, "Add a currency"))
    shown(road, "Currency")
    no_reference_in_fields(road, "the new currency form")
    type_into(road, "cuname", "Swiss franc")
    type_into(road, "cusymbol", "CHF")
    road.driver.find_element(By.ID, "curate").clear()  # the rate starts at 1, chosen over
    type_into(road, "curate", "0.93")
    click(road, "form.card button")
    shown(road, "Currencies")
    road.check(not errors(road), "the currency is added: %s" % errors(road))
    added = value(company, "SELECT Id FROM CurrencyInfo WHERE Name = 'Swiss franc'")
    road.check(added is not None, "the currency is stored")
    return added


def go(road, company, product):
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Olga", "Owner", "olga")
    department = add_department(road, company, "Engineering")

    # New records through their forms.
    open_admin(road, "Overtime rules", "Overtime rules")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add an overtime rule"))
    shown(road, "Overtime rule")
    no_reference_in_fields(road, "the new overtime rule form")
    rule = add_weekly_overtime_rule(road, company, "Weekly", "40", "1.5")
    road.check(value(company, "SELECT COUNT(*) FROM OvertimeRuleSettings WHERE OvertimeRuleId = %d"
                              % rule) > 0, "%s: the overtime rule has its settings" % product)
    validation = validation_rule(road, company)
    # The rule chosen on Olga's page holds for her from today on.
    olga = value(company, "SELECT UserId FROM Login WHERE LoginName = 'olga'")
    road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % olga)
    shown(road, "User")
    choose(road, "uvalidation", "Long days")
    click_button(road, "Save")
    shown(road, "Users")
    road.check(value(company, "SELECT COUNT(*) FROM UserValidationRule WHERE UserId = %d AND "
                              "ValidationRuleId = %d" % (olga, validation)) == 1,
               "%s: the validation rule chosen on the user page is Olga's" % product)
    road.driver.get(road.base + "/zq.exe?nextpage=admin/user&id=%d" % olga)
    shown(road, "User")
    road.check(road.driver.find_element(By.CSS_SELECTOR, "#uvalidation option:checked").text ==
               "Long days", "%s: the user page shows the rule chosen" % product)
    billing_rates(road, company, product, department)
    swiss = currency(road, company)
    open_admin(road, "Approver types", "Approver types")
    road.click(road.driver.find_element(By.LINK_TEXT, "Add an approver type"))
    shown(road, "Approver type")
    no_reference_in_fields(road, "the new approver type form")
    approver = add_approver_type(road, company, "Controller", "Owner, Olga", ["atapprovetask"])
    paths = {}
    for kind in ("timesheet", "expense", "timeoff"):
        paths[kind] = add_path(road, company, kind, "Control " + kind, ["Controller"])

    # Every stored record opened and saved without a change.
    before = company.contents()
    open_page(road, "admin/overtimerule&id=%d" % rule, "Overtime rule")
    road.audit("the stored overtime rule")
    click(road, "form.card button")
    shown(road, "Overtime rules")
    unchanged(road, company, product + ": " + "the overtime rule", before)

    open_page(road, "admin/validationrule&id=%d" % validation, "Timesheet validation rule")
    road.audit("the stored validation rule")
    click(road, "form.card button")
    shown(road, "Timesheet validation rules")
    unchanged(road, company, product + ": " + "the validation rule", before)

    open_page(road, "admin/rate&id=%d" % department, "Billing rate")
    for button in range(2):
        saves = road.driver.find_elements(By.XPATH, "//table//button[text()='Save']")
        road.click(saves[button])
        shown(road, "Billing rate")
        unchanged(road, company, product + ": " + "billing-rate entry %d" % (button + 1), before)

    open_page(road, "admin/currency&id=%d" % swiss, "Currency")
    road.audit("the stored currency")
    click(road, "form.card button")
    shown(road, "Currencies")
    unchanged(road, company, product + ": " + "the currency", before)

    open_page(road, "admin/approvertype&id=%d" % approver, "Approver type")
    road.audit("the stored approver type")
    click_button(road, "Save")
    shown(road, "Approver types")
    unchanged(road, company, product + ": " + "the approver type", before)

    for kind, page in (("timesheet", "timesheets"), ("expense", "expenses"),
                       ("timeoff", "timeoff")):
        road.driver.get(road.base + "/zq.exe?nextpage=%s/approvalpath&id=%d" % (page, paths[kind]))
        road.audit("the stored %s approval path" % kind)
        click(road, "form.card button")
        shown(road, "Approval paths")
        unchanged(road, company, product + ": " + "the %s approval path" % kind, before)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
