#pragma once

#include <QString>
#include <cstddef>

#include "platform/preview/preview_runner.h"

// What "自動実行" says: why it cannot be used here, what a preview ran on, and how one ended.

// Why previews cannot run on this system, for the switch's tooltip; empty where they can.
QString sandboxLackText(const SandboxCheck &check);

// "プレビュー: 先頭 1 MB（12,345 行）", for a preview of the start of a large text.
QString sampleNote(std::size_t lines);

// How a preview that shows nothing new ended: "プレビュー: 終了コード 1 — grep: …". Empty for
// a preview that is shown or was cancelled.
QString previewEndText(const PreviewEnd &end);
