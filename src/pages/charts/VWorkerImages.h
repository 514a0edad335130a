// The page worker's image short cuts: the status bar and the charts, answered by the image code
// of this folder with the worker as the request.
#pragma once

#include "app/VPageModuleRegistry.h"

// The status bar image when there is no chart table, else the chart of the table.
void DrawWorkerImage(VUserStatus& worker, const Vantrel::String* chartTable,
                     const VPageModuleRegistry::Writer& write);
