#!/usr/bin/python3
"""An integration program sets a project up over the XML API and reads back the week an
employee entered on the timesheet page, over HTTP with a cookie jar that keeps each session: a
project with two tasks, its team and task entries, its rate histories, then Ella's hours posted
by the timesheet page's own form and read as whole timesheets in two API versions, as periods
and as hours per task. On a new company of the product ZQ_API_PRODUCT names (SQLite, or
PostgreSQL with the test cluster).

usage: api_sheets_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                          <folder of the PostgreSQL scripts>
"""
import datetime
import os
import re
import sys
import urllib.parse
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_road import Client, results  # noqa: E402
from api_people_road import authorise, head, logged_in  # noqa: E402
from api_server import ADMIN_PASSWORD, old_digest, on_product  # noqa: E402

ELLA_PASSWORD = "Ella-pass-1"
YEAR = datetime.date.today().year
# Ella's week, Monday 2 March to Sunday 8 March 2026 (the timesheet she fills in).
WEEK = 90

COMPANY = [
    "INSERT INTO RolePermission (RoleId, ActionId) VALUES (1, 1027)",
    "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
    "ExternalId, Disabled, LanguageId) VALUES (4, 'Ella', 'Employee', '', '', '1899-12-31', "
    "'2100-01-01', '', 0, 1)",
    "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
    "ForcePasswordChange, DisablePasswordChange) VALUES (4, 'ella', '%s', '2100-01-01', "
    "'2100-01-01', 0, 0)" % old_digest("ella", ELLA_PASSWORD),
    "INSERT INTO UserRole (UserId, RoleId) VALUES (4, 2)",
    "INSERT INTO UserUnit (UserId, UnitId) VALUES (4, 1)",
    "INSERT INTO ReportPeriod (Id, UserId, StartDate, EndDate, ApprovalStatus, DueDate, Paid) "
    "VALUES (%d, 4, '2026-03-02', '2026-03-08', 0, '2026-03-09', 0)" % WEEK,
]


class Browser(Client):
    """A person's session on the pages: signed in, and posting forms with the session's form
    token and this server as their origin, as a browser does."""

    def page(self, query):
        with self.opener.open(self.base + "/zq.exe?" + query, timeout=30) as answer:
            return answer.read().decode("utf-8")

    def form(self, fields):
        token = re.search(r'name="formtoken" value="([^"]*)"',
                          self.page("nextpage=login&donotremember=1"))
        body = urllib.parse.urlencode(fields + [("formtoken", token.group(1) if token else "")])
        request = urllib.request.Request(
            self.base + "/zq.exe", data=body.encode("utf-8"),
            headers={"Content-Type": "application/x-www-form-urlencoded", "Origin": self.base})
        with self.opener.open(request, timeout=30) as answer:
            return answer.read().decode("utf-8")

    def sign_in(self, login, password):
        self.page("")
        self.form([("module", "login"), ("userid", login), ("userpass", password)])


def go(base, company, product):
    failures = []

    def check(condition, what):
        if not condition:
            failures.append("%s: %s" % (product, what))
            print("FAILED:", failures[-1], flush=True)

    authorise(base)
    admin = logged_in(base, "admin", ADMIN_PASSWORD)
    ella = logged_in(base, "ella", ELLA_PASSWORD)

    def send(commands, version="6.7.4", client=admin):
        return client.post(head(version) + '<Request actionOnError="continue">%s</Request>'
                           % commands)[1]

    # A project with two tasks.
    answer = send('<ProjectAdd assignId="p"><Name>Apollo</Name></ProjectAdd>'
                  '<TaskAdd assignId="d"><Name>Design</Name><ParentTaskRef><ProjectRef><Id>#p'
                  '</Id></ProjectRef></ParentTaskRef></TaskAdd><TaskAdd><Name>Build</Name>'
                  '<ParentTaskRef><ProjectRef><Id>#p</Id></ProjectRef></ParentTaskRef>'
                  '</TaskAdd>')
    check(results(answer) == [("ProjectAddRs", 0), ("TaskAddRs", 0), ("TaskAddRs", 0)],
          "the project and its tasks: %s" % results(answer))
    project = answer[0].findtext("Project/Id")
    design, build = answer[1].findtext("Task/Id"), answer[2].findtext("Task/Id")
    project_ref = "<ProjectRef><Id>%s</Id></ProjectRef>" % project
    ella_ref = "<UserRef><LoginName>ella</LoginName></UserRef>"

    # The team: denying Ella one task makes her a member; she keeps the other.
    answer = send('<TaskAssignmentMod><TaskRef><Id>%s</Id></TaskRef><UserAssignmentAdd>%s'
                  '<Status>Deny</Status></UserAssignmentAdd></TaskAssignmentMod>'
                  '<ProjectTeamQuery><SearchParam><MemberUser>%s</MemberUser></SearchParam>'
                  '</ProjectTeamQuery><TaskAssignmentQuery><SearchParam><UserAssignment>'
                  '<Status>Deny</Status></UserAssignment></SearchParam></TaskAssignmentQuery>'
                  % (build, ella_ref, ella_ref))
    members = [m.findtext("UserId") for m in answer[1].iter("MemberUser")]
    denied = [(a.findtext("UserId"), a.findtext("Status"))
              for a in answer[2].iter("UserAssignment")]
    check(results(answer) == [("TaskAssignmentModRs", 0), ("ProjectTeamQueryRs", 0),
                              ("TaskAssignmentQueryRs", 0)] and members == ["4"] and
          denied == [("4", "Deny")], "a denied user joins the team: %s %s %s"
          % (results(answer), members, denied))
    plain = send('<ProjectTeamMod>%s<MemberUserDel>%s</MemberUserDel></ProjectTeamMod>'
                 % (project_ref, ella_ref), client=ella)
    check(results(plain) == [("ProjectTeamModRs", 2009)], "a plain user changes no team")

    # Rates: [from the start: 10, from 1 March: 20].
    def rate(amount, date, member="", command="HistoricalProjectRateMod"):
        return send("<%s>%s%s<HistoricalRate><Rate><Amount>%s</Amount></Rate><EffectiveDate>%s"
                    "</EffectiveDate></HistoricalRate></%s>"
                    % (command, project_ref, member, amount, date, command))

    rate("10", "")
    rate("20", "March 1, %d" % YEAR)
    same = rate("20", "May 1, %d" % YEAR)
    check(same.findtext(".//HistoricalRate/EffectiveDate") == "March 1, %d" % YEAR,
          "the same rate later merges: %s" % same.findtext(".//HistoricalRate/EffectiveDate"))
    higher = rate("30", "May 1, %d" % YEAR)
    effective = (higher.findtext(".//HistoricalRate/EffectiveDate"),
                 higher.findtext(".//HistoricalRate/EffectiveUntilDate"))
    check(effective == ("May 1, %d" % YEAR, ""), "a higher rate from May: %s" % (effective,))
    history = send("<HistoricalProjectRateQuery><SearchParam>%s</SearchParam>"
                   "</HistoricalProjectRateQuery>" % project_ref)
    check(sorted(e.findtext("EffectiveUntilDate") for e in history.iter("HistoricalRate")) ==
          sorted(["February 28, %d" % YEAR, "April 30, %d" % YEAR, ""]),
          "three entries, each until the next")
    user = "HistoricalProjectUserRateMod"
    dated = rate("40", "March 1, %d" % YEAR, ella_ref, user)
    check(results(dated) == [(user + "Rs", 2000)] and dated[0].get("statusMessage") ==
          "An unexpected error occured: 610: VBLRateBase::SetHistoricalRateSet - Undefined at "
          "Past.", "a user's first rate with a date: %s" % dated[0].attrib)
    check(results(rate("40", "", ella_ref, user)) == [(user + "Rs", 0)],
          "a user's first rate from the start")
    check(results(rate("40", "February 30, %d" % YEAR, ella_ref, user)) == [(user + "Rs", 2016)],
          "an impossible date")

    # Ella enters her week on the timesheet page: 9:00 for an hour and a half on Tuesday, two
    # hours on Thursday.
    browser = Browser(base)
    browser.sign_in("ella", ELLA_PASSWORD)
    row = "module:Timesheet1.Row1."
    page = browser.form([
        ("module", "updatetimesheet"), ("module:function", "update"),
        ("errorpage", "timesheets/sheet"), ("nextpage", "timesheets/sheet"),
        ("period", str(WEEK)), ("module:Timesheet1.Id", str(WEEK)),
        ("module:Timesheet1.ModifyingUser.UserId", "4"),
        ("module:Timesheet1.ModifyingUser.ModificationLevel", "0"),
        ("module:Timesheet1.Save", "1"), (row + "Type", "Task"), (row + "TaskId", design),
        (row + "Billable", "0"), (row + "Cell1.Date", "2026-03-03"),
        (row + "Cell1.Duration", "1.5"), (row + "Cell1.StartTime", "09:00"),
        (row + "Cell1.EndTime", "10:30"), (row + "Cell2.Date", "2026-03-05"),
        (row + "Cell2.Duration", "2")])
    check('role="alert"' not in page and
          company.value("SELECT COUNT(*) FROM TimesheetEntry") == 2,
          "the week saved from the page: %s" % re.findall(r'role="alert"[^<]*<[^<]*', page))

    # The week through the API: seven days in "6.1", the two with hours in "6.7".
    query = ("<TimeSheetQuery><SearchParam>%s</SearchParam></TimeSheetQuery>"
             % "<UserRef><LoginName>ella</LoginName></UserRef>")
    for version, days in (("6.1", 7), ("6.7", 2)):
        answer = send(query, version)
        sheets = list(answer.iter("Timesheet"))
        cells = [c for s in sheets for c in s.iter("TimesheetTaskCell")]
        check(results(answer) == [("TimeSheetQueryRs", 0)] and len(sheets) == 1 and
              len(cells) == days, "%s: %d days" % (version, len(cells)))
        timed = [c for c in cells if c.findtext("StartTime")]
        check([(c.findtext("EntryDate"), c.findtext("StartTime"), c.findtext("EndTime"))
               for c in timed] == [("March 3, 2026", "09:00:00", "10:30:00")] and
              sheets and sheets[0].findtext("TimesheetTaskRow/TaskId") == design,
              "%s: the entry ends at 10:30 on Design" % version)
    periods = send("<CustomTimesheetPeriodQuery><SearchParam/></CustomTimesheetPeriodQuery>")
    check([(p.findtext("StartDate"), p.findtext("EndDate"))
           for p in periods.iter("TimesheetPeriod")] == [("March 2, 2026", "March 8, 2026")],
          "the period")
    hours = send("<CustomTimesheetTaskHoursQuery><SearchParam><TaskRef><Id>%s</Id></TaskRef>"
                 "</SearchParam></CustomTimesheetTaskHoursQuery>" % design)
    check(sorted((h.findtext("EntryDate"), float(h.findtext("Duration")),
                  h.findtext("ApprovalStatus")) for h in hours.iter("TaskHours")) ==
          [("March 3, 2026", 1.5, "Open"), ("March 5, 2026", 2.0, "Open")],
          "the hours per day on Design")
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_product(*sys.argv[1:], go, COMPANY))
