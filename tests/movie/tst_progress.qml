import QtQuick
import QtTest

// What the movie makes of the batch for the user: the time so far and left, what the finished page
// claims, and long lists and names.
Item {
    width: 411
    height: 506

    MovieTestCase {
        id: t
        name: "progress"

        readonly property string overall: "_root.global_mc.conversion_mc.overallProgress.reveal_mc._yscale"
        property real clockNow: 0

        function text(name) { return named(name).text }
        function shown(name) { return named(name).visible }

        // The movie's clock, moved by the test.
        function useTestClock() {
            clockNow = 1000000
            movie.clock = () => clockNow
        }
        function startWith(paths) {
            showFiles(paths)
            mouseClick(named("startButton"))
        }
        // The program's overall bar after `seconds` more.
        function progressAfter(seconds, overallRemaining) {
            clockNow += seconds * 1000
            movie.setVariable(overall, String(overallRemaining))
        }

        function test_times_data() {
            return [
                { tag: "at the start", steps: [[0, 100]], elapsed: "Elapsed 0:00", left: null },
                { tag: "too early to tell", steps: [[2, 90]], elapsed: "Elapsed 0:02", left: null },
                { tag: "too little done to tell", steps: [[20, 99]], elapsed: "Elapsed 0:20", left: null },
                { tag: "a quarter in 30 seconds", steps: [[10, 90], [20, 75]], elapsed: "Elapsed 0:30",
                  left: "About 1:30 left" },
                { tag: "hours", steps: [[1800, 75]], elapsed: "Elapsed 30:00", left: "About 1:30:00 left" },
                { tag: "a third of the list", steps: [[40, 66.6666666666667]], elapsed: "Elapsed 0:40",
                  left: "About 1:20 left" }
            ]
        }

        function test_times(data) {
            useTestClock()
            startWith(["/in/a.mp3", "/in/b.mp3", "/in/c.wav"])
            for (const [seconds, remaining] of data.steps) progressAfter(seconds, remaining)
            compare(text("elapsedText"), data.elapsed)
            compare(shown("leftText"), data.left !== null)
            if (data.left !== null) compare(text("leftText"), data.left)
            verify(text("fileNumberText").endsWith(" of 3"), "the file counter stays")
        }

        // The clock runs on between the program's writes (a long item, a question on screen).
        function test_elapsed_runs_between_writes() {
            useTestClock()
            startWith(["/in/a.mp3"])
            clockNow += 65000
            tryCompare(named("elapsedText"), "text", "Elapsed 1:05", 5000)
        }

        // A new batch times itself from its own start.
        function test_times_restart_with_the_next_batch() {
            useTestClock()
            startWith(["/in/a.mp3"])
            progressAfter(50, 50)
            movie.setVariable("_root.conversionComplete", "true")
            keyClick(Qt.Key_Return)
            mouseClick(named("startButton"))
            compare(text("elapsedText"), "Elapsed 0:00")
            compare(shown("leftText"), false)
        }

        function test_finished_page_data() {
            const where = "The new files are next to their sources."
            return [
                { tag: "all written", summary: "written=3;kept=0;failed=0;folder=/in",
                  lines: "3 files written", tick: true, failure: false, where: where, open: true },
                { tag: "one failure and one No", summary: "written=1;kept=1;failed=1;folder=/in",
                  lines: "1 file written\n1 file left as it was (you answered No)\n"
                         + "1 file failed: see the messages shown during the conversion",
                  tick: false, failure: true, where: where, open: true },
                { tag: "nothing written, all No", summary: "written=0;kept=2;failed=0;folder=/in",
                  lines: "0 files written\n2 files left as they were (you answered No)",
                  tick: false, failure: false, where: null, open: true },
                { tag: "all failed", summary: "written=0;kept=0;failed=3;folder=/in",
                  lines: "0 files written\n3 files failed: see the messages shown during the conversion",
                  tick: false, failure: true, where: null, open: true },
                { tag: "no summary from the program", summary: null,
                  lines: "The 3 files in the list have been worked through. "
                         + "Anything that could not be converted was reported as it happened.",
                  tick: false, failure: false, where: null, open: false },
                { tag: "summary that is not one", summary: "written=x;folder=/in",
                  lines: "The 3 files in the list have been worked through. "
                         + "Anything that could not be converted was reported as it happened.",
                  tick: false, failure: false, where: null, open: false }
            ]
        }

        function test_finished_page(data) {
            startWith(["/in/a.mp3", "/in/b.mp3", "/in/c.wav"])
            if (data.summary !== null) movie.setVariable("_root.conversionSummary", data.summary)
            movie.setVariable("_root.conversionComplete", "true")
            verify(shown("finishedView"))
            compare(text("finishedText"), data.lines)
            compare(shown("tickMark"), data.tick)
            compare(shown("failureMark"), data.failure)
            compare(shown("whereText"), data.where !== null)
            if (data.where !== null) compare(text("whereText"), data.where)
            compare(shown("openFolderButton"), data.open)
        }

        // A summary from an earlier batch says nothing about the next one.
        function test_summary_is_forgotten_at_the_next_start() {
            startWith(["/in/a.mp3"])
            movie.setVariable("_root.conversionSummary", "written=1;kept=0;failed=0;folder=/in")
            movie.setVariable("_root.conversionComplete", "true")
            keyClick(Qt.Key_Return)
            mouseClick(named("startButton"))
            movie.setVariable("_root.conversionComplete", "true")
            verify(!shown("tickMark"))
            verify(!shown("openFolderButton"))
        }

        function test_open_folder_opens_the_summarys_folder_in_the_file_manager_data() {
            return [
                { tag: "output folder", sameFolder: "False", folder: "/srv/out", url: "file:///srv/out" },
                { tag: "folder with blanks, a hash and a semicolon", sameFolder: "False",
                  folder: "/home/u/My Music #1; a=b", url: "file:///home/u/My%20Music%20%231%3B%20a%3Db" },
                { tag: "the sources' folder", sameFolder: "True", folder: "/in", url: "file:///in" }
            ]
        }

        function test_open_folder_opens_the_summarys_folder_in_the_file_manager(data) {
            const opened = []
            movie.openExternally = url => opened.push(url)
            movie.setVariable("_root.mainToSameFolder", data.sameFolder)
            movie.setVariable("_root.mainOutPath", "/srv/out")
            startWith(["/in/a.mp3"])
            movie.setVariable("_root.conversionSummary", "written=1;kept=0;failed=0;folder=" + data.folder)
            movie.setVariable("_root.conversionComplete", "true")
            if (data.sameFolder === "False") compare(text("whereText"), "The new files are in " + data.folder)
            waitForRendering(movie)   // the row places the button once it has been laid out
            mouseClick(named("openFolderButton"))
            compare(opened, [data.url])
            verify(shown("finishedView"), "the page stays until OK")
            compare(host.names(), ["startconversion"])
        }

        function test_start_waits_for_files() {
            const start = named("startButton")
            verify(!start.enabled)
            mouseClick(start)
            movie.startConversion()
            compare(host.names(), [])
            verify(shown("fileList"))
            showFiles(["/in/a.mp3"])
            verify(start.enabled)
            mouseClick(named("removeAllButton"))
            verify(!start.enabled)
        }

        function test_cut_names_show_the_whole_path_on_hover_data() {
            const longPath = "/home/someone/Music/Recordings of the long winter evenings/"
                       + "Session 14 - the very long take that nobody wanted to end.mp3"
            return [
                { tag: "long name", path: longPath, tip: true },
                { tag: "short name", path: "/in/a.mp3", tip: false }
            ]
        }

        function test_cut_names_show_the_whole_path_on_hover(data) {
            showFiles([data.path])
            const row = named("rowMouse0")
            compare(row.cutShort, data.tip)
            mouseMove(row, 40, 10)
            if (data.tip) {
                tryCompare(row, "tipShown", true, 5000)
                compare(row.tipText, data.path)
            } else {
                verify(row.containsMouse)
                compare(row.tipShown, false)   // never asked for: the whole name is on show
            }
        }

        function test_scrollbar_when_the_list_overflows() {
            const bar = named("fileScrollBar")
            showFiles(["/in/a.mp3", "/in/b.mp3"])
            verify(!bar.visible)
            const many = []
            for (let i = 0; i < 30; ++i) many.push("/in/" + i + ".mp3")
            showFiles(many)
            tryVerify(() => bar.visible && bar.size < 1, 5000)
            tryVerify(() => bar.contentItem.opacity > 0, 5000, "the bar shows before any scrolling")
            mouseClick(named("removeAllButton"))
            tryVerify(() => !bar.visible, 5000)
        }
    }
}
