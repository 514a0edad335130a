// What the computed list, user, file and server concepts share: the inputs they take from the
// equality terms of a condition, and the expansion of a stored prefilter text.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"
#include "data/VSQLQuery.h"

class ISQLDatabase;
class VSQLRowSet;

namespace ConceptHandlers {

// The equality terms of a condition, by field name (case ignored; of two terms of one name the
// later wins). No condition gives no terms; an ill-formed one the error of GetEqualityPairs.
class ConceptInputs {
public:
    ConceptInputs(const VSQLRowSet& rows, const VSQLQuery* condition);
    // The term's value, or null when there is no such term.
    const VSQLDatum* Find(const char16_t* name) const;
    // A copy of the term's value; an untyped null when absent.
    VSQLDatum Value(const char16_t* name) const;
    // The term's value as text; empty when absent or null.
    Vantrel::String Text(const char16_t* name) const;

private:
    VSQLNameList m_names;
    VSQLDatumList m_values;
};

// The text with every "{name}" replaced by the variable's value for the user: mydepartmentid
// and mydepartment (the user's one unit that allows assignment, or nothing; VTsHardException
// 555 for a user with more than one unit), myprojectid (a sub-select of the user's projects)
// and, for any other name, "unknown variable (name)". A "{" without a "}" after it ends the
// expansion; the rest is kept as it is.
Vantrel::String ExpandPreFilterText(ISQLDatabase& database, const Vantrel::String& text,
                                    const VSQLDatum& userId);

} // namespace ConceptHandlers
