#!/usr/bin/env python3
"""Checks the catalogue of one language against the programs' source texts.

The source texts are those of the English catalogue (Spanish sources) and of the Spanish one (English sources), so
a text missing from English is caught by translatable-texts.py and one missing here by this. Every text must be
translated and not fuzzy, with the same placeholders (C ones in order unless numbered, "%2$s"), one accelerator
where the source has one, the same spaces and line breaks at both ends, and the same HTML tags. Usage:

    scripts/catalogue-check.py LANGUAGE      (e.g. de_DE)

Prints every problem; exit status 1 when there is one.
"""

import collections
import os
import re
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOCALE = os.path.join(ROOT, 'resources', 'locale')

ESCAPES = {'n': '\n', 't': '\t', '"': '"', '\\': '\\', 'r': '\r'}


def unquote(s):
    body, out, i = s.strip()[1:-1], [], 0
    while i < len(body):
        if body[i] == '\\':
            out.append(ESCAPES.get(body[i + 1], '\\' + body[i + 1]))
            i += 2
        else:
            out.append(body[i])
            i += 1
    return ''.join(out)


def read(path):
    """{msgid: (msgstr, flags)} of a catalogue, header left out."""
    entries, flags, msgid, msgstr, field = {}, set(), None, None, None

    def close():
        if msgid:
            if msgid in entries:
                raise SystemExit('%s: "%s" twice' % (path, msgid))
            entries[msgid] = (msgstr or '', flags)

    for line in open(path, encoding='utf-8'):
        line = line.strip()
        if line.startswith('#,'):
            flags = flags | {f.strip() for f in line[2:].split(',')}
        elif line.startswith('msgid '):
            close()
            msgid, msgstr, field = unquote(line[6:]), None, 'id'
        elif line.startswith('msgstr '):
            msgstr, field = unquote(line[7:]), 'str'
        elif line.startswith('"'):
            if field == 'id':
                msgid += unquote(line)
            else:
                msgstr += unquote(line)
        elif not line:
            close()
            msgid, flags, field = None, set(), None
    close()
    return entries


PLACEHOLDER = re.compile(r'%(?:\d+\$)?[-+ #0]*\d*(?:\.\d+)?(?:hh|h|ll|l|L|z|j|t)?[diouxXeEfgGcsp]|%L?\d+|%%')
TAG = re.compile(r'</?(?:b|i|u|br|p|font|a|span|div|table|tr|td|th|h[1-6]|html|body|head|center|small|big|sup|sub|'
                 r'img|li|ul|ol|hr|pre|code|em|strong|style|title|meta|tt|nobr)\b[^>]*>', re.I)


def accelerators(s):
    return len(re.findall(r'&(?![&\s]|[a-z]+;|#\d+;)', s.replace('&&', '')))


def tags(s):
    return collections.Counter(t.split()[0].lower().rstrip('>') for t in TAG.findall(s))


def ends(s):
    return re.match(r'^\s*', s).group(0), re.search(r'\s*$', s).group(0)


def problems(source, text):
    found = []
    plain = lambda p: re.sub(r'^%\d+\$', '%', p)
    a, b = PLACEHOLDER.findall(source), PLACEHOLDER.findall(text)
    if sorted(map(plain, a)) != sorted(map(plain, b)):
        found.append('placeholders %s -> %s' % (a, b))
    elif not any('$' in p for p in b):
        qt = re.compile(r'%L?\d')
        if [p for p in a if not qt.match(p)] != [p for p in b if not qt.match(p)]:
            found.append('placeholders in another order without numbers (%2$s)')
    if min(accelerators(source), 1) != accelerators(text):
        found.append('%d accelerators (&)' % accelerators(text))
    if ends(source) != ends(text):
        found.append('other spaces or line breaks at its ends')
    if tags(source) != tags(text):
        found.append('other HTML tags')
    return found


def main():
    if len(sys.argv) != 2:
        raise SystemExit(__doc__)
    language = sys.argv[1]
    path = os.path.join(LOCALE, language, 'LC_MESSAGES', 'kolvar.po')
    sources = dict(read(os.path.join(LOCALE, 'en_US', 'LC_MESSAGES', 'kolvar.po')))
    sources.update(read(os.path.join(LOCALE, 'es', 'LC_MESSAGES', 'kolvar.po')))
    catalogue = read(path)
    out = []
    for source in sorted(sources):
        if source not in catalogue:
            out.append('missing: "%s"' % source)
            continue
        text, flags = catalogue[source]
        if not text.strip():
            out.append('not translated: "%s"' % source)
        elif 'fuzzy' in flags:
            out.append('fuzzy: "%s"' % source)
        else:
            out.extend('%s: "%s" => "%s"' % (p, source, text) for p in problems(source, text))
    out.extend('not a source text: "%s"' % s for s in sorted(set(catalogue) - set(sources)))
    run = subprocess.run(['msgfmt', '--check', '-o', os.devnull, path], capture_output=True, text=True)
    if run.returncode:
        out.append('msgfmt: ' + run.stderr.strip())
    for line in out:
        print(line)
    print('%s: %d of %d source texts translated, %d problems' %
          (language, sum(1 for s in sources if catalogue.get(s, ('',))[0].strip()), len(sources), len(out)))
    return 1 if out else 0


if __name__ == '__main__':
    sys.exit(main())
