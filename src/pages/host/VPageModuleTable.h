// The page-module table: every module a page request may name, in table order, with what it
// does (reads, or changes data or the session's sign-in), who may run it and its handler. The
// page layer registers it, with the page road's session checks and image short cuts, into the
// application's registry once at start.
#pragma once

#include "app/VPageModuleRegistry.h"
#include "base/StringT.h"

#include <vector>

class IAdminModuleHost;

namespace VPageModuleTable {

using Use = VPageModuleRegistry::Use;
// A module that runs with the worker as its host.
using HostHandler = Vantrel::String (*)(IAdminModuleHost& host);

// Who may run a module before it runs: anyone (the module checks for itself), or a signed-in
// user who is root or holds the action (no action: any signed-in user, for a module that acts
// only on the user's own records).
enum class Gate { Open, Action };

struct Module {
    const char16_t* name;
    Use use;
    Gate gate;
    const char16_t* action;
    // The gated modules' handler; the others run through `worker`.
    HostHandler handler;
    VPageModuleRegistry::Handler worker;
};

// The whole table, in order.
const std::vector<Module>& GetModules();
// Fills the application's registry with the table and the road services; once per process
// (later calls do nothing).
void Register();

} // namespace VPageModuleTable
