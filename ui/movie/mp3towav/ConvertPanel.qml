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
                color: Theme.goldDeep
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
                        color: Theme.goldDeep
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
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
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
            text: panel.movie.filesAtStart === 0
                  ? "The list was empty: there was nothing to convert."
                  : (panel.movie.filesAtStart === 1 ? "The file in the list has been worked through."
                                                    : "All " + panel.movie.filesAtStart + " files in the list have been worked through.")
                    + " Anything that could not be converted was reported as it happened."
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            color: Theme.textSoft
        }
        Text {
            objectName: "whereText"
            Layout.fillWidth: true
            visible: panel.movie.filesAtStart > 0
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: panel.movie.sameFolder ? "The new files are next to their sources."
                                         : "The new files are in " + panel.movie.outFolder
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            color: Theme.text
        }
        Item { Layout.fillHeight: true }
        ActionButton {
            id: okButton
            objectName: "okButton"
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 140
            primary: true
            text: "OK"
            onClicked: panel.movie.acknowledgeFinished()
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
