# fish completion for norv. Commands and options are checked against the program's own help by
# tests/e2e/install_completions.sh.

set -l norv_commands clean fans island-data lock monitor help
set -l norv_screens overview smartCleaner systemMonitor deviceControl dynamicIsland diagnostics settings

complete -c norv -f
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -a clean -d 'Scan for and delete caches, temporary files and old logs'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -a fans -d 'List fans and their control state'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -a island-data -d 'Print what the island reads on this machine'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -a lock -d 'Lock the keyboard or the touchpad'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -a monitor -d 'Print the system monitor readings'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -a help -d 'Show the help of a command'

complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l help -s h -d 'Show the options'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l help-all -d 'Show the options, Qt ones too'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l version -s v -d 'Show the version'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l hidden -d 'Start with the tray and the island only'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l open -x -a "$norv_screens" -d 'Bring the main window forward on a screen'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l quit -d 'Ask the running Norv to quit'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l screenshot -r -F -d 'Save a picture of the main window'
complete -c norv -n "not __fish_seen_subcommand_from $norv_commands" -l exit-after-first-paint -d 'Quit once the main window has painted'

complete -c norv -n "__fish_seen_subcommand_from help" -a "clean fans island-data lock monitor"

complete -c norv -n "__fish_seen_subcommand_from clean" -l list -d 'Where each category looks'
complete -c norv -n "__fish_seen_subcommand_from clean" -l preview -d 'Scan and list what was found'
complete -c norv -n "__fish_seen_subcommand_from clean" -l json -d 'With --preview: the files as JSON'
complete -c norv -n "__fish_seen_subcommand_from clean" -l delete -d 'Delete the selected categories'
complete -c norv -n "__fish_seen_subcommand_from clean" -l yes -s y -d 'Delete without asking'
complete -c norv -n "__fish_seen_subcommand_from clean" -l exclude -r -F -d 'Leave a path out'
complete -c norv -n "__fish_seen_subcommand_from clean" -l help -d 'Show the help'
complete -c norv -n "__fish_seen_subcommand_from clean" -a "userTempFiles userCaches appTempFiles diagnosticLogs installerLeftovers devCaches customLocations"

complete -c norv -n "__fish_seen_subcommand_from monitor" -l once -d 'One reading'
complete -c norv -n "__fish_seen_subcommand_from monitor" -l samples -x -d 'Number of readings'
complete -c norv -n "__fish_seen_subcommand_from monitor" -l interval -x -d 'Seconds between readings'
complete -c norv -n "__fish_seen_subcommand_from monitor" -l json -d 'As JSON'
complete -c norv -n "__fish_seen_subcommand_from monitor" -l root -x -a "(__fish_complete_directories)" -d 'Read /proc and /sys below this folder'
complete -c norv -n "__fish_seen_subcommand_from monitor" -l help -d 'Show the help'

complete -c norv -n "__fish_seen_subcommand_from fans" -l root -x -a "(__fish_complete_directories)" -d 'Read hwmon below this folder'
complete -c norv -n "__fish_seen_subcommand_from fans" -l manual -x -d 'Take a fan under manual control'
complete -c norv -n "__fish_seen_subcommand_from fans" -l rpm -x -d 'Target speed'
complete -c norv -n "__fish_seen_subcommand_from fans" -l duty -x -d 'Duty in percent'
complete -c norv -n "__fish_seen_subcommand_from fans" -l hold -d 'Keep the fan until Ctrl+C'
complete -c norv -n "__fish_seen_subcommand_from fans" -l auto -x -d 'Give a fan back'
complete -c norv -n "__fish_seen_subcommand_from fans" -l help -d 'Show the help'

complete -c norv -n "__fish_seen_subcommand_from lock" -a "keyboard touchpad"
complete -c norv -n "__fish_seen_subcommand_from lock" -l for -x -d 'Unlock after this many seconds'
complete -c norv -n "__fish_seen_subcommand_from lock" -l help -d 'Show the help'

complete -c norv -n "__fish_seen_subcommand_from island-data" -l wait -x -d 'Seconds to wait for the sources'
complete -c norv -n "__fish_seen_subcommand_from island-data" -l help -d 'Show the help'
