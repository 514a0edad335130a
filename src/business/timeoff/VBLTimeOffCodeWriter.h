// One Timeoff row, a time-off code, written as the time-off code editor fills it: the caller
// fills the columns of a new or found code and saves. A new code is stamped as accrued and
// reset at the moment it is made, and is never one the system requires.
#pragma once

#include "data/VSQLDatum.h"
#include "data/VSQLRowSet.h"

#include <string_view>

class ISQLDatabase;

class VBLTimeOffCodeWriter {
public:
    explicit VBLTimeOffCodeWriter(ISQLDatabase* database);

    // A new code.
    void StartNew();
    // The stored code with the Id: false unless there is exactly one.
    bool Find(const VSQLDatum& id);
    // The held code's column for the caller to fill (StartNew or a successful Find first): its
    // name, code, description, disabled flag, display, and the frequency, date and hours of its
    // accrual and of its reset; VTsHardException 555 for any other (the Id and the stamps are
    // the writer's).
    VSQLDatum& Column(std::u16string_view name);

    // Inserts a new code or writes the found one back; the database's refusal (a name that is
    // already taken) goes on up as it is.
    void Save();

private:
    VSQLRowSet m_rows;
    bool m_new = false;
};
