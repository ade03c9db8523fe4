pragma Singleton
import QtQuick

// The movie's colours, type and the frame's outline (kept equal to mask.png's).
QtObject {
    readonly property int frameWidth: 411
    readonly property int frameHeight: 506
    readonly property int frameRadius: 14

    readonly property color ground: "#C2BCBC"
    readonly property color frame: "#5E3B1B"
    readonly property color titleTop: "#8E5D2C"
    readonly property color titleBottom: "#5E3B1B"
    readonly property color titleText: "#F8E2A0"
    readonly property color titleSubtext: "#E6CDA0"

    readonly property color card: "#FBF7F1"
    readonly property color cardLine: "#A39285"
    readonly property color separator: "#E8DFD4"
    readonly property color text: "#2B1F16"
    readonly property color textSoft: "#6B5A4D"
    readonly property color textOnGround: "#3A2A1E"

    readonly property color gold: "#E2A93A"
    readonly property color goldDeep: "#B47A1A"
    // Gold for words: 4.5:1 and more on the cards, the list and its selected row.
    readonly property color goldText: "#8A5A0E"
    readonly property color goldPale: "#F6E3B4"
    readonly property color selection: "#F3DFAF"
    readonly property color focus: "#D08A10"

    readonly property color primary: "#84552A"
    readonly property color primaryHover: "#96643A"
    readonly property color primaryDown: "#6A431F"
    readonly property color primaryText: "#FFF6DF"
    readonly property color secondary: "#F1E9DE"
    readonly property color secondaryHover: "#F8F1E6"
    readonly property color secondaryDown: "#E3D7C8"

    readonly property color track: "#DDD2C5"
    readonly property color notice: "#F5EAD2"
    readonly property color good: "#4E7A2E"

    readonly property string fontFamily: "Liberation Sans"
    readonly property int textSize: 13
    readonly property int smallSize: 11
    readonly property int headingSize: 15
}
