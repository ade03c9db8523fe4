import QtQuick
import QtQuick.Layouts
import "."

// A file path as the name, large, over its folder.
ColumnLayout {
    id: view
    property string label
    property string path

    readonly property int cut: path.lastIndexOf("/")
    spacing: 1

    FieldLabel { text: view.label }
    Text {
        objectName: "nameText"
        Layout.fillWidth: true
        text: view.path === "" ? "\u2014" : view.path.substring(view.cut + 1)
        elide: Text.ElideMiddle
        font.family: Theme.fontFamily
        font.pixelSize: 14
        font.bold: true
        color: Theme.text
    }
    Text {
        objectName: "folderText"
        Layout.fillWidth: true
        text: view.cut > 0 ? view.path.substring(0, view.cut) : view.cut === 0 ? "/" : ""
        elide: Text.ElideMiddle
        font.family: Theme.fontFamily
        font.pixelSize: Theme.smallSize
        color: Theme.textSoft
    }
}
