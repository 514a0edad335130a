#!/usr/bin/python3
"""A browser keeps the organisation's records through their administration pages, on a company
database of each product: SQLite, and PostgreSQL when the test cluster is named (ZQ_PG_HOST,
ZQ_PG_PORT, ZQ_PG_USER). After first-run setup the administrator defines information fields
for departments, clients and employee types, a tax code, then adds departments (one part of
another), a client with a billing rate, an employee type and an expense type with its tax
code, each from its new-record form, which starts empty, never at a template reference; the
fields are typed into as a person does and the stored rows are read. A client billed at a
negative rate is refused on the rate with the rate kept, and not stored. Each record, fully
set, is opened and saved without a change: no row of any table changes. One record of each
kind (and one information field) is deleted from its list. An expense type may not take the
name of another in other letters. axe-core runs on the pages visited.

usage: admin_records_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                             <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, choose, click_button, errors, open_admin,  # noqa: E402
                           no_reference_in_fields, rows, shown, type_into, unchanged, value)
from foreign_site_road import on_each_product  # noqa: E402


def save_unchanged(road, company, page, record, heading, list_heading, what):
    before = company.contents()
    road.driver.get(road.base + "/zq.exe?nextpage=admin/%s&id=%d" % (page, record))
    shown(road, heading)
    no_reference_in_fields(road, what)
    road.audit(what)
    click_button(road, "Save")
    shown(road, list_heading)
    unchanged(road, company, what, before)


def delete_from_list(road, link, heading, name):
    open_admin(road, link, heading)
    road.click(road.driver.find_element(By.XPATH, "//button[@aria-label='Delete %s']" % name))
    shown(road, heading)
    road.check(not errors(road), "%s is deleted: %s" % (name, errors(road)))


def new_form(road, link, heading, add, title):
    open_admin(road, link, heading)
    road.audit("the list of " + link.lower())
    road.click(road.driver.find_element(By.LINK_TEXT, add))
    shown(road, title)
    no_reference_in_fields(road, "the new form of " + title.lower())
    road.audit("the new form of " + title.lower())


def define_field(road, company, entity, shown_as, label, options=()):
    """An information field of the kind of record, a drop-down of the options when given."""
    open_admin(road, "Information fields", "Information fields")
    choose(road, "ifentity", shown_as)
    click_button(road, "Show")
    shown(road, "Information fields")
    no_reference_in_fields(road, "the new information field of " + shown_as)
    type_into(road, "ifname", label)
    if options:
        choose(road, "iftype", "Drop-down list")
        for number, option in enumerate(options):
            type_into(road, "ifopt%d" % number, option)
    road.audit("the information-field page of " + shown_as)
    click_button(road, "Save")
    shown(road, "Information fields")
    road.check(not errors(road), "the field %s is defined: %s" % (label, errors(road)))
    number = value(company, "SELECT SUBSTR(Name, %d) FROM SystemPreferences WHERE Name LIKE "
                            "'%s.info%%' AND PreferenceValue = '%s'"
                   % (len(entity) + 6, entity, label))
    road.check(number is not None and str(number).isdigit(),
               "the field %s of %s is stored under a number" % (label, entity))
    for option in options:
        road.check(value(company, "SELECT COUNT(*) FROM SystemPreferences WHERE Name LIKE "
                                  "'%s.info%s.option%%' AND PreferenceValue = '%s'"
                         % (entity, number, option)) == 1,
                   "the option %s of %s is stored" % (option, label))
    return int(number)


def fields(road, company, product):
    """Information fields, defined and edited on their page; gives the numbers defined."""
    numbers = {"Department": define_field(road, company, "Department", "Departments",
                                          "Cost centre"),
               "Client": define_field(road, company, "Client", "Clients", "Region",
                                      ("North", "South")),
               "EmployeeType": define_field(road, company, "EmployeeType", "Employee types",
                                            "Grade")}
    spare = define_field(road, company, "Department", "Departments", "Floor")

    # The drop-down field, opened and saved as it is, keeps its definition and its options.
    before = company.contents()
    road.driver.get(road.base + "/zq.exe?nextpage=admin/infofields&infoentity=Client&"
                                "infofield=%d" % numbers["Client"])
    shown(road, "Information fields")
    no_reference_in_fields(road, "the stored information field")
    road.audit("the stored information field")
    road.click(road.driver.find_element(By.ID, "ifname").find_element(
        By.XPATH, "ancestor::form//button[@type='submit']"))
    shown(road, "Information fields")
    unchanged(road, company, "%s: the Region field" % product, before)

    # The spare field is cleared from the list.
    choose(road, "ifentity", "Departments")
    click_button(road, "Show")
    shown(road, "Information fields")
    road.click(road.driver.find_element(By.XPATH, "//tr[td[text()='Floor']]//button"))
    shown(road, "Information fields")
    road.check(not errors(road), "the Floor field is cleared: %s" % errors(road))
    road.check(value(company, "SELECT COUNT(*) FROM SystemPreferences WHERE PreferenceValue = "
                              "'Floor' AND Name LIKE 'Department.info%d%%'" % spare) == 0,
               "%s: the Floor field is gone" % product)
    return numbers


def add_tax_code(road, company, name, formula):
    new_form(road, "Tax codes", "Tax codes", "Add a tax code", "Tax code")
    type_into(road, "tcname", name)
    type_into(road, "tcformula", formula)
    click_button(road, "Save")
    shown(road, "Tax codes")
    road.check(not errors(road), "the tax code %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM TaxCode WHERE Name = '%s'" % name)


def add_department(road, company, name, code, parent=None, cost_centre=None):
    new_form(road, "Departments", "Departments", "Add a department", "Department")
    type_into(road, "dname", name)
    type_into(road, "dcode", code)
    type_into(road, "dcomments", "The %s people" % name)
    if parent:
        choose(road, "dparent", parent)
    if cost_centre:
        type_into(road, "info1", cost_centre)
    click_button(road, "Save")
    shown(road, "Departments")
    road.check(not errors(road), "the department %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM Unit WHERE Name = '%s' AND RootId = 1" % name)


def departments(road, company, product, numbers):
    engineering = add_department(road, company, "Engineering", "ENG")
    field = add_department(road, company, "Field work", "FW", "Engineering", "CC-110")
    stored = rows(company, "SELECT Code, Comments, ParentId, Info%d, DisabledSetting FROM Unit "
                           "WHERE Id = %d" % (numbers["Department"], field))
    road.check(stored == [("FW", "The Field work people", engineering, "CC-110", 0)],
               "%s: Field work is stored as typed: %r" % (product, stored))
    save_unchanged(road, company, "department", field, "Department", "Departments",
                   "%s: the department Field work" % product)
    spare = add_department(road, company, "Spare", "SP")
    delete_from_list(road, "Departments", "Departments", "Spare")
    road.check(value(company, "SELECT COUNT(*) FROM Unit WHERE Id = %d" % spare) == 0 and
               value(company, "SELECT COUNT(*) FROM Unit WHERE Id = %d" % field) == 1,
               "%s: Spare is deleted, Field work stays" % product)


def add_client(road, company, name, code, region=None, rate=None):
    new_form(road, "Clients", "Clients", "Add a client", "Client")
    type_into(road, "cname", name)
    type_into(road, "ccode", code)
    type_into(road, "ccomments", "Client since spring")
    if region:
        choose(road, "info1", region)
    if rate:
        type_into(road, "crate", rate)
    click_button(road, "Save")
    shown(road, "Clients")
    road.check(not errors(road), "the client %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM Unit WHERE Name = '%s' AND RootId = 2" % name)


def negative_rate_refused(road, company, product):
    """A client billed at a negative rate: refused on the rate, the typed rate kept."""
    new_form(road, "Clients", "Clients", "Add a client", "Client")
    type_into(road, "cname", "Refunds")
    type_into(road, "crate", "-5")
    click_button(road, "Save")
    shown(road, "Client")
    rate = road.driver.find_element(By.ID, "crate")
    road.check(any("The rate can not be less than 0." in e for e in errors(road)) and
               rate.get_attribute("aria-invalid") == "true" and
               rate.get_attribute("value") == "-5",
               "%s: a rate of -5 is refused on its field: %s" % (product, errors(road)))
    road.check(value(company, "SELECT COUNT(*) FROM Unit WHERE Name = 'Refunds'") == 0,
               "%s: the refused client is not stored" % product)


def clients(road, company, product, numbers):
    negative_rate_refused(road, company, product)
    acme = add_client(road, company, "Acme", "AC", "South", "85")
    stored = rows(company, "SELECT Code, Comments, Info%d FROM Unit WHERE Id = %d"
                  % (numbers["Client"], acme))
    road.check(stored == [("AC", "Client since spring", "South")],
               "%s: Acme is stored as typed: %r" % (product, stored))
    road.check(value(company, "SELECT COUNT(*) FROM TaskRateEntry E JOIN TimesheetUnitConfig C "
                              "ON C.TaskRateId = E.TaskRateId WHERE C.UnitId = %d AND "
                              "E.HourlyRate = 85" % acme) == 1,
               "%s: Acme is billed at 85" % product)
    save_unchanged(road, company, "client", acme, "Client", "Clients",
                   "%s: the client Acme" % product)
    spare = add_client(road, company, "Gone", "GO")
    delete_from_list(road, "Clients", "Clients", "Gone")
    road.check(value(company, "SELECT COUNT(*) FROM Unit WHERE Id = %d" % spare) == 0 and
               value(company, "SELECT COUNT(*) FROM Unit WHERE Id = %d" % acme) == 1,
               "%s: Gone is deleted, Acme stays" % product)


def add_employee_type(road, company, name, description, grade=None):
    new_form(road, "Employee types", "Employee types", "Add an employee type", "Employee type")
    type_into(road, "ename", name)
    type_into(road, "edescription", description)
    if grade:
        type_into(road, "info1", grade)
    click_button(road, "Save")
    shown(road, "Employee types")
    road.check(not errors(road), "the employee type %s is added: %s" % (name, errors(road)))
    return value(company, "SELECT Id FROM EmployeeType WHERE Name = '%s'" % name)


def employee_types(road, company, product, numbers):
    contractor = add_employee_type(road, company, "Contractor", "Paid by the hour", "G3")
    stored = rows(company, "SELECT Description, Info%d FROM EmployeeType WHERE Id = %d"
                  % (numbers["EmployeeType"], contractor))
    road.check(stored == [("Paid by the hour", "G3")],
               "%s: Contractor is stored as typed: %r" % (product, stored))
    save_unchanged(road, company, "employeetype", contractor, "Employee type", "Employee types",
                   "%s: the employee type Contractor" % product)
    spare = add_employee_type(road, company, "Seasonal", "Summer only")
    delete_from_list(road, "Employee types", "Employee types", "Seasonal")
    road.check(value(company, "SELECT COUNT(*) FROM EmployeeType WHERE Id = %d" % spare) == 0 and
               value(company, "SELECT COUNT(*) FROM EmployeeType WHERE Id = %d"
                     % contractor) == 1,
               "%s: Seasonal is deleted, Contractor stays" % product)


def add_expense_type(road, name, code, tax_code=None):
    new_form(road, "Expense types", "Expense types", "Add an expense type", "Expense type")
    type_into(road, "xname", name)
    type_into(road, "xcode", code)
    type_into(road, "xdescription", "%s on the road" % name)
    type_into(road, "xformula", "$gross")
    if tax_code:
        road.click(road.driver.find_element(
            By.XPATH, "//tr[td/label[text()='%s']]//input[@type='checkbox']" % tax_code))
    click_button(road, "Save")


def expense_types(road, company, product):
    vat = add_tax_code(road, company, "VAT", "$net*0.2")
    add_expense_type(road, "Taxi", "TX", "VAT")
    shown(road, "Expense types")
    road.check(not errors(road), "the expense type Taxi is added: %s" % errors(road))
    stored = rows(company, "SELECT Code, Description, NetFormula, TaxCodeId1, Formula1, "
                           "TaxCodeId2 FROM ExpenseType WHERE Name = 'Taxi'")
    road.check(len(stored) == 1 and stored[0][:4] == ("TX", "Taxi on the road", "$gross", vat) and
               stored[0][4] and stored[0][5] in (None, ""),
               "%s: Taxi is stored as typed, with VAT: %r" % (product, stored))
    taxi = value(company, "SELECT Id FROM ExpenseType WHERE Name = 'Taxi'")
    save_unchanged(road, company, "expensetype", taxi, "Expense type", "Expense types",
                   "%s: the expense type Taxi" % product)

    # The shipped Meals keeps its name to itself, whatever the letters typed.
    add_expense_type(road, " meals", "ML2")
    shown(road, "Expense type")
    road.check("Record already exists." in " ".join(errors(road)),
               "%s: a second Meals is refused: %s" % (product, errors(road)))
    road.check(value(company, "SELECT COUNT(*) FROM ExpenseType WHERE UPPER(Name) LIKE "
                              "'%MEALS%'") == 1, "%s: one Meals" % product)

    add_expense_type(road, "Parking", "PK")
    shown(road, "Expense types")
    parking = value(company, "SELECT Id FROM ExpenseType WHERE Name = 'Parking'")
    delete_from_list(road, "Expense types", "Expense types", "Parking")
    road.check(value(company, "SELECT COUNT(*) FROM ExpenseType WHERE Id = %d" % parking) == 0 and
               value(company, "SELECT COUNT(*) FROM ExpenseType WHERE Id = %d" % taxi) == 1,
               "%s: Parking is deleted, Taxi stays" % product)


def go(road, company, product):
    road.first_sign_in(ADMIN_PASSWORD)
    numbers = fields(road, company, product)
    departments(road, company, product, numbers)
    clients(road, company, product, numbers)
    employee_types(road, company, product, numbers)
    expense_types(road, company, product)


def run(program, source, sqlite_scripts, postgresql_scripts):
    return on_each_product(program, source, sqlite_scripts, postgresql_scripts, go)


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
