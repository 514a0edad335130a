#include "api/VApiStatus.h"

#include "business/base/VBLStringPairs.h"

#include <algorithm>
#include <iterator>

using Vantrel::String;

namespace Vantrel::Zvn::Api {

namespace {

struct MessageRow {
    int code;
    const char16_t* text;
};

// In code order, for the binary search.
constexpr MessageRow messages[] = {
    {0, u"Success"},
    {2000, u"An unexpected error occured: $errornumber: $errormessage"},
    {2001, u"General failure: $errormessage"},
    {2002, u"Unsupported XML version"},
    {2003, u"Unsupported ZQAPI version"},
    {2004, u"Malformed XML"},
    {2005, u"Required tag missing: $tagname"},
    {2006, u"Invalid or missing attribute: $tagname.$attributename"},
    {2007, u"Access Denied - You are not logged in"},
    {2009, u"Access Denied - Insufficient privileges"},
    {2010, u"The command was cancelled because of errors in another command in the transaction"},
    {2011, u"The command was cancelled because of errors in a subcommand"},
    {2012, u"Authentication failure"},
    {2013, u"Your user account is disabled"},
    {2014, u"Referenced object not found: $tagname"},
    {2015, u"Invalid reference: $tagname"},
    {2016, u"Invalid value in tag: $tagname"},
    {2017, u"The object you attempted to create already exists"},
    {2018, u"Tag not recognized: $tagname"},
    {2019, u"Your application is not recognized"},
    {2020, u"Your application is not authorized"},
    {2021, u"Your application could not be authenticated"},
    {2022, u"Access Denied - Data of another application"},
    {2023, u"Tags are mutually exclusive: $tagname"},
    {2024, u"Unsupported encoding scheme"},
    {2025, u"Unable to delete object - a dependent object exists"},
    {2026, u"Start date after end date"},
};
static_assert(std::size(messages) == 27);

} // namespace

VApiStatus::VApiStatus(const VApiStatus& other) : m_code(other.m_code) {
    CopyStringPairs(m_parameters, other.m_parameters);
}

VApiStatus& VApiStatus::operator=(const VApiStatus& other) {
    if (this != &other)
        other.CopyTo(*this);
    return *this;
}

bool VApiStatus::Insert(const String& name, const String& value) {
    return m_parameters.Insert(name, value);
}

const char16_t* VApiStatus::GetMessageText(int code) {
    const auto* row = std::lower_bound(std::begin(messages), std::end(messages), code,
                                       [](const MessageRow& r, int c) { return r.code < c; });
    return row != std::end(messages) && row->code == code ? row->text : nullptr;
}

String VApiStatus::GetMessage() const {
    const char16_t* text = GetMessageText(m_code);
    if (text == nullptr)
        return String();
    String message(text);
    auto& parameters = const_cast<VStringPairSet&>(m_parameters);
    for (VStringPair* pair = parameters.First(); pair != nullptr; pair = parameters.Next())
        if (!pair->name.IsEmpty())
            message = message.ReplaceAll(String(u"$") + pair->name, pair->value);
    return message;
}

String VApiStatus::GetSeverity() const {
    if (m_code < 0 || m_code >= 2000)
        return String(u"Error");
    return String(m_code >= 1000 ? u"Warning" : u"Info");
}

void VApiStatus::CopyTo(VApiStatus& other) const {
    other.m_code = m_code;
    other.m_parameters.DeleteAll();
    CopyStringPairs(other.m_parameters, m_parameters);
}

} // namespace Vantrel::Zvn::Api
