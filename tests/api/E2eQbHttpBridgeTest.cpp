// The production bridge against the Python peer: one POST per bridge call, the fallback to the
// launching user's bridge, and only the peers of the settings ever reached.
#include "api/QbBridgePeerProcess.h"
#include "api/quickbooks/VQbXml.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "api/quickbooks/VQuickBooksLists.h"
#include "base/VStringPairSet.h"
#include "base/VTsException.h"
#include "platform/HttpAccountingBridge.h"

#include <gtest/gtest.h>

using namespace Vantrel::Platform;

namespace {

// Sends bridge calls through the production HTTP factory to a Python peer in a process of its own.
// A test starts the peer first, lists its port in the factory and builds the connection on that
// factory; locals die in reverse order, so the peer outlasts both. Expected connect failures are
// turned into text and compared by their start, while a successful connect reads "(none)".
std::string Message(VQuickBooksConnection& connection, const char16_t* server) {
    try {
        connection.Connect(server, u"co.qbw");
    } catch (const VTsHardException& e) {
        return Vantrel::WideToUtf8(e.GetMessage()).GetText();
    }
    return "(none)";
}

TEST(QbHttpBridge, LinksListsAndAddsThroughThePeer) {
    QbBridgePeerProcess peer;
    HttpAccountingBridgeFactory factory({{"127.0.0.1", static_cast<uint16_t>(peer.Port())}});
    VQuickBooksConnection connection(factory, u"", u"Vantrel Orvane");
    connection.Connect(u"", u"C:\\Books\\co.qbw");
    EXPECT_EQ(connection.GetActivationMode(), VQuickBooksConnection::kModeInteractive);
    std::vector<Vantrel::String> versions;
    GetSupportedQbXmlVersions(versions, connection);
    ASSERT_EQ(versions.size(), 2u);
    EXPECT_EQ(versions[1], u"2.0");
    std::vector<VQbListEntry> accounts;
    GetAccountList(accounts, connection);
    EXPECT_EQ(accounts.size(), 3u);
    VStringPairSet cache;
    Vantrel::String added = FindOrAddVendor(connection, cache, u"Acme & Sons");
    // An empty cache forces this lookup out to the peer; with the first cache it could be answered
    // without showing that the vendor was stored.
    VStringPairSet fresh;
    EXPECT_EQ(FindListIdByFullName(u"Vendor", connection, fresh, u"acme & sons"), added);
}

TEST(QbHttpBridge, FallsBackWhenTheInteractiveBridgeCannotLogOn) {
    // The code goes to the script as its --fail-interactive argument, so only the interactive
    // activation is meant to fail.
    QbBridgePeerProcess peer("0x8000401A");
    HttpAccountingBridgeFactory factory({{"127.0.0.1", static_cast<uint16_t>(peer.Port())}});
    VQuickBooksConnection connection(factory, u"", u"Vantrel Orvane");
    connection.Connect(u"", u"co.qbw");
    EXPECT_EQ(connection.GetActivationMode(), VQuickBooksConnection::kModeLaunching);
}

TEST(QbHttpBridge, OnlyThePeersOfTheSettingsAreReached) {
    QbBridgePeerProcess peer;
    const std::string unreachable = "The QuickBooks server might not be turned on.";
    {
        // A name that the settings do not list, whatever listens there.
        HttpAccountingBridgeFactory factory({{"127.0.0.1", static_cast<uint16_t>(peer.Port())}});
        VQuickBooksConnection connection(factory, u"", u"Vantrel Orvane");
        // rfind with position 0 can match only at the start, so a result of 0 means that the
        // message begins with this text.
        EXPECT_EQ(Message(connection, u"books.example").rfind(unreachable, 0), 0u);
    }
    {
        // "host:port" chooses among the peers of one host by both; another port is not listed.
        const uint16_t port = static_cast<uint16_t>(peer.Port());
        // The wrong port stands first, so a choice by host alone would take it and the connect
        // would fail.
        HttpAccountingBridgeFactory factory(
            {{"127.0.0.1", static_cast<uint16_t>(port + 1)}, {"127.0.0.1", port}});
        VQuickBooksConnection chosen(factory, u"", u"Vantrel Orvane");
        const std::string server = "127.0.0.1:" + std::to_string(port);
        EXPECT_EQ(Message(chosen, Vantrel::Utf8ToWide(server.c_str()).GetText()), "(none)");
        VQuickBooksConnection unlisted(factory, u"", u"Vantrel Orvane");
        // The factory lists port and port + 1, so port + 2 matches the host but no listed pair.
        const std::string other = "127.0.0.1:" + std::to_string(port + 2);
        EXPECT_EQ(
            Message(unlisted, Vantrel::Utf8ToWide(other.c_str()).GetText()).rfind(unreachable, 0),
            0u);
    }
    {
        // No peer at all: the bridge is not there.
        HttpAccountingBridgeFactory factory({});
        VQuickBooksConnection connection(factory, u"", u"Vantrel Orvane");
        EXPECT_EQ(Message(connection, u"").rfind(unreachable, 0), 0u);
    }
    // "a:1" and "d:8080" remain: x is no number and 70000 is above 65535, the highest port. Commas
    // and spaces both separate entries.
    EXPECT_EQ(ParseBridgePeers("a:1, b:x c:70000 d:8080").size(), 2u);
}

} // namespace
