#pragma once

#include <QString>

/** Where Norv keeps its files. Every path honours NORV_CONFIG_HOME so tests run in a sandbox. */
namespace norv::paths {

/** NORV_CONFIG_HOME, else XDG_CONFIG_HOME, else ~/.config. */
QString configHome();
/** configHome()/norv: the preferences store and named suites live here. */
QString norvConfigDir();
/** configHome()/autostart: XDG autostart entries. */
QString autostartDir();

} // namespace norv::paths
