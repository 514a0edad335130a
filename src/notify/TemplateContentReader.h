// The stored subject and body of a notification template in a language (rows of
// EmailNotifyTmpltContent).
#pragma once

#include "base/StringT.h"

class ISQLDatabase;
class VSQLDatum;

class TemplateContentReader {
public:
    // The database (not owned) outlives the reader.
    explicit TemplateContentReader(ISQLDatabase* database) : m_database(database) {}

    // Subject and body of the template in the language; a template written in no text of that
    // language speaks the company's default language, so that nobody gets an empty message.
    // Without either, both stay as they were passed in.
    void GetContent(int templateId, int languageId, Vantrel::String& subject,
                    Vantrel::String& body);

private:
    // True when the template has a text in the language; subject and body then hold it.
    bool Read(int templateId, const VSQLDatum& languageId, Vantrel::String& subject,
              Vantrel::String& body);

    ISQLDatabase* m_database;
};
