// The settings store on the real Windows registry, through the ANSI functions: the shared suite
// of store behaviour, and how text of the ANSI code page lands there.
//
// Every store of a test lives in a scratch key of its own: the current user's root is
// redirected to it for this process only (RegOverridePredefKey), so that the store under test
// passes HKEY_CURRENT_USER as the tool does, and the user's own settings are never touched.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "platform/system/ansi_text_win32.h"
#include "platform/settings/registry_win32.h"
#include "support/code_page_win32.h"
#include "support/registry_suite.h"

namespace {

using namespace olvenar;
using namespace std::string_literals;
using olvenar_test::kKey;
using olvenar_test::kName;
using olvenar_test::RegistryConformance;
using olvenar_test::RegistryMaker;

const char *const kScratchParent = "Software\\Olvenar tests";

// The registry, with the current user's root pointing at an empty scratch key while the
// object lives; the scratch key goes with it.
class ScratchRegistry : public RegistryWin32
{
public:
    ScratchRegistry()
    {
        static int count = 0;
        m_path = std::string(kScratchParent) + "\\" + std::to_string(GetCurrentProcessId()) + "-"
                 + std::to_string(++count);
        RegCreateKeyExA(HKEY_CURRENT_USER, m_path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &m_scratch, nullptr);
        m_redirected = m_scratch && RegOverridePredefKey(HKEY_CURRENT_USER, m_scratch) == 0;
    }
    ~ScratchRegistry() override
    {
        RegOverridePredefKey(HKEY_CURRENT_USER, nullptr);
        if (m_scratch)
            RegCloseKey(m_scratch);
        RegDeleteTreeA(HKEY_CURRENT_USER, m_path.c_str());
        RegDeleteKeyA(HKEY_CURRENT_USER, kScratchParent);
    }
    bool redirected() const { return m_redirected; }

private:
    std::string m_path;
    HKEY m_scratch = nullptr;
    bool m_redirected = false;
};

std::unique_ptr<RegistryFunctions> makeScratchRegistry()
{
    auto registry = std::make_unique<ScratchRegistry>();
    if (!registry->redirected())
        return nullptr;
    return registry;
}

std::string ansiFromUtf8(std::string_view utf8)
{
    return ansiFromWide(wideFromUtf8(utf8));
}

INSTANTIATE_TEST_SUITE_P(Win32, RegistryConformance,
                         ::testing::Values(RegistryMaker{"Win32", makeScratchRegistry,
                                                         ansiFromUtf8, true}),
                         olvenar_test::registryMakerName);

// The bytes that a text value holds, as the ANSI functions give them back.
std::string storedBytes(RegistryFunctions &store, const std::string &key, const std::string &name)
{
    RegHandle handle = 0;
    store.openKey(kHkeyCurrentUser, key, 0, kRegAccessMask, handle);
    std::uint32_t size = 0;
    RegType type = 0;
    store.queryValue(handle, name, &type, nullptr, &size);
    std::string bytes(size, '\0');
    store.queryValue(handle, name, &type, reinterpret_cast<std::uint8_t *>(bytes.data()), &size);
    store.closeKey(handle);
    bytes.resize(size);
    return bytes;
}

TEST(RegistryWin32, JapaneseFolderIsStoredInTheAnsiCodePageAndComesBackUnchanged)
{
    const std::string folder = "C:\\Users\\花子\\入力";
    ScratchRegistry store;
    ASSERT_TRUE(store.redirected());
    const Regstry regstry(store);
    regstry.CreateRegKey(kKey, kHkeyCurrentUser);
    regstry.WriteRegValue(kKey, kName, ansiFromUtf8(folder), kRegSz);

    const SettingValue read = regstry.ReadRegValue(kKey, kName);
    const auto *text = std::get_if<std::string>(&read);
    ASSERT_TRUE(text);
    if (olvenar_test::ansiCodePage() == 932) {
        // Shift-JIS: two bytes for each of the four characters, and the NUL.
        EXPECT_EQ(storedBytes(store, kKey, kName),
                  "C:\\Users\\\x89\xd4\x8e\x71\\\x93\xfc\x97\xcd\0"s);
        EXPECT_EQ(utf8FromWide(wideFromAnsi(*text)), folder);
    } else {
        // A code page without these characters: each shows as "?", the rest of the path stays.
        EXPECT_EQ(*text, "C:\\Users\\??\\??");
    }
}

TEST(RegistryWin32, TheStoreReachesTheCurrentUsersRootAndNothingElse)
{
    ScratchRegistry store;
    ASSERT_TRUE(store.redirected());
    RegHandle handle = 0;
    // The local machine's root (0x80000002) is not the current user's: the layer's key is
    // neither created nor found there.
    EXPECT_EQ(store.openKey(0x80000002, kKey, 0, kRegAccessMask, handle), kRegNotFound);
    EXPECT_EQ(handle, 0u);
    Regstry(store).CreateRegKey(kKey, kHkeyCurrentUser);
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, kKey.c_str(), 0, KEY_READ, &key), ERROR_SUCCESS);
    if (key)
        RegCloseKey(key);
}

TEST(RegistryWin32, HandlesThatNameNoOpenKeyAreRefused)
{
    ScratchRegistry store;
    ASSERT_TRUE(store.redirected());
    RegHandle handle = 0;
    ASSERT_EQ(store.createKey(kHkeyCurrentUser, kKey, 0, kRegAccessMask, handle, nullptr),
              kRegSuccess);
    ASSERT_NE(handle, 0u);
    EXPECT_EQ(store.closeKey(handle), kRegSuccess);
    const std::uint8_t data[] = {'x', 0};
    for (const RegHandle stale : {RegHandle{0}, handle, handle + 100}) {
        SCOPED_TRACE(stale);
        EXPECT_EQ(store.setValue(stale, kName, kRegSz, data, 2), kRegInvalidHandle);
        std::uint32_t size = 0;
        EXPECT_EQ(store.queryValue(stale, kName, nullptr, nullptr, &size), kRegInvalidHandle);
        EXPECT_EQ(store.closeKey(stale), kRegInvalidHandle);
    }
}

} // namespace
