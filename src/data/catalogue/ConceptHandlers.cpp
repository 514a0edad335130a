#include "data/catalogue/ConceptHandlers.h"

#include "base/Exception.h"
#include "base/StringT.h"
#include "data/VSQLException.h"

namespace ConceptHandlers {

void ThrowNotBuilt(const char16_t* name, const char16_t* operation) {
    throw VSQLHardException(
        Vantrel::ERROR_NOTIMPLEMENTED,
        Vantrel::FormatString(u"ConceptHandlers: the %s handler of concept '%s' is not built yet",
                              operation, name)
            .GetText());
}

void InsertNothing(ISQLDatabase&, VSQLRowSet&, bool) {}
void UpdateNothing(ISQLDatabase&, VSQLRowSet&) {}
void DeleteNothing(ISQLDatabase&, VSQLRowSet&) {}

void InsertRefused(ISQLDatabase&, VSQLRowSet&, bool) {
    Vantrel::ThrowNotImplemented();
}
void UpdateRefused(ISQLDatabase&, VSQLRowSet&) {
    Vantrel::ThrowNotImplemented();
}
void DeleteRefused(ISQLDatabase&, VSQLRowSet&) {
    Vantrel::ThrowNotImplemented();
}

} // namespace ConceptHandlers
