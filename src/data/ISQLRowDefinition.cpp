/*
 * Wraps the virtual getters that fill a caller's string into forms that return it, so an
 * implementation provides just the filling form. It also holds the case-insensitive name
 * comparison.
 */
#include "data/ISQLRowDefinition.h"

using Vantrel::String;

ISQLRowDefinition::~ISQLRowDefinition() = default;

String ISQLRowDefinition::FieldName(int position) const {
    String name;
    GetFieldName(name, position);
    return name;
}

String ISQLRowDefinition::ColumnName(int position) const {
    String column;
    GetColumnName(column, position);
    return column;
}

String ISQLRowDefinition::QualifiedName(int position) const {
    String name;
    GetQualifiedName(name, position);
    return name;
}

String ISQLRowDefinition::SelectExpression(int position, bool plain) const {
    String expression;
    GetSelectExpression(expression, position, plain);
    return expression;
}

bool ISQLRowDefinition::NamesEqual(const char16_t* a, const char16_t* b) {
    if (!a)
        a = u"";
    if (!b)
        b = u"";
    for (;; ++a, ++b) {
        char16_t x = *a;
        char16_t y = *b;
        // Adding 32 turns "A" (65) into "a" (97); letters outside A-Z must match exactly.
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x + 32);
        if (y >= u'A' && y <= u'Z')
            y = static_cast<char16_t>(y + 32);
        // Tested before the end check: "Id" against "IdX" differs at the terminator, so neither
        // pointer runs past its text.
        if (x != y)
            return false;
        if (!x)
            return true;
    }
}
