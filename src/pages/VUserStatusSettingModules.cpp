// The page worker's approver type, stopwatch and favourites modules: each runs its module of
// this folder with the worker as host.
#include "app/VUserStatus.h"
#include "pages/VApproverTypeModule.h"
#include "pages/VFavouritesModule.h"
#include "pages/VStopwatchModule.h"
#include "pages/VWorkerHost.h"

using Vantrel::String;

String VUserStatus::ApproverTypes(String&) {
    VWorkerHost host(*this);
    return VApproverTypeModule::ApproverTypes(host);
}

String VUserStatus::Stopwatch(String&) {
    VWorkerHost host(*this);
    return VStopwatchModule::Stopwatch(host);
}

String VUserStatus::UpdateFavoritesNew(String&) {
    VWorkerHost host(*this);
    return VFavouritesModule::UpdateFavoritesNew(host);
}
