#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>

namespace olvenar {

// What kind of thing went wrong. Readers and the platform layer say only this, with the facts
// below; the windows put it into words for the user, where they know what was being done.
enum class FailureKind {
    System,          // the system refused (open, read, write, start): `systemMessage` says why
    TooLarge,        // `size` bytes, more than the `limit` that the tool holds
    Shrank,          // the file became shorter (from `limit` to `size` bytes) while it was read
    NotText,         // the bytes are not text
    NotRtf,          // the bytes do not start as an RTF document
    NotFound,        // `subject` does not exist
    NotAFolder,      // `subject` exists but is no folder
    AccessDenied,    // `subject` may not be opened by this user
    NothingSelected, // the action needs a selected file and none is
    NoProgram,       // no program to do it is installed (a text editor)
    NoDrive,         // no drive holds `subject`
    AlreadyExists,   // `subject` exists, and the operation would have replaced it
    Unencodable,     // `size` characters that the chosen encoding cannot hold; the first is
                     // `character`, at `line` and `column` (from 1)
    Busy,            // the object is doing the same job already and takes one at a time
    NotAPlainFile,   // `subject` is `special` (a pipe, a socket, a device), not a file of bytes
                     // with an end: reading it could wait for ever or never end
    OutOfMemory,     // the memory to hold `subject` (`size` bytes, where known) was refused
};

// What stands at a path instead of a plain file (NotAPlainFile).
enum class SpecialFile {
    Pipe,            // a named pipe (FIFO), or the pipe that standard input is
    Socket,
    CharacterDevice, // a terminal, /dev/zero, /dev/random...
    BlockDevice,     // a disk
    Other,
};

// What the system was asked to do with `subject` when it refused.
enum class Operation {
    Open,  // open the file
    Read,  // read the file once open
    Start, // start the program
};

// Why an operation failed, as data. Texts are UTF-8.
// Every member has an initializer, so that a failure names only the facts it has
// ({.kind = FailureKind::NotRtf}) without the compiler warning of the rest.
struct Failure
{
    FailureKind kind = FailureKind::System;
    std::string subject = {};       // the file, folder or program concerned; empty when none
    std::string systemMessage = {}; // the system's own words, where it gave any
    std::int64_t size = -1;         // TooLarge: how large the thing is, or grew while read
    std::int64_t limit = -1;        // TooLarge: the most that the tool holds
    // System: what the system refused to do.
    Operation operation = Operation::Open;
    // NotText: the character found that no text holds.
    std::optional<char32_t> character = {};
    // Unencodable: where the first character stands.
    std::int64_t line = -1;
    std::int64_t column = -1;
    // NotAPlainFile: what it is.
    SpecialFile special = SpecialFile::Other;
};

// A value, or the failure that stands in its place. The one way that operations which can fail
// report it, so that every caller handles failures the same way.
//
// (std::expected would do, but it is C++23, and the fuzzers' clang cannot use libstdc++'s.)
template <typename T>
class [[nodiscard]] Result
{
public:
    Result(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    Result(Failure failure) : m_state(std::in_place_index<1>, std::move(failure)) {}

    bool ok() const { return m_state.index() == 0; }
    explicit operator bool() const { return ok(); }

    // Only when ok().
    T &value() & { return std::get<0>(m_state); }
    const T &value() const & { return std::get<0>(m_state); }
    T &&value() && { return std::get<0>(std::move(m_state)); }
    T *operator->() { return &value(); }
    const T *operator->() const { return &value(); }
    T &operator*() & { return value(); }
    const T &operator*() const & { return value(); }

    // Only when !ok().
    const Failure &failure() const { return std::get<1>(m_state); }

private:
    std::variant<T, Failure> m_state;
};

// Success with nothing to hand back, or a failure.
template <>
class [[nodiscard]] Result<void>
{
public:
    Result() = default;
    Result(Failure failure) : m_failure(std::move(failure)) {}

    bool ok() const { return !m_failure.has_value(); }
    explicit operator bool() const { return ok(); }

    // Only when !ok().
    const Failure &failure() const { return *m_failure; }

private:
    std::optional<Failure> m_failure;
};

} // namespace olvenar
