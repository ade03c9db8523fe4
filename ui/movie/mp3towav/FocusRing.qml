import QtQuick
import "."

// The gold outline that shows which control the keyboard is on.
Rectangle {
    property Item target: parent
    property real gap: 3
    anchors.fill: parent
    anchors.margins: -gap
    // Any item can be the target; a rounded one's radius is followed.
    radius: (target && target.radius !== undefined ? target.radius : 4) + gap  // qmllint disable type
    color: "transparent"
    border.width: 2
    border.color: Theme.focus
}
