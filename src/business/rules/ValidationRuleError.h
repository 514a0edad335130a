// The error a timesheet validation returns: one message per failed condition of the owner's
// validation rules. It is an error exactly when it holds a message; the page shows its text
// (error code 23) with the messages under it.
#pragma once

#include "base/VPageErrors.h"

class ValidationRuleError : public Vantrel::IErrorResult {
public:
    // The argument list holds the text.
    explicit ValidationRuleError(const Vantrel::String& text);
    ~ValidationRuleError() override;

    void AddMessage(const Vantrel::String& message) { m_messages.AddStringCopy(message); }

    int IsError() const override { return m_messages.GetCount() != 0; }
    Vantrel::String GetField() const override { return Vantrel::String(); }
    // The key of error code 23.
    Vantrel::String GetLanguageKey() const override;
    const VStringArray& GetArguments() const override { return m_arguments; }
    const VStringArray& GetSubMessages() const override { return m_messages; }

private:
    VStringArray m_arguments;
    VStringArray m_messages;
};
