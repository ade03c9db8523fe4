import QtQuick

// What the pages see of the movie: the state it shows and the actions they start. The movie
// (mp3towav.qml) is a Movie and fills the actions in; typing the pages' `movie` with it lets qmllint
// check every use.
Rectangle {
    property string page: "files"         // files, output, wav, mp3
    property string phase: "idle"         // idle, converting, finished
    readonly property alias fileModel: files
    property int selectedIndex: -1
    property int wavSourceCount: 0
    property bool sameFolder: true
    property string outFolder: ""
    property bool wavAsOriginal: false
    property bool wavNormalize: false
    property int wavNormalizeValue: 100
    property int mp3Preset: 0
    property int mp3Sampling: 7
    property int mp3ChannelMode: 100
    property int mp3EncoderQuality: 8
    property int mp3CurrentBitrate: 14
    property string bitrateText: bitrateName(14)
    property string formatText: ""
    property real overallRemaining: 100
    property real currentRemaining: 100
    property string sourcePath: ""
    property string destPath: ""
    property string aboutText: ""
    property int filesAtStart: 0
    property bool cancelled: false
    readonly property var noSummary: ({ known: false, written: 0, kept: 0, failed: 0, folder: "" })
    property var summary: noSummary

    // The converting panel's times (the movie's timer advances `now`). Tests set their own clock.
    property var clock: function() { return Date.now() }
    property real startedAt: 0
    property real now: 0
    // Opens a folder in the file manager; tests put a recorder here.
    property var openExternally: function(url) { return Qt.openUrlExternally(url) }

    readonly property var presetNames: [
        "Manual settings (below)",
        "Medium \u2013 V4, about 165 kbit/s VBR",
        "Standard \u2013 V2, about 190 kbit/s VBR",
        "Extreme \u2013 V0, about 245 kbit/s VBR",
        "Insane \u2013 320 kbit/s CBR",
        "Voice \u2013 56 kbit/s, mono"
    ]
    readonly property var samplingNames: ["8 000 Hz", "11 025 Hz", "12 000 Hz", "16 000 Hz", "22 050 Hz",
                                          "24 000 Hz", "32 000 Hz", "44 100 Hz", "48 000 Hz"]
    readonly property var samplingRates: [8000, 11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000]
    readonly property var bitrates: [8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320]
    // What the manual settings write: an MP3 file below 16 kHz carries at most 64 kbit/s, below
    // 32 kHz at most 160, from 32 kHz on at least 32; the encoder takes the nearest it can.
    // 0 when the chosen bitrate is written as it is (or the choice names no rate or bitrate).
    readonly property int substitutedBitrate: writtenBitrate(mp3Sampling, mp3CurrentBitrate)
    function writtenBitrate(samplingIndex, bitrateIndex) {
        const hz = samplingRates[samplingIndex]
        const kbps = bitrates[bitrateIndex]
        if (hz === undefined || kbps === undefined) return 0
        const written = hz < 16000 ? Math.min(kbps, 64) : hz < 32000 ? Math.min(kbps, 160) : Math.max(kbps, 32)
        return written === kbps ? 0 : written
    }
    // The channel-mode values in the order of the choices; any other non-zero value is joint stereo.
    readonly property var channelModes: [0, 1, 2, 3]
    readonly property var channelNames: ["Mono", "Stereo", "Joint stereo", "Dual channel"]
    readonly property var qualityNames: ["0", "1", "2", "3", "4", "5", "6", "7", "8", "9"]

    function bitrateName(index) {
        return index >= 0 && index < bitrates.length ? String(bitrates[index]) : "\u2014"
    }
    function channelChoice(mode) {
        const i = channelModes.indexOf(mode)
        return i >= 0 ? i : channelModes.indexOf(2)
    }

    ListModel { id: files }

    // The actions, filled in by the movie.
    function select(index) {}
    function addFiles() {}
    function removeSelected() {}
    function removeAll() {}
    function chooseSameFolder(same) {}
    function browse() {}
    function wavOptionsChanged() {}
    function chooseWavAsOriginal(original) {}
    function chooseNormalize(on) {}
    function moveNormalizeLevel(level, complete) {}
    function mp3OptionsChanged() {}
    function choosePreset(preset) {}
    function chooseSampling(index) {}
    function chooseChannelMode(choice) {}
    function chooseEncoderQuality(quality) {}
    function moveBitrate(index, complete) {}
    function cancelConversion() {}
    function acknowledgeFinished() {}
    function openOutputFolder() {}
}
