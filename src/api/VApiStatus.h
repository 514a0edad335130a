// The status of an XML API request or command: a code, the named values its message names
// ("$tagname", "$attributename", "$errornumber", "$errormessage"), the message and the
// severity. 0 is success; 2000 to 2026 are the failures.
#pragma once

#include "base/StringT.h"
#include "base/VStringPairSet.h"

namespace Vantrel::Zvn::Api {

// The codes of the API's failures.
enum : int {
    API_SUCCESS = 0,
    API_UNEXPECTED = 2000,
    API_GENERAL_FAILURE = 2001,
    API_XML_VERSION = 2002,
    API_ZQAPI_VERSION = 2003,
    API_MALFORMED_XML = 2004,
    API_TAG_MISSING = 2005,
    API_BAD_ATTRIBUTE = 2006,
    API_NOT_LOGGED_IN = 2007,
    API_NO_PRIVILEGE = 2009,
    API_CANCELLED = 2010,
    API_SUBCOMMAND_FAILED = 2011,
    API_AUTHENTICATION = 2012,
    API_ACCOUNT_DISABLED = 2013,
    API_NOT_FOUND = 2014,
    API_BAD_REFERENCE = 2015,
    API_BAD_VALUE = 2016,
    API_EXISTS = 2017,
    API_UNRECOGNIZED = 2018,
    API_APPLICATION_UNKNOWN = 2019,
    API_APPLICATION_UNAUTHORIZED = 2020,
    API_APPLICATION_UNAUTHENTICATED = 2021,
    API_OTHER_APPLICATION = 2022,
    API_EXCLUSIVE_TAGS = 2023,
    API_ENCODING = 2024,
    API_DEPENDENT_EXISTS = 2025,
    API_START_AFTER_END = 2026,
};

class VApiStatus {
public:
    explicit VApiStatus(int code = API_SUCCESS) : m_code(code) {}
    VApiStatus(const VApiStatus& other);
    VApiStatus& operator=(const VApiStatus& other);

    int GetCode() const { return m_code; }
    // A value under the name, unless the name has one already (the first one stays).
    bool Insert(const Vantrel::String& name, const Vantrel::String& value);
    VStringPairSet& GetParameters() { return m_parameters; }
    const VStringPairSet& GetParameters() const { return m_parameters; }
    // The code's message with each "$" and parameter name replaced by its value (in the order
    // of the names, without regard to case); a placeholder without a value stays as written.
    // Empty for a code the API does not know.
    Vantrel::String GetMessage() const;
    // "Error" below 0 and from 2000, "Warning" from 1000, else "Info".
    Vantrel::String GetSeverity() const;
    // The other takes this code and copies of these parameters.
    void CopyTo(VApiStatus& other) const;

    // The message of the code as the table holds it, null when it has none.
    static const char16_t* GetMessageText(int code);

private:
    int m_code;
    VStringPairSet m_parameters;
};

} // namespace Vantrel::Zvn::Api
