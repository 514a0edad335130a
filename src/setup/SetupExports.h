// The installer actions of the zqsetup library: each takes the host's variable block, reads its
// inputs from named variables, writes its results into named variables and returns an integer
// the host's script tests. No exception leaves an action.
#pragma once

#include "setup/InstallerVariables.h"

#define ZQSETUP_ACTION extern "C" __attribute__((visibility("default"))) int

// Database products, drivers and data sources.
ZQSETUP_ACTION CheckODBCVersion(VInstallerBlock* block);
ZQSETUP_ACTION CheckProperDBMS(VInstallerBlock* block);
ZQSETUP_ACTION CheckDBInstallation(VInstallerBlock* block);
ZQSETUP_ACTION CreateAccessDb(VInstallerBlock* block);
ZQSETUP_ACTION CreateAccessDSN(VInstallerBlock* block);
ZQSETUP_ACTION CreateSQLServerDSN(VInstallerBlock* block);
ZQSETUP_ACTION DeleteDSN(VInstallerBlock* block);
ZQSETUP_ACTION VerifyDSN(VInstallerBlock* block);
// Scripts and sample databases.
ZQSETUP_ACTION PopulateDB(VInstallerBlock* block);
ZQSETUP_ACTION DefaultSysRPType(VInstallerBlock* block);
ZQSETUP_ACTION RunSQLScript(VInstallerBlock* block);
// Migration through Migrator.
ZQSETUP_ACTION SrcDbTest(VInstallerBlock* block);
ZQSETUP_ACTION DstDbTest(VInstallerBlock* block);
ZQSETUP_ACTION MigrateNow(VInstallerBlock* block);
// Services, ports and machine settings.
ZQSETUP_ACTION StopZQServer(VInstallerBlock* block);
ZQSETUP_ACTION RemoveService(VInstallerBlock* block);
ZQSETUP_ACTION AddSQLServerDependency(VInstallerBlock* block);
ZQSETUP_ACTION StopXitami(VInstallerBlock* block);
ZQSETUP_ACTION IsVantrelMSDEInstalled(VInstallerBlock* block);
ZQSETUP_ACTION StartVantrelMSDE(VInstallerBlock* block);
ZQSETUP_ACTION GetPorts(VInstallerBlock* block);
ZQSETUP_ACTION IsTempPortUsed(VInstallerBlock* block);
ZQSETUP_ACTION FileCopy(VInstallerBlock* block);
ZQSETUP_ACTION ExtractPath(VInstallerBlock* block);
ZQSETUP_ACTION GetPreviousIniValues(VInstallerBlock* block);
ZQSETUP_ACTION GetThisComputerName(VInstallerBlock* block);
// The host's wizard window: there is none here.
ZQSETUP_ACTION HideWizard(VInstallerBlock* block);
ZQSETUP_ACTION ShowWizard(VInstallerBlock* block);
ZQSETUP_ACTION UnselectSampleDbOptions(VInstallerBlock* block);
ZQSETUP_ACTION SampleDbShouldEnableNext(VInstallerBlock* block);
ZQSETUP_ACTION ManipTrustedZone(VInstallerBlock* block);

// Shared by the actions: the settling pause before an action returns.
void SettlingPause();
// Inside a catch block: the caught exception's message (or its code's name) into DLL_ERRMSG.
void WriteCaughtException(VInstallerBlock* block);
