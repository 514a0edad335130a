#include "email/MailExceptions.h"

// The exception classes are inline; this unit anchors the library until its other sources land.
