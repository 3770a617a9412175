#pragma once

#include <QString>
#include <QWidget>

class ElidedLabel;

// The line of the status area that says where things are: the file the input area was loaded
// from (until the text is edited), or that a Move up put the result there and Ctrl+Z brings
// the earlier input back; and the folder in which commands start.
class StatusLocation : public QWidget
{
    Q_OBJECT
public:
    explicit StatusLocation(QWidget *parent = nullptr);

    void showInputFile(const QString &path);
    void showMovedUp();
    // The input area holds a text of the user's own: nothing to say about where it came from.
    void forgetInput();
    void showStartFolder(const QString &path);

    QString inputText() const;
    QString folderText() const;

private:
    ElidedLabel *m_input = nullptr;
    ElidedLabel *m_folder = nullptr;
};
