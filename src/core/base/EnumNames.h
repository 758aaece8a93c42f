#pragma once

#include <QMetaEnum>
#include <QString>

#include <optional>
#include <type_traits>

/**
 * Names of enumerations declared with Q_ENUM_NS (or Q_ENUM inside a gadget). Stored settings,
 * logs and the command line use the enumerator's own name ("userCaches"), so the name table is
 * the one moc generates and no enumeration keeps a hand-written copy.
 *
 * Q_ENUM_NS needs a namespace with Q_NAMESPACE of its own, and moc allows one per namespace, so
 * each header declares its enumerations in an inline namespace inside norv: the names stay
 * norv::X and argument-dependent lookup still finds norv's functions.
 */
namespace norv {

template <typename E>
concept NamedEnum = std::is_enum_v<E> && bool(QtPrivate::IsQEnumHelper<E>::Value);

/** The enumerator's name, for example "userCaches"; empty for a value that names none. */
template <NamedEnum E> QString toString(E value)
{
    return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(static_cast<int>(value)));
}

/** The enumerator named exactly `raw` (case-sensitive); none for any other text. */
template <NamedEnum E> std::optional<E> enumFromString(const QString &raw)
{
    const QMetaEnum meta = QMetaEnum::fromType<E>();
    for (int i = 0; i < meta.keyCount(); ++i) {
        if (raw == QLatin1String(meta.key(i)))
            return static_cast<E>(meta.value(i));
    }
    return std::nullopt;
}

} // namespace norv
