// The host's wizard window and the browser's security zones do not exist here: the window
// actions have nothing to move or tick and answer as the Part's "always" values, the option
// test finds no ticked option, and the zone change is not available (0).
#include "setup/SetupExports.h"

ZQSETUP_ACTION HideWizard(VInstallerBlock*) {
    return 1;
}

ZQSETUP_ACTION ShowWizard(VInstallerBlock*) {
    return 1;
}

ZQSETUP_ACTION UnselectSampleDbOptions(VInstallerBlock*) {
    return 1;
}

ZQSETUP_ACTION SampleDbShouldEnableNext(VInstallerBlock*) {
    return 0;
}

ZQSETUP_ACTION ManipTrustedZone(VInstallerBlock*) {
    return 0;
}
