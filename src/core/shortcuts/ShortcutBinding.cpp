#include "core/shortcuts/ShortcutBinding.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <cmath>

namespace norv {

namespace {

std::optional<quint32> unsigned32(const QJsonValue &value)
{
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!(number >= 0.0) || number > 4294967295.0 || std::floor(number) != number)
        return std::nullopt;
    return static_cast<quint32>(number);
}

} // namespace

ShortcutBinding ShortcutBinding::defaultFor(ShortcutAction action)
{
    return {action, defaultKeyCode(action), defaultModifiers(action), true};
}

QByteArray ShortcutBinding::encodeList(const QList<ShortcutBinding> &bindings)
{
    QJsonArray array;
    for (const ShortcutBinding &binding : bindings) {
        QJsonObject object;
        object.insert(QStringLiteral("action"), toString(binding.action));
        object.insert(QStringLiteral("keyCode"), qint64(binding.keyCode));
        object.insert(QStringLiteral("modifiers"), qint64(binding.modifiers));
        object.insert(QStringLiteral("isEnabled"), binding.isEnabled);
        array.append(object);
    }
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<ShortcutBinding>> ShortcutBinding::decodeList(const QByteArray &data)
{
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<ShortcutBinding> bindings;
    for (const QJsonValue &element : document.array()) {
        if (!element.isObject())
            return std::nullopt;
        const QJsonObject object = element.toObject();
        const QJsonValue actionValue = object.value(QStringLiteral("action"));
        const QJsonValue enabledValue = object.value(QStringLiteral("isEnabled"));
        const std::optional<ShortcutAction> action =
            actionValue.isString() ? enumFromString<ShortcutAction>(actionValue.toString())
                                   : std::nullopt;
        const std::optional<quint32> keyCode = unsigned32(object.value(QStringLiteral("keyCode")));
        const std::optional<quint32> modifiers =
            unsigned32(object.value(QStringLiteral("modifiers")));
        if (!action || !keyCode || !modifiers || !enabledValue.isBool())
            return std::nullopt;
        bindings.append({*action, *keyCode, *modifiers, enabledValue.toBool()});
    }
    return bindings;
}

} // namespace norv
