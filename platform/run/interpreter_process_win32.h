#pragma once

#include <string>

// One composed command line, run by the command interpreter that %ComSpec% names (cmd.exe),
// with no window: the interpreter's standard input is the input exchange file and its
// standard output the output exchange file, made afresh at the start, so that every command
// of the line reads and writes there; its standard error goes to a file of its own. The
// interpreter and every process it starts run in one job object, so that stopping the command
// ends all of them, and so does the end of the tool, however it ends: the job ends its
// processes when its last handle closes.
//
// Plain C++ over kernel32, without Qt: the program's command runner drives it, and tests run
// real interpreter commands through it. Not for use from several threads.
class InterpreterProcess
{
public:
    InterpreterProcess() = default;
    ~InterpreterProcess(); // ends the command and what it started if they still run
    InterpreterProcess(const InterpreterProcess &) = delete;
    InterpreterProcess &operator=(const InterpreterProcess &) = delete;

    // Starts `composedLine` (UTF-8, as composed for the run) in the current directory. The
    // three paths are full paths. False when nothing could be started, with the system's
    // message in `error`.
    bool start(const std::string &composedLine, const std::wstring &inputPath,
               const std::wstring &outputPath, const std::wstring &errorOutputPath,
               std::wstring &error);

    // The interpreter process: a system handle that becomes signalled when it has ended, for
    // waiting on it beside other events. Null before a start that succeeded.
    void *processHandle() const { return m_process; }

    bool isRunning() const;

    // Waits up to `msecs` for the interpreter to end; true when it has ended.
    bool waitForEnd(unsigned long msecs) const;

    // The interpreter's exit status, once it has ended.
    unsigned long exitCode() const;

    // Ends the interpreter and every process that it started, outright.
    void endTree();

    // Once the interpreter has ended: how many processes that it started still run. They are
    // ended outright, as nothing of a run may outlive it.
    int endLeftovers();

    // The exit status that endTree gives the processes it ends: the system's status for a
    // program ended by Ctrl+C.
    static constexpr unsigned long kStoppedExitCode = 0xC000013AUL;

private:
    void *m_process = nullptr;
    void *m_job = nullptr;
};
