#pragma once

#include <QApplication>
#include <QStandardPaths>
#include <QTemporaryDir>

// The application of a benchmark that drives the real window: offscreen, with a home of its
// own and Qt's test paths, so that it never touches the user's settings or needs a display.
class OffscreenApplication
{
public:
    OffscreenApplication(int &argc, char **argv)
        : m_prepared(prepare(m_home))
        , m_application(argc, argv)
    {
    }
    const QTemporaryDir &home() const { return m_home; }

private:
    static bool prepare(const QTemporaryDir &home)
    {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("HOME", home.path().toUtf8());
        QStandardPaths::setTestModeEnabled(true);
        return true;
    }

    QTemporaryDir m_home;
    bool m_prepared;
    QApplication m_application;
};
