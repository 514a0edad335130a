// An in-process company file behind a fake bridge: lists of accounts, employees, customers and
// jobs, service items and vendors, a host with its qbXML versions; queries by full name or list
// id; adds that answer new list ids; recorded time tracking, bill and invoice adds; and scripted
// failures (activation and link codes, a refused request, a failed message set).
#pragma once

#include "platform/AccountingBridge.h"

#include "base/VXmlDocument.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Plays both the bridge factory and the company file behind it. Activate records the attempt and
// hands out a bridge that refers back to this object, so the object must outlive the bridges.
// Submitted requests reach Answer, which records them, applies scripted failures and then serves
// queries and adds from the lists kept by name. Tests set the public result fields before a call
// and read the public records after it; the scope class at the end installs the fake for code that
// takes its bridge from the global override.
class QbFakeCompanyFile : public Vantrel::Platform::AccountingBridgeFactory {
public:
    struct Entry {
        // Unique within the fake, as it comes from one running counter: the first is "LID-100".
        std::u16string listId;
        std::u16string fullName;
        // Sent back as child elements of the entry, so a field left out here is missing from the
        // answer, which differs from an empty one.
        std::map<std::u16string, std::u16string> fields; // FirstName, AccountType, IsActive...
        std::u16string content;                          // the Add element's text for added entries
    };
    // A refused request: the skip-th next request of that name (e.g. "TimeTrackingAddRq") is
    // answered with the status (or a failed message set when messageSetCode is not empty).
    struct Failure {
        std::u16string requestName;
        int skip = 0;
        std::u16string code = u"3100";
        std::u16string severity = u"Error";
        std::u16string message = u"The request failed";
        // When set, it takes precedence, and the code, severity and message above are not used.
        std::u16string messageSetCode;
    };

    QbFakeCompanyFile();

    // The lists: "Account", "Customer", "Employee", "ItemService", "Vendor".
    std::u16string Add(const std::u16string& list, const std::u16string& fullName,
                       std::map<std::u16string, std::u16string> fields = {});
    // Ignores case and gives null when the list or the name is missing. The pointer leads into a
    // vector, so a later add to the same list may invalidate it.
    const Entry* Find(const std::u16string& list, const std::u16string& fullName) const;
    // Creates the list if it does not exist yet. The reference stays valid when other lists are
    // added.
    std::vector<Entry>& List(const std::u16string& list) { return m_lists[list]; }

    // Results of the bridge calls.
    int32_t activateInteractive = 0;
    // As for the interactive result, a negative value fails the activation and 0 or more hands out
    // a bridge.
    int32_t activateLaunching = 0;
    int32_t openLink = 0;
    int32_t beginSession = 0;
    std::u16string errorDescription;
    bool knowsComputerName = true;
    std::u16string computerName = u"ledger-host";
    std::vector<std::u16string> versions = {u"1.0", u"1.1", u"2.0"};
    // Each entry works once and is removed when it is used. Entries for other request names are
    // left alone.
    std::vector<Failure> failures;
    // When not 0: the bridge is lost right after it accepted that many transactions more; the
    // last of them is kept unanswered, and nothing is answered after it.
    int loseAfterTransactions = 0;
    // Set when the countdown above reaches 0; the fake never sets it back, so later submits fail
    // too.
    bool lost = false;

    // What happened.
    std::vector<std::u16string> activations; // "IU@5:server", "LU@16:server"
    std::vector<std::u16string> calls;       // OpenLink, BeginFileSession, ... in order
    // Includes requests that were refused by a scripted failure, but none submitted after the
    // bridge was lost.
    std::vector<std::u16string> requests;    // every submitted document
    // The accepted transaction adds, by request name ("TimeTrackingAddRq", "BillAddRq",
    // "InvoiceAddRq"), each the text of its add element.
    std::map<std::u16string, std::vector<std::u16string>> transactions;
    // Counts documents, not elements, by searching for "<" and the name, so a longer element name
    // with the same start counts too.
    int CountRequests(const std::u16string& requestName) const;

    int32_t Activate(Vantrel::Platform::BridgeKind kind, int context, const std::u16string& server,
                     std::unique_ptr<Vantrel::Platform::AccountingBridge>& bridge) override;
    bool GetComputerName(std::u16string& name) override;

    std::u16string Answer(const std::u16string& request);

private:
    std::map<std::u16string, std::vector<Entry>> m_lists;
    // Shared by list entries and transactions, so an entry LID-100 may be followed by a
    // transaction TXN-101.
    int m_nextId = 100;
};

// Puts the fake in place of the production bridge for the scope.
class QbFakeBridgeScope {
public:
    explicit QbFakeBridgeScope(QbFakeCompanyFile& file);
    ~QbFakeBridgeScope();

private:
    // The override found at construction. Putting it back lets scopes nest, provided that they end
    // in reverse order.
    Vantrel::Platform::AccountingBridgeFactory* m_previous;
};

// --- Implementation ---

namespace QbFakeDetail {

inline std::u16string Std(const Vantrel::String& text) {
    return std::u16string(text.GetText(), text.GetLength());
}

// Uses the comparison of the program's own string class, so that the fake ignores case in the same
// way.
inline bool SameText(const std::u16string& a, const std::u16string& b) {
    return Vantrel::String(std::u16string_view(a))
               .CompareIgnoringCase(Vantrel::String(std::u16string_view(b))) == 0;
}

inline std::u16string Escape(const std::u16string& text) {
    std::u16string out;
    // One pass over the source, so the ampersands of the entities are not escaped again: "A & B"
    // becomes "A &amp; B". Apostrophes may stay, since the fake puts its attributes in double
    // quotes.
    for (char16_t c : text) {
        switch (c) {
        case u'&':
            out += u"&amp;";
            break;
        case u'<':
            out += u"&lt;";
            break;
        case u'>':
            out += u"&gt;";
            break;
        case u'"':
            out += u"&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Has no state of its own apart from the reference; results and records live in the company file,
// where tests can reach them after the bridge is gone.
class FakeBridge : public Vantrel::Platform::AccountingBridge {
public:
    explicit FakeBridge(QbFakeCompanyFile& file) : m_file(file) {}
    int32_t OpenLink(const std::u16string& id, const std::u16string& name) override {
        // Recorded before the result is returned, so a failed link appears in the calls as well.
        m_file.calls.push_back(u"OpenLink:" + id + u":" + name);
        return m_file.openLink;
    }
    int32_t CloseLink() override {
        m_file.calls.push_back(u"CloseLink");
        return 0;
    }
    int32_t BeginFileSession(const std::u16string& file, int mode,
                             std::u16string& ticket) override {
        // The mode is written as one character, so 2 gives "2"; this holds for 0 to 9.
        m_file.calls.push_back(u"BeginFileSession:" + file + u":" +
                               std::u16string(1, static_cast<char16_t>(u'0' + mode)));
        // Only a negative code is a failure. The ticket is left as it was then.
        if (m_file.beginSession < 0)
            return m_file.beginSession;
        ticket = u"ticket-1";
        return 0;
    }
    int32_t EndFileSession(const std::u16string& ticket) override {
        m_file.calls.push_back(u"EndFileSession:" + ticket);
        return 0;
    }
    int32_t SubmitRequest(const std::u16string& ticket, const std::u16string& request,
                          std::u16string& response) override {
        // Only the ticket given by BeginFileSession is accepted, so a request outside a session
        // fails.
        if (ticket != u"ticket-1")
            return Vantrel::Platform::kBridgeFail;
        // Stands before Answer, so that a lost bridge neither records nor carries out the request.
        if (m_file.lost)
            return Vantrel::Platform::kBridgeServerUnavailable;
        response = m_file.Answer(request);
        // Answer itself may have lost the bridge. The transaction is then stored, but the caller
        // gets a failure code and can't tell that it was accepted.
        return m_file.lost ? Vantrel::Platform::kBridgeServerUnavailable : 0;
    }
    std::u16string GetErrorDescription() override { return m_file.errorDescription; }

private:
    QbFakeCompanyFile& m_file;
};

} // namespace QbFakeDetail

using QbFakeDetail::Escape;
using QbFakeDetail::SameText;
using QbFakeDetail::Std;

inline QbFakeCompanyFile::QbFakeCompanyFile() = default;

inline std::u16string QbFakeCompanyFile::Add(const std::u16string& list,
                                             const std::u16string& fullName,
                                             std::map<std::u16string, std::u16string> fields) {
    Entry entry;
    entry.listId = u"LID-" + Std(Vantrel::String(m_nextId++, 10));
    entry.fullName = fullName;
    entry.fields = std::move(fields);
    // Stores a copy, so the entry can still supply the id returned below. Names are not checked
    // for duplicates; a second entry of the same name is added behind the first, which Find goes
    // on returning.
    m_lists[list].push_back(entry);
    return entry.listId;
}

inline const QbFakeCompanyFile::Entry*
QbFakeCompanyFile::Find(const std::u16string& list, const std::u16string& fullName) const {
    // The index operator would create a missing list and is not available in a const method.
    auto it = m_lists.find(list);
    if (it == m_lists.end())
        return nullptr;
    for (const Entry& entry : it->second)
        if (SameText(entry.fullName, fullName))
            return &entry;
    return nullptr;
}

inline int QbFakeCompanyFile::CountRequests(const std::u16string& requestName) const {
    int count = 0;
    for (const std::u16string& request : requests)
        if (request.find(u"<" + requestName) != std::u16string::npos)
            ++count;
    return count;
}

inline int32_t
QbFakeCompanyFile::Activate(Vantrel::Platform::BridgeKind kind, int context,
                            const std::u16string& server,
                            std::unique_ptr<Vantrel::Platform::AccountingBridge>& bridge) {
    bool interactive = kind == Vantrel::Platform::BridgeKind::InteractiveUser;
    // Recorded before the outcome is known, so failed attempts count too. A launching attempt with
    // context 16 on Books reads "LU@16:Books".
    activations.push_back(std::u16string(interactive ? u"IU@" : u"LU@") +
                          Std(Vantrel::String(context, 10)) + u":" + server);
    int32_t result = interactive ? activateInteractive : activateLaunching;
    // On failure the caller's pointer is left untouched.
    if (result >= 0)
        bridge = std::make_unique<QbFakeDetail::FakeBridge>(*this);
    return result;
}

inline bool QbFakeCompanyFile::GetComputerName(std::u16string& name) {
    // The name is filled in even when the result is false, so a caller has to go by the result.
    name = computerName;
    return knowsComputerName;
}

// Walks to the first request in the message set and answers that one only. Failures come first,
// then the host query, list queries and adds; a name that fits none of them gets status 3 with
// severity Error.
inline std::u16string QbFakeCompanyFile::Answer(const std::u16string& request) {
    requests.push_back(request);
    VXmlDocument document;
    document.Load(Vantrel::String(std::u16string_view(request)).GetText());
    document.Reset();
    document.FindNextElement(u"QBXML");
    document.EnterElement();
    document.FindNextElement(u"QBXMLMsgsRq");
    document.EnterElement();
    document.FindNextElement();
    std::u16string requestName = Std(document.GetName());
    // "VendorAddRq" becomes "VendorAdd", which gives the response name by adding "Rs" and the list
    // name by cutting off "Add".
    std::u16string base = requestName.substr(0, requestName.size() - 2); // without "Rq"
    // The last tag is left open on purpose, so that a failed message set can still add its
    // attributes.
    std::u16string head = u"<?xml version=\"1.0\"?><QBXML><QBXMLMsgsRs";

    // Runs before any list is touched, so a refused add leaves no entry and no transaction behind.
    for (auto it = failures.begin(); it != failures.end(); ++it) {
        if (it->requestName != requestName)
            continue;
        // With skip 2 the first two matching requests count it down to 0 and go on, and the third
        // is refused. A skipped entry does not end the search, so a later entry for the same name
        // may still apply.
        if (it->skip-- > 0)
            continue;
        // Copied first, because erase destroys the element that the iterator points to.
        Failure failure = *it;
        failures.erase(it);
        if (!failure.messageSetCode.empty())
            return head + u" messageSetCode=\"x\" messageSetStatusCode=\"" +
                   failure.messageSetCode + u"\"></QBXMLMsgsRs></QBXML>";
        return head + u"><" + base + u"Rs statusCode=\"" + failure.code + u"\" statusSeverity=\"" +
               failure.severity + u"\" statusMessage=\"" + Escape(failure.message) +
               u"\"/></QBXMLMsgsRs></QBXML>";
    }

    // Wraps a body in a successful response. The severity is Info for any code given, so the "1"
    // for an empty query is not an error.
    auto respond = [&](const std::u16string& body, const char16_t* code = u"0") {
        return head + u"><" + base + u"Rs statusCode=\"" + code +
               u"\" statusSeverity=\"Info\" statusMessage=\"Status OK\">" + body + u"</" + base +
               u"Rs></QBXMLMsgsRs></QBXML>";
    };
    auto entryXml = [](const std::u16string& list, const Entry& entry) {
        std::u16string xml = u"<" + list + u"Ret><ListID>" + entry.listId + u"</ListID>";
        // Employees are sent without FullName, which leaves their name to the FirstName and
        // LastName fields.
        if (list != u"Employee")
            xml += u"<FullName>" + Escape(entry.fullName) + u"</FullName>";
        for (const auto& [name, value] : entry.fields)
            xml += u"<" + name + u">" + Escape(value) + u"</" + name + u">";
        return xml + u"</" + list + u"Ret>";
    };

    // Has to come before the general query branch: "HostQuery" ends in "Query" too and would be
    // taken for a list called "Host".
    if (base == u"HostQuery") {
        std::u16string body = u"<HostRet><ProductName>Ledger</ProductName>";
        for (const std::u16string& version : versions)
            body += u"<SupportedQBXMLVersion>" + version + u"</SupportedQBXMLVersion>";
        return respond(body + u"</HostRet>");
    }
    // The size test keeps the subtraction from wrapping below zero, and it demands a list name in
    // front of the suffix.
    if (base.size() > 5 && base.compare(base.size() - 5, 5, u"Query") == 0) {
        std::u16string list = base.substr(0, base.size() - 5);
        Vantrel::String fullName, listId;
        document.ResetChild();
        bool byName = document.FindChildElement(u"FullName");
        if (byName)
            fullName = document.GetChildText();
        // Starts again at the first child, so the two elements may come in either order.
        document.ResetChild();
        bool byId = document.FindChildElement(u"ListID");
        if (byId)
            listId = document.GetChildText();
        std::u16string body;
        // A list not seen before is created empty here, so querying it gives "nothing found", not
        // an error.
        for (const Entry& entry : m_lists[list]) {
            bool employeeName = false;
            if (list == u"Employee") {
                auto first = entry.fields.find(u"FirstName");
                auto last = entry.fields.find(u"LastName");
                std::u16string f = first == entry.fields.end() ? u"" : first->second;
                std::u16string l = last == entry.fields.end() ? u"" : last->second;
                // Employees also answer to "Smith, Ann" built from their fields, whatever their
                // stored full name is.
                employeeName = byName && SameText(l + u", " + f, Std(fullName));
            }
            // A query with neither name nor id returns the whole list. Names are compared without
            // case, list ids exactly.
            if ((byName && (SameText(entry.fullName, Std(fullName)) || employeeName)) ||
                (byId && entry.listId == Std(listId)) || (!byName && !byId))
                body += entryXml(list, entry);
        }
        return respond(body, body.empty() ? u"1" : u"0");
    }
    if (base.size() > 3 && base.compare(base.size() - 3, 3, u"Add") == 0) {
        std::u16string list = base.substr(0, base.size() - 3);
        document.EnterElement();
        document.FindNextElement((list + u"Add").c_str());
        int start = 0, end = 0;
        // The end position is inclusive, hence the + 1 below: 10 to 19 is ten characters. The text
        // is cut from the request itself, so tests see the add element exactly as it was sent.
        document.GetRange(start, end);
        std::u16string content = request.substr(start, end - start + 1);
        // Transactions are kept as text by request name and never enter the lists, so queries
        // don't find them.
        if (list == u"TimeTracking" || list == u"Bill" || list == u"Invoice") {
            transactions[requestName].push_back(content);
            // With 2, the first add brings it to 1 and the second to 0, which loses the bridge
            // after that second one is stored. At 0 the first test stops, so nothing is counted.
            if (loseAfterTransactions > 0 && --loseAfterTransactions == 0)
                lost = true;
            return respond(u"<" + list + u"Ret><TxnID>TXN-" + Std(Vantrel::String(m_nextId++, 10)) +
                           u"</TxnID></" + list + u"Ret>");
        }
        Vantrel::String name, parentId;
        document.ResetChild();
        if (document.FindChildElement(u"Name"))
            name = document.GetChildText();
        document.ResetChild();
        if (document.FindChildElement(u"ParentRef")) {
            VXmlDocument parent;
            // The parent's list id is read from a copy, which keeps the main document's position
            // on the add element.
            document.CopyChild(parent);
            parent.Reset();
            parent.FindNextElement();
            parent.FindChildElement(u"ListID");
            parentId = parent.GetChildText();
        }
        std::u16string fullName = Std(name);
        // Design under Consulting becomes "Consulting:Design", the form that queries and Find
        // expect. Without a matching parent the bare name stays. The loop ends before Add, which
        // may move the entries of this same list.
        for (const Entry& entry : m_lists[list])
            if (!parentId.IsEmpty() && entry.listId == Std(parentId))
                fullName = entry.fullName + u":" + fullName;
        std::map<std::u16string, std::u16string> fields;
        // The type is the only sent value kept as a field; the rest of an added entry can be read
        // from its content.
        if (list == u"Account") {
            document.ResetChild();
            if (document.FindChildElement(u"AccountType"))
                fields[u"AccountType"] = Std(document.GetChildText());
        }
        std::u16string id = Add(list, fullName, fields);
        // Add appends at the end, so the last entry is the new one.
        m_lists[list].back().content = content;
        return respond(entryXml(list, m_lists[list].back()));
    }
    return head + u"><" + base +
           u"Rs statusCode=\"3\" statusSeverity=\"Error\" "
           u"statusMessage=\"Unknown request\"/></QBXMLMsgsRs></QBXML>";
}

// The override holds a plain pointer to the file, which must therefore live longer than this
// scope.
inline QbFakeBridgeScope::QbFakeBridgeScope(QbFakeCompanyFile& file)
    : m_previous(Vantrel::Platform::SetAccountingBridgeOverride(&file)) {}

inline QbFakeBridgeScope::~QbFakeBridgeScope() {
    Vantrel::Platform::SetAccountingBridgeOverride(m_previous);
}
