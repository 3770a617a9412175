#pragma once

#include <string>
#include <string_view>

#include "core/settings/regstry.h"

namespace olvenar {

// Each of the two panes remembers, from one run of the tool to the next, the folder that it
// showed last: one text value under a key of its own in the current user's settings store.
// Pane 0 is the input pane, pane 1 the script pane; any other index names no pane, and the
// procedures below then do nothing or give the empty text.

inline constexpr int kInputPane = 0;
inline constexpr int kScriptPane = 1;
inline constexpr int kPaneCount = 2;

inline constexpr std::string_view kInputFolderKey = "Quendrell\\Tarnwhisk\\InDir";
inline constexpr std::string_view kScriptFolderKey = "Quendrell\\Tarnwhisk\\BatchDir";
inline constexpr std::string_view kRememberedFolderValue = "StringValue";

// The key path of the pane's remembered folder; empty for an index that names no pane.
std::string_view RememberedFolderKey(int pane);

// Makes sure that both keys exist, so that the saving rule, which never creates a key, can
// store into them. A key that cannot be created stays missing, silently.
void CreateRememberedFolderKeys(const Regstry &registry);

// The saving rule, applied on every change of a pane's folder: stores the folder, exactly as
// the pane reports it, as the pane's text value. A store that fails leaves the previous
// folder in place, silently.
void StoreRememberedFolder(const Regstry &registry, int pane, const std::string &folder);

// The pane's remembered folder as text: a stored integer reads as its decimal form, and a
// value that is missing, unreadable or empty reads as the empty text, which means that there
// is nothing to restore.
std::string ReadRememberedFolder(const Regstry &registry, int pane);

// The file pattern that start-up gives the pane's file list: every file for the input pane;
// the scripts for the script pane, with the platform's shell scripts (".sh") where the
// platform runs them (`posixShellScripts`). Empty for an index that names no pane.
std::string PaneFilePattern(int pane, bool posixShellScripts);

} // namespace olvenar
