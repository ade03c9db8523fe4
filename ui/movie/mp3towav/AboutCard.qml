import QtQuick
import QtQuick.Layouts
import "."

// The about box over a dimmed window; Close, Escape or a click outside it closes it.
Item {
    id: about
    property string versionText
    signal closed()

    function open() {
        visible = true
        closeButton.forceActiveFocus()
    }
    function close() {
        if (!visible) return
        visible = false
        closed()
    }

    visible: false
    Keys.onEscapePressed: close()

    Rectangle {
        anchors.fill: parent
        color: Qt.rgba(0.15, 0.09, 0.04, 0.45)
        MouseArea { anchors.fill: parent; onClicked: about.close() }
    }

    Rectangle {
        anchors.centerIn: parent
        width: 300
        height: column.implicitHeight + 40
        radius: 12
        color: Theme.card
        border.width: 2
        border.color: Theme.goldDeep
        MouseArea { anchors.fill: parent }   // clicks on the card stay on it

        ColumnLayout {
            id: column
            anchors.fill: parent
            anchors.margins: 20
            spacing: 8
            Image {
                Layout.alignment: Qt.AlignHCenter
                source: "../ulvex-256.png"  // sharp at twice the size and more
                sourceSize.width: 72; sourceSize.height: 72
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "Ulvex Converter"
                font.family: Theme.fontFamily
                font.pixelSize: 19
                font.bold: true
                color: Theme.text
            }
            Text {
                objectName: "aboutVersion"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: about.versionText
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSize
                color: Theme.goldText
                font.bold: true
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: "Converts MP3, MP2, MP1 and MPG audio to WAV, and WAV to MP3, a whole list of files at a time."
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSize
                color: Theme.textSoft
            }
            ActionButton {
                id: closeButton
                objectName: "aboutCloseButton"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 6
                Layout.preferredWidth: 110
                text: "Close"
                onClicked: about.close()
            }
        }
    }
}
