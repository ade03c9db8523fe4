import QtQuick
import QtTest

// Every control is reached with Tab, shows that it has the keyboard, and works with Enter or Space.
Item {
    width: 411
    height: 506

    MovieTestCase {
        id: t
        name: "keyboard"

        readonly property var titleControls: ["helpButton", "aboutButton", "minimiseButton", "closeButton"]
        readonly property var tabControls: ["filesTab", "outputTab", "wavTab", "mp3Tab"]

        // The control that has the keyboard: a list's row counts as the list.
        function focused() {
            let item = movie.Window.activeFocusItem
            while (item && item.objectName === "" && item !== movie) item = item.parent
            return item
        }

        // The names of the controls Tab visits, in order, once round.
        function tabRound() {
            movie.forceActiveFocus()
            const visited = []
            for (let i = 0; i < 40; ++i) {
                keyClick(Qt.Key_Tab)
                const item = focused()
                verify(item !== null)
                if (visited.length > 0 && item.objectName === visited[0]) return visited
                verify(item.objectName !== "", "an unnamed control took the focus after " + visited)
                if (item.visualFocus !== undefined) verify(item.visualFocus, item.objectName + " hides its focus")
                visited.push(item.objectName)
            }
            fail("Tab never came round: " + visited)
        }

        function test_tab_reaches_every_control_data() {
            return [
                { tag: "files", page: "files", controls: ["fileList", "addButton", "removeButton", "removeAllButton"] },
                { tag: "output", page: "output", controls: ["sameFolderChoice", "outFolderChoice", "browseButton"] },
                { tag: "wav", page: "wav",
                  controls: ["cdFormatChoice", "originalFormatChoice", "normalizeCheck", "normalizeSlider"] },
                { tag: "mp3", page: "mp3",
                  controls: ["presetChooser", "samplingChooser", "channelChooser", "bitrateSlider", "qualityChooser"] }
            ]
        }

        function test_tab_reaches_every_control(data) {
            showFiles(["/a.mp3", "/b.wav"])
            movie.setVariable("_root.wavNormalize", "True")
            movie.page = data.page
            compare(tabRound(), titleControls.concat(tabControls, data.controls, ["startButton"]))
        }

        function test_tab_while_converting_and_finished() {
            showFiles(["/a.mp3"])
            mouseClick(named("startButton"))
            compare(focused().objectName, "cancelButton")
            compare(tabRound(), titleControls.concat(["cancelButton"]))
            movie.setVariable("_root.conversionComplete", "true")
            compare(focused().objectName, "okButton")
            compare(tabRound(), titleControls.concat(["okButton"]))
        }

        function test_enter_and_space_data() {
            const rows = []
            const controls = [
                { name: "helpButton", page: "files", expect: [["help", ""]] },
                { name: "aboutButton", page: "files", expect: [["about", ""]] },
                { name: "minimiseButton", page: "files", expect: [["mini", ""]] },
                { name: "closeButton", page: "files", expect: [["quit", ""]] },
                { name: "addButton", page: "files", expect: [["addfile", ""]] },
                { name: "removeButton", page: "files", expect: [["removefile", ""]] },
                { name: "removeAllButton", page: "files", expect: [["removeall", ""]] },
                { name: "startButton", page: "files", expect: [["startconversion", ""]] },
                { name: "outFolderChoice", page: "output", expect: [["mainoptionupdated", ""]] },
                { name: "browseButton", page: "output", expect: [["mainoptionupdated", ""], ["browse", ""]] },
                { name: "originalFormatChoice", page: "wav", expect: [["wavoptionupdated", ""]] },
                { name: "normalizeCheck", page: "wav", expect: [["wavoptionupdated", ""]] }
            ]
            for (const control of controls) {
                rows.push(Object.assign({ tag: control.name + " Enter", key: Qt.Key_Return }, control))
                rows.push(Object.assign({ tag: control.name + " Space", key: Qt.Key_Space }, control))
            }
            return rows
        }

        function test_enter_and_space(data) {
            showFiles(["/a.mp3", "/b.wav"])
            movie.page = data.page
            named(data.name).forceActiveFocus()
            keyClick(data.key)
            compare(host.commands.map(c => [c.command, c.args]), data.expect)
        }

        function test_tabs_open_pages_data() {
            return [
                { tag: "Enter", key: Qt.Key_Return },
                { tag: "Space", key: Qt.Key_Space }
            ]
        }

        function test_tabs_open_pages(data) {
            for (const key of ["output", "wav", "mp3", "files"]) {
                named(key + "Tab").forceActiveFocus()
                keyClick(data.key)
                compare(movie.page, key)
            }
        }

        // A drop-down list opens with Enter or Space; Down and Enter then choose.
        function test_choosers_data() {
            return [
                { tag: "Enter", key: Qt.Key_Return },
                { tag: "Space", key: Qt.Key_Space }
            ]
        }

        function test_choosers(data) {
            movie.page = "mp3"
            const chooser = named("samplingChooser")
            chooser.forceActiveFocus()
            keyClick(data.key)
            tryCompare(chooser.popup, "opened", true)
            keyClick(Qt.Key_Down)
            keyClick(Qt.Key_Return)
            tryCompare(chooser.popup, "visible", false)
            compare(host.names(), ["mp3optionupdated"])
            compare(host.last("mp3optionupdated").read["_root.mp3Sampling"], "8")
        }

        function test_finished_ok_by_key_data() {
            return [
                { tag: "Enter", key: Qt.Key_Return },
                { tag: "Space", key: Qt.Key_Space }
            ]
        }

        function test_finished_ok_by_key(data) {
            showFiles(["/a.mp3"])
            mouseClick(named("startButton"))
            keyClick(data.key)   // Cancel has the keyboard while the batch runs
            compare(host.names(), ["startconversion", "cancel"])
            mouseClick(named("startButton"))
            movie.setVariable("_root.conversionComplete", "true")
            keyClick(data.key)
            compare(host.names(), ["startconversion", "cancel", "startconversion", "userpressok"])
        }

        // A button that loses its use while it has the keyboard (the list it acted on is empty now)
        // must not take the window's keys with it.
        function test_keys_after_the_focused_button_is_disabled_data() {
            return [
                { tag: "Remove all", button: "removeAllButton", files: ["/a.mp3", "/b.wav"], command: "removeall" },
                { tag: "Remove of the last file", button: "removeButton", files: ["/a.mp3"], command: "removefile" }
            ]
        }

        function test_keys_after_the_focused_button_is_disabled(data) {
            showFiles(data.files)
            mouseClick(named(data.button))
            verify(!named(data.button).enabled)
            keyClick(Qt.Key_O, Qt.ControlModifier)
            keyClick(Qt.Key_F1)
            compare(host.names(), [data.command, "addfile", "help"])
            // The keyboard went on past Start, which an empty list disables, to the title bar.
            keyClick(Qt.Key_Tab)
            compare(focused().objectName, titleControls[1])
        }

        function test_about_box_by_key() {
            named("aboutButton").forceActiveFocus()
            keyClick(Qt.Key_Return)
            compare(focused().objectName, "aboutCloseButton")
            keyClick(Qt.Key_Space)
            verify(!named("aboutCloseButton").visible)
        }
    }
}
