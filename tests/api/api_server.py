"""The server on a new company database, for the XML API's tests over HTTP: SQLite, or
PostgreSQL on the test cluster (ZQ_PG_HOST, ZQ_PG_PORT, ZQ_PG_USER) when ZQ_API_PRODUCT names
it. Besides the built-in accounts the company has "dan", an administrator whose account is
disabled; admin and dan have passwords in the old stored form, which still signs in.
"""
import hashlib
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "browser"))
from company_server import PostgresCompany, SqliteCompany, running_server  # noqa: E402

ADMIN_PASSWORD = "Admin-pass-1"
DAN_PASSWORD = "Dan-pass-1"
# The exit code of a test that had nothing to run on (CTest reports it as skipped).
SKIPPED = 77


def old_digest(login, password):
    return hashlib.md5((login + password).encode("utf-8")).hexdigest().upper()


PEOPLE = [
    "UPDATE Login SET Password = '%s' WHERE UserId = 2" % old_digest("admin", ADMIN_PASSWORD),
    "INSERT INTO UserInfo (Id, FirstName, LastName, Email, ExternalEmail, StartDate, EndDate, "
    "ExternalId, Disabled, LanguageId) VALUES (3, 'Dan', 'Disabled', '', '', '1899-12-31', "
    "'2100-01-01', '', 1, 1)",
    "INSERT INTO Login (UserId, LoginName, Password, AccountExpiry, PasswordExpiry, "
    "ForcePasswordChange, DisablePasswordChange) VALUES (3, 'dan', '%s', '2100-01-01', "
    "'2100-01-01', 0, 0)" % old_digest("dan", DAN_PASSWORD),
    "INSERT INTO UserRole (UserId, RoleId) VALUES (3, 1)",
    "INSERT INTO UserUnit (UserId, UnitId) VALUES (3, 1)",
]


# Tables whose rows the statements may insert with explicit Ids.
IDENTITY_TABLES = ["UserInfo", "UserGroupSet", "UserGroup", "CurrencyInfo", "Unit", "ProjectRole"]


def checker(failures, product):
    """check(condition, what): a failed condition is kept in failures and shown at once, should
    a later step fail outright."""
    def check(condition, what):
        if not condition:
            failures.append("%s: %s" % (product, what))
            print("FAILED:", failures[-1], flush=True)
    return check


def with_people(company, extra=()):
    for statement in PEOPLE + list(extra):
        company.execute(statement)
    if isinstance(company, PostgresCompany):
        # The server's own inserts take the next identity: past the explicit Ids.
        for table in IDENTITY_TABLES:
            company.execute("SELECT setval(pg_get_serial_sequence('%s', 'id'), "
                            "(SELECT COALESCE(MAX(Id), 0) + 1 FROM %s), false)"
                            % (table.lower(), table))
    return company


def on_product(program, source, sqlite_scripts, postgresql_scripts, go, extra=()):
    """Runs go(base, company, product) on the product that ZQ_API_PRODUCT names (SQLite when
    unset), with the extra statements run on the company before the server starts; the exit
    code: 0 when go returns no failures, SKIPPED without a PostgreSQL test cluster."""
    product = os.environ.get("ZQ_API_PRODUCT", "SQLite")
    if product == "PostgreSQL":
        if not os.environ.get("ZQ_PG_PORT"):
            print("PostgreSQL skipped: no test cluster named (ZQ_PG_PORT)")
            return SKIPPED
        make = lambda folder: with_people(  # noqa: E731
            PostgresCompany(postgresql_scripts, "zq_api_road"), extra)
    else:
        make = lambda folder: with_people(  # noqa: E731
            SqliteCompany(folder, sqlite_scripts), extra)
    list_tables = os.path.join(sqlite_scripts, "CreateListTables.sql")
    with running_server(program, source, list_tables, make) as (base, company):
        failures = go(base, company, product)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0
