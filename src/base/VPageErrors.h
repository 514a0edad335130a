// Error results: what a lower layer tells a page about a failed action, as a code of the
// error-code registry (its language key), the field in error, the values put into the text
// and sub-messages. The page worker turns one into the page's error variables
// (VUserStatus::WriteErrorResult).
#pragma once

#include "base/StringT.h"
#include "base/VStringArray.h"

namespace Vantrel {

class IErrorResult {
public:
    virtual ~IErrorResult();
    virtual int IsError() const = 0;
    // The field in error; empty when the error is not about one field.
    virtual String GetField() const = 0;
    // The language key of the error's text.
    virtual String GetLanguageKey() const = 0;
    // The values put into the text.
    virtual const VStringArray& GetArguments() const = 0;
    virtual const VStringArray& GetSubMessages() const = 0;
};

// An error of a registry code; a code the registry lacks reads "Error.Unspecified".
class SimpleError : public IErrorResult {
public:
    explicit SimpleError(int code) : m_code(code) {}
    int IsError() const override { return 1; }
    String GetField() const override { return String(); }
    String GetLanguageKey() const override;
    const VStringArray& GetArguments() const override { return m_arguments; }
    // One shared empty list.
    const VStringArray& GetSubMessages() const override;
    void AddArgument(const String& value) { m_arguments.AddStringCopy(value); }
    int GetCode() const { return m_code; }

private:
    int m_code;
    VStringArray m_arguments;
};

// The same about one field.
class SimpleFieldError : public SimpleError {
public:
    SimpleFieldError(int code, const String& field) : SimpleError(code), m_field(field) {}
    String GetField() const override { return m_field; }

private:
    String m_field;
};

// The result that reports no error.
class NoError : public IErrorResult {
public:
    int IsError() const override { return 0; }
    String GetField() const override { return String(); }
    String GetLanguageKey() const override { return String(); }
    const VStringArray& GetArguments() const override;
    const VStringArray& GetSubMessages() const override;
};

} // namespace Vantrel
