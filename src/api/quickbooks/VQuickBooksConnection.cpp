#include "api/quickbooks/VQuickBooksConnection.h"

#include "base/VTsException.h"

using namespace Vantrel::Platform;

namespace {

constexpr uint16_t kQuickBooksError = 555;

std::u16string Wide(const Vantrel::String& text) {
    return std::u16string(text.GetText(), text.GetLength());
}

struct Advice {
    int32_t code;
    const char16_t* text;
};

const char16_t kRunAsText[] =
    u"RunAs logon error.  Reinstall QB_CONN on the QuickBooks computer and reboot the "
    u"computer.  Also it could be that the user account of Orvane has a login name and "
    u"password which do not match the login/password on the QuickBooks computer.";

const Advice kInteractiveActivation[] = {
    {kBridgeClassNotRegistered,
     u"QbConnIU does not seem to be registered on the QuickBooks computer.  Reinstall QB_CONN "
     u"on the QuickBooks computer and reboot the computer."},
    {kBridgeInterfaceNotRegistered,
     u"QbConnIU does not seem to be registered on the Orvane computer.  Reinstall QB_CONN on "
     u"the Orvane computer and reboot the computer."},
    {kBridgeAccessDenied,
     u"The user account of Orvane does not have permission to launch and/or access QbConnIU.  "
     u"Have your administrator give this user launch and access permission for the QbConnIU "
     u"application using dcomcnfg.exe on the QuickBooks computer.  If the user has permissions "
     u"set correctly in dcomcnfg, make sure the user password is set identically on the Orvane "
     u"and QuickBooks computers."},
    {kBridgeServerUnavailable,
     u"The QuickBooks server might not be turned on.  The QuickBooks server must be on to send "
     u"or receive information.  Also make sure the name supplied for the QuickBooks server is "
     u"valid."},
    {kBridgeServerExecFailure,
     u"The application QbConnIU could not be launched on the QuickBooks computer.  This seems "
     u"to indicate that the QuickBooks computer is running Win95/98/ME.  Reinstall QB_CONN for "
     u"Windows on the QuickBooks computer and then reboot the computer."},
};

const Advice kLaunchingActivation[] = {
    {kBridgeRunAsLogonFailure, kRunAsText},
    {kBridgeClassNotRegistered,
     u"QbConnLU does not seem to be registered on the QuickBooks computer.  Reinstall QB_CONN "
     u"on the QuickBooks computer and reboot the computer."},
    {kBridgeInterfaceNotRegistered,
     u"QbConnLU does not seem to be registered on the Orvane computer.  Reinstall QB_CONN on "
     u"the Orvane computer and reboot the computer."},
    {kBridgeAccessDenied,
     u"The user account of Orvane does not have permission to launch and/or access QbConnLU.  "
     u"Have your administrator give this user launch and access permission for the QbConnLU "
     u"application using dcomcnfg.exe on the QuickBooks computer.  If the user has permissions "
     u"set correctly in dcomcnfg, make sure the user password is set identically on the Orvane "
     u"and QuickBooks computers."},
    {kBridgeServerUnavailable,
     u"The QuickBooks server might not be turned on.  The QuickBooks computer must be on to "
     u"send or receive information.  Also make sure the name supplied for the QuickBooks server "
     u"is valid."},
    {kBridgeServerExecFailure,
     u"The application QbConnLU could not be launched on the QuickBooks computer.  This seems "
     u"to indicate that the QuickBooks computer is running Win95/98/ME.  QbConnLU is not used "
     u"on a QuickBooks computer running Win95/98/ME.  This indicates a problem with the "
     u"QbConnIU application installation.  Therefor you should reinstall QB_CONN for Windows on "
     u"the QuickBooks computer and then reboot the computer."},
};

const char16_t kLinkNotRegistered[] =
    u"IRequestProcessor does not seem to be registered on the QuickBooks computer.  Reinstall "
    u"QuickBooks on the QuickBooks computer and reboot the computer.";
const char16_t kLinkCallRejected[] =
    u"It appears that DCOM is not enabled on the QuickBooks computer.  Have the administrator "
    u"run dcomcnfg.exe and enable DCOM.";
const char16_t kLinkAccessDeniedInteractive[] =
    u"The user account of Orvane does not have permission to access QbConnIU or maybe "
    u"QuickBooks application.  Have your administrator give this user access permission for "
    u"the QbConnIU application and launch and access permission for the QuickBooks application "
    u"using dcomcnfg.exe on the QuickBooks computer.  If the user account of Orvane has "
    u"permissions set correctly in dcomcnfg, make sure the user password is set identically on "
    u"the Orvane and QuickBooks computers.";
const char16_t kLinkAccessDeniedLaunching[] =
    u"The user account of Orvane does not have permission to access QbConnLU or maybe "
    u"QuickBooks application.  Have your administrator give this user access permission for "
    u"the QbConnLU application and launch and access permission for the QuickBooks application "
    u"using dcomcnfg.exe on the QuickBooks computer.  If the user account of Orvane has "
    u"permissions set correctly in dcomcnfg, make sure the user password is set identically on "
    u"the Orvane and QuickBooks computers.";

const Advice kSession[] = {
    {kBridgeCouldNotStart,
     u"Could not start QuickBooks. There are several reasons QuickBooks generates this error.  "
     u"Look in the qbsdklog.txt file on the QuickBooks computer for the entry corresponding to "
     u"this error.  Use that information and the error message here to look up in the QB_CONN "
     u"manual for the solution to the error."},
    {kBridgeFileInUse,
     u"QuickBooks UI or a different integrated application has the company file open in "
     u"single-user mode.  Contact the person using the QuickBooks UI to open the company file "
     u"in multi-user mode or wait until no one is using QuickBooks.  Then try this operation "
     u"again."},
    {kBridgeNotInitialised,
     u"QuickBooks did not finish its initialization.  Have your administrator check the "
     u"following.  Also the qbw32.exe process on the QuickBooks computer might need killing.  "
     u"Your user account for Windows or the person currently logged onto the Quickbooks "
     u"computer might have been created with restricted access to system resources.  This will "
     u"prevent QuickBooks from operating properly.  Please contact your system administrator "
     u"and ask him to grant you Standard User rights."},
};

template <size_t N>
const char16_t* FindAdvice(const Advice (&table)[N], int32_t code) {
    for (const Advice& advice : table)
        if (advice.code == code)
            return advice.text;
    return nullptr;
}

const char16_t* LinkAdvice(int mode, int32_t code) {
    if (mode == VQuickBooksConnection::kModeNone)
        return nullptr;
    switch (code) {
    case kBridgeClassNotRegistered:
        return kLinkNotRegistered;
    case kBridgeRunAsLogonFailure:
        return kRunAsText;
    case kBridgeCallRejected:
        return kLinkCallRejected;
    case kBridgeAccessDenied:
        return mode == VQuickBooksConnection::kModeInteractive ? kLinkAccessDeniedInteractive
                                                               : kLinkAccessDeniedLaunching;
    default:
        return nullptr;
    }
}

} // namespace

VQuickBooksConnection::VQuickBooksConnection(AccountingBridgeFactory& factory,
                                             const Vantrel::String& applicationId,
                                             const Vantrel::String& applicationName)
    : m_factory(factory), m_applicationId(applicationId), m_applicationName(applicationName) {}

VQuickBooksConnection::~VQuickBooksConnection() {
    Close();
}

Vantrel::String VQuickBooksConnection::ErrorText(int32_t code) const {
    if (m_bridge) {
        std::u16string description = m_bridge->GetErrorDescription();
        if (!description.empty())
            return Vantrel::String(std::u16string_view(description));
    }
    std::u16string system = BridgeResultText(code);
    if (!system.empty())
        return Vantrel::String(std::u16string_view(system));
    return Vantrel::FormatString(u"Unknown error #%08X", static_cast<uint32_t>(code));
}

void VQuickBooksConnection::Fail(int32_t code, const char16_t* advice) const {
    if (advice != nullptr)
        throw VTsHardException(kQuickBooksError, advice);
    throw VTsHardException(kQuickBooksError, ErrorText(code).GetText());
}

void VQuickBooksConnection::Connect(const Vantrel::String& serverName,
                                    const Vantrel::String& companyFile) {
    Vantrel::String server = serverName;
    int context = kBridgeRemote;
    std::u16string computer;
    if (m_factory.GetComputerName(computer)) {
        Vantrel::String computerName{std::u16string_view(computer)};
        if (server.IsEmpty())
            server = computerName;
        if (server.CompareIgnoringCase(computerName) == 0)
            context = kBridgeLocal;
    }

    if (!m_bridge) {
        m_mode = kModeNone;
        std::unique_ptr<AccountingBridge> bridge;
        int32_t result =
            m_factory.Activate(BridgeKind::InteractiveUser, context, Wide(server), bridge);
        if (result == kBridgeRunAsLogonFailure && !bridge) {
            result = m_factory.Activate(BridgeKind::LaunchingUser, context, Wide(server), bridge);
            if (result != kBridgeOk || !bridge)
                Fail(result, FindAdvice(kLaunchingActivation, result));
            m_mode = kModeLaunching;
        } else if (result < 0 || !bridge) {
            Fail(result, FindAdvice(kInteractiveActivation, result));
        } else {
            m_mode = kModeInteractive;
        }
        m_bridge = std::move(bridge);
    }

    int32_t result = m_bridge->OpenLink(Wide(m_applicationId), Wide(m_applicationName));
    if (result < 0)
        Fail(result, LinkAdvice(m_mode, result));
    m_linkOpen = true;

    std::u16string ticket;
    result = m_bridge->BeginFileSession(Wide(companyFile), 2, ticket);
    if (result < 0)
        Fail(result, FindAdvice(kSession, result));
    m_ticket = ticket;
}

Vantrel::String VQuickBooksConnection::ProcessRequest(const Vantrel::String& request) {
    if (!m_bridge)
        throw VTsHardException(kQuickBooksError,
                               u"An unknown error occured while processing the request.");
    std::u16string response;
    int32_t result = m_bridge->SubmitRequest(m_ticket, Wide(request), response);
    // The request processor's own errors answer the request; anything else left it unanswered.
    if (result < 0 && static_cast<uint32_t>(result) >= 0x80040400u &&
        static_cast<uint32_t>(result) <= 0x80040426u)
        Fail(result, nullptr);
    if (result < 0)
        throw VQbBridgeLost(ErrorText(result).GetText());
    return Vantrel::String(std::u16string_view(response));
}

void VQuickBooksConnection::Close() {
    if (!m_bridge)
        return;
    if (!m_ticket.empty()) {
        m_bridge->EndFileSession(m_ticket);
        m_ticket.clear();
    }
    if (m_linkOpen) {
        m_bridge->CloseLink();
        m_linkOpen = false;
    }
}
