// The production bridge: a peer on the accounting computer that speaks HTTP. Each bridge call is
// one POST to /bridge/<kind>/<operation> (kind "QbConnIU" or "QbConnLU"; operations Activate,
// OpenLink, CloseLink, BeginFileSession, EndFileSession, SubmitRequest) with the arguments as
// UTF-8 form fields (applicationId, applicationName, companyFile, openMode, ticket, request). The
// peer answers 200 with the call's result code in the header X-Bridge-Result (decimal or 0x hex,
// 0 when absent) and, as UTF-8 body, the ticket, the response document or the failure's
// description. A peer that cannot be reached answers kBridgeServerUnavailable; one that does not
// know the operation (404) kBridgeClassNotRegistered; any other answer kBridgeFail.
//
// Only the peers of the settings are ever contacted: a server name that names none of them is
// unreachable, whatever a user asked for.
#pragma once

#include "platform/AccountingBridge.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Vantrel::Platform {

struct BridgePeer {
    std::string host; // a host name or dotted address, compared ignoring case
    uint16_t port = 0;
};

// "host:port" entries separated by commas or blanks; entries without a valid port are left out.
std::vector<BridgePeer> ParseBridgePeers(const std::string& text);

class HttpAccountingBridgeFactory : public AccountingBridgeFactory {
public:
    // Time limit of one call's send and receive, in milliseconds.
    explicit HttpAccountingBridgeFactory(std::vector<BridgePeer> peers, int timeoutMs = 60000);

    int32_t Activate(BridgeKind kind, int context, const std::u16string& server,
                     std::unique_ptr<AccountingBridge>& bridge) override;

    // The allowed peer for an activation, or null: a local activation takes "localhost",
    // "127.0.0.1" or this computer's name; a remote one the peer named by the server. A server
    // named "host:port" takes only the peer of that host and port.
    const BridgePeer* FindPeer(int context, const std::u16string& server);

private:
    std::vector<BridgePeer> m_peers;
    int m_timeoutMs;
};

} // namespace Vantrel::Platform
