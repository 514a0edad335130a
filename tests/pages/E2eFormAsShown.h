// The body a browser posts for a form of a page when the person changes nothing: hidden and
// text fields with their values, ticked boxes only, each select's chosen option, text areas
// with their text; the form token is left for the request to add.
#pragma once

#include <regex>
#include <string>

namespace e2e {

inline std::string HtmlUnescaped(std::string text) {
    static const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"},  {"&gt;", ">"},   {"&quot;", "\""},
        {"&#39;", "'"}, {"&#x27;", "'"}, {"&amp;", "&"}};
    for (const auto& [entity, plain] : entities)
        for (size_t at = text.find(entity); at != std::string::npos; at = text.find(entity, at + 1))
            text.replace(at, std::char_traits<char>::length(entity), plain);
    return text;
}

inline std::string FormEncoded(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The attribute's value in a tag's text, unescaped; empty when the tag has none.
inline std::string AttributeOf(const std::string& tag, const std::string& name) {
    const std::regex attribute("\\s" + name + "=\"([^\"]*)\"", std::regex::icase);
    std::smatch found;
    return std::regex_search(tag, found, attribute) ? HtmlUnescaped(found[1].str()) : std::string();
}

inline bool HasAttribute(const std::string& tag, const std::string& name) {
    const std::regex attribute("\\s" + name + "(\\s|>|=)", std::regex::icase);
    return std::regex_search(tag, attribute);
}

// The form of the page whose text holds marker, posted unchanged; empty when there is none.
inline std::string FormAsShown(const std::string& page, const std::string& marker) {
    const size_t at = page.find(marker);
    if (at == std::string::npos)
        return std::string();
    const size_t begin = page.rfind("<form", at);
    const size_t end = page.find("</form>", at);
    if (begin == std::string::npos || end == std::string::npos)
        return std::string();
    const std::string form = page.substr(begin, end - begin);
    std::string body;
    auto add = [&body](const std::string& name, const std::string& value) {
        if (name.empty() || name == "formtoken")
            return;
        body += (body.empty() ? "" : "&") + FormEncoded(name) + "=" + FormEncoded(value);
    };
    static const std::regex field("<(input|select|textarea)\\b([^>]*)>", std::regex::icase);
    for (auto it = std::sregex_iterator(form.begin(), form.end(), field);
         it != std::sregex_iterator(); ++it) {
        const std::string kind = (*it)[1].str();
        const std::string tag = (*it)[0].str();
        const std::string name = AttributeOf(tag, "name");
        if (kind == "input") {
            const std::string type = AttributeOf(tag, "type");
            if (type == "submit" || type == "button" || type == "image" || type == "file")
                continue;
            if ((type == "checkbox" || type == "radio") && !HasAttribute(tag, "checked"))
                continue;
            add(name, type == "checkbox" && !HasAttribute(tag, "value")
                          ? "on"
                          : AttributeOf(tag, "value"));
        } else if (kind == "textarea") {
            const size_t from = it->position() + it->length();
            add(name, HtmlUnescaped(form.substr(from, form.find("</textarea>", from) - from)));
        } else {
            const size_t from = it->position() + it->length();
            const std::string options = form.substr(from, form.find("</select>", from) - from);
            static const std::regex option("<option\\b([^>]*)>", std::regex::icase);
            std::string chosen;
            bool first = true;
            for (auto o = std::sregex_iterator(options.begin(), options.end(), option);
                 o != std::sregex_iterator(); ++o) {
                const std::string optionTag = (*o)[0].str();
                if (first || HasAttribute(optionTag, "selected")) {
                    // Without a value the option posts its text.
                    const size_t text = o->position() + o->length();
                    chosen =
                        HasAttribute(optionTag, "value")
                            ? AttributeOf(optionTag, "value")
                            : HtmlUnescaped(options.substr(text, options.find('<', text) - text));
                }
                first = false;
                if (HasAttribute(optionTag, "selected"))
                    break;
            }
            add(name, chosen);
        }
    }
    return body;
}

// The same for a form whose fields stand partly outside it, bound to it by their form
// attribute (a table row's inputs): those come first, as they stand before the form.
inline std::string OwnedFormAsShown(const std::string& page, const std::string& marker) {
    const std::string inside = FormAsShown(page, marker);
    const size_t at = page.find(marker);
    const size_t begin = at == std::string::npos ? at : page.rfind("<form", at);
    if (begin == std::string::npos)
        return inside;
    const std::string id = AttributeOf(page.substr(begin, page.find('>', begin) - begin), "id");
    if (id.empty())
        return inside;
    std::string owned = "<form>";
    const std::regex bound("<(input|select|textarea)\\b[^>]*\\sform=\"" + id + "\"[^>]*>",
                           std::regex::icase);
    for (auto it = std::sregex_iterator(page.begin(), page.end(), bound);
         it != std::sregex_iterator(); ++it) {
        const std::string kind = (*it)[1].str();
        size_t end = it->position() + it->length();
        if (kind != "input")
            end = page.find("</" + kind + ">", end);
        owned += page.substr(it->position(), end - it->position());
        if (kind != "input")
            owned += "</" + kind + ">";
    }
    const std::string outside = FormAsShown(owned + "</form>", "<form>");
    return outside.empty() ? inside : inside.empty() ? outside : outside + "&" + inside;
}

} // namespace e2e
