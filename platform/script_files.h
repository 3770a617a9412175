#pragma once

// Whether the platform's command interpreter runs shell scripts (".sh"), so that the script
// pane lists them beside the scripts every platform lists.
bool platformRunsShellScripts();
