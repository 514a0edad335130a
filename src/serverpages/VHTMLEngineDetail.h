// Helpers shared by the interpreter's source files.
#pragma once

#include "base/StringT.h"
#include "serverpages/VHTMLCompiledPage.h"
#include "serverpages/VHTMLScriptHost.h"

#include <cstring>

namespace Vantrel::ServerPages::EngineDetail {

inline unsigned int ReadNodeInt(const unsigned char* at) {
    return at[0] | (at[1] << 8) | (at[2] << 16) | (static_cast<unsigned int>(at[3]) << 24);
}

// The node's payload as wide text into out (replacing it), without a temporary copy.
inline void NodeText(VHTMLCompiledPage::Node node, String& out) {
    if (VHTMLCompiledPage::GetNodeType(node) == NODE_TEXT) {
        out = VHTMLCompiledPage::GetNodeText(node);
        return;
    }
    const unsigned int count = VHTMLCompiledPage::GetPayloadSize(node) / 2;
    if (count == 0) {
        out.Clear();
        return;
    }
    char16_t* chars = out.GetBufferSetLength(count);
    std::memcpy(chars, VHTMLCompiledPage::GetPayload(node), count * 2);
    out.ReleaseBuffer();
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
