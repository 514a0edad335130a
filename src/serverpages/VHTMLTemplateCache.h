// The process-wide store of compiled templates and of the macros defined in them.
//
// Pages are keyed by default folder + page name with every '/' turned into '\', compared
// without regard to case, so "admin/users" and "admin\Users" are one page; the custom folder
// and the extension are not part of the key. GetPage compiles a page on first use; the cache
// mutex is held only for the map, never while compiling. All compiling runs under one compile
// lock, so two templates that include each other cannot deadlock, and a thread that asks for
// a page another thread is compiling waits for it and gets the compiled page.
//
// Macros are registered per defining file (page name with '/' turned into '\', case ignored):
// the first definition of a name in a file wins, an INCLUDE imports the included file's names
// (again the first wins), and compiling a page first forgets the names registered for it.
#pragma once

#include "base/VMutex.h"
#include "base/VPointerArray.h"
#include "base/VStringMap.h"
#include "server/http/VContentCache.h"
#include "serverpages/VHTMLCompiledPage.h"

namespace Vantrel::ServerPages {

class VHTMLTemplateCache : public VContentCache {
public:
    // Templates included deeper than this at compile time raise 454.
    static constexpr int maxIncludeDepth = 32;
    // A template folder nested deeper than this is not preloaded beyond it.
    static constexpr int maxPreloadFolderDepth = 32;

    VHTMLTemplateCache();
    ~VHTMLTemplateCache() override;

    // The one cache of the process.
    static VHTMLTemplateCache& GetInstance();

    // "VHTML"; default Lazy; supports Trans, Lazy and Imm.
    void GetCacheName(String& name) const override;
    int GetDefaultPolicy() const override { return CACHE_POLICY_LAZY; }
    int GetSupportedPolicies() const override {
        return CACHE_POLICY_TRANS | CACHE_POLICY_LAZY | CACHE_POLICY_IMM;
    }
    // Drops all pages, macro names and macro bodies. Pages in use stay valid for their users.
    void Clear() override;

    // Reads the policy from the ini file (may be null), stores both folders (each with its
    // trailing separator) and under the policy Imm compiles every ".vhtml" template of the
    // default folder.
    void Configure(const String& customFolder, const String& defaultFolder, const VIniFile* ini);
    const String& GetCustomFolder() const { return m_customFolder; }
    const String& GetDefaultFolder() const { return m_defaultFolder; }

    // The compiled page, compiled now when it is not in the cache (or, with useCached false,
    // compiled afresh); a null handle when no file is found. Compile errors propagate and the
    // page is not kept.
    VHTMLPagePtr GetPage(const String& customFolder, const String& defaultFolder,
                         const String& pageName, const String& extension, bool useCached = true);
    // Compiles every template of default folder + subFolder and its sub-folders; template
    // errors are skipped file by file, other exceptions end the preload.
    void PreloadFolder(const String& customFolder, const String& defaultFolder,
                       const String& subFolder, const String& extension);

    // Drops the macro names and bodies of every file but the pages held compiled, whose
    // macros the pages that include them still import.
    void ClearMacros();

    // The macro registry used by the compiler.
    virtual void ImportMacros(const String& file, const String& includedFile);
    virtual VHTMLPagePtr BeginMacro(const String& name, const String& file);
    virtual VHTMLPagePtr FindMacro(const String& file, const String& name);
    virtual void ForgetMacros(const String& file);

    // The lock every compile holds (recursive).
    VMutex& GetCompileMutex() { return m_compileMutex; }
    // Page name with every '/' turned into '\'.
    static String MakeFileKey(const String& pageName);
    // Number of pages held.
    unsigned int GetPageCount();

private:
    // File key -> its name table (a VStringIntMap of macro name -> body index).
    class FileTableMap : public VStringMap {
    public:
        ~FileTableMap() override { DeleteAll(); }
        void DestroyEntry(String* key, void* value) override;
    };
    // Cache key -> counted page handle.
    class PageMap : public VStringMap {
    public:
        ~PageMap() override { DeleteAll(); }
        void DestroyEntry(String* key, void* value) override;
    };

    void Preload(const String& customFolder, const String& defaultFolder, const String& subFolder,
                 const String& extension, int depth);
    // Removes the key's entry when it still holds page.
    void DropPage(const String& key, const VHTMLPagePtr& page);

    String m_customFolder;
    String m_defaultFolder;
    VMutex m_pageMutex;
    PageMap m_pages;
    VMutex m_compileMutex;
    VMutex m_macroMutex; // the bodies and the name tables
    VOwnedRecordArray<VHTMLPagePtr> m_macroBodies;
    FileTableMap m_macroNames;
};

} // namespace Vantrel::ServerPages
