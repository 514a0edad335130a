#include "serverpages/VHTMLTemplateCache.h"

#include "base/VDirectoryIterator.h"
#include "base/VFile.h"
#include "serverpages/VHTMLException.h"
#include "serverpages/VHTMLTemplateFile.h"

#include <vector>

namespace Vantrel::ServerPages {

namespace {

// Templates being compiled by this thread, one inside the other through INCLUDE.
thread_local int compileDepth = 0;

bool EndsWithSeparator(const String& path) {
    const char16_t c = *path.LastChar();
    return c == u'/' || c == u'\\';
}

} // namespace

void VHTMLTemplateCache::FileTableMap::DestroyEntry(String* key, void* value) {
    delete key;
    delete static_cast<VStringIntMap*>(value);
}

void VHTMLTemplateCache::PageMap::DestroyEntry(String* key, void* value) {
    delete key;
    delete static_cast<VHTMLPagePtr*>(value);
}

VHTMLTemplateCache::VHTMLTemplateCache() = default;

VHTMLTemplateCache::~VHTMLTemplateCache() = default;

VHTMLTemplateCache& VHTMLTemplateCache::GetInstance() {
    static VHTMLTemplateCache cache;
    return cache;
}

void VHTMLTemplateCache::GetCacheName(String& name) const {
    name = u"VHTML";
}

String VHTMLTemplateCache::MakeFileKey(const String& pageName) {
    return pageName.ReplaceAll(u"/", u"\\");
}

unsigned int VHTMLTemplateCache::GetPageCount() {
    VScopedLock lock(m_pageMutex);
    unsigned int count = 0;
    for (VStringMapEntry* entry = m_pages.First(); entry; entry = m_pages.Next())
        ++count;
    return count;
}

void VHTMLTemplateCache::Clear() {
    // Not while a page is compiling: it would register its macros into emptied tables.
    VScopedLock compile(m_compileMutex);
    {
        VScopedLock lock(m_pageMutex);
        m_pages.DeleteAll();
    }
    VScopedLock lock(m_macroMutex);
    m_macroNames.DeleteAll();
    m_macroBodies.RemoveAll();
}

void VHTMLTemplateCache::ClearMacros() {
    VScopedLock compile(m_compileMutex);
    // A page held compiled keeps its macros: a page compiled later that includes it imports
    // them from its table, since the held page is not compiled again.
    std::vector<String> held;
    {
        VScopedLock lock(m_pageMutex);
        for (VStringMapEntry* entry = m_pages.First(); entry; entry = m_pages.Next())
            if (static_cast<VHTMLPagePtr*>(entry->value)->Get()->GetState() ==
                VHTMLCompiledPage::STATE_COMPILED)
                held.push_back(*entry->key);
    }
    auto isHeld = [&held](const String& file) {
        for (const String& key : held) {
            // A page's key is its folder and then its file key.
            if (key.GetLength() < file.GetLength())
                continue;
            const unsigned int at = key.GetLength() - file.GetLength();
            if (key.MidToEnd(at).ToUpper() == file.ToUpper() &&
                (at == 0 || key[at - 1] == u'/' || key[at - 1] == u'\\'))
                return true;
        }
        return false;
    };
    VScopedLock lock(m_macroMutex);
    std::vector<String> dropped;
    std::vector<bool> used(m_macroBodies.GetCount(), false);
    for (VStringMapEntry* entry = m_macroNames.First(); entry; entry = m_macroNames.Next()) {
        if (!isHeld(*entry->key)) {
            dropped.push_back(*entry->key);
            continue;
        }
        auto* names = static_cast<VStringIntMap*>(entry->value);
        for (VStringIntPair* pair = names->First(); pair; pair = names->Next())
            if (pair->value >= 0 && static_cast<size_t>(pair->value) < used.size())
                used[static_cast<size_t>(pair->value)] = true;
    }
    for (const String& file : dropped)
        m_macroNames.Delete(file);
    // The bodies no table names any more are freed; their slots stay so the indices hold.
    for (unsigned int i = 0; i < m_macroBodies.GetCount(); ++i)
        if (!used[i])
            *m_macroBodies.Get(i) = VHTMLPagePtr();
}

void VHTMLTemplateCache::Configure(const String& customFolder, const String& defaultFolder,
                                   const VIniFile* ini) {
    ReadPolicy(ini);
    m_customFolder = customFolder;
    m_defaultFolder = defaultFolder;
    if (GetPolicy() == CACHE_POLICY_IMM)
        PreloadFolder(customFolder, defaultFolder, String(), String(u".vhtml"));
}

void VHTMLTemplateCache::DropPage(const String& key, const VHTMLPagePtr& page) {
    VScopedLock lock(m_pageMutex);
    VStringMapEntry* entry = m_pages.Find(key);
    if (entry && static_cast<VHTMLPagePtr*>(entry->value)->Get() == page.Get())
        m_pages.Delete(key);
}

VHTMLPagePtr VHTMLTemplateCache::GetPage(const String& customFolder, const String& defaultFolder,
                                         const String& pageName, const String& extension,
                                         bool useCached) {
    if (!IsSafePageName(pageName))
        return VHTMLPagePtr();
    const String key = MakeFileKey(defaultFolder + pageName);
    for (;;) {
        VHTMLPagePtr page;
        {
            VScopedLock lock(m_pageMutex);
            VStringMapEntry* entry = m_pages.Find(key);
            if (entry && useCached) {
                page = *static_cast<VHTMLPagePtr*>(entry->value);
            } else {
                // A recompile gets a new page, so runs that hold the old one are undisturbed.
                page = VHTMLPagePtr(new VHTMLCompiledPage(this));
                if (entry) {
                    *static_cast<VHTMLPagePtr*>(entry->value) = page;
                } else {
                    String* entryKey = new String(key);
                    VHTMLPagePtr* entryPage = new VHTMLPagePtr(page);
                    m_pages.Insert(entryKey, entryPage);
                }
            }
        }
        VHTMLCompiledPage* compiled = page.Get();
        if (compiled->GetState() == VHTMLCompiledPage::STATE_COMPILED)
            return page;

        // Whoever takes the compile lock first compiles a new page; the others wait here.
        VScopedLock lock(m_compileMutex);
        const int state = compiled->GetState();
        // COMPILING: this thread is compiling it and has come back through an INCLUDE.
        if (state == VHTMLCompiledPage::STATE_COMPILED ||
            state == VHTMLCompiledPage::STATE_COMPILING)
            return page;
        if (state == VHTMLCompiledPage::STATE_DROPPED) {
            // Its compile failed on another thread: look again, which compiles it anew.
            useCached = true;
            continue;
        }
        if (compileDepth >= maxIncludeDepth) {
            compiled->SetState(VHTMLCompiledPage::STATE_DROPPED);
            DropPage(key, page);
            throw VHTMLHardException(HTML_ERROR_INCLUDE_DEPTH,
                                     u"Templates included more than 32 deep in file '" + pageName +
                                         u"'");
        }
        compiled->SetState(VHTMLCompiledPage::STATE_COMPILING);
        bool found;
        ++compileDepth;
        try {
            found = compiled->Compile(customFolder, defaultFolder, pageName, extension);
        } catch (...) {
            --compileDepth;
            compiled->SetState(VHTMLCompiledPage::STATE_DROPPED);
            DropPage(key, page);
            throw;
        }
        --compileDepth;
        if (!found) {
            compiled->SetState(VHTMLCompiledPage::STATE_DROPPED);
            DropPage(key, page);
            return VHTMLPagePtr();
        }
        compiled->SetState(VHTMLCompiledPage::STATE_COMPILED);
        return page;
    }
}

void VHTMLTemplateCache::PreloadFolder(const String& customFolder, const String& defaultFolder,
                                       const String& subFolder, const String& extension) {
    Preload(customFolder, defaultFolder, subFolder, extension, 0);
}

void VHTMLTemplateCache::Preload(const String& customFolder, const String& defaultFolder,
                                 const String& subFolder, const String& extension, int depth) {
    String folder = defaultFolder;
    if (!folder.IsEmpty() && !EndsWithSeparator(folder))
        folder += u'/';
    String prefix = subFolder;
    if (!prefix.IsEmpty() && !EndsWithSeparator(prefix))
        prefix += u'/';
    folder += prefix;
    const String dotted =
        (!extension.IsEmpty() && extension[0] == u'.') ? extension : u"." + extension;

    struct Entry {
        String name;
        bool folder;
    };
    std::vector<Entry> entries;
    {
        VDirectoryIterator listing;
        listing.Open(folder.IsEmpty() ? u"." : folder.GetText(), u"*.*");
        VFile entry;
        for (bool more = listing.First(entry); more; more = listing.Next(entry)) {
            const String& name = entry.GetPath();
            if (name.GetView() == u"." || name.GetView() == u"..")
                continue;
            entries.push_back({name, entry.IsDirectory() != 0});
        }
    }
    for (const Entry& entry : entries) {
        if (entry.folder) {
            // A link back up the tree must not recurse for ever.
            if (depth < maxPreloadFolderDepth)
                Preload(customFolder, defaultFolder, prefix + entry.name, extension, depth + 1);
            continue;
        }
        const String pageName = prefix + entry.name.ReplaceAll(dotted, String());
        try {
            GetPage(customFolder, defaultFolder, pageName, dotted, true);
        } catch (const VHTMLException&) {
            // A faulty template is reported when it is used; the others are still loaded.
        }
    }
}

VHTMLPagePtr VHTMLTemplateCache::BeginMacro(const String& name, const String& file) {
    VHTMLPagePtr body(new VHTMLCompiledPage(this, name, file));
    VScopedLock lock(m_macroMutex);
    const int index = static_cast<int>(m_macroBodies.Add(new VHTMLPagePtr(body)));
    VStringIntMap* names = static_cast<VStringIntMap*>(m_macroNames.FindValue(file));
    if (!names) {
        names = new VStringIntMap;
        m_macroNames.Insert(new String(file), names);
    }
    names->Insert(name, index); // the first definition of a name wins
    return body;
}

VHTMLPagePtr VHTMLTemplateCache::FindMacro(const String& file, const String& name) {
    VScopedLock lock(m_macroMutex);
    VStringIntMap* names = static_cast<VStringIntMap*>(m_macroNames.FindValue(file));
    if (!names)
        return VHTMLPagePtr();
    const VStringIntPair* pair = names->Find(name);
    if (!pair || pair->value < 0 ||
        static_cast<unsigned int>(pair->value) >= m_macroBodies.GetCount())
        return VHTMLPagePtr();
    return *m_macroBodies.Get(static_cast<unsigned int>(pair->value));
}

void VHTMLTemplateCache::ImportMacros(const String& file, const String& includedFile) {
    VScopedLock lock(m_macroMutex);
    VStringIntMap* included = static_cast<VStringIntMap*>(m_macroNames.FindValue(includedFile));
    if (!included)
        return;
    VStringIntMap* names = static_cast<VStringIntMap*>(m_macroNames.FindValue(file));
    if (names == included)
        return;
    if (!names) {
        names = new VStringIntMap;
        m_macroNames.Insert(new String(file), names);
    }
    for (VStringIntPair* pair = included->First(); pair; pair = included->Next())
        names->Insert(pair->name, pair->value);
}

void VHTMLTemplateCache::ForgetMacros(const String& file) {
    VScopedLock lock(m_macroMutex);
    m_macroNames.Delete(file);
}

} // namespace Vantrel::ServerPages
