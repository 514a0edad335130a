// The signed-in user's favourite tasks, replaced from a posted list.
#pragma once

#include "base/StringT.h"

class IFormModuleHost;

namespace VFavouritesModule {

// "updatefavoritesnew" with function "update": the tasks Favorites0.TaskId, Favorites1.TaskId,
// ... (as many as there are numbered Favorites groups, each one needed) become the user's
// favourites, Favorites0 the most recent; no groups clears them. The posted UserId must be
// the user whose data the session shows: favourites are never written for anybody else.
// Errors set _error and _errorfield and answer the error page.
Vantrel::String UpdateFavoritesNew(IFormModuleHost& host);

} // namespace VFavouritesModule
