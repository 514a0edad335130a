#include "app/VEmailReplyTable.h"

#include "base/Printf.h"
#include "base/VTsException.h"

VEmailReplyCall::~VEmailReplyCall() = default;

namespace {

constexpr const char16_t* subjectPrefix = u"ZVN-";
constexpr unsigned int codeLength = 3;

// A reply this server does not take yet: an error that names its code.
void ReplyNotAvailable(VEmailReplyCall& call) {
    throw VTsSoftException(
        0, Vantrel::FormatString(u"reply '%s' is not available", call.GetReplyCode()).GetText());
}

const EmailReply emailReplies[] = {
    {u"OTS", 0, &ReplyNotAvailable, 0}, // offline timesheet
    {u"OEX", 0, &ReplyNotAvailable, 0}, // offline expense sheet
    {nullptr, 0, nullptr, 0},
};

} // namespace

const EmailReply* GetEmailReplyTable() {
    return emailReplies;
}

EmailReplyHandler FindEmailReplyHandler(const Vantrel::String& code) {
    for (const EmailReply* row = emailReplies; row->code != nullptr; ++row)
        if (code == row->code)
            return row->handler;
    return nullptr;
}

Vantrel::String GetEmailReplyCode(const Vantrel::String& subject) {
    unsigned int at = 0;
    if (!subject.Find(subjectPrefix, at))
        return Vantrel::String();
    return subject.Mid(at + 4, codeLength);
}
