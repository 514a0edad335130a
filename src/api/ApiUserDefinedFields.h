// The user-defined fields of the records the XML API reads and writes (users, employee types,
// departments, clients, tasks): which are enabled, how a search offers them, how an answer
// writes them and how a "UserDefinedField" element sets one.
#pragma once

#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ZQAPIException.h"
#include "business/configuration/VBLUserDefinedFieldValue.h"
#include "data/VXmlCallbackDocument.h"

#include <cstdint>
#include <vector>

class ISQLDatabase;
class Row;
class VSearchFieldMap;
class VXmlOutput;

// The slots (from 0) of the record kind whose definition is enabled, ascending.
std::vector<unsigned int> EnabledFieldSlots(ISQLDatabase* database, int entity, unsigned int count);
// Offers each enabled slot n - 1 as "UserDefinedField" with index n on the column "Udf<n>".
void OfferFieldSearch(VSearchFieldMap& fields, const std::vector<unsigned int>& slots);
// "UserDefinedField" with the attribute "index" (the slot + 1) and the value's API text (empty
// for no value).
void WriteFieldValue(VXmlOutput& output, unsigned int slot, const VBLUserDefinedFieldValue& value);
// The same for the field's stored text in the row's column of the prefix and n (the slot + 1).
void WriteStoredFieldValue(VXmlOutput& output, ISQLDatabase* database, int entity,
                           unsigned int slot, const Row& row, const char16_t* prefix = u"Udf");

// Sets the record's field named by the "UserDefinedField" element at the cursor: its "index"
// must be 1 to count (else 2006), its text must fit the field's kind (else 2016); the record
// checks the value against the field's definition.
template <class Record>
void ApplyFieldValue(VXmlCallbackDocument& command, Record& record, unsigned int count) {
    using namespace Vantrel::Zvn::Api;
    VSQLInt index(SQL_NULLABLE);
    ReadAttributeValue(command, u"index", index, false, true);
    const int64_t slot = index.Value();
    if (slot < 1 || slot > static_cast<int64_t>(count))
        ThrowAttributeError(Vantrel::String(u"UserDefinedField"), Vantrel::String(u"index"));
    auto value = record.GetUserDefinedFieldValue(static_cast<unsigned int>(slot - 1)).Clone();
    if (!ReadUserDefinedFieldValue(command, *value))
        ThrowTagError(API_BAD_VALUE, Vantrel::String(u"UserDefinedField"));
    record.SetUserDefinedFieldValue(static_cast<unsigned int>(slot - 1), *value);
}
