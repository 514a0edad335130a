/*
 * Connects user-defined fields, kept in numbered slots per entity, with the API's searches and
 * answers. EnabledFieldSlots picks the slots in use, OfferFieldSearch makes them searchable, and
 * the two writers put values out. Slots count from 0 in the code, while column names and the
 * "index" attribute count from 1.
 */
#include "api/ApiUserDefinedFields.h"

#include "api/ApiValueWriters.h"
#include "api/VSearchFieldMap.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "data/Row.h"
#include "data/VXmlOutput.h"

std::vector<unsigned int> EnabledFieldSlots(ISQLDatabase* database, int entity,
                                            unsigned int count) {
    std::vector<unsigned int> slots;
    for (unsigned int slot = 0; slot < count; ++slot)
        if (VBLUserDefinedField::GetNewUserDefinedField(database, entity, slot)->GetEnabled())
            slots.push_back(slot);
    return slots;
}

void OfferFieldSearch(VSearchFieldMap& fields, const std::vector<unsigned int>& slots) {
    for (unsigned int slot : slots) {
        // Slot 0 becomes column "Udf1" with index 1.
        const int index = static_cast<int>(slot) + 1;
        const Vantrel::String column = Vantrel::String(u"Udf") + Vantrel::String(index, 10);
        fields.Add(column.GetText(), TYPE_TEXT, nullptr, u"UserDefinedField", index);
    }
}

void WriteFieldValue(VXmlOutput& output, unsigned int slot, const VBLUserDefinedFieldValue& value) {
    // A null value still gives an element, with empty text, so the reader sees that the field
    // exists.
    output.StartElement(u"UserDefinedField",
                        value.IsNull() ? u"" : FormatUserDefinedFieldValue(value).GetText());
    output.SetAttributeInt(u"index", static_cast<int>(slot) + 1);
}

void WriteStoredFieldValue(VXmlOutput& output, ISQLDatabase* database, int entity,
                           unsigned int slot, const Row& row, const char16_t* prefix) {
    const Vantrel::String column =
        Vantrel::String(prefix) + Vantrel::String(static_cast<int>(slot) + 1, 10);
    const VSQLDatum& stored = row.GetField(column.GetText());
    // The field's definition builds the typed value from the stored text, which fixes how it is
    // formatted; a null column goes in as empty text.
    const auto value =
        VBLUserDefinedField::GetNewUserDefinedField(database, entity, slot)
            ->CreateValue(stored.IsNull() ? Vantrel::String() : stored.ValueString());
    WriteFieldValue(output, slot, *value);
}
