// The first-run setup of a new company database: how the system is used, which approvals apply,
// and the first password of the built-in accounts "root" and "admin". Without a signed-in
// session it works only until the root user has a password; afterwards only a signed-in
// administrator (the root user or a holder of AdminMenu) reaches it. Every write of one request
// is made in one transaction.
#pragma once

#include "base/StringT.h"

class IPageModuleHost;

namespace VSetupModule {

Vantrel::String Setup(IPageModuleHost& host);

} // namespace VSetupModule
