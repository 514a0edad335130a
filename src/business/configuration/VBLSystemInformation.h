// The SystemInformation row: the company's dates, default approval paths, language and theme.
// The configuration form loads it, fills the columns it edits and saves it in one transaction
// (joining the caller's, when there is one).
#pragma once

#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <string_view>

class ISQLDatabase;

class VBLSystemInformation {
public:
    explicit VBLSystemInformation(ISQLDatabase* database);

    // Reads the rows; false when there is none.
    bool Load();
    // Whether the configuration form writes the column (compared ignoring case): the dates, the
    // default approval paths, language and theme. The root user, the base currency (changed on
    // the currencies page with its rates), the build and the non-billable rate are not the
    // form's to write.
    static bool Writes(std::u16string_view column);
    // The first row's column for the form to fill (Load first); VTsHardException 555 for a
    // column it does not write.
    VSQLDatum& Column(std::u16string_view name);
    // Writes the changed row back.
    void Save();

    // Whether the first row names the theme as the default one; false without a row.
    static bool IsDefaultTheme(ISQLDatabase* database, const VSQLDatum& themeId);

private:
    VSQLRowSet m_rows;
};
