#include "base/VDirectoryIterator.h"

#include "base/AsciiText.h"
#include "base/VFile.h"
#include "platform/Directory.h"

#include <climits>

using Vantrel::String;

namespace {

namespace Ascii = Vantrel::Ascii;

bool Match(std::u16string_view pattern, std::u16string_view name) {
    // Greedy '*' with backtracking to the last star: linear in practice, never exponential.
    size_t p = 0, n = 0, star = std::u16string_view::npos, resume = 0;
    while (n < name.size()) {
        if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            resume = n;
        } else if (p < pattern.size() &&
                   (pattern[p] == u'?' || Ascii::ToLower(pattern[p]) == Ascii::ToLower(name[n]))) {
            ++p;
            ++n;
        } else if (star != std::u16string_view::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*')
        ++p;
    return p == pattern.size();
}

} // namespace

namespace Vantrel {

bool MatchesFilePattern(const String& pattern, const String& name) {
    std::u16string_view p = pattern.GetView();
    if (Match(p, name.GetView()))
        return true;
    return p.size() >= 2 && p.substr(p.size() - 2) == u".*" &&
           Match(p.substr(0, p.size() - 2), name.GetView());
}

} // namespace Vantrel

VDirectoryIterator::VDirectoryIterator() = default;

VDirectoryIterator::~VDirectoryIterator() {
    Close();
}

void VDirectoryIterator::Open(const char16_t* directory, const char16_t* pattern) {
    if (!directory)
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    if (m_search)
        m_search->Close();
    String folder(directory);
    if (!folder.IsEmpty() && !Vantrel::IsPathSeparator(*folder.LastChar()))
        folder += u'/';
    m_searchPath = folder + (pattern && *pattern ? pattern : u"*");
    m_opened = 1;
}

bool VDirectoryIterator::First(VFile& entry) {
    if (!m_opened)
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    if (!m_search)
        m_search = std::make_unique<Vantrel::Platform::DirectoryListing>();
    m_search->Close();
    unsigned int length = m_searchPath.GetLength();
    unsigned int split = length;
    while (split > 0 && !Vantrel::IsPathSeparator(m_searchPath[split - 1]))
        --split;
    m_pattern = m_searchPath.MidToEnd(split);
    String folder = m_searchPath.Left(split);
    if (m_pattern.IsEmpty() || !m_search->Open(Vantrel::NativePath(folder).GetText()))
        return false;
    if (Next(entry))
        return true;
    m_search->Close();
    return false;
}

bool VDirectoryIterator::Next(VFile& entry) {
    if (!m_opened)
        throw Vantrel::Exception(Vantrel::ERROR_ASSERT);
    if (!m_search || !m_search->IsOpen())
        return false;
    Vantrel::Platform::DirectoryEntry found;
    while (m_search->Next(found)) {
        String name = Vantrel::Utf8ToWide(found.name.c_str());
        if (!Vantrel::MatchesFilePattern(m_pattern, name))
            continue;
        int size = found.size > INT_MAX ? INT_MAX : static_cast<int>(found.size);
        entry.SetListing(name, size, found.directory ? 1 : 0);
        return true;
    }
    m_search->Close();
    return false;
}

void VDirectoryIterator::Close() {
    if (m_search)
        m_search->Close();
    m_searchPath.Clear();
    m_pattern.Clear();
    m_opened = 0;
}
