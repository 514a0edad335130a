// The walk along the version table that brings a database from its detected version to a
// target: for a migration first the full migrator into the destination, then version by version
// the fix-up step of the current version and the upgrade to the next, ending with the target's
// fix-up step.
#pragma once

// One run; the result is false when a step failed.
bool UpdateToVersion(int target, bool migrate);
bool WalkVersionChain(int target, bool migrate, bool failed);
bool RunStep(int from, int to, bool final);
// The checks a migration into an older SQL Server or Oracle needs.
void CheckTargetServer(int target, bool migrate);
// Whether every step of the in-place walk from source to target has a script for the product
// (VSQLDBMS): a walk that would stop at a missing one is no update to offer.
bool ChainHasScripts(int source, int target, int dbms);
