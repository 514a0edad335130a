#!/usr/bin/python3
"""An integration program checks what it may trust of the XML API, on the sample company loaded
as the README says (zqsetup-run PopulateDB) into a new company of the product ZQ_API_PRODUCT
names (SQLite, or PostgreSQL with the test cluster), every answer read back by Python's own
XML parser (expat) and by xmllint:

- text: character references and raw UTF-8 for "Renée" and an emoji come back as the
  characters; a character XML forbids is refused (2004) as a raw character and as a reference,
  and one that the database holds from elsewhere never reaches an answer;
- reads: Sam (an employee) reads only his own sheets, expenses, rates and record, through
  LoginAction and through the cookie of a page sign-in alike; Priya reads the sheets of the
  people she supervises and her own record; administrators read everything;
- a post from another site's page is refused; answers are never cached;
- answers that tell no more than they must: an unknown name is refused as a wrong password, a
  too-long value names its element, a forced password change is not passed by, an unknown
  company is answered in XML;
- UserMod and the cost rate commands on the built-in administrator and every sample person.

usage: api_trust_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                         <folder of the PostgreSQL scripts> <zqsetup-run>
"""
import os
import subprocess
import sys
import urllib.error
import urllib.request
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser"))
from api_people_road import authorise, head, logged_in  # noqa: E402
from api_road import Client, results  # noqa: E402
from api_server import SKIPPED, checker, with_people  # noqa: E402
from api_sheets_road import Browser  # noqa: E402
from company_server import PostgresCompany, SqliteCompany, running_server  # noqa: E402

SAMPLE_PASSWORD = "demo"
DANA, SAM, PRIYA, LEE = 10, 11, 12, 13
ADMIN = 2
PEOPLE = {DANA: "dana", SAM: "sam", PRIYA: "priya", LEE: "lee"}
HEAD = head("6.7.4")


def load_sample(setup, company):
    if getattr(company, "path", None):
        names = ["DBTYPE=SQLITE", "DLL_DBNAME=" + company.path]
    else:
        names = ["SQLTYPE=POSTGRESQL", "DLL_SVRNAME=%s:%s" % (company.host, company.port),
                 "DLL_DBNAME=" + company.name, "DLL_UID=" + company.user]
    loaded = subprocess.run([setup, "PopulateDB"] + names, capture_output=True, text=True,
                            stdin=subprocess.DEVNULL)
    if loaded.returncode != 1:  # the host exits with the action's answer: 1 is success
        raise RuntimeError("the sample was not loaded: %s %s" % (loaded.stdout, loaded.stderr))
    return company


def raw_post(base, body, opener=None, headers=None, target="/zq.exe"):
    """Status, headers and bytes of the answer to the body (bytes or text)."""
    data = body if isinstance(body, bytes) else body.encode("utf-8")
    request = urllib.request.Request(base + target, data=data,
                                     headers=dict({"Content-Type": "text/xml"}, **(headers or {})))
    try:
        with (opener or urllib.request.build_opener()).open(request, timeout=60) as answer:
            return answer.status, answer.headers, answer.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


def xmllint_reads(data):
    done = subprocess.run(["xmllint", "--noout", "-"], input=data, capture_output=True)
    return done.returncode == 0


class Session:
    """A conversation whose answers are read by both parsers."""

    def __init__(self, base, opener, check, who):
        self.base, self.opener, self.check, self.who = base, opener, check, who
        self.last_headers = None

    def send(self, commands, body=None):
        status, headers, data = raw_post(
            self.base, body if body is not None else
            HEAD + '<Request actionOnError="continue">%s</Request>' % commands, self.opener)
        self.last_headers = headers
        self.check(xmllint_reads(data), "%s: xmllint reads the answer: %r" % (self.who, data[:300]))
        return ElementTree.fromstring(data)


def go(base, company, product):
    failures = []
    check = checker(failures, product)
    postgres = isinstance(company, PostgresCompany)
    setup = Client(base)
    setup.send("<HelloAction><ApplicationName>People Sync</ApplicationName></HelloAction>")
    for command in ("<RegisterApplicationAction><Password>sync-secret</Password>"
                    "</RegisterApplicationAction>",
                    "<AuthorizeApplicationAction><UserRef><LoginName>admin</LoginName></UserRef>"
                    "<Password>Admin-pass-1</Password></AuthorizeApplicationAction>"):
        answer = setup.send(command)
        assert all(code == 0 for _, code in results(answer)), [a.attrib for a in answer]
    admin = Session(base, logged_in(base, "admin", "Admin-pass-1").opener, check, "admin")
    dana = Session(base, logged_in(base, "dana", SAMPLE_PASSWORD).opener, check, "dana")
    sam = Session(base, logged_in(base, "sam", SAMPLE_PASSWORD).opener, check, "sam")
    priya = Session(base, logged_in(base, "priya", SAMPLE_PASSWORD).opener, check, "priya")
    page = Browser(base)
    page.sign_in("sam", SAMPLE_PASSWORD)
    sam_page = Session(base, page.opener, check, "sam's page cookie")

    # --- Text ---
    def first_name(user):
        return company.value("SELECT FirstName FROM UserInfo WHERE Id = %d" % user)

    texts = [("Ren&#233;e", "Renée"), ("Renée", "Renée"), ("Ren&#xE9;e &#x1F600;", "Renée 😀"),
             ("Smile 😀", "Smile 😀"), ("a &amp;#233; b", "a &#233; b")]
    for sent, meant in texts:
        answer = admin.send("<UserMod><UserRef><Id>%d</Id></UserRef><FirstName>%s</FirstName>"
                            "</UserMod><UserQuery><SearchParam><Id>%d</Id></SearchParam>"
                            "</UserQuery>" % (LEE, sent, LEE))
        check(results(answer) == [("UserModRs", 0), ("UserQueryRs", 0)] and
              first_name(LEE) == meant and answer.findtext(".//User/FirstName") == meant,
              "%r is stored and read back as %r: %s %r %r" % (sent, meant, results(answer),
                                                              first_name(LEE),
                                                              answer.findtext(".//User/FirstName")))
    before = first_name(LEE)
    for sent in ("a\x0bb", "a\x1bb", "a\ufffeb", "a&#11;b", "a&#x1B;b", "a&#xFFFE;b",
                 "a&#xD800;b", "a&#1114112;b"):
        answer = admin.send("<UserMod><UserRef><Id>%d</Id></UserRef><FirstName>%s</FirstName>"
                            "</UserMod>" % (LEE, sent))
        check(answer.tag == "Response" and answer.get("statusCode") == "2004" and
              len(answer) == 0 and first_name(LEE) == before,
              "%r is refused as malformed and nothing is stored: %s %s %r"
              % (sent, answer.get("statusCode"), results(answer), first_name(LEE)))
    # A lone surrogate in the bytes is no UTF-8 at all.
    status, _, data = raw_post(base, (HEAD + '<Request actionOnError="continue"><UserMod><UserRef>'
                                      '<Id>%d</Id></UserRef><FirstName>a' % LEE).encode() +
                               b"\xed\xa0\x80" + b"</FirstName></UserMod></Request>",
                               admin.opener)
    check(ElementTree.fromstring(data).get("statusCode") == "2004" and first_name(LEE) == before,
          "a lone surrogate in UTF-8 is refused")
    # Text that the database holds from elsewhere: the answer leaves the forbidden characters
    # out and stays readable.
    control = "chr(11) || 'x' || chr(27)" if postgres else "char(11) || 'x' || char(27)"
    company.execute("UPDATE UserInfo SET LastName = 'Mor' || %s || 'eau' WHERE Id = %d"
                    % (control, LEE))
    company.execute("UPDATE Task SET Description = 'Survey' || %s WHERE Id = 101" % control)
    answer = admin.send("<UserQuery><SearchParam><Id>%d</Id></SearchParam></UserQuery>"
                        "<ProjectQuery><SearchParam><Id>60</Id></SearchParam></ProjectQuery>"
                        % LEE)
    check(answer.findtext(".//User/LastName") == "Morxeau" and
          answer.findtext(".//Project/Description") == "Surveyx",
          "stored control characters are left out: %r %r"
          % (answer.findtext(".//User/LastName"), answer.findtext(".//Project/Description")))

    # --- Reads ---
    def owners(session, query, path):
        answer = session.send(query)
        check(all(code == 0 for _, code in results(answer)),
              "%s: %s answers: %s" % (session.who, query[:40], results(answer)))
        return sorted({int(e.text) for e in answer.iterfind(path)})

    def stored(sql):
        return sorted({int(row) for row in company_values(company, sql)})

    reads = [
        ("<TimeSheetQuery><SearchParam/></TimeSheetQuery>", ".//Timesheet/UserId",
         "SELECT DISTINCT UserId FROM ReportPeriod"),
        ('<TimeSheetQuery><DetailedInformation>true</DetailedInformation><SearchParam>'
         '<UserRef><LoginName>priya</LoginName></UserRef></SearchParam></TimeSheetQuery>',
         ".//Timesheet/UserId", "SELECT DISTINCT UserId FROM ReportPeriod WHERE UserId = 12"),
        ("<ExpenseSheetQuery><SearchParam/></ExpenseSheetQuery>", ".//ExpenseSheet/UserId",
         "SELECT DISTINCT UserId FROM Expense"),
        ("<HistoricalUserCostRateQuery><SearchParam/></HistoricalUserCostRateQuery>",
         ".//HistoricalUserCostRate/UserId", None),
        ("<UserQuery><SearchParam/></UserQuery>", ".//User/Id", None),
        ("<UserTimeOffQuery><SearchParam/></UserTimeOffQuery>", ".//UserId", None),
        ("<CustomTimesheetTaskHoursQuery><SearchParam/></CustomTimesheetTaskHoursQuery>",
         ".//TaskHours/UserId", "SELECT DISTINCT r.UserId FROM TimesheetEntry e JOIN "
         "TaskTimesheet t ON t.Id = e.TaskTimesheetId JOIN ReportPeriod r ON r.Id = t.ReportPeriodId"),
    ]
    everything = {}
    for query, path, _ in reads:
        everything[query] = owners(admin, query, path)
    for query, path, sql in reads:
        if sql:
            check(everything[query] == stored(sql),
                  "the administrator reads every owner of %s: %s" % (query[:40], everything[query]))
        check(owners(dana, query, path) == everything[query],
              "an Administrator reads what the built-in one does: %s" % query[:40])
        own = [SAM] if SAM in everything[query] else []
        for session in (sam, sam_page):
            check(owners(session, query, path) == own,
                  "%s reads only his own of %s: %s" % (session.who, query[:40],
                                                       owners(session, query, path)))
    team = owners(priya, reads[0][0], reads[0][1])
    check(team == sorted(set(everything[reads[0][0]]) & {SAM, PRIYA, LEE}) and DANA not in team,
          "Priya reads her own sheets and those of the people she supervises: %s" % team)
    check(owners(priya, "<UserQuery><SearchParam/></UserQuery>", ".//User/Id") == [PRIYA],
          "Priya reads only her own user record")
    users = everything["<UserQuery><SearchParam/></UserQuery>"]
    check(len(everything[reads[0][0]]) == 4 and set(PEOPLE) <= set(users),
          "the reads of everything see all: %s %s" % (everything[reads[0][0]], users))

    # --- Another site, caching ---
    for name, value in (("Origin", "http://evil.example"),
                        ("Referer", "http://evil.example/page.html"),
                        ("Origin", base.replace("127.0.0.1", "localhost"))):
        status, headers, data = raw_post(base, HEAD + '<Request actionOnError="continue">'
                                         '<UserQuery><SearchParam/></UserQuery></Request>',
                                         sam_page.opener, {name: value})
        answer = ElementTree.fromstring(data)
        check(status == 403 and answer.get("statusCode") == "2009" and len(answer) == 0,
              "a post with %s %s is refused: %s %s" % (name, value, status, data[:200]))
    status, headers, data = raw_post(base, HEAD + '<Request actionOnError="continue"><UserQuery>'
                                     '<SearchParam/></UserQuery></Request>', sam.opener,
                                     {"Origin": base})
    check(status == 200 and results(ElementTree.fromstring(data)) == [("UserQueryRs", 0)] and
          headers.get("Cache-Control") == "no-store",
          "a post from the server's own origin is answered, never cached: %s %s"
          % (status, headers.get("Cache-Control")))

    # --- Answers that tell no more than they must ---
    def login(name, password):
        client = Client(base)
        banner = client.send("<HelloAction><ApplicationName>People Sync</ApplicationName>"
                             "</HelloAction>").find("HelloActionRs").findtext("Banner")
        from api_road import application_password, credentials
        answer = client.send("<LoginAction><ApplicationPassword>%s</ApplicationPassword>%s"
                             "</LoginAction>" % (application_password(banner, "sync-secret"),
                                                 credentials(name, password)))
        return answer.find("LoginActionRs")

    unknown, wrong = login("nobody", "whatever-1"), login("lee", "whatever-1")
    check((unknown.get("statusCode"), unknown.get("statusMessage")) ==
          (wrong.get("statusCode"), wrong.get("statusMessage")) ==
          ("2012", "Authentication failure"),
          "an unknown name is refused as a wrong password is: %s / %s"
          % (unknown.attrib, wrong.attrib))
    long_name = "N" * 51
    too_long = [
        ("<ExpenseTypeAdd><RateType>Flat</RateType><Name>%s</Name></ExpenseTypeAdd>" % long_name,
         "Name", "SELECT COUNT(*) FROM ExpenseType WHERE Name = '%s'" % long_name, 0),
        ("<UserMod><UserRef><Id>%d</Id></UserRef><InternalEmail>%s@example.com</InternalEmail>"
         "</UserMod>" % (LEE, "l" * 60), "InternalEmail",
         "SELECT COUNT(*) FROM UserInfo WHERE Email LIKE 'llll%'", 0),
    ]
    for command, element, sql, count in too_long:
        result = admin.send(command)[0]
        check(result.get("statusCode") == "2016" and
              result.get("statusMessage") == "Invalid value in tag: " + element and
              company.value(sql) == count,
              "a too-long value is a wrong value of its element %s: %s" % (element, result.attrib))
    company.execute("UPDATE Login SET ForcePasswordChange = 1 WHERE UserId = %d" % LEE)
    forced = login("lee", SAMPLE_PASSWORD)
    check(forced.get("statusCode") == "2012",
          "a password that must be changed first lets no API sign-in past: %s" % forced.attrib)
    # Signed in on the pages, Lee is held on the password page: his cookie reads nothing either.
    held = Browser(base)
    held.sign_in("lee", SAMPLE_PASSWORD)
    answer = Session(base, held.opener, check, "lee's page cookie").send(
        "<UserQuery><SearchParam/></UserQuery><HostQuery/>")
    check(results(answer) == [("UserQueryRs", 2012), ("HostQueryRs", 0)],
          "a page session that must change its password reads nothing: %s" % results(answer))
    company.execute("UPDATE Login SET ForcePasswordChange = 0 WHERE UserId = %d" % LEE)
    check(login("lee", SAMPLE_PASSWORD).get("statusCode") == "0", "Lee signs in once more")
    status, headers, data = raw_post(base, HEAD + '<Request actionOnError="continue"><HostQuery/>'
                                     '</Request>', target="/nosuch/zq.exe")
    answer = ElementTree.fromstring(data)
    check(status == 503 and headers.get_content_type() == "text/xml" and
          answer.tag == "Response" and answer.get("statusCode") == "2001" and
          "not currently available" in answer.get("statusMessage", ""),
          "an unknown company is answered in XML: %s %s %s"
          % (status, headers.get_content_type(), data[:200]))

    # --- UserMod and the rate commands on every person ---
    for user in [ADMIN] + list(PEOPLE):
        name = company.value("SELECT LastName FROM UserInfo WHERE Id = %d" % user)
        ref = "<UserRef><Id>%d</Id></UserRef>" % user
        answer = admin.send(
            "<UserMod>%s<LastName>%s</LastName><HourlyCost><Amount>60</Amount></HourlyCost>"
            "</UserMod>"
            "<HistoricalUserCostRateMod>%s<HistoricalRate><Rate><Amount>61</Amount></Rate>"
            "<EffectiveDate></EffectiveDate></HistoricalRate></HistoricalUserCostRateMod>"
            "<HistoricalUserCostRateQuery><SearchParam>%s</SearchParam>"
            "</HistoricalUserCostRateQuery>"
            "<HistoricalProjectUserRateMod><ProjectRef><Id>60</Id></ProjectRef>%s"
            "<HistoricalRate><Rate><Amount>90</Amount></Rate><EffectiveDate></EffectiveDate>"
            "</HistoricalRate></HistoricalProjectUserRateMod>"
            % (ref, name.replace("\x0b", "").replace("\x1b", ""), ref, ref, ref))
        check(results(answer) == [("UserModRs", 0), ("HistoricalUserCostRateModRs", 0),
                                  ("HistoricalUserCostRateQueryRs", 0),
                                  ("HistoricalProjectUserRateModRs", 0)] and
              "61" in [(a.text or "")[:2] for a in answer[2].iterfind(".//Rate/Amount")],
              "UserMod and the cost rate of user %d: %s %s"
              % (user, results(answer), [a.attrib for a in answer]))
    # Now that every person has a rate on the project, each reads only their own.
    rates = ("<HistoricalProjectUserRateQuery><SearchParam/></HistoricalProjectUserRateQuery>",
             ".//HistoricalProjectUserRate/UserId")
    stored_rates = stored("SELECT DISTINCT UserId FROM ProjectUserRate")
    check(owners(admin, *rates) == stored_rates and set(PEOPLE) <= set(stored_rates),
          "the administrator reads every person's project rates: %s" % stored_rates)
    for session in (sam, sam_page):
        check(owners(session, *rates) == [SAM],
              "%s reads only his own project rates: %s" % (session.who, owners(session, *rates)))
    return failures


def company_values(company, sql):
    if isinstance(company, PostgresCompany):
        out = subprocess.run(["psql", "-h", company.host, "-p", company.port, "-U", company.user,
                              "-d", company.name, "-At", "-c", sql], capture_output=True,
                             text=True, check=True).stdout
        return [line for line in out.splitlines() if line]
    import sqlite3
    with sqlite3.connect(company.path) as db:
        return [row[0] for row in db.execute(sql)]


def main(program, source, sqlite_scripts, postgresql_scripts, setup):
    product = os.environ.get("ZQ_API_PRODUCT", "SQLite")
    if product == "PostgreSQL":
        if not os.environ.get("ZQ_PG_PORT"):
            print("PostgreSQL skipped: no test cluster named (ZQ_PG_PORT)")
            return SKIPPED
        make = lambda folder: load_sample(setup, with_people(  # noqa: E731
            PostgresCompany(postgresql_scripts, "zq_api_trust")))
    else:
        make = lambda folder: load_sample(setup, with_people(  # noqa: E731
            SqliteCompany(folder, sqlite_scripts)))
    list_tables = os.path.join(sqlite_scripts, "CreateListTables.sql")
    with running_server(program, source, list_tables, make) as (base, company):
        failures = go(base, company, product)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 6:
        print(__doc__)
        sys.exit(2)
    sys.exit(main(*sys.argv[1:]))
