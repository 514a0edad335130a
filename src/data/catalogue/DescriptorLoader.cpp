#include "data/catalogue/DescriptorLoader.h"

#include "base/Exception.h"
#include "base/VFile.h"
#include "data/VSQLDatum.h"
#include "data/VSQLException.h"

#include <string>

using Vantrel::String;

struct DescriptorLoader::OwnedEntry {
    VSQLCatalogEntry entry{};
    std::vector<VSQLFieldEntry> fields;
    std::vector<VSQLParameterEntry> parameters;
};

namespace {

struct TypeName {
    const char16_t* name;
    int code;
};
const TypeName g_typeNames[] = {
    {u"sequence", TYPE_SEQUENCE},
    {u"reference", TYPE_REFERENCE},
    {u"enum", TYPE_ENUM},
    {u"int", TYPE_INT},
    {u"real", TYPE_REAL},
    {u"numeric", TYPE_NUMERIC},
    {u"money", TYPE_MONEY},
    {u"char", TYPE_CHAR},
    {u"varchar", TYPE_VARCHAR},
    {u"text", TYPE_TEXT},
    {u"date", TYPE_DATE},
    {u"datemin", TYPE_DATE_MIN},
    {u"datemax", TYPE_DATE_MAX},
    {u"time", TYPE_TIME},
    {u"elapsedtime", TYPE_ELAPSEDTIME},
    {u"datetime", TYPE_DATETIME},
    {u"bit", TYPE_BIT},
};

const char16_t* const g_kindNames[] = {u"table", u"view", u"procview"};

// yes/y -> 1, no/n -> 0, anything else -> -1.
int YesNo(const String& item) {
    if (item.EqualsText(u"yes") || item.EqualsText(u"y"))
        return 1;
    if (item.EqualsText(u"no") || item.EqualsText(u"n"))
        return 0;
    return -1;
}

// A decimal number with an optional sign, as far as it reads; anything below 2 (and text
// that does not start as a number) is 1.
int SizeFromText(const String& item) {
    const char16_t* p = item.GetText();
    bool negative = false;
    if (*p == u'+' || *p == u'-')
        negative = *p++ == u'-';
    long long value = 0;
    for (; *p >= u'0' && *p <= u'9'; ++p) {
        value = value * 10 + (*p - u'0');
        if (value > 0x7FFFFFFF)
            value = 0x7FFFFFFF;
    }
    if (negative || value < 2)
        return 1;
    return static_cast<int>(value);
}

std::u16string Upper(const String& text) {
    const String upper = text.ToUpper();
    return std::u16string(upper.GetText(), upper.GetLength());
}

// Lines of one byte per character, read in blocks; a line without its line feed longer than
// the limit is reported as soon as it is seen, so a file without line feeds cannot fill memory.
class LineReader {
public:
    explicit LineReader(VFile& file) : m_file(file) {}

    // False at the end of the file. tooLong: the line exceeded the limit (line is then empty).
    bool Next(std::string& line, bool& tooLong) {
        tooLong = false;
        line.clear();
        for (;;) {
            while (m_position < m_filled) {
                const char c = m_buffer[m_position++];
                if (c == '\n')
                    return true;
                if (line.size() == DescriptorLoader::MaxLineLength) {
                    tooLong = true;
                    return true;
                }
                line += c;
            }
            m_filled = m_file.Read(m_buffer, sizeof m_buffer);
            m_position = 0;
            if (m_filled == 0)
                return !line.empty();
        }
    }

private:
    VFile& m_file;
    char m_buffer[4096];
    unsigned int m_filled = 0;
    unsigned int m_position = 0;
};

} // namespace

DescriptorLoader::DescriptorLoader(VSQLCatalogList& catalogue) : m_catalogue(catalogue) {}

DescriptorLoader::~DescriptorLoader() = default;

bool DescriptorLoader::NextToken(String& line, String& item) {
    line = line.Trim();
    if (line.IsEmpty())
        return false;
    unsigned int comma = 0;
    if (line.Find(u',', comma)) {
        item = line.Left(comma).Trim();
        line = line.MidToEnd(comma + 1).Trim();
    } else {
        item = line;
        line.Clear();
    }
    return true;
}

int DescriptorLoader::TypeCodeFromName(const char16_t* name) {
    const String wanted(name); // compares without regard to case
    for (const TypeName& t : g_typeNames)
        if (wanted.EqualsText(t.name))
            return t.code;
    return 0;
}

void DescriptorLoader::Fail(const String& message) const {
    throw VSQLHardException(SQL_ERROR_BAD_TABLE, message.GetText());
}

void DescriptorLoader::FailInFile(const String& message) const {
    Fail(message + u" [" + m_currentFile + u"]");
}

const char16_t* DescriptorLoader::Keep(const String& text) {
    m_texts.emplace_back(text.GetText(), text.GetLength());
    return m_texts.back().c_str();
}

void DescriptorLoader::LoadDescriptorFile(const String& path) {
    LoadFile(path, 0);
}

void DescriptorLoader::LoadFile(const String& path, int depth) {
    if (!m_files.insert(std::u16string(path.GetText(), path.GetLength())).second)
        Fail(u"DescriptorLoader::LoadDescriptorFile: Circular dependency [" + path + u"]");
    // Relative names inside relative names could otherwise nest without end.
    if (depth > MaxIncludeDepth)
        Fail(u"DescriptorLoader::LoadDescriptorFile: Includes nested too deeply [" + path + u"]");
    if (!m_namesSeeded) {
        for (unsigned int i = 0; i < m_catalogue.GetCount(); ++i) {
            const VSQLCatalogEntry* entry = m_catalogue.GetWord(i);
            if (entry && entry->id != -1 && !entry->IsReserved() && entry->name && *entry->name)
                m_names.insert(Upper(entry->name));
        }
        m_namesSeeded = true;
    }
    m_currentFile = path;
    m_nextId = static_cast<int>(m_catalogue.GetCount());

    VFile file;
    try {
        file.Open(path, VFile::modeRead);
    } catch (const Vantrel::Exception&) {
        Fail(u"DescriptorLoader::LoadDescriptorFile: Descriptor file not found or could not be "
             u"opened: " +
             path);
    }
    try {
        LineReader reader(file);
        std::string bytes;
        bool tooLong = false;
        while (reader.Next(bytes, tooLong)) {
            if (tooLong)
                FailInFile(
                    u"DescriptorLoader::LoadDescriptorFile: Line longer than 511 characters");
            ProcessLine(Vantrel::Utf8ToWide(bytes.c_str()), depth);
        }
        AddTable();
    } catch (const Vantrel::Exception&) {
        // A read error of the file itself is reported like the other failures.
        file.Close();
        DiscardPending();
        throw;
    }
    file.Close();
}

void DescriptorLoader::ProcessLine(const String& text, int depth) {
    String rest = text.Trim();
    String identifier;
    if (!NextToken(rest, identifier))
        return; // empty line
    if (identifier.GetLength() >= 7 && identifier.Left(7).EqualsText(u"include")) {
        Include(identifier, depth);
    } else if (identifier.EqualsText(u"table")) {
        NewTableEntry(SQL_KIND_TABLE, rest);
    } else if (identifier.EqualsText(u"view")) {
        NewTableEntry(SQL_KIND_VIEW, rest);
    } else if (identifier.EqualsText(u"procview")) {
        NewTableEntry(SQL_KIND_PROCVIEW, rest);
    } else if (identifier.EqualsText(u"param")) {
        NewParamEntry(rest);
    } else if (identifier.EqualsText(u"field")) {
        NewFieldEntry(rest);
    } else if (identifier.Left(2).EqualsText(u"//") || identifier.Left(1).EqualsText(u"'") ||
               identifier.Left(1).EqualsText(u"#") || identifier.Left(3).EqualsText(u"rem")) {
        // comment
    } else {
        FailInFile(u"DescriptorLoader::LoadDescriptorFile: Unrecognized line identifier '" +
                   identifier + u"'");
    }
}

void DescriptorLoader::Include(const String& identifier, int depth) {
    AddTable();
    String name = identifier.MidToEnd(7).Trim();
    const unsigned int length = name.GetLength();
    if (length >= 2 && name[0] == u'"' && name[length - 1] == u'"')
        name = name.Mid(1, length - 2);
    if (name.GetLength() > 2 && name[1] != u':' && name[0] != u'/' && name[0] != u'\\') {
        unsigned int slash = 0, backslash = 0;
        const unsigned int end = m_currentFile.GetLength();
        const bool hasSlash = end > 0 && m_currentFile.FindLast(u'/', slash, end - 1);
        const bool hasBackslash = end > 0 && m_currentFile.FindLast(u'\\', backslash, end - 1);
        if (hasSlash || hasBackslash) {
            const unsigned int last = hasSlash && hasBackslash ? std::max(slash, backslash)
                                                               : (hasSlash ? slash : backslash);
            name = m_currentFile.Left(last + 1) + name;
        }
    }
    const String including = m_currentFile;
    LoadFile(name, depth + 1);
    m_currentFile = including;
}

void DescriptorLoader::NewTableEntry(int kind, const String& rest) {
    AddTable();
    m_building = true;
    m_id = m_nextId++;
    m_kind = kind;
    m_name = m_databaseName = nullptr;
    m_primary.clear();
    m_other.clear();
    m_parameters.clear();

    String line = rest;
    String name, databaseName;
    if (!NextToken(line, name) || name.IsEmpty() || !NextToken(line, databaseName) ||
        databaseName.IsEmpty() || !line.IsEmpty())
        FailInFile(String(u"DescriptorLoader::NewTableEntry: Invalid ") + g_kindNames[kind] +
                   u" entry '" + rest + u"'");
    m_name = Keep(name);
    m_databaseName = Keep(databaseName);
}

void DescriptorLoader::NewFieldEntry(const String& rest) {
    if (!m_building)
        FailInFile(u"DescriptorLoader::NewFieldEntry: Field does not belong to a table: '" + rest +
                   u"'");
    String line = rest;
    String items[6]; // name, column, primary, type, nullable, size
    bool complete = true;
    for (String& item : items)
        complete = complete && NextToken(line, item);
    const int primary = YesNo(items[2]);
    const int type = TypeCodeFromName(items[3].GetText());
    const int nullable = YesNo(items[4]);
    if (!complete || !line.IsEmpty() || items[0].IsEmpty() || items[1].IsEmpty() ||
        items[5].IsEmpty() || primary < 0 || nullable < 0 || type == 0)
        FailInFile(u"DescriptorLoader::NewFieldEntry: Invalid field entry: '" + rest + u"'");
    const VSQLFieldEntry field{0,    Keep(items[0]), Keep(items[1]),        primary,
                               type, nullable,       SizeFromText(items[5])};
    (primary ? m_primary : m_other).push_back(field);
}

void DescriptorLoader::NewParamEntry(const String& rest) {
    if (!m_building)
        FailInFile(u"DescriptorLoader::NewParamEntry: Parameter does not belong to a table: '" +
                   rest + u"'");
    String line = rest;
    String items[3]; // name, column, type
    bool complete = true;
    for (String& item : items)
        complete = complete && NextToken(line, item);
    const int type = TypeCodeFromName(items[2].GetText());
    if (!complete || !line.IsEmpty() || items[0].IsEmpty() || items[1].IsEmpty() || type == 0)
        FailInFile(u"DescriptorLoader::NewParamEntry: Invalid param entry: '" + rest + u"'");
    m_parameters.push_back(VSQLParameterEntry{0, Keep(items[0]), Keep(items[1]), type});
}

void DescriptorLoader::AddTable() {
    if (!m_building)
        return;
    const String name(m_name);
    if (!m_names.insert(Upper(name)).second)
        FailInFile(u"DescriptorLoader::AddTable: Duplicate internal table name '" + name + u"'");
    if (m_primary.empty())
        FailInFile(u"DescriptorLoader::AddTable: Table '" + name + u"' has no primary fields");
    if (m_kind != SQL_KIND_PROCVIEW && !m_parameters.empty())
        FailInFile(u"DescriptorLoader::AddTable: A table or view '" + name +
                   u"' can not have parameters");
    if (m_kind == SQL_KIND_PROCVIEW && m_parameters.empty())
        FailInFile(u"DescriptorLoader::AddTable: ProcView '" + name + u"' has no parameters");
    for (const VSQLFieldEntry& f : m_primary)
        if (f.type == TYPE_SEQUENCE && m_primary.size() > 1)
            FailInFile(u"DescriptorLoader::AddTable: A sequence is not the only field in the "
                       u"primary key in table '" +
                       name + u"'");
    for (const VSQLFieldEntry& f : m_other)
        if (f.type == TYPE_SEQUENCE)
            FailInFile(u"DescriptorLoader::AddTable: Sequence is being used for a non-primary "
                       u"key field in table '" +
                       name + u"'");

    auto owned = std::make_unique<OwnedEntry>();
    owned->fields = m_primary;
    owned->fields.insert(owned->fields.end(), m_other.begin(), m_other.end());
    for (size_t i = 0; i < owned->fields.size(); ++i)
        owned->fields[i].id = static_cast<int32_t>(i);
    owned->fields.push_back(VSQLFieldEntry{-1, nullptr, nullptr, 0, 0, 0, 0});
    if (!m_parameters.empty()) {
        owned->parameters = m_parameters;
        for (size_t i = 0; i < owned->parameters.size(); ++i)
            owned->parameters[i].id = static_cast<int32_t>(i);
        owned->parameters.push_back(VSQLParameterEntry{-1, nullptr, nullptr, 0});
    }
    VSQLCatalogEntry& entry = owned->entry;
    entry.id = m_id;
    entry.kind = m_kind;
    entry.name = m_name;
    entry.sourceName = m_databaseName;
    entry.fields = owned->fields.data();
    if (owned->parameters.empty())
        entry.dependents = nullptr;
    else
        entry.parameters = owned->parameters.data();
    m_entries.push_back(std::move(owned));
    m_catalogue.AppendCopy(&m_entries.back()->entry);
    DiscardPending();
}

void DescriptorLoader::DiscardPending() {
    m_building = false;
    m_primary.clear();
    m_other.clear();
    m_parameters.clear();
}
