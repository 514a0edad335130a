// What the record-editing modules (approval paths, the timesheet) need of the page worker
// beyond the sign-in modules: the whole posted form in order, the field prefix of the module
// being run, the form echo and required-field check, and the pages an error goes to.
#pragma once

#include "pages/host/IPageModuleHost.h"

class VException;
class VFormData;

namespace Vantrel {
class IErrorResult;
}

class IFormModuleHost : public IPageModuleHost {
public:
    // Every posted field, in the order posted.
    virtual const VFormData& GetForm() = 0;
    // "module:" for the first module of a request, "module1:" ... for a chained one.
    virtual Vantrel::String GetModulePrefix() = 0;
    // Every posted field whose name holds "." into a page variable, and "addmore".
    virtual void EchoPostedForm() = 0;
    // 0, with _errorfield set, at the first required field that is blank.
    virtual int CheckRequiredFields() = 0;
    // The posted "errorpage", else the user's current page.
    virtual Vantrel::String GetErrorPage() = 0;
    virtual Vantrel::String GetCurrentPage() = 0;
    // The error as the page's "_error" variables, the posted form echoed; answers the posted
    // "errorpage", else the current page.
    virtual Vantrel::String ShowErrorResult(const Vantrel::IErrorResult& error) = 0;
    // The text "_error" shows for a failure: a refusal written for the users as it is; any
    // other message (the engine's, the data layer's, a driver's) goes to the log under a short
    // reference, and the text names that reference.
    virtual Vantrel::String FailureText(const VException& failure) = 0;
    // The answer goes out as 403 Forbidden, as a page refused for rights does.
    virtual void AnswerForbidden() {}
};
