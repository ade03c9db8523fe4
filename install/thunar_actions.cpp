#include "thunar_actions.h"

#include <QString>
#include <QXmlStreamReader>

#include <utility>
#include <vector>

namespace ulvex {

namespace {

struct ActionLayout {
    std::vector<std::pair<qsizetype, qsizetype>> ourActions;  // [begin, end) of each of ours
    qsizetype actionsEnd = -1;                                // where </actions> begins
};

// Thunar writes its declaration as <?xml encoding=... version=...?>, which a strict parser refuses;
// it is blanked out (keeping every offset) before parsing.
QString withoutDeclaration(const QString& text) {
    if (!text.startsWith(QStringLiteral("<?xml"))) return text;
    const qsizetype close = text.indexOf(QStringLiteral("?>"));
    if (close < 0) return text;
    QString blanked = text;
    for (qsizetype i = 0; i < close + 2; ++i) blanked[i] = QLatin1Char(' ');
    return blanked;
}

std::optional<ActionLayout> layoutOf(const QString& text, const QString& actionId) {
    ActionLayout layout;
    const QString parsed = withoutDeclaration(text);
    QXmlStreamReader reader(parsed);
    // The reader's offsets may run ahead of a token: each tag is found back from where it stands.
    const auto tagStart = [&](const QString& opening) {
        return parsed.lastIndexOf(opening, reader.characterOffset() - 1);
    };
    qsizetype actionStart = -1;
    bool actionIsOurs = false;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            if (reader.name() == QLatin1String("action") && actionStart < 0) {
                actionStart = tagStart(QStringLiteral("<action"));
                actionIsOurs = false;
            } else if (reader.name() == QLatin1String("unique-id") && actionStart >= 0) {
                actionIsOurs = reader.readElementText().trimmed() == actionId;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            if (reader.name() == QLatin1String("action") && actionStart >= 0) {
                const qsizetype close = parsed.indexOf(QLatin1Char('>'), tagStart(QStringLiteral("</action")));
                if (actionIsOurs) layout.ourActions.emplace_back(actionStart, close + 1);
                actionStart = -1;
            } else if (reader.name() == QLatin1String("actions")) {
                layout.actionsEnd = tagStart(QStringLiteral("</actions"));
            }
        }
    }
    if (reader.hasError() || layout.actionsEnd < 0) return std::nullopt;
    return layout;
}

}  // namespace

std::optional<std::string> ucaWithoutOurAction(const std::string& ucaXml, const std::string& actionId) {
    QString text = QString::fromStdString(ucaXml);
    const auto layout = layoutOf(text, QString::fromStdString(actionId));
    if (!layout) return std::nullopt;
    // From the last to the first, so earlier offsets stay valid; each takes its line break along.
    for (auto it = layout->ourActions.rbegin(); it != layout->ourActions.rend(); ++it) {
        qsizetype end = it->second;
        if (end < text.size() && text[end] == QLatin1Char('\n')) ++end;
        text.remove(it->first, end - it->first);
    }
    return text.toStdString();
}

std::optional<std::string> ucaWithOurAction(const std::string& ucaXml, const std::string& actionId,
                                            const std::string& actionXml) {
    const auto cleaned = ucaWithoutOurAction(ucaXml, actionId);
    if (!cleaned) return std::nullopt;
    QString text = QString::fromStdString(*cleaned);
    const auto layout = layoutOf(text, QString::fromStdString(actionId));
    if (!layout) return std::nullopt;
    QString insertion = QString::fromStdString(actionXml);
    if (layout->actionsEnd > 0 && text[layout->actionsEnd - 1] != QLatin1Char('\n')) insertion.prepend('\n');
    text.insert(layout->actionsEnd, insertion);
    return text.toStdString();
}

}  // namespace ulvex
