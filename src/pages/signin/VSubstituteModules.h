// The self-service modules beside sign-in: a user names the substitutes who may act for him
// (changeproxy), and the help page finds the help file of the current page (help).
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace VSubstituteModules {

Vantrel::String ChangeProxy(IFormModuleHost& host);
Vantrel::String Help(IFormModuleHost& host);

} // namespace VSubstituteModules
