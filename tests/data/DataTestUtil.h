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
