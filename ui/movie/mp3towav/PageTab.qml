import QtQuick
import QtQuick.Controls.Basic
import "."

// One tab above the card; the chosen one takes the card's colour and opens into it.
Button {
    id: control
    property bool current: false
    property string badge: ""

    implicitHeight: 32
    leftPadding: 14
    rightPadding: 14
    focusPolicy: Qt.StrongFocus
    hoverEnabled: true
    Accessible.role: Accessible.PageTab
    Accessible.name: text

    Keys.onReturnPressed: clicked()
    Keys.onEnterPressed: clicked()

    // The badge's width follows its text through an id, which makes the content item immediate:
    // a tab shows it at once anyway.
    // qmllint disable deferred-property-id
    contentItem: Row {
        spacing: 6
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: control.text
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            font.bold: control.current
            color: control.current ? Theme.text : Theme.textOnGround
        }
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: control.badge !== ""
            width: Math.max(18, badgeText.implicitWidth + 10)
            height: 17
            radius: 8.5
            color: control.current ? Theme.gold : Qt.rgba(1, 1, 1, 0.45)
            Text {
                id: badgeText
                anchors.centerIn: parent
                text: control.badge
                font.family: Theme.fontFamily
                font.pixelSize: Theme.smallSize
                font.bold: true
                color: Theme.text
            }
        }
    }

    background: Item {
        Rectangle {
            // Reaches one pixel into the card to cover its top line under the chosen tab.
            width: parent.width
            height: parent.height + (control.current ? 8 : 0)
            radius: 7
            color: control.current ? Theme.card
                 : control.hovered ? Qt.rgba(1, 1, 1, 0.35) : Qt.rgba(1, 1, 1, 0.16)
            border.width: 1
            border.color: control.current ? Theme.cardLine : Qt.rgba(0.4, 0.3, 0.25, 0.25)
        }
        Rectangle {
            visible: control.current
            x: 1
            y: parent.height - 1
            width: parent.width - 2
            height: 9
            color: Theme.card
        }
        FocusRing { visible: control.visualFocus; radius: 9; gap: 2 }
    }
}
