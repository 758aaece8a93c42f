# bash completion for norv. Commands and options are checked against the program's own help by
# tests/e2e/install_completions.sh.

_norv_screens="overview smartCleaner systemMonitor deviceControl dynamicIsland diagnostics settings"
_norv_commands="clean fans island-data lock monitor help"
_norv_clean_categories="userTempFiles userCaches appTempFiles diagnosticLogs installerLeftovers devCaches customLocations"

_norv()
{
    local cur prev command
    cur=${COMP_WORDS[COMP_CWORD]}
    prev=${COMP_WORDS[COMP_CWORD-1]}
    command=${COMP_WORDS[1]}

    if [ "$COMP_CWORD" -eq 1 ]; then
        case $cur in
            -*) COMPREPLY=($(compgen -W "--help --help-all --version --hidden --open --quit --screenshot --exit-after-first-paint" -- "$cur")) ;;
            *) COMPREPLY=($(compgen -W "$_norv_commands" -- "$cur")) ;;
        esac
        return
    fi

    case $command in
        --open) [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -W "$_norv_screens" -- "$cur")) ;;
        --screenshot) [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -f -- "$cur")) ;;
        help) [ "$COMP_CWORD" -eq 2 ] && COMPREPLY=($(compgen -W "clean fans island-data lock monitor" -- "$cur")) ;;
        clean)
            case $prev in
                --exclude) COMPREPLY=($(compgen -f -- "$cur")); return ;;
            esac
            COMPREPLY=($(compgen -W "--list --preview --json --delete --yes -y --exclude --help $_norv_clean_categories" -- "$cur")) ;;
        monitor)
            case $prev in
                --root) COMPREPLY=($(compgen -d -- "$cur")); return ;;
                --samples|--interval) return ;;
            esac
            COMPREPLY=($(compgen -W "--once --samples --interval --json --root --help" -- "$cur")) ;;
        fans)
            case $prev in
                --root) COMPREPLY=($(compgen -d -- "$cur")); return ;;
                --manual|--auto|--rpm|--duty) return ;;
            esac
            COMPREPLY=($(compgen -W "--root --manual --rpm --duty --hold --auto --help" -- "$cur")) ;;
        lock)
            case $prev in
                --for) return ;;
            esac
            COMPREPLY=($(compgen -W "keyboard touchpad --for --help" -- "$cur")) ;;
        island-data)
            case $prev in
                --wait) return ;;
            esac
            COMPREPLY=($(compgen -W "--wait --help" -- "$cur")) ;;
        *)
            COMPREPLY=($(compgen -W "--help --help-all --version --hidden --open --quit --screenshot --exit-after-first-paint" -- "$cur")) ;;
    esac
}
complete -F _norv norv
