import QtQuick
import QtQuick.Controls.Basic
import QtQuick.Layouts
import "."

// The file list: one row per file, the name first and its folder under it; Add, Remove, Remove all.
Item {
    id: page
    required property Movie movie

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Rectangle {
            Layout.fillWidth: true
            Layout.fillHeight: true
            radius: 6
            color: "white"
            border.width: list.activeFocus ? 2 : 1
            border.color: list.activeFocus ? Theme.focus : Theme.cardLine

            ListView {
                id: list
                objectName: "fileList"
                anchors.fill: parent
                anchors.margins: 2
                clip: true
                model: page.movie.fileModel
                currentIndex: page.movie.selectedIndex
                activeFocusOnTab: true
                boundsBehavior: Flickable.StopAtBounds
                Accessible.role: Accessible.List
                Accessible.name: "Files to convert"
                // Always drawn while the list is longer than its box: a bar that shows only while
                // scrolling hides that there is more below.
                ScrollBar.vertical: ScrollBar {
                    objectName: "fileScrollBar"
                    policy: list.contentHeight > list.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff
                }

                Keys.onUpPressed: page.movie.select(Math.max(0, page.movie.selectedIndex - 1))
                Keys.onDownPressed: page.movie.select(Math.min(count - 1, page.movie.selectedIndex + 1))
                Keys.onPressed: function(event) {
                    if (event.key === Qt.Key_Home && count > 0) page.movie.select(0)
                    else if (event.key === Qt.Key_End && count > 0) page.movie.select(count - 1)
                    else if (event.key === Qt.Key_Menu) contextMenu.popup(list, 20, 20)
                    else return
                    event.accepted = true
                }

                Connections {
                    target: page.movie
                    function onSelectedIndexChanged() {
                        if (page.movie.selectedIndex >= 0)
                            list.positionViewAtIndex(page.movie.selectedIndex, ListView.Contain)
                    }
                }

                delegate: Rectangle {
                    id: row
                    required property int index
                    required property string path
                    required property string name
                    required property string folder
                    required property string sourceKind
                    required property string targetKind
                    // Qt 6.4 counts a delegate's use of this file's ids as unqualified.
                    readonly property bool selected: row.index === page.movie.selectedIndex  // qmllint disable unqualified

                    width: ListView.view.width
                    height: 44
                    // A screen reader says what the row shows: the name, the folder and what it becomes.
                    Accessible.role: Accessible.ListItem
                    Accessible.name: row.name + ", in " + row.folder + ", becomes " + row.targetKind
                    Accessible.selectable: true
                    Accessible.selected: row.selected
                    color: selected ? Theme.selection : rowMouse.containsMouse ? "#FBF4E6" : "white"

                    Rectangle {
                        visible: row.selected
                        width: 3; height: parent.height
                        color: Theme.goldDeep
                    }
                    Rectangle {
                        anchors.bottom: parent.bottom
                        x: 10; width: parent.width - 20; height: 1
                        color: Theme.separator
                    }
                    Rectangle {
                        id: kindBadge
                        x: 10
                        anchors.verticalCenter: parent.verticalCenter
                        width: 38; height: 20; radius: 4
                        color: row.sourceKind === "WAV" ? "#E9DCCB" : Theme.goldPale
                        border.color: row.sourceKind === "WAV" ? "#BFA98F" : "#D9B566"
                        Text {
                            anchors.centerIn: parent
                            text: row.sourceKind
                            font.family: Theme.fontFamily
                            font.pixelSize: 10
                            font.bold: true
                            color: Theme.text
                        }
                    }
                    Column {
                        anchors.left: kindBadge.right
                        anchors.leftMargin: 10
                        anchors.right: targetLabel.left
                        anchors.rightMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 1
                        Text {
                            id: nameText
                            width: parent.width
                            text: row.name
                            elide: Text.ElideMiddle
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.textSize
                            font.bold: true
                            color: Theme.text
                        }
                        Text {
                            id: folderText
                            width: parent.width
                            text: row.folder
                            elide: Text.ElideMiddle
                            font.family: Theme.fontFamily
                            font.pixelSize: Theme.smallSize
                            color: Theme.textSoft
                        }
                    }
                    Text {
                        id: targetLabel
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: "\u2192 " + row.targetKind
                        font.family: Theme.fontFamily
                        font.pixelSize: Theme.smallSize
                        color: Theme.textSoft
                    }
                    MouseArea {
                        id: rowMouse
                        objectName: "rowMouse" + row.index
                        anchors.fill: parent
                        hoverEnabled: true
                        // A name or folder cut short shows the whole path on hover.
                        readonly property bool cutShort: nameText.truncated || folderText.truncated
                        ToolTip.visible: containsMouse && cutShort
                        ToolTip.text: row.path
                        ToolTip.delay: 500
                        readonly property bool tipShown: ToolTip.toolTip.visible
                        readonly property string tipText: ToolTip.toolTip.text
                        acceptedButtons: Qt.LeftButton | Qt.RightButton
                        onPressed: function(mouse) {
                            page.movie.select(row.index)
                            list.forceActiveFocus()
                            if (mouse.button === Qt.RightButton) contextMenu.popup()
                        }
                    }
                }

                MouseArea {
                    // Right-click below the last row or on an empty list.
                    anchors.fill: parent
                    z: -1
                    acceptedButtons: Qt.RightButton
                    onPressed: contextMenu.popup()
                }
            }

            Column {
                objectName: "emptyHint"
                visible: page.movie.fileModel.count === 0
                anchors.centerIn: parent
                width: parent.width - 48
                spacing: 8
                Image {
                    anchors.horizontalCenter: parent.horizontalCenter
                    source: "../ulvex-128.png"  // sharp at twice the size and more
                    sourceSize.width: 52; sourceSize.height: 52
                    opacity: 0.85
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "No files in the list yet"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.headingSize
                    font.bold: true
                    color: Theme.text
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    lineHeight: 1.2
                    textFormat: Text.StyledText
                    text: "Press <b>Add files\u2026</b> (Ctrl+O), drop MP3 or WAV files on this window, "
                        + "or right-click audio files in your file manager and choose <b>Convert to ....</b>"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSize
                    color: Theme.textSoft
                }
                Text {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: "MP3, MP2, MP1 and MPG become WAV files; WAV files become MP3 files."
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.smallSize
                    color: Theme.textSoft
                }
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ActionButton {
                objectName: "addButton"
                text: "Add files\u2026"
                onClicked: page.movie.addFiles()
            }
            ActionButton {
                objectName: "removeButton"
                text: "Remove"
                enabled: page.movie.selectedIndex >= 0
                onClicked: page.movie.removeSelected()
            }
            Item { Layout.fillWidth: true }
            ActionButton {
                objectName: "removeAllButton"
                text: "Remove all"
                enabled: page.movie.fileModel.count > 0
                onClicked: page.movie.removeAll()
            }
        }
    }

    Menu {
        id: contextMenu
        MenuItem { text: "Add files\u2026"; onTriggered: page.movie.addFiles() }
        MenuItem {
            text: "Remove"
            enabled: page.movie.selectedIndex >= 0
            onTriggered: page.movie.removeSelected()
        }
        MenuItem { text: "Remove all"; enabled: page.movie.fileModel.count > 0; onTriggered: page.movie.removeAll() }
    }
}
