#!/usr/bin/python3
"""The administrator uploads approved expense sheets into QuickBooks through the QuickBooks page
of the real server, over HTTP, to two bridge peers (tests/api/qb_bridge_peer.py) that listen on
one host and that the ini file lists by host and port. Read back are the page's answer and the
transactions each peer accepted:

- the computer "127.0.0.1:<port>" links to that peer, not to the other one of the host;
- a bill that QuickBooks refuses (status 3100) is a failure with its reason on the page, never
  "Upload done", and the other sheets still go; a line whose expense type QuickBooks lacks is
  refused with its reason; the next upload sends the refused bill once;
- a bridge that dies after accepting a bill it never answered: the page says the upload
  stopped, with what was sent so far and a readable reason; started again, the next upload
  sends the rest and holds the unanswered bill back, so each sheet is in QuickBooks once.

On a new company of the product ZQ_API_PRODUCT names (SQLite, or PostgreSQL with the test
cluster).

usage: qb_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                  <folder of the PostgreSQL scripts>
"""
import contextlib
import html.parser
import json
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # leave no cache files in the source folder
HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "browser"))
from api_server import ADMIN_PASSWORD, SKIPPED, checker, with_people  # noqa: E402
from api_sheets_road import Browser  # noqa: E402
from company_server import (PostgresCompany, SqliteCompany, free_port,  # noqa: E402
                            print_log_tail, start_serving, stop_server, write_ini)

# Ann Smith's approved sheets: (id, description, date, [(expense type, line, amount)]).
MARCH = [
    (501, "Trip to Acme", "2026-03-10", [("Airfare", "flight to Acme", "420.00"),
                                         ("Airfare", "seat upgrade", "35.50")]),
    (502, "Client visit", "2026-03-11", [("Airfare", "visit flight", "120.00")]),
    (503, "Conference", "2026-03-12", [("Airfare", "conference flight", "99.00")]),
    (504, "Hotel stay", "2026-03-13", [("Lodging", "two nights", "300.00")]),
]
APRIL = [
    (505, "Spring fair", "2026-04-06", [("Airfare", "fair flight", "210.00")]),
    (506, "Audit trip", "2026-04-07", [("Airfare", "audit flight", "180.00")]),
    (507, "Board meeting", "2026-04-08", [("Airfare", "board flight", "260.00")]),
]

COMPANY = [
    "INSERT INTO EmployeeType (Id, Name) VALUES (900, 'Staff')",
    "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
    "ExternalId, Disabled, LanguageId) VALUES (5, 'Ann', 'Smith', '', '', '1899-12-31', "
    "'2100-01-01', '', 0, 1)",
    "INSERT INTO TimesheetUserConfig (UserId, EmployeeTypeId, RPTypeLevel, TsApprPathId, "
    "ExpApprPathId, TimeOffReqApprPathId) VALUES (5, 900, 0, 0, 0, 0)",
    "INSERT INTO Unit (Id, UnitAssignmentAllowed, Name, Billable, Disabled, DisabledSetting) "
    "VALUES (700, 1, 'Acme Corp', 1, 0, 0)",
    "INSERT INTO TaskRate (Id, Description) VALUES (50, 'project')",
    "INSERT INTO Project (Id, TaskRateId, AllAssignments, ClientBillingAllocationMethod) "
    "VALUES (60, 50, 0, 0)",
    "INSERT INTO Task (Id, ParentId, RootId, Name, LevelCount, ProjectId, TimeEntryAllowed, "
    "ApprovalRequired, Billable, ActualHours, ActualHours_RU, EntryStartDate, EntryEndDate, "
    "ExpenseEntryStartDate, ExpenseEntryEndDate, ClosedCount, AssignmentFlag, "
    "HierarchyTaskName) VALUES (101, NULL, 101, 'Apollo', 0, 60, 1, 0, 1, 0, 0, '1899-12-31', "
    "'2100-01-01', '1899-12-31', '2100-01-01', 0, 0, 'Apollo')",
]
for sheet, description, day, lines in MARCH + APRIL:
    COMPANY.append("INSERT INTO Expense (Id, ApprovalStatus, UserId, ExpenseDate, Description, "
                   "SavedOn, Paid) VALUES (%d, 2, 5, '%s', '%s', '%s 18:00:00', 0)"
                   % (sheet, day, description, day))
    for kind, text, amount in lines:
        COMPANY.append(
            "INSERT INTO ExpenseEntry (ExpenseId, ProjectId, ClientId, ExpenseTypeId, "
            "Description, EntryDate, Amount, NetAmount, CurrencyId, RequestReimbursement, "
            "BillToClient, ExchangeValue) VALUES (%d, 60, 700, (SELECT MIN(Id) FROM ExpenseType "
            "WHERE Name = '%s'), '%s', '%s', %s, %s, 1, 1, 1, 1)"
            % (sheet, kind, text, day, amount, amount))


class Peer:
    """A bridge peer in a process of its own; its company file is kept in a state file, so
    that a peer started again on the same port holds what the last one accepted."""

    def __init__(self, folder, name, options, port=0):
        self.state = os.path.join(folder, name + ".json")
        self.options = options
        self.process = None
        self.port = port
        self.start(options)

    def start(self, options):
        self.process = subprocess.Popen(
            ["/usr/bin/python3", os.path.join(HERE, "qb_bridge_peer.py"), "--until-input-ends",
             "--port", str(self.port), "--state", self.state] + options,
            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline()
        if not line.startswith("port "):
            self.process.kill()
            raise RuntimeError("the bridge peer did not start")
        self.port = int(line.split()[1])

    def stop(self):
        if self.process is not None:
            if self.process.poll() is None:
                self.process.stdin.close()
            self.process.wait(20)
            self.process = None

    def bills(self):
        """The memos of the lines of every bill the company file accepted, one list per bill."""
        with open(self.state, encoding="utf-8") as f:
            transactions = json.load(f)["transactions"]
        return [[line.findtext("Memo") for line in ElementTree.fromstring(t["xml"])
                 .iter("ExpenseLineAdd")] for t in transactions if t["request"] == "BillAddRq"]


class Page(html.parser.HTMLParser):
    """What the QuickBooks page says: its error, the upload's heading, the lines of the
    upload's section, the refusals and the accounts offered for expense bills."""

    def __init__(self, text):
        super().__init__()
        self.error, self.heading, self.status, self.refusals, self.accounts = "", "", [], [], {}
        self.stack = []
        self.feed(text)

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        if tag in ("br", "input", "meta", "link", "img"):
            return
        self.stack.append((tag, attrs))
        if tag in ("p", "li"):
            self.text = ""
        if tag == "option":
            self.value = attrs.get("value", "")
            self.text = ""

    def inside(self, tag, key, value):
        return any(t == tag and (a.get(key) or "").split().count(value) for t, a in self.stack)

    def handle_data(self, data):
        if self.stack and self.stack[-1][0] == "h2" and self.stack[-1][1].get("id") == "qbdone":
            self.heading += data
        if hasattr(self, "text"):
            self.text += data

    def handle_endtag(self, tag):
        if not self.stack:
            return
        top, attrs = self.stack.pop()
        while top != tag and self.stack:
            top, attrs = self.stack.pop()
        text = " ".join(getattr(self, "text", "").split())
        if tag == "p" and "error" in (attrs.get("class") or "").split():
            self.error = text
        elif tag == "li" and self.inside("ul", "class", "qbrefusals"):
            self.refusals.append(text)
        elif tag in ("p", "li") and self.inside("section", "aria-labelledby", "qbdone"):
            self.status.append(text)
        elif tag == "option" and self.inside("select", "id", "qbexpaccount"):
            self.accounts[text] = self.value


@contextlib.contextmanager
def serving(program, source, scripts, pg_scripts, product, peers_line):
    """The server on a new company, with the ini listing the bridge peers."""
    folder = tempfile.mkdtemp(prefix="zq-qb.")
    server = company = None
    try:
        shutil.copy(program, os.path.join(folder, "zqserver"))
        if product == "PostgreSQL":
            company = with_people(PostgresCompany(pg_scripts, "zq_qb_road"), COMPANY)
        else:
            company = with_people(SqliteCompany(folder, scripts), COMPANY)
        listing = os.path.join(folder, "list.db")
        with sqlite3.connect(listing) as db:
            with open(os.path.join(scripts, "CreateListTables.sql"), encoding="utf-8") as f:
                db.executescript(f.read())
            db.execute("INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) "
                       "VALUES ('127.0.0.1', ?, ?, 0)", (company.driver, company.connection))
        port = free_port()
        write_ini(folder, source, listing, port)
        with open(os.path.join(folder, "zqserver.ini"), "a", encoding="utf-8") as f:
            f.write("\n[QUICKBOOKS]\nBRIDGEPEERS=%s\n" % peers_line)
        server, port = start_serving(folder, port)
        try:
            yield "http://127.0.0.1:%d" % port, company
        except BaseException:
            print_log_tail(os.path.join(folder, "log", "zqserver.log"))
            raise
    finally:
        if server is not None:
            stop_server(server)
        if company is not None:
            company.drop()
        shutil.rmtree(folder, ignore_errors=True)


def exported(company):
    """The sheets recorded as exported, and those in flight (sent, never answered)."""
    done, flying = [], []
    for sheet, *_ in MARCH + APRIL:
        on = company.value("SELECT MIN(ExportedOn) FROM QuickBooks_ExportStatus WHERE "
                           "ExpenseId = %d" % sheet)
        if on is None:
            continue
        (flying if str(on).startswith("1900-01-01") else done).append(sheet)
    return done, flying


def go(base, company, product, peer_a, peer_b):
    failures = []
    check = checker(failures, product)
    admin = Browser(base)
    admin.sign_in("admin", ADMIN_PASSWORD)

    def link(server):
        return Page(admin.form([
            ("module", "quickbooks"), ("function", "attemptlink"), ("issetup", "1"),
            ("wantaccounts", "1"), ("nextpage", "admin/quickbooks"),
            ("errorpage", "admin/quickbooks"), ("Quickbooks.ServerName", server),
            ("Quickbooks.FilePath", "C:\\Books\\Acme.qbw")]))

    def upload(start, end, payable, export_all="0"):
        return Page(admin.form([
            ("module", "quickbooks"), ("function", "upload"), ("clientid", "-1"),
            ("projectid", "-1"), ("nextpage", "admin/quickbooks"),
            ("errorpage", "admin/quickbooks"), ("startdate", start), ("enddate", end),
            ("updateTimesheet", "0"), ("updateExpense", "1"), ("updateTimeOff", "0"),
            ("ExportAll", export_all), ("tsmap", "tsmapproject"), ("tsqbaccount", payable),
            ("expqbaccount", payable), ("toqbaccount", payable)]))

    # The computer is chosen by host and port: each peer shows its own ledger.
    page = link("127.0.0.1:%d" % peer_a.port)
    check(page.error == "", "peer A links: %r" % page.error)
    check("Ledger A" in page.accounts and "Ledger B" not in page.accounts,
          "127.0.0.1:<port of A> reaches A: %s" % sorted(page.accounts))
    payable = page.accounts.get("Accounts Payable", "")

    # A refused bill and a refused line: failures with their reasons; the rest goes.
    page = upload("2026-03-01", "2026-03-31", payable)
    print("first upload:", page.heading, page.status, page.refusals, flush=True)
    check(page.error == "", "the upload runs: %r" % page.error)
    check(page.heading == "Upload done; QuickBooks refused some entries",
          "a refusal is not reported as done: %r" % page.heading)
    check(any(r.startswith("Expense sheet 501 (Trip to Acme)") and "already in use" in r
              and r.endswith("(3100)") for r in page.refusals),
          "the refused bill with its reason: %s" % page.refusals)
    check(any(r.startswith("Expense sheet 504 (Hotel stay)") and "Lodging" in r
              and r.split(": ", 1)[1].strip() != "" for r in page.refusals),
          "the refused line with its reason: %s" % page.refusals)
    check("Expense lines of bills refused: 2" in page.status, "two refusals: %s" % page.status)
    check("Sent to QuickBooks: 0 time entries, 2 expense sheets, 0 time-off entries"
          in page.status, "two sheets sent: %s" % page.status)
    check(peer_a.bills() == [["Ann Smith - visit flight"], ["Ann Smith - conference flight"]],
          "peer A holds the two accepted bills: %s" % peer_a.bills())
    check(exported(company) == ([502, 503], []), "502 and 503 recorded: %s"
          % (exported(company),))

    page = upload("2026-03-01", "2026-03-31", payable)
    print("second upload:", page.heading, page.status, page.refusals, flush=True)
    check(peer_a.bills()[2:] == [["Ann Smith - flight to Acme", "Ann Smith - seat upgrade"]],
          "the refused bill goes once, whole: %s" % peer_a.bills())
    check(len(peer_a.bills()) == 3, "no sheet twice: %s" % peer_a.bills())
    check([r for r in page.refusals if "sheet 504" in r] == page.refusals and page.refusals,
          "only the sheet with the unknown expense type is left: %s" % page.refusals)

    # The other port of the host; its bridge dies after its second bill, unanswered.
    page = link("127.0.0.1:%d" % peer_b.port)
    check("Ledger B" in page.accounts and "Ledger A" not in page.accounts,
          "127.0.0.1:<port of B> reaches B: %s" % sorted(page.accounts))
    payable = page.accounts.get("Accounts Payable", "")
    page = upload("2026-04-01", "2026-04-30", payable)
    print("lost bridge:", page.error, page.heading, page.status, flush=True)
    check(page.heading == "Upload stopped", "the upload stopped: %r" % page.heading)
    check(page.error == "The RPC server is unavailable.", "a readable reason: %r" % page.error)
    check("Sent to QuickBooks: 0 time entries, 1 expense sheets, 0 time-off entries"
          in page.status, "the counts so far: %s" % page.status)
    check(any(s.startswith("Sent, but QuickBooks did not answer") and s.endswith(" 1")
              for s in page.status), "the unanswered sheet is told: %s" % page.status)
    check(exported(company)[1] == [506], "506 is in flight: %s" % (exported(company),))

    peer_b.stop()
    peer_b.start(["--account", "Airfare", "--account", "Ledger B"])
    page = upload("2026-04-01", "2026-04-30", payable)
    print("after the restart:", page.error, page.heading, page.status, flush=True)
    check(page.error == "" and page.heading == "Upload done", "the rest goes: %r %r"
          % (page.error, page.heading))
    check(any(s.startswith("Held back") and s.endswith(" 1") for s in page.status),
          "the unanswered sheet is held back: %s" % page.status)
    check(peer_b.bills() == [["Ann Smith - fair flight"], ["Ann Smith - audit flight"],
                             ["Ann Smith - board flight"]],
          "each April sheet once in QuickBooks: %s" % peer_b.bills())
    return failures


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    program, source, scripts, pg_scripts = sys.argv[1:]
    product = os.environ.get("ZQ_API_PRODUCT", "SQLite")
    if product == "PostgreSQL" and not os.environ.get("ZQ_PG_PORT"):
        print("PostgreSQL skipped: no test cluster named (ZQ_PG_PORT)")
        return SKIPPED
    folder = tempfile.mkdtemp(prefix="zq-qb-peers.")
    peer_a = peer_b = None
    try:
        peer_a = Peer(folder, "a", ["--account", "Airfare", "--account", "Ledger A",
                                    "--refuse-bills", "1"])
        peer_b = Peer(folder, "b", ["--account", "Airfare", "--account", "Ledger B",
                                    "--exit-after-adds", "2"])
        peers = "127.0.0.1:%d 127.0.0.1:%d" % (peer_a.port, peer_b.port)
        with serving(program, source, scripts, pg_scripts, product, peers) as (base, company):
            failures = go(base, company, product, peer_a, peer_b)
    finally:
        for peer in (peer_a, peer_b):
            if peer is not None:
                peer.stop()
        shutil.rmtree(folder, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
