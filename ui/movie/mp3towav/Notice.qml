import QtQuick
import "."

// A short explanation on a pale gold ground.
Rectangle {
    property alias text: label.text
    implicitHeight: label.implicitHeight + 16
    radius: 6
    color: Theme.notice
    Rectangle { width: 3; height: parent.height; radius: 1.5; color: Theme.gold }
    Text {
        id: label
        x: 12
        y: 8
        width: parent.width - 20
        wrapMode: Text.WordWrap
        font.family: Theme.fontFamily
        font.pixelSize: Theme.smallSize + 1
        color: Theme.textSoft
        lineHeight: 1.1
    }
}
