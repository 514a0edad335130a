// What readers and shared query code of the XML API reach through the command handler of the
// request: its API version, the Ids that earlier commands of the request assigned to names,
// references resolved by a readable key, the permission test and a few Ids of the company.
#pragma once

#include "base/StringT.h"
#include "data/VSQLDatum.h"

class ISQLDatabase;
class VSQLQuery;

class VApiContext {
public:
    virtual ~VApiContext();

    // The request's API version number (1 "1.0" to 7 "6.7.4"; 0 before its header is read).
    virtual int GetApiVersion() = 0;
    // Remembers the Id under the name (an empty name: nothing); a name keeps its first Id.
    virtual void SetAssignedId(const Vantrel::String& name, int64_t id) = 0;
    // The Id remembered under the name (names compared without regard to case), or -1.
    virtual int64_t GetAssignedId(const Vantrel::String& name) = 0;
    // SetAssignedId with the current command's assignId (nothing when it has none).
    virtual void RecordAssignedId(const VSQLDatum& id) = 0;
    // The result column of the first row of the table whose match column equals the text (and
    // that meets the extra condition when one is given); the text is bound, never part of the
    // statement's text. No such row: ZQAPIException 2014 without values.
    virtual void ResolveReference(VSQLDatum& out, const Vantrel::String& text,
                                  const char16_t* table, const char16_t* matchColumn,
                                  const char16_t* resultColumn, const VSQLQuery* extra) = 0;
    // Whether the session's user holds the permission or "GeneralImport"; when not and
    // throwing is asked, ZQAPIException 2009.
    virtual bool HasPermission(const Vantrel::String& name, bool throwIfNot) = 0;
    // The session's user; the root of the client units; the company's root user.
    virtual VSQLDatum GetUserId() = 0;
    virtual VSQLDatum GetClientRootId() = 0;
    virtual VSQLDatum GetRootUserId() = 0;
};

// The database and the context, as readers take them.
struct VApiContextRef {
    ISQLDatabase* database;
    VApiContext* context;
};
