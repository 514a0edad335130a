// Compiling any text as a template: template errors are fine, anything else (a crash, a hang,
// another exception, a jump out of the page) is a fault.
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

using namespace Vantrel;
using namespace Vantrel::ServerPages;

namespace {

void WriteFile(const std::string& path, const uint8_t* data, size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

// The template folder, made once per process, with a template to include and call.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "zqfuzzXXXXXX").string();
        // mkdtemp creates the folder and writes its real name over the X's in place, so pattern is
        // the path from here on.
        if (!mkdtemp(pattern.data()))
            abort();
        const std::string inc = "<V_MACRO NAME=m PARAMS=\"a,b\"><V_IF TRUE={a}>{b}</V_IF>"
                                "</V_MACRO>inc #x#";
        WriteFile(pattern + "/inc.vhtml", reinterpret_cast<const uint8_t*>(inc.data()), inc.size());
        return pattern + "/";
    }();
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 64 * 1024)
        return 0;
    const std::string& folder = Folder();
    WriteFile(folder + "t.vhtml", data, size);
    // Every input is written under the same name, so each gets its own cache and not one that has
    // already seen an earlier t.vhtml.
    VHTMLTemplateCache cache;
    try {
        VHTMLPagePtr page =
            cache.GetPage(String(), Utf8ToWide(folder.c_str()), String(u"t"), String(u".vhtml"));
        if (!page.Get())
            abort();
        const VHTMLCompiledPage& p = *page;
        const unsigned char* first = p.GetFirstNode();
        const unsigned char* end = first + p.GetSize();
        // Walks the compiled nodes until GetNextNode gives null. Each node's address is checked
        // against the page before anything is read through it.
        for (auto node = first; node; node = p.GetNextNode(node)) {
            if (node < first || node >= end)
                abort();
            // A payload may end exactly at the end of the page, but a node or a jump target may
            // not lie there: in a page of 100 bytes a payload may end at offset 100, while a
            // target is at most 99.
            if (VHTMLCompiledPage::GetPayload(node) + VHTMLCompiledPage::GetPayloadSize(node) > end)
                abort();
            const auto target = p.GetJumpTarget(node);
            // A null target is passed over, and any other must lie inside the page.
            if (target && (target < first || target >= end))
                abort();
            // The result is dropped, as the call only has to get through for every node.
            VHTMLCompiledPage::GetNodeText(node);
        }
    } catch (const VHTMLException&) {
    }
    return 0;
}
