// The project list's check boxes: the ticked projects become a delete list, the project
// editor for one project, or the input of a mass edit (projects, tasks, teams, task rates),
// handed on as an Id list such as [Id]in('12','15'). The mass edits read such a list back
// only in that form, as Ids, never as a condition text of the request.
#pragma once

#include "base/StringT.h"

#include <cstdint>
#include <string_view>
#include <vector>

class IAdminModuleHost;
class IFormModuleHost;

namespace VProjectSelection {

// "selectedlistprojectrecords".
Vantrel::String SelectedListProjectRecords(IAdminModuleHost& host);

// "in('12','15')" for the Ids 12 and 15.
Vantrel::String IdListText(const std::vector<uint32_t>& ids);
// The Ids of a list written as the column ("[Id]", "[ProjectId]") followed by IdListText;
// letter case and blanks around the parts are ignored. False for any other text.
bool ReadIdList(const Vantrel::String& text, std::u16string_view column,
                std::vector<uint32_t>& ids);

// The signed-in user may edit the rates of every project ("EditAllProjectRates"), of the
// projects the user leads ("EditProjectRates"), or of none: the Ids kept, in their order.
std::vector<uint32_t> ProjectsWithEditableRates(IFormModuleHost& host,
                                                const std::vector<uint32_t>& projectIds);

} // namespace VProjectSelection
