// The statuses of the XML API: messages with their named values, severities, the exception's
// copies and the business failures that become statuses of their own.
#include "api/VApiStatus.h"
#include "api/ZQAPIException.h"
#include "business/base/VBLObjectException.h"

#include <gtest/gtest.h>

#include <string>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

std::string U8(const String& text) {
    return Vantrel::WideToUtf8(text).GetText();
}

// The result of Insert is dropped, so a name listed twice would quietly keep its first value.
VApiStatus With(int code,
                std::initializer_list<std::pair<const char16_t*, const char16_t*>> values) {
    VApiStatus status(code);
    for (const auto& [name, value] : values)
        status.Insert(String(name), String(value));
    return status;
}

} // namespace

TEST(ApiStatus, MessagesTakeTheirValues) {
    struct Case {
        VApiStatus status;
        const char* message;
        const char* severity;
    };
    // The severity follows from the code alone, even where there is no message: 999 is Info, 1500
    // is Warning, the codes from 2000 are Error, and so is the negative one.
    const Case cases[] = {
        {VApiStatus(0), "Success", "Info"},
        {With(2006, {{u"tagname", u"Request"}, {u"attributename", u"actionOnError"}}),
         "Invalid or missing attribute: Request.actionOnError", "Error"},
        // A placeholder without a value stays as it is written.
        {With(2000, {{u"errornumber", u"7"}}), "An unexpected error occured: 7: $errormessage",
         "Error"},
        {With(2000, {{u"errornumber", u"600"}, {u"errormessage", u"Record does not exist."}}),
         "An unexpected error occured: 600: Record does not exist.", "Error"},
        {VApiStatus(2010),
         "The command was cancelled because of errors in another command in the transaction",
         "Error"},
        {VApiStatus(1500), "", "Warning"},
        {VApiStatus(999), "", "Info"},
        {VApiStatus(-1), "", "Error"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.GetCode());
        EXPECT_EQ(U8(c.status.GetMessage()), c.message);
        EXPECT_EQ(U8(c.status.GetSeverity()), c.severity);
    }
}

TEST(ApiStatus, TheFirstValueOfANameStays) {
    VApiStatus status(2005);
    EXPECT_TRUE(status.Insert(String(u"tagname"), String(u"First")));
    // The name differs only in case and so counts as the same one: the call answers false and the
    // message keeps "First".
    EXPECT_FALSE(status.Insert(String(u"TagName"), String(u"Second")));
    EXPECT_EQ(U8(status.GetMessage()), "Required tag missing: First");

    VApiStatus copy(2000);
    // The target starts with code 2000 to show that its code is replaced along with its values.
    status.CopyTo(copy);
    EXPECT_EQ(copy.GetCode(), 2005);
    EXPECT_EQ(U8(copy.GetMessage()), "Required tag missing: First");
}

TEST(ApiStatus, ExceptionsCarryTheirValuesAndFragment) {
    ZQAPIException failure(2014);
    failure.With(u"tagname", String(u"UserRef"));
    // The element is never ended explicitly, yet the fragment's text comes out closed.
    failure.GetFragment().StartElement(u"Detail", u"x");
    // Throwing an exception object copies it, so the copy must bring the values and the fragment
    // along. It is const because a handler catches by const reference and reads both through it.
    const ZQAPIException copy(failure);
    EXPECT_EQ(U8(copy.GetStatus().GetMessage()), "Referenced object not found: UserRef");
    EXPECT_EQ(U8(copy.GetFragment().GetXmlText()), "<Detail>x</Detail>");
}

TEST(ApiStatus, BusinessFailuresWithAStatusOfTheirOwn) {
    struct Case {
        uint16_t business;
        int api;
        const char* message;
    };
    // Different business codes may share one status, as 601 and 651 do. Code 648 also supplies the
    // tag name for its message, since the business failure has no tag of its own.
    const Case cases[] = {
        {208, 2025, "Unable to delete object - a dependent object exists"},
        {601, 2017, "The object you attempted to create already exists"},
        {651, 2017, "The object you attempted to create already exists"},
        {604, 2026, "Start date after end date"},
        {648, 2016, "Invalid value in tag: ClientBillingAllocationMethod"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.business);
        try {
            // The text is the same for each row, so the status can only be chosen by the code.
            TranslateObjectException(VBLObjectSoftException(c.business, u"X::Y - Z."));
            // Without this line a call that returns normally would skip the checks in the handler
            // and the row would pass.
            ADD_FAILURE() << "nothing thrown";
        } catch (const ZQAPIException& e) {
            EXPECT_EQ(e.GetCode(), c.api);
            EXPECT_EQ(U8(e.GetStatus().GetMessage()), c.message);
        }
    }
    // Any other passes: the caller reports it as it is.
    EXPECT_NO_THROW(TranslateObjectException(VBLObjectSoftException(600, u"X::Y - Z.")));
}
