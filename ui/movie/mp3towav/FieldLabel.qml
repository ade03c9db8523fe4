import QtQuick
import "."

Text {
    font.family: Theme.fontFamily
    font.pixelSize: Theme.smallSize
    font.bold: true
    font.capitalization: Font.AllUppercase
    font.letterSpacing: 0.6
    color: Theme.textSoft
}
