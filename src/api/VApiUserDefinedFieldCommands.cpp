// The XML API's commands on the definitions of user-defined fields: the query over every slot
// of every record kind, and the change of one definition. The API names a record kind by a
// class name of its own and a slot by its number from 1; the definitions are system
// preferences kept by the business layer.
#include "api/ApiElementReaders.h"
#include "api/ApiQueryOptions.h"
#include "api/ApiText.h"
#include "api/VApiHandler.h"
#include "api/VSearchFieldMap.h"
#include "api/ZQAPIException.h"
#include "base/Exception.h"
#include "business/configuration/VBLUserDefinedField.h"
#include "data/VSQLRowSet.h"
#include "data/VXmlOutput.h"

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// Pairs the name the API uses for a record kind with the business layer's code for it. The
// pointers refer to string literals, so the entries own nothing.
struct FieldClass {
    const char16_t* apiName;
    int entity;
};

// Searched in both directions, by name for requests and by code for answers. Each name and each
// code must therefore stay unique, because the first match wins. The names need not resemble the
// codes: "Timesheet" stands for UDF_REPORT_PERIOD and "TimesheetRow" for UDF_TASK_TIMESHEET.
const FieldClass fieldClasses[] = {
    {u"User", UDF_USER},
    {u"Department", UDF_DEPARTMENT},
    {u"Client", UDF_CLIENT},
    {u"EmployeeType", UDF_EMPLOYEE_TYPE},
    {u"Task", UDF_TASK},
    {u"Timesheet", UDF_REPORT_PERIOD},
    {u"TimesheetRow", UDF_TASK_TIMESHEET},
    {u"TimesheetCell", UDF_TIMESHEET_ENTRY},
    {u"ExpenseEntry", UDF_EXPENSE_ENTRY},
};

struct FieldType {
    const char16_t* apiName;
    int kind;
};

// UDF_NONE is deliberately absent: it is the answer for an unknown name, and an empty slot is
// written without a type. A kind added here also needs a case in NewDefinition,
// WriteUserDefinedField and ApplyKindSettings.
const FieldType fieldTypes[] = {
    {u"Text", UDF_TEXT},
    {u"Date", UDF_DATE},
    {u"Number", UDF_NUMBER},
    {u"Dropdown", UDF_DROPDOWN},
};

using ApiText::Named;

// The record kind of an API class name, or -1.
int ReadUserDefinedFieldClass(const String& text) {
    for (const FieldClass& c : fieldClasses)
        if (Named(text, c.apiName))
            return c.entity;
    // Callers test for a negative result, so an entity code of 0 counts as a real record kind.
    return -1;
}

// The reverse lookup, for codes that come from a definition and not from the request. A code
// outside the table is thus an internal error and throws instead of returning null.
const char16_t* GetUserDefinedFieldClassName(int entity) {
    for (const FieldClass& c : fieldClasses)
        if (c.entity == entity)
            return c.apiName;
    Vantrel::ThrowNeverHere();
}

// The field kind of an API type name, 0 for any other text.
int ReadUserDefinedFieldType(const String& text) {
    for (const FieldType& t : fieldTypes)
        if (Named(text, t.apiName))
            return t.kind;
    return UDF_NONE;
}

// Throws for UDF_NONE as well, so callers must first know that the slot holds a definition.
const char16_t* GetUserDefinedFieldTypeName(int kind) {
    for (const FieldType& t : fieldTypes)
        if (t.kind == kind)
            return t.apiName;
    throw ZQAPIException(Vantrel::ERROR_NEVERHERE);
}

// Builds an empty definition of the concrete class that belongs to the kind. The static_casts in
// ApplyKindSettings and WriteUserDefinedField rely on this pairing of kind and class. The index
// counts from 0.
std::unique_ptr<VBLUserDefinedField> NewDefinition(ISQLDatabase* database, int entity,
                                                   unsigned int index, int kind) {
    switch (kind) {
    case UDF_TEXT:
        return std::make_unique<VBLUserDefinedFieldText>(database, entity, index);
    case UDF_DATE:
        return std::make_unique<VBLUserDefinedFieldDate>(database, entity, index);
    case UDF_NUMBER:
        return std::make_unique<VBLUserDefinedFieldNumber>(database, entity, index);
    case UDF_DROPDOWN:
        return std::make_unique<VBLUserDefinedFieldDropdown>(database, entity, index);
    default:
        throw ZQAPIException(Vantrel::ERROR_NEVERHERE);
    }
}

// Writes one slot as the API shows it, for both the query and the answer to a change. An
// EndElement is paired with each OpenChildren; elements started with a text get none of their own.
void WriteUserDefinedField(VBLUserDefinedField& field, VXmlOutput& output) {
    output.StartElement(u"UserDefinedField");
    output.OpenChildren();
    output.StartElement(u"Class", GetUserDefinedFieldClassName(field.GetEntityCode()));
    // Slots count from 0 inside and from 1 in the API, so slot 0 is written as 1.
    output.WriteElement(u"Index",
                        VSQLInt::VSQLIntFromValue(static_cast<int>(field.GetIndex()) + 1));
    // A slot without a name is written with its Class and Index alone. This also keeps
    // GetUserDefinedFieldTypeName from being asked about an empty slot.
    if (field.HasName()) {
        output.StartElement(u"Name", field.GetName().GetText());
        output.StartElement(u"Type", GetUserDefinedFieldTypeName(field.GetKind()));
        output.WriteElement(u"Enabled", VSQLBit::VSQLBitFromValue(field.GetEnabled()));
        output.WriteElement(u"Required", VSQLBit::VSQLBitFromValue(field.GetRequired()));
        switch (field.GetKind()) {
        case UDF_TEXT: {
            auto& text = static_cast<VBLUserDefinedFieldText&>(field);
            output.StartElement(u"TextUserDefinedField");
            output.OpenChildren();
            output.WriteElement(u"MaxLength", text.GetMaximum());
            output.StartElement(u"DefaultValue", text.GetDefaultValue().GetText());
            break;
        }
        case UDF_DATE: {
            auto& date = static_cast<VBLUserDefinedFieldDate&>(field);
            output.StartElement(u"DateUserDefinedField");
            output.OpenChildren();
            output.WriteElement(u"MinDate", date.GetMinimum());
            output.WriteElement(u"MaxDate", date.GetMaximum());
            output.WriteElement(u"DefaultValue", date.GetDefaultValue());
            break;
        }
        case UDF_NUMBER: {
            auto& number = static_cast<VBLUserDefinedFieldNumber&>(field);
            output.StartElement(u"NumberUserDefinedField");
            output.OpenChildren();
            output.WriteElement(u"MinValue", number.GetMinimum());
            output.WriteElement(u"MaxValue", number.GetMaximum());
            output.WriteElement(u"DefaultValue", number.GetDefaultValue());
            output.WriteElement(u"DecimalPoint",
                                VSQLInt::VSQLIntFromValue(number.GetDecimalPlaces()));
            break;
        }
        // Only dropdowns arrive here: the type name written above has already thrown for a kind
        // outside the table, so the unchecked cast holds.
        default: {
            auto& dropdown = static_cast<VBLUserDefinedFieldDropdown&>(field);
            output.StartElement(u"DropDownUserDefinedField");
            output.OpenChildren();
            const String chosen = dropdown.GetDefaultValue();
            for (unsigned int i = 0; i < dropdown.GetOptionCount(); ++i) {
                const String option = dropdown.GetOption(i);
                output.StartElement(u"Option", option.GetText());
                // The attribute belongs to the Option just started, so it must be set before the
                // next element begins.
                if (option == chosen)
                    output.SetAttributeInt(u"default", 1);
            }
            break;
        }
        }
        output.EndElement();
    }
    output.EndElement();
}

// The value of the named child of the kind element, when there is one; false otherwise.
bool ReadSetting(VXmlCallbackDocument& command, const char16_t* name, VSQLDatum& value,
                 bool allowNull) {
    // Starts again from the first child, so the request may give its settings in any order. When
    // the element is missing, the value keeps what it held before, and callers must use it only
    // after a true result.
    command.ResetCurrent();
    if (!command.FindNextElement(name))
        return false;
    ReadElementValue(command, value, allowNull, true);
    return true;
}

// An absent element leaves its setting as it was. The default is passed on as plain text, even
// when empty.
void ApplyTextSettings(VXmlCallbackDocument& command, VBLUserDefinedFieldText& field) {
    command.ResetCurrent();
    if (command.FindNextElement(u"DefaultValue"))
        field.SetDefaultValue(command.GetText());
    VSQLInt maximum(SQL_NULLABLE);
    if (ReadSetting(command, u"MaxLength", maximum, true))
        field.SetMaximum(maximum);
}

// The default and bounds of a date or number field, as datums of the kind's type.
template <class Datum, class Field>
void ApplyBoundSettings(VXmlCallbackDocument& command, Field& field, const char16_t* minimum,
                        const char16_t* maximum) {
    // One datum serves all three settings. A setter runs only after its own element was read, so a
    // value left from the previous setting is never applied to the next.
    Datum value(SQL_NULLABLE);
    if (ReadSetting(command, u"DefaultValue", value, true))
        field.SetDefaultValue(value);
    if (ReadSetting(command, minimum, value, true))
        field.SetMinimum(value);
    if (ReadSetting(command, maximum, value, true))
        field.SetMaximum(value);
}

void ApplyNumberSettings(VXmlCallbackDocument& command, VBLUserDefinedFieldNumber& field) {
    ApplyBoundSettings<VSQLNumeric>(command, field, u"MinValue", u"MaxValue");
    VSQLInt places(SQL_NULLABLE);
    // Null is not allowed here, unlike for the bounds, because the setting is handed on as a plain
    // integer.
    if (ReadSetting(command, u"DecimalPoint", places, false))
        field.SetDecimalPlaces(places.ValueInt());
}

// Adds the options the request names; none is ever removed.
void ApplyDropdownSettings(VXmlCallbackDocument& command, VBLUserDefinedFieldDropdown& field) {
    command.ResetCurrent();
    while (command.FindNextElement(u"Option")) {
        const String option = command.GetText();
        if (option.IsEmpty())
            ThrowTagError(API_BAD_VALUE, String(u"Option"));
        // An option that already exists is not added twice, so a request may repeat the whole list
        // or name an old option just to make it the default.
        if (!field.HasOption(option))
            field.AddOption(option);
        if (command.HasAttribute(u"default")) {
            VSQLBit chosen(SQL_NULLABLE);
            ReadAttributeValue(command, u"default", chosen, false, true);
            // The option is in the list by now, so the default names an existing one. A false
            // attribute changes nothing, and if several options are marked true the last one wins.
            if (chosen.ValueBit())
                field.SetDefaultValue(option);
        }
    }
}

void ApplyKindSettings(VXmlCallbackDocument& command, VBLUserDefinedField& field) {
    // Indexed by the field's kind, so the order must follow the values of the UDF_ codes. The
    // first entry stands for UDF_NONE, which must not reach this point; UserDefinedFieldMod has
    // settled on a real kind before the call.
    static const char16_t* const elements[] = {nullptr, u"TextUserDefinedField",
                                               u"DateUserDefinedField", u"NumberUserDefinedField",
                                               u"DropdownUserDefinedField"};
    // The element that matches the kind is required even if the request only changes the name or a
    // flag.
    RequireChildElement(command, elements[field.GetKind()]);
    // From here to LeaveElement the searches run among the children of the kind element. That
    // keeps its DefaultValue or MaxLength apart from the command's own children.
    command.EnterElement();
    switch (field.GetKind()) {
    case UDF_TEXT:
        ApplyTextSettings(command, static_cast<VBLUserDefinedFieldText&>(field));
        break;
    case UDF_DATE:
        ApplyBoundSettings<VSQLDate>(command, static_cast<VBLUserDefinedFieldDate&>(field),
                                     u"MinDate", u"MaxDate");
        break;
    case UDF_NUMBER:
        ApplyNumberSettings(command, static_cast<VBLUserDefinedFieldNumber&>(field));
        break;
    default:
        ApplyDropdownSettings(command, static_cast<VBLUserDefinedFieldDropdown&>(field));
        break;
    }
    command.LeaveElement();
}

// The view stores the record kinds' prefixes in upper case and the stored type texts: the
// direct Class and Type children of SearchParam are turned into those, so that the names the
// answers carry find their fields.
void TranslateSearchNames(VXmlCallbackDocument& search) {
    // Both ends of the walk reset the child position: here so that no child is missed, and at the
    // end so that the next reader of the search starts from the first one.
    search.ResetChild();
    while (search.FindChildElement(nullptr)) {
        const String tag = search.GetChildName();
        if (Named(tag, u"Class")) {
            const int entity = ReadUserDefinedFieldClass(search.GetChildText());
            // A name that is not in the table stays as the request gave it and is compared in that
            // form.
            if (entity >= 0)
                search.SetChildText(
                    String(VBLUserDefinedField::GetEntityName(entity)).ToUpper().GetText());
        } else if (Named(tag, u"Type")) {
            const int kind = ReadUserDefinedFieldType(search.GetChildText());
            if (kind != UDF_NONE)
                search.SetChildText(VBLUserDefinedField::GetTypeName(kind));
        }
    }
    search.ResetChild();
}

} // namespace

void VApiHandler::UserDefinedFieldQuery(VXmlCallbackDocument& command) {
    // The answer is always detailed; the attribute is still checked.
    IsDetailedInformation(command);
    command.EnterElement();
    VSearchFieldMap fields;
    // Each entry ties a column of the view to the name the request uses; only the slot number
    // differs, Idx in the view and Index in the API.
    fields.Add(u"Class", TYPE_CHAR, nullptr, u"Class");
    fields.Add(u"Idx", TYPE_INT, nullptr, u"Index");
    fields.Add(u"Name", TYPE_CHAR, nullptr, u"Name");
    fields.Add(u"Type", TYPE_CHAR, nullptr, u"Type");
    fields.Add(u"Enabled", TYPE_BIT, nullptr, u"Enabled");
    fields.Add(u"Required", TYPE_BIT, nullptr, u"Required");
    VSQLQuery condition;
    // TranslateSearchNames is handed over to rewrite the search values, since the condition has to
    // hold the view's spellings and not the API's.
    if (!ReadSearchParam(command, fields, condition, &TranslateSearchNames))
        return;
    VSQLRowSet rows(m_request.database, u"XMLAPI_UserDefinedFieldQuery");
    rows.Select(condition, nullptr);
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    for (int i = 0; i < rows.GetRowCount(); ++i) {
        const Row& row = rows.GetRow(i);
        // The row only tells which slot matched. Its prefix is turned back into an entity code and
        // its number, counted from 1, into a slot; the definition is then loaded through the
        // business layer, and the answer is written from that.
        const int entity =
            VBLUserDefinedField::GetObjectByPreferencePrefix(row.GetField(u"Class").ValueString());
        const auto field = VBLUserDefinedField::GetNewUserDefinedField(
            m_request.database, entity,
            static_cast<unsigned int>(row.GetField(u"Idx").ValueInt() - 1));
        WriteUserDefinedField(*field, *m_output);
    }
}

void VApiHandler::UserDefinedFieldMod(VXmlCallbackDocument& command) {
    HasPermission(String(u"EditUserDefinedFields"), true);
    command.EnterElement();
    const int entity = ReadUserDefinedFieldClass(ReadChildText(command, u"Class", false));
    if (entity < 0)
        ThrowTagError(API_BAD_VALUE, String(u"Class"));
    RequireChildElement(command, u"Index");
    VSQLInt index(SQL_NULLABLE);
    ReadElementValue(command, index, false, true);
    // A slot past the kind's count is no field at all.
    const int32_t number = index.ValueInt();
    // The lower bound is tested before the cast to unsigned. Without it, 0 would pass the
    // comparison with the count and become a huge slot number below. With a count of 5, the
    // numbers 1 to 5 are accepted and give slots 0 to 4.
    if (number < 1 ||
        static_cast<unsigned int>(number) > VBLUserDefinedField::GetFieldCount(entity))
        ThrowTagError(API_BAD_VALUE, String(u"Index"));
    const auto slot = static_cast<unsigned int>(number - 1);
    ISQLDatabase* database = m_request.database;
    auto field = VBLUserDefinedField::GetNewUserDefinedField(database, entity, slot);
    command.ResetCurrent();
    // An empty slot has no kind yet, so the request must name one, and the object is replaced by
    // one of the matching class. In a used slot Type may be left out, but if given it must equal
    // the stored kind: a definition never changes its kind here.
    if (field->GetKind() == UDF_NONE) {
        const int kind = ReadUserDefinedFieldType(ReadChildText(command, u"Type", false));
        if (kind == UDF_NONE)
            ThrowTagError(API_BAD_VALUE, String(u"Type"));
        field = NewDefinition(database, entity, slot, kind);
    } else if (command.FindNextElement(u"Type") &&
               ReadUserDefinedFieldType(command.GetText()) != field->GetKind()) {
        ThrowTagError(API_BAD_VALUE, String(u"Type"));
    }
    command.ResetCurrent();
    // A name may be left out but not emptied, since a definition without one would be answered as
    // an empty slot.
    if (command.FindNextElement(u"Name")) {
        const String name = command.GetText();
        if (name.IsEmpty())
            ThrowTagError(API_BAD_VALUE, String(u"Name"));
        field->SetName(name);
    }
    // Shared by both flags; each is applied only if its element was present, so an absent flag
    // keeps its stored value.
    VSQLBit flag(SQL_NULLABLE);
    if (ReadSetting(command, u"Enabled", flag, false))
        field->SetEnabled(flag.ValueBit() != 0);
    if (ReadSetting(command, u"Required", flag, false))
        field->SetRequired(flag.ValueBit() != 0);
    ApplyKindSettings(command, *field);
    // The settings so far were only applied to the object in memory. Saving comes after every
    // check of the request and before the result is written, so a refused value stops the command
    // before the save, and success is reported only once the save has returned.
    RunTranslated([&] { field->SaveSettings(); });
    WriteCommandResult(VApiStatus());
    m_output->OpenChildren();
    // Read back from what was stored.
    const auto saved = VBLUserDefinedField::GetNewUserDefinedField(database, entity, slot);
    WriteUserDefinedField(*saved, *m_output);
}
