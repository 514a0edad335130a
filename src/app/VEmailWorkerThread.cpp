#include "app/VEmailWorkerThread.h"

#include "app/IOfflineSheetReplies.h"
#include "app/VApplicationServer.h"
#include "app/VServerSystemContext.h"
#include "base/Base64.h"
#include "base/TextEncoding.h"
#include "base/VException.h"
#include "base/VTsException.h"
#include "data/ISQLDatabase.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLSortOrder.h"
#include "email/MimeHeaders.h"
#include "email/VMailStore.h"
#include "server/VServer.h"

#include <atomic>
#include <cstring>

using Vantrel::NarrowString;
using Vantrel::String;

namespace {

// How long each wait for the stop request lasts when the thread is destroyed.
constexpr unsigned int stopWait = 60000;

VServerSystemContext* ContextOf(void* entry) {
    return dynamic_cast<VServerSystemContext*>(static_cast<VDatabaseEntry*>(entry));
}

void LogException(VNamedThread& thread, const Vantrel::Exception& e) {
    if (const auto* withMessage = dynamic_cast<const VException*>(&e))
        thread.LogW(u"* Exception %u [%s]", static_cast<unsigned int>(e.GetCode()),
                    withMessage->GetMessage());
    else
        thread.LogW(u"* Exception %u [%s]", static_cast<unsigned int>(e.GetCode()),
                    String(e.GetCodeName()));
}

NarrowString WithoutCharacters(const NarrowString& text, const char* characters) {
    NarrowString kept;
    kept.SetGrowBy(text.GetLength() + 1);
    for (unsigned int i = 0; i < text.GetLength(); ++i)
        if (std::strchr(characters, text[i]) == nullptr)
            kept.AppendChar(text[i]);
    return kept;
}

template <typename Qualifies>
const VMimePart* FindPart(const VMimePart& part, Qualifies qualifies) {
    if (qualifies(part))
        return &part;
    for (unsigned int i = 0; i < part.GetChildCount(); ++i)
        if (const VMimePart* found = FindPart(part.GetPart(i), qualifies))
            return found;
    return nullptr;
}

NarrowString BodyOf(const VMimePart* part, int& encoding) {
    if (part == nullptr)
        return NarrowString();
    encoding = part->GetEncoding();
    return part->GetBody();
}

} // namespace

// --- The loop over stored incoming mail ---

VIncomingEmailThread::VIncomingEmailThread(VServer* server, int threadIndex)
    : VApplicationThread(server, threadIndex, u"eworker") {}

VIncomingEmailThread::~VIncomingEmailThread() = default;

void VIncomingEmailThread::Run() {
    while (!WaitForStop(m_interval))
        RunPass();
}

void VIncomingEmailThread::RunPass() {
    try {
        VDatabaseEntryList databases;
        GetServer()->GetDatabases(GetThreadIndex(), databases);
        for (unsigned int i = 0; i < databases.GetCount() && !GetStopFlag(); ++i) {
            VServerSystemContext* context = ContextOf(databases.GetAt(i));
            if (context && context->IsIncomingReplyDue(kReload))
                ProcessDatabase(*context);
        }
    } catch (const Vantrel::Exception& e) {
        LogException(*this, e);
    }
}

void VIncomingEmailThread::ProcessDatabase(VServerSystemContext& context) {
    ISQLDatabase& database = context.RequireProxy(GetThreadIndex());
    // Rows claimed by servers that have stopped become free again.
    context.DeleteStaleServerStatus(GetThreadIndex());

    VSQLRowSet rows(&database, u"IncomingEmail");
    const VSQLSortOrder bySending =
        VSQLSortOrder::VSQLSortOrderFromFields({VSQLSortField(u"DateSent"), VSQLSortField(u"Id")});
    rows.Select(nullptr, &bySending, 0, kRowsPerPass);
    for (int i = 0; i < rows.GetRowCount() && !GetStopFlag(); ++i) {
        Row& row = rows.GetRow(i);
        // A row another server holds, or claimed first, is that server's.
        if (ClaimRowForServer(row, context))
            ProcessRow(database, row);
    }
    if (rows.GetSelectState().GetMoreRows())
        context.TriggerIncomingReplies();
}

void VIncomingEmailThread::ProcessRow(ISQLDatabase& database, Row& row) {
    const VSQLDatum id = row.GetField(u"Id");
    m_currentMessage.Release();
    try {
        m_currentMessage = LoadMailMessage(row);
        Handle(database);
        database.DeleteWhere(u"IncomingEmail", WhereEqual(u"Id", id));
        return;
    } catch (const Vantrel::Exception& e) {
        LogException(*this, e);
    }
    const sql_datetime retryEnd(Now() - kRetryPeriod);
    if (!(row.GetField(u"DateReceived").ValueDateTime() < retryEnd))
        return; // tried again on a later pass
    try {
        database.DeleteWhere(u"IncomingEmail", WhereEqual(u"Id", id));
    } catch (const Vantrel::Exception&) {
        return; // deleted on a later pass, and said so then
    }
    // A message that could not be rebuilt is named by its row's subject and sender.
    String subject, sender;
    if (m_currentMessage.Get() != nullptr) {
        subject = m_currentMessage->GetSubject();
        sender = SenderText();
    } else {
        if (!row.GetField(u"Subject").IsNull())
            subject = row.GetField(u"Subject").ValueString();
        if (!row.GetField(u"EmailFrom").IsNull())
            sender = row.GetField(u"EmailFrom").ValueString().Trim();
    }
    LogW(u"The e-mail \"%s\" from \"%s\" could not be processed within the retry period and has "
         u"been deleted.",
         subject, sender);
}

String VIncomingEmailThread::SenderText() const {
    if (m_currentMessage.Get() == nullptr)
        return String();
    return Vantrel::AnsiToWide(m_currentMessage->GetFrom().Format(NarrowString()));
}

// --- The worker of this server ---

VEmailWorkerThread::VEmailWorkerThread(VServer* server, int threadIndex)
    : VIncomingEmailThread(server, threadIndex), m_replyTable(GetEmailReplyTable()) {}

VEmailWorkerThread::~VEmailWorkerThread() {
    Shutdown(stopWait);
}

void VEmailWorkerThread::HandleOfflineTimesheet(ISQLDatabase& database) {
    IOfflineSheetReplies* replies = GetOfflineSheetReplies();
    if (replies == nullptr)
        throw VTsHardException(Vantrel::ERROR_NOTIMPLEMENTED,
                               u"Offline timesheets sent back by e-mail are not available");
    replies->HandleTimesheet(database, *m_currentMessage, m_query, ReplyLog());
}

void VEmailWorkerThread::HandleOfflineExpense(ISQLDatabase& database) {
    IOfflineSheetReplies* replies = GetOfflineSheetReplies();
    if (replies == nullptr)
        throw VTsHardException(Vantrel::ERROR_NOTIMPLEMENTED,
                               u"Offline expense sheets sent back by e-mail are not available");
    replies->HandleExpense(database, *m_currentMessage, m_query, ReplyLog());
}

IOfflineSheetReplies::Log VEmailWorkerThread::ReplyLog() {
    IOfflineSheetReplies::Log log;
    log.owner = this;
    log.write = [](void* owner, const String& line) {
        static_cast<VEmailWorkerThread*>(owner)->LogW(u"%s", line);
    };
    return log;
}

void VEmailWorkerThread::Handle(ISQLDatabase& database) {
    const String subject = m_currentMessage->GetSubject().Trim();
    String code;
    // A mail program writes a subject with other than plain ASCII as encoded words, which the
    // stored message keeps as they came: the code is looked for in the decoded text too.
    if (!GetEmailReplyCode(subject, code) &&
        !GetEmailReplyCode(Vantrel::Email::DecodeHeaderText(Vantrel::WideToAnsi(subject)).Trim(),
                           code))
        return; // not a reply: deleted as handled
    const EmailReplyHandler* entry = FindEmailReplyHandler(m_replyTable, code);
    if (entry == nullptr) {
        LogAboutMessage(u"No handler found for e-mail '%s' received from '%s'", subject);
        return;
    }

    const VMimePart& root = m_currentMessage->GetPart(0);
    int encoding = root.GetEncoding();
    NarrowString body = FindAttachmentText(root, encoding);
    if (body.IsEmpty())
        body = FindPlainText(root, encoding);
    if (body.IsEmpty()) {
        encoding = root.GetEncoding();
        body = root.GetBody();
    }
    const std::optional<NarrowString> query = DecodeQuery(body, encoding);
    if (!query) {
        LogAboutMessage(u"Could not find query in e-mail '%s' received from '%s'", subject);
        return;
    }

    m_query.Reset();
    m_query.ParseUrlEncoded(query->GetText(), query->GetLength());
    (this->*entry->handler)(database);
}

void VEmailWorkerThread::LogAboutMessage(const char16_t* format, const String& subject) {
    LogW(format, subject, SenderText());
}

namespace {
std::atomic<IOfflineSheetReplies*> g_offlineReplies{nullptr};
} // namespace

IOfflineSheetReplies* SetOfflineSheetReplies(IOfflineSheetReplies* replies) {
    return g_offlineReplies.exchange(replies);
}

IOfflineSheetReplies* GetOfflineSheetReplies() {
    return g_offlineReplies.load();
}

NarrowString VEmailWorkerThread::FindAttachmentText(const VMimePart& part, int& encoding) {
    return BodyOf(FindPart(part, [](const VMimePart& p) { return p.IsAttachment(); }), encoding);
}

NarrowString VEmailWorkerThread::FindPlainText(const VMimePart& part, int& encoding) {
    return BodyOf(FindPart(part,
                           [](const VMimePart& p) {
                               return p.GetContentType().Left(10).CompareIgnoringCase(
                                          NarrowString("text/plain")) == 0;
                           }),
                  encoding);
}

std::optional<NarrowString> VEmailWorkerThread::DecodeQuery(const NarrowString& body,
                                                            int encoding) {
    const NarrowString text = body.Trim();
    if (text.IsEmpty())
        return std::nullopt;
    switch (encoding) {
    case MimeEncoding::QuotedPrintable:
        return WithoutCharacters(
            Vantrel::DecodeTextA(text.GetText(), Vantrel::TextKind::QuotedPrintable), "\n\r");
    case MimeEncoding::Base64: {
        const VBuffer bytes = Vantrel::Base64Decode(text);
        if (bytes.GetSize() == 0)
            return std::nullopt;
        const char* data = reinterpret_cast<const char*>(bytes.GetData());
        unsigned int length = 0;
        while (length < bytes.GetSize() && data[length] != '\0')
            ++length;
        return Vantrel::NarrowStringFromChars(length, data);
    }
    case MimeEncoding::SevenBit:
        return WithoutCharacters(text, "\n\r ");
    default:
        return text;
    }
}
