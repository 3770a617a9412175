#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace olvenar_test {

// An X server of its own (Xvfb) on a free display, for the life of the object, with one screen
// of `screen` ("width x height x depth"). `options` go to the server as they are, for instance
// "-dpi 144".
class VirtualDisplay
{
public:
    explicit VirtualDisplay(const QStringList &options = {},
                            const QString &screen = QStringLiteral("1280x1024x24"));
    ~VirtualDisplay();

    // ":n", or empty when Xvfb is missing or did not start.
    QString name() const { return m_name; }

private:
    QProcess m_server;
    QString m_name;
};

} // namespace olvenar_test
