// A movie for tests: it keeps the movie contract, plays the steps of "steps.js" beside it one per
// timer tick, and logs every variable the program writes and every command it raises. A step
// {otherWindow: true} opens another window and gives it the keyboard, as a user switching away;
// {pause: n} lets n ticks pass.
import QtQuick
import "steps.js" as Script

Rectangle {
    id: movie
    width: 411
    height: 506
    color: "#C2BCBC"

    property var variables: ({})
    property int next: 0
    property var other: null

    signal fsCommand(string command, string args)

    function setVariable(path, value) {
        variables[path] = value
        console.log("ulvex-movie set " + path + "=" + value)
    }
    function getVariable(path) {
        return variables[path] === undefined ? "" : String(variables[path])
    }

    Component {
        id: otherWindow
        Window {
            width: 100
            height: 100
            visible: true
            title: "Another program"
            onActiveChanged: console.log("ulvex-movie other window " + (active ? "active" : "inactive"))
            // The movie's own window is never shown: one that waited for it would never open.
            transientParent: null
        }
    }

    Timer {
        interval: 20
        repeat: true
        running: true
        onTriggered: {
            if (movie.next >= Script.steps.length) {
                stop()
                console.log("ulvex-movie done")
                return
            }
            const step = Script.steps[movie.next++]
            if (step.pause > 0) {
                step.pause--
                movie.next--
                return
            }
            // A step may wait until the program has written a variable.
            if (step.waitFor !== undefined && movie.variables[step.waitFor] === undefined) {
                movie.next--
                return
            }
            if (step.otherWindow) {
                movie.other = otherWindow.createObject(null)
                movie.other.requestActivate()
            }
            for (const path in step.set || {})
                movie.variables[path] = step.set[path]
            if (step.command !== undefined) {
                console.log("ulvex-movie command " + step.command)
                movie.fsCommand(step.command, step.args || "")
            }
        }
    }
}
