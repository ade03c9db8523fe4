import QtQuick
import QtTest

// A test case that plays a fresh movie for every test, wired to a fresh stand-in host.
TestCase {
    id: testCase
    when: windowShown
    property Item movie
    property StandInHost host
    readonly property Component movieComponent: Qt.createComponent(movieUrl)

    Component { id: hostComponent; StandInHost {} }

    // The options the program writes when its window loads.
    readonly property var startupVariables: [
        ["_root.wavAsOriginal", "False"],
        ["_root.wavNormalize", "False"],
        ["_root.wavNormalizeValue", "100"],
        ["_root.mp3Preset", "0"],
        ["_root.mp3Sampling", "7"],
        ["_root.mp3ChannelMode", "100"],
        ["_root.mp3EncoderQuality", "8"],
        ["_root.mp3CurrentBitrate", "9"],
        ["_root.mp3PresetText", "fresh writer"],
        ["_root.mainToSameFolder", "True"],
        ["_root.mainOutPath", "/home/someone"]
    ]

    function init() {
        failOnWarning(/.*/)   // a script error in the movie is only ever a warning
        compare(movieComponent.status, Component.Ready, movieComponent.errorString())
        movie = createTemporaryObject(movieComponent, testCase.parent)
        host = createTemporaryObject(hostComponent, testCase, { movie: movie })
        movie.fsCommand.connect(host.onCommand)
        for (const [path, value] of startupVariables) movie.setVariable(path, value)
        movie.forceActiveFocus()
        waitForRendering(movie)
    }

    function named(name) {
        const item = findChild(movie, name)
        verify(item !== null, "no item named " + name)
        return item
    }

    // The program's list, sent to the movie.
    function showFiles(paths) {
        host.list = paths
        host.sendList()
    }

    // The paths the movie shows, in its order.
    function shownPaths() {
        const paths = []
        for (let i = 0; i < movie.fileModel.count; ++i) paths.push(movie.fileModel.get(i).path)
        return paths
    }

    function openPage(key) {
        mouseClick(named(key + "Tab"))
        compare(movie.page, key)
    }
}
