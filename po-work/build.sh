#!/bin/sh
# Usage: po-work/build.sh ja|zh  (run from the worktree)
set -e
L=$1; C=$( [ "$L" = ja ] && echo ja_JP || echo zh_CN )
for f in po-work/$L-raw-*.txt; do python3 po-work/conv.py "$f" "po-work/$L-$(basename "$f" .txt | sed "s/^$L-raw-//").tsv"; done
mkdir -p resources/locale/$C/LC_MESSAGES
python3 /work/wt/lang/fill.py po-work/HEADER-$L.txt resources/locale/$C/LC_MESSAGES/kolvar.po po-work/$L-[0-9]*.tsv
python3 /work/wt/lang/check-po.py resources/locale/$C/LC_MESSAGES/kolvar.po | grep -v '^untranslated' || true
