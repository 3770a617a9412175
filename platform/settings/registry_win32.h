#pragma once

#include <cstdint>
#include <map>

#include "core/settings/registry_functions.h"

// The settings store on Windows: the registry itself, through the ANSI functions of advapi32.
// Names and text data cross as the system's ANSI code page, as the interface says. Every
// argument that the interface carries reaches the system function unchanged: the root, the
// create options and the access mask (0x3F) of the layer, no class, no security attributes.
//
// A handle of the system is as wide as a pointer, wider than a handle of the interface, so
// the open keys are kept in a table here and the interface sees numbers of its own, never 0.
// Handle 0 and numbers not in the table reach the system as no key, which refuses them.
// Keys still open when the object goes are closed. Not for use from several threads.
class RegistryWin32 : public olvenar::RegistryFunctions
{
public:
    RegistryWin32() = default;
    ~RegistryWin32() override;
    RegistryWin32(const RegistryWin32 &) = delete;
    RegistryWin32 &operator=(const RegistryWin32 &) = delete;

    olvenar::RegStatus createKey(olvenar::RegRoot root, const std::string &path,
                                 std::uint32_t options, std::uint32_t access,
                                 olvenar::RegHandle &handle, std::uint32_t *disposition) override;
    olvenar::RegStatus openKey(olvenar::RegRoot root, const std::string &path,
                               std::uint32_t options, std::uint32_t access,
                               olvenar::RegHandle &handle) override;
    olvenar::RegStatus setValue(olvenar::RegHandle handle, const std::string &name,
                                olvenar::RegType type, const std::uint8_t *data,
                                std::uint32_t size) override;
    olvenar::RegStatus queryValue(olvenar::RegHandle handle, const std::string &name,
                                  olvenar::RegType *type, std::uint8_t *data,
                                  std::uint32_t *size) override;
    olvenar::RegStatus closeKey(olvenar::RegHandle handle) override;

private:
    // Keeps a key that the system opened; gives its number in the interface.
    olvenar::RegHandle remember(void *key);
    // The system's key for a number, or none.
    void *keyOf(olvenar::RegHandle handle) const;

    std::map<olvenar::RegHandle, void *> m_open;
    olvenar::RegHandle m_lastHandle = 0;
};
