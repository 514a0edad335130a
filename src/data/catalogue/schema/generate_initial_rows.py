#!/usr/bin/env python3
"""Generates what a new company database gets besides its tables: the views and the initial rows.

usage: generate_initial_rows.py <schema file> <view folder> <rows folder> <output folder>

Views: the bodies <view folder>/<product>/<SourceName>.sql of the schema's views (or, for a
body both products run as it is, <view folder>/shared/<SourceName>.sql), in catalogue order,
become <output>/<product>/CreateViews.sql.

Initial rows: every file of <rows folder>, in name order, becomes INSERT statements in
<output>/<product>/InitialRows.sql, checked against the schema (tables, columns, types, null).
Two kinds of file:

  <name>.rows   rows of any tables. A line "table <Name>" starts a table; the next line
                names its columns, separated by tabs; every following line until the next
                "table" line is one row, its values separated by tabs. Escapes in values:
                \\t tab, \\n line feed, \\\\ backslash; a value of exactly \\N is null.
  <name>.lang   one language pack. The first line "language <Id> <Name> <ISO name>" gives the
                language; every following line is "<key><tab><text>" (same escapes). The
                number of parameters of a key is one more than the highest {n} in its text.
                Keys share one LanguageTextEntry row across the packs.

In both, blank lines and lines starting with "#" are ignored.

<output>/InitialRowsData.cpp holds both scripts for the program. On PostgreSQL the identity
of a table whose sequence column was given values is moved past the highest one.
"""
import os
import re
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from generate_catalogue import SchemaError, body_path, parse, write_if_changed  # noqa: E402

PRODUCTS = ("sqlite", "postgresql")
ROWS_PER_STATEMENT = 200
INTEGER_TYPES = ("sequence", "reference", "enum", "int", "elapsedtime")
NUMBER_TYPES = ("real", "numeric", "money")
TEXT_TYPES = ("char", "varchar", "text")
PLACEHOLDER = re.compile(r"\{(\d+)\}")


def unescape(value, where):
    if value == "\\N":
        return None
    out = []
    i = 0
    while i < len(value):
        c = value[i]
        if c == "\\":
            if i + 1 >= len(value) or value[i + 1] not in "tn\\":
                raise SchemaError(where + "unknown escape in " + repr(value))
            out.append({"t": "\t", "n": "\n", "\\": "\\"}[value[i + 1]])
            i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


def literal(field, value, where):
    if value is None:
        if not field.null:
            raise SchemaError(where + "%s may not be null" % field.name)
        return "NULL"
    t = field.type
    if t in TEXT_TYPES:
        return "'" + value.replace("'", "''") + "'"
    if t in INTEGER_TYPES:
        if not re.fullmatch(r"-?\d+", value):
            raise SchemaError(where + "%s needs a whole number, not %r" % (field.name, value))
        return str(int(value))
    if t in NUMBER_TYPES:
        if not re.fullmatch(r"-?\d+(\.\d+)?", value):
            raise SchemaError(where + "%s needs a number, not %r" % (field.name, value))
        return value
    if t == "bit":
        if value not in ("0", "1"):
            raise SchemaError(where + "%s needs 0 or 1" % field.name)
        return value
    patterns = {
        "date": r"\d{4}-\d\d-\d\d", "datemin": r"\d{4}-\d\d-\d\d", "datemax": r"\d{4}-\d\d-\d\d",
        "time": r"\d\d:\d\d:\d\d", "datetime": r"\d{4}-\d\d-\d\d \d\d:\d\d:\d\d",
    }
    if not re.fullmatch(patterns[t], value):
        raise SchemaError(where + "%s needs the form %s" % (field.name, patterns[t]))
    return "'" + value + "'"


class Rows:
    """The rows gathered for each table, in the order tables first get rows."""

    def __init__(self, tables):
        self.tables = tables  # name (lower case) -> catalogue entry
        self.order = []
        self.rows = {}

    def table(self, name, where):
        entry = self.tables.get(name.lower())
        if entry is None:
            raise SchemaError(where + "no table " + name)
        if entry.name not in self.rows:
            self.order.append(entry.name)
            self.rows[entry.name] = (entry, [])
        return entry

    def add(self, entry, columns, values, where):
        if len(values) != len(columns):
            raise SchemaError(where + "%d values for %d columns" % (len(values), len(columns)))
        self.rows[entry.name][1].append((columns, values, where))

    def add_named(self, table, names, values, where):
        entry = self.table(table, where)
        fields = {f.name: f for f in entry.fields}
        self.add(entry, [fields[n] for n in names], values, where)


def source_lines(path):
    """The lines of a source file that count, each with its place for messages."""
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f.read().split("\n"), 1):
            line = raw.rstrip("\r")
            if line.strip() and not line.startswith("#"):
                yield "%s:%d: " % (path, number), line


def read_rows_file(path, rows):
    entry = None
    columns = None
    for where, line in source_lines(path):
        if line.startswith("table "):
            entry = rows.table(line.split()[1], where)
            columns = None
        elif entry is None:
            raise SchemaError(where + "a row before any table line")
        elif columns is None:
            fields = {f.name.lower(): f for f in entry.fields}
            columns = []
            for name in line.split("\t"):
                if name.lower() not in fields:
                    raise SchemaError(where + "%s has no column %s" % (entry.name, name))
                columns.append(fields[name.lower()])
        else:
            values = [unescape(v, where) for v in line.split("\t")]
            rows.add(entry, columns, values, where)


def read_language_file(path, rows, entries):
    language = None
    seen = set()
    for where, line in source_lines(path):
        if language is None:
            words = line.split()
            if len(words) != 4 or words[0] != "language":
                raise SchemaError(where + "expected: language <Id> <Name> <ISO name>")
            language = words[1]
            rows.add_named("Language", ["Id", "Name", "ISOName"], words[1:], where)
            continue
        if "\t" not in line:
            raise SchemaError(where + "expected: <key><tab><text>")
        key, text = line.split("\t", 1)
        text = unescape(text, where)
        if not key or text is None:
            raise SchemaError(where + "a key needs a name and a text")
        if key.lower() in seen:
            raise SchemaError(where + "key %s given twice" % key)
        seen.add(key.lower())
        count = max((int(n) + 1 for n in PLACEHOLDER.findall(text)), default=0)
        known = entries.get(key.lower())
        if known is None:
            known = entries[key.lower()] = [len(entries) + 1, key, count, where]
            rows.add_named("LanguageTextEntry", ["Id", "Name", "ParameterCount"],
                           [str(known[0]), key, str(count)], where)
        elif known[2] != count:
            raise SchemaError(where + "%s takes %d parameters in %s" % (key, known[2], known[3]))
        rows.add_named("LanguageContent", ["LanguageId", "LanguageTextEntryId", "TextValue"],
                       [language, str(known[0]), text], where)
    if language is None:
        raise SchemaError(path + ": no language line")


def insert_script(rows, product):
    out = []
    for name in rows.order:
        entry, table_rows = rows.rows[name]
        sequence = next((f for f in entry.fields if f.type == "sequence"), None)
        highest = None
        # Rows with the same columns go into one multi-row INSERT.
        groups = []
        for columns, values, where in table_rows:
            if not groups or groups[-1][0] != columns or len(groups[-1][1]) >= ROWS_PER_STATEMENT:
                groups.append((columns, []))
            groups[-1][1].append(
                "(" + ", ".join(literal(f, v, where) for f, v in zip(columns, values)) + ")")
            if sequence is not None and sequence in columns:
                value = values[columns.index(sequence)]
                highest = max(highest or 0, int(value))
        for columns, tuples in groups:
            out.append("INSERT INTO %s (%s) VALUES\n    %s;\n" % (
                entry.source, ", ".join(f.column for f in columns), ",\n    ".join(tuples)))
        if product == "postgresql" and highest is not None:
            out.append("ALTER TABLE %s ALTER COLUMN %s RESTART WITH %d;\n" % (
                entry.source, sequence.column, highest + 1))
    return "".join(out)


def views_script(entries, folder, product):
    out = []
    for e in entries:
        if e is None or e.kind != 1:
            continue
        path = body_path(folder, product, e.source)
        if not path:
            continue
        with open(path, encoding="utf-8") as f:
            body = f.read().strip().rstrip(";").strip()
        if ";\n" in body:
            raise SchemaError(path + ": a view body is one statement")
        out.append(body + ";\n")
    return "".join(out)


def cpp_string(name, text):
    out = ["const char %s[] =" % name]
    for line in text.split("\n")[:-1]:
        out.append('    "%s\\n"' % line.replace("\\", "\\\\").replace('"', '\\"'))
    out.append('    "";')
    return out


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    schema, view_folder, rows_folder, folder = sys.argv[1:]
    try:
        entries = parse(schema)["company"]
        rows = Rows({e.name.lower(): e for e in entries if e is not None and e.kind == 0})
        language_entries = {}
        for name in sorted(os.listdir(rows_folder)):
            path = os.path.join(rows_folder, name)
            if name.endswith(".rows"):
                read_rows_file(path, rows)
            elif name.endswith(".lang"):
                read_language_file(path, rows, language_entries)
        scripts = {}
        for product in PRODUCTS:
            scripts["views", product] = views_script(entries, view_folder, product)
            scripts["rows", product] = insert_script(rows, product)
    except SchemaError as e:
        sys.exit("error: %s" % e)
    files = {"views": "CreateViews.sql", "rows": "InitialRows.sql"}
    for (kind, product), text in scripts.items():
        write_if_changed(os.path.join(folder, product, files[kind]), text)
    cpp = ["// Generated by generate_initial_rows.py; do not edit.",
           '#include "data/catalogue/InitialRows.h"', "", "namespace {", ""]
    for (kind, product), text in scripts.items():
        cpp += cpp_string("%s_%s" % (kind, product), text)
    cpp += ["", "} // namespace", "",
            "const char* GetCreateViewsScript(SchemaDialect dialect) {",
            "    return dialect == SchemaDialect::PostgreSQL ? views_postgresql : views_sqlite;",
            "}", "",
            "const char* GetInitialRowsScript(SchemaDialect dialect) {",
            "    return dialect == SchemaDialect::PostgreSQL ? rows_postgresql : rows_sqlite;",
            "}", ""]
    cpp += ["const InitialRowCount* GetInitialRowCounts() {",
            "    static const InitialRowCount counts[] = {"]
    for name in rows.order:
        cpp.append('        {"%s", %d},' % (name, len(rows.rows[name][1])))
    cpp += ["        {nullptr, 0},", "    };", "    return counts;", "}", ""]
    write_if_changed(os.path.join(folder, "InitialRowsData.cpp"), "\n".join(cpp))


if __name__ == "__main__":
    main()
