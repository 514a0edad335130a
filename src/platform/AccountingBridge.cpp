#include "platform/AccountingBridge.h"

#include <atomic>
#include <unistd.h>

namespace Vantrel::Platform {

namespace {
std::atomic<AccountingBridgeFactory*> g_override{nullptr};
} // namespace

AccountingBridge::~AccountingBridge() = default;
AccountingBridgeFactory::~AccountingBridgeFactory() = default;

bool AccountingBridgeFactory::GetComputerName(std::u16string& name) {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) != 0 || host[0] == 0)
        return false;
    // Host names are ASCII.
    name.assign(host, host + std::char_traits<char>::length(host));
    return true;
}

AccountingBridgeFactory* GetAccountingBridgeOverride() {
    return g_override.load();
}

AccountingBridgeFactory* SetAccountingBridgeOverride(AccountingBridgeFactory* factory) {
    return g_override.exchange(factory);
}

} // namespace Vantrel::Platform
