// What the administration modules need of the page worker beyond the form modules: the
// shared delete from the module's own table, the theme style, and the worker's field echo
// and field store.
#pragma once

#include "data/VSQLDatum.h"
#include "pages/host/IFormModuleHost.h"

class Row;
class VModuleContext;
class VStringPairSet;

// The page worker as the administration modules see it: a form module host that can also
// delete the posted list of records from the module's own table and rebuild a theme's style.
class IAdminModuleHost : public IFormModuleHost {
public:
    // Deletes the records of the posted "deletelist" from the table (never a posted table);
    // the empty page on success.
    virtual Vantrel::String DeleteRecords(const char16_t* table) = 0;
    // Renders the style output of the theme again.
    virtual void RebuildThemeStyle(const VSQLDatum& themeId) = 0;
    // Every posted field whose name holds one of the characters into a page variable.
    virtual void EchoFields(const char16_t* characters) = 0;
    // The posted value of the named field parsed into the column's value (a record writer's);
    // the error page, naming the field, after a value that does not parse, else empty.
    virtual Vantrel::String StoreFieldValue(VSQLDatum& field, const Vantrel::String& name,
                                            const Vantrel::String* value) = 0;
    // Queues a notification of the type for the user with its text and HTML variables (the
    // application's notification service); call it after the commit that it reports.
    virtual void QueueNotification(int type, const VSQLDatum& userId, const VStringPairSet& text,
                                   const VStringPairSet& html) = 0;
    // The worker's module context, through which business code reports field errors; null
    // where there is none.
    virtual VModuleContext* GetModuleContext() = 0;
};
