import QtQuick
import QtTest

// Every text the movie shows is readable: at least 4.5:1 against what is drawn behind it, measured
// on the rendered movie in each of its views (disabled controls are exempt, as WCAG has it).
Item {
    width: 411
    height: 506

    MovieTestCase {
        id: t
        name: "contrast"

        function linear(channel) {
            return channel <= 0.03928 ? channel / 12.92 : Math.pow((channel + 0.055) / 1.055, 2.4)
        }
        function luminance(c) {
            return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b)
        }
        // The text's colour laid over the background, against the background.
        function contrast(text, background) {
            const over = Qt.rgba(text.r * text.a + background.r * (1 - text.a),
                                 text.g * text.a + background.g * (1 - text.a),
                                 text.b * text.a + background.b * (1 - text.a), 1)
            const a = luminance(over) + 0.05
            const b = luminance(background) + 0.05
            return Math.max(a, b) / Math.min(a, b)
        }

        function visibleTexts(item, found) {
            if (!item.visible || item.opacity === 0) return found
            // A Text: a colour, a font and an elide mode (inputs have no elide).
            if (item.text !== undefined && item.elide !== undefined && item.color !== undefined && item.text !== ""
                    && item.enabled && item.contentWidth > 0)
                found.push(item)
            for (let i = 0; i < item.children.length; ++i) visibleTexts(item.children[i], found)
            return found
        }

        // The painted part of a text, in the movie's coordinates.
        function paintedBox(text) {
            const w = Math.min(text.contentWidth, text.width)
            const h = Math.min(text.contentHeight, text.height)
            const x = text.horizontalAlignment === Text.AlignRight ? text.width - w
                    : text.horizontalAlignment === Text.AlignHCenter ? (text.width - w) / 2 : 0
            const y = text.verticalAlignment === Text.AlignBottom ? text.height - h
                    : text.verticalAlignment === Text.AlignVCenter ? (text.height - h) / 2 : 0
            return text.mapToItem(movie, x, y, w, h)
        }

        // The texts too faint on what lies behind them: the background is grabbed with every text
        // hidden, at nine points of each text's painted box, and the worst point counts.
        function faintTexts() {
            const texts = visibleTexts(movie, [])
            verify(texts.length > 3, "texts found: " + texts.length)
            const boxes = texts.map(paintedBox)
            const opacities = texts.map(text => text.opacity)
            texts.forEach(text => text.opacity = 0)
            waitForRendering(movie)
            const ground = grabImage(movie)
            texts.forEach((text, i) => text.opacity = opacities[i])
            const faint = []
            texts.forEach((text, i) => {
                const box = boxes[i]
                let worst = 21
                for (let u = 0; u <= 2; ++u)
                    for (let v = 0; v <= 2; ++v) {
                        const x = Math.round(box.x + 1 + (box.width - 2) * u / 2)
                        const y = Math.round(box.y + 1 + (box.height - 2) * v / 2)
                        if (x < 0 || y < 0 || x >= movie.width || y >= movie.height) continue
                        worst = Math.min(worst, contrast(text.color, ground.pixel(x, y)))
                    }
                if (worst < 4.5) faint.push('"' + text.text + '" ' + text.color + ": " + worst.toFixed(2))
            })
            return faint
        }

        function test_every_view_data() {
            return [
                { tag: "files", show: () => { showFiles(["/music/a.mp3", "/music/b.wav"]); movie.select(1) } },
                { tag: "empty list", show: () => {} },
                { tag: "output", show: () => openPage("output") },
                { tag: "output to one folder", show: () => { openPage("output"); mouseClick(named("outFolderChoice")) } },
                { tag: "wav", show: () => openPage("wav") },
                { tag: "mp3", show: () => openPage("mp3") },
                { tag: "converting", show: () => {
                    showFiles(["/music/a.mp3", "/music/b.wav"])
                    mouseClick(named("startButton"))
                    movie.setVariable("_root.global_mc.conversion_mc.source", "/music/a.mp3")
                    movie.setVariable("_root.global_mc.conversion_mc.dest", "/music/a.wav")
                } },
                { tag: "finished", show: () => {
                    showFiles(["/music/a.mp3", "/music/b.wav"])
                    mouseClick(named("startButton"))
                    movie.setVariable("_root.conversionSummary", "written=1;kept=1;failed=1;folder=/music")
                    movie.setVariable("_root.conversionComplete", "true")
                } },
                { tag: "about", show: () => mouseClick(named("aboutButton")) }
            ]
        }

        function test_every_view(data) {
            data.show()
            waitForRendering(movie)
            compare(faintTexts(), [])
        }
    }
}
