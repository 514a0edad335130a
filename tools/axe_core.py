#!/usr/bin/python3
"""axe-core, the accessibility checker the browser tests run on every page they visit.

The test script fetches it once, before any test starts:
    /usr/bin/python3 tools/axe_core.py
It downloads the pinned release from the npm registry with `npm pack`, checks the tarball
against the registry's published digest and puts axe.min.js into the user's cache folder
(${XDG_CACHE_HOME:-~/.cache}/zq-axe-core/<version>/) by one rename, so that a test reading it
never sees a half-made file. The tests only read it (script()); one that finds it missing fails
at once and names the command above.
"""
import base64
import hashlib
import os
import subprocess
import sys
import tarfile
import tempfile

VERSION = "4.10.2"
# dist.integrity of axe-core@4.10.2 as the npm registry publishes it.
INTEGRITY = ("sha512-RE3mdQ7P3FRSe7eqCWoeQ/Z9QXrtniSjp1wUjt5nRC3WIpz5rSCve6o3fsZ2aCpJtrZjSZg"
             "jwXAoTO5k4tEI0w==")
FETCH_COMMAND = "/usr/bin/python3 tools/axe_core.py"


def folder():
    cache = os.environ.get("XDG_CACHE_HOME") or os.path.expanduser("~/.cache")
    return os.path.join(cache, "zq-axe-core", VERSION)


def path():
    return os.path.join(folder(), "axe.min.js")


def script():
    """The text of axe.min.js. When the cache does not hold it the test ends at once (exit status
    1) with a sentence naming the command that fetches it."""
    try:
        with open(path(), encoding="utf-8") as f:
            return f.read()
    except FileNotFoundError:
        raise SystemExit("axe-core %s is not installed (%s is missing): run ./test.sh, or %s, to "
                      "install it" % (VERSION, path(), FETCH_COMMAND)) from None


def integrity_of(data):
    return "sha512-" + base64.b64encode(hashlib.sha512(data).digest()).decode("ascii")


def fetch():
    """Downloads, checks and installs axe.min.js unless it is there already; its path."""
    target = path()
    if os.path.exists(target):
        return target
    os.makedirs(folder(), exist_ok=True)
    # A folder of this fetch's own beside the target: the last step is one rename, so fetches
    # running at once each finish with a whole file.
    with tempfile.TemporaryDirectory(dir=folder(), prefix=".fetch.") as work:
        subprocess.run(["npm", "pack", "--silent", "--pack-destination", work,
                        "axe-core@" + VERSION], check=True, stdout=subprocess.DEVNULL)
        tarball = os.path.join(work, "axe-core-%s.tgz" % VERSION)
        with open(tarball, "rb") as f:
            found = integrity_of(f.read())
        if found != INTEGRITY:
            raise RuntimeError("axe-core %s from the registry has the digest %s, not the published "
                               "%s: not installed" % (VERSION, found, INTEGRITY))
        with tarfile.open(tarball) as archive:
            member = archive.extractfile("package/axe.min.js")
            if member is None:
                raise RuntimeError("axe-core %s: the package holds no axe.min.js" % VERSION)
            made = os.path.join(work, "axe.min.js")
            with open(made, "wb") as out:
                out.write(member.read())
        os.replace(made, target)
    return target


if __name__ == "__main__":
    if len(sys.argv) > 1:
        print(__doc__.strip(), file=sys.stderr)
        sys.exit(2)
    print("axe-core %s: %s" % (VERSION, fetch()))
