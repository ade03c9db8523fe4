import QtQuick
import QtQuick.Layouts
import "."

// How WAV files made from MPEG audio are written.
Item {
    id: page
    required property Movie movie

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 12

        SectionTitle { text: "WAV files made from MP3s" }

        ChoiceRadio {
            objectName: "cdFormatChoice"
            Layout.fillWidth: true
            text: "Audio-CD format"
            detail: "44 100 Hz, two channels: ready to burn on a CD."
            checked: !page.movie.wavAsOriginal
            onClicked: page.movie.chooseWavAsOriginal(false)
        }
        ChoiceRadio {
            objectName: "originalFormatChoice"
            Layout.fillWidth: true
            text: "Same format as the source"
            detail: "Keeps the source's sampling frequency and number of channels."
            checked: page.movie.wavAsOriginal
            onClicked: page.movie.chooseWavAsOriginal(true)
        }

        Rectangle { Layout.fillWidth: true; implicitHeight: 1; color: Theme.separator }

        ChoiceCheck {
            objectName: "normalizeCheck"
            text: "Normalise the volume"
            checked: page.movie.wavNormalize
            onClicked: page.movie.chooseNormalize(checked)
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: 28
            spacing: 10
            enabled: page.movie.wavNormalize
            FieldLabel { text: "Loudest peak at"; opacity: parent.enabled ? 1 : 0.5 }
            LevelSlider {
                objectName: "normalizeSlider"
                Layout.fillWidth: true
                from: 1
                to: 100
                stepSize: 1
                value: page.movie.wavNormalizeValue
                Accessible.name: "Normalisation level in percent"
                onMoved: page.movie.moveNormalizeLevel(Math.round(value), !pressed)
                onPressedChanged: if (!pressed) page.movie.wavOptionsChanged()
            }
            Text {
                objectName: "normalizeValueText"
                Layout.preferredWidth: 44
                horizontalAlignment: Text.AlignRight
                text: page.movie.wavNormalizeValue + " %"
                font.family: Theme.fontFamily
                font.pixelSize: Theme.textSize
                font.bold: true
                color: Theme.text
                opacity: parent.enabled ? 1 : 0.5
            }
        }

        Notice {
            Layout.fillWidth: true
            Layout.topMargin: 4
            text: "Normalising brings each file's loudest moment to the level chosen here "
                + "(100 % is full scale, the loudest a WAV file can hold). Without it, the volume "
                + "stays as it is in the source."
        }
        Item { Layout.fillHeight: true }
    }
}
