#!/usr/bin/python3
"""The rights of the XML API on a new company, over HTTP with a cookie jar that keeps the
session: the built-in administrator adds users, projects and clients with the rights of its
role alone; an employee is refused until the employee role is given the one right, which then
takes effect on the next request. On the product ZQ_API_PRODUCT names (SQLite, or PostgreSQL
with the test cluster).

usage: api_rights_road.py <zqserver> <source folder> <folder of the SQLite scripts>
                          <folder of the PostgreSQL scripts>
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from api_people_road import ELLA, admin_and_ella  # noqa: E402
from api_road import results  # noqa: E402
from api_server import checker, on_product  # noqa: E402

# Each command, the name of its answer and the one right it needs.
COMMANDS = [
    ('<UserAdd><LastName>New</LastName><LoginName>%s</LoginName><Password>New-pass-1</Password>'
     '</UserAdd>', "UserAddRs", "AddUsers"),
    ("<ProjectAdd><Name>%s</Name></ProjectAdd>", "ProjectAddRs", "AddProjects"),
    ("<ClientAdd><Name>%s</Name></ClientAdd>", "ClientAddRs", "AdminMenu"),
]


def go(base, company, product):
    failures = []
    check = checker(failures, product)
    admin, ella = admin_and_ella(base)

    answer = admin.send("".join(command % ("admin%d" % i)
                                for i, (command, _, _) in enumerate(COMMANDS)))
    check(results(answer) == [(tag, 0) for _, tag, _ in COMMANDS],
          "the administrator adds with the rights of its role: %s" % results(answer))

    # A project leader must hold the right to lead: the administrator does, the employee not.
    answer = admin.send("<ProjectAdd><Name>Led</Name><ProjectLeaderUserRef><LoginName>admin"
                        "</LoginName></ProjectLeaderUserRef></ProjectAdd><ProjectAdd><Name>Unled"
                        "</Name><ProjectLeaderUserRef><LoginName>ella</LoginName>"
                        "</ProjectLeaderUserRef></ProjectAdd>")
    check(results(answer) == [("ProjectAddRs", 0)] * 2 and
          answer[0].findtext("Project/ProjectLeaderUserId") == "2" and
          answer[1].find("Project/ProjectLeaderUserId") is None,
          "only a user who may lead becomes leader: %s" % results(answer))

    for i, (command, tag, right) in enumerate(COMMANDS):
        before = results(ella.send(command % ("ella%d" % i)))
        company.execute("INSERT INTO RolePermission (RoleId, ActionId) SELECT 2, Id FROM Action "
                        "WHERE Name = '%s'" % right)
        after = results(ella.send(command % ("ella%d" % i)))
        check(before == [(tag, 2009)] and after == [(tag, 0)],
              "%s refused without %s, done once the role holds it: %s %s"
              % (tag, right, before, after))
    return failures


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(on_product(*sys.argv[1:], go, ELLA))
