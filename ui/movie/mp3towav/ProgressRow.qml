import QtQuick
import QtQuick.Layouts
import "."

// A labelled bar. "remaining" is the share still to do, in percent: 100 is an empty bar, 0 a full one.
ColumnLayout {
    id: row
    property string label
    property real remaining: 100
    readonly property real done: Math.max(0, Math.min(100, 100 - remaining))

    spacing: 5
    Accessible.role: Accessible.ProgressBar
    Accessible.name: label

    RowLayout {
        Layout.fillWidth: true
        FieldLabel { text: row.label; Layout.fillWidth: true }
        Text {
            objectName: "percentText"
            text: Math.round(row.done) + " %"
            font.family: Theme.fontFamily
            font.pixelSize: Theme.textSize
            font.bold: true
            color: Theme.text
        }
    }
    Rectangle {
        Layout.fillWidth: true
        implicitHeight: 14
        radius: 7
        color: Theme.track
        border.width: 1
        border.color: "#CBBEAF"
        Rectangle {
            objectName: "fill"
            width: Math.max(height, parent.width * row.done / 100)
            visible: row.done > 0
            height: parent.height
            radius: 7
            gradient: Gradient {
                orientation: Gradient.Horizontal
                GradientStop { position: 0; color: Theme.gold }
                GradientStop { position: 1; color: Theme.goldDeep }
            }
        }
    }
}
