import QtQuick
import QtQuick.Controls.Basic
import "."

// An on/off option; Enter toggles it as Space does.
CheckBox {
    id: control
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    spacing: 10
    padding: 2
    Accessible.name: text

    Keys.onReturnPressed: { toggle(); clicked() }
    Keys.onEnterPressed: { toggle(); clicked() }

    // The outline round the whole option shows that the keyboard is on it.
    background: Item {
        FocusRing { visible: control.visualFocus; radius: 6; gap: 1 }
    }

    indicator: Rectangle {
        x: control.leftPadding
        y: control.topPadding + (control.availableHeight - height) / 2
        width: 18; height: 18; radius: 4
        color: control.checked ? Theme.goldDeep : Theme.card
        border.width: 2
        border.color: control.checked ? Theme.goldDeep : control.hovered ? Theme.textSoft : Theme.cardLine
        // A drawn tick: two bars.
        Rectangle {
            visible: control.checked
            x: 3; y: 8; width: 6; height: 2.4; radius: 1
            rotation: 45; antialiasing: true
            color: "white"
        }
        Rectangle {
            visible: control.checked
            x: 5.5; y: 6.5; width: 10; height: 2.4; radius: 1
            rotation: -50; antialiasing: true
            color: "white"
        }
    }

    contentItem: Text {
        leftPadding: control.indicator.width + control.spacing
        text: control.text
        font.family: Theme.fontFamily
        font.pixelSize: Theme.textSize
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
    }
}
