import QtQuick
import QtQuick.Controls.Basic
import "."

// A round button of the title bar: a letter ("?", "i") or a drawn minimise/close sign.
Button {
    id: control
    property string sign: ""       // "minimise", "close" or empty for the letter in text
    property string tip: ""

    implicitWidth: 26
    implicitHeight: 26
    padding: 0
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.name: tip
    ToolTip.visible: hovered && tip !== ""
    ToolTip.delay: 600
    ToolTip.text: tip

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    contentItem: Item {
        Text {
            anchors.centerIn: parent
            visible: control.sign === ""
            text: control.text
            font.family: Theme.fontFamily
            font.pixelSize: 15
            font.bold: true
            color: Theme.titleText
        }
        Rectangle {
            anchors.centerIn: parent
            visible: control.sign === "minimise"
            width: 11; height: 2; radius: 1
            color: Theme.titleText
        }
        Repeater {
            model: control.sign === "close" ? [45, -45] : []
            Rectangle {
                required property int modelData
                anchors.centerIn: parent
                width: 14; height: 2; radius: 1
                rotation: modelData
                antialiasing: true
                color: Theme.titleText
            }
        }
    }

    background: Rectangle {
        radius: width / 2
        color: control.down ? Qt.rgba(0, 0, 0, 0.25)
             : control.hovered ? (control.sign === "close" ? "#B23A2A" : Qt.rgba(1, 1, 1, 0.18))
             : Qt.rgba(1, 1, 1, 0.07)
        border.width: 1
        border.color: Qt.rgba(1, 0.9, 0.6, 0.35)
        FocusRing { visible: control.visualFocus; border.color: Theme.titleText; gap: 2 }
    }
}
