import QtQuick
import QtQuick.Layouts
import "."

// The batch as it runs (the file being converted, two bars, Cancel) and the finished state (OK).
Rectangle {
    id: panel
    required property Movie movie
    readonly property bool finished: movie.phase === "finished"

    color: Theme.card
    radius: 10
    border.width: 1
    border.color: Theme.cardLine

    // Which file of the list is being worked on, worked out from the two bars. The program counts
    // the list as it stands, files dropped on the window during the batch included.
    readonly property int fileNumber: {
        const n = movie.fileModel.count
        if (n <= 0) return 0
        const before = (100 - movie.overallRemaining) * n / 100 - (100 - movie.currentRemaining) / 100
        return Math.max(1, Math.min(n, Math.round(before) + 1))
    }

    // The program names a file's source and target with the first progress after the file has
    // begun: at its start, and behind a question about it, the names it last sent are those of the
    // file before (or of the last batch). Until then the list names the source, and the target waits.
    readonly property string listedSource: fileNumber > 0 && fileNumber <= movie.fileModel.count
                                           ? movie.fileModel.get(fileNumber - 1).path : ""
    readonly property bool namesCurrent: listedSource === "" || movie.sourcePath === listedSource

    // Time so far, and the time left for the whole list at the pace so far. The overall bar counts
    // every item alike (the movie does not know their sizes); the estimate waits until a little of
    // the list is done and a few seconds have passed, before which it would only jump about.
    readonly property real elapsed: Math.max(0, movie.now - movie.startedAt)
    readonly property real doneShare: Math.max(0, Math.min(1, (100 - movie.overallRemaining) / 100))
    readonly property bool estimateMeaningful: elapsed >= 3000 && doneShare >= 0.02 && doneShare < 1
    readonly property real timeLeft: estimateMeaningful ? elapsed * (1 - doneShare) / doneShare : 0

    function clockText(ms) {
        const seconds = Math.round(ms / 1000)
        const h = Math.floor(seconds / 3600)
        const m = Math.floor(seconds / 60) % 60
        const s = seconds % 60
        const two = n => (n < 10 ? "0" : "") + n
        return h > 0 ? h + ":" + two(m) + ":" + two(s) : m + ":" + two(s)
    }
    function countText(n, one, many) {
        return n + " " + (n === 1 ? one : many)
    }
    readonly property var summary: movie.summary

    ColumnLayout {
        objectName: "convertingView"
        visible: !panel.finished
        anchors.fill: parent
        anchors.margins: 18
        spacing: 14

        RowLayout {
            Layout.fillWidth: true
            SectionTitle { text: "Converting\u2026"; Layout.fillWidth: true }
            Text {
                objectName: "fileNumberText"
                visible: panel.fileNumber > 0
                text: "File " + panel.fileNumber + " of " + panel.movie.fileModel.count
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSize
                font.bold: true
                color: Theme.goldText
            }
        }

        Rectangle {
            Layout.fillWidth: true
            implicitHeight: paths.implicitHeight + 24
            radius: 8
            color: "white"
            border.width: 1
            border.color: Theme.cardLine
            ColumnLayout {
                id: paths
                x: 14
                y: 12
                width: parent.width - 28
                spacing: 6
                PathView {
                    objectName: "sourceView"
                    Layout.fillWidth: true
                    label: "From"
                    path: panel.namesCurrent ? panel.movie.sourcePath : panel.listedSource
                }
                RowLayout {
                    Layout.fillWidth: true
                    spacing: 8
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }
                    Text {
                        text: "\u2193"
                        font.family: "DejaVu Sans"
                        font.pixelSize: 16
                        font.bold: true
                        color: Theme.goldText
                    }
                    Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }
                }
                PathView {
                    objectName: "targetView"
                    Layout.fillWidth: true
                    label: "To"
                    path: panel.namesCurrent ? panel.movie.destPath : ""
                }
            }
        }

        ProgressRow {
            objectName: "currentBar"
            Layout.fillWidth: true
            Layout.topMargin: 4
            label: "This file"
            remaining: panel.movie.currentRemaining
        }
        ProgressRow {
            objectName: "overallBar"
            Layout.fillWidth: true
            label: "All files"
            remaining: panel.movie.overallRemaining
        }
        RowLayout {
            Layout.fillWidth: true
            Text {
                objectName: "elapsedText"
                Layout.fillWidth: true
                text: "Elapsed " + panel.clockText(panel.elapsed)
                font.family: Theme.fontFamily
                font.pixelSize: Theme.smallSize + 1
                color: Theme.textSoft
            }
            Text {
                objectName: "leftText"
                visible: panel.estimateMeaningful
                text: "About " + panel.clockText(panel.timeLeft) + " left"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.smallSize + 1
                font.bold: true
                color: Theme.text
            }
        }

        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Text {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: "Cancel stops after the current step. Files already written stay on disk."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.smallSize
                color: Theme.textSoft
            }
            ActionButton {
                id: cancelButton
                objectName: "cancelButton"
                text: "Cancel"
                onClicked: panel.movie.cancelConversion()
            }
        }
    }

    ColumnLayout {
        objectName: "finishedView"
        visible: panel.finished
        anchors.fill: parent
        anchors.margins: 20
        spacing: 12

        Item { Layout.fillHeight: true }
        // A tick only for a batch that wrote files and had no failure; an exclamation mark when any
        // item failed; no sign when the program did not say what happened, or nothing was written.
        Rectangle {
            objectName: "tickMark"
            Layout.alignment: Qt.AlignHCenter
            visible: panel.summary.known && panel.summary.written > 0 && panel.summary.failed === 0
            width: 76; height: 76; radius: 38
            color: Theme.goldPale
            border.width: 3
            border.color: Theme.gold
            // A drawn tick.
            Rectangle {
                x: 20; y: 41; width: 18; height: 7; radius: 3
                rotation: 45; antialiasing: true
                color: Theme.goldDeep
            }
            Rectangle {
                x: 27; y: 33; width: 34; height: 7; radius: 3
                rotation: -50; antialiasing: true
                color: Theme.goldDeep
            }
        }
        Rectangle {
            objectName: "failureMark"
            Layout.alignment: Qt.AlignHCenter
            visible: panel.summary.known && panel.summary.failed > 0
            width: 76; height: 76; radius: 38
            color: "#F6E3DA"
            border.width: 3
            border.color: "#C0704F"
            Text {
                anchors.centerIn: parent
                text: "!"
                font.family: Theme.fontFamily
                font.pixelSize: 44
                font.bold: true
                color: "#9A4A2C"
            }
        }
        Text {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: "Conversion finished"
            font.family: Theme.fontFamily
            font.pixelSize: 19
            font.bold: true
            color: Theme.text
        }
        Text {
            objectName: "finishedText"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            lineHeight: 1.15
            text: panel.summary.known
                  ? [panel.countText(panel.summary.written, "file written", "files written"),
                     panel.summary.kept > 0 ? panel.countText(panel.summary.kept, "file left as it was (you answered No)",
                                                              "files left as they were (you answered No)") : "",
                     panel.summary.failed > 0 ? panel.countText(panel.summary.failed, "file failed", "files failed")
                                                + ": see the messages shown during the conversion" : ""]
                    .filter(line => line !== "").join("\n")
                  : (panel.movie.filesAtStart === 1 ? "The file in the list has been worked through."
                                                    : "The " + panel.movie.filesAtStart + " files in the list have been worked through.")
                    + " Anything that could not be converted was reported as it happened."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            color: panel.summary.known ? Theme.text : Theme.textSoft
        }
        Text {
            objectName: "whereText"
            Layout.fillWidth: true
            visible: panel.summary.known && panel.summary.written > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panel.movie.sameFolder ? "The new files are next to their sources."
                                         : "The new files are in " + panel.summary.folder
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            color: Theme.textSoft
        }
        Item { Layout.fillHeight: true }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 12
            ActionButton {
                objectName: "openFolderButton"
                visible: panel.summary.folder !== ""
                text: "Open folder"
                onClicked: panel.movie.openOutputFolder()
            }
            ActionButton {
                id: okButton
                objectName: "okButton"
                Layout.preferredWidth: 140
                primary: true
                text: "OK"
                onClicked: panel.movie.acknowledgeFinished()
            }
        }
    }

    // The keyboard goes to the one button of each state; Escape cancels a running batch.
    function takeFocus() {
        if (visible) (finished ? okButton : cancelButton).forceActiveFocus()
    }
    onVisibleChanged: takeFocus()
    onFinishedChanged: takeFocus()
    Keys.onEscapePressed: if (!finished) movie.cancelConversion()
}
