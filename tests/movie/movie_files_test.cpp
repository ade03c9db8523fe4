// The data files the movie brings into the program folder: the outline matches the movie's frame,
// the icon is there at every size, the help page carries the system's own message texts, and the
// movie loads nothing but the Qt Quick modules it may use and its own files.
#include "movie_variables.h"

#include <QColor>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QQuickItem>
#include <QQuickView>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QVariantMap>
#include <QXmlStreamReader>

namespace {

// ULVEX_PROGRAM_DIR is a macro supplied at build time.
const QDir programFolder(ULVEX_PROGRAM_DIR);

// Returns an empty string when the file cannot be opened. Checks with contains() then simply fail,
// and movieLoadsOnlyItsOwn treats empty text as a missing file.
QString readText(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(file.readAll());
}

// Any nonzero alpha counts as inside the outline.
bool opaque(const QImage& image, int x, int y) {
    return qAlpha(image.pixel(x, y)) != 0;
}

}  // namespace

class MovieFilesTest : public QObject {
    Q_OBJECT
private slots:
    // Every pixel on the edge of the window's shape shows the movie's frame, and the shape has the
    // movie's size: the outline and the frame are one.
    void outlineFollowsTheFrame() {
        const QImage mask(programFolder.filePath("mask.png"));
        QVERIFY(!mask.isNull());
        QVERIFY(mask.hasAlphaChannel());

        QQuickView view;
        view.setSource(QUrl::fromLocalFile(programFolder.filePath("mp3towav.qml")));
        QVERIFY2(view.rootObject(), qPrintable(view.errors().isEmpty() ? "" : view.errors().first().toString()));
        // The movie's root item must have exactly the mask's size, or the outline cannot match the
        // frame.
        QCOMPARE(QSize(int(view.rootObject()->width()), int(view.rootObject()->height())), mask.size());
        view.resize(mask.size());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // The grab is scaled to the mask's size because grabWindow returns device pixels, which
        // differ from the mask's size when the device pixel ratio is above 1.
        const QImage shot = view.grabWindow().scaled(mask.size());
        // A frame pixel must be more than 40 lightness units darker than the ground colour
        // #C2BCBC.
        const int groundLightness = QColor("#C2BCBC").lightness();

        int edgePixels = 0;
        for (int y = 0; y < mask.height(); ++y) {
            for (int x = 0; x < mask.width(); ++x) {
                const int alpha = qAlpha(mask.pixel(x, y));
                // This enforces a hard, unantialiased outline: the mask's alpha may only be 0 or
                // 255.
                QVERIFY2(alpha == 0 || alpha == 255, "the outline is either in or out, nothing between");
                if (!alpha) continue;
                // An edge pixel is an opaque pixel on the image border or one with a transparent
                // 4-neighbour. Because of short-circuiting, the border tests come first, so a
                // neighbour lookup never reads outside the image.
                const bool edge = x == 0 || y == 0 || x == mask.width() - 1 || y == mask.height() - 1 ||
                                  !opaque(mask, x - 1, y) || !opaque(mask, x + 1, y) || !opaque(mask, x, y - 1) ||
                                  !opaque(mask, x, y + 1);
                if (!edge) continue;
                ++edgePixels;
                QVERIFY2(QColor(shot.pixel(x, y)).lightness() < groundLightness - 40,
                         qPrintable(QString("no frame at the outline's edge (%1, %2)").arg(x).arg(y)));
            }
        }
        // The edge must be nearly as long as the image's perimeter. For a 100×100 mask that means
        // more than 2·(100+100)−200 = 200 edge pixels, which rules out a small blob.
        QVERIFY(edgePixels > 2 * (mask.width() + mask.height()) - 200);
        // The top-left and bottom-right corners must be transparent.
        QVERIFY2(!opaque(mask, 0, 0) && !opaque(mask, mask.width() - 1, mask.height() - 1), "rounded corners");
    }

    // The movie's table of variable paths and the program's list are the one contract: the same 25
    // paths, each with a receiver in the movie.
    void variablePathsAreTheProgramsOwn() {
        QQuickView view;
        view.setSource(QUrl::fromLocalFile(programFolder.filePath("mp3towav.qml")));
        QVERIFY(view.rootObject());
        QSet<QString> movies;
        // Only the values of the movie's "paths" map are collected; its keys are not compared.
        for (const QVariant& path : view.rootObject()->property("paths").toMap()) movies.insert(path.toString());
        const QVariantMap receivers = view.rootObject()->property("receivers").toMap();
        QSet<QString> programs;
        for (const ulvex::MovieVariable variable : ulvex::MovieVariables::all) {
            // The path is built from its data and size, so no terminating NUL is needed.
            const QString path = QString::fromUtf8(variable.path().data(), qsizetype(variable.path().size()));
            programs.insert(path);
            QVERIFY2(receivers.contains(path), qPrintable("no receiver for " + path));
        }
        // The set having as many entries as the list proves the program's list holds no duplicate
        // paths.
        QCOMPARE(programs.size(), qsizetype(ulvex::MovieVariables::all.size()));
        // Equal sets mean that neither side has a path the other lacks.
        QCOMPARE(movies, programs);
    }

    void iconAtEverySize_data() {
        QTest::addColumn<int>("side");
        // Each row is named after its side length, for example "32".
        for (const int side : {32, 48, 64, 128, 256}) QTest::addRow("%d", side) << side;
    }
    void iconAtEverySize() {
        QFETCH(int, side);
        const QImage icon(programFolder.filePath(QString("ulvex-%1.png").arg(side)));
        QCOMPARE(icon.size(), QSize(side, side));
        // Each icon needs a transparent top-left corner and a fully opaque centre pixel.
        QVERIFY(!opaque(icon, 0, 0));
        QCOMPARE(qAlpha(icon.pixel(side / 2, side / 2)), 255);
    }

    void scalableIcon() {
        QFile svg(programFolder.filePath("ulvex.svg"));
        QVERIFY(svg.open(QIODevice::ReadOnly));
        QXmlStreamReader xml(&svg);
        QVERIFY(xml.readNextStartElement());
        QCOMPARE(xml.name(), QStringLiteral("svg"));
        // The viewBox must be exactly 256 by 256 units.
        QCOMPARE(xml.attributes().value("viewBox"), QStringLiteral("0 0 256 256"));
        while (!xml.atEnd()) xml.readNext();
        QVERIFY2(!xml.hasError(), qPrintable(xml.errorString()));
    }

    // The messages as the converter shows them, typos included: the help page must explain
    // exactly these texts. (The HTML escapes nothing in them but the placeholder markup.)
    void helpPageExplainsEveryMessage_data() {
        QTest::addColumn<QString>("text");
        // Each row is a literal substring of the HTML, so its markup and spacing must match the
        // page exactly.
        QTest::addRow("missing source") << "<span class=\"msg\">This file <i>path</i> can't found </span>";
        QTest::addRow("overwrite question") << "This file <i>path</i> exits. Do you want to overwrite it ??";
        QTest::addRow("failed item") << "Erro No<i>n</i>occured. Error Description <i>text</i>";
        QTest::addRow("index outside its table") << "Error in the frequency";
        QTest::addRow("missing movie") << "The skin file not found Please reinstall the program";
        QTest::addRow("unlistable names")
            << "These files can't be listed because their names hold a \"|\" or a line break:";
        QTest::addRow("full list") << "The file list is full: ";
        QTest::addRow("types the converter does not read")
            << "These files were not added to the list: the converter reads only WAV, MP3, MP2, MP1 and MPG files "
               "(.wav .mp3 .mp2 .mp1 .mpg).";
    }
    void helpPageExplainsEveryMessage() {
        QFETCH(QString, text);
        // contains() is a plain substring search, not a pattern.
        QVERIFY2(readText(programFolder.filePath("ulvex.html")).contains(text), qPrintable(text));
    }

    void helpPageTables_data() {
        QTest::addColumn<QString>("pattern");
        // These rows are regular expressions. ".*" skips whatever lies between the expected cells.
        QTest::addRow("presets")
            << R"(0</td><td>Manual settings.*1</td><td>Medium</td><td>variable bitrate V4, about 165.*)"
               R"(2</td><td>Standard</td><td>variable bitrate V2, about 190.*)"
               R"(3</td><td>Extreme</td><td>variable bitrate V0, about 245.*)"
               R"(4</td><td>Insane</td><td>constant bitrate, 320.*5</td><td>Voice</td><td>56&nbsp;kbit/s, one channel)";
        QTest::addRow("channel modes") << R"(0</td><td>Mono.*1</td><td>Stereo.*2</td><td>Joint stereo.*)"
                                          R"(3</td><td>Dual channel.*other</td><td>Joint stereo.*100)";
        QTest::addRow("sampling frequencies")
            << R"(8&nbsp;000</td><td>11&nbsp;025</td><td>12&nbsp;000</td><td>16&nbsp;000</td>)"
               R"(<td>22&nbsp;050</td>\s*<td>24&nbsp;000</td><td>32&nbsp;000</td><td>44&nbsp;100</td><td>48&nbsp;000)";
        QTest::addRow("bitrates")
            << R"(<td>8</td><td>16</td><td>24</td><td>32</td><td>48</td><td>56</td><td>64</td><td>96</td>\s*)"
               R"(<td>112</td><td>128</td><td>160</td><td>192</td><td>224</td><td>256</td><td>320</td>)";
        QTest::addRow("batch summary")
            << R"(<code>_root.conversionSummary</code>.*)"
               R"(<code>written=<i>N</i>;kept=<i>N</i>;failed=<i>N</i>;folder=<i>PATH</i></code>)";
        QTest::addRow("tags")
            << R"(<h2>Tags</h2>.*TIT2</code></td><td><code>INAM.*TPE1</code></td><td><code>IART.*)"
               R"(TALB</code></td><td><code>IPRD.*TDRC.*ICRD.*TRCK.*ITRK.*TCON</code></td><td><code>IGNR.*)"
               R"(COMM</code></td><td><code>ICMT.*TCOP</code></td><td><code>ICOP)";
    }
    void helpPageTables() {
        QFETCH(QString, pattern);
        // DotMatchesEverythingOption lets ".*" cross line breaks in the page.
        const QRegularExpression expression(pattern, QRegularExpression::DotMatchesEverythingOption);
        QVERIFY2(expression.match(readText(programFolder.filePath("ulvex.html"))).hasMatch(), qPrintable(pattern));
    }

    // The movie reaches no network and loads only modules the program's Qt provides for it.
    void movieLoadsOnlyItsOwn() {
        // With MultilineOption, "^" matches at each line start. The capture is the first token
        // after "import", including quoted directory imports such as ".".
        const QRegularExpression import(R"(^\s*import\s+(\S+))", QRegularExpression::MultilineOption);
        const QStringList allowed = {
            "QtQuick",     "QtQuick.Controls.Basic", "QtQuick.Layouts", "QtQuick.Window", "QtTest", "\".\"",
            "\"mp3towav\""};
        // The HTML page is checked for network addresses only; the import check skips it because
        // it does not end in ".qml".
        QStringList files = {programFolder.filePath("mp3towav.qml"), programFolder.filePath("ulvex.html")};
        // Without the Subdirectories flag, only the .qml files directly inside the mp3towav folder
        // are visited.
        for (QDirIterator it(programFolder.filePath("mp3towav"), {"*.qml"}); it.hasNext();) files << it.next();
        // More than three files means the two named files plus at least two .qml files from the
        // folder.
        QVERIFY(files.size() > 3);
        for (const QString& file : files) {
            const QString text = readText(file);
            QVERIFY2(!text.isEmpty(), qPrintable(file));
            // The "//fonts." test catches protocol-relative font links, which carry no "http:".
            QVERIFY2(!text.contains("http:") && !text.contains("https:") && !text.contains("//fonts."),
                     qPrintable(file));
            if (!file.endsWith(".qml")) continue;
            for (auto match = import.globalMatch(text); match.hasNext();) {
                const QString module = match.next().captured(1);
                QVERIFY2(allowed.contains(module), qPrintable(file + ": " + module));
            }
        }
    }
};

QTEST_MAIN(MovieFilesTest)

#include "movie_files_test.moc"
