#!/usr/bin/env python3
"""Generates the table descriptions of an old release from its schema file.

usage: generate_release_catalogue.py <schema file> <output .cpp>

The schema file holds one catalogue, in the company schema's format; the output defines
g_<name>Catalogue. The tests build their old databases from files of their own, never from this
description.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "data",
                                "catalogue", "schema"))
import generate_catalogue as gc  # noqa: E402


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    schema, target = sys.argv[1], sys.argv[2]
    try:
        catalogues = gc.parse(schema)
        if len(catalogues) != 1:
            raise gc.SchemaError(schema + ": needs exactly one catalogue")
        gc.check(catalogues)
    except gc.SchemaError as e:
        sys.exit("error: %s" % e)
    (name, entries), = catalogues.items()
    out = ["// Generated from %s by generate_release_catalogue.py; do not edit."
           % os.path.basename(schema),
           '#include "migrator/from3x4x/ReleaseCatalogues.h"', "", "namespace {", ""]
    gc.emit_catalogue(out, name, entries)
    out.append("} // namespace")
    out.append("")
    out.append("const VSQLCatalogRoot g_%sCatalogue = {%s_entries, %d};" % (name, name, len(entries)))
    gc.write_if_changed(target, "\n".join(out) + "\n")


if __name__ == "__main__":
    main()
