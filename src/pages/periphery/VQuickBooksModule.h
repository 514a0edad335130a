// The quickbooks page: links the server to a QuickBooks company file (attemptlink: the host's
// qbXML versions, its accounts and employees for the page's choices, and the stored server and
// file) and uploads the approved work of a date range into it (upload: timesheets, expenses and
// time off, then the collected bills and invoices, with numbered failure reports).
//
// The bridge peers come from the ini (section QUICKBOOKS, BRIDGEPEERS: "host:port" entries);
// the server name a user stores only chooses among them.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VQuickBooksModule {

Vantrel::String QuickBooks(IAdminModuleHost& host);

} // namespace VQuickBooksModule
