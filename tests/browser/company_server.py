"""The server program on a new company database of either product, for the tests that talk to
it: SQLite in a folder, and PostgreSQL on the test cluster when it is named (ZQ_PG_HOST,
ZQ_PG_PORT, ZQ_PG_USER). Python's standard library only, so that tests without a browser can
use it too.
"""
import contextlib
import os
import random
import shutil
import sys
import socket
import sqlite3
import subprocess
import tempfile
import time

# What a company database holds: each table's rows, sorted (read through the product's own
# client).
TABLES_SQLITE = "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"
TABLES_POSTGRESQL = ("SELECT table_name FROM information_schema.tables WHERE "
                     "table_schema = 'public' AND table_type = 'BASE TABLE' ORDER BY table_name")


def free_port():
    """A port no program holds, taken below the kernel's range for outgoing connections and for
    the ports it hands out when asked for any (32768 and up here), and below the test cluster's
    (see tools/postgres-start.sh): a port the kernel hands out is free again once this returns,
    and another test asking the kernel next may be given it too."""
    low, high = 10000, 19999
    for port in random.sample(range(low, high + 1), 50):
        with socket.socket() as s:
            try:
                s.bind(("127.0.0.1", port))
            except OSError:
                continue
            return port
    raise RuntimeError("no free port between %d and %d" % (low, high))


def _listening_sockets(port):
    """The inodes of the sockets that listen on the port, as the kernel lists them."""
    inodes = set()
    for table in ("/proc/net/tcp", "/proc/net/tcp6"):
        try:
            with open(table, encoding="ascii") as f:
                rows = f.readlines()[1:]
        except OSError:
            continue
        for row in rows:
            fields = row.split()
            if fields[3] == "0A" and int(fields[1].rsplit(":", 1)[1], 16) == port:
                inodes.add("socket:[%s]" % fields[9])
    return inodes


def _holds_listener(pid, port):
    inodes = _listening_sockets(port)
    if not inodes:
        return False
    folder = "/proc/%d/fd" % pid
    try:
        descriptors = os.listdir(folder)
    except OSError:
        return False
    for descriptor in descriptors:
        try:
            if os.readlink(os.path.join(folder, descriptor)) in inodes:
                return True
        except OSError:
            continue
    return False


def _move_port(folder, old, new):
    """Another port in the folder's server configuration, which keeps what a test wrote in it."""
    ini = os.path.join(folder, "zqserver.ini")
    with open(ini, encoding="utf-8") as f:
        text = f.read()
    text = text.replace("\nPORT=%d\n" % old, "\nPORT=%d\n" % new)
    text = text.replace("\nNAME=Orvane%d\n" % old, "\nNAME=Orvane%d\n" % new)
    with open(ini, "w", encoding="utf-8") as f:
        f.write(text)


def start_serving(folder, port, limit=30):
    """Starts the server program of the folder, configured for the port, and waits until the
    server itself listens there. A port is chosen before the server takes it, and another test
    may take it meanwhile: a connection would then reach that one. A server that could not
    listen has ended, and it starts again on another port. Gives the process and its port."""
    log = os.path.join(folder, "log", "zqserver.log")
    for _ in range(5):
        try:
            logged = os.path.getsize(log)
        except OSError:
            logged = 0
        server = subprocess.Popen([os.path.join(folder, "zqserver")], cwd=folder,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if server.poll() is not None:
                break
            if _holds_listener(server.pid, port):
                return server, port
            time.sleep(0.05)
        else:
            stop_server(server)
            raise RuntimeError("the server did not open its port")
        try:
            with open(log, encoding="utf-8", errors="replace") as f:
                f.seek(logged)
                taken = "could not listen" in f.read()
        except OSError:
            taken = False
        if not taken:
            raise RuntimeError("the server ended with %s" % server.returncode)
        moved = free_port()
        _move_port(folder, port, moved)
        port = moved
    raise RuntimeError("the server found no free port")


def stop_server(server):
    """Asks the server program to end, and ends it when it does not within 20 seconds."""
    server.terminate()
    try:
        server.wait(20)
    except subprocess.TimeoutExpired:
        server.kill()


class SqliteCompany:
    driver = "SQLite3"

    def __init__(self, folder, scripts):
        self.path = os.path.join(folder, "company.db")
        with sqlite3.connect(self.path) as db:
            for name in ("CreateTables.sql", "CreateViews.sql", "InitialRows.sql"):
                with open(os.path.join(scripts, name), encoding="utf-8") as f:
                    db.executescript(f.read())
        self.connection = "DRIVER=SQLite3;Database=" + self.path

    def execute(self, sql):
        with sqlite3.connect(self.path) as db:
            db.execute(sql)

    def value(self, sql):
        """The first value of the query's first row; None without one."""
        with sqlite3.connect(self.path) as db:
            row = db.execute(sql).fetchone()
            return None if row is None else row[0]

    def contents(self):
        with sqlite3.connect(self.path) as db:
            tables = [row[0] for row in db.execute(TABLES_SQLITE)]
            return {t: sorted(repr(r) for r in db.execute('SELECT * FROM "%s"' % t))
                    for t in tables}

    def drop(self):
        pass


class PostgresCompany:
    driver = "PostgreSQL Unicode"

    def __init__(self, scripts, prefix):
        self.host = os.environ["ZQ_PG_HOST"]
        self.port = os.environ["ZQ_PG_PORT"]
        self.user = os.environ.get("ZQ_PG_USER", "postgres")
        self.name = "%s_%d" % (prefix, os.getpid())
        self.psql("postgres", "CREATE DATABASE %s" % self.name)
        script = ""
        for name in ("CreateTables.sql", "CreateViews.sql", "InitialRows.sql"):
            with open(os.path.join(scripts, name), encoding="utf-8") as f:
                script += f.read() + "\n"
        self.psql(self.name, None, script)
        self.connection = ("DRIVER={PostgreSQL Unicode};Servername=%s;Port=%s;Database=%s;"
                           "Username=%s" % (self.host, self.port, self.name, self.user))

    def psql(self, database, command, script=None):
        arguments = ["psql", "-h", self.host, "-p", self.port, "-U", self.user, "-d", database,
                     "-qAt", "-v", "ON_ERROR_STOP=1", "-F", "\t"]
        if command is not None:
            arguments += ["-c", command]
        return subprocess.run(arguments, input=script, check=True, capture_output=True,
                              text=True).stdout

    def execute(self, sql):
        self.psql(self.name, sql)

    def value(self, sql):
        """The first value of the query's first row (a number when it reads as one); None
        without one."""
        text = self.psql(self.name, sql).strip()
        return int(text) if text.lstrip("-").isdigit() else (text or None)

    def contents(self):
        # One client for all the tables: each table's rows after a line that names it.
        tables = self.psql(self.name, TABLES_POSTGRESQL).split()
        script = "".join("SELECT '== %s';\nSELECT * FROM %s;\n" % (t, t) for t in tables)
        contents = {}
        rows = None
        for line in self.psql(self.name, None, script).splitlines():
            if line.startswith("== ") and line[3:] in tables:
                rows = contents.setdefault(line[3:], [])
            else:
                rows.append(line)
        return {t: sorted(rows) for t, rows in contents.items()}

    def drop(self):
        self.psql("postgres", "DROP DATABASE IF EXISTS %s WITH (FORCE)" % self.name)


def print_log_tail(path, lines=60):
    """Prints the last lines of the server's log, when there is one."""
    try:
        with open(path, encoding="utf-8", errors="replace") as f:
            tail = f.readlines()[-lines:]
    except OSError:
        return
    print("--- the last lines of %s ---" % path)
    sys.stdout.writelines(tail)
    sys.stdout.flush()


def write_ini(folder, source, listing, port):
    """The folder's server configuration: the port on loopback, with the company list."""
    ini = subprocess.run([os.path.join(source, "tools", "run-ini.sh"), str(port), listing,
                          source], check=True, capture_output=True, text=True,
                         env=dict(os.environ, ZQ_ADDRESS="127.0.0.1")).stdout
    with open(os.path.join(folder, "zqserver.ini"), "w", encoding="utf-8") as f:
        f.write(ini)


@contextlib.contextmanager
def running_server(program, source, list_tables, make_company):
    """The server on a new company made by make_company(folder), listed in a SQLite company list
    made by the script list_tables. Gives the server's base URL and the company; the server is
    stopped, the company dropped and the folder removed on leaving."""
    folder = tempfile.mkdtemp(prefix="zq-server.")
    server = None
    company = None
    try:
        shutil.copy(program, os.path.join(folder, "zqserver"))
        company = make_company(folder)
        listing = os.path.join(folder, "list.db")
        with sqlite3.connect(listing) as db:
            with open(list_tables, encoding="utf-8") as f:
                db.executescript(f.read())
            db.execute("INSERT INTO Company (CompanyKey, Driver, ConnectionString, Disabled) "
                       "VALUES ('127.0.0.1', ?, ?, 0)", (company.driver, company.connection))
        port = free_port()
        write_ini(folder, source, listing, port)
        server, port = start_serving(folder, port)
        try:
            yield "http://127.0.0.1:%d" % port, company
        except BaseException:
            # What the server said last tells why a road ended on an error page.
            print_log_tail(os.path.join(folder, "log", "zqserver.log"))
            raise
    finally:
        if server is not None:
            stop_server(server)
        if company is not None:
            company.drop()
        shutil.rmtree(folder, ignore_errors=True)
