import QtQuick
import QtQuick.Controls.Basic
import "."

// One of a few exclusive choices, with an optional second line that explains it.
RadioButton {
    id: control
    property string detail: ""

    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    spacing: 10
    padding: 2
    Accessible.name: text

    // Enter chooses, as Space does; a chosen option stays chosen.
    Keys.onReturnPressed: if (!checked) { toggle(); clicked() }
    Keys.onEnterPressed: if (!checked) { toggle(); clicked() }

    // The outline round the whole option shows that the keyboard is on it.
    background: Item {
        FocusRing { visible: control.visualFocus; radius: 6; gap: 1 }
    }

    indicator: Rectangle {
        x: control.leftPadding
        y: control.topPadding + 1
        width: 18; height: 18; radius: 9
        color: Theme.card
        border.width: 2
        border.color: control.checked ? Theme.goldDeep : control.hovered ? Theme.textSoft : Theme.cardLine
        opacity: control.enabled ? 1 : 0.5
        Rectangle {
            anchors.centerIn: parent
            width: 8; height: 8; radius: 4
            color: Theme.goldDeep
            visible: control.checked
        }
    }

    contentItem: Column {
        leftPadding: control.indicator.width + control.spacing
        spacing: 2
        opacity: control.enabled ? 1 : 0.5
        Text {
            text: control.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            font.bold: control.checked
            color: Theme.text
            topPadding: 2
        }
        Text {
            visible: control.detail !== ""
            width: control.availableWidth - control.indicator.width - control.spacing
            text: control.detail
            wrapMode: Text.WordWrap
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
            color: Theme.textSoft
        }
    }
}
