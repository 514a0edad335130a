// Helpers shared by the data tests.
#pragma once

#include "data/VSQLDatum.h"
#include "data/VSQLException.h"

#include <gtest/gtest.h>

#include <string>

// Runs fn and checks that it throws E with the code and, when given, the message.
template <typename E, typename Fn>
::testing::AssertionResult ThrowsCode(Fn&& fn, uint16_t code, const char16_t* message = nullptr) {
    try {
        fn();
    } catch (const E& e) {
        if (e.GetCode() != code)
            return ::testing::AssertionFailure() << "code " << e.GetCode() << ", wanted " << code;
        if (message != nullptr && !(e.GetMessage() == message)) {
            std::u16string got(e.GetMessage().GetText());
            return ::testing::AssertionFailure()
                   << "message [" << std::string(got.begin(), got.end()) << "]";
        }
        return ::testing::AssertionSuccess();
    } catch (const Vantrel::Exception& e) {
        return ::testing::AssertionFailure() << "another exception, code " << e.GetCode();
    }
    return ::testing::AssertionFailure() << "nothing thrown";
}

// The type name as narrow text for failure messages.
inline std::string TypeName(int type) {
    std::u16string name(VSQLDatum::GetTypeName(type));
    return std::string(name.begin(), name.end());
}

// A rigid, non-null datum of the type holding a typical value (dates away from the bounds).
inline VSQLDatum Sample(int type, int flags = 0) {
    VSQLDatum d = VSQLDatum::VSQLDatumOfType(type | SQL_RIGID | flags);
    switch (type) {
    case TYPE_SEQUENCE:
    case TYPE_REFERENCE:
    case TYPE_ENUM:
        d.SetValue(7u);
        break;
    case TYPE_INT:
        d.SetValue(-5);
        break;
    case TYPE_ELAPSEDTIME:
        d.SetValue(3725u);
        break;
    case TYPE_REAL:
        d.SetReal(2.5);
        break;
    case TYPE_NUMERIC:
    case TYPE_MONEY:
        d.SetValue(sql_numeric(12.75));
        break;
    case TYPE_CHAR:
    case TYPE_VARCHAR:
    case TYPE_TEXT:
        d.SetValue(u"abc");
        break;
    case TYPE_DATE:
    case TYPE_DATE_MIN:
    case TYPE_DATE_MAX:
        d.SetDate(2004, 3, 5);
        break;
    case TYPE_TIME:
        d.SetValue(sql_time(13, 5, 9));
        break;
    case TYPE_DATETIME:
        d.SetDateTime(2004, 3, 5, 13, 5, 9);
        break;
    case TYPE_BIT:
        d.SetBit(1);
        break;
    }
    return d;
}
