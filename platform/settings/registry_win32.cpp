/*
 * Carries each call of the registry interface to the ANSI functions of advapi32, with the
 * interface's handle numbers standing in for the system's keys. `createKey` and `openKey` hand
 * each key the system opens to `remember`, which files it in `m_open` under a fresh number.
 * `setValue` and `queryValue` look that number up again with `keyOf`, and `closeKey` closes the
 * key and drops its entry. The destructor closes whatever is still in the table.
 */
#include "platform/settings/registry_win32.h"

#include <windows.h>

using namespace olvenar;

namespace {

// The predefined roots are 32-bit numbers that the system widens with their sign
// (HKEY_CURRENT_USER is (HKEY)(ULONG_PTR)(LONG)0x80000001).
HKEY systemRoot(RegRoot root)
{
    // The step through LONG makes 0x80000001 negative, so widening it to ULONG_PTR copies the
    // sign. On a 64-bit build this gives 0xFFFFFFFF80000001, the system's HKEY_CURRENT_USER;
    // widened straight from an unsigned number it would be 0x0000000080000001, which is no
    // predefined key.
    return reinterpret_cast<HKEY>(static_cast<ULONG_PTR>(static_cast<LONG>(root)));
}

} // namespace

RegistryWin32::~RegistryWin32()
{
    for (const auto &[handle, key] : m_open)
        RegCloseKey(static_cast<HKEY>(key));
}

RegStatus RegistryWin32::createKey(RegRoot root, const std::string &path, std::uint32_t options,
                                   std::uint32_t access, RegHandle &handle,
                                   std::uint32_t *disposition)
{
    // Cleared first, so the caller sees handle 0 after every failure.
    handle = 0;
    HKEY key = nullptr;
    DWORD created = 0;
    const LSTATUS status = RegCreateKeyExA(systemRoot(root), path.c_str(), 0, nullptr, options,
                                           access, nullptr, &key, &created);
    // Only a success that yields a key gets a number, and only then is the disposition written.
    if (status == ERROR_SUCCESS && key) {
        handle = remember(key);
        if (disposition)
            *disposition = created;
    }
    return status;
}

RegStatus RegistryWin32::openKey(RegRoot root, const std::string &path, std::uint32_t options,
                                 std::uint32_t access, RegHandle &handle)
{
    handle = 0;
    HKEY key = nullptr;
    const LSTATUS status = RegOpenKeyExA(systemRoot(root), path.c_str(), options, access, &key);
    if (status == ERROR_SUCCESS && key)
        handle = remember(key);
    return status;
}

RegStatus RegistryWin32::setValue(RegHandle handle, const std::string &name, RegType type,
                                  const std::uint8_t *data, std::uint32_t size)
{
    return RegSetValueExA(static_cast<HKEY>(keyOf(handle)), name.c_str(), 0, DWORD(type), data,
                          size);
}

RegStatus RegistryWin32::queryValue(RegHandle handle, const std::string &name, RegType *type,
                                    std::uint8_t *data, std::uint32_t *size)
{
    DWORD systemType = 0;
    // The system starts from the caller's buffer size. When the caller gives no size, a null is
    // passed so that the system writes none.
    DWORD systemSize = size ? *size : 0;
    const LSTATUS status = RegQueryValueExA(static_cast<HKEY>(keyOf(handle)), name.c_str(),
                                            nullptr, &systemType, data, size ? &systemSize : nullptr);
    // The system writes type and size also when the buffer is too small.
    if (status == ERROR_SUCCESS || status == ERROR_MORE_DATA) {
        if (type)
            *type = RegType(systemType);
        // On ERROR_MORE_DATA this is the size the value needs, so the caller can grow its buffer
        // and ask again.
        if (size)
            *size = systemSize;
    }
    return status;
}

RegStatus RegistryWin32::closeKey(RegHandle handle)
{
    const auto found = m_open.find(handle);
    // A number not in the table is still closed through the system, with no key, so the status the
    // caller gets is the system's own.
    if (found == m_open.end())
        return RegCloseKey(nullptr);
    const LSTATUS status = RegCloseKey(static_cast<HKEY>(found->second));
    // The entry goes whatever the status was, so the number now reaches the system as no key.
    m_open.erase(found);
    return status;
}

RegHandle RegistryWin32::remember(void *key)
{
    // 0 is never a key; should the count wrap, a number still in use is skipped too.
    do
        ++m_lastHandle;
    while (m_lastHandle == 0 || m_open.count(m_lastHandle) != 0);
    m_open[m_lastHandle] = key;
    return m_lastHandle;
}

void *RegistryWin32::keyOf(RegHandle handle) const
{
    const auto found = m_open.find(handle);
    return found == m_open.end() ? nullptr : found->second;
}
