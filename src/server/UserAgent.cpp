#include "server/UserAgent.h"

#include "server/http/HttpText.h"

#include <string_view>

namespace Vantrel::Http {

NarrowString GetBrowserName(const NarrowString& userAgent) {
    std::string_view agent = ViewOf(userAgent);
    size_t compatible = FindNoCase(agent, "(compatible");
    std::string_view name;
    if (compatible != std::string_view::npos) {
        size_t semicolon = agent.find(';', compatible);
        if (semicolon != std::string_view::npos) {
            name = agent.substr(semicolon + 1);
            name = name.substr(0, name.find(';'));
        }
    } else {
        name = agent.substr(0, agent.find_first_of(" [("));
    }
    return ToNarrow(TrimView(name));
}

NarrowString GetPlatformName(const NarrowString& userAgent) {
    std::string_view agent = ViewOf(userAgent);
    std::string_view text;
    size_t compatible = FindNoCase(agent, "(compatible");
    if (compatible != std::string_view::npos) {
        text = agent.substr(compatible);
        for (int i = 0; i < 2; ++i) {
            size_t semicolon = text.find(';');
            if (semicolon != std::string_view::npos)
                text = text.substr(semicolon + 1);
        }
    } else {
        size_t open = agent.find('(');
        if (open == std::string_view::npos)
            return NarrowString();
        text = agent.substr(open + 1);
    }
    text = text.substr(0, text.find_first_of(";)"));
    if (FindNoCase(text, "Mac") != std::string_view::npos)
        return NarrowString("Mac");
    if (FindNoCase(text, "X") != std::string_view::npos)
        return ToNarrow(TrimView(text));
    if (FindNoCase(text, "Win") != std::string_view::npos)
        return NarrowString("Windows");
    return ToNarrow(TrimView(text));
}

void SplitBrowserName(const NarrowString& browser, NarrowString& name, NarrowString& version) {
    std::string_view text = ViewOf(browser);
    size_t cut = text.find_first_of(" /");
    if (cut == std::string_view::npos) {
        name = browser;
        version.Clear();
    } else {
        name = ToNarrow(text.substr(0, cut));
        version = ToNarrow(text.substr(cut + 1));
    }
}

} // namespace Vantrel::Http
