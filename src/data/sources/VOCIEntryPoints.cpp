/*
 * Fills the caller's table of OCI function pointers from a client library opened at run time. The
 * result is all or nothing: one flag runs through the load test and the chain of lookups, and a
 * failure at any step undoes what was stored before it. On success the caller receives the library
 * object and has to keep it as long as it calls through the table.
 */
#include "data/sources/VOCIEntryPoints.h"

#include "base/VDynamicLibrary.h"

namespace {

// Looks one export up into its field; false when it is missing.
template <typename Fn>
bool BindOne(const VDynamicLibrary& library, Fn& field, const char16_t* name) {
    void* address = library.GetFunction(name);
    // Fn is deduced from the field, so the cast trusts the declared signature; neither the
    // compiler nor this lookup notices a mismatch with the export.
    field = reinterpret_cast<Fn>(address);
    return address != nullptr;
}

} // namespace

bool BindOCIEntryPoints(const char16_t* libraryName, VDynamicLibrary*& library,
                        VOCIEntryPoints& e) {
    // Overwrites the caller's pointer without deleting it, so it must not own a library on entry.
    library = new VDynamicLibrary(libraryName);
    bool ok = library->IsLoaded();
    // Every name is looked up in the binding order; one missing export fails the whole table.
    ok = ok && BindOne(*library, e.OCIErrorGet, u"OCIErrorGet");
    // Once ok is false, && skips the remaining lookups, and a library that failed to load is never
    // searched.
    ok = ok && BindOne(*library, e.OCIInitialize, u"OCIInitialize");
    ok = ok && BindOne(*library, e.OCITerminate, u"OCITerminate");
    ok = ok && BindOne(*library, e.OCIEnvCreate, u"OCIEnvCreate");
    ok = ok && BindOne(*library, e.OCIHandleAlloc, u"OCIHandleAlloc");
    ok = ok && BindOne(*library, e.OCIHandleFree, u"OCIHandleFree");
    ok = ok && BindOne(*library, e.OCIDescriptorAlloc, u"OCIDescriptorAlloc");
    ok = ok && BindOne(*library, e.OCIDescriptorFree, u"OCIDescriptorFree");
    ok = ok && BindOne(*library, e.OCIEnvInit, u"OCIEnvInit");
    ok = ok && BindOne(*library, e.OCIServerAttach, u"OCIServerAttach");
    ok = ok && BindOne(*library, e.OCIServerDetach, u"OCIServerDetach");
    ok = ok && BindOne(*library, e.OCISessionBegin, u"OCISessionBegin");
    ok = ok && BindOne(*library, e.OCISessionEnd, u"OCISessionEnd");
    ok = ok && BindOne(*library, e.OCIStmtPrepare, u"OCIStmtPrepare");
    ok = ok && BindOne(*library, e.OCIBindByPos, u"OCIBindByPos");
    ok = ok && BindOne(*library, e.OCIStmtExecute, u"OCIStmtExecute");
    ok = ok && BindOne(*library, e.OCIDefineByPos, u"OCIDefineByPos");
    ok = ok && BindOne(*library, e.OCIParamGet, u"OCIParamGet");
    ok = ok && BindOne(*library, e.OCIParamSet, u"OCIParamSet");
    ok = ok && BindOne(*library, e.OCITransCommit, u"OCITransCommit");
    ok = ok && BindOne(*library, e.OCITransRollback, u"OCITransRollback");
    ok = ok && BindOne(*library, e.OCIStmtFetch, u"OCIStmtFetch");
    ok = ok && BindOne(*library, e.OCIAttrGet, u"OCIAttrGet");
    ok = ok && BindOne(*library, e.OCIAttrSet, u"OCIAttrSet");
    ok = ok && BindOne(*library, e.OCILobGetLength, u"OCILobGetLength");
    ok = ok && BindOne(*library, e.OCILobRead, u"OCILobRead");
    if (!ok) {
        delete library;
        library = nullptr;
        // If only OCILobRead were missing, 25 fields would already hold addresses in the library
        // just freed.
        e = VOCIEntryPoints();
    }
    return ok;
}
