#!/usr/bin/python3
"""A QuickBooks bridge peer over HTTP for the tests: a small company file in memory.

Each bridge call is a POST to /bridge/<kind>/<operation> with form fields; the answer carries
the call's result code in X-Bridge-Result. GET /log answers the accepted transaction adds as
JSON. Prints "port <n>" once it listens on 127.0.0.1 (port 0: a free one).

Options: --port N, --fail-interactive CODE (the QbConnIU activation fails with CODE, so the
server falls back to QbConnLU), --until-input-ends (stop when standard input closes),
--account NAME (one more expense account; repeatable), --refuse-bills N (the first N BillAddRq
are refused with status 3100, as QuickBooks refuses a bill whose references it cannot use),
--state FILE (the company file is kept in FILE and read back at start, so that a peer started
again holds what the last one accepted), --exit-after-adds N (the process ends, unanswering,
right after it accepted its N-th transaction: a bridge lost mid-upload).
"""
import os
import argparse
import http.server
import json
import re
import sys
import threading
import urllib.parse
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

LISTS = ("Account", "Customer", "Employee", "ItemService", "Vendor")


class CompanyFile:
    def __init__(self, accounts=(), refuse_bills=0, state=None, exit_after_adds=0):
        self.lock = threading.Lock()
        self.next_id = 100
        self.lists = {name: [] for name in LISTS}
        self.transactions = []
        self.refuse_bills = refuse_bills
        self.state = state
        self.exit_after_adds = exit_after_adds
        self.adds = 0
        if state and os.path.exists(state):
            with open(state, encoding="utf-8") as f:
                saved = json.load(f)
            self.next_id, self.lists = saved["next_id"], saved["lists"]
            self.transactions = saved["transactions"]
            return
        self.add("Account", "Services", {"AccountType": "Income"})
        self.add("Account", "Accounts Payable", {"AccountType": "AccountsPayable"})
        self.add("Account", "Time Off", {"AccountType": "Expense"})
        for name in accounts:
            self.add("Account", name, {"AccountType": "Expense"})
        self.add("Employee", "Ann Smith", {"FirstName": "Ann", "LastName": "Smith"})
        self.save()

    def save(self):
        if self.state:
            with open(self.state + ".new", "w", encoding="utf-8") as f:
                json.dump({"next_id": self.next_id, "lists": self.lists,
                           "transactions": self.transactions}, f)
            os.replace(self.state + ".new", self.state)

    def add(self, list_name, full_name, fields=None):
        entry = {"ListID": "L%d" % self.next_id, "FullName": full_name, "fields": fields or {}}
        self.next_id += 1
        self.lists[list_name].append(entry)
        return entry

    def ret(self, list_name, entry):
        parts = ["<%sRet><ListID>%s</ListID>" % (list_name, entry["ListID"])]
        if list_name != "Employee":
            parts.append("<FullName>%s</FullName>" % escape(entry["FullName"]))
        for name, value in entry["fields"].items():
            parts.append("<%s>%s</%s>" % (name, escape(value), name))
        parts.append("</%sRet>" % list_name)
        return "".join(parts)

    def answer(self, text):
        with self.lock:
            # The 1.0 envelope's document type names a public identifier alone, which strict
            # XML parsers refuse; the request processor reads past it.
            root = ET.fromstring(re.sub(r"<!DOCTYPE[^>]*>", "", text, count=1))
            request = root.find("QBXMLMsgsRq")[0]
            base = request.tag[:-2]
            body, code = "", "0"
            if base == "HostQuery":
                body = ("<HostRet><SupportedQBXMLVersion>1.0</SupportedQBXMLVersion>"
                        "<SupportedQBXMLVersion>2.0</SupportedQBXMLVersion></HostRet>")
            elif base.endswith("Query"):
                list_name = base[:-5]
                name = request.findtext("FullName")
                list_id = request.findtext("ListID")
                for entry in self.lists.get(list_name, []):
                    first = entry["fields"].get("FirstName", "")
                    last = entry["fields"].get("LastName", "")
                    names = {entry["FullName"].lower(), ("%s, %s" % (last, first)).lower()}
                    if ((name is None and list_id is None)
                            or (name is not None and name.lower() in names)
                            or (list_id is not None and list_id == entry["ListID"])):
                        body += self.ret(list_name, entry)
                code = "0" if body else "1"
            elif base.endswith("Add"):
                list_name = base[:-3]
                add = request.find(list_name + "Add")
                if list_name == "Bill" and self.refuse_bills > 0:
                    self.refuse_bills -= 1
                    return ('<?xml version="1.0"?><QBXML><QBXMLMsgsRs><BillAddRs '
                            'statusCode="3100" statusSeverity="Error" statusMessage="The name '
                            '&quot;Accounts Payable&quot; of the list element is already in '
                            'use."/></QBXMLMsgsRs></QBXML>')
                if list_name in ("TimeTracking", "Bill", "Invoice"):
                    self.transactions.append({"request": request.tag,
                                              "xml": ET.tostring(add, encoding="unicode")})
                    body = "<%sRet><TxnID>T%d</TxnID></%sRet>" % (list_name, self.next_id,
                                                                 list_name)
                    self.next_id += 1
                    self.adds += 1
                    if self.exit_after_adds and self.adds >= self.exit_after_adds:
                        # Accepted and kept, never answered: the bridge is gone.
                        self.save()
                        os._exit(3)
                else:
                    full_name = add.findtext("Name")
                    parent = add.findtext("ParentRef/ListID")
                    for entry in self.lists[list_name]:
                        if parent and entry["ListID"] == parent:
                            full_name = entry["FullName"] + ":" + full_name
                    fields = {}
                    if add.findtext("AccountType"):
                        fields["AccountType"] = add.findtext("AccountType")
                    body = self.ret(list_name, self.add(list_name, full_name, fields))
                self.save()
            else:
                return ('<?xml version="1.0"?><QBXML><QBXMLMsgsRs><%sRs statusCode="3" '
                        'statusSeverity="Error" statusMessage="Unknown request"/></QBXMLMsgsRs>'
                        '</QBXML>' % base)
            return ('<?xml version="1.0"?><QBXML><QBXMLMsgsRs><%sRs statusCode="%s" '
                    'statusSeverity="Info" statusMessage="Status OK">%s</%sRs></QBXMLMsgsRs>'
                    '</QBXML>' % (base, code, body, base))


def make_handler(company, fail_interactive):
    class Handler(http.server.BaseHTTPRequestHandler):
        def log_message(self, *args):
            pass

        def reply(self, status, body, result="0"):
            data = body.encode("utf-8")
            self.send_response(status)
            self.send_header("X-Bridge-Result", result)
            self.send_header("Content-Length", str(len(data)))
            self.end_headers()
            self.wfile.write(data)

        def do_GET(self):
            if self.path == "/log":
                with company.lock:
                    self.reply(200, json.dumps(company.transactions))
            else:
                self.reply(404, "")

        def do_POST(self):
            length = int(self.headers.get("Content-Length", "0"))
            fields = urllib.parse.parse_qs(self.rfile.read(length).decode("utf-8"),
                                           keep_blank_values=True)
            parts = self.path.split("/")
            if len(parts) != 4 or parts[1] != "bridge" or parts[2] not in ("QbConnIU", "QbConnLU"):
                return self.reply(404, "")
            kind, operation = parts[2], parts[3]
            if operation == "Activate":
                if kind == "QbConnIU" and fail_interactive:
                    return self.reply(200, "", fail_interactive)
                return self.reply(200, "")
            if operation in ("OpenLink", "CloseLink", "EndFileSession"):
                return self.reply(200, "")
            if operation == "BeginFileSession":
                return self.reply(200, "ticket-" + fields.get("companyFile", [""])[0])
            if operation == "SubmitRequest":
                try:
                    return self.reply(200, company.answer(fields["request"][0]))
                except Exception as error:  # a document the peer cannot read
                    return self.reply(200, str(error), "0x80040400")
            return self.reply(404, "")

    return Handler


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--fail-interactive", default="")
    parser.add_argument("--until-input-ends", action="store_true")
    parser.add_argument("--account", action="append", default=[])
    parser.add_argument("--refuse-bills", type=int, default=0)
    parser.add_argument("--state", default=None)
    parser.add_argument("--exit-after-adds", type=int, default=0)
    options = parser.parse_args()
    company = CompanyFile(options.account, options.refuse_bills, options.state,
                          options.exit_after_adds)
    http.server.ThreadingHTTPServer.allow_reuse_address = True
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", options.port), make_handler(company, options.fail_interactive))
    print("port %d" % server.server_address[1], flush=True)
    if options.until_input_ends:
        def watch():
            sys.stdin.read()
            server.shutdown()
        threading.Thread(target=watch, daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    sys.exit(0)


if __name__ == "__main__":
    main()
