#include "data/catalogue/TableCatalogue.h"

#include "base/StringT.h"
#include "data/VSQLException.h"

const VSQLCatalogEntry& GetCatalogEntry(const VSQLCatalogRoot& catalogue, int index) {
    if (index < 0 || index >= catalogue.count)
        throw Vantrel::Exception(Vantrel::ERROR_OUTOFRANGE);
    return catalogue.entries[index];
}

int FindCatalogEntryIfAny(const VSQLCatalogRoot& catalogue, const char16_t* name) {
    if (name == nullptr || *name == 0)
        return -1;
    const Vantrel::String wanted(name); // compares without regard to case
    for (int i = 0; i < catalogue.count; ++i) {
        const VSQLCatalogEntry& entry = catalogue.entries[i];
        if (!entry.IsReserved() && wanted.EqualsText(entry.name))
            return i;
    }
    return -1;
}

const VSQLCatalogEntry& FindCatalogEntry(const VSQLCatalogRoot& catalogue, const char16_t* name) {
    const int index = FindCatalogEntryIfAny(catalogue, name);
    if (index < 0)
        throw VSQLHardException(
            SQL_ERROR_TABLE_UNKNOWN,
            Vantrel::FormatString(u"Table [%s] is not described.", name ? name : u"").GetText());
    return catalogue.entries[index];
}
