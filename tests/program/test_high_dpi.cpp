// The main window on high-DPI screens, on a real X server (Xvfb): at a scale factor of 2, and
// on a screen of 144 DPI, every control keeps its rectangle in logical pixels (the twips of
// the layout), the screenshot grows by the scale, and each control shows in the screenshot
// where the layout puts it, in its colours, with its text as wide (in logical pixels) as at
// scale 1. Each scale runs in a process of its own, since Qt takes the scale at start.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <optional>

#include "support/rerun_in_child.h"
#include "support/test_folders.h"
#include "support/virtual_display.h"
#include "ui/window/layout.h"
#include "ui/main_window/main_window.h"

namespace {

constexpr const char *kReportVariable = "OLVENAR_TEST_LAYOUT_REPORT";

// One control as a scale showed it.
struct Shown
{
    QRect rect;         // logical pixels, in the client area
    int textWidth = -1; // logical pixels; -1 for a control without a caption
};

struct Report
{
    qreal ratio = 0;
    QPoint client; // where the client area starts in the screenshot, logical pixels
    std::map<QString, Shown> controls;
    QImage screenshot;
};

QString captionOf(QWidget *control)
{
    if (auto *label = qobject_cast<QLabel *>(control))
        return label->text();
    if (auto *button = qobject_cast<QPushButton *>(control))
        return button->text();
    return QString();
}

// In the child: shows the window and writes what it measured beside a screenshot.
void measureInChild(const QString &reportPath)
{
    QTemporaryDir home;
    MainWindow window(home.path(), home.filePath(QStringLiteral("settings.sqlite3")));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QTest::qWait(300); // the first frame reaches the X server
    QWidget *canvas = window.centralWidget();

    QFile file(reportPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream out(&file);
    const QPoint client = canvas->mapTo(&window, QPoint(0, 0));
    out << "ratio " << window.devicePixelRatioF() << "\n";
    out << "client " << client.x() << " " << client.y() << "\n";
    for (const ControlSpec &spec : mainWindowControls()) {
        auto *control = canvas->findChild<QWidget *>(QString::fromUtf8(spec.name));
        ASSERT_NE(control, nullptr) << spec.name;
        const QRect r = control->geometry();
        const QString caption = captionOf(control);
        const int textWidth =
            caption.isEmpty() ? -1 : control->fontMetrics().horizontalAdvance(caption);
        out << "control " << spec.name << " " << r.x() << " " << r.y() << " " << r.width() << " "
            << r.height() << " " << textWidth << "\n";
    }
    const QPixmap shot = window.screen()->grabWindow(window.winId());
    ASSERT_TRUE(shot.toImage().save(reportPath + QStringLiteral(".png")));
}

Report readReport(const QString &path)
{
    Report report;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return report;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList words = in.readLine().split(QLatin1Char(' '));
        if (words[0] == QStringLiteral("ratio"))
            report.ratio = words[1].toDouble();
        else if (words[0] == QStringLiteral("client"))
            report.client = {words[1].toInt(), words[2].toInt()};
        else if (words[0] == QStringLiteral("control") && words.size() == 7)
            report.controls[words[1]] = {
                QRect(words[2].toInt(), words[3].toInt(), words[4].toInt(), words[5].toInt()),
                words[6].toInt()};
    }
    report.screenshot = QImage(path + QStringLiteral(".png")).convertToFormat(QImage::Format_RGB32);
    return report;
}

// The colour of the screenshot at a logical point of the client area.
QColor colourAt(const Report &report, QPoint logical)
{
    const QPointF device = QPointF(report.client + logical) * report.ratio +
                           QPointF(report.ratio / 2, report.ratio / 2);
    return report.screenshot.pixelColor(int(device.x()), int(device.y()));
}

// A point of a control where its own colour shows and no text stands: beside the caption of a
// label (left-aligned), or left of a button's (centred) caption.
std::optional<QPoint> facePoint(const ControlSpec &spec, const Shown &shown)
{
    const QRect r = shown.rect;
    if (spec.kind == ControlKind::Label && shown.textWidth + 6 < r.width())
        return QPoint(r.right() - 2, r.center().y());
    if (spec.kind == ControlKind::Button && (r.width() - shown.textWidth) / 2 > 8)
        return QPoint(r.left() + 5, r.center().y());
    return std::nullopt;
}

struct Scale
{
    const char *what;
    std::map<std::string, std::string> environment;
    int dpi; // 0 for the server's own
    qreal ratio;
};

// A screen of `dpi` dots per inch, as an X desktop tells it to its programs: the server's
// physical size, and the Xft.dpi resource on the root window.
bool setScreenDpi(const QString &display, int dpi)
{
    return QProcess::execute(
               QStringLiteral("xprop"),
               {QStringLiteral("-display"), display, QStringLiteral("-root"), QStringLiteral("-f"),
                QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"), QStringLiteral("-set"),
                QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("Xft.dpi:\t%1\n").arg(dpi)}) ==
           0;
}

TEST(HighDpi, TheLayoutKeepsItsProportions)
{
    if (olvenar_test::inChild()) {
        measureInChild(qEnvironmentVariable(kReportVariable));
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb (package xvfb) is not installed";
    if (QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty())
        GTEST_SKIP() << "xprop (package x11-utils) is not installed";

    const Scale scales[] = {
        {"scale 1", {}, 0, 1.0},
        {"QT_SCALE_FACTOR=2", {{"QT_SCALE_FACTOR", "2"}}, 0, 2.0},
        {"a screen of 144 DPI", {}, 144, 1.5},
    };
    QTemporaryDir reports;
    std::vector<Report> shown;
    for (const Scale &scale : scales) {
        // -noreset: the resource set below stays when its setter disconnects.
        const QStringList dpi =
            scale.dpi ? QStringList{QStringLiteral("-dpi"), QString::number(scale.dpi),
                                    QStringLiteral("-noreset")}
                      : QStringList{};
        olvenar_test::VirtualDisplay display(dpi, QStringLiteral("2560x1600x24"));
        ASSERT_FALSE(display.name().isEmpty()) << "Xvfb did not start";
        if (scale.dpi) {
            ASSERT_TRUE(setScreenDpi(display.name(), scale.dpi));
        }
        olvenar_test::ChildSetup setup;
        setup.what = std::string("a process at ") + scale.what;
        setup.environment = scale.environment;
        setup.environment["DISPLAY"] = display.name().toStdString();
        setup.environment["QT_QPA_PLATFORM"] = "xcb";
        // On an X server Qt loads D-Bus, whose caches live until the process ends.
        setup.environment["LSAN_OPTIONS"] = "suppressions=" OLVENAR_LSAN_SUPPRESSIONS;
        const QString report = reports.filePath(
            QString::fromUtf8(scale.what).replace(QLatin1Char(' '), QLatin1Char('_')));
        setup.environment[kReportVariable] = report.toStdString();
        olvenar_test::rerunInChild(setup);
        shown.push_back(readReport(report));
        ASSERT_FALSE(shown.back().screenshot.isNull()) << scale.what;
    }

    const Report &base = shown[0];
    for (std::size_t i = 0; i < std::size(scales); ++i) {
        const Report &report = shown[i];
        const char *what = scales[i].what;
        EXPECT_DOUBLE_EQ(report.ratio, scales[i].ratio) << what;
        // The screenshot is the same window, in as many more device pixels as the scale says.
        const QSizeF expected = QSizeF(base.screenshot.size()) * scales[i].ratio;
        EXPECT_NEAR(report.screenshot.width(), expected.width(), 2 * scales[i].ratio) << what;
        EXPECT_NEAR(report.screenshot.height(), expected.height(), 2 * scales[i].ratio) << what;
        EXPECT_EQ(report.client, base.client) << what;
        int sampled = 0;
        for (const ControlSpec &spec : mainWindowControls()) {
            const QString name = QString::fromUtf8(spec.name);
            ASSERT_EQ(report.controls.count(name), 1u) << spec.name << " at " << what;
            const Shown &control = report.controls.at(name);
            // Twips map to logical pixels, whatever the scale.
            EXPECT_EQ(control.rect, QRect(twipsToPixels(spec.left), twipsToPixels(spec.top),
                                          twipsToPixels(spec.width), twipsToPixels(spec.height)))
                << spec.name << " at " << what;
            // Fonts scale with the rest: a caption takes the room it took at scale 1.
            EXPECT_NEAR(control.textWidth, base.controls.at(name).textWidth, 1)
                << spec.name << " at " << what;
            // The control is drawn where its rectangle says, in its colour.
            if (spec.background >= 0) {
                if (const auto point = facePoint(spec, base.controls.at(name))) {
                    ++sampled;
                    EXPECT_EQ(colourAt(report, *point).name(), colourName(spec.background))
                        << spec.name << " at " << what;
                }
            }
        }
        // Most coloured controls leave room beside their captions to be seen.
        EXPECT_GE(sampled, 10) << what;
    }
}

} // namespace
