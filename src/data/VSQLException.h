// Exceptions of the data access layer.
//
// VSQLHardException: a programming, schema or database fault; logged and answered with a
// server error. VSQLSoftException: a condition the user caused or can correct; its message is
// shown to the user. Both share the one VException base, so either can be caught as its own
// class, as VSQLException, as VHardException / VSoftException, as VException or as
// Vantrel::Exception, and always reports the same code and message.
//
// Codes: soft 200-209, hard 251-273, and hard 2 for malformed WHERE-clause text. Messages
// begin with the class and operation that raised them ("VSQLDatum::Value: is null").
//
// VSQLParseException marks a parse attempt that did not fit its format. It carries nothing and
// is caught by the parse retries; callers of the parse entry points see code 202 instead.
#pragma once

#include "base/VException.h"

VANTREL_EXCEPTION_FAMILY(VSQL);

class VSQLParseException {};

// Codes of the family.
enum : uint16_t {
    SQL_ERROR_WHERE_SYNTAX = 2,        // hard: malformed WHERE-clause text
    SQL_ERROR_UPDATE_NO_ROW = 200,     // soft: an updated row does not exist
    SQL_ERROR_DELETE_MANY = 201,       // soft: a delete would remove more than one row
    SQL_ERROR_PARSE = 202,             // soft: a text fits no format of the value's type
    SQL_ERROR_CSV_TOO_MANY = 203,      // soft: a comma-separated line has too many values
    SQL_ERROR_NULL_NOT_ALLOWED = 204,  // soft: null assigned where it is not allowed
    SQL_ERROR_INSERT_FAILED = 205,     // soft: an insert did not insert the row
    SQL_ERROR_TEXT_TOO_LONG = 206,     // soft: a text longer than its column holds
    SQL_ERROR_DELETE_REFUSED = 207,    // soft: the database or a computed entry refused
    SQL_ERROR_DEPENDENT_RECORDS = 208, // soft: dependent records forbid a deletion
    SQL_ERROR_OPEN_FAILED = 209,       // soft: opening the database failed
    SQL_ERROR_BAD_TABLE = 251,         // hard: a table description is wrong
    SQL_ERROR_NULL_KEY = 252,          // hard: a key field is null when a row is addressed
    SQL_ERROR_NO_TABLE = 253,          // hard: a row set lacks the table it needs
    // The same code for what else a step lacks to run: no database, data source, proxy or
    // catalogue to work with.
    SQL_ERROR_NOT_CONNECTED = 253,
    SQL_ERROR_TABLE_UNKNOWN = 254,     // hard: a table is not described
    SQL_ERROR_FIELD_UNKNOWN = 255,     // hard: no such field, or an ambiguous one
    SQL_ERROR_PARAMETER_UNKNOWN = 256, // hard: no such parameter
    SQL_ERROR_BAD_CONDITION = 257,     // hard: an ill-formed query condition
    SQL_ERROR_OTHER_TABLE = 258,       // hard: a table of another database
    SQL_ERROR_OTHER_ROWSET = 259,      // hard: a row set of another database
    SQL_ERROR_NO_NEXT_PAGE = 262,      // hard: next page after an empty row set
    SQL_ERROR_NOT_ALLOWED = 263,       // hard: an operation not allowed for this object
    SQL_ERROR_COUNT = 264,             // hard: a count that cannot be selected
    SQL_ERROR_KEY_READBACK = 265,      // hard: reading a generated key back failed
    SQL_ERROR_WRONG_TYPE = 266,        // hard: a datum viewed as the wrong type
    SQL_ERROR_CANNOT_ASSIGN = 267,     // hard: a value that cannot be assigned
    SQL_ERROR_BAD_DIRECTIVE = 268,     // hard: a format directive the type cannot read
    SQL_ERROR_IS_NULL = 269,           // hard: a null datum read, or null where a key is needed
    SQL_ERROR_INCOMPATIBLE = 270,      // hard: datums of different or incompatible types
    SQL_ERROR_SETTINGS = 271,          // hard: the database settings are incomplete
    SQL_ERROR_CLOCK = 272,             // hard: the clock or a time conversion failed
    SQL_ERROR_FIELD_LIST = 273,        // hard: a field or type list that does not fit
};

// A text that fits no format of its value's type (code 202), with the text itself: the page
// road tells by it a value that the request posted, the client's to correct, from one that the
// server holds.
class VSQLParseFailure : public VSQLSoftException {
public:
    explicit VSQLParseFailure(const char16_t* text);
    const Vantrel::StringT<>& GetText() const { return m_text; }

private:
    Vantrel::StringT<> m_text;
};

// A text written to a char or varchar column that holds fewer characters (code points, as the
// databases count them) than the text has. Raised before any statement of the row runs; it
// names the table's field, so that a form can mark the input it came from.
class VSQLTextTooLongException : public VSQLSoftException {
public:
    VSQLTextTooLongException(const char16_t* table, const char16_t* field, int size);
    const Vantrel::StringT<>& GetTable() const { return m_table; }
    const Vantrel::StringT<>& GetField() const { return m_field; }
    int GetSize() const { return m_size; }

private:
    Vantrel::StringT<> m_table;
    Vantrel::StringT<> m_field;
    int m_size;
};
