// The hand-over of the notifications a save composed (the notice queues of the sheets) to the
// mail queue of the database's server, once the save has committed.
#pragma once

#include "notify/VTimesheetNoticeQueue.h"

class ISQLDatabase;

// Hands the notifications to the mail queue of the database's server, in order; nothing on a
// database that no server serves.
void SendPendingNotifications(ISQLDatabase& database, const VPendingNotificationList& pending);
