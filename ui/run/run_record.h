#pragma once

#include <QString>
#include <array>
#include <cstdint>
#include <string>

#include "core/text/exchange_format.h"
#include "platform/run/command_runner.h"
#include "platform/run/exchange_file.h"
#include "platform/run/run_cycle.h"

// A run as its command starts: what it took at the click, as the user typed it. The history
// remembers this; never the input or the result.
struct RunStart
{
    QString command;
    std::array<QString, 3> typedParameters;
    QString scriptPath; // the script that filled the command field, when one did
};

// A run as it ended, whatever the outcome: what every feature that follows runs is told.
struct RunRecord
{
    RunCycleEnd end;
    RunOutcome outcome;
    // The line the interpreter got, exactly; empty when the command never started.
    std::string commandLine;
    QString command;                   // as typed
    std::array<QString, 3> parameters; // as they went into the line (quoted when chosen)
    olvenar::ExchangeFormat format;    // of the exchange files
    bool formatFollowsScript = false;  // the script's own encoding, not the menu's choice
    // Characters of the input (or parameters) that the encoding could not hold and that the
    // user let the run replace with "〓".
    std::int64_t replacedCharacters = 0;
    OutputReport report; // how the output read; for a loaded result
    // Not Enough: the result may have been cut short for want of room on the disk.
    WriteRoom cutShort = WriteRoom::Enough;
    qint64 elapsedMs = 0; // from the click

    bool loaded() const { return end.what == RunCycleEnd::What::Loaded; }
    // The command ended by itself with status 0 and its output was loaded.
    bool succeeded() const
    {
        return loaded() && outcome.end == RunOutcome::End::Exited && outcome.exitCode == 0;
    }
};
