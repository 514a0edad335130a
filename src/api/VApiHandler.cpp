#include "api/VApiHandler.h"

#include "api/ApiElementReaders.h"
#include "api/ApiVersions.h"
#include "api/ZQAPIException.h"
#include "app/VSystemContext.h"
#include "app/VUserContext.h"
#include "base/Printf.h"
#include "base/VLogger.h"
#include "base/VMutex.h"
#include "base/VTsException.h"
#include "data/VSQLException.h"
#include "data/VSQLQuery.h"
#include "data/VSQLRowSet.h"
#include "data/VSQLTransaction.h"
#include "data/VXmlOutput.h"
#include "data/sources/VDSException.h"
#include "server/FailureReference.h"

#include <algorithm>

using Vantrel::String;
using namespace Vantrel::Zvn::Api;

namespace {

// Per API version, the command names with their rows; built once, then only read.
class CommandMaps {
public:
    static const CommandMaps& Get() {
        static const CommandMaps maps;
        return maps;
    }
    int Find(int version, const String& name) const {
        if (version < ApiVersions::first || version > ApiVersions::last)
            return -1;
        const auto& names = m_maps[static_cast<size_t>(version - ApiVersions::first)];
        const auto found = names.find(name);
        return found == names.end() ? -1 : found->second;
    }

private:
    struct NoCase {
        bool operator()(const String& a, const String& b) const {
            return a.CompareIgnoringCase(b) < 0;
        }
    };
    CommandMaps() {
        const auto& table = VApiHandler::GetCommandTable();
        for (size_t row = 0; row < table.size(); ++row)
            for (int version = table[row].firstVersion; version <= table[row].lastVersion;
                 ++version)
                m_maps[static_cast<size_t>(version - ApiVersions::first)].emplace(
                    String(table[row].name), static_cast<int>(row));
    }
    std::map<String, int, NoCase> m_maps[ApiVersions::last - ApiVersions::first + 1];
};

// What one request may cost: its commands (fewer before a sign-in, when only the handshake
// has a use, so that a request that nobody signed in for is never answered many times its
// size) and the characters of its answer.
constexpr int kMaxCommands = 10000;
constexpr int kMaxCommandsSignedOut = 10;
constexpr size_t kMaxAnswerCharacters = size_t(32) << 20;

int CountCommands(VXmlCallbackDocument& request) {
    int count = 0;
    request.ResetCurrent();
    while (request.FindNextElement(nullptr))
        ++count;
    request.ResetCurrent();
    return count;
}

bool Equals(const String& text, const char16_t* word) {
    return text.CompareIgnoringCase(String(word)) == 0;
}

// The name of the element of the command whose text is longer than the size: the one named
// like the column when there is one, else the first; empty when none is.
String FindTooLongElement(VXmlCallbackDocument& command, const String& column, unsigned int size,
                          String& first) {
    while (command.FindNextElement(nullptr)) {
        const String name = command.GetName();
        const String text = command.GetText();
        if (text.GetLength() > size) {
            if (name.CompareIgnoringCase(column) == 0)
                return name;
            if (first.IsEmpty())
                first = name;
        }
        command.EnterElement();
        const String inner = FindTooLongElement(command, column, size, first);
        command.LeaveElement();
        if (!inner.IsEmpty())
            return inner;
    }
    return String();
}

// What an exception of a command becomes: its status, and the fragment that goes into the
// command's result. A database driver's failure goes to the log, and the client gets a
// reference to it: its text names tables and may carry the statement.
VApiStatus StatusOf(const std::exception_ptr& failure, VXmlCallbackDocument& fragment,
                    const VApiRequestContext& request, VXmlCallbackDocument& command) {
    try {
        std::rethrow_exception(failure);
    } catch (const VSQLTextTooLongException& e) {
        // A text longer than its column holds is a wrong value in the element that gave it.
        String first;
        command.Reset();
        String name = FindTooLongElement(
            command, e.GetField(), static_cast<unsigned int>(std::max(e.GetSize(), 0)), first);
        if (name.IsEmpty())
            name = first.IsEmpty() ? e.GetField() : first;
        VApiStatus status(API_BAD_VALUE);
        status.Insert(String(u"tagname"), name);
        return status;
    } catch (const ZQAPIException& e) {
        VApiStatus status = e.GetStatus();
        if (e.GetCode() == API_GENERAL_FAILURE)
            status.Insert(String(u"errormessage"), e.GetMessage());
        fragment = e.GetFragment();
        return status;
    } catch (const Vantrel::Database::VDSException& e) {
        String reference = NewFailureReference();
        String text;
        text.Printf(u"XML API: * Exception %u [%s][%s][%s]", static_cast<unsigned int>(e.GetCode()),
                    String(e.GetCodeName()), Vantrel::Database::WithoutStatement(e.GetMessage()),
                    e.GetDetails());
        // Many requests meet a database that is away alike: its line is written once with a
        // count, and the reference is that of the line written.
        if (request.logFailure)
            request.logFailure(text, reference);
        else if (VLogger* log = request.GetLog())
            log->PrintfW(u"%s Reference %s", text, reference);
        VApiStatus status(API_UNEXPECTED);
        status.Insert(String(u"errornumber"), String(static_cast<uint32_t>(e.GetCode()), 10));
        status.Insert(String(u"errormessage"),
                      u"The server could not complete the request. Reference " + reference + u".");
        return status;
    } catch (const VException& e) {
        VApiStatus status(API_UNEXPECTED);
        status.Insert(String(u"errornumber"), String(static_cast<uint32_t>(e.GetCode()), 10));
        status.Insert(String(u"errormessage"), Vantrel::Database::WithoutStatement(e.GetMessage()));
        return status;
    } catch (const Vantrel::Exception& e) {
        VApiStatus status(API_UNEXPECTED);
        status.Insert(String(u"errornumber"), String(static_cast<uint32_t>(e.GetCode()), 10));
        return status;
    }
}

} // namespace

VApiHandler::VApiHandler(const VApiRequestContext& request, VXmlOutput* output)
    : m_request(request), m_output(output) {
    CommandMaps::Get();
}

VApiHandler::~VApiHandler() = default;

// --- Results ---

void VApiHandler::WriteStatusAttributes(VXmlOutput& output, const VApiStatus& status) {
    output.SetAttribute(u"statusCode", String(status.GetCode(), 10).GetText());
    output.SetAttribute(u"statusMessage", status.GetMessage().GetText());
    output.SetAttribute(u"statusSeverity", status.GetSeverity().GetText());
}

void VApiHandler::WriteResponseStart(VXmlOutput& output, const VApiStatus& status) {
    output.StartNode(16, u"xml");
    output.SetAttribute(u"version", u"1.0");
    output.StartElement(u"Response");
    WriteStatusAttributes(output, status);
}

void VApiHandler::WriteCommandResult(VXmlOutput& output, const String& commandId,
                                     const String& name, const VApiStatus& status) {
    output.StartElement((name + u"Rs").GetText());
    if (!commandId.IsEmpty())
        output.SetAttribute(u"commandId", commandId.GetText());
    WriteStatusAttributes(output, status);
}

void VApiHandler::WriteCommandResult(const VApiStatus& status, const char16_t* name) {
    WriteCommandResult(*m_output, m_commandId, name ? String(name) : m_commandName, status);
}

void VApiHandler::ReportError(int code) {
    WriteResponseStart(*m_output, VApiStatus(code));
}

void VApiHandler::ReportStatus(const VApiStatus& status) {
    WriteResponseStart(*m_output, status);
}

bool VApiHandler::RestateResultStatuses(VXmlCallbackDocument& document) {
    bool anyFailed = false;
    document.ResetCurrent();
    while (document.FindNextElement(nullptr)) {
        const String code = document.GetAttribute(u"statusCode");
        if (code.IsEmpty()) {
            document.RemoveCurrent();
            continue;
        }
        const int oldCode = code.ToInt();
        const String commandId = document.GetAttribute(u"commandId");
        document.EnterElement();
        const bool childFailed = RestateResultStatuses(document);
        document.LeaveElement();
        const bool failed = oldCode < 0 || oldCode >= 2000;
        const int newCode = childFailed ? API_SUBCOMMAND_FAILED : failed ? oldCode : API_CANCELLED;
        anyFailed = anyFailed || childFailed || failed;
        for (int i = 0;;) {
            const String attribute = document.GetAttributeName(i);
            if (attribute.IsEmpty())
                break;
            if (Equals(attribute, u"statusCode") || Equals(attribute, u"statusMessage") ||
                Equals(attribute, u"statusSeverity"))
                ++i;
            else
                document.VXmlDocument::RemoveAttribute(attribute.GetText());
        }
        if (newCode != oldCode)
            WriteStatusAttributes(document, VApiStatus(newCode));
        if (!commandId.IsEmpty())
            document.VXmlDocument::SetAttribute(u"commandId", commandId.GetText());
    }
    return anyFailed;
}

// --- The request ---

void VApiHandler::Run(const String&, VXmlCallbackDocument& document) {
    Run(document);
}

bool VApiHandler::CheckHeader(VXmlCallbackDocument& document) {
    document.Reset();
    bool anyInstruction = false;
    bool xmlSeen = false;
    while (document.FindNext(16)) {
        anyInstruction = true;
        const String name = document.GetName();
        if (Equals(name, u"xml")) {
            xmlSeen = true;
            if (document.GetAttribute(u"version").NotEqualsText(u"1.0")) {
                WriteResponseStart(*m_output, VApiStatus(API_XML_VERSION));
                return false;
            }
        } else if (Equals(name, u"zqapi")) {
            m_version = ApiVersions::FindApiVersion(document.GetAttribute(u"version"));
            if (!ApiVersions::IsAcceptedVersion(m_version)) {
                WriteResponseStart(*m_output, VApiStatus(API_ZQAPI_VERSION));
                return false;
            }
        }
    }
    if (!anyInstruction || !xmlSeen) {
        WriteResponseStart(*m_output, VApiStatus(API_XML_VERSION));
        return false;
    }
    if (m_version == 0) {
        WriteResponseStart(*m_output, VApiStatus(API_ZQAPI_VERSION));
        return false;
    }
    return true;
}

void VApiHandler::Run(VXmlCallbackDocument& document) {
    m_buffered.clear();
    m_assignedIds.clear();
    m_version = 0;
    if (!CheckHeader(document))
        return;
    document.Reset();
    if (!document.FindNextElement(u"Request")) {
        VApiStatus status(API_TAG_MISSING);
        status.Insert(String(u"tagname"), String(u"Request"));
        WriteResponseStart(*m_output, status);
        return;
    }
    const String mode = document.GetAttribute(u"actionOnError");
    if (Equals(mode, u"continue")) {
        m_actionOnError = CONTINUE;
    } else if (Equals(mode, u"stop")) {
        m_actionOnError = STOP;
    } else if (Equals(mode, u"rollback")) {
        m_actionOnError = ROLLBACK;
    } else {
        VApiStatus status(API_BAD_ATTRIBUTE);
        status.Insert(String(u"tagname"), String(u"Request"));
        status.Insert(String(u"attributename"), String(u"actionOnError"));
        WriteResponseStart(*m_output, status);
        return;
    }
    document.EnterElement();
    const int commands = CountCommands(document);
    if (commands > (m_request.session->IsLoggedIn() ? kMaxCommands : kMaxCommandsSignedOut)) {
        WriteResponseStart(*m_output, VApiStatus(API_MALFORMED_XML));
        return;
    }
    if (m_actionOnError != ROLLBACK) {
        WriteResponseStart(*m_output, VApiStatus());
        m_output->OpenChildren();
        Dispatch(document);
        m_output->EndElement();
        return;
    }
    // Every command joins the request's transaction, which commits only when none failed.
    bool dispatched = false;
    bool commitFailed = false;
    int commitError = 0;
    bool ok = false;
    try {
        VSQLTransaction transaction(m_request.database);
        ok = Dispatch(document);
        dispatched = true;
        if (ok)
            transaction.Commit();
    } catch (const Vantrel::Exception& e) {
        // Only the end of the transaction is the request's answer; anything else passes on.
        if (!dispatched)
            throw;
        commitFailed = true;
        commitError = e.GetCode();
    }
    WriteRollbackResponse(commitFailed, commitError, ok);
}

bool VApiHandler::RunCommand(const CommandRow& row, VXmlCallbackDocument& request,
                             VXmlCallbackDocument& buffer) {
    std::exception_ptr failure;
    VXmlCallbackDocument command;
    try {
        if (!row.loginFree && !m_request.session->IsLoggedIn())
            throw ZQAPIException(API_NOT_LOGGED_IN);
        if (!row.loginFree && m_request.passwordChangeDue)
            throw ZQAPIException(API_AUTHENTICATION);
        request.CopyCurrent(command);
        command.AttachContext(this);
        command.Reset();
        command.FindNextElement(nullptr);
        VSQLTransaction transaction(m_request.database);
        (this->*row.handler)(command);
        transaction.Commit();
    } catch (const Vantrel::Exception&) {
        failure = std::current_exception();
    }
    if (!failure) {
        while (buffer.GetDepth() > 0)
            buffer.EndElement();
        return true;
    }
    VXmlCallbackDocument fragment;
    VXmlCallbackDocument original;
    request.CopyCurrent(original);
    const VApiStatus status = StatusOf(failure, fragment, m_request, original);
    // What the command wrote before it failed goes; its result is the failure alone.
    VXmlCallbackDocument result;
    result.AttachContext(this);
    WriteCommandResult(result, m_commandId, m_commandName, status);
    if (!fragment.GetXmlText().IsEmpty()) {
        result.OpenChildren();
        fragment.Reset();
        result.WriteDocument(fragment);
        result.EndElement();
    }
    result.Reset();
    RestateResultStatuses(result);
    buffer = result;
    return false;
}

bool VApiHandler::Dispatch(VXmlCallbackDocument& request) {
    VXmlOutput* real = m_output;
    bool stop = false;
    size_t answered = 0;
    request.ResetCurrent();
    while (!stop && request.FindNextElement(nullptr)) {
        m_commandName = request.GetName();
        m_commandId = request.GetAttribute(u"commandId");
        m_assignId = request.GetAttribute(u"assignId");
        VXmlCallbackDocument buffer;
        buffer.AttachContext(this);
        m_output = &buffer;
        const int row = FindCommand(m_commandName);
        if (row < 0) {
            VApiStatus status(API_UNRECOGNIZED);
            status.Insert(String(u"tagname"), m_commandName);
            WriteCommandResult(status, u"UnrecognizedCommand");
            stop = m_actionOnError != CONTINUE;
        } else {
            const CommandRow& command = GetCommandTable()[static_cast<size_t>(row)];
            m_commandName = command.name;
            if (!RunCommand(command, request, buffer))
                stop = m_actionOnError != CONTINUE;
        }
        m_output = real;
        answered += buffer.GetXmlText().GetLength();
        if (answered > kMaxAnswerCharacters) {
            // The answer would outgrow its bound: this command answers that alone, and no
            // command runs after it.
            VApiStatus status(API_GENERAL_FAILURE);
            status.Insert(String(u"errormessage"),
                          String(u"The answer is too large; ask for less in each request."));
            VXmlCallbackDocument refused;
            refused.AttachContext(this);
            WriteCommandResult(refused, m_commandId, m_commandName, status);
            buffer = refused;
            stop = true;
        }
        buffer.Reset();
        if (m_actionOnError == ROLLBACK)
            m_buffered.push_back(std::make_unique<VXmlCallbackDocument>(buffer));
        else
            real->WriteDocument(buffer);
    }
    m_commandName.Clear();
    m_commandId.Clear();
    m_assignId.Clear();
    return !stop;
}

void VApiHandler::WriteRollbackResponse(bool commitFailed, int commitError, bool ok) {
    if (commitFailed) {
        VApiStatus status(API_UNEXPECTED);
        status.Insert(String(u"errornumber"), String(commitError, 10));
        WriteResponseStart(*m_output, status);
        return;
    }
    VXmlCallbackDocument response;
    WriteResponseStart(response, VApiStatus());
    response.OpenChildren();
    for (const auto& buffered : m_buffered) {
        VXmlCallbackDocument result(*buffered);
        if (!ok) {
            result.Reset();
            RestateResultStatuses(result);
        }
        result.Reset();
        response.WriteDocument(result);
    }
    response.EndElement();
    response.Reset();
    m_output->WriteDocument(response);
}

int VApiHandler::FindCommand(int version, const String& name) {
    return CommandMaps::Get().Find(version, name);
}

// --- VApiContext ---

void VApiHandler::SetAssignedId(const String& name, int64_t id) {
    if (!name.IsEmpty())
        m_assignedIds.emplace(name, id);
}

int64_t VApiHandler::GetAssignedId(const String& name) {
    const auto found = m_assignedIds.find(name);
    return found == m_assignedIds.end() ? -1 : found->second;
}

void VApiHandler::RecordAssignedId(const VSQLDatum& id) {
    if (!id.IsNull())
        SetAssignedId(m_assignId, id.Value());
}

void VApiHandler::ResolveReference(VSQLDatum& out, const String& text, const char16_t* table,
                                   const char16_t* matchColumn, const char16_t* resultColumn,
                                   const VSQLQuery* extra) {
    VSQLQuery condition = WhereBound(WhereEqual(matchColumn, VSQLChar::VSQLCharFromValue(text)));
    if (extra != nullptr && !extra->IsEmpty())
        condition = WhereAnd(condition, *extra);
    VSQLRowSet rows(m_request.database, table);
    rows.Select(condition);
    if (rows.GetRowCount() == 0)
        throw ZQAPIException(API_NOT_FOUND);
    out.Assign(rows.GetRow(0).GetField(resultColumn));
}

bool VApiHandler::HasPermission(const String& name, bool throwIfNot) {
    VUserContext* session = m_request.session;
    if (session->HasPermission(name) || session->HasPermission(String(u"GeneralImport")))
        return true;
    if (throwIfNot)
        throw ZQAPIException(API_NO_PRIVILEGE);
    return false;
}

VSQLDatum VApiHandler::GetUserId() {
    return VSQLReference::VSQLReferenceFromValue(m_request.session->GetUserId());
}

VSQLDatum VApiHandler::GetClientRootId() {
    if (m_request.systemContext == nullptr)
        return VSQLReference(SQL_NULLABLE);
    return m_request.systemContext->GetClientRootId(m_request.threadIndex);
}

VSQLDatum VApiHandler::GetRootUserId() {
    if (m_request.systemContext == nullptr)
        return VSQLReference(SQL_NULLABLE);
    return m_request.systemContext->GetRootUserId(m_request.threadIndex);
}

void VApiHandler::CommandNotAvailable(VXmlCallbackDocument&) {
    throw VTsSoftException(
        0, Vantrel::FormatString(u"action '%s' is not available", m_commandName).GetText());
}
