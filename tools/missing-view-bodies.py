#!/usr/bin/env python3
"""Lists the views and procedure views of the catalogue that have no body yet, per product.

    tools/missing-view-bodies.py

Bodies are written as the modules that read them are built (src/data/catalogue/sql/README.md);
this shows what is left.
"""
import pathlib
import sys

root = pathlib.Path(__file__).resolve().parent.parent
catalogue = root / "src/data/catalogue"
products = ("sqlite", "postgresql")


def read_entries(schema):
    """(kind, source name) of every view and procedure view, in schema order."""
    entries = []
    for line in schema.read_text(encoding="utf-8").splitlines():
        tokens = line.split()
        if len(tokens) >= 3 and tokens[0] in ("view", "procview"):
            entries.append((tokens[0], tokens[3] if len(tokens) > 3 else tokens[2]))
    return entries


def main():
    entries = read_entries(catalogue / "schema/catalogue.schema")
    for product in products:
        folder = catalogue / "sql" / product
        for kind, label in (("view", "views"), ("procview", "procedure views")):
            names = [name for k, name in entries if k == kind]
            missing = [name for name in names if not (folder / (name + ".sql")).exists() and
                       not (catalogue / "sql/shared" / (name + ".sql")).exists()]
            print(f"[ {product} ] {label} without a body: {len(missing)} of {len(names)}")
            if missing:
                print("  " + " ".join(missing))
    return 0


if __name__ == "__main__":
    sys.exit(main())
