import QtQuick
import QtQuick.Layouts
import "mp3towav"

// The converter's whole screen. The program and the screen talk only through the signal fsCommand
// and the functions setVariable/getVariable, by dotted "_root." paths, with text values.
Movie {
    id: movie

    signal fsCommand(string command, string args)

    // Stores the value and shows it; the program reads the same text back with getVariable.
    function setVariable(path, value) {
        const text = value === undefined || value === null ? "" : String(value)
        variables[path] = text
        const receive = receivers[path]
        if (receive)
            receive(text)
        else
            console.warn("The movie has no variable " + path)
    }

    function getVariable(path) {
        return ({}).hasOwnProperty.call(variables, path) ? variables[path] : ""
    }

    // --- the variables -------------------------------------------------------------------------

    readonly property var paths: ({
        fileString: "_root.global_mc.fileString",
        newListUpdate: "_root.global_mc.newListUpdate",
        clearList: "_root.global_mc.clearList",
        currItem: "_root.currItem",
        mainToSameFolder: "_root.mainToSameFolder",
        mainOutPath: "_root.mainOutPath",
        browseText: "_root.global_mc.mainOptions_mc.browse.browseText",
        wavAsOriginal: "_root.wavAsOriginal",
        wavNormalize: "_root.wavNormalize",
        wavNormalizeValue: "_root.wavNormalizeValue",
        mp3Preset: "_root.mp3Preset",
        mp3PresetText: "_root.mp3PresetText",
        mp3presettype: "_root.global_mc.mp3Options.manualsettings.mp3presettype",
        mp3Sampling: "_root.mp3Sampling",
        mp3ChannelMode: "_root.mp3ChannelMode",
        mp3EncoderQuality: "_root.mp3EncoderQuality",
        mp3CurrentBitrate: "_root.mp3CurrentBitrate",
        bitratecounter: "_root.global_mc.mp3Options.manualsettings.bitratecounter",
        aboutText: "_root.global_mc.aboutText",
        conversionComplete: "_root.conversionComplete",
        // "written=N;kept=N;failed=N;folder=PATH", written just before conversionComplete.
        conversionSummary: "_root.conversionSummary",
        overallProgress: "_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale",
        currentProgress: "_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale",
        source: "_root.global_mc.conversion_mc.source",
        dest: "_root.global_mc.conversion_mc.dest"
    })

    property var variables: ({})

    // What each variable the program writes changes on the screen.
    readonly property var receivers: {
        let r = {}
        r[paths.fileString] = function() {}  // read when newListUpdate arrives
        r[paths.newListUpdate] = function() { rebuildList() }
        r[paths.clearList] = function(text) { if (parseBoolean(text, false)) clearShownList() }
        r[paths.currItem] = function(text) { select(parseInteger(text, selectedIndex)) }
        r[paths.mainToSameFolder] = function(text) { sameFolder = parseBoolean(text, sameFolder) }
        r[paths.mainOutPath] = function(text) { outFolder = text }
        r[paths.browseText] = function(text) { outFolder = text }
        r[paths.wavAsOriginal] = function(text) { wavAsOriginal = parseBoolean(text, wavAsOriginal) }
        r[paths.wavNormalize] = function(text) { wavNormalize = parseBoolean(text, wavNormalize) }
        r[paths.wavNormalizeValue] = function(text) { wavNormalizeValue = parseInteger(text, wavNormalizeValue) }
        r[paths.mp3Preset] = function(text) { mp3Preset = parseInteger(text, mp3Preset) }
        r[paths.mp3PresetText] = function(text) { formatText = text }
        r[paths.mp3presettype] = function(text) { formatText = text }
        r[paths.mp3Sampling] = function(text) { mp3Sampling = parseInteger(text, mp3Sampling) }
        r[paths.mp3ChannelMode] = function(text) { mp3ChannelMode = parseInteger(text, mp3ChannelMode) }
        r[paths.mp3EncoderQuality] = function(text) { mp3EncoderQuality = parseInteger(text, mp3EncoderQuality) }
        r[paths.mp3CurrentBitrate] = function(text) {
            mp3CurrentBitrate = parseInteger(text, mp3CurrentBitrate)
            bitrateText = bitrateName(mp3CurrentBitrate)
        }
        r[paths.bitratecounter] = function(text) { bitrateText = text }
        r[paths.aboutText] = function(text) { aboutText = text; aboutCard.open() }
        r[paths.conversionComplete] = function(text) { if (parseBoolean(text, false)) phase = "finished" }
        r[paths.conversionSummary] = function(text) { summary = parseSummary(text) }
        r[paths.overallProgress] = function(text) {
            overallRemaining = parseNumber(text, overallRemaining)
            now = clock()
        }
        r[paths.currentProgress] = function(text) { currentRemaining = parseNumber(text, currentRemaining) }
        r[paths.source] = function(text) { sourcePath = text }
        r[paths.dest] = function(text) { destPath = text }
        return r
    }

    function parseBoolean(text, otherwise) {
        const t = text.trim().toLowerCase()
        if (t === "true") return true
        if (t === "false") return false
        const n = Number(t)
        return t !== "" && isFinite(n) ? n !== 0 : otherwise
    }
    function parseNumber(text, otherwise) {
        const n = Number(text.trim())
        return text.trim() !== "" && isFinite(n) ? n : otherwise
    }
    function parseInteger(text, otherwise) {
        return Math.round(parseNumber(text, otherwise))
    }
    // The batch's summary; known is false when the text is not one (then nothing is claimed).
    function parseSummary(text) {
        const cut = text.indexOf(";folder=")
        const counts = {}
        for (const field of (cut >= 0 ? text.substring(0, cut) : "").split(";")) {
            const equals = field.indexOf("=")
            counts[field.substring(0, equals)] = Number(field.substring(equals + 1))
        }
        const whole = n => Number.isInteger(n) && n >= 0
        const known = whole(counts.written) && whole(counts.kept) && whole(counts.failed)
        return {
            known: known,
            written: known ? counts.written : 0,
            kept: known ? counts.kept : 0,
            failed: known ? counts.failed : 0,
            folder: known ? text.substring(cut + 8) : ""
        }
    }

    // Values go to the program as "true"/"false" and plain decimals.
    function store(path, value) {
        variables[path] = String(value)
    }
    function raise(command, args) {
        fsCommand(command, args === undefined ? "" : args)
    }

    // --- what is shown -------------------------------------------------------------------------

    // The converting panel's clock ticks while a batch runs. Tests set their own clock; the timer
    // only reads it.
    Timer {
        interval: 1000
        repeat: true
        running: movie.phase === "converting"
        // A test puts its own clock function here.
        onTriggered: movie.now = movie.clock()  // qmllint disable type
    }

    function describe(path) {
        const cut = path.lastIndexOf("/")
        const name = path.substring(cut + 1)
        const dot = name.lastIndexOf(".")
        const extension = dot >= 0 ? name.substring(dot + 1).toLowerCase() : ""
        return {
            path: path,
            name: name,
            folder: cut > 0 ? path.substring(0, cut) : cut === 0 ? "/" : "",
            sourceKind: extension === "" ? "\u2014" : extension.substring(0, 4).toUpperCase(),
            targetKind: extension === "wav" ? "MP3" : "WAV"
        }
    }

    // The program sends the whole list, joined by "|", then its count.
    function rebuildList() {
        const text = getVariable(paths.fileString)
        const count = parseInteger(getVariable(paths.newListUpdate), 0)
        const entries = count > 0 && text !== "" ? text.split("|") : []
        const keep = selectedIndex
        const rows = entries.map(describe)
        const grew = rows.length > fileModel.count
        fileModel.clear()
        fileModel.append(rows)   // one insertion, however long the list
        wavSourceCount = rows.filter(row => row.targetKind === "MP3").length
        cancelled = false
        select(keep < 0 ? 0 : keep)
        // Files dropped on the window while another page was shown: the user sees them go in.
        if (grew && idle) page = "files"
    }

    function clearShownList() {
        fileModel.clear()
        wavSourceCount = 0
        cancelled = false
        select(-1)
    }

    function select(index) {
        selectedIndex = fileModel.count === 0 ? -1 : Math.max(0, Math.min(fileModel.count - 1, index))
        store(paths.currItem, selectedIndex)
    }

    // --- what the user does ----------------------------------------------------------------------

    readonly property bool idle: phase === "idle"

    function addFiles() {
        if (!idle) return
        page = "files"
        raise("addfile")
    }
    function removeSelected() {
        if (!idle || selectedIndex < 0) return
        raise("removefile")   // "_root.currItem" holds the selection already
    }
    function removeAll() {
        if (!idle || fileModel.count === 0) return
        raise("removeall")
    }

    function chooseSameFolder(same) {
        sameFolder = same
        store(paths.mainToSameFolder, same)
        raise("mainoptionupdated")
    }
    // Choosing a folder means using it.
    function browse() {
        if (sameFolder) chooseSameFolder(false)
        raise("browse")
    }

    function storeWavOptions() {
        store(paths.wavAsOriginal, wavAsOriginal)
        store(paths.wavNormalize, wavNormalize)
        store(paths.wavNormalizeValue, wavNormalizeValue)
    }
    function wavOptionsChanged() {
        storeWavOptions()
        raise("wavoptionupdated")
    }
    function chooseWavAsOriginal(original) {
        wavAsOriginal = original
        wavOptionsChanged()
    }
    function chooseNormalize(on) {
        wavNormalize = on
        wavOptionsChanged()
    }
    // While the slider is dragged the level is only kept; the program hears of it on release.
    function moveNormalizeLevel(level, complete) {
        wavNormalizeValue = level
        storeWavOptions()
        if (complete) raise("wavoptionupdated")
    }

    function storeMp3Options() {
        store(paths.mp3Preset, mp3Preset)
        store(paths.mp3Sampling, mp3Sampling)
        store(paths.mp3ChannelMode, mp3ChannelMode)
        store(paths.mp3EncoderQuality, mp3EncoderQuality)
        store(paths.mp3CurrentBitrate, mp3CurrentBitrate)
    }
    function mp3OptionsChanged() {
        storeMp3Options()
        raise("mp3optionupdated")
    }
    function choosePreset(preset) {
        mp3Preset = preset
        storeMp3Options()
        raise("presetupdated", String(preset))
        raise("mp3optionupdated")
    }
    function chooseSampling(index) {
        mp3Sampling = index
        mp3OptionsChanged()
    }
    function chooseChannelMode(choice) {
        mp3ChannelMode = channelModes[choice]
        mp3OptionsChanged()
    }
    function chooseEncoderQuality(quality) {
        mp3EncoderQuality = quality
        mp3OptionsChanged()
    }
    // Each step of the bitrate slider asks the program for the bitrate to show; the setting
    // itself is reported when the step is complete (released, or moved by a key).
    function moveBitrate(index, complete) {
        mp3CurrentBitrate = index
        bitrateText = bitrateName(index)
        storeMp3Options()
        raise("bitrateslider")
        if (complete) raise("mp3optionupdated")
    }

    // The screen changes before the command goes out: the program may run the whole batch, and
    // write its end, before the command returns.
    function startConversion() {
        if (!idle || fileModel.count === 0) return
        filesAtStart = fileModel.count
        summary = noSummary
        // A test puts its own clock function here.
        startedAt = clock()  // qmllint disable type
        now = startedAt
        overallRemaining = 100
        currentRemaining = 100
        sourcePath = ""
        destPath = ""
        cancelled = false
        phase = "converting"
        raise("startconversion")
    }
    function cancelConversion() {
        if (phase !== "converting") return
        phase = "idle"
        cancelled = true
        raise("cancel")
    }
    function acknowledgeFinished() {
        if (phase !== "finished") return
        phase = "idle"
        page = "files"
        movie.forceActiveFocus()
        raise("userpressok")
    }

    function openOutputFolder() {
        if (summary.folder === "") return
        openExternally("file://" + summary.folder.split("/").map(encodeURIComponent).join("/"))
    }

    function showAbout() {
        aboutCard.open()
        raise("about")
    }

    // --- the screen ------------------------------------------------------------------------------

    width: Theme.frameWidth
    height: Theme.frameHeight
    // Outside the rounded outline the window is see-through; the ground is drawn inside it.
    color: "transparent"
    focus: true

    Rectangle {
        anchors.fill: parent
        z: -1
        radius: Theme.frameRadius
        color: Theme.ground
    }

    Keys.onPressed: function(event) {
        if (aboutCard.visible) return
        const control = (event.modifiers & Qt.ControlModifier) !== 0
        if (control && event.key === Qt.Key_O) addFiles()
        else if (!control && event.key === Qt.Key_Delete && page === "files") removeSelected()
        else if (event.key === Qt.Key_F1) raise("help")
        else return
        event.accepted = true
    }

    TitleBar {
        id: titleBar
        anchors.left: parent.left
        anchors.right: parent.right
        enabled: !aboutCard.visible
        onDragStarted: movie.raise("drag")
        onHelpRequested: movie.raise("help")
        onAboutRequested: movie.showAbout()
        onMinimiseRequested: movie.raise("mini")
        onCloseRequested: movie.raise("quit")
    }

    Item {
        id: workArea
        anchors.fill: parent
        anchors.topMargin: titleBar.height + 8
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        anchors.bottomMargin: 10
        visible: movie.idle
        enabled: !aboutCard.visible

        Row {
            id: tabs
            x: 4
            spacing: 4
            z: 1
            Repeater {
                model: [
                    { key: "files", title: "Files" },
                    { key: "output", title: "Output" },
                    { key: "wav", title: "WAV" },
                    { key: "mp3", title: "MP3" }
                ]
                // Qt 6.4 counts a delegate's use of this file's ids as unqualified.
                // qmllint disable unqualified
                PageTab {
                    id: tab
                    required property var modelData
                    objectName: tab.modelData.key + "Tab"
                    text: tab.modelData.title
                    badge: tab.modelData.key === "files" && movie.fileModel.count > 0 ? String(movie.fileModel.count) : ""
                    current: movie.page === tab.modelData.key
                    onClicked: movie.page = tab.modelData.key
                }
                // qmllint enable unqualified
            }
        }

        Rectangle {
            id: card
            anchors.top: tabs.bottom
            anchors.topMargin: -1
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: bottomBar.top
            anchors.bottomMargin: 8
            radius: 10
            color: Theme.card
            border.width: 1
            border.color: Theme.cardLine

            FilesPage { anchors.fill: parent; movie: movie; visible: movie.page === "files" }
            OutputPage { anchors.fill: parent; movie: movie; visible: movie.page === "output" }
            WavPage { anchors.fill: parent; movie: movie; visible: movie.page === "wav" }
            Mp3Page { anchors.fill: parent; movie: movie; visible: movie.page === "mp3" }
        }

        RowLayout {
            id: bottomBar
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            anchors.leftMargin: 4
            spacing: 10
            Text {
                objectName: "summaryText"
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font.family: Theme.fontFamily
                font.pixelSize: Theme.smallSize + 1
                color: Theme.textOnGround
                text: movie.cancelled ? "Conversion cancelled. Files already written stay on disk."
                    : movie.fileModel.count === 0 ? "Add files to convert."
                    : (movie.fileModel.count === 1 ? "1 file" : movie.fileModel.count + " files") + ": "
                      + [movie.fileModel.count - movie.wavSourceCount > 0 ? (movie.fileModel.count - movie.wavSourceCount) + " to WAV" : "",
                         // An array literal is no QVariantList.
                         movie.wavSourceCount > 0 ? movie.wavSourceCount + " to MP3" : ""].filter(s => s !== "").join(", ")  // qmllint disable type
            }
            ActionButton {
                objectName: "startButton"
                primary: true
                enabled: movie.fileModel.count > 0
                text: "Start converting"
                onClicked: movie.startConversion()
            }
        }
    }

    ConvertPanel {
        id: convertPanel
        anchors.fill: workArea
        movie: movie
        visible: !movie.idle
        enabled: !aboutCard.visible
    }

    AboutCard {
        id: aboutCard
        anchors.fill: parent
        z: 10
        versionText: movie.aboutText
        onClosed: movie.forceActiveFocus()
    }

    // The frame, along the same rounded outline as the window's shape (mask.png).
    Rectangle {
        anchors.fill: parent
        z: 20
        radius: Theme.frameRadius
        color: "transparent"
        border.width: 2
        border.color: Theme.frame
    }
}
