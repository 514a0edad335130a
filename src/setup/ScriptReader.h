// Reads a SQL script statement by statement: a statement is the lines up to the next terminator
// line (one that begins with "go" in any case, ";" or "/"), which is dropped. Each line is read
// as bytes up to a line feed (at most 10,239 bytes at a time; a longer line comes in parts),
// trimmed and given one line feed. The statement itself grows as long as the script needs.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <cstdio>
#include <string>

class VScriptReader {
public:
    VScriptReader() = default;
    VScriptReader(const VScriptReader&) = delete;
    VScriptReader& operator=(const VScriptReader&) = delete;
    ~VScriptReader();

    // False when the file cannot be opened.
    bool Open(const char* path);
    void Close();
    // The next statement, converted from 8-bit text and trimmed (possibly empty); false at the
    // end of the file.
    bool Next(Vantrel::String& statement);
    int64_t Position() const;
    int64_t Size() const { return m_size; }

    // True for a trimmed line that ends a statement.
    static bool IsTerminator(const std::string& trimmedLine);

private:
    FILE* m_file = nullptr;
    int64_t m_size = 0;
};
