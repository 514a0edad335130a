// The SystemInformation row: the company's dates, default approval paths, language and theme.
// The configuration form loads it, writes the columns it edits into Fields() and saves it in
// one transaction (joining the caller's, when there is one).
#pragma once

#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

class ISQLDatabase;
class Row;

class VBLSystemInformation {
public:
    explicit VBLSystemInformation(ISQLDatabase* database);

    // Reads the rows; false when there is none.
    bool Load();
    // The first row (Load first).
    Row& Fields();
    // Writes the changed row back.
    void Save();

    // Whether the first row names the theme as the default one; false without a row.
    static bool IsDefaultTheme(ISQLDatabase* database, const VSQLDatum& themeId);

private:
    VSQLRowSet m_rows;
};
