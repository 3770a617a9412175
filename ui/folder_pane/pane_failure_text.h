#pragma once

#include <QString>

#include "core/result/result.h"

// A folder pane's failure in words for the user. The pane names the folder, or the path whose
// drive it looked for, as the failure's subject; a failure without a subject says that no
// folder (NotFound) or no drive (NoDrive) was named at all.
QString paneFailureText(const olvenar::Failure &failure);
