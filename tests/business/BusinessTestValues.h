// Short forms for the values and checks the business-object tests use again and again.
#pragma once

#include "base/StringT.h"
#include "base/VException.h"
#include "business/base/VBLObjectException.h"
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
inline std::u16string Message(const VException& e) {
    return Text(e.GetMessage());
}
inline VSQLDate D(int year, int month, int day) {
    return VSQLDate(year, month, day);
}
inline VSQLDate NullDate() {
    return VSQLDate(SQL_NULLABLE);
}
inline VSQLNumeric N(double value) {
    return VSQLNumeric::VSQLNumericFromValue(value);
}
inline VSQLMoney M(double amount) {
    return VSQLMoney::VSQLMoneyFromValue(amount);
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

// Runs the statement and checks that it is refused with the business code and message.
#define EXPECT_REFUSED(statement, code, message)                                                   \
    do {                                                                                           \
        SCOPED_TRACE(#statement);                                                                  \
        ExpectFailure<VBLObjectSoftException>([&] { statement; }, code, message);                  \
    } while (0)
