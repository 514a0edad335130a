// The counted handle that keeps the notification source of one SendTemplate call alive while
// its e-mails are rendered; the last handle to go deletes the source.
#pragma once

#include "base/VCountedPtr.h"

class VNotificationSource;

using VNotificationSourcePtr = VCountedPtr<VNotificationSource>;
