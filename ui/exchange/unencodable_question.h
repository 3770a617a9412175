#pragma once

#include <QString>

#include "core/result/result.h"
#include "ui/window/window_host.h"

// Asks whether to `action` ("実行", "保存") with the characters that `encoding` cannot hold
// (a failure of kind Unencodable) replaced: the button that goes on says "置き換えて実行" and is
// named `buttonName`. Runs and saves ask alike.
Question unencodableQuestion(const olvenar::Failure &failure, const QString &encoding,
                             const QString &action, const QString &buttonName);
