/*
 * Maps each pane index to its settings key and file pattern, and moves a pane's folder to and from
 * Regstry as one text value under that key. CreateRememberedFolderKeys must have run before
 * StoreRememberedFolder can succeed, because WriteRegValue never creates a key.
 */
#include "core/settings/remembered_folders.h"

namespace olvenar {

std::string_view RememberedFolderKey(int pane)
{
    switch (pane) {
    case kInputPane:
        return kInputFolderKey;
    case kScriptPane:
        return kScriptFolderKey;
    default:
        return {};
    }
}

void CreateRememberedFolderKeys(const Regstry &registry)
{
    // The loop covers indexes 0 and 1, so both the input key and the script key exist afterwards.
    for (int pane = 0; pane < kPaneCount; ++pane)
        registry.CreateRegKey(std::string(RememberedFolderKey(pane)), kHkeyCurrentUser);
}

void StoreRememberedFolder(const Regstry &registry, int pane, const std::string &folder)
{
    const std::string_view key = RememberedFolderKey(pane);
    // An index such as 2 or -1 maps to the empty key, and returning here keeps the write from
    // being sent to an empty key path.
    if (key.empty())
        return;
    registry.WriteRegValue(std::string(key), std::string(kRememberedFolderValue),
                           SettingValue(folder), kRegSz);
}

std::string ReadRememberedFolder(const Regstry &registry, int pane)
{
    const std::string_view key = RememberedFolderKey(pane);
    if (key.empty())
        return {};
    return SettingAsText(
        registry.ReadRegValue(std::string(key), std::string(kRememberedFolderValue)));
}

std::string PaneFilePattern(int pane, bool posixShellScripts)
{
    switch (pane) {
    case kInputPane:
        return "*.*";
    case kScriptPane:
        return posixShellScripts ? "*.pl;*.awk;*.bat;*.sh" : "*.pl;*.awk;*.bat";
    default:
        return {};
    }
}

} // namespace olvenar
