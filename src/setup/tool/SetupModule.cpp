// The shared library zqsetup: the installer actions (the static library zq_setup, linked whole)
// and the class SQL.
#include "setup/SetupExports.h"
