import QtQuick
import "."

Text {
    font.family: Theme.fontFamily
    font.pixelSize: Theme.headingSize
    font.bold: true
    color: Theme.text
}
