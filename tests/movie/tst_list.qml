import QtQuick
import QtTest

// The movie's list stays the program's list, entry for entry, through add, remove and remove all,
// and the selection it reports always names one of its rows.
Item {
    width: 411
    height: 506

    MovieTestCase {
        id: t
        name: "list"

        function row(index) {
            const list = named("fileList")
            list.positionViewAtIndex(index, ListView.Contain)
            const item = list.itemAtIndex(index)
            verify(item !== null, "no row " + index)
            return item
        }

        function checkAligned(context) {
            compare(shownPaths(), host.list, context)
            const count = host.list.length
            if (count === 0) {
                compare(movie.selectedIndex, -1, context)
                return
            }
            verify(movie.selectedIndex >= 0 && movie.selectedIndex < count, context)
            compare(movie.getVariable("_root.currItem"), String(movie.selectedIndex), context)
        }

        // A fixed pseudo-random walk through adding (duplicates included), selecting, removing by
        // button and by key, removing all, and returning from a finished batch.
        function test_random_walk_stays_aligned() {
            let seed = 12345
            const next = n => { seed = (seed * 1103515245 + 12345) % 2147483648; return Math.floor(seed / 65536) % n }
            const names = ["/music/a.mp3", "/music/b.wav", "/music/c d.mp2", "/tmp/ünï cødé.mp3", "/x/#1 'quote'.WAV",
                           "/music/A.mp3", "/deep/er/path/e.mpg"]
            for (let step = 0; step < 80; ++step) {
                const action = next(6)
                let what = ""
                if (action <= 1) {
                    host.dialogFiles = [names[next(names.length)], names[next(names.length)]]
                    what = "add " + host.dialogFiles
                    if (action === 0) mouseClick(named("addButton"))
                    else keyClick(Qt.Key_O, Qt.ControlModifier)
                } else if (action <= 3 && host.list.length > 0) {
                    const k = next(host.list.length)
                    what = "remove row " + k
                    mouseClick(row(k))
                    if (action === 2) mouseClick(named("removeButton"))
                    else keyClick(Qt.Key_Delete)
                } else if (action === 4 && next(3) === 0) {
                    what = "remove all"
                    mouseClick(named("removeAllButton"))
                } else if (action === 5) {
                    what = "finished batch"
                    mouseClick(named("startButton"))
                    movie.setVariable("_root.conversionComplete", "true")
                    mouseClick(named("okButton"))
                }
                checkAligned("step " + step + ": " + what)
            }
        }

        function test_removal_keeps_a_selection_data() {
            return [
                { tag: "first row", select: 0, after: ["/2.mp3", "/3.mp3"], selected: 0 },
                { tag: "middle row", select: 1, after: ["/1.mp3", "/3.mp3"], selected: 1 },
                { tag: "last row", select: 2, after: ["/1.mp3", "/2.mp3"], selected: 1 }
            ]
        }

        function test_removal_keeps_a_selection(data) {
            showFiles(["/1.mp3", "/2.mp3", "/3.mp3"])
            mouseClick(row(data.select))
            mouseClick(named("removeButton"))
            compare(shownPaths(), data.after)
            compare(movie.selectedIndex, data.selected)
            compare(movie.getVariable("_root.currItem"), String(data.selected))
        }

        function test_removing_the_only_file_empties_the_list() {
            showFiles(["/only.mp3"])
            keyClick(Qt.Key_Delete)
            compare(host.list, [])
            checkAligned("after removing the only file")
            verify(named("emptyHint").visible)
            verify(!named("removeButton").enabled)
            verify(!named("removeAllButton").enabled)
        }

        // Files dropped on the window while another page is shown are shown where they went in;
        // a list that shrank leaves the page alone.
        function test_files_that_come_in_are_shown_data() {
            return [
                { tag: "dropped", before: ["/a.mp3"], after: ["/a.mp3", "/b.wav"], page: "files" },
                { tag: "shorter", before: ["/a.mp3", "/b.wav"], after: ["/a.mp3"], page: "output" }
            ]
        }

        function test_files_that_come_in_are_shown(data) {
            showFiles(data.before)
            openPage("output")
            showFiles(data.after)
            compare(movie.page, data.page)
        }

        // A dropped file can be listed twice; each copy is its own row.
        function test_the_same_path_twice() {
            showFiles(["/a.mp3", "/b.wav", "/a.mp3"])
            mouseClick(row(2))
            mouseClick(named("removeButton"))
            compare(host.list, ["/a.mp3", "/b.wav"])
            checkAligned("after removing the second copy")
        }

        function test_keys_move_the_selection() {
            showFiles(["/1.mp3", "/2.mp3", "/3.mp3", "/4.mp3"])
            named("fileList").forceActiveFocus()
            const moves = [[Qt.Key_Down, 1], [Qt.Key_Down, 2], [Qt.Key_Up, 1], [Qt.Key_End, 3], [Qt.Key_Down, 3],
                           [Qt.Key_Home, 0], [Qt.Key_Up, 0]]
            for (const [key, expected] of moves) {
                keyClick(key)
                compare(movie.getVariable("_root.currItem"), String(expected))
            }
        }

        function test_right_click_menu() {
            showFiles(["/1.mp3", "/2.mp3", "/3.mp3"])
            mouseClick(row(2), 40, 10, Qt.RightButton)
            compare(movie.getVariable("_root.currItem"), "2")
            const remove = findMenuItem("Remove")
            verify(remove !== null)
            mouseClick(remove)
            compare(host.names(), ["removefile"])
            compare(host.list, ["/1.mp3", "/2.mp3"])
        }

        // Menu entries live in the window's overlay, outside the movie's own tree.
        function findMenuItem(text) {
            let top = movie
            while (top.parent) top = top.parent
            const stack = [top]
            while (stack.length > 0) {
                const item = stack.pop()
                if (item.text === text && item.visible && item.hasOwnProperty("highlighted")) return item
                for (let i = 0; i < item.children.length; ++i) stack.push(item.children[i])
            }
            return null
        }

        function test_empty_list_explains_how_to_add() {
            const hint = named("emptyHint")
            verify(hint.visible)
            const texts = []
            for (let i = 0; i < hint.children.length; ++i) if (hint.children[i].text) texts.push(hint.children[i].text)
            const all = texts.join(" ")
            verify(all.includes("Add files"), all)
            verify(all.includes("Ctrl+O"), all)
            verify(all.includes("drop"), all)
            verify(all.includes("Convert to ...."), all)
        }
    }
}
