#!/usr/bin/env python3
"""Writes the sample-database scripts of the demonstration company.

Usage: make_demo_company.py <company.sql> <postgresql-keys.sql>

The company is loaded into a new company database (its tables and initial rows already there):
four people, three projects, eleven weekly timesheets each (the older ones approved, the last
ones sent for approval, this week's open), a few expense sheets and time-off requests. Every date
is a rolling-date macro counted from the base day: the Sunday ten weeks before the week of the
load, so that the sample always ends in the current week. Weeks run Monday to Sunday, as the new
company's periods do.

The people's stored password is a marker that never verifies: the load stores the password
chosen for it (by default "demo") in the server's salted form. PostgreSQL's identities are moved
past the keys written here by the second script.
"""
import sys

# Must match the marker the load replaces (src/setup/SamplePasswords.h).
PASSWORD_MARKER = "!sample"
WEEKS = 11

PEOPLE = [
    # id, first, last, login, roles
    (10, "Dana", "Whitfield", "dana", (1, 2)),
    (11, "Sam", "Okafor", "sam", (2,)),
    (12, "Priya", "Raman", "priya", (2,)),
    (13, "Lee", "Moreau", "lee", (2,)),
]

PROJECTS = [
    # project id, task id, name, code
    (60, 101, "Harbour Bridge Survey", "HBS"),
    (61, 102, "Website Relaunch", "WEB"),
    (62, 103, "Internal Administration", "ADM"),
]


def day(offset):
    """The base day moved by offset days, as the rolling-date macro writes it."""
    return "#!DT  %s #" % ("%04d" % offset if offset >= 0 else "%04d" % offset)


def stamp(offset, seconds):
    return "#!DTTM  %04d  %05d #" % (offset, seconds)


def main(argv):
    out = []
    add = out.append
    add("INSERT INTO TaskRate (Id, Description) VALUES (50, 'Standard')")
    for project, task, name, code in PROJECTS:
        add("INSERT INTO Project (Id, TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
            "VALUES (%d, 50, 1, 0)" % project)
        add("INSERT INTO Task (Id, ParentId, RootId, Name, TaskCode, LevelCount, Level1, Level2, "
            "Level3, ProjectId, TimeEntryAllowed, ApprovalRequired, Billable, ActualHours, "
            "ActualHours_RU, EstimatedHours, EstimatedHours_RU, EstimatedCost, EstimatedExpenses, "
            "EstimatedCost_RU, EstimatedExpenses_RU, EntryStartDate, EntryEndDate, "
            "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
            "HierarchyTaskName) VALUES (%d, NULL, %d, '%s', '%s', 0, NULL, NULL, NULL, %d, 1, 1, "
            "%d, 0, 0, 400, 400, 0, 0, 0, 0, '1899-12-31', '2100-01-01', '1899-12-31', "
            "'2100-01-01', 0, 0, '%s')"
            % (task, task, name, code, project, 0 if code == "ADM" else 2, name))
    for user, first, last, login, roles in PEOPLE:
        add("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
            "StartDate, EndDate, ExternalId, LanguageId) VALUES (%d, '%s', '%s', 0, "
            "'%s@example.com', '', '1899-12-31', '2100-01-01', '', 1)"
            % (user, first, last, login))
        add("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
            "ForcePasswordChange, DisablePasswordChange) VALUES (%d, '%s', '%s', '2100-01-01', "
            "'2100-01-01', 0, 0)" % (user, login, PASSWORD_MARKER))
        add("INSERT INTO UserUnit (UserId, UnitId) VALUES (%d, 1)" % user)
        for role in roles:
            add("INSERT INTO UserRole (UserId, RoleId) VALUES (%d, %d)" % (user, role))

    period = 1000
    line = 2000
    entry = 5000
    booked = {}  # task -> the hours its entries hold
    for week in range(WEEKS):
        monday = 7 * week + 1
        # The older weeks are approved, the two before this one wait for approval.
        status = 2 if week < WEEKS - 3 else (1 if week < WEEKS - 1 else 0)
        for n, (user, _, _, _, _) in enumerate(PEOPLE):
            add("INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, "
                "DueDate, Paid, SavedOn) VALUES (%d, %d, %s, %s, %d, %s, 0, %s)"
                % (period, user, day(monday), day(monday + 6), status, day(monday + 7),
                   stamp(monday + 4, 61200)))
            # Each person books on two projects, the second one changing from week to week.
            tasks = (PROJECTS[n % 2][1], PROJECTS[2][1] if week % 3 == 0 else PROJECTS[(n + 1) % 2][1])
            # A billable line is billed at its project's rate (1): the sample gives its people no
            # rates of their own. The administration task is not billable.
            for position, task in enumerate(tasks):
                add("INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
                    "RowPosition, ClientFilter) VALUES (%d, %d, %d, %d, 50, %d, 0)"
                    % (line, task, 0 if task == 103 else 1, period, position))
                # This week only up to yesterday's weekday, whatever day it is: Monday to Wednesday.
                days = range(3) if week == WEEKS - 1 else range(5)
                for d in days:
                    hours = 5 if position == 0 else 3
                    if (week + d + n) % 4 == 0:
                        hours += 0.5 if position == 0 else -0.5
                    # An entry's position is its line's place in the day's list.
                    add("INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, "
                        "RowPosition) VALUES (%d, %d, %s, %s, %d)"
                        % (entry, line, day(monday + d), hours, position))
                    entry += 1
                    booked[task] = booked.get(task, 0) + hours
                line += 1
            period += 1
    # A task's actual hours are those booked on it (the sample's tasks have no parents, so their
    # rolled-up hours are the same); a save moves them by what it changes.
    for task, hours in sorted(booked.items()):
        add("UPDATE Task SET ActualHours = %s, ActualHours_RU = %s WHERE Id = %d"
            % (hours, hours, task))

    # A few expense sheets: two approved, one waiting.
    expense = 3000
    expense_line = 4000
    for user, week, status, code, amount, text in [
        (11, 2, 2, "AIR", 412.80, "Site visit flights"),
        (11, 2, 2, "LODG", 238.00, "Two nights near the site"),
        (12, 5, 2, "MEAL", 64.50, "Client lunch"),
        (13, 9, 1, "TRAN", 38.20, "Taxi to the client"),
    ]:
        monday = 7 * week + 1
        add("INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, SubmittedOn, "
            "Description, SavedOn, ReimbursementCurrencyId, Paid) VALUES (%d, %d, %d, %s, %s, "
            "'%s', %s, 1, 0)"
            % (expense, status, user, day(monday + 2), stamp(monday + 3, 36000), text,
               stamp(monday + 3, 35000)))
        add("INSERT INTO ExpenseEntry (Id, ExpenseId, ProjectId, ExpenseTypeId, Description, "
            "EntryDate, Amount, NetAmount, CurrencyId, RequestReimbursement, BillToClient, "
            "ExchangeValue) VALUES (%d, %d, 60, (SELECT Id FROM ExpenseType WHERE Code = '%s'), "
            "'%s', %s, %.2f, %.2f, 1, 1, 1, 1)"
            % (expense_line, expense, code, text, day(monday + 2), amount, amount))
        expense += 1
        expense_line += 1

    # Time off: an approved day of vacation and a request still waiting.
    request = 6000
    for user, week, status, hours in [(12, 4, 2, 8), (13, 12, 1, 16)]:
        monday = 7 * week + 1
        add("INSERT INTO TimeOffRequest (Id, UserId, TimeOffId, ApprovalStatus, SubmittedOn, "
            "TotalHours, Comments) VALUES (%d, %d, (SELECT Id FROM Timeoff WHERE Code = 'VAC'), "
            "%d, %s, %d, 'Family visit')"
            % (request, user, status, stamp(monday - 14, 32400), hours))
        for d in range(hours // 8):
            add("INSERT INTO TimeOffRequestEntry (TimeOffRequestId, EntryDate, Hours) VALUES "
                "(%d, %s, 8)" % (request, day(monday + d)))
        request += 1

    with open(argv[1], "w", encoding="utf-8") as f:
        # No comment lines: the SQLite driver takes one statement without them.
        for statement in out:
            f.write(statement + "\n;\n")
    with open(argv[2], "w", encoding="utf-8") as f:
        for table, key in [("TaskRate", 50), ("Project", 62), ("Task", 103), ("UserInfo", 13),
                           ("ReportPeriod", period), ("TaskTimesheet", line),
                           ("TimesheetEntry", entry), ("Expense", expense),
                           ("ExpenseEntry", expense_line), ("TimeOffRequest", request)]:
            f.write("ALTER TABLE %s ALTER COLUMN Id RESTART WITH %d\n;\n" % (table, key + 1))


if __name__ == "__main__":
    main(sys.argv)
