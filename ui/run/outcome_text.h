#pragma once

#include <QString>

#include "core/command/exit_status.h"
#include "platform/run/command_runner.h"

// How a run's command ended, and how a run under way is doing, in the words the status line
// shows. The runner reports facts (status, signal, standard error); the meaning of a status
// comes from core/command; the words are here, beside the runner's facts that they read.

// How the status line colours an outcome: plain for a clean end (also for a search that
// found nothing, which is an answer), marked for a failure, and apart for a stop.
enum class OutcomeTone { Plain, Failure, Stopped };

struct OutcomeText
{
    QString text;
    OutcomeTone tone = OutcomeTone::Plain;
};

// The end in one line, as it stood before the tool explained statuses: the exit status, or
// the signal with its name, and the first line of standard error.
QString describeOutcome(const RunOutcome &outcome);

// The end in one line with what the status means in the tool's words, and how long the run
// took when `elapsedMs` is not negative:
// "終了コード 127: コマンドが見つかりません (0.1 秒) — sh: 1: foo: not found".
OutcomeText explainOutcome(const RunOutcome &outcome, olvenar::StatusMeaning meaning,
                           qint64 elapsedMs);

// A duration for people: "0.4 秒", "12 秒", "3 分 05 秒", "1 時間 02 分".
QString durationText(qint64 ms);

// A size for people, in steps of 1000: "512 バイト", "48.2 KB", "48.2 MB", "1.3 GB".
QString dataSizeText(qint64 bytes);

// A run under way: "実行中… 12 秒、出力 48.2 MB".
QString progressText(qint64 elapsedMs, qint64 outputBytes);

// From the moment the user asks a run to stop until its command has ended.
QString stoppingText();
