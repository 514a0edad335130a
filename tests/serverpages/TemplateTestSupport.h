// A template folder with its own cache, and readable forms of compiled pages.
#pragma once

#include "base/TempFolder.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateCache.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ServerPagesTest {

using Vantrel::String;
using Vantrel::ServerPages::VHTMLCompiledPage;
using Vantrel::ServerPages::VHTMLPagePtr;
using Vantrel::ServerPages::VHTMLTemplateCache;

// The page's nodes as "type" or "type'payload'", separated by blanks; line breaks in text
// show as \r and \n.
inline std::string Dump(const VHTMLCompiledPage& page) {
    std::string out;
    for (auto node = page.GetFirstNode(); node; node = page.GetNextNode(node)) {
        if (!out.empty())
            out += ' ';
        out += std::to_string(VHTMLCompiledPage::GetNodeType(node));
        const std::string text = Utf8(VHTMLCompiledPage::GetNodeText(node));
        if (text.empty())
            continue;
        out += '\'';
        for (char c : text) {
            if (c == '\r')
                out += "\\r";
            else if (c == '\n')
                out += "\\n";
            else
                out += c;
        }
        out += '\'';
    }
    return out;
}

// Each node with a jump as "index>target index" (nodes counted from 0).
inline std::string Jumps(const VHTMLCompiledPage& page) {
    std::vector<VHTMLCompiledPage::Node> nodes;
    for (auto node = page.GetFirstNode(); node; node = page.GetNextNode(node))
        nodes.push_back(node);
    std::string out;
    for (size_t i = 0; i < nodes.size(); ++i) {
        const auto target = page.GetJumpTarget(nodes[i]);
        if (!target)
            continue;
        size_t j = 0;
        while (j < nodes.size() && nodes[j] != target)
            ++j;
        if (!out.empty())
            out += ' ';
        out += std::to_string(i) + '>' + (j < nodes.size() ? std::to_string(j) : "?");
    }
    return out;
}

// A default template folder (and a custom one) in a fresh temporary folder.
class TemplateFolder {
public:
    TemplateFolder() {
        std::filesystem::create_directories(m_root.PathOf("default"));
        std::filesystem::create_directories(m_root.PathOf("custom"));
    }

    void Write(const std::string& name, const std::string& content) const {
        std::filesystem::create_directories(
            std::filesystem::path(m_root.PathOf("default/" + name)).parent_path());
        m_root.Write("default/" + name, content);
    }
    void WriteCustom(const std::string& name, const std::string& content) const {
        m_root.Write("custom/" + name, content);
    }
    String Default() const { return m_root.WidePathOf("default/"); }
    String Custom() const { return m_root.WidePathOf("custom/"); }
    const TempFolder& Root() const { return m_root; }

private:
    TempFolder m_root;
};

// The default-folder template name, compiled through the given cache.
inline VHTMLPagePtr Compile(VHTMLTemplateCache& cache, const TemplateFolder& folder,
                            const char16_t* name) {
    return cache.GetPage(String(), folder.Default(), String(name), String(u".vhtml"));
}

} // namespace ServerPagesTest
