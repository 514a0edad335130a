// The XML API's actions: each with its handler, whether it may run without a signed-in
// session, and the API versions that offer it (first to last, inclusive). The table ends
// with a row whose name is null.
#pragma once

#include "base/StringT.h"

// What a handler is given for one action of a request.
class VApiActionCall {
public:
    virtual ~VApiActionCall();
    virtual const Vantrel::String& GetActionName() const = 0;
};

using ApiActionHandler = void (*)(VApiActionCall& call);

struct ApiAction {
    const char16_t* name;
    ApiActionHandler handler;
    int allowedWithoutLogin;
    int firstVersion;
    int lastVersion;
};

const ApiAction* GetApiActionTable();
// The action of that name (exactly as written) offered in that version, or null.
const ApiAction* FindApiAction(const Vantrel::String& name, int version);
