#pragma once

#include <cstdint>
#include <string>
#include <variant>

namespace olvenar {

// The settings store seen as a registry: keys are paths of names separated by "\" under a
// root, each key holds named values, and a value is a type code with a sequence of bytes.
// Windows has the real thing; elsewhere the platform layer keeps one of its own. Every
// operation answers with a status, 0 for success, never with an exception.
//
// Text crosses this interface as narrow text: UTF-8 bytes on POSIX, the ANSI code page on
// Windows. Sizes count bytes.
//
// The names of the constants differ from the Windows names on purpose: <windows.h> defines
// those as macros, and this header must compile beside it.

using RegStatus = std::int32_t;
// Identifies an open key; 0 means that no key is open.
using RegHandle = std::uint32_t;
// Identifies a predefined root of the tree.
using RegRoot = std::uint32_t;
using RegType = std::int32_t;

inline constexpr RegRoot kHkeyCurrentUser = 0x80000001;

// Query value, set value, create subkey, enumerate subkeys, notify and create link: the rights
// with which every key is created and opened.
inline constexpr std::uint32_t kRegAccessMask = 0x3F;
// A key that persists across restarts of the system.
inline constexpr std::uint32_t kRegOptionNonVolatile = 0;

inline constexpr RegType kRegSz = 1;
inline constexpr RegType kRegDword = 4;

// What `createKey` reports through its disposition.
inline constexpr std::uint32_t kRegCreatedNewKey = 1;
inline constexpr std::uint32_t kRegOpenedExistingKey = 2;

inline constexpr RegStatus kRegSuccess = 0;
// FetchValue's answer for a value that is neither text nor a 32-bit integer.
inline constexpr RegStatus kRegUnsupportedType = -1;

// Failure statuses. They carry the numbers that Windows gives the same failures, so that a
// status reads the same whichever store produced it.
inline constexpr RegStatus kRegNotFound = 2;
inline constexpr RegStatus kRegInvalidHandle = 6;
inline constexpr RegStatus kRegInvalidParameter = 87;
inline constexpr RegStatus kRegBadPathname = 161;
inline constexpr RegStatus kRegMoreData = 234;
inline constexpr RegStatus kRegStoreFailed = 1016;

// A setting as the settings layer hands it around: nothing set yet, a text, or an integer.
using SettingValue = std::variant<std::monostate, std::string, std::int32_t>;

// The five operations of the store. The reserved arguments, the key class and the security
// attributes of the Windows functions are always none here and so are left out.
class RegistryFunctions
{
public:
    virtual ~RegistryFunctions() = default;

    // Opens the key at `path` under `root`, creating it together with every missing key on its
    // path; an existing key keeps its values. Writes the new handle to `handle`, or 0 on
    // failure; `disposition` (may be null) says whether the key was created or opened.
    virtual RegStatus createKey(RegRoot root, const std::string &path, std::uint32_t options,
                                std::uint32_t access, RegHandle &handle,
                                std::uint32_t *disposition) = 0;

    // Opens an existing key and never creates one. Writes the handle, or 0 on failure.
    virtual RegStatus openKey(RegRoot root, const std::string &path, std::uint32_t options,
                              std::uint32_t access, RegHandle &handle) = 0;

    // Creates or replaces the value `name` of the open key with this type and data.
    virtual RegStatus setValue(RegHandle handle, const std::string &name, RegType type,
                               const std::uint8_t *data, std::uint32_t size) = 0;

    // Without `data`: writes the value's type (when `type` is not null) and its size in bytes.
    // With `data`: `size` goes in as the buffer's size; when the data fits, copies it and writes
    // type and size; when it does not, fails with kRegMoreData and writes the size needed.
    virtual RegStatus queryValue(RegHandle handle, const std::string &name, RegType *type,
                                 std::uint8_t *data, std::uint32_t *size) = 0;

    // Releases the handle. Handle 0 is not an open key and gives a failure status.
    virtual RegStatus closeKey(RegHandle handle) = 0;
};

} // namespace olvenar
