// The bridge connection's activation, fallback and advice texts, the qbXML envelopes and
// response checks, and the list lookups with their caches, against the fake company file.
#include "api/QbFakeCompanyFile.h"
#include "api/quickbooks/VQbXml.h"
#include "api/quickbooks/VQuickBooksConnection.h"
#include "api/quickbooks/VQuickBooksLists.h"
#include "base/VStringPairSet.h"
#include "base/VTsException.h"
#include "base/VXmlDocument.h"

#include <gtest/gtest.h>

using namespace Vantrel::Platform;

namespace {

// Drives the connection, the qbXML helpers and the list lookups against a fake company file that
// is passed to the connection as its bridge factory. A test scripts result codes or fills lists
// first, makes the calls, and then reads what the fake recorded: activations, bridge calls and
// request texts. Expected failures pass through one helper that turns the exception into its
// message, so that success and failure can be compared as text. The counts of recorded requests
// show whether an answer came from the cache or from the bridge.
std::u16string Std(const Vantrel::String& text) {
    return std::u16string(text.GetText(), text.GetLength());
}

// The message of the 555 that the call throws, or "(none)".
template <typename F>
std::u16string FailureOf(F&& call) {
    try {
        call();
    } catch (const VTsHardException& e) {
        // A non-fatal check: with another code the test fails, but the message is still returned
        // and compared. Exceptions of other types pass through.
        EXPECT_EQ(e.GetCode(), 555);
        return Std(e.GetMessage());
    }
    return u"(none)";
}

bool Contains(const std::u16string& text, const std::u16string& part) {
    return text.find(part) != std::u16string::npos;
}

// One row scripts the result of each stage in the order in which Connect reaches them. 0 lets a
// stage succeed, and the codes after the first unrecovered failure play no part.
struct AdviceCase {
    const char* name;
    int32_t interactive, launching, link, session;
    const char16_t* expectedStart; // the start of the advice, or "Unknown error"
    // The rows use 0 when no bridge was activated, 1 for the interactive user's bridge and 2 for
    // the launching user's.
    int mode;                      // activation mode afterwards
};

class QbConnectionAdvice : public ::testing::TestWithParam<AdviceCase> {};

TEST_P(QbConnectionAdvice, GivesTheAdviceOfTheFailedStage) {
    const AdviceCase& c = GetParam();
    QbFakeCompanyFile file;
    // The codes must be in place before Connect, since the fake reads them when each bridge call
    // arrives.
    file.activateInteractive = c.interactive;
    file.activateLaunching = c.launching;
    file.openLink = c.link;
    file.beginSession = c.session;
    VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
    std::u16string message = FailureOf([&] { connection.Connect(u"books", u"C:\\co.qbw"); });
    // Only the start is compared, as the advice goes on after it. The narrowed copy serves the
    // failure output alone.
    EXPECT_EQ(message.rfind(c.expectedStart, 0), 0u) << std::string(message.begin(), message.end());
    // The mode outlives a failed link or session: those rows expect 1 or 2, while a failed
    // activation leaves 0.
    EXPECT_EQ(connection.GetActivationMode(), c.mode);
}

constexpr int32_t kRunAs = kBridgeRunAsLogonFailure;

// Launching is 0, so it would succeed, in the three rows whose interactive activation fails with
// another code than kRunAs; mode 0 there proves that no fallback was tried. Once the fallback
// runs, its own failure picks the advice, which then names QbConnLU. The unlisted code needs the
// cast because 0x80004001 does not fit a positive int32_t, and with no bridge description it is
// shown in hex.
INSTANTIATE_TEST_SUITE_P(
    Stages, QbConnectionAdvice,
    ::testing::Values(
        AdviceCase{"InteractiveNotRegistered", kBridgeClassNotRegistered, 0, 0, 0,
                   u"QbConnIU does not seem to be registered on the QuickBooks computer.", 0},
        AdviceCase{"InteractiveAccessDeniedNoFallback", kBridgeAccessDenied, 0, 0, 0,
                   u"The user account of Orvane does not have permission to launch and/or "
                   u"access QbConnIU.",
                   0},
        AdviceCase{"InteractiveUnreachable", kBridgeServerUnavailable, 0, 0, 0,
                   u"The QuickBooks server might not be turned on.  The QuickBooks server", 0},
        AdviceCase{"FallbackFailsRunAs", kRunAs, kRunAs, 0, 0, u"RunAs logon error.", 0},
        AdviceCase{"FallbackNotRegistered", kRunAs, kBridgeClassNotRegistered, 0, 0,
                   u"QbConnLU does not seem to be registered on the QuickBooks computer.", 0},
        AdviceCase{"FallbackUnreachable", kRunAs, kBridgeServerUnavailable, 0, 0,
                   u"The QuickBooks server might not be turned on.  The QuickBooks computer", 0},
        AdviceCase{"FallbackExecFailure", kRunAs, kBridgeServerExecFailure, 0, 0,
                   u"The application QbConnLU could not be launched", 0},
        AdviceCase{"LinkDeniedInteractive", 0, 0, kBridgeAccessDenied, 0,
                   u"The user account of Orvane does not have permission to access QbConnIU "
                   u"or maybe",
                   1},
        AdviceCase{"LinkDeniedLaunching", kRunAs, 0, kBridgeAccessDenied, 0,
                   u"The user account of Orvane does not have permission to access QbConnLU "
                   u"or maybe",
                   2},
        AdviceCase{"LinkRejected", 0, 0, kBridgeCallRejected, 0,
                   u"It appears that DCOM is not enabled", 1},
        AdviceCase{"LinkUnlisted", 0, 0, static_cast<int32_t>(0x80004001), 0,
                   u"Unknown error #80004001", 1},
        AdviceCase{"SessionInUse", 0, 0, 0, kBridgeFileInUse,
                   u"QuickBooks UI or a different integrated application has the company file", 1},
        AdviceCase{"SessionCouldNotStart", 0, 0, 0, kBridgeCouldNotStart,
                   u"Could not start QuickBooks.", 1},
        AdviceCase{"SessionNotInitialised", 0, 0, 0, kBridgeNotInitialised,
                   u"QuickBooks did not finish its initialization.", 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Two fakes show both sides of the rule: a RunAs failure leads to a second activation, an access
// denial does not.
TEST(QbConnection, FallsBackToTheLaunchingUserOnlyAfterARunAsFailure) {
    QbFakeCompanyFile file;
    file.activateInteractive = kBridgeRunAsLogonFailure;
    VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
    connection.Connect(u"Books", u"co.qbw");
    EXPECT_EQ(connection.GetActivationMode(), VQuickBooksConnection::kModeLaunching);
    ASSERT_EQ(file.activations.size(), 2u);
    // The recorded text is the bridge kind, the context number and the server, so both attempts
    // used the same context and server.
    EXPECT_EQ(file.activations[0], u"IU@16:Books");
    EXPECT_EQ(file.activations[1], u"LU@16:Books");

    QbFakeCompanyFile denied;
    denied.activateInteractive = kBridgeAccessDenied;
    VQuickBooksConnection second(denied, u"", u"Vantrel Orvane");
    // The returned text is not needed; the helper catches the exception and checks its code.
    FailureOf([&] { second.Connect(u"Books", u"co.qbw"); });
    // The launching activation would have succeeded here, so a single record shows that it was
    // never attempted.
    EXPECT_EQ(denied.activations.size(), 1u);
}

TEST(QbConnection, AnEmptyOrSameNamedServerIsThisComputer) {
    // The fake calls its computer "ledger-host", which the expectations below rely on. The three
    // connections share it, so their activations gather in one list.
    QbFakeCompanyFile file;
    {
        VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
        connection.Connect(u"", u"co.qbw");
    }
    {
        VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
        // Differs from the computer's name only in case and must still count as this computer.
        connection.Connect(u"LEDGER-HOST", u"co.qbw");
    }
    // From here the fake reports that it can't tell its name, which leaves nothing to compare the
    // server with.
    file.knowsComputerName = false;
    {
        VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
        connection.Connect(u"", u"co.qbw");
    }
    ASSERT_EQ(file.activations.size(), 3u);
    // The empty server was replaced by the computer's name, and the context is 5 instead of the 16
    // used for another server.
    EXPECT_EQ(file.activations[0], u"IU@5:ledger-host");
    // The spelling given by the caller is passed on, not the computer's own.
    EXPECT_EQ(file.activations[1], u"IU@5:LEDGER-HOST");
    // Without a known name the empty server stays empty and gets context 16.
    EXPECT_EQ(file.activations[2], u"IU@16:");
}

TEST(QbConnection, OpensLinkAndSessionAndClosesThemOnce) {
    QbFakeCompanyFile file;
    {
        VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
        connection.Close(); // never connected: nothing
        connection.Connect(u"books", u"C:\\co.qbw");
        connection.Close();
        // Neither this second Close nor the destructor at the end of the block may add a call to
        // the record.
        connection.Close();
    }
    // The two colons after OpenLink enclose the empty first constructor argument, and the 2 is the
    // session mode. The session ends before the link closes, with the ticket that BeginFileSession
    // gave.
    std::vector<std::u16string> expected = {u"OpenLink::Vantrel Orvane",
                                            u"BeginFileSession:C:\\co.qbw:2",
                                            u"EndFileSession:ticket-1", u"CloseLink"};
    // Comparing the whole list also catches extra calls, such as one from the Close before
    // Connect.
    EXPECT_EQ(file.calls, expected);
}

TEST(QbConnection, AFailedSessionLeavesTheOpenLinkToTheDestructor) {
    QbFakeCompanyFile file;
    file.beginSession = kBridgeFileInUse;
    {
        VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
        FailureOf([&] { connection.Connect(u"books", u"co.qbw"); });
        // Connect throws without undoing the link, so the connection must remember that it is
        // open.
        EXPECT_TRUE(connection.IsLinkOpen());
    }
    // Checked after the block, because it is the destructor that closes the link.
    EXPECT_EQ(file.calls.back(), u"CloseLink");
}

TEST(QbConnection, AnUnlistedCodeGivesTheBridgeDescription) {
    QbFakeCompanyFile file;
    file.openLink = kBridgeFail;
    // With a description present its text becomes the message; the LinkUnlisted row above has none
    // and gets the number instead.
    file.errorDescription = u"The peer refused the link";
    VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
    EXPECT_EQ(FailureOf([&] { connection.Connect(u"books", u"co.qbw"); }),
              u"The peer refused the link");
}

// --- qbXML ---

TEST(QbXml, EnvelopesOfBothVersions) {
    VXmlDocument document;
    WriteQbXmlEnvelope(document, false);
    // The envelope leaves the document positioned inside QBXMLMsgsRq, so an element added next
    // becomes a request there, as the check of the nested tags shows.
    document.AddElement(u"AccountQueryRq");
    std::u16string v1 = Std(document.GetXmlText());
    EXPECT_EQ(v1.rfind(u"<?xml version=\"1.0\"?>", 0), 0u);
    EXPECT_TRUE(Contains(v1, u"<!DOCTYPE QBXML PUBLIC \"-//INTUIT//DTD QBXML QBD 1.0//EN\">"));
    // The last tag is left open in the expected text, so the check does not depend on how an empty
    // element is closed.
    EXPECT_TRUE(Contains(v1, u"<QBXML><QBXMLMsgsRq onError=\"continueOnError\"><AccountQueryRq"));
    EXPECT_FALSE(Contains(v1, u"qbxml version"));
    EXPECT_LT(v1.find(u"?>"), v1.find(u"<!DOCTYPE"));

    // Reuses the filled document: the new text starts with the declaration and has no DOCTYPE, so
    // the envelope replaces the old content.
    WriteQbXmlEnvelope(document, true);
    std::u16string v2 = Std(document.GetXmlText());
    EXPECT_EQ(v2.rfind(u"<?xml version=\"1.0\"?>", 0), 0u);
    EXPECT_TRUE(Contains(v2, u"<?qbxml version=\"2.0\"?>"));
    EXPECT_FALSE(Contains(v2, u"DOCTYPE"));
}

// A response text paired with the exact message that its check must throw.
struct ResponseCase {
    const char* name;
    const char16_t* response;
    const char16_t* failure; // null: passes
};

class QbXmlResponse : public ::testing::TestWithParam<ResponseCase> {};

TEST_P(QbXmlResponse, IsCheckedBeforeItIsRead) {
    VXmlDocument document;
    document.Load(GetParam().response);
    // Account and Query name the response element to expect, here AccountQueryRs.
    std::u16string message = FailureOf([&] { CheckQbXmlResponse(document, u"Account", u"Query"); });
    if (GetParam().failure == nullptr) {
        EXPECT_EQ(message, u"(none)");
        // A passing check leaves the position where the result elements can be read straight away,
        // without walking the envelope again.
        EXPECT_TRUE(document.FindNextElement(u"AccountRet"));
    } else {
        EXPECT_EQ(message, GetParam().failure);
    }
}

// Joins neighbouring string literals into one char16_t text, the u prefix of the first part
// covering the plain ones. The first argument lands in the QBXMLMsgsRs tag and the second in the
// AccountQueryRs tag.
#define QB_RS(set, attributes)                                                                     \
    u"<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs " set "><AccountQueryRs " attributes              \
    "><AccountRet><ListID>1</ListID></AccountRet></AccountQueryRs></QBXMLMsgsRs></QBXML>"

// Severity decides, not the status code: 530 as a Warning passes, while 1 as "error" fails in
// lower case too. For the message set the number decides: 999 passes and " 1000" fails, its
// leading space kept in the text. A missing status code drops the parentheses. A well-formed
// answer to another query is refused just like foreign XML.
INSTANTIATE_TEST_SUITE_P(
    Cases, QbXmlResponse,
    ::testing::Values(
        ResponseCase{"Ok", QB_RS("", "statusCode=\"0\" statusSeverity=\"Info\""), nullptr},
        ResponseCase{"Warning", QB_RS("", "statusCode=\"530\" statusSeverity=\"Warning\""),
                     nullptr},
        ResponseCase{"SetCode999", QB_RS("messageSetStatusCode=\"999\"", "statusSeverity=\"Info\""),
                     nullptr},
        ResponseCase{"SetCode1000",
                     QB_RS("messageSetStatusCode=\" 1000\"", "statusSeverity=\"Info\""),
                     u"QuickBooks message set failed ( 1000)"},
        ResponseCase{"Error",
                     QB_RS("", "statusCode=\"3100\" statusSeverity=\"Error\" "
                               "statusMessage=\"Name in use\""),
                     u"Name in use (3100)"},
        ResponseCase{"LowerCaseError",
                     QB_RS("", "statusCode=\"1\" statusSeverity=\"error\" statusMessage=\"Bad\""),
                     u"Bad (1)"},
        ResponseCase{"ErrorWithoutCode",
                     QB_RS("", "statusSeverity=\"Error\" statusMessage=\"Refused\""), u"Refused"},
        ResponseCase{"NoQbxml", u"<Other/>", u"Unrecognized XML response from QuickBooks"},
        ResponseCase{"NoMsgsRs", u"<QBXML><Other/></QBXML>",
                     u"Unrecognized XML response from QuickBooks"},
        ResponseCase{"OtherResponse",
                     u"<QBXML><QBXMLMsgsRs><VendorQueryRs statusCode=\"0\"/></QBXMLMsgsRs></QBXML>",
                     u"Unrecognized XML response from QuickBooks"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QbXml, HostVersionsInOrder) {
    QbFakeCompanyFile file;
    VQuickBooksConnection connection(file, u"", u"Vantrel Orvane");
    connection.Connect(u"", u"co.qbw");
    std::vector<Vantrel::String> versions;
    GetSupportedQbXmlVersions(versions, connection);
    ASSERT_EQ(versions.size(), 3u);
    EXPECT_EQ(Std(versions[0]), u"1.0");
    EXPECT_EQ(Std(versions[2]), u"2.0");

    // A host answer without a single version is an error, not an empty result.
    file.versions.clear();
    EXPECT_EQ(FailureOf([&] { GetSupportedQbXmlVersions(versions, connection); }),
              u"Unrecognized XML response from QuickBooks");
}

TEST(QbXml, ParametersMissingText) {
    EXPECT_EQ(FailureOf([] { ThrowMissingQuickBooksParameters(); }),
              u"All required parameters were not passed to module 'QuickBooks'.");
}

// --- Lists ---

class QbLists : public ::testing::Test {
protected:
    // The test framework builds a new fixture for each test, so every list test starts connected,
    // with empty lists and an empty cache.
    QbLists() : connection(file, u"", u"Vantrel Orvane") { connection.Connect(u"", u"co.qbw"); }
    // Must stand before the connection: members are built in this order and destroyed in reverse,
    // and the connection still uses the fake while it closes.
    QbFakeCompanyFile file;
    VQuickBooksConnection connection;
    VStringPairSet cache;
};

TEST_F(QbLists, AccountAndEmployeeListsLeaveOutIncompleteEntries) {
    file.Add(u"Account", u"Sales", {{u"AccountType", u"Income"}, {u"IsActive", u"true"}});
    file.Add(u"Account", u"Old", {{u"AccountType", u"Income"}, {u"IsActive", u"false"}});
    // Has neither a type nor an IsActive field. It is kept, because only an explicit "false"
    // leaves an account out, and its type comes back empty.
    file.Add(u"Account", u"Bank", {});
    std::vector<VQbListEntry> accounts;
    GetAccountList(accounts, connection);
    ASSERT_EQ(accounts.size(), 2u);
    EXPECT_EQ(Std(accounts[0].name), u"Sales");
    EXPECT_EQ(Std(accounts[0].type), u"Income");
    EXPECT_EQ(Std(accounts[1].name), u"Bank");
    EXPECT_TRUE(accounts[1].type.IsEmpty());

    file.Add(u"Employee", u"Ann Smith", {{u"FirstName", u"Ann"}, {u"LastName", u"Smith"}});
    // An empty first name is still a first name, so this entry stays; the next one lacks the field
    // and is left out.
    file.Add(u"Employee", u"Cher", {{u"FirstName", u""}, {u"LastName", u"Cher"}});
    file.Add(u"Employee", u"Nobody", {{u"LastName", u"Nobody"}});
    std::vector<VQbListEntry> employees;
    GetEmployeeList(employees, connection);
    ASSERT_EQ(employees.size(), 2u);
    // The fake sends no FullName for employees, so the name is put together from the two fields.
    // An empty first name must leave no space before "Cher".
    EXPECT_EQ(Std(employees[0].name), u"Ann Smith");
    EXPECT_EQ(Std(employees[1].name), u"Cher");
}

TEST_F(QbLists, ANameNotFoundIsRememberedAndNotAskedAgain) {
    std::u16string expected = u"Vendor not found in QuickBooks (Acme)";
    EXPECT_EQ(FailureOf([&] { FindListIdByFullName(u"Vendor", connection, cache, u"Acme"); }),
              expected);
    // Taken after the first miss, so that later requests show up as a difference.
    size_t asked = file.requests.size();
    // The miss is found in spite of the other case, yet the message quotes the name as asked this
    // time. Cutting five characters removes "Acme)" from the expected text.
    EXPECT_EQ(FailureOf([&] { FindListIdByFullName(u"Vendor", connection, cache, u"ACME"); }),
              expected.substr(0, expected.size() - 5) + u"ACME)");
    EXPECT_EQ(file.requests.size(), asked);

    // Adding it replaces the remembered miss.
    Vantrel::String id = FindOrAddVendor(connection, cache, u"Acme");
    EXPECT_EQ(Std(FindListIdByFullName(u"Vendor", connection, cache, u"acme")), Std(id));
    // One request more, the add itself: the known miss made a query needless, and the lookup after
    // it came from the cache.
    EXPECT_EQ(file.requests.size(), asked + 1);
}

TEST_F(QbLists, EmployeeIsAskedFirstNameFirstThenLastNameFirst) {
    // The stored full name is "Smith, Ann", so the first question, "Ann Smith", finds nothing and
    // the second one is needed.
    std::u16string id =
        file.Add(u"Employee", u"Smith, Ann", {{u"FirstName", u"Ann"}, {u"LastName", u"Smith"}});
    EXPECT_EQ(Std(FindEmployeeListId(u"Smith", u"Ann", connection, cache)), id);
    ASSERT_EQ(file.requests.size(), 2u);
    EXPECT_TRUE(Contains(file.requests[0], u"<EmployeeQueryRq><FullName>Ann Smith</FullName>"));
    // The second query carries a requestID attribute that the first does not have.
    EXPECT_TRUE(Contains(file.requests[1],
                         u"<EmployeeQueryRq requestID=\"0\"><FullName>Smith, Ann</FullName>"));
    EXPECT_EQ(Std(FindEmployeeListId(u"Smith", u"Ann", connection, cache)), id);
    // The answer is cached although only the second spelling was found, so asking again sends
    // nothing.
    EXPECT_EQ(file.requests.size(), 2u);
    EXPECT_EQ(FailureOf([&] { FindEmployeeListId(u"Doe", u"Jo", connection, cache); }),
              u"Employee not found in QuickBooks (Jo Doe)");
}

TEST_F(QbLists, ServiceItemsAreAddedWithTheirParents) {
    // Only the top level exists. Design must be added below it and then Logo below Design, each
    // add needing the list id of its parent.
    file.Add(u"ItemService", u"Consulting");
    Vantrel::String id = FindOrAddServiceItem(connection, cache, u"Consulting:Design:Logo", u"A1");
    const auto* design = file.Find(u"ItemService", u"Consulting:Design");
    const auto* logo = file.Find(u"ItemService", u"Consulting:Design:Logo");
    ASSERT_NE(design, nullptr);
    ASSERT_NE(logo, nullptr);
    // The returned id belongs to the deepest item, not to a parent added on the way.
    EXPECT_EQ(logo->listId, Std(id));
    // The name holds only the last part, the path being carried by the parent's list id. The
    // account is the A1 that the caller gave.
    EXPECT_EQ(logo->content, u"<ItemServiceAdd><Name>Logo</Name><ParentRef><ListID>" +
                                 design->listId +
                                 u"</ListID></ParentRef><SalesOrPurchase><AccountRef><ListID>A1"
                                 u"</ListID></AccountRef></SalesOrPurchase></ItemServiceAdd>");
    // Found again from the cache.
    size_t asked = file.requests.size();
    // Another spelling of the path finds the cached item, so names in the cache are matched
    // without regard to case.
    EXPECT_EQ(FindOrAddServiceItem(connection, cache, u"consulting:design:logo", u"A1"), id);
    EXPECT_EQ(file.requests.size(), asked);

    // A colon at the start separates no parent, so the whole text, colon included, becomes the
    // item's name.
    FindOrAddServiceItem(connection, cache, u":Edge", u"A1");
    ASSERT_NE(file.Find(u"ItemService", u":Edge"), nullptr);
    EXPECT_TRUE(Contains(file.Find(u"ItemService", u":Edge")->content, u"<Name>:Edge</Name>"));
}

TEST(QbParseNumberList, KeepsNonZeroNumbers) {
    std::set<int> numbers;
    // The empty piece between the commas adds nothing, and "x7" gives 7 because the letter is
    // passed over.
    ParseNumberList(u"3,12,,x7", numbers);
    EXPECT_EQ(numbers, (std::set<int>{3, 7, 12}));
    numbers.clear();
    // 0 is dropped as if it were not there, which leaves 5 alone.
    ParseNumberList(u"0,5", numbers);
    EXPECT_EQ(numbers, (std::set<int>{5}));
}

} // namespace
