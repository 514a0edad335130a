// Generic record editing: the record delete and the list selection that many modules share,
// and the generic editors whose posted field names say which table and column each value
// belongs to (updaterecord, updatesmtprecord, updatehiearchy), the list selections
// (selectedrecords, selectedlistuserrecords) and holdpagevalues.
//
// A form never chooses freely what it writes: every editor writes only the tables and columns
// of its own entry in the table of editable tables (VRecordEditing.cpp), for root or a user
// holding the entry's action, and a delete list may only name rows by their Ids.
#pragma once

#include "base/StringT.h"
#include "data/VSQLQuery.h"

#include <cstdint>
#include <vector>

class IFormModuleHost;
class ISQLDatabase;
class VFormData;
class VFormatProvider;
class VSQLRowSet;

namespace VRecordEditing {

// The ticked rows of a list: every posted field named "select_" + condition (the prefix in
// any letter case) whose value is a true bit gives "(" + condition + ")"; joined by "|".
// Empty when nothing is ticked.
Vantrel::String CollectSelection(const VFormData& form);

// The ticked rows as the page variable "deletelist" and the empty page; with nothing ticked,
// _error "Please select " + word + " to delete." and the error page.
Vantrel::String SelectRecords(IFormModuleHost& host, const Vantrel::String& word);

// Reads a delete list ("|"-separated conditions, a run of "|" counting as one) into one
// condition per piece, parsed against the rows' table. A piece may only compare the table's
// Id with values ("([Id]='3')" or an IN list of values); an empty piece or any other
// condition throws VTsRequestException 555.
std::vector<VSQLQuery> ParseDeleteList(VSQLRowSet& rows, const Vantrel::String& list,
                                       const VFormatProvider& formats);
// The Ids of the table's rows that the delete list names, piece by piece in posted order (a
// row named by two pieces is listed twice), for a module that acts on them before the shared
// delete. A list ParseDeleteList refuses throws as it does.
std::vector<uint32_t> DeleteListIds(ISQLDatabase& database, const char16_t* table,
                                    const Vantrel::String& list, const VFormatProvider& formats);

// Deletes the rows of the caller's table that the posted "deletelist" names, all in one
// transaction, and answers the empty page. The table is the calling module's, never a posted
// one. "deletelist" not posted: VTsRequestException 555. A row still referenced elsewhere
// makes the database refuse the delete (VSQLSoftException 207), which rolls every delete of
// the request back and reaches the module chain.
Vantrel::String DeleteRecords(IFormModuleHost& host, const char16_t* table);

// The session's user is the root user.
bool IsRootUser(IFormModuleHost& host);

// --- The modules ---
// "updaterecord": add, edit or delete rows of the tables and columns the posted names give.
Vantrel::String UpdateRecord(IFormModuleHost& host);
// "updatesmtprecord": the mail server's port, retry hours and server name.
Vantrel::String UpdateSmtpRecord(IFormModuleHost& host);
// "updatehiearchy": add or edit rows of a table whose rows have a parent and a root row.
Vantrel::String UpdateHierarchy(IFormModuleHost& host);
// "selectedrecords": the ticked rows of a list as a delete list.
Vantrel::String SelectedRecords(IFormModuleHost& host);
// "selectedlistuserrecords": the ticked users as a delete list, a mass edit or one user's edit.
Vantrel::String SelectedListUserRecords(IFormModuleHost& host);
// "holdpagevalues": the posted data fields kept in the session for a later page.
Vantrel::String HoldPageValues(IFormModuleHost& host);

} // namespace VRecordEditing
