import QtQuick
import QtQuick.Layouts
import "."

// Where converted files go: next to each source, or into one chosen folder.
Item {
    id: page
    required property Movie movie

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        SectionTitle { text: "Where converted files go" }

        ChoiceRadio {
            objectName: "sameFolderChoice"
            Layout.fillWidth: true
            text: "Next to each source file"
            detail: "Each file is written into the folder its source is in."
            checked: page.movie.sameFolder
            onClicked: page.movie.chooseSameFolder(true)
        }
        ChoiceRadio {
            objectName: "outFolderChoice"
            Layout.fillWidth: true
            text: "All into this folder"
            checked: !page.movie.sameFolder
            onClicked: page.movie.chooseSameFolder(false)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            spacing: 8
            Rectangle {
                Layout.fillWidth: true
                implicitHeight: 30
                radius: 6
                color: page.movie.sameFolder ? Theme.secondary : "white"
                border.width: 1
                border.color: Theme.cardLine
                Text {
                    objectName: "outFolderText"
                    anchors.fill: parent
                    anchors.leftMargin: 10
                    anchors.rightMargin: 10
                    verticalAlignment: Text.AlignVCenter
                    text: page.movie.outFolder !== "" ? page.movie.outFolder : "No folder chosen"
                    elide: Text.ElideMiddle
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSize
                    color: page.movie.sameFolder ? Theme.textSoft : Theme.text
                }
            }
            ActionButton {
                objectName: "browseButton"
                text: "Browse\u2026"
                onClicked: page.movie.browse()
            }
        }

        Notice {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "Every file keeps its name and changes its ending: song.mp3 becomes song.wav, "
                + "take.wav becomes take.mp3. When a file of that name is already there, you are "
                + "asked before it is replaced."
        }
        Item { Layout.fillHeight: true }
    }
}
