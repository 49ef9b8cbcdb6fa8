# Completes a command line in an interactive zsh with the completion system,
# as a user pressing Tab does, and prints the words it offered, one a line.
#   zsh -f CompleteInZsh.zsh COMPLETION_FOLDER 'tqfields li'
zmodload zsh/zpty || exit 2
folder=$1 line=$2
out=$(mktemp) || exit 2
zpty shell zsh -f -i
# The words each compadd would add are written to $out; the marker after the
# last tells that the completion has ended.
zpty -w shell "PS1= PS2=; fpath=(${(q)folder} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w shell "compadd() { local -a offered; builtin compadd -O offered \"\$@\"; print -rl -- \$offered >> ${(q)out}; builtin compadd \"\$@\"; }"
zpty -w shell "_tqfields_done() { print -r -- '<end of completion>' >> ${(q)out}; }"
zpty -w shell "zstyle ':completion:*' completer _complete; comppostfuncs=(_tqfields_done)"
zpty -w shell "bindkey '^I' complete-word"
zpty -w -n shell "$line"$'\t'
for (( tries = 0; tries < 400; tries++ )); do
  zpty -r -t shell chunk 2>/dev/null
  grep -q '^<end of completion>$' $out 2>/dev/null && break
  sleep 0.05
done
zpty -d shell
if ! grep -q '^<end of completion>$' $out; then
  print -u2 "zsh: the completion did not end"
  rm -f $out
  exit 1
fi
grep -v '^<end of completion>$' $out | sort -u
rm -f $out
