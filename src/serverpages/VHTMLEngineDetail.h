// Helpers shared by the interpreter's source files.
#pragma once

#include "base/StringT.h"
#include "serverpages/VHTMLCompiledPage.h"
#include "serverpages/VHTMLScriptHost.h"

namespace Vantrel::ServerPages::EngineDetail {

// The node's payload as wide text into out (replacing it), as the compiled page reads it.
inline void NodeText(VHTMLCompiledPage::Node node, String& out) {
    VHTMLCompiledPage::GetNodeText(node, out);
}

// The host over the expression language's evaluators.
VHTMLScriptHost* DefaultScriptHost();

// A value encoded as a reference prefix kind (VHTMLEncoding) asks; the HTML kinds also encode
// "'", so a value stays inside an attribute quoted either way.
String EncodeForPage(const String& value, int encoding);

// The highest row number and page size a SELECT takes: FIRSTROW and SHOWROWS may come from a
// request, and row arithmetic on them stays far from overflow.
constexpr int64_t maxRowNumber = 1000000000;
// A FIRSTROW or SHOWROWS text as a number, saturated at +-maxRowNumber (0 without digits).
int RowNumberOf(const String& text);

} // namespace Vantrel::ServerPages::EngineDetail
