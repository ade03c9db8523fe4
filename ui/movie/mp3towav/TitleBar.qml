import QtQuick
import QtQuick.Layouts
import "."

// The top band: pressing on it moves the window; help, about, minimise and close on the right.
Item {
    id: bar
    signal dragStarted()
    signal helpRequested()
    signal aboutRequested()
    signal minimiseRequested()
    signal closeRequested()

    implicitHeight: 46
    clip: true

    Rectangle {
        // Taller than the bar and clipped, so only the top corners are rounded, as the frame's.
        width: parent.width
        height: parent.height + Theme.frameRadius
        radius: Theme.frameRadius
        gradient: Gradient {
            GradientStop { position: 0; color: Theme.titleTop }
            GradientStop { position: 0.75; color: Theme.titleBottom }
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 2
        color: Theme.gold
        opacity: 0.8
    }

    MouseArea {
        objectName: "dragArea"
        anchors.fill: parent
        acceptedButtons: Qt.LeftButton
        onPressed: bar.dragStarted()
    }

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 12
        anchors.rightMargin: 10
        spacing: 6

        Image {
            // Drawn from the 128-pixel art: sharp up to four times the design size.
            source: "../ulvex-128.png"
            Layout.preferredWidth: 32
            Layout.preferredHeight: 32
            sourceSize.width: 32; sourceSize.height: 32
            smooth: true
        }
        ColumnLayout {
            spacing: 0
            Layout.fillWidth: true
            Layout.leftMargin: 4
            Text {
                text: "Ulvex Converter"
                font.family: Theme.fontFamily
                font.pixelSize: 16
                font.bold: true
                color: Theme.titleText
            }
            Text {
                text: "MP3 \u21c4 WAV, a whole list at a time"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.smallSize
                color: Theme.titleSubtext
            }
        }
        TitleButton { objectName: "helpButton"; text: "?"; tip: "Help (F1)"; onClicked: bar.helpRequested() }
        TitleButton { objectName: "aboutButton"; text: "i"; tip: "About Ulvex Converter"; onClicked: bar.aboutRequested() }
        TitleButton { objectName: "minimiseButton"; sign: "minimise"; tip: "Minimise"; onClicked: bar.minimiseRequested() }
        TitleButton {
            objectName: "closeButton"
            sign: "close"
            tip: "Close (keeps your settings)"
            onClicked: bar.closeRequested()
        }
    }
}
