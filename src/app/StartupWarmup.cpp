#include "app/StartupWarmup.h"

#include "core/common/StringTables.h"

#include <fontconfig/fontconfig.h>

#include <system_error>

namespace norv {

StartupWarmup::StartupWarmup()
{
    try {
        m_done = std::async(std::launch::async, [] {
            FcInit();
            // Both languages: which one is on screen is known only once the store is open, and
            // the second table is the one a language switch would otherwise parse on the main
            // thread.
            const StringTables &tables = StringTables::builtIn();
            for (const QString &language : tables.languages())
                tables.table(language);
        });
    } catch (const std::system_error &) {
        // No thread to be had: the first frame does this work itself, a little later.
    }
}

StartupWarmup::~StartupWarmup()
{
    if (m_done.valid())
        m_done.wait();
}

} // namespace norv
