#include "app/VEmailReplyTable.h"

#include "app/VEmailWorkerThread.h"

using Vantrel::String;

namespace {

constexpr const char16_t* subjectPrefix = u"ZVN-";
constexpr unsigned int subjectPrefixLength = 4;

const EmailReplyHandler emailReplies[] = {
    {u"OTS", &VEmailWorkerThread::HandleOfflineTimesheet},
    {u"OEX", &VEmailWorkerThread::HandleOfflineExpense},
    {nullptr, nullptr},
};

} // namespace

const EmailReplyHandler* GetEmailReplyTable() {
    return emailReplies;
}

const EmailReplyHandler* FindEmailReplyHandler(const EmailReplyHandler* table, const String& code) {
    for (const EmailReplyHandler* entry = table; entry->code != nullptr; ++entry)
        if (code.CompareIgnoringCase(String(entry->code)) == 0)
            return entry;
    return nullptr;
}

bool GetEmailReplyCode(const String& subject, String& code) {
    const String trimmed = subject.Trim();
    unsigned int colon = 0;
    if (!trimmed.Find(u':', colon))
        return false;
    const unsigned int start = !trimmed.IsEmpty() && trimmed[0] == u'\'' ? 1 : 0;
    const String head = trimmed.Mid(start, colon - start).Trim();
    if (head.GetLength() < subjectPrefixLength ||
        head.Left(subjectPrefixLength).CompareIgnoringCase(String(subjectPrefix)) != 0)
        return false;
    code = head.MidToEnd(subjectPrefixLength);
    return true;
}
