import QtQuick
import QtTest

// Every variable the program writes changes what the movie shows; every value written is read back.
Item {
    width: 411
    height: 506

    MovieTestCase {
        id: t
        name: "variables"

        function text(name) { return named(name).text }
        function shown(name) { return named(name).visible }

        function startConversion() {
            showFiles(["/in/one.mp3", "/in/two.wav"])
            mouseClick(named("startButton"))
        }

        function test_shown_data() {
            return [
                { tag: "list", page: "files",
                  writes: [["_root.global_mc.fileString", "/a/b/first song.mp3|/c/second.WAV|/third.mp2"],
                           ["_root.global_mc.newListUpdate", "3"]],
                  check: () => {
                      compare(shownPaths(), ["/a/b/first song.mp3", "/c/second.WAV", "/third.mp2"])
                      const rows = [movie.fileModel.get(0), movie.fileModel.get(1), movie.fileModel.get(2)]
                      compare(rows.map(r => [r.name, r.folder, r.sourceKind, r.targetKind]),
                              [["first song.mp3", "/a/b", "MP3", "WAV"], ["second.WAV", "/c", "WAV", "MP3"],
                               ["third.mp2", "/", "MP2", "WAV"]])
                      verify(!shown("emptyHint"))
                      compare(text("summaryText"), "3 files: 2 to WAV, 1 to MP3")
                      compare(named("filesTab").badge, "3")
                  } },
                { tag: "list of one", page: "files",
                  writes: [["_root.global_mc.fileString", "/only.wav"], ["_root.global_mc.newListUpdate", "1"]],
                  check: () => { compare(shownPaths(), ["/only.wav"]); compare(text("summaryText"), "1 file: 1 to MP3") } },
                { tag: "list cleared", page: "files",
                  writes: [["_root.global_mc.fileString", "/x.mp3|/y.mp3"], ["_root.global_mc.newListUpdate", "2"],
                           ["_root.global_mc.clearList", "true"]],
                  check: () => { compare(shownPaths(), []); verify(shown("emptyHint")); compare(movie.selectedIndex, -1) } },
                { tag: "file list text alone changes nothing yet", page: "files",
                  writes: [["_root.global_mc.fileString", "/x.mp3|/y.mp3"]],
                  check: () => compare(shownPaths(), []) },

                { tag: "same folder", page: "output", writes: [["_root.mainToSameFolder", "True"]],
                  check: () => { verify(named("sameFolderChoice").checked); verify(!named("outFolderChoice").checked) } },
                { tag: "output folder chosen", page: "output", writes: [["_root.mainToSameFolder", "False"]],
                  check: () => { verify(!named("sameFolderChoice").checked); verify(named("outFolderChoice").checked) } },
                { tag: "output path", page: "output", writes: [["_root.mainOutPath", "/srv/audio out"]],
                  check: () => compare(text("outFolderText"), "/srv/audio out") },
                { tag: "browse field", page: "output",
                  writes: [["_root.global_mc.mainOptions_mc.browse.browseText", "/media/usb"]],
                  check: () => compare(text("outFolderText"), "/media/usb") },

                { tag: "source format", page: "wav", writes: [["_root.wavAsOriginal", "True"]],
                  check: () => { verify(named("originalFormatChoice").checked); verify(!named("cdFormatChoice").checked) } },
                { tag: "CD format", page: "wav", writes: [["_root.wavAsOriginal", "false"]],
                  check: () => { verify(named("cdFormatChoice").checked); verify(!named("originalFormatChoice").checked) } },
                { tag: "normalise on", page: "wav", writes: [["_root.wavNormalize", "TRUE"]],
                  check: () => { verify(named("normalizeCheck").checked); verify(named("normalizeSlider").enabled) } },
                { tag: "normalise as a number", page: "wav", writes: [["_root.wavNormalize", "1"]],
                  check: () => verify(named("normalizeCheck").checked) },
                { tag: "normalise off", page: "wav", writes: [["_root.wavNormalize", "1"], ["_root.wavNormalize", "False"]],
                  check: () => { verify(!named("normalizeCheck").checked); verify(!named("normalizeSlider").enabled) } },
                { tag: "normalise level", page: "wav", writes: [["_root.wavNormalizeValue", "42"]],
                  check: () => { compare(text("normalizeValueText"), "42 %"); compare(named("normalizeSlider").value, 42) } },

                { tag: "preset", page: "mp3", writes: [["_root.mp3Preset", "4"]],
                  check: () => {
                      compare(named("presetChooser").displayText, "Insane \u2013 320 kbit/s CBR")
                      verify(!named("samplingChooser").enabled)
                  } },
                { tag: "manual settings", page: "mp3", writes: [["_root.mp3Preset", "2"], ["_root.mp3Preset", "0"]],
                  check: () => { verify(named("presetChooser").displayText.startsWith("Manual")); verify(named("samplingChooser").enabled) } },
                { tag: "preset text", page: "mp3", writes: [["_root.mp3PresetText", "MPEG-1 Layer III 44100 Hz"]],
                  check: () => compare(text("formatText"), "Encoder: MPEG-1 Layer III 44100 Hz") },
                { tag: "preset type", page: "mp3",
                  writes: [["_root.global_mc.mp3Options.manualsettings.mp3presettype", "VBR V2"]],
                  check: () => compare(text("formatText"), "Encoder: VBR V2") },
                { tag: "sampling frequency", page: "mp3", writes: [["_root.mp3Sampling", "8"]],
                  check: () => compare(named("samplingChooser").displayText, "48 000 Hz") },
                { tag: "sampling frequency outside the table", page: "mp3", writes: [["_root.mp3Sampling", "9"]],
                  check: () => compare(named("samplingChooser").displayText, "\u2014") },
                { tag: "channel mode mono", page: "mp3", writes: [["_root.mp3ChannelMode", "0"]],
                  check: () => compare(named("channelChooser").displayText, "Mono") },
                { tag: "channel mode stereo", page: "mp3", writes: [["_root.mp3ChannelMode", "1"]],
                  check: () => compare(named("channelChooser").displayText, "Stereo") },
                { tag: "channel mode joint stereo", page: "mp3", writes: [["_root.mp3ChannelMode", "2"]],
                  check: () => compare(named("channelChooser").displayText, "Joint stereo") },
                { tag: "channel mode dual channel", page: "mp3", writes: [["_root.mp3ChannelMode", "3"]],
                  check: () => compare(named("channelChooser").displayText, "Dual channel") },
                { tag: "channel mode 100", page: "mp3", writes: [["_root.mp3ChannelMode", "0"], ["_root.mp3ChannelMode", "100"]],
                  check: () => compare(named("channelChooser").displayText, "Joint stereo") },
                { tag: "encoder quality", page: "mp3", writes: [["_root.mp3EncoderQuality", "3"]],
                  check: () => compare(named("qualityChooser").displayText, "3") },
                { tag: "bitrate index", page: "mp3", writes: [["_root.mp3CurrentBitrate", "4"]],
                  check: () => { compare(text("bitrateText"), "48 kbit/s"); compare(named("bitrateSlider").value, 4) } },
                { tag: "bitrate counter", page: "mp3",
                  writes: [["_root.global_mc.mp3Options.manualsettings.bitratecounter", "0"]],
                  check: () => compare(text("bitrateText"), "0 kbit/s") },

                { tag: "about text", page: "files", writes: [["_root.global_mc.aboutText", "Version 5.0.0.0"]],
                  check: () => { compare(text("aboutVersion"), "Version 5.0.0.0"); verify(shown("aboutVersion")) } },

                { tag: "overall progress", converting: true,
                  writes: [["_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale", "66.6666666666667"]],
                  check: () => {
                      const bar = named("overallBar")
                      compare(findChild(bar, "percentText").text, "33 %")
                      fuzzyCompare(findChild(bar, "fill").width, bar.width / 3, 1)
                  } },
                { tag: "current progress", converting: true,
                  writes: [["_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale", "25"]],
                  check: () => {
                      const bar = named("currentBar")
                      compare(findChild(bar, "percentText").text, "75 %")
                      fuzzyCompare(findChild(bar, "fill").width, bar.width * 0.75, 1)
                  } },
                { tag: "full bars", converting: true,
                  writes: [["_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale", "0"],
                           ["_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale", "0"]],
                  check: () => {
                      compare(findChild(named("currentBar"), "percentText").text, "100 %")
                      compare(findChild(named("overallBar"), "percentText").text, "100 %")
                      compare(text("fileNumberText"), "File 2 of 2")
                  } },
                { tag: "second of two files half done", converting: true,
                  writes: [["_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale", "50"],
                           ["_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale", "25"]],
                  check: () => compare(text("fileNumberText"), "File 2 of 2") },
                { tag: "source", converting: true, writes: [["_root.global_mc.conversion_mc.source", "/in/one.mp3"]],
                  check: () => {
                      compare(findChild(named("sourceView"), "nameText").text, "one.mp3")
                      compare(findChild(named("sourceView"), "folderText").text, "/in")
                  } },
                { tag: "target", converting: true,
                  writes: [["_root.global_mc.conversion_mc.source", "/in/one.mp3"],
                           ["_root.global_mc.conversion_mc.dest", "/out/one.wav"]],
                  check: () => {
                      compare(findChild(named("targetView"), "nameText").text, "one.wav")
                      compare(findChild(named("targetView"), "folderText").text, "/out")
                  } },
                { tag: "conversion complete", converting: true, writes: [["_root.conversionComplete", "true"]],
                  check: () => { verify(shown("finishedView")); verify(!shown("convertingView")); verify(shown("okButton")) } }
            ]
        }

        function test_shown(data) {
            if (data.converting) startConversion()
            else openPage(data.page)
            for (const [path, value] of data.writes) movie.setVariable(path, value)
            data.check()
            const [lastPath, lastValue] = data.writes[data.writes.length - 1]
            compare(movie.getVariable(lastPath), lastValue)
        }

        // The program names an item's files with the first progress after the item has begun, so at
        // its start (and behind a question about it) the texts it last sent are those of the item
        // before, or of the last batch. The list says which file it is; its target follows.
        function test_paths_of_the_item_being_converted() {
            const overall = "_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale"
            const current = "_root.global_mc.conversion_mc.currentProgress.reveal_mc._yscale"
            const progress = (overallValue, currentValue, source, dest) => {
                movie.setVariable(overall, overallValue)
                movie.setVariable(current, currentValue)
                movie.setVariable("_root.global_mc.conversion_mc.source", source)
                movie.setVariable("_root.global_mc.conversion_mc.dest", dest)
            }
            const shownPaths = () => [findChild(named("sourceView"), "nameText").text,
                                      findChild(named("targetView"), "nameText").text]

            startConversion()
            progress("100", "100", "", "")
            compare(shownPaths(), ["one.mp3", "\u2014"])
            progress("75", "50", "/in/one.mp3", "/out/one.wav")
            compare(shownPaths(), ["one.mp3", "one.wav"])
            progress("50", "100", "/in/one.mp3", "/out/one.wav")
            compare(text("fileNumberText"), "File 2 of 2")
            compare(shownPaths(), ["two.wav", "\u2014"])
            progress("25", "50", "/in/two.wav", "/out/two.mp3")
            compare(shownPaths(), ["two.wav", "two.mp3"])
            // A file dropped on the window during the batch joins it.
            showFiles(["/in/one.mp3", "/in/two.wav", "/in/three.mp2"])
            progress("33.3333333333333", "100", "/in/two.wav", "/out/two.mp3")
            compare(text("fileNumberText"), "File 3 of 3")
            compare(shownPaths(), ["three.mp2", "\u2014"])

            movie.setVariable("_root.conversionComplete", "true")
            keyClick(Qt.Key_Return)
            mouseClick(named("startButton"))
            progress("100", "100", "/in/two.wav", "/out/two.mp3")
            compare(shownPaths(), ["one.mp3", "\u2014"])
        }

        function test_a_variable_the_movie_does_not_have_is_warned_of() {
            ignoreWarning(/The movie has no variable _root\.global_mc\.nonesuch/)
            movie.setVariable("_root.global_mc.nonesuch", "1")
        }

        function test_never_written_reads_empty() {
            compare(movie.getVariable("_root.global_mc.aboutText"), "")
            compare(movie.getVariable("_root.nothing.at.all"), "")
        }

        // The finished state is left for the list, which the program then sends again.
        function test_back_to_the_list_after_finishing() {
            startConversion()
            movie.setVariable("_root.conversionComplete", "true")
            keyClick(Qt.Key_Return)
            compare(host.names(), ["startconversion", "userpressok"])
            verify(shown("fileList"))
            compare(shownPaths(), ["/in/one.mp3", "/in/two.wav"])
        }

        // A batch that ends inside the start command (every item missing) still shows its end.
        function test_finished_inside_the_start_command() {
            showFiles(["/in/gone.mp3"])
            host.answers["startconversion"] = () => {
                movie.setVariable("_root.conversionSummary", "written=0;kept=0;failed=1;folder=/in")
                movie.setVariable("_root.conversionComplete", "true")
            }
            mouseClick(named("startButton"))
            verify(shown("finishedView"))
            compare(text("finishedText"), "0 files written\n1 file failed: see the messages shown during the conversion")
        }

        function test_cancelled_back_to_the_list() {
            startConversion()
            mouseClick(named("cancelButton"))
            verify(shown("fileList"))
            compare(text("summaryText"), "Conversion cancelled. Files already written stay on disk.")
        }

        function test_about_box_closes() {
            mouseClick(named("aboutButton"))
            compare(text("aboutVersion"), host.aboutAnswer)
            verify(shown("aboutVersion"))
            keyClick(Qt.Key_Escape)
            verify(!shown("aboutVersion"))
        }

        // Beside the slider stands the bitrate the files get; a rate that cannot carry the chosen one
        // says so, and a preset (whose bitrate is its own) claims nothing.
        function test_bitrate_written_at_the_manual_rate_data() {
            return [
                { tag: "8 kHz at 320", preset: "0", sampling: "0", bitrate: "14", shows: "64 kbit/s",
                  notice: "At 8 000 Hz an MP3 file cannot carry 320 kbit/s: the files get 64 kbit/s." },
                { tag: "22.05 kHz at 192", preset: "0", sampling: "4", bitrate: "11", shows: "160 kbit/s",
                  notice: "At 22 050 Hz an MP3 file cannot carry 192 kbit/s: the files get 160 kbit/s." },
                { tag: "44.1 kHz at 8", preset: "0", sampling: "7", bitrate: "0", shows: "32 kbit/s",
                  notice: "At 44 100 Hz an MP3 file cannot carry 8 kbit/s: the files get 32 kbit/s." },
                { tag: "44.1 kHz at 320", preset: "0", sampling: "7", bitrate: "14", shows: "320 kbit/s",
                  notice: "Higher bitrates sound better and make larger files; 128 to 192 kbit/s suits most music." },
                { tag: "12 kHz at 64", preset: "0", sampling: "2", bitrate: "6", shows: "64 kbit/s",
                  notice: "Higher bitrates sound better and make larger files; 128 to 192 kbit/s suits most music." },
                { tag: "a preset over 8 kHz at 320", preset: "4", sampling: "0", bitrate: "14", shows: "320 kbit/s",
                  notice: "The preset chooses frequency, channels and bitrate itself. Choose \u201cManual settings\u201d to set them here." },
            ]
        }
        function test_bitrate_written_at_the_manual_rate(data) {
            openPage("mp3")
            movie.setVariable("_root.mp3Preset", data.preset)
            movie.setVariable("_root.mp3Sampling", data.sampling)
            movie.setVariable("_root.mp3CurrentBitrate", data.bitrate)
            compare(text("bitrateText"), data.shows)
            compare(text("mp3Notice"), data.notice)
        }

        function test_bitrate_counter_follows_the_slider() {
            openPage("mp3")
            named("bitrateSlider").forceActiveFocus()
            keyClick(Qt.Key_Right)
            compare(text("bitrateText"), "160 kbit/s")
            host.answers["bitrateslider"] = () => movie.setVariable("_root.global_mc.mp3Options.manualsettings.bitratecounter", "999")
            keyClick(Qt.Key_Right)
            compare(text("bitrateText"), "999 kbit/s")
        }
    }
}
