#include "data/VSQLException.h"

#include "base/StringT.h"

VSQLParseFailure::VSQLParseFailure(const char16_t* text)
    : VException(SQL_ERROR_PARSE,
                 Vantrel::FormatString(
                     u"VSQLDatum::Assign: cannot parse string [%s], multiple formats tried",
                     text ? text : u"")
                     .GetText()),
      VSQLSoftException(SQL_ERROR_PARSE, nullptr), m_text(text ? text : u"") {}

VSQLTextTooLongException::VSQLTextTooLongException(const char16_t* table, const char16_t* field,
                                                   int size)
    : VException(SQL_ERROR_TEXT_TOO_LONG,
                 Vantrel::FormatString(u"VSQLDatabase::Write: %s.%s holds at most %d characters",
                                       table, field, size)
                     .GetText()),
      VSQLSoftException(SQL_ERROR_TEXT_TOO_LONG, nullptr), m_table(table), m_field(field),
      m_size(size) {}
