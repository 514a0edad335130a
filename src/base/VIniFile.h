// Reader of the program's ini file, with the lookup rules of the classic private-profile
// functions:
// - the file is UTF-8 (a byte-order mark is skipped) and is read again on every call;
// - "[name]" opens a section; "key=value" lines belong to the last section opened; lines whose
//   first non-blank character is ';' are comments; other lines are ignored;
// - section and key names compare without regard to case, and the first matching key wins;
// - white space around names and values is dropped, and then one pair of matching quotes
//   (" or ') around the whole value;
// - values are cut to 2047 characters.
// A missing or unreadable file reads as an empty one.
#pragma once

#include "base/StringT.h"

class VIniFile {
public:
    static constexpr unsigned int maxValueLength = 2047;

    // fileName null or empty: ProgramName() + ".ini". The path is baseDirectory +
    // subdirectory (null = none) + fileName; baseDirectory null means ProgramDirectory(), and
    // relative folder values are resolved against it too. Nothing is read yet.
    VIniFile(const char16_t* fileName, const char16_t* subdirectory,
             const char16_t* baseDirectory = nullptr);

    int IsUsable() const { return m_usable; }
    const Vantrel::String& GetFilePath() const { return m_path; }
    const Vantrel::String& GetBaseDirectory() const { return m_baseDirectory; }

    // The value, or the default (null = empty, trailing blanks dropped) when the key is missing.
    Vantrel::String GetString(const char16_t* section, const char16_t* key,
                              const char16_t* defaultValue) const;
    // The default when the key is missing or its value is empty; otherwise the leading decimal
    // digits (after an optional '+'), at most 4294967295; 0 for a negative or non-numeric value.
    unsigned int GetInt(const char16_t* section, const char16_t* key,
                        unsigned int defaultValue) const;
    // A folder: GetString; a value longer than one character that is not absolute is put
    // after the base directory, and a '/' is appended unless it ends with a separator. Every
    // '\' becomes '/'. An empty or one-character value is returned as it is (separators aside).
    Vantrel::String GetDirectory(const char16_t* section, const char16_t* key,
                                 const char16_t* defaultValue) const;
    // A file: as GetDirectory without the trailing separator.
    Vantrel::String GetPath(const char16_t* section, const char16_t* key,
                            const char16_t* defaultValue) const;

private:
    // The raw value of the key; false when the key is missing.
    bool Lookup(const char16_t* section, const char16_t* key, Vantrel::String& value) const;
    Vantrel::String ResolvePath(Vantrel::String value, bool folder) const;

    Vantrel::String m_path;
    Vantrel::String m_baseDirectory;
    int m_usable = 0;
};
