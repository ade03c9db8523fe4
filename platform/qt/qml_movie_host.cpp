/*
 * Binds the host by reflection to a QML root object. attach looks up the fsCommand signal and the
 * setVariable and getVariable functions in the meta-object, stores them and connects the signal to
 * onFsCommand, which forwards to the command handler. SetVariable and GetVariable invoke the
 * stored methods directly, passing each argument as QString or QVariant to match the function's
 * declared parameter type. While unbound, because attach failed or the root was destroyed
 * (QPointer), they do nothing or return "".
 */
#include "qml_movie_host.h"

#include <QVariant>

#include <array>

namespace ulvex {

namespace {

// A QML function's parameters and result are QVariant when untyped, QString when typed string.
bool passable(int typeId) {
    return typeId == QMetaType::QVariant || typeId == QMetaType::QString;
}

// Returns the first method or slot with this name and count whose parameters are all passable;
// returns an invalid QMetaMethod when none matches. Signals are skipped.
QMetaMethod findFunction(const QMetaObject* meta, const char* name, int parameterCount) {
    for (int i = 0; i < meta->methodCount(); ++i) {
        const QMetaMethod method = meta->method(i);
        if (method.methodType() != QMetaMethod::Method && method.methodType() != QMetaMethod::Slot) continue;
        if (method.name() != name || method.parameterCount() != parameterCount) continue;
        bool usable = true;
        for (int p = 0; p < parameterCount; ++p) usable = usable && passable(method.parameterType(p));
        if (usable) return method;
    }
    return {};
}

// Calls a movie function with text arguments; its result as text ("" for none or undefined).
QString call(const QMetaMethod& method, QObject* root, const QStringList& arguments) {
    // Two slots, since callers pass at most two arguments; unused QGenericArguments stay empty.
    // Q_ARG keeps only a pointer, so the values must live in these arrays until invoke returns.
    std::array<QString, 2> texts;
    std::array<QVariant, 2> variants;
    std::array<QGenericArgument, 2> passed;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        texts[i] = arguments[i];
        variants[i] = arguments[i];
        if (method.parameterType(int(i)) == QMetaType::QString)
            passed[i] = Q_ARG(QString, texts[i]);
        else
            passed[i] = Q_ARG(QVariant, variants[i]);
    }
    QString textResult;
    QVariant variantResult;
    // The result is read through the declared return type; for any other type invoke gets no
    // return argument and the result stays "".
    if (method.returnType() == QMetaType::QString)
        method.invoke(root, Qt::DirectConnection, Q_RETURN_ARG(QString, textResult), passed[0], passed[1]);
    else if (method.returnType() == QMetaType::QVariant) {
        method.invoke(root, Qt::DirectConnection, Q_RETURN_ARG(QVariant, variantResult), passed[0], passed[1]);
        textResult = variantResult.toString();
    } else
        method.invoke(root, Qt::DirectConnection, passed[0], passed[1]);
    return textResult;
}

}  // namespace

QString QmlMovieHost::attach(QObject* root) {
    // The old root is disconnected first, so re-attaching does not deliver each command twice.
    if (root_) disconnect(root_, nullptr, this, nullptr);
    // The host stays unbound whenever attach fails.
    root_ = nullptr;
    if (!root) return QStringLiteral("the movie has no root object");
    const QMetaObject* meta = root->metaObject();
    QStringList missing;
    // This matches only a signal with exactly two QString parameters.
    const int signal = meta->indexOfSignal("fsCommand(QString,QString)");
    if (signal < 0) missing << QStringLiteral("signal fsCommand(string command, string args)");
    const QMetaMethod setter = findFunction(meta, "setVariable", 2);
    if (!setter.isValid()) missing << QStringLiteral("function setVariable(path, value)");
    const QMetaMethod getter = findFunction(meta, "getVariable", 1);
    if (!getter.isValid()) missing << QStringLiteral("function getVariable(path)");
    // All missing parts go into one message, e.g. "the movie's root object lacks function
    // setVariable(path, value), function getVariable(path)".
    if (!missing.isEmpty())
        return QStringLiteral("the movie's root object lacks ") + missing.join(QStringLiteral(", "));

    root_ = root;
    setVariable_ = setter;
    getVariable_ = getter;
    const QMetaMethod slot = staticMetaObject.method(staticMetaObject.indexOfSlot("onFsCommand(QString,QString)"));
    // The connection is made by QMetaMethod because the signal is known only at runtime.
    connect(root, meta->method(signal), this, slot);
    return {};
}

void QmlMovieHost::SetVariable(const std::string& path, const std::string& value) {
    if (!root_) return;
    call(setVariable_, root_, {QString::fromStdString(path), QString::fromStdString(value)});
}

std::string QmlMovieHost::GetVariable(const std::string& path) {
    if (!root_) return "";
    return call(getVariable_, root_, {QString::fromStdString(path)}).toStdString();
}

void QmlMovieHost::setCommandHandler(CommandHandler handler) {
    handler_ = std::move(handler);
}

// Both strings reach the handler converted to UTF-8.
void QmlMovieHost::onFsCommand(const QString& command, const QString& args) {
    if (handler_) handler_(command.toStdString(), args.toStdString());
}

}  // namespace ulvex
