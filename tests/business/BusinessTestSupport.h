// Small helpers of the business tests: texts for comparisons, typed values, and the check of
// a business refusal with its code and message.
#pragma once

#include "business/VBLObjectException.h"
#include "data/VSQLDatum.h"

#include <gtest/gtest.h>

#include <string>

inline std::u16string Text(const Vantrel::String& text) {
    return std::u16string(text.GetView());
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

// Runs the statement and expects a business refusal with the code and message.
#define EXPECT_REFUSED(statement, code, message)                                                   \
    do {                                                                                           \
        try {                                                                                      \
            statement;                                                                             \
            ADD_FAILURE() << "no refusal from " #statement;                                        \
        } catch (const VBLObjectSoftException& e) {                                                \
            EXPECT_EQ(code, e.GetCode());                                                          \
            EXPECT_EQ(std::u16string(message), Message(e));                                        \
        }                                                                                          \
    } while (0)
