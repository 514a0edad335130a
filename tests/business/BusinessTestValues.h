// Short forms for the values and checks the business-object tests use again and again.
#pragma once

#include "base/StringT.h"
#include "base/VException.h"
#include "data/VSQLDatum.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

inline std::u16string Text(const Vantrel::String& text) {
    return std::u16string(text.GetView());
}
// For failure messages.
inline std::string Narrow(const Vantrel::String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}
inline VSQLReference Ref(uint32_t id) {
    return VSQLReference::VSQLReferenceFromValue(id);
}
inline VSQLReference NullRef() {
    return VSQLReference(SQL_NULLABLE);
}
inline std::u16string Decimal(long long n) {
    return Text(Vantrel::String(n, 10));
}

// Runs the work and checks that it throws the exception type with the code and message.
template <class Exception, class Work>
void ExpectFailure(Work&& work, int code, const char16_t* message) {
    try {
        work();
        ADD_FAILURE() << "expected failure " << code;
    } catch (const Exception& e) {
        EXPECT_EQ(code, e.GetCode());
        EXPECT_EQ(std::u16string(message), Text(e.GetMessage()));
    }
}
