#!/usr/bin/python3
"""An integration program keeps the company's settings over the XML API, over HTTP with a cookie
jar that keeps the session: user-defined field definitions, users' time-off allowances in days
and in hours, expense types with their tax codes, expense sheets, and users' overtime rules. On a new company of
the product ZQ_API_PRODUCT names (SQLite, or PostgreSQL with the test cluster); the allowances
are read once more on a company that counts time off in hours.

usage: api_settings_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                            <folder of the PostgreSQL scripts>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_people_road import ELLA_PASSWORD, authorise, head, logged_in  # noqa: E402
from api_road import results  # noqa: E402
from api_server import ADMIN_PASSWORD, old_digest, on_product  # noqa: E402


def preference(name, value):
    return ("INSERT INTO SystemPreferences (Name, PreferenceValue) VALUES ('%s', '%s')"
            % (name, value))


# The administrators hold every right of the XML API; Ella holds the Employee role only and
# works 8 hours a day. A timesheet field "Ref", a user drop-down "Colour" (Red by default, or
# Green), two overtime rules, two tax codes and a payment method.
COMPANY = [
    "INSERT INTO RolePermission (RoleId, ActionId) VALUES (1, 1027)",
    "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
    "ExternalId, Disabled, LanguageId, HoursPerDay) VALUES (4, 'Ella', 'Employee', '', '', "
    "'1899-12-31', '2100-01-01', '', 0, 1, 8)",
    "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
    "ForcePasswordChange, DisablePasswordChange) VALUES (4, 'ella', '%s', '2100-01-01', "
    "'2100-01-01', 0, 0)" % old_digest("ella", ELLA_PASSWORD),
    "INSERT INTO UserRole (UserId, RoleId) VALUES (4, 2)",
    "INSERT INTO UserUnit (UserId, UnitId) VALUES (4, 1)",
    preference("ReportPeriod.enableinfo1", "1"),
    preference("ReportPeriod.info1", "Ref"),
    preference("ReportPeriod.info1.type", "Text"),
    preference("ReportPeriod.info1.maximum", "12"),
    preference("User.enableinfo3", "1"),
    preference("User.info3", "Colour"),
    preference("User.info3.type", "Drop-down"),
    preference("User.info3.option", "Red"),
    preference("User.info3.option1", "Green"),
    preference("User.info3.defaultvalue", "Red"),
    "INSERT INTO OvertimeRule (Id, Name, Description, Enabled, TemplateType) "
    "VALUES (30, 'Standard', 'Over 40 a week', 1, 2)",
    "INSERT INTO OvertimeRule (Id, Name, Description, Enabled, TemplateType) "
    "VALUES (31, 'Odd', NULL, 0, 6)",
    "INSERT INTO TaxCode (Id, Name, Formula, Disabled) VALUES (40, 'GST', '$net*0.05', 0)",
    "INSERT INTO TaxCode (Id, Name, Formula, Disabled) VALUES (41, 'PST', '$net*0.07', 1)",
    "INSERT INTO PaymentMethod (Id, Name, Description, Disabled) VALUES (45, 'Card', 'Company', 0)",
    preference("ExpenseEntry.enableinfo1", "1"),
    preference("ExpenseEntry.info1", "Receipt"),
    preference("ExpenseEntry.info1.type", "Text"),
    preference("ExpenseEntry.enableinfo2", "0"),
    preference("ExpenseEntry.info2", "Hidden"),
    preference("ExpenseEntry.info2.type", "Text"),
]


def sessions(base):
    authorise(base)
    admin = logged_in(base, "admin", ADMIN_PASSWORD)
    ella = logged_in(base, "ella", ELLA_PASSWORD)

    def sender(client):
        def send(commands, version="6.7.4"):
            return client.post(head(version) + '<Request actionOnError="continue">%s</Request>'
                               % commands)[1]
        return send
    return sender(admin), sender(ella)


def checker(product):
    failures = []

    def check(condition, what):
        if not condition:
            failures.append("%s: %s" % (product, what))
            # Shown at once, should a later step fail outright.
            print("FAILED:", failures[-1], flush=True)
    return failures, check


def said(answer):
    """The results with their messages, for a failure's text."""
    return [(rs.tag, rs.get("statusCode"), rs.get("statusMessage")) for rs in answer]


def fields_of(answer):
    return [(f.findtext("Class"), f.findtext("Index"), f.findtext("Name")) for f in answer]


def options_of(field):
    return [(o.text, o.get("default")) for o in field.iter("Option")]


def user_defined_fields(send, plain, company, check):
    answer = send('<UserDefinedFieldQuery/><UserDefinedFieldQuery DetailedInformation="0">'
                  '<SearchParam><Class>Timesheet</Class></SearchParam></UserDefinedFieldQuery>'
                  '<UserDefinedFieldQuery><SearchParam><Class>user</Class><Type>Dropdown</Type>'
                  '</SearchParam></UserDefinedFieldQuery>')
    check(results(answer) == [("UserDefinedFieldQueryRs", 0)] * 3 and len(answer[0]) == 0,
          "field queries: %s" % said(answer))
    sheet = answer[1].findall("UserDefinedField")
    check(fields_of(sheet) == [("Timesheet", "1", "Ref")] + [("Timesheet", str(n), None)
                                                              for n in range(2, 6)] and
          [e.tag for e in sheet[1]] == ["Class", "Index"] and
          sheet[0].findtext("TextUserDefinedField/MaxLength") == "12" and
          sheet[0].findtext("Type") == "Text" and sheet[0].findtext("Enabled") == "true",
          "the timesheet's fields, detailed whatever asked: %s" % fields_of(sheet))
    colour = answer[2].findall("UserDefinedField")
    check(fields_of(colour) == [("User", "3", "Colour")] and
          options_of(colour[0]) == [("Red", "1"), ("Green", None)],
          "the drop-down found by its API type name: %s" % fields_of(colour))

    # Refusals, each leaving the definitions as they were.
    before = company.value("SELECT COUNT(*) FROM SystemPreferences")
    refused = [
        ("", 2005, "Class"),
        ("<Class>Nope</Class><Index>1</Index>", 2016, "Class"),
        ("<Class>User</Class>", 2005, "Index"),
        ("<Class>User</Class><Index>x</Index>", 2016, "Index"),
        ("<Class>User</Class><Index>0</Index>", 2016, "Index"),
        ("<Class>User</Class><Index>6</Index><Type>Text</Type>", 2016, "Index"),
        ("<Class>User</Class><Index>1</Index>", 2005, "Type"),
        ("<Class>User</Class><Index>1</Index><Type>Blob</Type>", 2016, "Type"),
        ("<Class>User</Class><Index>3</Index><Type>Date</Type>", 2016, "Type"),
        ("<Class>User</Class><Index>3</Index><Name></Name>", 2016, "Name"),
        ("<Class>User</Class><Index>3</Index><Name>Hue</Name>", 2005,
         "DropdownUserDefinedField"),
        ("<Class>User</Class><Index>3</Index><DropdownUserDefinedField><Option/>"
         "</DropdownUserDefinedField>", 2016, "Option"),
        ("<Class>Client</Class><Index>1</Index><Type>Number</Type><NumberUserDefinedField>"
         "<DecimalPoint/></NumberUserDefinedField>", 2016, "DecimalPoint"),
        ("<Class>Client</Class><Index>1</Index><Type>Date</Type><DateUserDefinedField>"
         "<MinDate>February 30, 2024</MinDate></DateUserDefinedField>", 2016, "MinDate"),
    ]
    answer = send("".join("<UserDefinedFieldMod>%s</UserDefinedFieldMod>" % r[0]
                          for r in refused))
    got = [(int(rs.get("statusCode")), rs.get("statusMessage", "")) for rs in answer]
    for (request, code, tag), (status, message) in zip(refused, got):
        check(status == code and tag in message,
              "%s answers %d naming %s: %d %s" % (request, code, tag, status, message))
    check(company.value("SELECT COUNT(*) FROM SystemPreferences") == before,
          "refused changes store nothing")
    answer = plain('<UserDefinedFieldMod><Class>User</Class><Index>3</Index>'
                   '<Name>Hue</Name></UserDefinedFieldMod>')
    check(results(answer) == [("UserDefinedFieldModRs", 2009)], "a plain user: %s"
          % said(answer))
    check(results(send('<UserDefinedFieldMod><Class>User</Class><Index>3</Index>'
                       '</UserDefinedFieldMod>', "6.7"))[0][1] != 0,
          "no field changes before version 7")

    # Options are added, never removed; the default moves to an option named with it.
    answer = send('<UserDefinedFieldMod><Class>User</Class><Index>3</Index><Type>Dropdown</Type>'
                  '<DropDownUserDefinedField><Option>Blue</Option><Option>Red</Option>'
                  '</DropDownUserDefinedField></UserDefinedFieldMod>'
                  '<UserDefinedFieldMod><Class>User</Class><Index>3</Index><Required>1</Required>'
                  '<DropdownUserDefinedField><Option default="1">Green</Option>'
                  '</DropdownUserDefinedField></UserDefinedFieldMod>')
    check(results(answer) == [("UserDefinedFieldModRs", 0)] * 2 and
          options_of(answer[0][0]) == [("Red", "1"), ("Green", None), ("Blue", None)] and
          options_of(answer[1][0]) == [("Red", None), ("Green", "1"), ("Blue", None)] and
          answer[1][0].findtext("Required") == "true",
          "drop-down options: %s" % said(answer))
    # New definitions of each kind in empty slots.
    answer = send('<UserDefinedFieldMod><Class>Department</Class><Index>12</Index>'
                  '<Type>dropdown</Type><Name>Region</Name><Enabled>1</Enabled>'
                  '<DropdownUserDefinedField><Option>North</Option></DropdownUserDefinedField>'
                  '</UserDefinedFieldMod>'
                  '<UserDefinedFieldMod><Class>Client</Class><Index>1</Index><Type>Number</Type>'
                  '<Name>Size</Name><NumberUserDefinedField><MinValue>1</MinValue>'
                  '<MaxValue>10.5</MaxValue><DecimalPoint>2</DecimalPoint>'
                  '</NumberUserDefinedField></UserDefinedFieldMod>'
                  '<UserDefinedFieldMod><Class>TimesheetCell</Class><Index>2</Index>'
                  '<Type>Date</Type><Name>Seen</Name><DateUserDefinedField>'
                  '<MinDate>March 1, 2024</MinDate><MaxDate/></DateUserDefinedField>'
                  '</UserDefinedFieldMod>')
    check(results(answer) == [("UserDefinedFieldModRs", 0)] * 3, "new definitions: %s"
          % said(answer))
    region, size, seen = (rs.find("UserDefinedField") for rs in answer)
    check(region.findtext("Type") == "Dropdown" and region.findtext("Index") == "12" and
          company.value("SELECT PreferenceValue FROM SystemPreferences WHERE Name = "
                        "'Department.info12.type'") == "Drop-down",
          "a drop-down is stored as Drop-down")
    check(float(size.findtext("NumberUserDefinedField/MaxValue")) == 10.5 and
          size.findtext("NumberUserDefinedField/DecimalPoint") == "2" and
          size.findtext("NumberUserDefinedField/DefaultValue") == "" and
          size.findtext("Enabled") == "false",
          "a number field: %s" % [(e.tag, e.text) for e in size.iter()])
    check(seen.findtext("Class") == "TimesheetCell" and
          seen.findtext("DateUserDefinedField/MinDate") == "March 1, 2024" and
          seen.findtext("DateUserDefinedField/MaxDate") == "",
          "a date field: %s" % [(e.tag, e.text) for e in seen.iter()])
    found = send('<UserDefinedFieldQuery><SearchParam><Class>TimesheetCell</Class>'
                 '<Index>2</Index></SearchParam></UserDefinedFieldQuery>')
    check(fields_of(found[0]) == [("TimesheetCell", "2", "Seen")],
          "the query reports the slot the change named: %s" % fields_of(found[0]))


# Accrual and reset in days: 2 days at 8 hours are 16 hours.
ALLOWANCE = ('<UserTimeOffAdd><userref><LoginName>tom</LoginName></userref>'
             '<timeoffref><Name>Vacation</Name></timeoffref><DaysAllowed>5</DaysAllowed>'
             '<AccrueType>Yearly</AccrueType><AccrueDays>2</AccrueDays><AccrueYearlyInfo>'
             '<Month>3</Month><MonthDay>15</MonthDay></AccrueYearlyInfo>'
             '<ResetType>weekly</ResetType><ResetHours>4</ResetHours><ResetWeeklyInfo>'
             '<WeekDay>4</WeekDay></ResetWeeklyInfo></UserTimeOffAdd>')


def stored_allowance(company):
    columns = ["TotalHoursAllowed", "AccrueHours", "ResetHours", "AccrueFrequencyType",
               "ResetFrequencyType"]
    return [float(company.value("SELECT %s FROM UserTimeoff WHERE UserId = (SELECT UserId FROM Login WHERE LoginName = 'tom') AND TimeoffId = "
                                 "(SELECT Id FROM Timeoff WHERE Name = 'Vacation')" % c))
            for c in columns]


def time_off(send, plain, company, check):
    answer = send('<TimeOffQuery><DefaultInformation/><SearchParam><Name>Sick</Name>'
                  '</SearchParam></TimeOffQuery><TimeOffQuery DetailedInformation="0">'
                  '<SearchParam><Code>VAC</Code></SearchParam></TimeOffQuery>'
                  '<TimeOffQuery><SearchParam><AccrueType>None</AccrueType></SearchParam>'
                  '</TimeOffQuery>')
    new = answer[0].find("TimeOff")
    check([(e.tag, e.text) for e in new] == [("Id", None), ("Name", None), ("Code", None),
                                             ("Description", None), ("Enabled", "true")],
          "a new type's defaults: %s" % [(e.tag, e.text) for e in new])
    check([[e.tag for e in t] for t in answer[1]] == [["Id"]] and
          sorted(t.findtext("Name") for t in answer[2]) == ["Personal", "Sick", "Vacation"],
          "time-off types found")

    check(results(plain(ALLOWANCE)) == [("UserTimeOffAddRs", 2009)],
          "a plain user sets no allowance")
    answer = send(ALLOWANCE)
    check(results(answer) == [("UserTimeOffAddRs", 0)], "UserTimeOffAdd: %s" % said(answer))
    check(stored_allowance(company) == [40.0, 16.0, 4.0, 5.0, 1.0],
          "days are stored as hours: %s" % stored_allowance(company))
    check(str(company.value("SELECT AccrueExecuteDate FROM UserTimeoff WHERE UserId = (SELECT UserId FROM Login WHERE LoginName = 'tom')"))
          .startswith("2002-03-15") and
          str(company.value("SELECT ResetExecuteDate FROM UserTimeoff WHERE UserId = (SELECT UserId FROM Login WHERE LoginName = 'tom')"))
          .startswith("2002-01-04"), "the schedules' days are dates in 2002")
    given = answer[0].find("UserTimeOff")
    check(given.findtext("MeasuredIn") == "Days" and float(given.findtext("DaysAllowed")) == 5 and
          float(given.findtext("AccrueDays")) == 2 and float(given.findtext("ResetDays")) == 0.5
          and given.findtext("AccrueYearlyInfo/Month") == "3" and
          given.findtext("AccrueYearlyInfo/MonthDay") == "15" and
          given.findtext("ResetWeeklyInfo/WeekDay") == "4" and
          given.findtext("AccrueType") == "Yearly" and given.findtext("ResetType") == "Weekly",
          "hours are answered as days: %s" % [(e.tag, e.text) for e in given.iter()])

    # Refusals, and what the whole replacement of an allowance means.
    refused = [
        ("<timeoffref><Name>Vacation</Name></timeoffref>", 2005, "userref"),
        ("<userref><LoginName>tom</LoginName></userref>", 2005, "timeoffref"),
        ("%s<HoursAllowed>x</HoursAllowed>", 2016, "HoursAllowed"),
        ("%s<AccrueType>Monthly</AccrueType><AccrueMonthlyInfo><MonthDay>3</MonthDay>"
         "</AccrueMonthlyInfo>", 2005, "AccrueHours or AccrueDays"),
        ("%s<ResetType>Monthly</ResetType><ResetHours>1</ResetHours><ResetDays>1</ResetDays>"
         "<ResetMonthlyInfo><MonthDay>3</MonthDay></ResetMonthlyInfo>", 2023,
         "ResetHours and ResetDays"),
        ("%s<AccrueType>Monthly</AccrueType><AccrueHours>1</AccrueHours>", 2005,
         "AccrueMonthlyInfo"),
        ("%s<AccrueType>Yearly</AccrueType><AccrueHours>1</AccrueHours><AccrueYearlyInfo>"
         "<Month>13</Month><MonthDay>1</MonthDay></AccrueYearlyInfo>", 2016, "Month"),
        ("%s<AccrueType>Yearly</AccrueType><AccrueHours>1</AccrueHours><AccrueYearlyInfo>"
         "<Month>2</Month><MonthDay>30</MonthDay></AccrueYearlyInfo>", 2016, "MonthDay"),
        ("%s<AccrueType>Semi-Monthly</AccrueType><AccrueHours>1</AccrueHours>"
         "<AccrueSemiMonthlyInfo><Offset>0</Offset></AccrueSemiMonthlyInfo>", 2016, "Offset"),
    ]
    refs = ("<userref><LoginName>tom</LoginName></userref><timeoffref><Name>Vacation</Name>"
            "</timeoffref>")
    answer = send("".join("<UserTimeOffMod>%s</UserTimeOffMod>"
                          % (r[0] % refs if "%s" in r[0] else r[0]) for r in refused), "6.2")
    for (request, code, tag), rs in zip(refused, answer):
        check(int(rs.get("statusCode")) == code and tag in rs.get("statusMessage", ""),
              "%s answers %d naming %s: %s %s" % (request, code, tag, rs.get("statusCode"),
                                                  rs.get("statusMessage")))
    check(stored_allowance(company) == [40.0, 16.0, 4.0, 5.0, 1.0],
          "refused changes keep the allowance")
    answer = send('<UserTimeOffMod>%s<HoursAllowed>12</HoursAllowed><DaysAllowed>9</DaysAllowed>'
                  '<AccrueType>Bi-Weekly</AccrueType><AccrueHours>6</AccrueHours></UserTimeOffMod>'
                  '<UserTimeOffQuery><SearchParam><UserRef><LoginName>tom</LoginName></UserRef>'
                  '<AccrueType>Bi-Weekly</AccrueType></SearchParam></UserTimeOffQuery>' % refs)
    check(results(answer) == [("UserTimeOffModRs", 0), ("UserTimeOffQueryRs", 0)],
          "UserTimeOffMod: %s" % said(answer))
    check(stored_allowance(company) == [12.0, 6.0, 0.0, 2.0, 0.0],
          "hours win over days; a schedule not named is cleared: %s" % stored_allowance(company))
    found = answer[1].findall("UserTimeOff")
    check(len(found) == 1 and float(found[0].findtext("DaysAllowed")) == 1.5 and
          float(found[0].findtext("AccrueDays")) == 0.75 and
          found[0].findtext("AccrueType") == "Bi-Weekly" and
          found[0].find("AccrueBiWeeklyInfo") is None and found[0].findtext("ResetType") == "None",
          "hours read back as days: %s" % [(e.tag, e.text) for e in found[0].iter()] if found
          else "no allowance found")


def in_hours(base, company, product):
    """On a company counting time off in hours, the allowance answers in hours."""
    failures, check = checker(product)
    send, _ = sessions(base)
    add_tom(send, check)
    answer = send(ALLOWANCE)
    given = answer.find("UserTimeOffAddRs/UserTimeOff")
    check(given is not None and given.findtext("MeasuredIn") == "Hours" and
          float(given.findtext("HoursAllowed")) == 40 and
          float(given.findtext("AccrueHours")) == 16 and
          float(given.findtext("ResetHours")) == 4 and given.find("DaysAllowed") is None,
          "hours answered as hours: %s" % said(answer))
    return failures


def expense_types(send, plain, company, check):
    answer = send('<TaxCodeQuery><SearchParam><Enabled>1</Enabled></SearchParam></TaxCodeQuery>'
                  '<PaymentMethodQuery DetailedInformation="0"><SearchParam/>'
                  '</PaymentMethodQuery><ExpenseTypeQuery><DefaultInformation/>'
                  '</ExpenseTypeQuery>')
    check([(t.findtext("Name"), t.findtext("Formula")) for t in answer[0]] ==
          [("GST", "$net*0.05")] and
          [[(e.tag, e.text) for e in m] for m in answer[1]] == [[("Id", "45")]],
          "tax codes and payment methods")
    check([e.tag for e in answer[2][0]][:5] == ["Name", "Description", "Code", "Enabled",
                                               "RateType"] and
          answer[2][0].findtext("RateType") == "Flat", "a new expense type is flat, without Id")

    add = ('<ExpenseTypeAdd assignId="km"><RateType>rated</RateType><Rate><Amount>0.5</Amount>'
           '</Rate><QuantityName>km</QuantityName><Name>Mileage</Name><Code>MIL</Code>'
           '<ExpenseTypeTaxCodeAdd><TaxCodeRef><Name>GST</Name></TaxCodeRef>'
           '<Formula>$net*0.05</Formula></ExpenseTypeTaxCodeAdd></ExpenseTypeAdd>')
    check(results(plain(add + '<ExpenseTypeDel><ExpenseTypeRef><Name>Meals</Name>'
                        '</ExpenseTypeRef></ExpenseTypeDel>')) ==
          [("ExpenseTypeAddRs", 2009), ("ExpenseTypeDelRs", 2009)],
          "a plain user changes no expense type")
    check(results(send(add, "6.7")) != [("ExpenseTypeAddRs", 0)],
          "no expense type is added before version 7")
    answer = send(add + '<ExpenseTypeMod><ExpenseTypeRef><Id>#km</Id></ExpenseTypeRef>'
                  '<RateType>Flat</RateType><Name>Miles</Name></ExpenseTypeMod>'
                  '<ExpenseTypeMod><ExpenseTypeRef><Id>#km</Id></ExpenseTypeRef>'
                  '<Rate><Amount>0.6</Amount></Rate><ExpenseTypeTaxCodeAdd><TaxCodeRef><Id>40'
                  '</Id></TaxCodeRef><Formula>$net*0.06</Formula></ExpenseTypeTaxCodeAdd>'
                  '<ExpenseTypeTaxCodeAdd><TaxCodeRef><Id>41</Id></TaxCodeRef>'
                  '<Formula>$net*0.07</Formula></ExpenseTypeTaxCodeAdd><ExpenseTypeTaxCodeDel>'
                  '<TaxCodeRef><Id>41</Id></TaxCodeRef></ExpenseTypeTaxCodeDel></ExpenseTypeMod>'
                  '<ExpenseTypeAdd><RateType>Flat</RateType><Name>Meals</Name>'
                  '</ExpenseTypeAdd><ExpenseTypeAdd><RateType>Flat</RateType>'
                  '<GrossToNetFormula>$gross/1.05</GrossToNetFormula><Name>Taxi</Name>'
                  '<Enabled>0</Enabled></ExpenseTypeAdd><ExpenseTypeAdd><RateType>Rated</RateType>'
                  '<Name>Bad</Name><QuantityName>x</QuantityName></ExpenseTypeAdd>')
    check(results(answer) == [("ExpenseTypeAddRs", 0), ("ExpenseTypeModRs", 2016),
                              ("ExpenseTypeModRs", 0), ("ExpenseTypeAddRs", 2017),
                              ("ExpenseTypeAddRs", 0), ("ExpenseTypeAddRs", 2005)],
          "expense type changes: %s" % said(answer))
    mileage = answer[2].find("ExpenseType")
    check(mileage.findtext("Name") == "Mileage" and mileage.findtext("RateType") == "Rated" and
          float(mileage.findtext("Rate/Amount")) == 0.6 and
          mileage.findtext("QuantityName") == "km" and
          [(t.findtext("TaxCodeId"), t.findtext("Formula"))
           for t in mileage.iter("ExpenseTypeTaxCode")] == [("40", "$net*0.06")],
          "a refused kind change keeps the name; the tax code's formula is replaced, the one "
          "added and deleted is gone")
    taxi = answer[4].find("ExpenseType")
    check(taxi.findtext("GrossToNetFormula") == "$gross/1.05" and
          taxi.findtext("Enabled") == "false", "a flat type with its formula")
    for version, tags in [("6.5", ["TaxCodeId"]), ("6.7.4", ["ExpenseTypeTaxCode"])]:
        found = send('<ExpenseTypeQuery><SearchParam><RateType>Rated</RateType></SearchParam>'
                     '</ExpenseTypeQuery>', version).find("ExpenseTypeQueryRs/ExpenseType")
        check(found is not None and [e.tag for e in found if e.tag.startswith("Tax") or
                                     e.tag.startswith("ExpenseTypeTax")] == tags,
              "tax codes listed in version %s" % version)
    answer = send('<ExpenseTypeDel><ExpenseTypeRef><Name>Mileage</Name></ExpenseTypeRef>'
                  '</ExpenseTypeDel><ExpenseTypeDel/>')
    check(results(answer) == [("ExpenseTypeDelRs", 0), ("ExpenseTypeDelRs", 2005)] and
          company.value("SELECT COUNT(*) FROM ExpenseType WHERE Name = 'Mileage'") == 0,
          "ExpenseTypeDel: %s" % said(answer))


def sheet(identity, day, description, status):
    return ("INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, Description, SavedOn, "
            "ReimbursementCurrencyId, Paid) VALUES (%d, %d, 5, '2024-03-%02d', '%s', "
            "'2024-03-%02d 10:00:00', 1, 0)" % (identity, status, day, description, day))


def entry(identity, sheet_id, project, expense_type, amounts, tax=None, rate=None):
    """amounts: (net, gross); rate: (rate, units)."""
    return ("INSERT INTO ExpenseEntry (Id, ExpenseId, ProjectId, ExpenseTypeId, Description, "
            "EntryDate, Amount, NetAmount, CurrencyId, ExpenseRate, NumberOfUnits, "
            "RequestReimbursement, BillToClient, ExchangeValue, TaxCodeId1, TaxAmount1, Info1, "
            "Info2) VALUES (%d, %d, %s, %s, 'Entry %d', '2024-03-04', %s, %s, 1, %s, %s, 1, 0, 1, "
            "%s, %s, 'R-%d', 'hidden')"
            % (identity, sheet_id, project or "NULL", expense_type, identity, amounts[1],
               amounts[0], rate[0] if rate else "NULL", rate[1] if rate else "NULL",
               tax[0] if tax else "NULL", tax[1] if tax else "NULL", identity))


def expense_sheets(send, company, check):
    answer = send('<ProjectAdd><Name>Apollo</Name></ProjectAdd><ExpenseTypeAdd><RateType>Rated'
                  '</RateType><Rate><Amount>0.5</Amount></Rate><QuantityName>km</QuantityName>'
                  '<Name>Km</Name></ExpenseTypeAdd>')
    check(results(answer) == [("ProjectAddRs", 0), ("ExpenseTypeAddRs", 0)],
          "a project and a rated type: %s" % said(answer))
    project = answer.findtext("ProjectAddRs/Project/Id")
    km = answer.findtext("ExpenseTypeAddRs/ExpenseType/Id")
    meals = "(SELECT Id FROM ExpenseType WHERE Name = 'Meals')"
    # A trip on the project, supplies earlier, and a sheet with no entries later.
    for statement in [sheet(900, 4, "Trip", 2), sheet(901, 1, "Supplies", 0),
                      sheet(902, 10, "Empty", 1),
                      entry(910, 900, project, meals, (20, 21), tax=(40, 1)),
                      entry(911, 900, None, km, (5, 5), rate=(0.5, 10)),
                      entry(912, 901, None, meals, (7, 7))]:
        company.execute(statement)
    answer = send('<ExpenseSheetQuery><SearchParam><UserRef><LoginName>tom</LoginName>'
                  '</UserRef></SearchParam></ExpenseSheetQuery><ExpenseSheetQuery><SearchParam>'
                  '<ProjectRef><Id>%s</Id></ProjectRef></SearchParam></ExpenseSheetQuery>'
                  '<ExpenseSheetQuery DetailedInformation="0"><SearchParam><ApprovalStatus>'
                  'Approved</ApprovalStatus></SearchParam></ExpenseSheetQuery>'
                  '<ExpenseSheetQuery/>' % project)
    check(results(answer) == [("ExpenseSheetQueryRs", 0)] * 4 and len(answer[3]) == 0,
          "expense sheet queries: %s" % said(answer))
    sheets = [(s.findtext("Id"), [e.findtext("Id") for e in s.iter("ExpenseSheetEntry")])
              for s in answer[0]]
    check(sheets == [("901", ["912"]), ("900", ["910", "911"]), ("902", [])],
          "sheets by date, each with its entries: %s" % sheets)
    by_project = [(s.findtext("Id"), [e.findtext("Id") for e in s.iter("ExpenseSheetEntry")])
                  for s in answer[1]]
    check(by_project == [("900", ["910", "911"])],
          "a project finds the sheet with all its entries: %s" % by_project)
    check([[e.tag for e in s] for s in answer[2]] ==
          [["Id", "UserId", "ExpenseUser", "Date", "Description"]] and
          answer[2].findtext("ExpenseSheet/ExpenseUser/LoginName") == "tom",
          "the short form: %s" % [[e.tag for e in s] for s in answer[2]])
    trip = answer[0][1]
    flat, rated = trip.findall("ExpenseSheetEntry")
    check(trip.findtext("ApprovalStatus") == "Approved" and
          [e.tag for e in flat.find("FlatExpense")] == ["Amount", "NetAmount"] and
          [e.tag for e in rated.find("RatedExpense")] == ["Rate", "Quantity", "NetAmount",
                                                          "Amount"] and
          float(rated.findtext("RatedExpense/Quantity")) == 10 and
          [(t.findtext("TaxCodeId"), float(t.findtext("Amount")))
           for t in flat.iter("AssignedTaxCode")] == [("40", 1.0)] and
          rated.find("AssignedTaxCode") is None and flat.findtext("ExchangeRate") == "1.000000" and
          flat.findtext("ProjectId") == project and
          [(f.get("index"), f.text) for f in flat.iter("UserDefinedField")] == [("1", "R-910")],
          "the entries: %s" % [(e.tag, e.text) for e in flat.iter()])


def rule_ref(start):
    return ('<HistoricalOvertimeRuleRef><UserId>5</UserId><OvertimeRuleId>30</OvertimeRuleId>'
            '<EffectiveDate>%s</EffectiveDate></HistoricalOvertimeRuleRef>' % start)


def assignments(company):
    return company.value("SELECT COUNT(*) FROM UserOvertimeRule WHERE UserId = (SELECT UserId FROM Login WHERE LoginName = 'tom')")


def overtime_rules(send, plain, company, check):
    answer = send('<OvertimeRuleQuery><SearchParam/></OvertimeRuleQuery>'
                  '<OvertimeRuleQuery><SearchParam><TemplateType>SingleCondition</TemplateType>'
                  '</SearchParam></OvertimeRuleQuery>', "6.5")
    rules = {r.findtext("Name"): r for r in answer[0]}
    check(sorted(rules) == ["Odd", "Standard"] and
          rules["Standard"].findtext("TemplateType") == "SingleCondition" and
          rules["Odd"].find("TemplateType") is None and
          rules["Odd"].findtext("Enabled") == "false" and
          [r.findtext("Id") for r in answer[1]] == ["30"], "overtime rules")

    add = ('<HistoricalOvertimeRuleAdd><UserId>5</UserId><OvertimeRuleId>30</OvertimeRuleId>'
           '<EffectiveDate>January 1, 2024</EffectiveDate><EndDate>June 30, 2024</EndDate>'
           '</HistoricalOvertimeRuleAdd>')
    check(results(plain(add)) == [("HistoricalOvertimeRuleAddRs", 2009)],
          "a plain user assigns no rule")
    answer = send(add + add +
                  '<HistoricalOvertimeRuleAdd><UserId>5</UserId><OvertimeRuleId>31'
                  '</OvertimeRuleId><EffectiveDate>July 1, 2024</EffectiveDate><EndDate/>'
                  '</HistoricalOvertimeRuleAdd>'
                  '<HistoricalOvertimeRuleAdd><UserId>5</UserId><OvertimeRuleId>30'
                  '</OvertimeRuleId><EffectiveDate>May 1, 2024</EffectiveDate><EndDate>'
                  '</EndDate></HistoricalOvertimeRuleAdd>'
                  '<HistoricalOvertimeRuleAdd><UserId>5</UserId><OvertimeRuleId>30'
                  '</OvertimeRuleId><EffectiveDate>May 1, 2023</EffectiveDate><EndDate>'
                  'April 1, 2023</EndDate></HistoricalOvertimeRuleAdd>'
                  '<HistoricalOvertimeRuleAdd><UserId>5</UserId><OvertimeRuleId>30'
                  '</OvertimeRuleId><EffectiveDate>February 30, 2023</EffectiveDate><EndDate/>'
                  '</HistoricalOvertimeRuleAdd><HistoricalOvertimeRuleAdd><UserId>5</UserId>'
                  '<OvertimeRuleId>30</OvertimeRuleId><EndDate/></HistoricalOvertimeRuleAdd>', "6.5")
    check([c for _, c in results(answer)] == [0, 0, 0, 2000, 2026, 2016, 2005] and
          "overlaps" in answer[3].get("statusMessage"),
          "assignments added: %s" % said(answer))
    check(answer[2].findtext("HistoricalOvertimeRule/EndDate") == "January 1, 2100" and
          assignments(company) == 2, "an open end; the same assignment twice is one")

    answer = send('<HistoricalOvertimeRuleMod>%s<EffectiveDate>February 1, 2024</EffectiveDate>'
                  '<EndDate>July 15, 2024</EndDate></HistoricalOvertimeRuleMod>'
                  '<HistoricalOvertimeRuleMod>%s<EffectiveDate>February 1, 2024</EffectiveDate>'
                  '<EndDate>June 15, 2024</EndDate></HistoricalOvertimeRuleMod>'
                  '<HistoricalOvertimeRuleMod>%s<EffectiveDate/><EndDate/>'
                  '</HistoricalOvertimeRuleMod>'
                  % (rule_ref("January 1, 2024"), rule_ref("January 1, 2024"),
                     rule_ref("March 3, 2020")), "6.5")
    check([c for _, c in results(answer)] == [2000, 0, 0] and
          answer[2].findtext("HistoricalOvertimeRule/EffectiveDate") == "December 31, 1899",
          "assignments moved: %s" % said(answer))
    found = send('<HistoricalOvertimeRuleQuery><SearchParam><UserRef><LoginName>tom'
                 '</LoginName></UserRef><OvertimeRuleRef><Name>Standard</Name>'
                 '</OvertimeRuleRef></SearchParam></HistoricalOvertimeRuleQuery>', "6.5")
    check([(h.findtext("EffectiveDate"), h.findtext("EndDate"))
           for h in found.iter("HistoricalOvertimeRule")] ==
          [("February 1, 2024", "June 15, 2024")],
          "the moved assignment, and nothing for one that did not exist")
    new = send('<HistoricalOvertimeRuleQuery><DefaultInformation/></HistoricalOvertimeRuleQuery>',
               "6.5").find("HistoricalOvertimeRuleQueryRs/HistoricalOvertimeRule")
    check(new is not None and [(e.tag, e.text) for e in new] ==
          [("UserId", None), ("OvertimeRuleId", None), ("EffectiveDate", "December 31, 1899"),
           ("EndDate", "January 1, 2100")], "a new assignment is open at both ends")
    answer = send('<HistoricalOvertimeRuleDel>%s</HistoricalOvertimeRuleDel>'
                  % rule_ref("February 1, 2024"), "6.5")
    check(results(answer) == [("HistoricalOvertimeRuleDelRs", 0)] and
          answer[0].findtext("HistoricalOvertimeRule/EndDate") == "January 1, 2100" and
          assignments(company) == 1, "an assignment removed: %s" % said(answer))
    check(results(plain('<HistoricalOvertimeRuleDel>%s</HistoricalOvertimeRuleDel>'
                        % rule_ref("July 1, 2024"), "6.5")) ==
          [("HistoricalOvertimeRuleDelRs", 2009)], "a plain user removes no assignment")


def add_tom(send, check):
    """Tom, who works 8 hours a day, takes the allowances and overtime rules (Id 5)."""
    answer = send('<UserAdd><LastName>Tanner</LastName><FirstName>Tom</FirstName>'
                  '<LoginName>tom</LoginName><Password>Tom-pass-1</Password>'
                  '<HoursPerDay>8</HoursPerDay></UserAdd>')
    check(answer.findtext("UserAddRs/User/Id") == "5", "Tom added: %s" % said(answer))


def go(base, company, product):
    failures, check = checker(product)
    send, plain = sessions(base)
    add_tom(send, check)
    user_defined_fields(send, plain, company, check)
    time_off(send, plain, company, check)
    expense_types(send, plain, company, check)
    expense_sheets(send, company, check)
    overtime_rules(send, plain, company, check)
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    code = on_product(*sys.argv[1:], go, COMPANY)
    hours = on_product(*sys.argv[1:], in_hours,
                       COMPANY + [preference("TimeOffAccrualInHours", "1")])
    sys.exit(code or hours)
