// Handlers of the user, file and server concepts.
#include "data/catalogue/ConceptHandlers.h"

namespace ConceptHandlers {

// Not built yet: each handler below reports so.
ZQ_NOT_BUILT_SELECT(UserLogin)
ZQ_NOT_BUILT_SELECT(DirectoryListing)
ZQ_NOT_BUILT_SELECT(ViewTextFile)
ZQ_NOT_BUILT_SELECT(HolidayIcons)
ZQ_NOT_BUILT_SELECT(MenuLogos)
ZQ_NOT_BUILT_SELECT(RandomServer)

} // namespace ConceptHandlers

namespace ConceptHandlers {

void InsertUserLogin(ISQLDatabase&, VSQLRowSet&, bool) {
    ThrowNotBuilt(u"UserLogin", u"insert");
}
void UpdateUserLogin(ISQLDatabase&, VSQLRowSet&) {
    ThrowNotBuilt(u"UserLogin", u"update");
}
void DeleteUserLogin(ISQLDatabase&, VSQLRowSet&) {
    ThrowNotBuilt(u"UserLogin", u"delete");
}

} // namespace ConceptHandlers
