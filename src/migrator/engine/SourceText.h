// Text of a SQLite source as it is stored. An old release could store 8-bit text that is not
// UTF-8; the driver manager's wide reads drop each such byte without a word. The stored bytes
// are read again (as hex, which reads unharmed), and the rows read the ordinary way get their
// text back: UTF-8 where the bytes are UTF-8, each other byte as its Windows-1252 character.
#pragma once

#include "base/StringT.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

class ISQLDatabase;
class Row;
class VSQLTable;

// The bytes as UTF-16: each valid UTF-8 sequence as its character, each other byte as its
// Windows-1252 character. recoded tells whether any byte was not UTF-8.
std::u16string DecodeStoredText(std::string_view bytes, bool& recoded);

class VSourceTextRepair {
public:
    // Reads the stored bytes of the table's text columns when the source is SQLite and keeps
    // the rows whose text is not UTF-8; on other products it does nothing.
    VSourceTextRepair(ISQLDatabase& source, const VSQLTable& table);
    // Gives a row read from the table its text as stored, where the read lost some of it.
    void Apply(Row& row);
    // The values given back so far.
    int Recoded() const { return m_recoded; }

private:
    struct Stored {
        std::vector<std::u16string> read;    // as the driver manager hands it over
        std::vector<std::u16string> decoded; // as stored
        std::vector<bool> recoded;           // held bytes that were not UTF-8
        bool used = false;
    };

    // Keeps a row of rowid and stored bytes when some of its text is not UTF-8.
    void Keep(const Row& row);

    std::vector<Vantrel::String> m_fields;
    // By the ASCII characters of the row's texts, which every read keeps.
    std::multimap<std::string, Stored> m_stored;
    int m_recoded = 0;
};
