/*
 * Reaches a main window's feature objects by their object names through one template lookup. Each
 * accessor returns a reference to the found child, except paneOf, which asks the panes controller
 * for a numbered pane.
 */
#include "support/window_parts.h"

#include "ui/diff/diff_controller.h"
#include "ui/input/input_loader.h"
#include "ui/main_window/main_window.h"
#include "ui/panes/panes_controller.h"
#include "ui/run/run_controller.h"
#include "ui/script/script_selection.h"

namespace olvenar_test {

namespace {

template <class Feature> Feature &featureOf(MainWindow &window, const char *name)
{
    Feature *feature = window.findChild<Feature *>(QString::fromLatin1(name));
    // The assertion is checked only in builds that have assertions enabled, so the caller must
    // pass a window that has this child.
    Q_ASSERT(feature);
    return *feature;
}

} // namespace

RunController &runOf(MainWindow &window)
{
    return featureOf<RunController>(window, "RunController");
}

InputLoader &inputOf(MainWindow &window)
{
    return featureOf<InputLoader>(window, "InputLoader");
}

ScriptSelection &scriptOf(MainWindow &window)
{
    return featureOf<ScriptSelection>(window, "ScriptSelection");
}

DiffController &diffOf(MainWindow &window)
{
    return featureOf<DiffController>(window, "DiffController");
}

FolderPane *paneOf(MainWindow &window, int pane)
{
    // The pane index goes to PanesController::pane unchanged; the chain tests use 0 for the input
    // files and 1 for the scripts.
    return featureOf<PanesController>(window, "PanesController").pane(pane);
}

} // namespace olvenar_test
