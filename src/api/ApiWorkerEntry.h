// Where the page worker meets the XML API: the answer to an API request (a POST of XML to the
// server's program name), and the page module "apirequest", which runs an API request built
// from a form's fields in the signed-in session and shows request and answer on the page.
#pragma once

#include "base/StringT.h"

class VUserStatus;

namespace ApiWorkerEntry {

// Answers the worker's API request: a session signed in before is checked first as the page
// road checks one (a deleted or disabled account is signed out), then the body is answered;
// the answer goes out whole with its length, a SOAP fault with "500 Internal Server Error".
void AnswerApiRequest(VUserStatus& worker);

// Answers an API request whose session has no company database (an unknown or unavailable
// company key) with the API's general failure, in the protocol the body seems to speak.
void AnswerApiWithoutDatabase(VUserStatus& worker);

// The fields posted under "APIRequest" become a request of the current API version run in the
// session (only a signed-in session's, from its own pages: the page road lets no other post
// run it); the request and the answer become the page variables under "APIRequest" and
// "APIResponse". The next page is left as it is.
Vantrel::String ApiRequest(VUserStatus& worker, Vantrel::String& nextPage);

} // namespace ApiWorkerEntry
