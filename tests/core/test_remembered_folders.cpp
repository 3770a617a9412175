// The remembered folders in the settings store and the panes' file patterns.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/settings/remembered_folders.h"

namespace {

using namespace olvenar;

// A store in memory that keeps exactly what it was given, so that the tests can look at the
// key, the value name, the type and the bytes that a procedure left behind.
class RecordingStore : public RegistryFunctions
{
public:
    // The type and exact bytes a setValue call left, kept so that tests can compare them.
    struct Stored
    {
        RegType type = 0;
        std::vector<std::uint8_t> bytes;
    };

    // Key paths compare exactly, letter case included, and values are keyed by the pair of key
    // path and value name.
    std::set<std::string> keys;
    std::map<std::pair<std::string, std::string>, Stored> values;

    // The disposition is ignored; creating a key that exists only opens it again.
    RegStatus createKey(RegRoot root, const std::string &path, std::uint32_t, std::uint32_t,
                        RegHandle &handle, std::uint32_t *) override
    {
        if (root != kHkeyCurrentUser)
            return kRegInvalidHandle;
        keys.insert(path);
        return openKey(root, path, 0, 0, handle);
    }
    // The root is ignored. Each open appends its path, and the handle is that entry's index plus
    // one, so handles start at 1.
    RegStatus openKey(RegRoot, const std::string &path, std::uint32_t, std::uint32_t,
                      RegHandle &handle) override
    {
        handle = 0;
        if (keys.count(path) == 0)
            return kRegNotFound;
        handle = static_cast<RegHandle>(m_open.size() + 1);
        m_open.push_back(path);
        return kRegSuccess;
    }
    RegStatus setValue(RegHandle handle, const std::string &name, RegType type,
                       const std::uint8_t *data, std::uint32_t size) override
    {
        // Only handles that openKey handed out are accepted.
        if (handle == 0 || handle > m_open.size())
            return kRegInvalidHandle;
        values[{m_open[handle - 1], name}] = {type, std::vector<std::uint8_t>(data, data + size)};
        return kRegSuccess;
    }
    RegStatus queryValue(RegHandle handle, const std::string &name, RegType *type,
                         std::uint8_t *data, std::uint32_t *size) override
    {
        if (handle == 0 || handle > m_open.size())
            return kRegInvalidHandle;
        const auto found = values.find({m_open[handle - 1], name});
        if (found == values.end())
            return kRegNotFound;
        const auto storedSize = static_cast<std::uint32_t>(found->second.bytes.size());
        if (type)
            *type = found->second.type;
        // With a buffer too small, only the needed size is reported and kRegMoreData is returned.
        if (data && *size < storedSize) {
            *size = storedSize;
            return kRegMoreData;
        }
        if (data && storedSize != 0)
            std::memcpy(data, found->second.bytes.data(), storedSize);
        *size = storedSize;
        return kRegSuccess;
    }
    RegStatus closeKey(RegHandle handle) override
    {
        // Closing drops nothing, since handles index m_open, which only grows.
        return handle == 0 ? kRegInvalidHandle : kRegSuccess;
    }

private:
    std::vector<std::string> m_open;
};

// The bytes expected for stored text: the string's bytes followed by one terminating zero.
std::vector<std::uint8_t> textBytes(const std::string &text)
{
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    bytes.push_back(0);
    return bytes;
}

TEST(RememberedFolders, FirstStartCreatesBothKeysAndFindsNothingToRestore)
{
    RecordingStore store;
    const Regstry registry(store);
    // On a first start, both keys exist afterwards but hold no value, and reading either pane
    // gives an empty string.
    CreateRememberedFolderKeys(registry);
    EXPECT_EQ(store.keys, (std::set<std::string>{"Quendrell\\Tarnwhisk\\InDir",
                                                 "Quendrell\\Tarnwhisk\\BatchDir"}));
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(ReadRememberedFolder(registry, kInputPane), "");
    EXPECT_EQ(ReadRememberedFolder(registry, kScriptPane), "");
}

TEST(RememberedFolders, EachPaneStoresItsFolderAsTextUnderItsOwnKey)
{
    RecordingStore store;
    const Regstry registry(store);
    CreateRememberedFolderKeys(registry);
    StoreRememberedFolder(registry, kInputPane, "/home/aiko/データ");
    StoreRememberedFolder(registry, kScriptPane, "/");
    // The second store for the script pane replaces the first under the same key and value name,
    // which is why only two values remain.
    StoreRememberedFolder(registry, kScriptPane, "/opt/scripts with spaces");

    ASSERT_EQ(store.values.size(), 2u);
    const auto &input = store.values.at({"Quendrell\\Tarnwhisk\\InDir", "StringValue"});
    EXPECT_EQ(input.type, kRegSz);
    EXPECT_EQ(input.bytes, textBytes("/home/aiko/データ"));
    const auto &script = store.values.at({"Quendrell\\Tarnwhisk\\BatchDir", "StringValue"});
    EXPECT_EQ(script.type, kRegSz);
    EXPECT_EQ(script.bytes, textBytes("/opt/scripts with spaces"));

    EXPECT_EQ(ReadRememberedFolder(registry, kInputPane), "/home/aiko/データ");
    EXPECT_EQ(ReadRememberedFolder(registry, kScriptPane), "/opt/scripts with spaces");
}

TEST(RememberedFolders, TheSavingRuleNeverCreatesAKeyAndUnknownPanesAreIgnored)
{
    RecordingStore store;
    const Regstry registry(store);
    // Storing before the keys exist leaves the store empty: storing opens a key but never creates
    // one.
    StoreRememberedFolder(registry, kInputPane, "/tmp");
    EXPECT_TRUE(store.keys.empty());
    EXPECT_TRUE(store.values.empty());

    CreateRememberedFolderKeys(registry);
    // Pane numbers other than the input and script panes store nothing, read as "", and have no
    // key.
    StoreRememberedFolder(registry, 2, "/tmp");
    StoreRememberedFolder(registry, -1, "/tmp");
    EXPECT_TRUE(store.values.empty());
    EXPECT_EQ(ReadRememberedFolder(registry, 2), "");
    EXPECT_EQ(RememberedFolderKey(2), "");
}

TEST(RememberedFolders, AStoredValueReadsAsText)
{
    struct Case
    {
        const char *what;
        RegType type;
        std::vector<std::uint8_t> bytes;
        std::string expected;
    };
    // A stored value is read as text. A DWORD's four bytes are read low byte first as a signed
    // number, so {42,0,0,0} gives "42" and four 0xFF bytes give "-1". Text with no bytes gives "",
    // and other types give "".
    const std::vector<Case> cases = {
        {"folder", kRegSz, textBytes("/srv/data"), "/srv/data"},
        {"empty text", kRegSz, textBytes(""), ""},
        {"text with no data", kRegSz, {}, ""},
        {"integer", kRegDword, {42, 0, 0, 0}, "42"},
        {"negative integer", kRegDword, {0xFF, 0xFF, 0xFF, 0xFF}, "-1"},
        {"other type", 3, {1, 2, 3}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        RecordingStore store;
        const Regstry registry(store);
        CreateRememberedFolderKeys(registry);
        // The value is placed straight into the map, so the test chooses its type and bytes
        // exactly.
        store.values[{"Quendrell\\Tarnwhisk\\InDir", "StringValue"}] = {c.type, c.bytes};
        EXPECT_EQ(ReadRememberedFolder(registry, kInputPane), c.expected);
        // A value under the input key never shows up for the script pane.
        EXPECT_EQ(ReadRememberedFolder(registry, kScriptPane), "");
    }
}

TEST(PaneFilePattern, InputPaneListsEverythingScriptPaneTheScripts)
{
    EXPECT_EQ(PaneFilePattern(kInputPane, false), "*.*");
    EXPECT_EQ(PaneFilePattern(kInputPane, true), "*.*");
    // The flag adds "*.sh" to the script pane's list only; the input pane always lists "*.*", and
    // an unknown pane gets "".
    EXPECT_EQ(PaneFilePattern(kScriptPane, false), "*.pl;*.awk;*.bat");
    EXPECT_EQ(PaneFilePattern(kScriptPane, true), "*.pl;*.awk;*.bat;*.sh");
    EXPECT_EQ(PaneFilePattern(2, true), "");
}

} // namespace
