// The machine checks behind the service and port actions.
#pragma once

#include "base/StringT.h"

// 1 when something on this machine accepts a TCP connection on 127.0.0.1 at the port.
int IsPortInUse(int port);
// The first port of the range where nothing listens, or one past the range.
int FirstFreePort(int from, int to);
// The server's ini file of a folder or of a path that already names zqserver.ini.
Vantrel::String ServerIniPath(const Vantrel::String& given);
// A database file's folder (for a path ending in ".mdb"), with '/' separators and no trailing
// one.
Vantrel::String ExtractFolder(const Vantrel::String& fileName);
