// The page-module table: every module a page request may name, in table order, with what it
// does (reads, or changes data or the session's sign-in), who may run it and its handler. The
// page layer registers it, with the page road's session checks and image short cuts, into the
// application's registry once at start.
#pragma once

#include "app/VPageGate.h"
#include "app/VPageModuleRegistry.h"
#include "base/StringT.h"

#include <vector>

class IAdminModuleHost;

namespace VPageModuleTable {

using Use = VPageModuleRegistry::Use;
// A module that runs with the worker as its host.
using HostHandler = Vantrel::String (*)(IAdminModuleHost& host);

struct Module {
    const char16_t* name;
    Use use;
    // Who may run the module before it runs. Null: anyone (the module checks for itself).
    // Otherwise the page gate's line of a page whose forms post to the module, so that page and
    // module keep one permission: root, or a signed-in user holding the line's action (no
    // action: any signed-in user, for a module that acts only on the user's own records).
    const PageGate::Page* gate;
    // The gated modules' handler, run through VAdminModule::Run; the others run `worker`.
    HostHandler handler;
    VPageModuleRegistry::Handler worker;
    // A gated module's answer to a refused user on the page road; null: VAdminModule::Run's.
    HostHandler refusal = nullptr;

    // The action the gate needs; null when any signed-in user (or anyone) may run it.
    const char16_t* Action() const { return gate ? gate->action : nullptr; }
};

// The whole table, in order.
const std::vector<Module>& GetModules();
// Fills the application's registry with the table and the road services; once per process
// (later calls do nothing).
void Register();

} // namespace VPageModuleTable
