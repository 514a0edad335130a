#!/usr/bin/python3
"""What one request to the XML API may cost, over HTTP against the real server: a search of
20,000 OR terms is refused (2004) and one of 800 answered with the one user it names; groups
nested past the bound are refused; a search by action name finds the users whose roles hold the
action (read back from the database itself); a request is bounded in commands, tightly before a
sign-in, so that a body that nobody signed in for is never answered with more than it sent;
registrations of applications without a sign-in are held back per address after a few; and an
answer that would outgrow its bound ends with a failure of its own instead. On a new company of
the product ZQ_API_PRODUCT names (SQLite, or PostgreSQL with the test cluster).

usage: api_cost_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                        <folder of the PostgreSQL scripts>
"""
import os
import sys
import urllib.request
import xml.etree.ElementTree as ElementTree

sys.dont_write_bytecode = True  # leave no cache files in the source folder
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_people_road import authorise, head, logged_in  # noqa: E402
from api_road import Client, results  # noqa: E402
from api_server import ADMIN_PASSWORD, checker, on_product  # noqa: E402


def raw(client, body):
    """The answer's bytes to a body of bytes."""
    request = urllib.request.Request(client.base + "/zq.exe", data=body,
                                     headers={"Content-Type": "text/xml; charset=utf-8"})
    with client.opener.open(request, timeout=120) as answer:
        return answer.read()


def request(commands, mode="continue"):
    return (head("6.7.4") + '<Request actionOnError="%s">%s</Request>' % (mode, commands)
            ).encode("utf-8")


def user_query(search, detailed=False):
    return ("<UserQuery>%s<SearchParam>%s</SearchParam></UserQuery>"
            % ("<DetailedInformation/>" if detailed else "", search))


def logins(answer):
    rs = answer.find("UserQueryRs")
    return sorted(u.findtext("LoginName") for u in rs.iter("User")) if rs is not None else None


# Staff enough that a detailed list of everyone is a large answer.
STAFF = []
for n in range(10, 70):
    STAFF.append("INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, "
                 "EndDate, ExternalId, Disabled, LanguageId) VALUES (%d, 'Staff%d', "
                 "'Member of the accounting department %d', 'staff%d@example.com', "
                 "'staff%d.private@example.org', '1899-12-31', '2100-01-01', 'EMP-%04d', 0, 1)"
                 % (n, n, n, n, n, n))
    STAFF.append("INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
                 "ForcePasswordChange, DisablePasswordChange) VALUES (%d, 'staff%d', '', "
                 "'2100-01-01', '2100-01-01', 0, 0)" % (n, n))


def go(base, company, product):
    failures = []
    check = checker(failures, product)
    authorise(base)
    admin = logged_in(base, "admin", ADMIN_PASSWORD)

    # Searches: a bounded number of OR terms, answered or refused whole.
    def or_of(names):
        return "<or>%s</or>" % "".join("<LoginName>%s</LoginName>" % n for n in names)

    huge = ElementTree.fromstring(raw(admin, request(user_query(
        or_of("nobody%d" % i for i in range(20000))))))
    check(results(huge) == [("UserQueryRs", 2004)], "20,000 terms refused: %s" % results(huge))
    wide = ElementTree.fromstring(raw(admin, request(user_query(
        or_of(["nobody%d" % i for i in range(799)] + ["admin"])))))
    check(results(wide) == [("UserQueryRs", 0)] and logins(wide) == ["admin"],
          "800 terms answered: %s %s %s" % (results(wide), logins(wide),
                                               [r.get("statusMessage") for r in wide]))
    deep = "<and>" * 40 + "<LoginName>admin</LoginName>" + "</and>" * 40
    check(results(ElementTree.fromstring(raw(admin, request(user_query(deep))))) ==
          [("UserQueryRs", 2004)], "groups nested 40 deep are refused")

    # By action name: the users whose roles hold the action, as the database says.
    action = company.value("SELECT MIN(a.Name) FROM Action a JOIN RolePermission p ON "
                           "p.ActionId = a.Id WHERE p.RoleId = 1")
    holders = []
    for login in ("admin", "dan"):
        held = company.value(
            "SELECT COUNT(*) FROM Login l JOIN UserRole r ON r.UserId = l.UserId JOIN "
            "RolePermission p ON p.RoleId = r.RoleId JOIN Action a ON a.Id = p.ActionId "
            "WHERE l.LoginName = '%s' AND a.Name = '%s'" % (login, action))
        if int(held) > 0:
            holders.append(login)
    found = ElementTree.fromstring(raw(admin, request(user_query(
        "<ActionName>%s</ActionName>" % action))))
    check(holders and logins(found) == holders,
          "ActionName %r finds %s: %s" % (action, holders, logins(found)))
    none = ElementTree.fromstring(raw(admin, request(user_query(
        "<ActionName>No such action</ActionName>"))))
    check(logins(none) == [], "an action nobody holds finds nobody: %s" % logins(none))

    # Commands per request: a few before a sign-in, many after it.
    stranger = Client(base)
    hellos = "<HelloAction><ApplicationName>Cost Probe</ApplicationName></HelloAction>"
    check(len(results(ElementTree.fromstring(raw(stranger, request(hellos * 10))))) == 10,
          "ten commands run before a sign-in")
    refused = ElementTree.fromstring(raw(stranger, request(hellos * 11)))
    check(refused.get("statusCode") == "2004" and len(refused) == 0,
          "eleven are refused whole: %s %s" % (refused.get("statusCode"), results(refused)))
    body = request("<X/>" * (60 * 1024 // 4))
    answer = raw(stranger, body)
    check(len(answer) < len(body), "a body of %d bytes without a sign-in gets %d bytes back"
          % (len(body), len(answer)))
    many = ElementTree.fromstring(raw(admin, request("<SessionQuery/>" * 10001)))
    check(many.get("statusCode") == "2004" and len(many) == 0,
          "10,001 commands are refused whole, signed in too")

    # Registrations without a sign-in, from one address: a few go, then they are held back.
    codes = []
    for i in range(8):
        client = Client(base)
        client.send("<HelloAction><ApplicationName>Flood %d</ApplicationName></HelloAction>" % i)
        codes += [code for _, code in results(client.send(
            "<RegisterApplicationAction><Password>p%d</Password></RegisterApplicationAction>"
            % i))]
    # The road's own application was the first of the address's five.
    check(codes[:4] == [0] * 4 and set(codes[4:]) == {2009},
          "five registrations, then held back: %s" % codes)
    stored = int(company.value("SELECT COUNT(*) FROM IntegrationApplication WHERE Name LIKE "
                               "'Flood %'"))
    check(stored == 4, "four more stored: %d" % stored)

    # An answer past its bound: the command that would outgrow it fails alone, none after it.
    one = len(raw(admin, request(user_query("", detailed=True))))
    each = len(raw(admin, request(user_query("", detailed=True) * 2))) - one
    count = (32 << 20) // each + 50
    if os.environ.get("ASAN_OPTIONS"):
        # Under the sanitizers a 32 MiB answer takes minutes; the plain build checks its bound.
        print("the answer's bound is not reached under the sanitizers")
    elif count <= 10000:
        big = ElementTree.fromstring(raw(admin, request(user_query("", True) * count)))
        codes = [code for _, code in results(big)]
        check(codes and codes[-1] == 2001 and set(codes[:-1]) == {0} and len(codes) < count,
              "the answer stops at its bound with 2001: %d results, last %s"
              % (len(codes), codes[-1:] if codes else None))
    else:
        print("an answer of %d bytes per query cannot reach the bound in 10,000 commands" % one)
    return failures


def main():
    if len(sys.argv) != 5:
        print(__doc__)
        return 2
    program, source, sqlite_scripts, postgresql_scripts = sys.argv[1:]
    return on_product(program, source, sqlite_scripts, postgresql_scripts, go, STAFF)


if __name__ == "__main__":
    sys.exit(main())
