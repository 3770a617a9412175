#pragma once

#include <QString>

// A copy to the clipboard that was not made: the selection, decoded as the clipboard holds it,
// would take `bytes` bytes, more than the memory there is to spare.
QString copyRefusedText(qint64 bytes);
