#pragma once

class DiffController;
class FolderPane;
class InputLoader;
class MainWindow;
class RunController;
class ScriptSelection;

namespace olvenar_test {

// The features of a real main window, found by their object names, as a test reaches them.
RunController &runOf(MainWindow &window);
InputLoader &inputOf(MainWindow &window);
ScriptSelection &scriptOf(MainWindow &window);
DiffController &diffOf(MainWindow &window);
FolderPane *paneOf(MainWindow &window, int pane);

} // namespace olvenar_test
