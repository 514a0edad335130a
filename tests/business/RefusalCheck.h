// Checks that a business call is refused with a given code and message.
#pragma once

#include "business/base/VBLObjectException.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The call raises a VBLObjectSoftException with the code and the message.
inline void ExpectRefused(const std::function<void()>& call, int code,
                          const std::u16string& message) {
    try {
        call();
        ADD_FAILURE() << "not refused: " << std::string(message.begin(), message.end());
    } catch (const VBLObjectSoftException& e) {
        EXPECT_EQ(code, e.GetCode());
        EXPECT_EQ(message, std::u16string(e.GetMessage().GetView()));
    }
}
