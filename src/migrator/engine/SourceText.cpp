/*
 * Recovers text that an ordinary read of a SQLite table loses. The constructor fetches the text
 * columns as hex, page by page, and keeps in m_stored just the rows holding bytes that are not
 * UTF-8, each with its text as decoded and as a lossy read would show it. Apply then matches an
 * ordinarily read row to a kept one through a key of ASCII characters and writes the decoded text
 * back. A kept row serves one Apply, so the same entry is not matched twice.
 */
#include "migrator/engine/SourceText.h"

#include "data/ISQLDatabase.h"
#include "data/Row.h"
#include "data/VSQLDatum.h"
#include "data/VSQLDialect.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTable.h"

#include <string>

using Vantrel::String;

namespace {

// 0x80-0x9F of Windows-1252; the five bytes it leaves free stand for the C1 controls.
constexpr char16_t kHigh1252[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The length of the well-formed UTF-8 sequence at i, 0 when none starts there; code is its
// character.
size_t Utf8At(std::string_view bytes, size_t i, char32_t& code) {
    const auto at = [&](size_t k) { return static_cast<unsigned char>(bytes[k]); };
    const unsigned char lead = at(i);
    if (lead < 0x80) {
        code = lead;
        return 1;
    }
    size_t length = 0;
    char32_t low = 0;
    // low is the smallest character that needs the length. The bytes E2 82 AC build up 0x02, 0x82
    // and 0x20AC, which is above 0x800; E0 80 AF comes to 0x2F, which is below it and refused.
    if (lead >= 0xC2 && lead <= 0xDF)
        length = 2, code = lead & 0x1F, low = 0x80;
    else if (lead >= 0xE0 && lead <= 0xEF)
        length = 3, code = lead & 0x0F, low = 0x800;
    else if (lead >= 0xF0 && lead <= 0xF4)
        length = 4, code = lead & 0x07, low = 0x10000;
    else
        return 0;
    if (i + length > bytes.size())
        return 0;
    for (size_t k = 1; k < length; ++k) {
        if ((at(i + k) & 0xC0) != 0x80)
            return 0;
        code = (code << 6) | (at(i + k) & 0x3F);
    }
    // Overlong forms, surrogates and characters past U+10FFFF are not UTF-8.
    if (code < low || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        return 0;
    return length;
}

void Append(std::u16string& out, char32_t code) {
    if (code >= 0x10000) {
        // U+1F600 leaves 0xF600: its upper bits, 0x3D, make 0xD83D and its lower ten, 0x200, make
        // 0xDE00.
        code -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (code >> 10));
        out += static_cast<char16_t>(0xDC00 + (code & 0x3FF));
    } else {
        out += static_cast<char16_t>(code);
    }
}

// The ASCII characters of a text, which no read drops.
void AppendAscii(std::string& key, std::u16string_view text) {
    for (char16_t c : text)
        if (c < 0x80)
            key += static_cast<char>(c);
    // The separator marks the column borders, so that "ab" and "" give another key than "a" and
    // "b".
    key += '\x1F';
}

std::string FromHex(std::u16string_view hex) {
    // Setting bit 0x20 gives A-F and a-f the same value: "E9" becomes 14 * 16 + 9 = 233.
    const auto digit = [](char16_t c) { return c <= u'9' ? c - u'0' : (c | 0x20) - u'a' + 10; };
    std::string bytes;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(digit(hex[i]) * 16 + digit(hex[i + 1]));
    return bytes;
}

} // namespace

std::u16string DecodeStoredText(std::string_view bytes, bool& recoded) {
    std::u16string out;
    out.reserve(bytes.size());
    recoded = false;
    for (size_t i = 0; i < bytes.size();) {
        char32_t code = 0;
        if (const size_t length = Utf8At(bytes, i, code)) {
            Append(out, code);
            i += length;
            continue;
        }
        // Just one byte is used up, so the next one is tried again as the start of a sequence.
        // Byte 0xE9 before a space becomes U+00E9, and 0x80 becomes the euro sign through the
        // table. From 0xA0 up Windows-1252 and Unicode agree, so the cast is enough.
        const auto byte = static_cast<unsigned char>(bytes[i++]);
        out += byte >= 0x80 && byte <= 0x9F ? kHigh1252[byte - 0x80] : static_cast<char16_t>(byte);
        recoded = true;
    }
    return out;
}

VSourceTextRepair::VSourceTextRepair(ISQLDatabase& source, const VSQLTable& table) {
    if (source.GetDBMS() != DBMS_SQLITE)
        return;
    String columns;
    for (int f = 0; f < table.GetFieldCount(); ++f) {
        if (!IsTextDatumType(table.GetFieldType(f)))
            continue;
        String name;
        String column;
        table.GetFieldName(name, f);
        table.GetColumnName(column, f);
        // The select list and m_fields must grow together: entry f of m_fields is column f + 1 of
        // a page, behind the rowid.
        columns += String(u", hex(CAST(\"") + column + u"\" AS BLOB))";
        m_fields.push_back(name);
    }
    if (m_fields.empty())
        return;
    // By pages in rowid order, so that a large table is not held whole in memory.
    const String from = String(u" FROM \"") + table.GetDatabaseName() + u"\"";
    constexpr int kRows = 1000;
    for (long long after = -1;;) {
        VSQLRowSet rows;
        source.SelectManual(rows,
                            String(u"SELECT rowid") + columns + from + u" WHERE rowid > " +
                                Vantrel::Utf8ToWide(std::to_string(after).c_str()) +
                                u" ORDER BY rowid LIMIT " +
                                Vantrel::Utf8ToWide(std::to_string(kRows).c_str()),
                            0, -1, {});
        for (int r = 0; r < rows.GetRowCount(); ++r)
            Keep(rows.GetRow(r));
        // A short page is the last one. Leaving here also covers an empty page, which has no last
        // row to take a rowid from.
        if (rows.GetRowCount() < kRows)
            break;
        after = std::stoll(
            Vantrel::WideToUtf8(rows.GetRow(rows.GetRowCount() - 1).GetFieldAt(0).ValueString())
                .GetText());
    }
}

void VSourceTextRepair::Keep(const Row& row) {
    Stored stored;
    bool any = false;
    for (int f = 1; f < row.GetFieldCount(); ++f) {
        const VSQLDatum& hex = row.GetFieldAt(f);
        // Null counts as empty text, as it does in Apply, so that both sides give the same key.
        const std::string bytes = hex.IsNull() ? std::string() : FromHex(hex.ValueView());
        bool recoded = false;
        stored.decoded.push_back(DecodeStoredText(bytes, recoded));
        stored.recoded.push_back(recoded);
        any = any || recoded;
        // What the wide read leaves of it: the invalid bytes dropped.
        std::u16string read;
        for (size_t i = 0; i < bytes.size();) {
            char32_t code = 0;
            const size_t length = Utf8At(bytes, i, code);
            if (length)
                Append(read, code);
            i += length ? length : 1;
        }
        stored.read.push_back(std::move(read));
    }
    if (!any)
        return;
    // Characters decoded from invalid bytes are all 0x80 or above and add nothing to the key,
    // which therefore comes out the same whether the ordinary read dropped them or not.
    std::string key;
    for (const std::u16string& text : stored.decoded)
        AppendAscii(key, text);
    m_stored.emplace(std::move(key), std::move(stored));
}

void VSourceTextRepair::Apply(Row& row) {
    if (m_stored.empty())
        return;
    std::vector<int> positions;
    std::vector<std::u16string> values;
    std::string key;
    for (const String& name : m_fields) {
        const int position = row.FindFieldIndex(name.GetText());
        positions.push_back(position);
        const bool none = position == -1 || row.GetFieldAt(position).IsNull();
        values.emplace_back(none ? std::u16string_view() : row.GetFieldAt(position).ValueView());
        AppendAscii(key, values.back());
    }
    const auto [first, last] = m_stored.equal_range(key);
    auto exact = m_stored.end();
    auto only = m_stored.end();
    int unused = 0;
    for (auto it = first; it != last; ++it) {
        // Rows with the same key and read text are handed out in the order they were kept, which
        // is by rowid.
        if (it->second.used)
            continue;
        ++unused;
        only = it;
        // "Jos" followed by byte 0xE9 is kept with the read text "Jos". If the driver hands over
        // "José" instead, this comparison fails and the entry can be taken only as the last
        // candidate.
        if (exact == m_stored.end() && it->second.read == values)
            exact = it;
    }
    // Without an exact match a candidate is taken only when it is the only one left.
    const auto match = exact != m_stored.end() ? exact : unused == 1 ? only : m_stored.end();
    if (match == m_stored.end())
        return;
    match->second.used = true;
    for (size_t f = 0; f < m_fields.size(); ++f) {
        if (positions[f] == -1 || !match->second.recoded[f])
            continue;
        VSQLDatum& datum = row.GetFieldAt(positions[f]);
        if (datum.IsNull())
            continue;
        // Some reads keep such bytes as Latin-1 characters: counted all the same.
        if (match->second.decoded[f] != values[f])
            datum.SetValue(String(std::u16string_view(match->second.decoded[f])));
        ++m_recoded;
    }
}
