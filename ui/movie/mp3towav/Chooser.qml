import QtQuick
import QtQuick.Controls.Basic
import "."

// A drop-down list of choices. Enter or Space opens it; Up and Down change the choice at once.
ComboBox {
    id: control
    // Shown when the current value is none of the choices.
    property string unknownText: "\u2014"

    implicitHeight: 30
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font.family: Theme.fontFamily
    font.pixelSize: Theme.textSize
    displayText: currentIndex < 0 ? unknownText : currentText

    // Enter opens the list on release, as Space does, so that the same key's release does not
    // close it again at once.
    property bool enterOpens: false
    Keys.onPressed: function(event) {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        event.accepted = enter && !popup.visible
        if (event.accepted) enterOpens = true
    }
    Keys.onReleased: function(event) {
        const enter = event.key === Qt.Key_Return || event.key === Qt.Key_Enter
        event.accepted = enter && enterOpens
        if (!event.accepted) return
        enterOpens = false
        popup.open()
    }

    contentItem: Text {
        leftPadding: 10
        rightPadding: control.indicator.width + 6
        text: control.displayText
        font: control.font
        color: Theme.text
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    indicator: Text {
        x: control.width - width - 10
        y: (control.height - height) / 2
        text: "\u25be"
        font.family: "DejaVu Sans"
        font.pixelSize: 14
        color: Theme.goldText
    }

    background: Rectangle {
        radius: 6
        color: control.down ? Theme.secondaryDown : control.hovered ? Theme.secondaryHover : "white"
        border.width: 1
        border.color: control.activeFocus ? Theme.goldDeep : Theme.cardLine
        opacity: control.enabled ? 1 : 0.5
        FocusRing { visible: control.visualFocus }
    }

    // Qt 6.4 counts a delegate's use of this file's ids as unqualified.
    // qmllint disable unqualified
    delegate: ItemDelegate {
        id: choice
        required property int index
        required property var modelData
        width: control.width
        height: 28
        highlighted: control.highlightedIndex === choice.index
        contentItem: Text {
            text: choice.modelData[control.textRole] !== undefined ? choice.modelData[control.textRole] : choice.modelData
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            font.bold: choice.index === control.currentIndex
            color: Theme.text
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
        }
        background: Rectangle { color: choice.highlighted ? Theme.selection : "white" }
    }

    // qmllint enable unqualified

    popup: Popup {
        y: control.height + 2
        width: control.width
        implicitHeight: contentItem.implicitHeight + 2
        padding: 1
        contentItem: ListView {
            clip: true
            implicitHeight: contentHeight
            model: control.popup.visible ? control.delegateModel : null
            currentIndex: control.highlightedIndex
        }
        background: Rectangle {
            radius: 4
            color: "white"
            border.color: Theme.goldDeep
        }
    }
}
