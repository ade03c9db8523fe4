import QtQuick
import QtQuick.Layouts
import "."

// How MP3 files made from WAV files are encoded: a preset, or the manual settings below it.
Item {
    id: page
    required property Movie movie

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        SectionTitle { text: "MP3 files made from WAVs" }

        FieldLabel { text: "Preset"; Layout.topMargin: 2 }
        Chooser {
            objectName: "presetChooser"
            Layout.fillWidth: true
            model: page.movie.presetNames
            currentIndex: page.movie.mp3Preset >= 0 && page.movie.mp3Preset < count ? page.movie.mp3Preset : -1
            Accessible.name: "Preset"
            onActivated: function(index) { page.movie.choosePreset(index) }
        }
        Text {
            objectName: "formatText"
            Layout.fillWidth: true
            visible: page.movie.formatText !== ""
            text: "Encoder: " + page.movie.formatText
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.family: Theme.fontFamily
            font.pixelSize: Theme.smallSize
            color: Theme.textSoft
        }

        Rectangle { Layout.fillWidth: true; Layout.topMargin: 4; implicitHeight: 1; color: Theme.separator }

        RowLayout {
            Layout.fillWidth: true
            Text {
                text: "Manual settings"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSize
                font.bold: true
                color: Theme.text
            }
            Text {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: page.movie.mp3Preset === 0 ? "in use" : "used with the preset \u201cManual settings\u201d"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.smallSize
                font.italic: page.movie.mp3Preset !== 0
                color: Theme.textSoft
            }
        }

        GridLayout {
            Layout.fillWidth: true
            columns: 2
            columnSpacing: 12
            rowSpacing: 4
            enabled: page.movie.mp3Preset === 0

            FieldLabel { text: "Sampling frequency"; opacity: parent.enabled ? 1 : 0.5 }
            FieldLabel { text: "Channels"; opacity: parent.enabled ? 1 : 0.5 }
            Chooser {
                objectName: "samplingChooser"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                model: page.movie.samplingNames
                currentIndex: page.movie.mp3Sampling >= 0 && page.movie.mp3Sampling < count ? page.movie.mp3Sampling : -1
                Accessible.name: "Sampling frequency"
                onActivated: function(index) { page.movie.chooseSampling(index) }
            }
            Chooser {
                objectName: "channelChooser"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                model: page.movie.channelNames
                currentIndex: page.movie.channelChoice(page.movie.mp3ChannelMode)
                Accessible.name: "Channels"
                onActivated: function(index) { page.movie.chooseChannelMode(index) }
            }

            FieldLabel { text: "Bitrate"; Layout.topMargin: 6; opacity: parent.enabled ? 1 : 0.5 }
            FieldLabel { text: "Encoder quality"; Layout.topMargin: 6; opacity: parent.enabled ? 1 : 0.5 }
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                spacing: 6
                LevelSlider {
                    objectName: "bitrateSlider"
                    Layout.fillWidth: true
                    from: 0
                    to: page.movie.bitrates.length - 1
                    stepSize: 1
                    value: page.movie.mp3CurrentBitrate
                    Accessible.name: "Bitrate"
                    onMoved: page.movie.moveBitrate(Math.round(value), !pressed)
                    onPressedChanged: if (!pressed) page.movie.mp3OptionsChanged()
                }
                Text {
                    objectName: "bitrateText"
                    Layout.preferredWidth: 64
                    horizontalAlignment: Text.AlignRight
                    // The bitrate the files get when the chosen rate cannot carry the slider's.
                    readonly property bool substituted: page.movie.mp3Preset === 0 && page.movie.substitutedBitrate > 0
                    text: (substituted ? page.movie.substitutedBitrate : page.movie.bitrateText) + " kbit/s"
                    font.family: Theme.fontFamily
                    font.pixelSize: Theme.textSize
                    font.bold: true
                    color: substituted ? Theme.goldText : Theme.text
                    opacity: parent.enabled ? 1 : 0.5
                }
            }
            Chooser {
                objectName: "qualityChooser"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                model: page.movie.qualityNames
                currentIndex: page.movie.mp3EncoderQuality >= 0 && page.movie.mp3EncoderQuality < count ? page.movie.mp3EncoderQuality : -1
                Accessible.name: "Encoder quality"
                onActivated: function(index) { page.movie.chooseEncoderQuality(index) }
            }
        }

        Notice {
            Layout.fillWidth: true
            Layout.topMargin: 6
            objectName: "mp3Notice"
            text: page.movie.mp3Preset !== 0
                  ? "The preset chooses frequency, channels and bitrate itself. Choose \u201cManual settings\u201d to set them here."
                  : page.movie.substitutedBitrate > 0
                  ? "At " + page.movie.samplingNames[page.movie.mp3Sampling] + " an MP3 file cannot carry "
                    + page.movie.bitrates[page.movie.mp3CurrentBitrate] + " kbit/s: the files get "
                    + page.movie.substitutedBitrate + " kbit/s."
                  : "Higher bitrates sound better and make larger files; 128 to 192 kbit/s suits most music."
        }
        Item { Layout.fillHeight: true }
    }
}
