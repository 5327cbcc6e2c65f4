# Sourced by the scripts that run the programs. The programs write some
# files at fixed names in /tmp by design: the SAC header dump flog.txt, the
# listing wkx_lst_dir.txt when TMP is unset, tyvold's <trace>_signal.txt
# when QLN_LOG is unset. qln_note_tmp_names notes which of them exist;
# qln_remove_new_tmp_names, at the script's end, removes those of this
# user's that were not there before, and leaves the others.
qln_tmp_names_before=""

qln_tmp_names() {
  local f
  for f in /tmp/flog.txt /tmp/wkx_lst_dir.txt /tmp/*_signal.txt; do
    if [ -f "$f" ] && [ ! -L "$f" ] && [ -O "$f" ]; then
      printf '%s\n' "$f"
    fi
  done
}

qln_note_tmp_names() {
  qln_tmp_names_before=$(qln_tmp_names)
}

qln_remove_new_tmp_names() {
  local f
  while IFS= read -r f; do
    [ -n "$f" ] || continue
    if ! grep -qxF -- "$f" <<<"$qln_tmp_names_before"; then
      rm -f -- "$f"
    fi
  done <<<"$(qln_tmp_names)"
}
