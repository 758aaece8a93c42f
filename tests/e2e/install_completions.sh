#!/usr/bin/env bash
# The bash, zsh and fish completions know every command the program lists and every option its
# help and its commands' help name; bash completes them for real.
source "$(dirname "$0")/lib.bash"
completions="$(cd "$(dirname "$0")/../../resources/completions" && pwd)"
unset DISPLAY

commands=$("$norv_bin" --help-commands | awk '{ print $2 }')
[ -n "$commands" ] || fail "norv --help-commands lists nothing"
# Long options of the window ("norv --help"), Qt's own (-platform ...) left out.
window_options=$("$norv_bin" --help | grep -oE '^ +(-[a-z], )?--[a-z][a-z-]*' | grep -oE -- '--[a-z-]+' | sort -u)
for option in --hidden --open --quit --version --help; do
  grep -qx -- "$option" <<<"$window_options" || fail "norv --help does not list $option"
done
# Options of a command, from "norv help COMMAND".
command_options() { "$norv_bin" help "$1" 2>&1 | grep -oE -- '--[a-z][a-z-]*' | sort -u; }

bash -n "$completions/norv.bash" || fail "norv.bash has a syntax error"
if command -v zsh >/dev/null; then zsh -n "$completions/_norv" || fail "_norv has a syntax error"; fi
if command -v fish >/dev/null; then fish -n "$completions/norv.fish" || fail "norv.fish has a syntax error"; fi

# What bash offers for the words so far (the last one being completed).
bash_completions() {
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _norv; printf "%s\n" "${COMPREPLY[@]}"' \
    bash_offers "$completions/norv.bash" "$@"
}
# bash_offers WORD WORDS...: bash offers WORD for WORDS. (Not a pipe into grep -q, whose early
# exit would fail the pipeline.)
bash_offers() {
  local word=$1 offered
  shift
  offered=$(bash_completions "$@")
  grep -qx -- "$word" <<<"$offered"
}

for command in $commands help; do
  bash_offers "$command" norv "${command:0:2}" || fail "bash does not complete the command $command"
  grep -qE "(^|[ '\"(])$command([ :'\")]|$)" "$completions/_norv" || fail "zsh does not know the command $command"
  grep -qE -- "-a $command( |\$)|\"[^\"]*\\b$command\\b[^\"]*\"" "$completions/norv.fish" || fail "fish does not know the command $command"
done
for command in $commands; do
  for option in $(command_options "$command"); do
    bash_offers "$option" norv "$command" "$option" || fail "bash does not complete $command $option"
    grep -qF -- "$option[" "$completions/_norv" || grep -qF -- "$option" <<<"$(sed -n "/^  $command)/,/;;/p" "$completions/_norv")" ||
      fail "zsh does not know $command $option"
    fish_lines=$(grep -E "__fish_seen_subcommand_from $command\"" "$completions/norv.fish")
    grep -qE -- "-l ${option#--}( |\$)" <<<"$fish_lines" ||
      fail "fish does not know $command $option"
  done
done
for option in $window_options; do
  bash_offers "$option" norv "$option" || fail "bash does not complete $option"
  grep -qF -- "$option[" "$completions/_norv" || fail "zsh does not know $option"
  grep -qE -- "-l ${option#--}( |\$)" "$completions/norv.fish" || fail "fish does not know $option"
done
# The screens of --open: the program refuses an unknown one and lists its own; bash offers each.
status=0
"$norv_bin" --open noSuchScreen 2>"$work/open.err" || status=$?
[ "$status" -eq 2 ] || fail "--open with an unknown screen: exit status $status"
screens=$(sed -n 's/.*the screens are: //p' "$work/open.err" | tr -d ',')
[ -n "$screens" ] || fail "the refusal of an unknown screen lists none: $(cat "$work/open.err")"
for screen in $screens; do
  bash_offers "$screen" norv --open "" || fail "bash does not offer the screen $screen"
  grep -qF "$screen" "$completions/_norv" || fail "zsh does not offer the screen $screen"
  grep -qF "$screen" "$completions/norv.fish" || fail "fish does not offer the screen $screen"
done
echo "install_completions: ok"
