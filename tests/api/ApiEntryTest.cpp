// The door of the XML API, without a database: the protocol a body speaks, the refusals of a
// request's header, bodies that are not well-formed XML or not UTF-8, the dispatch of commands
// by name and version in a session that is not logged in, and SOAP's faults.
#include "api/ApiEntry.h"
#include "api/VApiHandler.h"
#include "api/VSoapHandler.h"
#include "api/VXmlStreamOutput.h"
#include "app/VUserContext.h"
#include "base/VXmlDocument.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using Vantrel::String;

namespace {

// The declaration and instruction of an acceptable request, for the cases that write the rest of
// the body by hand because it is wrong or broken.
constexpr const char* head = "<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?>";

// What one posted body led to: the answer without its XML declaration, and the entry function's
// own result, which is true for a SOAP fault and false for the XML API's refusals.
struct Answer {
    std::string text;
    bool fault;
};

// GoogleTest builds a new fixture for each test, so a session is shared by the cases of one test
// but not between tests. The context holds a plain pointer to the session, which is a member of
// the same object and lives as long.
class ApiEntryTest : public testing::Test {
protected:
    ApiEntryTest() : session(nullptr, u"0123456789ABCDEF0123456789ABCDEF", nullptr) {
        context.session = &session;
    }
    // Sends a body through the same steps as a real request, from choosing the protocol to the
    // finished text. The default target has no query part and so names no SOAP service.
    Answer Post(const std::string& body, const char16_t* target = u"/zq.exe") {
        VXmlStreamOutput output;
        const bool fault = ProcessApiRequestBody(context, String(target), body, &output);
        // The output may be finished only after the body has been processed, so the result is
        // stored first and the text taken here.
        Answer answer{output.Finish(), fault};
        // What follows the declaration.
        const size_t end = answer.text.find("?>");
        // The rfind at position 0 asks whether the text starts with a declaration. An answer
        // without one stays whole, even if "?>" stands somewhere in it; otherwise the cut falls
        // just behind those two characters.
        if (answer.text.rfind("<?xml", 0) == 0 && end != std::string::npos)
            answer.text = answer.text.substr(end + 2);
        return answer;
    }
    // Mode and version are put in as given, unchecked and unescaped, so a case can pass a bad one
    // such as "later" or "7.0".
    std::string Request(const std::string& commands, const char* mode = "continue",
                        const char* version = "6.7.4") {
        return std::string("<?xml version=\"1.0\"?><?zqapi version=\"") + version +
               "\"?><Request actionOnError=\"" + mode + "\">" + commands + "</Request>";
    }
    // The three status attributes in the order the handler writes them. The tests compare whole
    // texts, so a changed order or spacing fails them. The severity follows from the code: 0 gives
    // Info, any other code gives Error.
    static std::string Status(int code, const char* message) {
        return "statusCode=\"" + std::to_string(code) + "\" statusMessage=\"" + message +
               "\" statusSeverity=\"" + (code == 0 ? "Info" : "Error") + "\"";
    }

    VUserContext session;
    VApiRequestContext context;
};

} // namespace

TEST(ApiProtocol, TheZqapiInstructionChoosesTheXmlApi) {
    struct Case {
        const char16_t* document;
        // 1 is the XML API, 2 is SOAP, which also takes whatever lacks the instruction.
        int protocol;
    };
    const Case cases[] = {
        {u"<?xml version=\"1.0\"?><?zqapi version=\"6.7.4\"?><Request/>", 1},
        {u"<?ZQAPI version=\"6.7.4\"?><Request/>", 1},
        {u"<?xml version=\"1.0\"?><Request/>", 2},
        // An element of that name is no instruction.
        {u"<zqapi/>", 2},
    };
    for (const Case& c : cases) {
        VXmlDocument document(c.document);
        EXPECT_EQ(DetectApiProtocol(document), c.protocol);
    }
    // The guess works on raw text, for bodies the parser cannot read. The first one has a doubled
    // bracket and an instruction that never ends, yet the marker is found, in any case of letters,
    // and gives 1.
    EXPECT_EQ(GuessApiProtocol("<<?ZqApi oops"), 1);
    EXPECT_EQ(GuessApiProtocol("<soap:Envelope"), 2);
}

// The refused bodies show which check answers: a missing or unknown XML declaration gives 2002, a
// version that is not accepted 2003, a missing Request 2005 and a bad mode 2006. "Other" has no
// actionOnError either, but the missing element is what gets reported. Version "1.0" has a number
// in the version table and is refused all the same.
TEST_F(ApiEntryTest, HeaderRefusalsHaveNoChildren) {
    struct Case {
        std::string body;
        std::string answer;
    };
    const Case cases[] = {
        {"<?zqapi version=\"6.7.4\"?><Request actionOnError=\"stop\"/>",
         "<Response " + Status(2002, "Unsupported XML version") + "/>"},
        {"<?xml version=\"1.1\"?><?zqapi version=\"6.7.4\"?><Request actionOnError=\"stop\"/>",
         "<Response " + Status(2002, "Unsupported XML version") + "/>"},
        {Request("", "stop", "1.0"),
         "<Response " + Status(2003, "Unsupported ZQAPI version") + "/>"},
        {Request("", "stop", "7.0"),
         "<Response " + Status(2003, "Unsupported ZQAPI version") + "/>"},
        {std::string(head) + "<Other/>",
         "<Response " + Status(2005, "Required tag missing: Request") + "/>"},
        {std::string(head) + "<Request/>",
         "<Response " + Status(2006, "Invalid or missing attribute: Request.actionOnError") + "/>"},
        {Request("", "later"),
         "<Response " + Status(2006, "Invalid or missing attribute: Request.actionOnError") + "/>"},
        // An empty request succeeds with no results.
        {Request(""), "<Response " + Status(0, "Success") + "></Response>"},
        {Request("", "STOP"), "<Response " + Status(0, "Success") + "></Response>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Answer answer = Post(c.body);
        // The exact comparison also tells a refusal, one self-closed Response element, from an
        // empty success, which has a start and an end tag.
        EXPECT_EQ(answer.text, c.answer);
        // A refusal by the XML API is an ordinary answer and must not be reported as a fault.
        EXPECT_FALSE(answer.fault);
    }
}

TEST_F(ApiEntryTest, BodiesThatAreNotWellFormedXml) {
    // Opens 300 elements inside Request and closes none, so the reader has to cope with deep
    // nesting and still give the usual refusal.
    const std::string deep = std::string(head) + "<Request actionOnError=\"stop\">" + [] {
        std::string nest;
        for (int i = 0; i < 300; ++i)
            nest += "<a>";
        return nest;
    }();
    struct Case {
        std::string body;
        std::string answer;
        // When this is true, the answer field is left empty and not compared; the loop looks for
        // the fault's message instead.
        bool fault;
    };
    const std::string malformed = "<Response " + Status(2004, "Malformed XML") + "/>";
    // The length 33 is the element's 31 characters, the zero and the "x"; without it the string
    // would stop at the zero and be a valid request. For encodings the declaration decides:
    // ISO-8859-1 is answered with 2024 even when the body is plain ASCII, while the same stray
    // byte without that declaration counts as malformed, 2004.
    const Case cases[] = {
        {std::string(head) + "<Request actionOnError=\"stop\">", malformed, false},
        {deep, malformed, false},
        // The zero ends the text the reader sees: not what was sent.
        {std::string(head) + std::string("<Request actionOnError=\"stop\"/>\0x", 33), malformed,
         false},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?zqapi version=\"6.7.4\"?>"
         "<Request actionOnError=\"stop\"/>",
         "<Response " + Status(2024, "Unsupported encoding scheme") + "/>", false},
        // Not UTF-8, with and without a declaration of its own encoding.
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><?zqapi version=\"6.7.4\"?>"
         "<Request actionOnError=\"stop\">\xE9</Request>",
         "<Response " + Status(2024, "Unsupported encoding scheme") + "/>", false},
        {std::string(head) + "<Request actionOnError=\"stop\">\xE9</Request>", malformed, false},
        // Without the marker: SOAP's fault.
        {"<soap:Envelope>", "", true},
    };
    for (const Case& c : cases) {
        // Shortened because the deeply nested body alone has 900 characters of tags.
        SCOPED_TRACE(c.body.substr(0, 120));
        const Answer answer = Post(c.body);
        // Just the message is checked here; the complete fault envelope is compared in
        // SoapRequestsAreAnsweredWithFaults.
        if (c.fault)
            EXPECT_NE(answer.text.find("<faultstring>Malformed XML</faultstring>"),
                      std::string::npos)
                << answer.text;
        else
            EXPECT_EQ(answer.text, c.answer);
        EXPECT_EQ(answer.fault, c.fault);
    }
}

// The session is never logged in, which makes the lookup visible without a database: a command
// that is found is answered with 2007, one that is not with 2018. The lookup therefore has to come
// before the login check.
TEST_F(ApiEntryTest, CommandsAreFoundByNameInTheirVersion) {
    struct Case {
        std::string body;
        std::string answer;
    };
    // The Response reports success once the header is accepted. A failing command carries its
    // error on its own element and leaves this status alone.
    const std::string open = "<Response " + Status(0, "Success") + ">";
    const std::string notLoggedIn = Status(2007, "Access Denied - You are not logged in");
    // The place of commandId differs: after the status for a known command (c1), before it for an
    // unrecognized one (c2). ClientNamesQuery exists in version 5 alone, so "6.7" (6) does not
    // know it and "6.5" (5) does. In stop mode the SessionQuery after the failed Nope leaves no
    // element in the answer.
    const Case cases[] = {
        // The table's spelling, whatever the request's; the commandId first when given.
        {Request("<sessionquery commandId=\"c1\"/>"),
         open + "<SessionQueryRs " + notLoggedIn + " commandId=\"c1\"/></Response>"},
        {Request("<Nope commandId=\"c2\"/>"), open + "<UnrecognizedCommandRs commandId=\"c2\" " +
                                                  Status(2018, "Tag not recognized: Nope") +
                                                  "/></Response>"},
        // A command of another version only.
        {Request("<ClientNamesQuery/>", "continue", "6.7"),
         open + "<UnrecognizedCommandRs " + Status(2018, "Tag not recognized: ClientNamesQuery") +
             "/></Response>"},
        {Request("<ClientNamesQuery/>", "continue", "6.5"),
         open + "<ClientNamesQueryRs " + notLoggedIn + "/></Response>"},
        // Continue runs on; stop stops after the failure.
        {Request("<Nope/><SessionQuery/>"),
         open + "<UnrecognizedCommandRs " + Status(2018, "Tag not recognized: Nope") +
             "/><SessionQueryRs " + notLoggedIn + "/></Response>"},
        {Request("<Nope/><SessionQuery/>", "stop"), open + "<UnrecognizedCommandRs " +
                                                        Status(2018, "Tag not recognized: Nope") +
                                                        "/></Response>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        EXPECT_EQ(Post(c.body).text, c.answer);
    }
}

// The envelope is well formed and the same in both cases, so the fault depends on the target
// alone. The service's name is what follows the question mark: the first target has none, the
// second names one that was not registered.
TEST_F(ApiEntryTest, SoapRequestsAreAnsweredWithFaults) {
    const std::string envelope =
        "<?xml version=\"1.0\"?><soap:Envelope "
        "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body><GetBill/>"
        "</soap:Body></soap:Envelope>";
    struct Case {
        const char16_t* target;
        const char* fault;
    };
    const Case cases[] = {
        {u"/zq.exe", "Unable to determine service requested"},
        {u"/acme/zq.exe?Billing", "Billing is an unknown service"},
    };
    for (const Case& c : cases) {
        const Answer answer = Post(envelope, c.target);
        EXPECT_TRUE(answer.fault);
        // The whole envelope is compared, so the order of the namespace declarations counts as
        // well.
        EXPECT_EQ(answer.text,
                  std::string("<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/"
                              "envelope/\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
                              "xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\"><soap:Body>"
                              "<soap:Fault><faultcode>soap:Client</faultcode><faultstring>") +
                      c.fault + "</faultstring></soap:Fault></soap:Body></soap:Envelope>");
    }
}

// A registered service answers its methods; the envelope is found by its "soap" prefix.
TEST_F(ApiEntryTest, ARegisteredServiceAnswersItsMethods) {
    // A static's initializer runs once in a process, so repeating the test in the same run does
    // not register Echo a second time. Nothing here removes the service, and it stays known to
    // later tests.
    static const bool registered = [] {
        auto service = std::make_unique<VSoapService>(String(u"Echo"));
        service->AddMethod(String(u"Say"),
                           [](ISQLDatabase*, VUserContext*, VXmlCallbackDocument& call) {
                               // The handler returns just the content of the reply; the caller
                               // wraps it in an element named after the method, here SayResponse.
                               auto result = std::make_shared<VXmlCallbackDocument>();
                               // Going back to the start makes the next search land on the
                               // method's own element, Say, whose text "hi" becomes the content of
                               // Said.
                               call.Reset();
                               call.FindNextElement(nullptr);
                               result->StartElement(u"Said", call.GetText().GetText());
                               return result;
                           });
        // The registry takes ownership, so the methods have to be added before this line; the
        // local pointer is empty after it.
        VSoapServiceRegistry::Get().Add(std::move(service));
        return true;
    }();
    ASSERT_TRUE(registered);
    const std::string ns = "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"";
    struct Case {
        std::string body;
        std::string inside; // what the envelope holds
        bool fault;
    };
    // The fault code tells whose side failed: a method the service lacks gives soap:Server, an
    // envelope without a usable part gives soap:Client. The last case binds "env" to the same
    // namespace address as the others bind "soap" and is still not recognized.
    const Case cases[] = {
        {"<soap:Envelope " + ns + "><soap:Body><Say>hi</Say></soap:Body></soap:Envelope>",
         "<soap:Body><SayResponse xmlns=\"urn:orvane:api\"><Said>hi</Said></SayResponse>"
         "</soap:Body>",
         false},
        {"<soap:Envelope " + ns + "><soap:Body><Shout/></soap:Body></soap:Envelope>",
         "<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>Could not find "
         "handler for method Shout</faultstring></soap:Fault></soap:Body>",
         true},
        {"<soap:Envelope " + ns + "><soap:Header/></soap:Envelope>",
         "<soap:Body><soap:Fault><faultcode>soap:Client</faultcode><faultstring>Could not find "
         "SOAP Body</faultstring></soap:Fault></soap:Body>",
         true},
        {"<env:Envelope xmlns:env=\"http://schemas.xmlsoap.org/soap/envelope/\"><env:Body><Say/>"
         "</env:Body></env:Envelope>",
         "<soap:Body><soap:Fault><faultcode>soap:Client</faultcode><faultstring>Could not find "
         "SOAP Envelope</faultstring></soap:Fault></soap:Body>",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The target says "echo" while the service was registered as "Echo": the name is matched
        // without regard to case.
        const Answer answer = Post(c.body, u"/zq.exe?echo");
        EXPECT_EQ(answer.fault, c.fault);
        const size_t start = answer.text.find("<soap:Body>");
        // Without a body the position would be npos, and substr would throw; the assertion stops
        // first and shows the answer.
        ASSERT_NE(start, std::string::npos) << answer.text;
        // Comparing from the body to the end leaves out the envelope's opening tag but proves that
        // nothing follows the expected content except the closing one.
        EXPECT_EQ(answer.text.substr(start), c.inside + "</soap:Envelope>");
    }
}
