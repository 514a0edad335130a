#!/usr/bin/python3
"""A browser goes the expense road, on a company database of each product: SQLite, and
PostgreSQL when the test cluster is named (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER). After first-run
setup the administrator adds an employee, a project, a tax code and an expense type that uses
it, all on the pages. The employee enters an expense sheet of two lines, each with its
project, units, unit price and tax, and sees the page work out the amount and the net amount;
she saves, reopens the sheet and finds every value kept; the stored rows hold the amounts and
taxes worked out by hand here. The list shows the sheet's status in words, the sheet the
expense type by its name. A time-off request whose last day comes before its first is refused
with that reason. axe-core runs on every page visited: no serious or critical accessibility
violation may be found.

usage: expense_page_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                            <folder of the PostgreSQL scripts>
"""
import os
import sys

from selenium.webdriver.common.by import By

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from company_pages import (ADMIN_PASSWORD, add_expense_type, add_project,  # noqa: E402
                           add_tax_code, add_user, choose, click_button, enter_expense_line,
                           errors, rows, scaled_numbers, shown, sign_in, sign_in_admin,
                           sign_out, this_week,
                           type_into, user_id, value)
from foreign_site_road import on_each_product  # noqa: E402

# Two lines worked out by hand: units times price is the amount; the tax is a quarter of the
# net amount, so the net amount is the amount less a fifth of it.
LINES = (
    {"type": "Travel", "day": this_week(1), "project": "Harbour", "units": "40",
     "price": "0.50", "tax code": "Sales tax", "tax": "4.00", "description": "Car to the site",
     "amount": "20.00", "net": "16.00"},
    {"type": "Travel", "day": this_week(2), "project": "Harbour", "units": "3",
     "price": "12.50", "tax code": "Sales tax", "tax": "7.50", "description": "Lunches",
     "amount": "37.50", "net": "30.00"},
)


def field(road, element_id):
    return road.driver.find_element(By.ID, element_id).get_attribute("value")


def go(road, company, product):
    driver = road.driver
    road.first_sign_in(ADMIN_PASSWORD)
    add_user(road, "Olga", "Owner", "olga")
    add_project(road, "Harbour", "100")
    tax = add_tax_code(road, company, "Sales tax", "$net*0.25")
    kind = add_expense_type(road, company, "Travel", ("Sales tax",))
    road.check(value(company, "SELECT TaxCodeId1 FROM ExpenseType WHERE Id = %s" % kind) == tax,
               "%s: the type uses the tax code" % product)
    sign_out(road)

    olga = user_id(company, "olga")
    sign_in(road, "olga")
    road.click(driver.find_element(By.LINK_TEXT, "Expenses"))
    shown(road, "Expense sheets")
    road.click(driver.find_element(By.LINK_TEXT, "New expense sheet"))
    shown(road, "Expense sheet")
    road.audit("the new expense sheet")
    type_into(road, "description", "Harbour visit")
    type_into(road, "sheetdate", this_week(0))
    first = LINES[0]
    enter_expense_line(road, first)
    road.check(field(road, "amount") == first["amount"],
               "the page works out the amount: %s" % field(road, "amount"))
    road.check(field(road, "netamount") == first["net"],
               "the page works out the net amount: %s" % field(road, "netamount"))
    click_button(road, "Save")
    shown(road, "Expense sheets")
    road.check(not errors(road), "the sheet is saved: %s" % errors(road))
    road.check("Open" in driver.page_source, "the list shows the status in words")
    road.check("#" not in driver.find_element(By.CSS_SELECTOR, "table.grid").text,
               "the list shows no template text")
    road.audit("the expense list")

    # The second line on the sheet itself.
    road.click(driver.find_element(By.CSS_SELECTOR, "td a[href*='expense=']"))
    shown(road, "Expense sheet")
    second = LINES[1]
    enter_expense_line(road, second)
    road.check(field(road, "amount") == second["amount"] and
               field(road, "netamount") == second["net"],
               "the page works out the second line's totals")
    click_button(road, "Save")
    shown(road, "Expense sheet")
    road.check(not errors(road), "the second line is saved: %s" % errors(road))

    # Reopened, the sheet shows every value as entered.
    driver.get(road.base + "/zq.exe?nextpage=expenses/list")
    shown(road, "Expense sheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "td a[href*='expense=']"))
    shown(road, "Expense sheet")
    road.audit("the expense sheet with its lines")
    table = driver.find_element(By.CSS_SELECTOR, "table.grid").text
    cells = [[td.text for td in tr.find_elements(By.TAG_NAME, "td")]
             for tr in driver.find_elements(By.CSS_SELECTOR, "table.grid tbody tr")]
    stored = rows(company, "SELECT e.NumberOfUnits, e.ExpenseRate FROM ExpenseEntry e JOIN "
                  "Expense x ON x.Id = e.ExpenseId WHERE x.UserId = %d ORDER BY e.EntryDate"
                  % olga)
    wanted = [["" if v is None else "%.2f" % float(v) for v in line] for line in stored]
    road.check([c[4:6] for c in cells] == wanted,
               "%s: units and prices as stored, at their scale: %s, stored %s"
               % (product, [c[4:6] for c in cells], stored))
    scaled_numbers(road, "the expense sheet with its lines")
    for line in LINES:
        for shown_value in ("Travel", "Harbour", "Sales tax", line["description"],
                            line["amount"], line["net"], line["tax"]):
            road.check(shown_value in table, "the sheet shows %s of %s" %
                       (shown_value, line["description"]))
    road.check("Open" in driver.find_element(By.CSS_SELECTOR, "p.period").text,
               "the sheet shows its status in words")

    # The stored rows hold the amounts worked out by hand.
    stored = rows(company, "SELECT e.Description, e.Amount, e.NetAmount, e.TaxCodeId1, "
                  "e.TaxAmount1, e.ExpenseTypeId FROM ExpenseEntry e JOIN Expense x ON "
                  "x.Id = e.ExpenseId WHERE x.UserId = %d AND e.ExpenseTypeId = %d "
                  "ORDER BY e.EntryDate" % (olga, kind))
    wanted = [(line["description"], float(line["amount"]), float(line["net"]), tax,
               float(line["tax"]), kind) for line in LINES]
    road.check([(d, float(a), float(n), t, float(x), k) for d, a, n, t, x, k in stored] == wanted,
               "%s: the stored lines %r" % (product, stored))
    road.check(value(company, "SELECT COUNT(*) FROM ExpenseEntry WHERE ProjectId IS NULL") == 0,
               "%s: every line keeps its project" % product)
    units = rows(company, "SELECT NumberOfUnits, ExpenseRate FROM ExpenseEntry WHERE "
                 "ExpenseTypeId = %d ORDER BY EntryDate" % kind)
    road.check([(float(u), float(p)) for u, p in units] == [(40.0, 0.5), (3.0, 12.5)],
               "%s: units and prices typed on a plain type are stored: %r" % (product, units))

    worked_out(road, company, product, olga)

    # A time-off request whose last day comes before its first is refused with that reason.
    driver.get(road.base + "/zq.exe?nextpage=timeoff/request")
    shown(road, "Request time off")
    choose(road, "type", "Vacation")
    type_into(road, "first", this_week(3))
    type_into(road, "firsthours", "8")
    type_into(road, "last", this_week(1))
    type_into(road, "lasthours", "8")
    road.click(driver.find_element(By.CSS_SELECTOR, "form.card button"))
    shown(road, "Request time off")
    said = " ".join(errors(road))
    road.check("The last day comes before the first day." in said,
               "the request is refused with its reason: %r" % said)
    road.audit("the refused time-off request")


def worked_out(road, company, product, olga):
    """A hotel night of 120.00 with VAT picked and its amount left empty: the sheet works out
    a net amount of 100.00 and a tax of 20.00. Then 150 km of a per-unit type of 0.40 a km:
    the page offers the rate and works out 60.00."""
    driver = road.driver
    sign_out(road)
    sign_in_admin(road)
    vat = add_tax_code(road, company, "VAT", "$net*0.2")
    hotel = add_expense_type(road, company, "Hotel", ("VAT",))
    mileage = add_expense_type(road, company, "Car mileage", per_unit=("km", "0.40"))
    sign_out(road)
    sign_in(road, "olga")
    driver.get(road.base + "/zq.exe?nextpage=expenses/list")
    shown(road, "Expense sheets")
    road.click(driver.find_element(By.CSS_SELECTOR, "td a[href*='expense=']"))
    shown(road, "Expense sheet")
    choose(road, "type", "Hotel")
    type_into(road, "linedate", this_week(3))
    type_into(road, "amount", "120.00")
    choose(road, "taxcode1", "VAT")
    road.check(field(road, "netamount") == "",
               "the page leaves the net amount to be worked out: %r" % field(road, "netamount"))
    type_into(road, "linedescription", "Hotel night")
    click_button(road, "Save")
    shown(road, "Expense sheet")
    road.check(not errors(road), "the hotel night is saved: %s" % errors(road))
    stored = [(float(a), float(n), t, float(x)) for a, n, t, x in rows(
        company, "SELECT Amount, NetAmount, TaxCodeId1, TaxAmount1 FROM ExpenseEntry WHERE "
        "ExpenseTypeId = %d" % hotel)]
    road.check(stored == [(120.0, 100.0, vat, 20.0)],
               "%s: VAT worked out on the line: %r" % (product, stored))
    table = driver.find_element(By.CSS_SELECTOR, "table.grid").text
    road.check("100.00" in table and "20.00" in table, "the sheet shows the net and the tax")

    choose(road, "type", "Car mileage")
    road.check(field(road, "unitprice") == "0.40",
               "the page offers the type's rate: %r" % field(road, "unitprice"))
    type_into(road, "linedate", this_week(4))
    type_into(road, "units", "150")
    road.check(field(road, "amount") == "60.00",
               "the page works out 150 km: %r" % field(road, "amount"))
    type_into(road, "linedescription", "To the harbour")
    road.audit("a per-unit line")
    click_button(road, "Save")
    shown(road, "Expense sheet")
    road.check(not errors(road), "the mileage is saved: %s" % errors(road))
    stored = [(float(u), float(p), float(a)) for u, p, a in rows(
        company, "SELECT NumberOfUnits, ExpenseRate, Amount FROM ExpenseEntry WHERE "
        "ExpenseTypeId = %d" % mileage)]
    road.check(stored == [(150.0, 0.4, 60.0)],
               "%s: the mileage priced from its type: %r" % (product, stored))


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_each_product(*sys.argv[1:5], go))
