import QtQuick
import QtQuick.Controls.Basic
import "."

// A horizontal slider in the movie's look; the arrow keys move it one step.
Slider {
    id: control
    implicitHeight: 26
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    snapMode: Slider.SnapAlways

    background: Rectangle {
        x: control.leftPadding
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: control.availableWidth
        height: 6
        radius: 3
        color: Theme.track
        opacity: control.enabled ? 1 : 0.5
        Rectangle {
            width: control.visualPosition * parent.width
            height: parent.height
            radius: 3
            color: Theme.gold
        }
    }

    handle: Rectangle {
        x: control.leftPadding + control.visualPosition * (control.availableWidth - width)
        y: control.topPadding + control.availableHeight / 2 - height / 2
        width: 18; height: 18; radius: 9
        color: control.pressed ? Theme.goldPale : "white"
        border.width: 2
        border.color: control.enabled ? Theme.goldDeep : Theme.cardLine
        FocusRing { visible: control.visualFocus; gap: 2 }
    }
}
