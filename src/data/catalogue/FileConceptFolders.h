// The folders whose files the file concepts (DirectoryListing, ViewTextFile, HolidayIcons,
// MenuLogos) may list and read, and the stored form of a password written through UserLogin.
// The application sets both at start; until then no folder is open and no password can be
// written.
//
// Paths from a condition never reach the file system as they are: a path names one of the
// folders by its name ("templates", "html" or "log") followed by a relative path inside it, as
// "html/common/logo" or "log/server.log"; empty paths, absolute ones, drive letters, ".." and
// paths whose links lead out of their folder are refused. The "log" folder is open only to a
// request whose session holds the administration right (the application answers that).
#pragma once

#include "base/StringT.h"

#include <functional>
#include <vector>

namespace ConceptHandlers {

struct FileConceptFolders {
    // Each ends with a separator; an empty one is not open.
    Vantrel::String templates;
    Vantrel::String html;
    Vantrel::String log;
};

void SetFileConceptFolders(const FileConceptFolders& folders);
FileConceptFolders GetFileConceptFolders();

// Closes every folder that holds one of the files (at any depth, links resolved), so that
// they are never readable through a concept; the names of the folders closed.
std::vector<Vantrel::String> CloseFoldersHolding(FileConceptFolders& folders,
                                                 const std::vector<Vantrel::String>& files);

// Whether the request that the calling thread serves may read the "log" folder. While none
// is set the folder is closed.
using LogFolderAccess = std::function<bool()>;
void SetLogFolderAccess(LogFolderAccess access);

// The file system path of a confined path, and the folder it lies in; false when it is
// refused, also when it exists but its links lead out of the folder.
bool ResolveConfinedPath(const Vantrel::String& path, Vantrel::String& resolved,
                         Vantrel::String* folder = nullptr);

// The stored form of a new password (the business layer's password function).
using PasswordForm = std::function<Vantrel::String(const Vantrel::String& password)>;
void SetPasswordForm(PasswordForm form);
// The stored form of the password; VSQLHardException ERROR_NOTIMPLEMENTED while none is set.
Vantrel::String MakePasswordForm(const Vantrel::String& password);

} // namespace ConceptHandlers
