import QtQuick

// Plays the program's part for the movie: records every command with the variables the program
// reads for it at that moment, and answers as the program does, keeping a file list of its own.
QtObject {
    id: host
    property Item movie
    property var commands: []
    property var list: []
    property var dialogFiles: []             // what the next "addfile" dialog returns
    property string chosenFolder: "/srv/out"  // what the next "browse" returns ("" for cancelled)
    property string aboutAnswer: "Version 1.2.0.3"

    // The variables the program reads when it handles each command.
    readonly property var reads: ({
        "removefile": ["_root.currItem"],
        "mainoptionupdated": ["_root.mainToSameFolder"],
        "wavoptionupdated": ["_root.wavAsOriginal", "_root.wavNormalize", "_root.wavNormalizeValue"],
        "mp3optionupdated": ["_root.mp3Preset", "_root.mp3Sampling", "_root.mp3ChannelMode",
                             "_root.mp3EncoderQuality", "_root.mp3CurrentBitrate"],
        "bitrateslider": ["_root.mp3CurrentBitrate"]
    })
    readonly property var bitrates: [8, 16, 24, 32, 48, 56, 64, 96, 112, 128, 160, 192, 224, 256, 320]

    function names() { return commands.map(c => c.command) }
    function last(command) {
        const found = commands.filter(c => c.command === command)
        return found.length > 0 ? found[found.length - 1] : null
    }

    function onCommand(command, args) {
        const read = {}
        for (const path of reads[command] || []) read[path] = movie.getVariable(path)
        commands = commands.concat([{ command: command, args: args, read: read }])
        const answer = answers[command]
        if (answer) answer(args, read)
    }

    function sendList() {
        if (list.length === 0) {
            movie.setVariable("_root.global_mc.clearList", "true")
            return
        }
        movie.setVariable("_root.global_mc.fileString", list.join("|"))
        movie.setVariable("_root.global_mc.newListUpdate", String(list.length))
    }

    readonly property var answers: ({
        "addfile": function() {
            if (dialogFiles.length === 0) return
            list = list.concat(dialogFiles.filter((p, i) => !list.includes(p) && dialogFiles.indexOf(p) === i))
            sendList()
        },
        "removefile": function(args, read) {
            if (list.length === 0) return
            const k = parseInt(read["_root.currItem"])
            const position = isNaN(k) ? 0 : k
            if (position >= 0 && position < list.length) list = list.filter((p, i) => i !== position)
            sendList()
        },
        "removeall": function() {
            movie.setVariable("_root.global_mc.clearList", "true")
            list = []
        },
        "userpressok": function() { sendList() },
        "bitrateslider": function(args, read) {
            const i = parseInt(read["_root.mp3CurrentBitrate"])
            movie.setVariable("_root.global_mc.mp3Options.manualsettings.bitratecounter",
                              i >= 0 && i < bitrates.length ? String(bitrates[i]) : "0")
        },
        "presetupdated": function(args) {
            movie.setVariable("_root.global_mc.mp3Options.manualsettings.mp3presettype", "format of preset " + args)
            movie.setVariable("_root.mp3PresetText", "format of preset " + args)
        },
        "browse": function() {
            if (chosenFolder !== "") {
                movie.setVariable("_root.global_mc.mainOptions_mc.browse.browseText", chosenFolder)
                movie.setVariable("_root.mainOutPath", chosenFolder)
            }
        },
        "about": function() { movie.setVariable("_root.global_mc.aboutText", aboutAnswer) }
    })
}
