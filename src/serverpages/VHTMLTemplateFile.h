// Finding and reading template files.
//
// A page name is relative to a template folder, without extension, with '/' or '\' between
// sub-folders. It is looked up in the custom folder (when not empty) and then in the default
// folder, trying ".vhtml" before ".vwml" in each. Names ignore case on every file system: a
// folder or file whose name differs from the page name only in case is found too (an exact
// match is preferred). A name never leaves its folder: names starting with a separator, with
// a drive (second character ':') or with a ".." part are refused.
#pragma once

#include "base/StringT.h"

#include <string>
#include <vector>

namespace Vantrel::ServerPages {

// Whether a page name may be looked up at all (see above); the empty name is refused too.
bool IsSafePageName(const String& pageName);

// The page name's parts between separators, "." and empty parts dropped; false (parts
// unspecified) for an unsafe name.
bool SplitPageName(const String& pageName, std::vector<String>& parts);

// The path of an existing file: folder (empty = the current folder) + the parts joined by '/'
// + extension, each part matched ignoring case where no exact match exists; empty when there
// is none.
String FindTemplateFile(const String& folder, const std::vector<String>& parts,
                        const char16_t* extension);

// Turns a template file's bytes into text: after FF FE (with more than one byte in the file)
// the rest is UTF-16LE; otherwise the bytes are UTF-8 (the system code page), a UTF-8
// byte-order mark being skipped.
std::u16string DecodeTemplateBytes(const unsigned char* bytes, size_t count);

// Looks the page up (custom folder, then default folder; ".vhtml", then ".vwml") and reads
// the first file that opens, whole. False when the name is refused, no file opens or the file
// cannot be read completely. path, when given, receives the file read.
bool ReadTemplateText(const String& customFolder, const String& defaultFolder,
                      const String& pageName, std::u16string& text, String* path = nullptr);

} // namespace Vantrel::ServerPages
