// The accounting bridge: the component on the accounting computer that opens its company file
// and passes request documents to it. Elsewhere it is reached by DCOM; here every bridge is an
// object of this interface, made by a factory for one of the two activation kinds, and every
// call answers a 32-bit result code in the form of the DCOM results (negative = failure), so
// that the connection above keeps its advice texts per code.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace Vantrel::Platform {

// Result codes of the bridge calls.
enum : int32_t {
    kBridgeOk = 0,
    kBridgeFail = static_cast<int32_t>(0x80004005),
    kBridgeClassNotRegistered = static_cast<int32_t>(0x80040154),
    kBridgeInterfaceNotRegistered = static_cast<int32_t>(0x80040155),
    kBridgeAccessDenied = static_cast<int32_t>(0x80070005),
    kBridgeServerUnavailable = static_cast<int32_t>(0x800706BA),
    kBridgeServerExecFailure = static_cast<int32_t>(0x80080005),
    kBridgeRunAsLogonFailure = static_cast<int32_t>(0x8000401A),
    kBridgeCallRejected = static_cast<int32_t>(0x80010001),
    kBridgeCouldNotStart = static_cast<int32_t>(0x80040408),
    kBridgeFileInUse = static_cast<int32_t>(0x80040422),
    kBridgeNotInitialised = static_cast<int32_t>(0x80040424),
};

// The two activation kinds: the bridge running as the interactive user, and its fallback
// running as the launching user.
enum class BridgeKind { InteractiveUser = 1, LaunchingUser = 2 };

// Where the bridge is activated: on this computer, or on the named one.
enum : int { kBridgeLocal = 5, kBridgeRemote = 0x10 };

class AccountingBridge {
public:
    virtual ~AccountingBridge();

    virtual int32_t OpenLink(const std::u16string& applicationId,
                             const std::u16string& applicationName) = 0;
    virtual int32_t CloseLink() = 0;
    virtual int32_t BeginFileSession(const std::u16string& companyFile, int openMode,
                                     std::u16string& ticket) = 0;
    virtual int32_t EndFileSession(const std::u16string& ticket) = 0;
    virtual int32_t SubmitRequest(const std::u16string& ticket, const std::u16string& request,
                                  std::u16string& response) = 0;
    // The description the bridge gave with its last failure; empty when it gave none.
    virtual std::u16string GetErrorDescription() = 0;
};

class AccountingBridgeFactory {
public:
    virtual ~AccountingBridgeFactory();

    // Activates a bridge of the kind on the server (kBridgeLocal or kBridgeRemote); on success
    // the bridge is set and the result is kBridgeOk.
    virtual int32_t Activate(BridgeKind kind, int context, const std::u16string& server,
                             std::unique_ptr<AccountingBridge>& bridge) = 0;
    // This computer's name; false when it cannot be told.
    virtual bool GetComputerName(std::u16string& name);
};

// The system's message for a result code, as the bridge's own platform words it; empty for a
// code it does not know.
std::u16string BridgeResultText(int32_t code);

// The factory that tests put in place, or null when none is (the caller then builds the
// production one from its settings).
AccountingBridgeFactory* GetAccountingBridgeOverride();
// Puts a factory in place (null: none); answers the previous one.
AccountingBridgeFactory* SetAccountingBridgeOverride(AccountingBridgeFactory* factory);

} // namespace Vantrel::Platform
