import QtQuick
import QtQuick.Controls.Basic
import "."

// A push button in the movie's look; Enter and Return press it as Space does.
Button {
    id: control
    property bool primary: false

    implicitHeight: primary ? 36 : 30
    leftPadding: primary ? 20 : 12
    rightPadding: leftPadding
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    font.family: Theme.fontFamily
    font.pixelSize: primary ? 14 : Theme.textSize
    font.bold: primary
    Accessible.name: text

    Keys.onReturnPressed: if (enabled) clicked()
    Keys.onEnterPressed: if (enabled) clicked()

    // Disabled while it has the keyboard (Remove all, once the list is empty), the button would
    // leave the keyboard with the bare window, and Tab, Ctrl+O and F1 would stop working: the
    // next control takes it, once the change under way has finished.
    // Qt 6.4 sees Qt.callLater as a plain value.
    onEnabledChanged: if (!enabled && focus) Qt.callLater(passKeyboardOn)  // qmllint disable type
    function passKeyboardOn() {
        if (enabled || Window.activeFocusItem !== Window.contentItem) return
        const next = nextItemInFocusChain(true)
        if (next) next.forceActiveFocus(Qt.TabFocusReason)
    }

    contentItem: Text {
        text: control.text
        font: control.font
        color: control.primary ? Theme.primaryText : Theme.text
        opacity: control.enabled ? 1 : 0.45
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        elide: Text.ElideRight
    }

    background: Rectangle {
        radius: 6
        opacity: control.enabled ? 1 : 0.45
        color: control.primary
               ? (control.down ? Theme.primaryDown : control.hovered ? Theme.primaryHover : Theme.primary)
               : (control.down ? Theme.secondaryDown : control.hovered ? Theme.secondaryHover : Theme.secondary)
        border.width: 1
        border.color: control.primary ? Theme.primaryDown : Theme.cardLine
        FocusRing { visible: control.visualFocus }
    }
}
