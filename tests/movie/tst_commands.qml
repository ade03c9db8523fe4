import QtQuick
import QtTest

// Every command comes from the control that should raise it, with the variables the program reads
// for it already stored.
Item {
    width: 411
    height: 506

    MovieTestCase {
        id: t
        name: "commands"

        readonly property var threeFiles: ["/music/a.mp3", "/music/b.mp3", "/music/c.wav"]

        function pressKeyOn(name, key) {
            const item = named(name)
            item.forceActiveFocus()
            keyClick(key)
        }

        function startConversion() {
            showFiles(threeFiles)
            mouseClick(named("startButton"))
        }

        function test_raises_data() {
            return [
                { tag: "drag on the title bar", act: () => { mousePress(named("dragArea"), 150, 20); mouseRelease(named("dragArea"), 150, 20) },
                  expect: [["drag", ""]] },
                { tag: "help button", act: () => mouseClick(named("helpButton")), expect: [["help", ""]] },
                { tag: "F1", act: () => keyClick(Qt.Key_F1), expect: [["help", ""]] },
                { tag: "about button", act: () => mouseClick(named("aboutButton")), expect: [["about", ""]] },
                { tag: "minimise button", act: () => mouseClick(named("minimiseButton")), expect: [["mini", ""]] },
                { tag: "close button", act: () => mouseClick(named("closeButton")), expect: [["quit", ""]] },

                { tag: "add button", act: () => mouseClick(named("addButton")), expect: [["addfile", ""]] },
                { tag: "Ctrl+O", act: () => keyClick(Qt.Key_O, Qt.ControlModifier), expect: [["addfile", ""]] },
                { tag: "Ctrl+O on another page", act: () => { openPage("mp3"); keyClick(Qt.Key_O, Qt.ControlModifier) },
                  expect: [["addfile", ""]] },
                { tag: "remove button", act: () => { showFiles(threeFiles); movie.select(1); mouseClick(named("removeButton")) },
                  expect: [["removefile", ""]], reads: { "_root.currItem": "1" } },
                { tag: "Delete", act: () => { showFiles(threeFiles); movie.select(2); keyClick(Qt.Key_Delete) },
                  expect: [["removefile", ""]], reads: { "_root.currItem": "2" } },
                { tag: "remove all button", act: () => { showFiles(threeFiles); mouseClick(named("removeAllButton")) },
                  expect: [["removeall", ""]] },

                { tag: "start button", act: () => startConversion(), expect: [["startconversion", ""]] },
                { tag: "cancel button", act: () => { startConversion(); mouseClick(named("cancelButton")) },
                  expect: [["startconversion", ""], ["cancel", ""]] },
                { tag: "Escape while converting", act: () => { startConversion(); keyClick(Qt.Key_Escape) },
                  expect: [["startconversion", ""], ["cancel", ""]] },
                { tag: "OK when finished", act: () => {
                      startConversion()
                      movie.setVariable("_root.conversionComplete", "true")
                      mouseClick(named("okButton"))
                  }, expect: [["startconversion", ""], ["userpressok", ""]] },

                { tag: "output folder choice", act: () => { openPage("output"); mouseClick(named("outFolderChoice")) },
                  expect: [["mainoptionupdated", ""]], reads: { "_root.mainToSameFolder": "false" } },
                { tag: "same folder choice", act: () => {
                      movie.setVariable("_root.mainToSameFolder", "False")
                      openPage("output")
                      mouseClick(named("sameFolderChoice"))
                  }, expect: [["mainoptionupdated", ""]], reads: { "_root.mainToSameFolder": "true" } },
                { tag: "browse while next to the sources", act: () => { openPage("output"); mouseClick(named("browseButton")) },
                  expect: [["mainoptionupdated", ""], ["browse", ""]], reads: { "_root.mainToSameFolder": "false" } },
                { tag: "browse into a folder", act: () => {
                      movie.setVariable("_root.mainToSameFolder", "False")
                      openPage("output")
                      mouseClick(named("browseButton"))
                  }, expect: [["browse", ""]] },

                { tag: "source format choice", act: () => { openPage("wav"); mouseClick(named("originalFormatChoice")) },
                  expect: [["wavoptionupdated", ""]],
                  reads: { "_root.wavAsOriginal": "true", "_root.wavNormalize": "false", "_root.wavNormalizeValue": "100" } },
                { tag: "CD format choice", act: () => {
                      movie.setVariable("_root.wavAsOriginal", "True")
                      openPage("wav")
                      mouseClick(named("cdFormatChoice"))
                  }, expect: [["wavoptionupdated", ""]], reads: { "_root.wavAsOriginal": "false" } },
                { tag: "normalise check box", act: () => { openPage("wav"); mouseClick(named("normalizeCheck")) },
                  expect: [["wavoptionupdated", ""]], reads: { "_root.wavNormalize": "true" } },
                { tag: "normalise level by key", act: () => {
                      movie.setVariable("_root.wavNormalize", "True")
                      openPage("wav")
                      pressKeyOn("normalizeSlider", Qt.Key_Left)
                  }, expect: [["wavoptionupdated", ""]], reads: { "_root.wavNormalizeValue": "99", "_root.wavNormalize": "true" } },

                { tag: "preset chooser", act: () => { openPage("mp3"); pressKeyOn("presetChooser", Qt.Key_Down) },
                  expect: [["presetupdated", "1"], ["mp3optionupdated", ""]],
                  reads: { "_root.mp3Preset": "1", "_root.mp3Sampling": "7", "_root.mp3ChannelMode": "100",
                           "_root.mp3EncoderQuality": "8", "_root.mp3CurrentBitrate": "9" } },
                { tag: "preset chooser back to manual", act: () => {
                      movie.setVariable("_root.mp3Preset", "3")
                      openPage("mp3")
                      pressKeyOn("presetChooser", Qt.Key_Home)
                  }, expect: [["presetupdated", "0"], ["mp3optionupdated", ""]], reads: { "_root.mp3Preset": "0" } },
                { tag: "sampling chooser", act: () => { openPage("mp3"); pressKeyOn("samplingChooser", Qt.Key_Down) },
                  expect: [["mp3optionupdated", ""]], reads: { "_root.mp3Sampling": "8", "_root.mp3ChannelMode": "100" } },
                { tag: "channel chooser", act: () => { openPage("mp3"); pressKeyOn("channelChooser", Qt.Key_Home) },
                  expect: [["mp3optionupdated", ""]], reads: { "_root.mp3ChannelMode": "0" } },
                { tag: "encoder quality chooser", act: () => { openPage("mp3"); pressKeyOn("qualityChooser", Qt.Key_Up) },
                  expect: [["mp3optionupdated", ""]], reads: { "_root.mp3EncoderQuality": "7" } },
                { tag: "bitrate slider by key", act: () => { openPage("mp3"); pressKeyOn("bitrateSlider", Qt.Key_Right) },
                  expect: [["bitrateslider", ""], ["mp3optionupdated", ""]], reads: { "_root.mp3CurrentBitrate": "10" } }
            ]
        }

        // Each expected value is what the program read at the last command that reads that variable.
        function test_raises(data) {
            data.act()
            compare(host.commands.map(c => [c.command, c.args]), data.expect)
            for (const path in data.reads || {}) {
                const readers = host.commands.filter(c => path in c.read)
                verify(readers.length > 0, path)
                compare(readers[readers.length - 1].read[path], data.reads[path], path)
            }
        }

        // While the bitrate slider is dragged, each step asks for the bitrate to show; the setting
        // is reported once, on release.
        function test_bitrate_slider_dragged() {
            movie.setVariable("_root.mp3Sampling", "4")  // 22 050 Hz carries the lowest bitrate
            openPage("mp3")
            const slider = named("bitrateSlider")
            const y = slider.height / 2
            const handleX = slider.leftPadding + slider.visualPosition * (slider.availableWidth - slider.handle.width)
                          + slider.handle.width / 2
            mousePress(slider, handleX, y)
            mouseMove(slider, slider.width * 0.2, y)
            mouseMove(slider, 2, y)
            verify(host.commands.length > 0)
            verify(host.names().every(c => c === "bitrateslider"), host.names())
            compare(host.last("bitrateslider").read["_root.mp3CurrentBitrate"], "0")
            mouseRelease(slider, 2, y)
            compare(host.names()[host.commands.length - 1], "mp3optionupdated")
            compare(host.names().filter(c => c === "mp3optionupdated").length, 1)
            compare(host.last("mp3optionupdated").read["_root.mp3CurrentBitrate"], "0")
            compare(named("bitrateText").text, "8 kbit/s")
        }

        function test_normalise_level_dragged() {
            movie.setVariable("_root.wavNormalize", "True")
            openPage("wav")
            const slider = named("normalizeSlider")
            const y = slider.height / 2
            mousePress(slider, slider.width - slider.rightPadding - 4, y)
            mouseMove(slider, slider.width / 2, y)
            mouseMove(slider, slider.leftPadding + 2, y)
            compare(host.commands.length, 0)
            mouseRelease(slider, slider.leftPadding + 2, y)
            compare(host.names(), ["wavoptionupdated"])
            compare(host.last("wavoptionupdated").read["_root.wavNormalizeValue"], "1")
        }

        // Choosing a preset with the mouse: the drop-down list, then the entry.
        function test_preset_chosen_with_the_mouse() {
            openPage("mp3")
            const chooser = named("presetChooser")
            mouseClick(chooser)
            tryCompare(chooser.popup, "opened", true)
            const list = chooser.popup.contentItem
            tryVerify(() => list.itemAtIndex(4) !== null)
            mouseClick(list.itemAtIndex(4))
            compare(host.commands.map(c => [c.command, c.args]), [["presetupdated", "4"], ["mp3optionupdated", ""]])
            compare(host.last("mp3optionupdated").read["_root.mp3Preset"], "4")
        }

        // No list commands while a batch runs: the list belongs to the batch then.
        function test_nothing_from_the_list_while_converting() {
            startConversion()
            keyClick(Qt.Key_O, Qt.ControlModifier)
            keyClick(Qt.Key_Delete)
            compare(host.names(), ["startconversion"])
        }
    }
}
