#include "app/IApplicationServer.h"

IApplicationServer::~IApplicationServer() = default;
