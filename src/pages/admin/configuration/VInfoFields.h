// The user-defined information fields page: reads the posted definition of one information
// field of an entity and has the field store save or clear it.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;

namespace VInfoFields {

// Module "infoconfig": saves or clears one field's definition.
Vantrel::String InfoConfig(IAdminModuleHost& host);

} // namespace VInfoFields
