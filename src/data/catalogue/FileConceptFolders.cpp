#include "data/catalogue/FileConceptFolders.h"

#include "base/VFile.h"
#include "data/VSQLException.h"

#include <filesystem>
#include <mutex>
#include <system_error>

using Vantrel::String;

namespace ConceptHandlers {

namespace {

std::mutex g_mutex;
FileConceptFolders g_folders;
PasswordForm g_passwordForm;
LogFolderAccess g_logAccess;

String WithSeparator(const String& folder) {
    if (folder.IsEmpty() || *folder.LastChar() == u'/')
        return folder;
    return folder + u"/";
}

// The path with its links and "." and ".." resolved, as far as it exists.
std::filesystem::path Resolved(const String& path) {
    std::error_code ignored;
    const std::filesystem::path plain(Vantrel::WideToUtf8(path.GetText()).GetText());
    std::filesystem::path resolved = std::filesystem::weakly_canonical(plain, ignored);
    return resolved.empty() ? plain.lexically_normal() : resolved;
}

bool Holds(const String& folder, const String& file) {
    const std::filesystem::path relative =
        Resolved(file).lexically_relative(Resolved(WithSeparator(folder) + u"."));
    return !relative.empty() && *relative.begin() != ".." && relative != ".";
}

// Whether anything is there, a link that leads nowhere included.
bool Exists(const String& path) {
    std::error_code ignored;
    return std::filesystem::exists(
        std::filesystem::symlink_status(Vantrel::NativePath(path).GetText(), ignored));
}

bool MayReadLogs() {
    LogFolderAccess access;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        access = g_logAccess;
    }
    return access && access();
}

} // namespace

void SetFileConceptFolders(const FileConceptFolders& folders) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_folders = {WithSeparator(folders.templates), WithSeparator(folders.html),
                 WithSeparator(folders.log)};
}

FileConceptFolders GetFileConceptFolders() {
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_folders;
}

std::vector<String> CloseFoldersHolding(FileConceptFolders& folders,
                                        const std::vector<String>& files) {
    std::vector<String> closed;
    const struct {
        String* folder;
        const char16_t* name;
    } roots[] = {
        {&folders.templates, u"templates"}, {&folders.html, u"html"}, {&folders.log, u"log"}};
    for (const auto& root : roots) {
        if (root.folder->IsEmpty())
            continue;
        for (const String& file : files)
            if (!file.IsEmpty() && Holds(*root.folder, file)) {
                root.folder->Clear();
                closed.emplace_back(root.name);
                break;
            }
    }
    return closed;
}

void SetLogFolderAccess(LogFolderAccess access) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_logAccess = std::move(access);
}

bool ResolveConfinedPath(const String& path, String& resolved, String* folderOut) {
    // Both separators are read as "/".
    String relative = path.ReplaceAll(u"\\", u"/");
    unsigned int at = 0;
    if (relative.IsEmpty() || relative[0] == u'/' || relative.Find(u':', at))
        return false;
    const FileConceptFolders folders = GetFileConceptFolders();
    String root = relative;
    String rest;
    if (relative.Find(u'/', at)) {
        root = relative.Left(at);
        rest = relative.MidToEnd(at + 1);
    }
    // No component may lead out of the folder.
    String scan = rest;
    while (!scan.IsEmpty()) {
        unsigned int slash = 0;
        const bool more = scan.Find(u'/', slash);
        const String part = more ? scan.Left(slash) : scan;
        if (part.Equals(String(u"..")))
            return false;
        scan = more ? scan.MidToEnd(slash + 1) : String();
    }
    String folder;
    if (root.EqualsText(u"templates"))
        folder = folders.templates;
    else if (root.EqualsText(u"html"))
        folder = folders.html;
    else if (root.EqualsText(u"log") && MayReadLogs())
        folder = folders.log;
    if (folder.IsEmpty())
        return false;
    resolved = folder + rest;
    // A link may lead anywhere the server's account can read: what exists must lie inside the
    // folder once its links are followed. What does not exist is the caller's to report.
    if (Exists(resolved) && Vantrel::ResolveInsideFolder(folder, resolved).IsEmpty())
        return false;
    if (folderOut)
        *folderOut = folder;
    return true;
}

void SetPasswordForm(PasswordForm form) {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_passwordForm = std::move(form);
}

String MakePasswordForm(const String& password) {
    PasswordForm form;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        form = g_passwordForm;
    }
    if (!form)
        throw VSQLHardException(static_cast<uint16_t>(Vantrel::ERROR_NOTIMPLEMENTED),
                                u"UserLogin: passwords cannot be stored yet.");
    return form(password);
}

} // namespace ConceptHandlers
