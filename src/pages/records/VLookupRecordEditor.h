// The one-row record editor of the simple lookup tables (payment methods, activities, dashboard
// groups): each posted field names the column it fills, and the editor adds, edits or deletes
// one row of its own table, never a posted one.
#pragma once

#include "base/StringT.h"

#include <span>

class IAdminModuleHost;

namespace VRecordEditing {

// A lookup table edited one row at a time: posted field -> column.
struct Column {
    const char16_t* field;
    const char16_t* column;
};
struct RecordEditor {
    const char16_t* literal; // the module's name in its messages
    const char16_t* table;
    const char16_t* idField;
    const char16_t* nameField; // the required name field as posted, with its marker
    std::span<const Column> columns;
};
// delete, add or edit of one row: the shared delete, the echo, the required fields, the row
// written from the posted texts, "Record already exists." on the name field when the write
// or a posted text is refused. An edit whose posted Id is missing or names no single row is
// refused (VTsRequestException 555).
Vantrel::String RunRecordEditor(IAdminModuleHost& host, const RecordEditor& editor);

} // namespace VRecordEditing
