// The system configuration pages: the configuration form (SystemInformation columns, system
// preferences with their checks, the report logo), the compliance switch it may trigger, and
// the login plug-in settings.
#pragma once

#include "base/StringT.h"

class IAdminModuleHost;
class ISQLDatabase;

namespace VSystemConfiguration {

// Module "sysconfig": one posting of the configuration form.
Vantrel::String SysConfig(IAdminModuleHost& host);
// Module "advancedconfig": the sign-in page and login plug-in settings.
Vantrel::String AdvancedConfig(IAdminModuleHost& host);

// Brings the company database into the compliance state: VBLDCAACompliance::Apply, which the
// configuration form calls when the switch is turned on.
void ApplyDCAACompliance(ISQLDatabase& database);

// The decimal text with its trailing zeros (and a bare point) removed: 12.500 -> 12.5.
Vantrel::String TrimNumberZeros(const Vantrel::String& text);
// Empty when the address formula can only make addresses, else the message for the user.
Vantrel::String CheckEmailFormula(const Vantrel::String& formula);
// The logo's extension (dot included, lower case) when the client name has one of the image
// extensions accepted; else empty.
Vantrel::String LogoExtension(const Vantrel::String& clientFileName);
// The extension of the image kind the first bytes show (".png", ".gif" or ".jpg"); empty when
// they are none of them.
Vantrel::String ImageExtension(const unsigned char* bytes, size_t count);

} // namespace VSystemConfiguration
