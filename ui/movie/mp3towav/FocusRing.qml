import QtQuick
import "."

// The gold outline that shows which control the keyboard is on.
Rectangle {
    property Item target: parent
    property real gap: 3
    anchors.fill: parent
    anchors.margins: -gap
    radius: (target && target.radius !== undefined ? target.radius : 4) + gap
    color: "transparent"
    border.width: 2
    border.color: Theme.focus
}
