#!/usr/bin/env python3
"""Writes the sample-database scripts of the demonstration company.

Usage: make_demo_company.py <company.sql> <postgresql-keys.sql>

The company is loaded into a new company database (its tables and initial rows already there):
four people with everything a person made on the user pages has (timesheet settings, hours per
day, a supervisor, approval paths, rate records with a cost rate, time-off allowances), three
projects, eleven weekly timesheets each (the older ones approved, the last ones sent for
approval, this week's open), a few expense sheets and time-off requests. A sheet sent for
approval waits in its approvers' lists as a sheet submitted on the pages does: it carries its
copy of the path, its history and its approval requests. Every date is a rolling-date macro
counted from the base day: the Sunday ten weeks before the week of the load, so that the sample
always ends in the current week. Weeks run Monday to Sunday, as the new company's periods do.

Dana runs the company and approves last; Priya supervises Sam and Lee, whose sheets go to her
and then to Dana; Priya's own go to Dana, her supervisor; Dana's are approved by the system.

The people's stored password is a marker that never verifies: the load stores the password
chosen for it (by default "demo") in the server's salted form. PostgreSQL's identities are moved
past the keys written here by the second script.
"""
import sys

# Must match the marker the load replaces (src/setup/SamplePasswords.h).
PASSWORD_MARKER = "!sample"
WEEKS = 11

DANA, SAM, PRIYA, LEE = 10, 11, 12, 13

PEOPLE = [
    # id, first, last, login, roles, supervisor, path set, cost rates (from day, amount)
    (DANA, "Dana", "Whitfield", "dana", (1, 2), None, "system", [(None, 95)]),
    (SAM, "Sam", "Okafor", "sam", (2,), PRIYA, "two", [(None, 58), (28, 62)]),
    (PRIYA, "Priya", "Raman", "priya", (2,), DANA, "one", [(None, 74)]),
    (LEE, "Lee", "Moreau", "lee", (2,), PRIYA, "two", [(None, 55)]),
]

PROJECTS = [
    # project id, task id, name, code
    (60, 101, "Harbour Bridge Survey", "HBS"),
    (61, 102, "Website Relaunch", "WEB"),
    (62, 103, "Internal Administration", "ADM"),
]

# The predefined approver types of a new company (ApproverTypes.rows) and the sample's own.
SYSTEM_TYPE, SUPERVISOR_TYPE, MANAGEMENT_TYPE = 1, 4, 5
# Path kinds: 0 timesheets, 1 expense sheets, 2 time-off requests. The new company's default
# paths are 1, 2 and 3, approved by the system.
PATHS = {
    # path set: {kind: (path id, [approver type of each level])}
    "system": {0: (1, [SYSTEM_TYPE]), 1: (2, [SYSTEM_TYPE]), 2: (3, [SYSTEM_TYPE])},
    "two": {0: (20, [SUPERVISOR_TYPE, MANAGEMENT_TYPE]),
            1: (22, [SUPERVISOR_TYPE, MANAGEMENT_TYPE]),
            2: (24, [SUPERVISOR_TYPE, MANAGEMENT_TYPE])},
    "one": {0: (21, [SUPERVISOR_TYPE]), 1: (23, [SUPERVISOR_TYPE]), 2: (25, [SUPERVISOR_TYPE])},
}
PATH_NAMES = {"two": "Supervisor, then management", "one": "Supervisor"}

# Where each kind of sheet keeps its path copy, requests and history, and the column of its
# lines there.
SHEET_TABLES = {
    0: {"path": "TSApprovalPath", "request": "TSApprovalRequest", "history": "TSHistory",
        "sheet": "ReportPeriodId", "line": "TaskTimesheetId"},
    1: {"path": "ExpApprovalPath", "request": "ExpApprovalRequest", "history": "ExpHistory",
        "sheet": "ExpenseId", "line": "ExpenseEntryId"},
    2: {"path": "TimeOffApprovalPath", "request": "TimeOffApprovalRequest",
        "history": "TimeOffApprovalHistory", "sheet": "TimeOffRequestId", "line": None},
}
# The access masks that the approver types give their requests and approvals, of the sheet and
# of each line, as a submission and an approval on the pages store them.
RIGHTS = {
    0: {SUPERVISOR_TYPE: (1966083, 65539), MANAGEMENT_TYPE: (1966083, 3),
        SYSTEM_TYPE: (2752519, 0)},
    1: {SUPERVISOR_TYPE: (3, 3), MANAGEMENT_TYPE: (3, 3), SYSTEM_TYPE: (3, 0)},
    2: {SUPERVISOR_TYPE: (2, 2), MANAGEMENT_TYPE: (2, 2), SYSTEM_TYPE: (2, 0)},
}
# The reason the system gives when it approves a sheet whose path has no approver.
SYSTEM_APPROVAL = "Approved by the system: no step of the approval path approved this sheet."

BASE_CURRENCY = 1
# The sheets' history actions.
SUBMIT, APPROVE = 1, 2


def day(offset):
    """The base day moved by offset days, as the rolling-date macro writes it."""
    return "#!DT  %s #" % ("%04d" % offset if offset >= 0 else "%04d" % offset)


def stamp(offset, seconds):
    return "#!DTTM  %04d  %05d #" % (offset, seconds)


def number(value):
    """A numeric column's value as the program writes it: with eight decimals, so that a record
    saved again unchanged holds the same text on PostgreSQL, whose numeric keeps the scale it
    is given."""
    return "%.8f" % value


def clock(hours):
    """A time of day from hours after midnight (9.5 is 09:30:00)."""
    minutes = int(round(hours * 60))
    return "'%02d:%02d:00'" % (minutes // 60, minutes % 60)


class Keys:
    """The next key of each table the script numbers itself."""

    def __init__(self, **first):
        self.next = dict(first)

    def take(self, table):
        key = self.next[table]
        self.next[table] = key + 1
        return key


def main(argv):
    out = []
    add = out.append
    keys = Keys(TaskRate=51, CostRate=51, PayrollRate=51, TaskRateEntry=51, CostRateEntry=51,
                PayrollRateEntry=51, ReportPeriod=1000, TaskTimesheet=2000, TimesheetEntry=5000,
                Expense=3000, ExpenseEntry=4000, TimeOffRequest=6000, TSApprovalRequest=7000,
                TSHistory=8000, ExpApprovalRequest=7000, ExpHistory=8000,
                TimeOffApprovalRequest=7000, TimeOffApprovalHistory=8000,
                UserTimeOffHistory=51)

    # The approver type of the last level: Dana, by name.
    add("INSERT INTO ApproverType (Id, Name, Description, Disabled, ApproverRole, UserId, "
        "OverridePermissions, ViewTaskProgress, ApproveTask, ApproveTimeOff, ApproveExpense, "
        "ApproveTimeOffRequest, EditTask, EditTimeOff, EditExpense, ViewAllTask, ViewAllTimeOff, "
        "ViewAllExpense, AllowBlankRejectComment) VALUES (%d, 'Management', 'Dana Whitfield, "
        "after the supervisor', 0, 4, %d, 1, 0, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0)"
        % (MANAGEMENT_TYPE, DANA))
    for name in ("two", "one"):
        for kind, (path, levels) in sorted(PATHS[name].items()):
            add("INSERT INTO ApprovalPath (Id, Name, Type, Disabled) VALUES (%d, '%s', %d, 0)"
                % (path, PATH_NAMES[name], kind))
            # Each level leads to the next; the last one to itself.
            for level, approver_type in enumerate(levels, 1):
                add("INSERT INTO ApprovalPathNodes (ApprovalPathId, NodeId, ToNodeId, "
                    "ApproverTypeId, AndOr) VALUES (%d, %d, %d, %d, 1)"
                    % (path, level, min(level + 1, len(levels)), approver_type))

    add("INSERT INTO TaskRate (Id, Description) VALUES (50, 'Standard')")
    for project, task, name, code in PROJECTS:
        add("INSERT INTO Project (Id, TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
            "VALUES (%d, 50, 1, 0)" % project)
    # The projects' own tasks are the company's top tasks, numbered in the order of their
    # hierarchy levels as a project made on the pages numbers its own.
    for level, (project, task, name, code) in enumerate(PROJECTS):
        add("INSERT INTO Task (Id, ParentId, RootId, Name, TaskCode, HierarchyLevel, LevelCount, "
            "Level1, Level2, Level3, ProjectId, TimeEntryAllowed, ApprovalRequired, Billable, "
            "ActualHours, ActualHours_RU, EstimatedHours, EstimatedHours_RU, EstimatedCost, "
            "EstimatedExpenses, EstimatedCost_RU, EstimatedExpenses_RU, EntryStartDate, "
            "EntryEndDate, ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, "
            "AssignmentFlag, HierarchyTaskName) VALUES (%d, NULL, %d, '%s', '%s', '%05d.', 0, "
            "NULL, NULL, NULL, %d, 1, 1, %d, %s, %s, %s, %s, 0, 0, 0, 0, '1899-12-31', "
            "'2100-01-01', '1899-12-31', '2100-01-01', 0, 0, '%s')"
            % (task, task, name, code, level, project, 0 if code == "ADM" else 2, number(0),
               number(0), number(400), number(400), name))

    config = {}
    for user, first, last, login, roles, supervisor, paths, costs in PEOPLE:
        add("INSERT INTO UserInfo (Id, FirstName, LastName, Disabled, Email, ExternalEmail, "
            "StartDate, EndDate, ExternalId, LanguageId, HoursPerDay, Info1, Info2, Info3, Info4, "
            "Info5) VALUES (%d, '%s', '%s', 0, '%s@example.com', '', '1899-12-31', "
            "'2100-01-01', '', 1, %s, '', '', '', '', '')" % (user, first, last, login, number(8)))
        add("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
            "ForcePasswordChange, DisablePasswordChange) VALUES (%d, '%s', '%s', '2100-01-01', "
            "'2100-01-01', 0, 0)" % (user, login, PASSWORD_MARKER))
        add("INSERT INTO UserUnit (UserId, UnitId) VALUES (%d, 1)" % user)
        for role in roles:
            add("INSERT INTO UserRole (UserId, RoleId) VALUES (%d, %d)" % (user, role))
        if supervisor:
            add("INSERT INTO UserHierarchy (UserId, SupervisorId, StartDate, EndDate) VALUES "
                "(%d, %d, '1899-12-31', '2100-01-01')" % (user, supervisor))
        # The three rate records a user gets: no billing or payroll rate of the person's own
        # (0 from the first day), and the cost of an hour, which may change on a day.
        rates = {}
        for table, amounts in (("TaskRate", [(None, 0)]), ("CostRate", costs),
                               ("PayrollRate", [(None, 0)])):
            record = keys.take(table)
            rates[table] = record
            described = ", Description" if table != "CostRate" else ""
            add("INSERT INTO %s (Id%s) VALUES (%d%s)"
                % (table, described, record, ", NULL" if described else ""))
            for n, (start, amount) in enumerate(amounts):
                end = amounts[n + 1][0] - 1 if n + 1 < len(amounts) else None
                columns = "Id, %sId, EffectiveDate, EndDate, CurrencyId, HourlyRate" % table
                values = "%d, %d, %s, %s, %d, %s" % (
                    keys.take(table + "Entry"), record,
                    "'1899-12-31'" if start is None else day(start),
                    "'2100-01-01'" if end is None else day(end), BASE_CURRENCY, amount)
                if table != "PayrollRate":
                    columns += ", Description"
                    values += ", NULL"
                add("INSERT INTO %sEntry (%s) VALUES (%s)" % (table, columns, values))
        path_ids = [PATHS[paths][kind][0] for kind in (0, 1, 2)]
        config[user] = paths
        add("INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TaskRateId, "
            "CostRateId, PayrollRateId, TsApprPathId, ExpApprPathId, TimeOffReqApprPathId) "
            "VALUES (%d, 1, 3, %d, %d, %d, %d, %d, %d)"
            % (user, rates["TaskRate"], rates["CostRate"], rates["PayrollRate"], *path_ids))
        # Allowances from the start of the sample: three weeks of vacation, a week of sick
        # leave and two personal days, without accrual.
        for code, hours in (("VAC", 120), ("SICK", 40), ("PERS", 16)):
            timeoff = "(SELECT Id FROM Timeoff WHERE Code = '%s')" % code
            add("INSERT INTO UserTimeoff (UserId, TimeoffId, ResetDate, TotalHoursAllowed, "
                "AccrueFrequencyType, ResetFrequencyType, AccrueExecuteDate, ResetExecuteDate, "
                "AccrueHours, ResetHours) VALUES (%d, %s, %s, %s, 0, 0, NULL, NULL, NULL, NULL)"
                % (user, timeoff, day(0), number(hours)))
            add("INSERT INTO UserTimeOffHistory (Id, UserId, TimeoffId, ResetDate, HoursAccrued, "
                "HoursTaken, TotalHoursAllowed, ModifiedDate, ModifierId, Action) VALUES "
                "(%d, %d, %s, %s, %s, %s, %s, %s, %d, 1)"
                % (keys.take("UserTimeOffHistory"), user, timeoff, day(0), number(0), number(0),
                   number(hours), stamp(0, 32400), DANA))

    def approvals(kind, sheet, user, paths, submitted, status, passed, lines=(), total=None,
                  due=None):
        """What a sheet sent along its path holds, as the pages leave it: while it waits, its
        copy of the path (the levels passed marked) and the requests of the level it waits at,
        for the sheet and for each of its lines; its history: the submission, and for each
        level passed an approval of the sheet and of each line, a day after the one before.
        An approved sheet has no path copy left. Lines are (key, hours) pairs."""
        tables = SHEET_TABLES[kind]
        levels = PATHS[paths][kind][1]
        if status == 1:
            for level, approver_type in enumerate(levels, 1):
                add("INSERT INTO %s (%s, NodeId, ToNodeId, ApproverTypeId, AndOr, IsApproved) "
                    "VALUES (%d, %d, %d, %d, 1, %d)"
                    % (tables["path"], tables["sheet"], sheet, level,
                       min(level + 1, len(levels)), approver_type,
                       1 if level <= passed else 0))
        times = [submitted]
        for level in range(1, passed + 1):
            times.append(submitted if levels[level - 1] == SYSTEM_TYPE else
                         (submitted[0] + level, 32400 + 1800 * (level - 1)))

        def history(action, actor, approver_type, when, rights, line=None, comment=""):
            columns = ["Id", tables["sheet"], "EffectiveDate", "Action", "ActualUserId",
                       "UserId", "ApproverTypeId", "ApprovalComments", "IsLastSubmit",
                       "Permissions", "IsForwardGenerated", "IsValid"]
            values = [keys.take(tables["history"]), sheet, stamp(*when), action,
                      actor or "NULL", actor or "NULL", approver_type or "NULL",
                      "'%s'" % comment, 0 if action == SUBMIT else 1, rights, 0, 1]
            if tables["line"]:
                columns.append(tables["line"])
                values.append(line[0] if line else "NULL")
            if kind == 0:
                columns += ["LineHours", "SheetHours"]
                values += [number(line[1]) if line else "NULL", number(total)]
            add("INSERT INTO %s (%s) VALUES (%s)"
                % (tables["history"], ", ".join(columns), ", ".join(str(v) for v in values)))

        history(SUBMIT, user, None, submitted, 0)
        for level in range(1, passed + 1):
            approver_type = levels[level - 1]
            sheet_rights, line_rights = RIGHTS[kind][approver_type]
            if approver_type == SYSTEM_TYPE:
                approver, comment = None, SYSTEM_APPROVAL
            else:
                approver, comment = approver_of(user, approver_type), ""
            history(APPROVE, approver, approver_type, times[level], sheet_rights,
                    comment=comment)
            for line in lines:
                history(APPROVE, approver, approver_type, times[level], line_rights, line)
        if status != 1:
            return
        approver_type = levels[passed]
        approver = approver_of(user, approver_type)
        sheet_rights, line_rights = RIGHTS[kind][approver_type]
        for line in [None] + list(lines):
            columns = ["Id", tables["sheet"], "EffectiveDate", "ApproverId", "NodeId",
                       "ApproverTypeId", "DueDate", "Permissions", "IsForwardGenerated"]
            values = [keys.take(tables["request"]), sheet, stamp(*times[passed]), approver,
                      passed + 1, approver_type, "NULL" if due is None else day(due),
                      line_rights if line else sheet_rights, 0]
            if tables["line"]:
                columns.append(tables["line"])
                values.append(line[0] if line else "NULL")
            add("INSERT INTO %s (%s) VALUES (%s)"
                % (tables["request"], ", ".join(columns), ", ".join(str(v) for v in values)))

    def approver_of(user, approver_type):
        return DANA if approver_type == MANAGEMENT_TYPE else PEOPLE_BY_ID[user][5]

    booked = {}  # task -> the hours its entries hold
    for week in range(WEEKS):
        monday = 7 * week + 1
        for n, (user, _, _, _, _, _, paths, _) in enumerate(PEOPLE):
            # The older weeks are approved, the two before this one were sent for approval
            # (Sam's first of them has passed Priya and waits for Dana), this one is open.
            # Dana's are approved by the system when she sends them.
            levels = len(PATHS[paths][0][1])
            if week == WEEKS - 1:
                status, passed = 0, 0
            elif week < WEEKS - 3 or paths == "system":
                status, passed = 2, levels
            else:
                status, passed = 1, 1 if (user == SAM and week == WEEKS - 3) else 0
            period = keys.take("ReportPeriod")
            # A sheet sent for approval names the supervisor of its day.
            supervisor = PEOPLE_BY_ID[user][5] if status else None
            add("INSERT INTO ReportPeriod (Id, UserId, SupervisorId, StartDate, EndDate, "
                "ApprovalStatus, DueDate, Paid, SavedOn, Info1, Info2, Info3, Info4, Info5) "
                "VALUES (%d, %d, %s, %s, %s, %d, %s, 0, %s, '', '', '', '', '')"
                % (period, user, supervisor or "NULL", day(monday), day(monday + 6), status,
                   day(monday + 7), stamp(monday + 4, 61200)))
            # Each person books on two projects, the second one changing from week to week.
            tasks = (PROJECTS[n % 2][1],
                     PROJECTS[2][1] if week % 3 == 0 else PROJECTS[(n + 1) % 2][1])
            # This week only up to yesterday's weekday, whatever day it is: Monday to Wednesday.
            days = range(3) if week == WEEKS - 1 else range(5)
            # Each day starts at nine; the second line follows the first.
            starts = {d: 9.0 for d in days}
            lines = []
            for position, task in enumerate(tasks):
                # A billable line is billed at its project's rate (1): the sample bills no
                # person's own rate. The administration task is not billable.
                line = keys.take("TaskTimesheet")
                add("INSERT INTO TaskTimesheet (Id, TaskId, Billable, ReportPeriodId, TaskRateId, "
                    "RowPosition, ClientFilter) VALUES (%d, %d, %d, %d, 50, %d, 0)"
                    % (line, task, 0 if task == 103 else 1, period, position))
                line_hours = 0
                for d in days:
                    hours = 5 if position == 0 else 3
                    if (week + d + n) % 4 == 0:
                        hours += 0.5 if position == 0 else -0.5
                    # An entry's position is its line's place in the day's list.
                    add("INSERT INTO TimesheetEntry (Id, TaskTimesheetId, EntryDate, Duration, "
                        "TimeIn, TimeOut, RowPosition) VALUES (%d, %d, %s, %s, %s, %s, %d)"
                        % (keys.take("TimesheetEntry"), line, day(monday + d), number(hours),
                           clock(starts[d]), clock(starts[d] + hours), position))
                    starts[d] += hours
                    booked[task] = booked.get(task, 0) + hours
                    line_hours += hours
                lines.append((line, line_hours))
            if status:
                # Sent on the Friday evening of the week, due the Monday after it.
                approvals(0, period, user, paths, (monday + 4, 61200), status, passed, lines,
                          sum(hours for _, hours in lines), monday + 7)
    # A task's actual hours are those booked on it (the sample's tasks have no parents, so their
    # rolled-up hours are the same); a save moves them by what it changes.
    for task, hours in sorted(booked.items()):
        add("UPDATE Task SET ActualHours = %s, ActualHours_RU = %s WHERE Id = %d"
            % (number(hours), number(hours), task))

    # A few expense sheets: three approved, one waiting.
    for user, week, status, code, amount, text in [
        (SAM, 2, 2, "AIR", 412.80, "Site visit flights"),
        (SAM, 2, 2, "LODG", 238.00, "Two nights near the site"),
        (PRIYA, 5, 2, "MEAL", 64.50, "Client lunch"),
        (LEE, 9, 1, "TRAN", 38.20, "Taxi to the client"),
    ]:
        monday = 7 * week + 1
        expense = keys.take("Expense")
        expense_line = keys.take("ExpenseEntry")
        paths = PEOPLE_BY_ID[user][6]
        add("INSERT INTO Expense (Id, ApprovalStatus, UserId, SupervisorId, UsersUnitId, "
            "ExpenseDate, SubmittedOn, Description, SavedOn, ReimbursementCurrencyId, Paid) "
            "VALUES (%d, %d, %d, %s, 1, %s, %s, '%s', %s, 1, 0)"
            % (expense, status, user, PEOPLE_BY_ID[user][5] or "NULL", day(monday + 2),
               stamp(monday + 3, 36000), text, stamp(monday + 3, 35000)))
        add("INSERT INTO ExpenseEntry (Id, ExpenseId, ProjectId, ExpenseTypeId, Description, "
            "EntryDate, Amount, NetAmount, CurrencyId, RequestReimbursement, BillToClient, "
            "ExchangeValue) VALUES (%d, %d, 60, (SELECT Id FROM ExpenseType WHERE Code = '%s'), "
            "'%s', %s, %.2f, %.2f, 1, 1, 1, 1)"
            % (expense_line, expense, code, text, day(monday + 2), amount, amount))
        # Due the day it was sent.
        passed = 0 if status == 1 else len(PATHS[paths][1][1])
        approvals(1, expense, user, paths, (monday + 3, 36000), status, passed,
                  [(expense_line, amount)], due=monday + 3)

    # Time off: an approved day of vacation and a request still waiting.
    for user, week, status, hours in [(PRIYA, 4, 2, 8), (LEE, 12, 1, 16)]:
        monday = 7 * week + 1
        request = keys.take("TimeOffRequest")
        paths = PEOPLE_BY_ID[user][6]
        submitted = (monday - 14, 32400)
        add("INSERT INTO TimeOffRequest (Id, UserId, SupervisorId, UnitId, TimeOffId, "
            "ApprovalStatus, SubmittedOn, TotalHours, Comments) VALUES (%d, %d, %s, 1, "
            "(SELECT Id FROM Timeoff WHERE Code = 'VAC'), %d, %s, %s, 'Family visit')"
            % (request, user, PEOPLE_BY_ID[user][5] or "NULL", status, stamp(*submitted),
               number(hours)))
        for d in range(hours // 8):
            add("INSERT INTO TimeOffRequestEntry (TimeOffRequestId, EntryDate, Hours) VALUES "
                "(%d, %s, %s)" % (request, day(monday + d), number(8)))
        passed = 0 if status == 1 else len(PATHS[paths][2][1])
        approvals(2, request, user, paths, submitted, status, passed)

    with open(argv[1], "w", encoding="utf-8") as f:
        # No comment lines: the SQLite driver takes one statement without them.
        for statement in out:
            f.write(statement + "\n;\n")
    with open(argv[2], "w", encoding="utf-8") as f:
        ahead = {"ApproverType": MANAGEMENT_TYPE, "ApprovalPath": 25, "Project": 62, "Task": 103,
                 "UserInfo": LEE}
        ahead.update({table: key - 1 for table, key in keys.next.items()})
        for table, key in sorted(ahead.items()):
            f.write("ALTER TABLE %s ALTER COLUMN Id RESTART WITH %d\n;\n" % (table, key + 1))


PEOPLE_BY_ID = {person[0]: person for person in PEOPLE}

if __name__ == "__main__":
    main(sys.argv)
