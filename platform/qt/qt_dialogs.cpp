#include "qt_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QStringList>

#include <algorithm>

namespace ulvex {

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

// "Desc (*.a;*.b;)|*.a;*.b;|" -> "Desc (*.a *.b)" as Qt wants it.
QString qtFilter(const std::string& windowsFilter) {
    const QStringList parts = q(windowsFilter).split('|');
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        const auto open = description.indexOf('(');
        if (open >= 0) description = description.left(open).trimmed();
        const QStringList patterns = parts[i + 1].split(';', Qt::SkipEmptyParts);
        filters << QStringLiteral("%1 (%2)").arg(description, patterns.join(' '));
    }
    return filters.join(QStringLiteral(";;"));
}

}  // namespace

MessageAnswer QtDialogs::messageBox(const std::string& text, const std::string& caption, MessageButtons buttons,
                                    MessageIcon icon) {
    QMessageBox box(icon == MessageIcon::Stop ? QMessageBox::Critical : QMessageBox::NoIcon, q(caption), q(text),
                    buttons == MessageButtons::YesNo ? (QMessageBox::Yes | QMessageBox::No) : QMessageBox::Ok, owner_);
    // The one Yes/No question replaces a file: a hasty Enter must keep it.
    if (buttons == MessageButtons::YesNo) box.setDefaultButton(QMessageBox::No);
    const int answer = box.exec();
    if (buttons == MessageButtons::Ok) return MessageAnswer::Ok;
    return answer == QMessageBox::Yes ? MessageAnswer::Yes : MessageAnswer::No;
}

std::string QtDialogs::showOpen(const OpenFileRequest& request) {
    const QString startFolder = q(request.initialFolder);
    const QStringList chosen =
        request.multiSelect
            ? QFileDialog::getOpenFileNames(owner_, q(request.title), startFolder, qtFilter(request.filter))
            : QStringList{
                  QFileDialog::getOpenFileName(owner_, q(request.title), startFolder, qtFilter(request.filter))};
    QStringList files;
    for (const QString& file : chosen)
        if (!file.isEmpty()) files << file;
    if (files.isEmpty()) return "";
    if (files.size() == 1) return files.front().toStdString();
    // Several files come back as a folder followed by the names, NUL-separated, and the converter
    // joins the two with a "/". Recent files and search results come from several folders: then
    // the folder is the root, written empty, and each name is the path below it (so also for files
    // in the root itself, which would otherwise start with "//").
    const QString folder = QFileInfo(files.front()).absolutePath();
    const bool oneFolder = folder != QStringLiteral("/") &&
                           std::all_of(files.begin(), files.end(),
                                       [&](const QString& file) { return QFileInfo(file).absolutePath() == folder; });
    std::string text = oneFolder ? folder.toStdString() : std::string();
    for (const QString& file : files) {
        text.push_back('\0');
        text += oneFolder ? QFileInfo(file).fileName().toStdString()
                          : QFileInfo(file).absoluteFilePath().mid(1).toStdString();
    }
    return text;
}

std::string QtDialogs::pickFolder(const std::string& title, const std::string& startFolder) {
    return QFileDialog::getExistingDirectory(owner_, q(title), q(startFolder), QFileDialog::ShowDirsOnly).toStdString();
}

}  // namespace ulvex
