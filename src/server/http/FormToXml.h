// Posted fields written as XML: the API request page turns the fields posted under
// "APIRequest" into the request document this way. A field's name is a path below the element
// being filled:
//
//   APIRequest-version=2                  <APIRequest version="2">
//   APIRequest.Login-name=ann               <Login name="ann"/>
//   APIRequest.Filter:1-field=Date          <Filter field="Date">2024-01-01</Filter>
//   APIRequest.Filter:1=2024-01-01          <Filter field="Project">Apollo</Filter>
//   APIRequest.Filter:2-field=Project     </APIRequest>
//   APIRequest.Filter:2=Apollo
#pragma once

class VFormFieldGroup;
class VXmlDocument;

// Fills the document's current element from the group's fields, in order. An empty name sets
// the element's text to the value. Any other name is read up to the first "." or "-" after its
// first character (the whole name when there is none); that key is used once, and a later
// field with the same key (ignoring case) is skipped:
// - "-attr" sets the attribute attr to the value;
// - ".Name" or ".Name:suffix" adds an element Name after the element's last child and fills it
//   in the same way from the fields whose names begin with the key, named relative to it. The
//   suffix only tells repeated elements apart: .Filter:1 and .Filter:2 are two Filter elements;
// - any other key is ignored.
// The cursor is back on the element afterwards.
//
// The names come from the request, so they are checked: an element or attribute name that is
// not an XML name raises VXMLException 807, and elements nested deeper than the document's
// depth limit raise 800 "Elements are nested deeper than N levels", as loading such a text
// would. The document's own errors pass on (801 when the cursor is not on an element). What
// was written before an error stays in the document.
void FormToXml(VXmlDocument& document, const VFormFieldGroup& group);
