// The columns a record writer lets its caller fill, and its refusal of any other: a writer
// keeps the keys and the stamps that its own rules set.
#pragma once

#include <initializer_list>
#include <string_view>

// Whether the column is one of the names (compared ignoring case, as the tables name them).
bool IsOneOfColumns(std::u16string_view column, std::initializer_list<std::u16string_view> names);

// VTsHardException 555 "Column [<column>] of table [<table>] is not written by its caller.": a
// caller asked for a column that the writer keeps.
[[noreturn]] void RefuseColumn(const char16_t* table, std::u16string_view column);
