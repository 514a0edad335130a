#!/usr/bin/env python3
"""Generates the compiled-in table catalogue and the CREATE TABLE scripts from the schema file.

usage: generate_catalogue.py <schema file> <output folder>

Writes <output>/CatalogueData.cpp and, for each of sqlite and postgresql,
<output>/<dialect>/CreateTables.sql (the company database) and
<output>/<dialect>/CreateListTables.sql (the company-list database). Any error in the schema file stops the build with the
file name and line number.
"""
import os
import sys

TYPES = {
    "sequence": 1, "reference": 2, "enum": 3, "int": 4, "real": 5, "numeric": 6, "money": 7,
    "char": 8, "varchar": 9, "text": 10, "date": 11, "time": 12, "elapsedtime": 13,
    "datetime": 14, "bit": 15, "datemin": 16, "datemax": 17,
}
KINDS = {"table": 0, "view": 1, "procview": 2, "concept": 3}
CHARACTER_TYPES = ("char", "varchar", "text")


class SchemaError(Exception):
    pass


class Field:
    def __init__(self, name, type_, size, key, null, column, unique=False):
        self.name, self.type, self.size = name, type_, size
        self.key, self.null, self.column = key, null, column
        self.unique = unique


class Entry:
    def __init__(self, id_, kind, name, source):
        self.id, self.kind, self.name, self.source = id_, kind, name, source
        self.fields, self.params, self.rules, self.indexes = [], [], [], []
        self.select = self.writes = None
        self.line = 0


def parse(path):
    catalogues = {}
    current = None
    entry = None
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    for number, raw in enumerate(lines, 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        where = "%s:%d: " % (path, number)
        words = line.split()
        head = words[0]
        try:
            if head == "catalogue":
                if len(words) != 2 or words[1] in catalogues:
                    raise SchemaError("bad or repeated catalogue line")
                current = catalogues[words[1]] = []
                entry = None
            elif head in KINDS or head == "reserved":
                if current is None:
                    raise SchemaError("entry before any catalogue line")
                id_ = int(words[1])
                if id_ != len(current):
                    raise SchemaError("id %d out of order (expected %d)" % (id_, len(current)))
                if head == "reserved":
                    if len(words) != 2:
                        raise SchemaError("reserved takes only an id")
                    current.append(None)
                    entry = None
                    continue
                rest = words[3:]
                options = dict(w.split("=", 1) for w in rest if "=" in w)
                plain = [w for w in rest if "=" not in w]
                if len(words) < 3 or len(plain) > 1:
                    raise SchemaError("expected: kind id name [source]")
                entry = Entry(id_, KINDS[head], words[2], plain[0] if plain else words[2])
                entry.line = number
                if head == "concept":
                    if set(options) != {"select", "writes"}:
                        raise SchemaError("a concept needs select= and writes=")
                    entry.select, entry.writes = options["select"], options["writes"]
                elif options:
                    raise SchemaError("only concepts take handlers")
                current.append(entry)
            elif head in ("field", "param", "refuse", "delete", "index"):
                if entry is None:
                    raise SchemaError("%s line outside an entry" % head)
                if head == "index":
                    if entry.kind != 0 or len(words) not in (2, 3) or (
                            len(words) == 3 and words[2] != "plain"):
                        raise SchemaError("expected in a table: index columns [plain]")
                    entry.indexes.append((words[1].split(","), len(words) == 3))
                elif head == "field":
                    entry.fields.append(parse_field(words[1:]))
                elif head == "param":
                    if entry.kind not in (2, 3):
                        raise SchemaError("only procedure views and concepts take parameters")
                    column = words[1]
                    if len(words) == 5 and words[3] == "as":
                        column = words[4]
                    elif len(words) != 3:
                        raise SchemaError("expected: param name type [as source]")
                    if words[2] not in TYPES:
                        raise SchemaError("unknown type " + words[2])
                    entry.params.append((words[1], column, words[2]))
                else:
                    if entry.kind != 0:
                        raise SchemaError("only tables take delete rules")
                    if len(words) < 3:
                        raise SchemaError("expected: %s table columns" % head)
                    columns = words[2].split(",")
                    if len(columns) > 3 or not all(columns):
                        raise SchemaError("one to three columns")
                    message = None
                    if head == "refuse":
                        text = line.split(None, 3)[3] if len(words) > 3 else ""
                        if len(text) < 2 or text[0] != '"' or text[-1] != '"':
                            raise SchemaError("a refusal needs a quoted message")
                        message = text[1:-1]
                    elif len(words) != 3:
                        raise SchemaError("expected: delete table columns")
                    entry.rules.append((words[1], columns, message))
            else:
                raise SchemaError("unknown line " + head)
        except (SchemaError, ValueError, IndexError) as e:
            raise SchemaError(where + str(e))
    return catalogues


def parse_field(words):
    if len(words) < 2 or words[1] not in TYPES:
        raise SchemaError("expected: field name type [size] [key] [null] [unique] [as column]")
    name, type_ = words[0], words[1]
    rest = words[2:]
    size = 1
    if rest and rest[0].lstrip("-").isdigit():
        size = int(rest.pop(0))
    key = bool(rest) and rest[0] == "key"
    if key:
        rest.pop(0)
    null = bool(rest) and rest[0] == "null"
    if null:
        rest.pop(0)
    unique = bool(rest) and rest[0] == "unique"
    if unique:
        rest.pop(0)
    column = name
    if len(rest) == 2 and rest[0] == "as":
        column = rest[1]
    elif rest:
        raise SchemaError("unexpected words: " + " ".join(rest))
    return Field(name, type_, size, key, null, column, unique)


def check(catalogues):
    """The rules every entry keeps; the data layer relies on them."""
    for cname, entries in catalogues.items():
        by_name = {}
        for e in entries:
            if e is None:
                continue
            where = "entry %d %s: " % (e.id, e.name)
            if e.name.lower() in by_name:
                raise SchemaError(where + "duplicate internal name")
            by_name[e.name.lower()] = e
            if not e.fields:
                raise SchemaError(where + "no fields")
            seen_other = False
            for i, f in enumerate(e.fields):
                if f.type == "sequence" and (i != 0 or not f.key):
                    raise SchemaError(where + "a sequence must be the first field and primary")
                if f.type in ("sequence", "datemin", "datemax") and f.null:
                    raise SchemaError(where + f.name + " cannot allow nulls")
                if f.unique and (e.kind != 0 or f.key):
                    raise SchemaError(where + "only a table's non-key field can be unique")
                if f.key and seen_other:
                    raise SchemaError(where + "primary field %s after other fields" % f.name)
                seen_other = seen_other or not f.key
            if e.kind == 0:
                if e.fields[0].type == "sequence" and sum(f.key for f in e.fields) > 1:
                    raise SchemaError(where + "a sequence must be the only key field")
                columns = [f.column.lower() for f in e.fields]
                if len(set(columns)) != len(columns):
                    raise SchemaError(where + "duplicate column")
        for e in entries:
            if e is None:
                continue
            names = {f.name.lower() for f in e.fields}
            for columns, _ in e.indexes:
                for c in columns:
                    if c.lower() not in names:
                        raise SchemaError("entry %s: index on unknown field %s" % (e.name, c))
            for table, columns, _ in e.rules:
                target = by_name.get(table.lower())
                if target is None or target.kind != 0:
                    raise SchemaError("entry %s: delete rule on unknown table %s" % (e.name, table))
                names = {f.name.lower() for f in target.fields}
                for c in columns:
                    if c.lower() not in names:
                        raise SchemaError("entry %s: %s has no field %s" % (e.name, table, c))


# --- C++ ---------------------------------------------------------------------------------

def wide(text):
    if text is None:
        return "nullptr"
    out = []
    for ch in text:
        if ch in '"\\':
            out.append("\\" + ch)
        elif 32 <= ord(ch) < 127:
            out.append(ch)
        else:
            out.append("\\u%04x" % ord(ch))
    return 'u"' + "".join(out) + '"'


def emit_catalogue(out, prefix, entries):
    index = {e.name.lower(): e.id for e in entries if e is not None}
    for e in entries:
        if e is None:
            continue
        out.append("VSQLFieldEntry %s_f%d[] = {" % (prefix, e.id))
        for i, f in enumerate(e.fields):
            out.append("    {%d, %s, %s, %d, %d, %d, %d}," % (
                i, wide(f.name), wide(f.column), int(f.key), TYPES[f.type], int(f.null), f.size))
        out.append("    {-1, nullptr, nullptr, 0, 0, 0, 0},")
        out.append("};")
        if e.params:
            out.append("const VSQLParameterEntry %s_p%d[] = {" % (prefix, e.id))
            for i, (name, column, type_) in enumerate(e.params):
                out.append("    {%d, %s, %s, %d}," % (i, wide(name), wide(column), TYPES[type_]))
            out.append("    {-1, nullptr, nullptr, 0},")
            out.append("};")
        if e.rules:
            out.append("const VSQLDependentEntry %s_d%d[] = {" % (prefix, e.id))
            for table, columns, message in e.rules:
                slots = [wide(c) for c in columns] + ["nullptr"] * (4 - len(columns))
                action = "SQL_DEPENDENT_REFUSE" if message is not None else "SQL_DEPENDENT_DELETE"
                out.append("    {%d, %s, {%s}, %s}," % (
                    index[table.lower()], action, ", ".join(slots), wide(message)))
            out.append("    {-1, 0, {nullptr, nullptr, nullptr, nullptr}, nullptr},")
            out.append("};")
    if None in entries:
        out.append("VSQLFieldEntry %s_reserved[] = {{-1, nullptr, nullptr, 0, 0, 0, 0}};" % prefix)
    out.append("")
    out.append("const VSQLCatalogEntry %s_entries[] = {" % prefix)
    kinds = ["SQL_KIND_TABLE", "SQL_KIND_VIEW", "SQL_KIND_PROCVIEW", "SQL_KIND_CONCEPT"]
    for i, e in enumerate(entries):
        if e is None:
            out.append('    {%d, SQL_KIND_RESERVED, u"", u"", %s_reserved, {.dependents = nullptr}, '
                       "nullptr, nullptr, nullptr, nullptr}," % (i, prefix))
            continue
        if e.kind in (2, 3):
            links = "{.parameters = %s}" % ("%s_p%d" % (prefix, e.id) if e.params else "nullptr")
        else:
            links = "{.dependents = %s}" % ("%s_d%d" % (prefix, e.id) if e.rules else "nullptr")
        if e.kind == 3:
            writes = {"none": "Nothing", "refused": "Refused"}.get(e.writes, e.writes)
            handlers = "&ConceptHandlers::Select%s, &ConceptHandlers::Insert%s, " \
                       "&ConceptHandlers::Update%s, &ConceptHandlers::Delete%s" % (
                           e.select, writes, writes, writes)
        else:
            handlers = "nullptr, nullptr, nullptr, nullptr"
        out.append("    {%d, %s, %s, %s, %s_f%d, %s, %s}," % (
            i, kinds[e.kind], wide(e.name), wide(e.source), prefix, e.id, links, handlers))
    out.append("    {-1, 0, nullptr, nullptr, nullptr, {.dependents = nullptr}, "
               "nullptr, nullptr, nullptr, nullptr},")
    out.append("};")
    out.append("")


# The folder of the bodies that both products run as they are.
SHARED_BODIES = "shared"


def body_path(folder, dialect, source):
    """The file of the object's body for the product: its own, else the shared one; None when
    neither is written. A shared body that a product's folder also holds is refused, so that
    one of the two never goes stale unseen."""
    own = os.path.join(folder, dialect, source + ".sql")
    shared = os.path.join(folder, SHARED_BODIES, source + ".sql")
    if os.path.exists(shared):
        for product in ("sqlite", "postgresql"):
            other = os.path.join(folder, product, source + ".sql")
            if os.path.exists(other):
                raise SchemaError("%s: also written in %s; keep one body" % (shared, other))
    if os.path.exists(own):
        return own
    return shared if os.path.exists(shared) else None


def procview_bodies(entries, folder):
    """The procedure-view bodies written for each product: {dialect: [(source, text)]}."""
    bodies = {"sqlite": [], "postgresql": []}
    for e in entries:
        if e is None or e.kind != 2:
            continue
        for dialect in bodies:
            path = body_path(folder, dialect, e.source)
            if path:
                with open(path, encoding="utf-8") as f:
                    # Comment lines stay in the file: the statement starts with its SELECT.
                    lines = [l for l in f.read().split("\n") if not l.strip().startswith("--")]
                    text = "\n".join(lines).strip().rstrip(";").strip()
                bodies[dialect].append((e.source, text))
    return bodies


def emit_cpp(catalogues, scripts, bodies):
    out = [
        "// Generated from the schema file by generate_catalogue.py; do not edit.",
        '#include "data/catalogue/ConceptHandlers.h"',
        '#include "data/catalogue/TableCatalogue.h"',
        "",
        "namespace {",
        "",
    ]
    out.append("struct ProcViewBody {")
    out.append("    const char16_t* source;")
    out.append("    const char* text;")
    out.append("};")
    out.append("")
    out.append("bool SameName(const char16_t* a, const char16_t* b) {")
    out.append("    auto upper = [](char16_t c) { return c >= u'a' && c <= u'z' ? c - 32 : c; };")
    out.append("    for (; *a && upper(*a) == upper(*b); ++a, ++b) {")
    out.append("    }")
    out.append("    return upper(*a) == upper(*b);")
    out.append("}")
    out.append("")
    emit_catalogue(out, "company", catalogues["company"])
    emit_catalogue(out, "list", catalogues["list"])
    for (catalogue, dialect), text in scripts.items():
        out.append("const char %s_%s_script[] =" % (catalogue, dialect))
        for line in text.split("\n")[:-1]:
            out.append('    "%s\\n"' % line.replace("\\", "\\\\").replace('"', '\\"'))
        out.append("    ;")
    for dialect, items in bodies.items():
        out.append("const ProcViewBody %s_bodies[] = {" % dialect)
        for source, text in items:
            out.append("    {%s," % wide(source))
            for line in text.split("\n"):
                out.append('     "%s\\n"' % line.replace("\\", "\\\\").replace('"', '\\"'))
            out.append("    },")
        out.append("    {nullptr, nullptr},")
        out.append("};")
    out.append("")
    out.append("} // namespace")
    out.append("")
    for name in ("company", "list"):
        n = len(catalogues[name])
        out.append("const VSQLCatalogRoot g_%sCatalogue = {%s_entries, %d};" % (name, name, n))
    out.append("")
    out.append("const char* GetCreateTablesScript(SchemaDialect dialect, bool listDatabase) {")
    out.append("    if (dialect == SchemaDialect::PostgreSQL)")
    out.append("        return listDatabase ? list_postgresql_script : company_postgresql_script;")
    out.append("    return listDatabase ? list_sqlite_script : company_sqlite_script;")
    out.append("}")
    out.append("")
    out.append("const char* GetProcViewBody(SchemaDialect dialect, const char16_t* sourceName) {")
    out.append("    const ProcViewBody* body =")
    out.append("        dialect == SchemaDialect::PostgreSQL ? postgresql_bodies : sqlite_bodies;")
    out.append("    for (; body->source != nullptr; ++body)")
    out.append("        if (SameName(body->source, sourceName))")
    out.append("            return body->text;")
    out.append("    return nullptr;")
    out.append("}")
    return "\n".join(out) + "\n"


# --- SQL ---------------------------------------------------------------------------------

def sql_type(f, dialect):
    t = f.type
    if t in CHARACTER_TYPES:
        if f.size <= 1 or t == "text":
            # A text field's size describes it; it does not limit what is stored.
            base = "TEXT"
        elif t == "char" and dialect == "sqlite":
            base = "CHAR(%d)" % f.size
        else:
            # PostgreSQL pads CHAR(n) with blanks; names and codes must come back as stored.
            base = "VARCHAR(%d)" % f.size
        return base + (" COLLATE NOCASE" if dialect == "sqlite" else "")
    if t in ("sequence", "reference", "enum", "int", "elapsedtime"):
        return "INTEGER"
    if t == "real":
        return "REAL" if dialect == "sqlite" else "DOUBLE PRECISION"
    if t == "numeric":
        return "NUMERIC"
    if t == "money":
        return "NUMERIC" if dialect == "sqlite" else "NUMERIC(19,4)"
    if t in ("date", "datemin", "datemax"):
        return "DATE"
    if t == "time":
        return "TIME"
    if t == "datetime":
        return "DATETIME" if dialect == "sqlite" else "TIMESTAMP"
    if t == "bit":
        return "BIT" if dialect == "sqlite" else "SMALLINT"
    raise SchemaError("no SQL type for " + t)


def create_tables(entries, dialect):
    out = []
    for e in entries:
        if e is None or e.kind != 0:
            continue
        keys = [f for f in e.fields if f.key]
        lines = []
        for f in e.fields:
            if f.type == "sequence":
                if dialect == "sqlite":
                    lines.append("%s INTEGER PRIMARY KEY AUTOINCREMENT" % f.column)
                else:
                    lines.append("%s INTEGER GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY" % f.column)
                continue
            lines.append("%s %s%s" % (f.column, sql_type(f, dialect), "" if f.null else " NOT NULL"))
        if keys and keys[0].type != "sequence":
            # A primary key cannot hold null: a key with a column that may be null is a
            # unique constraint instead.
            constraint = "UNIQUE" if any(f.null for f in keys) else "PRIMARY KEY"
            lines.append("%s (%s)" % (constraint, ", ".join(f.column for f in keys)))
        out.append("CREATE TABLE %s (\n    %s\n);\n" % (e.source, ",\n    ".join(lines)))
        if dialect == "postgresql" and any(f.type in CHARACTER_TYPES for f in keys):
            # Text keys are one key whatever their case, as texts compare everywhere else.
            parts = ["UPPER(%s)" % f.column if f.type in CHARACTER_TYPES else f.column
                     for f in keys]
            out.append("CREATE UNIQUE INDEX %s_key_nocase ON %s (%s);\n" % (
                e.source, e.source, ", ".join(parts)))
        for f in e.fields:
            if f.unique:
                # One value per table whatever its case: SQLite's text columns compare without
                # case already, PostgreSQL compares through UPPER().
                part = ("UPPER(%s)" % f.column
                        if dialect == "postgresql" and f.type in CHARACTER_TYPES else f.column)
                out.append("CREATE UNIQUE INDEX %s_%s_unique ON %s (%s);\n" % (
                    e.source, f.column, e.source, part))
    out.extend(rule_indexes(entries, dialect))
    for e in entries:
        if e is None:
            continue
        fields = {f.name.lower(): f for f in e.fields}
        for index, plain in e.indexes:
            chosen = [fields[c.lower()] for c in index]
            # Text is indexed as it is compared (through UPPER() on PostgreSQL), unless the
            # index serves the stored order (MIN, MAX).
            parts = ["UPPER(%s)" % f.column
                     if dialect == "postgresql" and f.type in CHARACTER_TYPES and not plain
                     else f.column for f in chosen]
            out.append("CREATE INDEX %s_%s_index ON %s (%s);\n" % (
                e.source, "_".join(f.column for f in chosen), e.source, ", ".join(parts)))
    return "".join(out)


def rule_indexes(entries, dialect):
    """An index on the columns each delete rule looks up in the table it names, unless the
    table's key or one of its read indexes begins with them: a delete checks or deletes the
    referencing rows through them,
    and the lookups by the same reference columns read through them too. On PostgreSQL a text
    column is indexed as it is compared, through UPPER()."""
    by_name = {e.name.lower(): e for e in entries if e is not None}
    seen = set()
    out = []
    for e in entries:
        if e is None:
            continue
        for table, columns, _ in e.rules:
            target = by_name[table.lower()]
            fields = {f.name.lower(): f for f in target.fields}
            chosen = [fields[c.lower()] for c in columns]
            keys = [f for f in target.fields if f.key]
            if [f.name for f in keys[:len(chosen)]] == [f.name for f in chosen]:
                continue
            signature = (target.source.lower(), tuple(f.column.lower() for f in chosen))
            if signature in seen:
                continue
            seen.add(signature)
            # A read index that begins with the (non-text) columns serves the rule's lookups:
            # a second index would only cost every insert. The number stays taken, so that the
            # other rule indexes keep their names.
            names = [f.name.lower() for f in chosen]
            if all(f.type not in CHARACTER_TYPES for f in chosen) and any(
                    [c.lower() for c in index[:len(names)]] == names
                    for index, _ in target.indexes):
                continue
            parts = ["UPPER(%s)" % f.column
                     if dialect == "postgresql" and f.type in CHARACTER_TYPES else f.column
                     for f in chosen]
            out.append("CREATE INDEX rule_index_%d ON %s (%s);\n" % (
                len(seen), target.source, ", ".join(parts)))
    return out


def write_if_changed(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    try:
        with open(path, encoding="utf-8") as f:
            if f.read() == text:
                return
    except OSError:
        pass
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    schema, folder = sys.argv[1], sys.argv[2]
    try:
        catalogues = parse(schema)
        if set(catalogues) != {"company", "list"}:
            raise SchemaError(schema + ": needs the catalogues company and list")
        check(catalogues)
        scripts = {}
        for catalogue in ("company", "list"):
            for dialect in ("sqlite", "postgresql"):
                scripts[catalogue, dialect] = create_tables(catalogues[catalogue], dialect)
    except SchemaError as e:
        sys.exit("error: %s" % e)
    files = {"company": "CreateTables.sql", "list": "CreateListTables.sql"}
    for (catalogue, dialect), text in scripts.items():
        write_if_changed(os.path.join(folder, dialect, files[catalogue]), text)
    try:
        bodies = procview_bodies(
            catalogues["company"],
            os.path.join(os.path.dirname(os.path.abspath(schema)), "..", "sql"))
    except SchemaError as e:
        sys.exit("error: %s" % e)
    write_if_changed(os.path.join(folder, "CatalogueData.cpp"),
                     emit_cpp(catalogues, scripts, bodies))


if __name__ == "__main__":
    main()
