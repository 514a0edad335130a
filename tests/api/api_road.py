#!/usr/bin/python3
"""An integration program talks to the server's XML API over HTTP as any client would, with
Python's standard library only and a cookie jar that keeps the session: the refusals of a
request's header, the road from an application's hello to a user's login with the refusals on
the way, the session's query, the three policies on a failed command, and commands by name. On
a new company of the product ZQ_API_PRODUCT names (SQLite, or PostgreSQL with the test
cluster).

usage: api_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                   <folder of the PostgreSQL scripts>
"""
import hashlib
import http.cookiejar
import os
import sys
import urllib.error
import urllib.request
import xml.etree.ElementTree as ElementTree

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_server import ADMIN_PASSWORD, DAN_PASSWORD, checker, on_product  # noqa: E402

HEAD = '<?xml version="1.0"?><?zqapi version="6.7.4"?>'


class Client:
    """One program's conversation: its cookies travel from answer to request."""

    def __init__(self, base):
        self.base = base
        self.opener = urllib.request.build_opener(
            urllib.request.HTTPCookieProcessor(http.cookiejar.CookieJar()))

    def post(self, body, target="/zq.exe"):
        """The answer's status and its parsed root element."""
        request = urllib.request.Request(self.base + target, data=body.encode("utf-8"),
                                         headers={"Content-Type": "text/xml; charset=utf-8"})
        try:
            with self.opener.open(request, timeout=30) as answer:
                return answer.status, ElementTree.fromstring(answer.read())
        except urllib.error.HTTPError as e:
            return e.code, ElementTree.fromstring(e.read())

    def send(self, commands, mode="continue"):
        return self.post(HEAD + '<Request actionOnError="%s">%s</Request>' % (mode, commands))[1]


def results(response):
    return [(child.tag, int(child.get("statusCode"))) for child in response]


def credentials(login, password):
    return ("<UserRef><LoginName>%s</LoginName></UserRef><Password>%s</Password>"
            % (login, password))


def application_password(banner, secret):
    return hashlib.md5((banner + secret).encode("utf-8")).hexdigest()


def go(base, company, product):
    failures = []
    check = checker(failures, product)
    client = Client(base)

    # Header refusals: a Response with the code and nothing in it.
    headers = [
        ('<?zqapi version="6.7.4"?><Request actionOnError="stop"/>', 2002),
        ('<?xml version="1.0"?><?zqapi version="1.0"?><Request actionOnError="stop"/>', 2003),
        (HEAD + '<Request actionOnError="stop">', 2004),
        (HEAD + "<Other/>", 2005),
        (HEAD + "<Request/>", 2006),
        ('<?xml version="1.0" encoding="ISO-8859-1"?><?zqapi version="6.7.4"?>'
         '<Request actionOnError="stop"/>', 2024),
        (HEAD + '<Request actionOnError="Rollback"/>', 0),
    ]
    for body, code in headers:
        status, response = client.post(body)
        check(status == 200 and response.tag == "Response" and
              int(response.get("statusCode")) == code and len(response) == 0,
              "the header %r answers %d with no children" % (body[:60], code))

    # The road of an application to a login.
    response = client.send("<HelloAction><ApplicationName>Acme Sync</ApplicationName>"
                           "</HelloAction>")
    hello = response.find("HelloActionRs")
    check(hello.findtext("ApplicationStatus") == "Unrecognized", "a new application is unknown")
    check(hello.findtext("Banner", "").startswith("Orvane ("), "the banner names the product")
    check(results(client.send("<RegisterApplicationAction><Password>app-secret</Password>"
                              "</RegisterApplicationAction>")) ==
          [("RegisterApplicationActionRs", 0)], "the application is registered")
    check(results(client.send("<AuthorizeApplicationAction>%s</AuthorizeApplicationAction>"
                              % credentials("admin", ADMIN_PASSWORD))) ==
          [("AuthorizeApplicationActionRs", 0)], "admin, who may set up integrations, authorises")
    banner = client.send("<HelloAction><ApplicationName>Acme Sync</ApplicationName>"
                         "</HelloAction>").find("HelloActionRs").findtext("Banner")
    answer = application_password(banner, "app-secret")
    refusals = [
        (application_password(banner, "wrong"), credentials("admin", ADMIN_PASSWORD), 2021),
        (answer, credentials("admin", "wrong"), 2012),
        (answer, credentials("dan", DAN_PASSWORD), 2013),
    ]
    for application, user, code in refusals:
        got = results(client.send("<LoginAction><ApplicationPassword>%s</ApplicationPassword>%s"
                                  "</LoginAction>" % (application, user)))
        check(got == [("LoginActionRs", code)], "a login answers %d: %s" % (code, got))
    response = client.send("<LoginAction><ApplicationPassword>%s</ApplicationPassword>%s"
                           "</LoginAction>" % (answer, credentials("admin", ADMIN_PASSWORD)))
    check(results(response) == [("LoginActionRs", 0)] and
          response.find("LoginActionRs").findtext("UserId") == "2", "admin logs in")

    session = client.send("<SessionQuery/>").find("SessionQueryRs/Session")
    rights = [e.text for e in session.findall("AccessRightName")]
    check(session.findtext("UserId") == "2" and "IntegrationSetup" in rights,
          "the session names its user and rights")
    session = client.send('<SessionQuery DetailedInformation="0"/>').find("SessionQueryRs/Session")
    check([e.tag for e in session] == ["UserId"], "without detail only the user")

    # Three commands, the second failing, under each policy.
    def three(mode, prefix):
        return client.send('<IntegrationProfileAdd commandId="1"><Name>%s1</Name>'
                           '</IntegrationProfileAdd><IntegrationProfileAdd commandId="2"/>'
                           '<IntegrationProfileAdd commandId="3"><Name>%s3</Name>'
                           '</IntegrationProfileAdd>' % (prefix, prefix), mode)

    def stored(prefix):
        return company.value("SELECT COUNT(*) FROM IntegrationProfile WHERE Name LIKE '%s%%'"
                             % prefix)

    check(results(three("stop", "S")) == [("IntegrationProfileAddRs", 0),
                                          ("IntegrationProfileAddRs", 2005)] and
          stored("S") == 1, "stop runs nothing after the failure")
    check(results(three("continue", "C")) == [("IntegrationProfileAddRs", 0),
                                              ("IntegrationProfileAddRs", 2005),
                                              ("IntegrationProfileAddRs", 0)] and
          stored("C") == 2, "continue runs every command")
    response = three("rollback", "R")
    check(results(response) == [("IntegrationProfileAddRs", 2010),
                                ("IntegrationProfileAddRs", 2005)] and
          len(response[0]) == 0 and response[0].get("commandId") == "1" and stored("R") == 0,
          "rollback cancels the first and stores nothing")

    # Commands by name: another version's command and an unknown one are not recognised; case
    # does not count.
    response = client.post('<?xml version="1.0"?><?zqapi version="6.7"?><Request '
                           'actionOnError="continue"><ClientNamesQuery/><Nope/><hostquery/>'
                           '</Request>')[1]
    check(results(response) == [("UnrecognizedCommandRs", 2018), ("UnrecognizedCommandRs", 2018),
                                ("HostQueryRs", 0)], "commands by name: %s" % results(response))
    check(results(client.send("<LogoutAction/><SessionQuery/>")) ==
          [("LogoutActionRs", 0), ("SessionQueryRs", 2007)], "after a logout nothing needs it")
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_product(*sys.argv[1:], go))
