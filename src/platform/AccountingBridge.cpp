/*
 * Holds the process-wide override of the accounting bridge factory, and supplies the default
 * computer name and the texts for bridge result codes.
 */
#include "platform/AccountingBridge.h"

#include <atomic>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {
// Atomic, so it can be read and swapped from several threads; the factory it points to is not
// owned here.
std::atomic<AccountingBridgeFactory*> g_override{nullptr};
} // namespace

AccountingBridge::~AccountingBridge() = default;
AccountingBridgeFactory::~AccountingBridgeFactory() = default;

bool AccountingBridgeFactory::GetComputerName(std::u16string& name) {
    char host[256] = {};
    // The last byte is held back, so the zero-filled buffer stays terminated even if a long name
    // is cut off.
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0)
        return false;
    // Host names are ASCII.
    name.assign(host, host + std::char_traits<char>::length(host));
    return true;
}

std::u16string BridgeResultText(int32_t code) {
    switch (code) {
    case kBridgeFail:
        return u"Unspecified error";
    case kBridgeClassNotRegistered:
        return u"Class not registered";
    case kBridgeInterfaceNotRegistered:
        return u"Interface not registered";
    case kBridgeAccessDenied:
        return u"Access is denied.";
    case kBridgeServerUnavailable:
        return u"The RPC server is unavailable.";
    case kBridgeServerExecFailure:
        return u"Server execution failed";
    case kBridgeRunAsLogonFailure:
        return u"The server process could not be started because the configured identity is "
               u"incorrect.  Check the username and password.";
    case kBridgeCallRejected:
        return u"Call was rejected by callee.";
    default:
        // Empty text marks a code without a wording of its own.
        return std::u16string();
    }
}

AccountingBridgeFactory* GetAccountingBridgeOverride() {
    return g_override.load();
}

AccountingBridgeFactory* SetAccountingBridgeOverride(AccountingBridgeFactory* factory) {
    // Returns the previous factory, so a caller can put it back later; nullptr clears the
    // override.
    return g_override.exchange(factory);
}

} // namespace Vantrel::Platform
