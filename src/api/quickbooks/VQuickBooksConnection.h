// One conversation with QuickBooks through the accounting bridge: activation (the interactive
// user's bridge first, the launching user's when the first cannot log on), the link under the
// application's name, a session on the company file, and request documents carried as text.
// Every failure is a VTsHardException 555 whose text tells the administrator what to check.
#pragma once

#include "base/StringT.h"
#include "base/VTsException.h"
#include "platform/AccountingBridge.h"

#include <cstdint>
#include <memory>

// A request that the bridge carried off and never answered: QuickBooks may or may not hold it,
// and nothing more can be sent on this connection.
class VQbBridgeLost : public VTsHardException {
public:
    explicit VQbBridgeLost(const char16_t* message)
        : VException(555, message), VTsHardException(555, message) {}
};

class VQuickBooksConnection {
public:
    // Activation modes: none yet, or the kind that answered.
    enum : int { kModeNone = 0, kModeInteractive = 1, kModeLaunching = 2 };

    // The bridges come from the factory, which must outlive the connection.
    VQuickBooksConnection(Vantrel::Platform::AccountingBridgeFactory& factory,
                          const Vantrel::String& applicationId,
                          const Vantrel::String& applicationName);
    VQuickBooksConnection(const VQuickBooksConnection&) = delete;
    VQuickBooksConnection& operator=(const VQuickBooksConnection&) = delete;
    ~VQuickBooksConnection();

    // Activates the bridge (once), opens the link and begins the session on the company file.
    // An empty server name means this computer.
    void Connect(const Vantrel::String& serverName, const Vantrel::String& companyFile);
    // Sends one request document; answers the response document. A refusal of the request
    // processor is a VTsHardException; a request left unanswered is a VQbBridgeLost.
    Vantrel::String ProcessRequest(const Vantrel::String& request);
    // Ends the session and the link; never throws.
    void Close();

    int GetActivationMode() const { return m_mode; }
    bool IsLinkOpen() const { return m_linkOpen; }

    // The text of a failure code when no advice names it: the bridge's description, else the
    // system's message for the code, else "Unknown error #XXXXXXXX".
    Vantrel::String ErrorText(int32_t code) const;

private:
    [[noreturn]] void Fail(int32_t code, const char16_t* advice) const;

    Vantrel::Platform::AccountingBridgeFactory& m_factory;
    Vantrel::String m_applicationId;
    Vantrel::String m_applicationName;
    std::unique_ptr<Vantrel::Platform::AccountingBridge> m_bridge;
    std::u16string m_ticket;
    bool m_linkOpen = false;
    int m_mode = kModeNone;
};
