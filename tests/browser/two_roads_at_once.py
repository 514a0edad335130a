#!/usr/bin/python3
"""Two browser roads started at the same moment on a user whose cache folder is empty, as on a
new machine. Without axe-core a road ends at once and names the command that installs it; after
that one fetch, both roads, running side by side, pass. No road writes into the cache.

usage: two_roads_at_once.py <zqserver> <source folder> <folder of the SQLite scripts>
                            <folder of the PostgreSQL scripts>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
FETCH = os.path.join(HERE, "..", "..", "tools", "axe_core.py")
# Each road with whether it takes the PostgreSQL scripts too (it runs on both products).
ROADS = (("sign_in_road.py", False), ("admin_road.py", True))


def start(road, arguments, environment):
    name, both = road
    arguments = arguments if both else arguments[:3]
    return subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, name)] + arguments,
                            env=environment, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                            text=True)


def run(program, source, scripts, postgresql_scripts):
    failures = []
    empty = tempfile.mkdtemp(prefix="zq-empty-cache.")
    try:
        environment = dict(os.environ, XDG_CACHE_HOME=os.path.join(empty, "cache"),
                           npm_config_cache=os.path.join(empty, "npm-cache"))
        arguments = [program, source, scripts, postgresql_scripts]

        # Nothing fetched yet: each road fails at once, saying how to install what it lacks.
        began = time.monotonic()
        roads = [start(road, arguments, environment) for road in ROADS]
        for road, process in zip(ROADS, roads):
            output = process.communicate(timeout=60)[0]
            if process.returncode == 0 or "tools/axe_core.py" not in output:
                failures.append("%s without axe-core: exit %s, %r" %
                                (road[0], process.returncode, output[-500:]))
        if time.monotonic() - began > 20:
            failures.append("the roads without axe-core took %.1f s to fail" %
                            (time.monotonic() - began))
        if os.path.exists(os.path.join(empty, "cache")):
            failures.append("a road wrote into the cache folder")

        # The test script's fetch, then both roads at once.
        subprocess.run(["/usr/bin/python3", FETCH], env=environment, check=True)
        roads = [start(road, arguments, environment) for road in ROADS]
        for road, process in zip(ROADS, roads):
            output = process.communicate(timeout=540)[0]
            if process.returncode != 0:
                failures.append("%s with the other at once: exit %s\n%s" %
                                (road[0], process.returncode, output[-3000:]))
    finally:
        shutil.rmtree(empty, ignore_errors=True)
    for failure in failures:
        print("FAILED:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    if len(sys.argv) != 5:
        print(__doc__)
        sys.exit(2)
    sys.exit(run(*sys.argv[1:]))
