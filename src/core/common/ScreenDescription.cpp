/*
 * Derives the fields of a ScreenDescription from what the window system reports about one output:
 * an id hashed from the connector name, a built-in flag from the name's prefix, and a shown name
 * built from model and connector. describeScreen calls the three helpers and copies the primary
 * flag and geometry in as given.
 */
#include "core/common/ScreenDescription.h"

#include <QByteArray>

namespace norv {

quint32 stableDisplayId(const QString &outputName)
{
    if (outputName.isEmpty())
        return 0;
    // 32-bit FNV-1a: start from the offset basis, then for each UTF-8 byte XOR it in and multiply
    // by the FNV prime; quint32 arithmetic wraps modulo 2^32.
    quint32 hash = 2166136261u;
    const QByteArray bytes = outputName.toUtf8();
    for (const char c : bytes) {
        // The cast through quint8 keeps bytes above 0x7F from being sign-extended where char is
        // signed, which would change the id stored in settings.
        hash ^= static_cast<quint8>(c);
        hash *= 16777619u;
    }
    // 0 means "no id" to the resolver, so a real output must never get it.
    return hash == 0 ? 1 : hash;
}

bool isBuiltInOutputName(const QString &outputName)
{
    // Drivers differ in case and separators ("eDP-1", "eDP1", "LVDS-1", "DSI-1").
    for (const QLatin1StringView prefix :
         {QLatin1StringView("eDP"), QLatin1StringView("LVDS"), QLatin1StringView("DSI")}) {
        // Only the start of the name is tested, ignoring case, so "edp-2" counts and a name that
        // merely contains these letters later does not.
        if (outputName.startsWith(prefix, Qt::CaseInsensitive))
            return true;
    }
    return false;
}

QString screenDisplayName(const QString &outputName, const QString &model)
{
    // A model made only of whitespace counts as absent; the output name is used untrimmed.
    // Example: model " X1 " and output "DP-1" give "X1 (DP-1)"; both empty give an empty name.
    const QString trimmedModel = model.trimmed();
    if (trimmedModel.isEmpty())
        return outputName;
    if (outputName.isEmpty())
        return trimmedModel;
    return trimmedModel + QStringLiteral(" (") + outputName + QLatin1Char(')');
}

ScreenDescription describeScreen(const QString &outputName, const QString &model, bool primary,
                                 const QRect &geometry, const QRect &availableGeometry,
                                 qreal devicePixelRatio)
{
    ScreenDescription screen;
    screen.id = stableDisplayId(outputName);
    screen.name = screenDisplayName(outputName, model);
    screen.outputName = outputName;
    screen.builtIn = isBuiltInOutputName(outputName);
    screen.primary = primary;
    screen.geometry = geometry;
    screen.availableGeometry = availableGeometry;
    screen.devicePixelRatio = devicePixelRatio;
    return screen;
}

} // namespace norv
