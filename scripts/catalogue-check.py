#!/usr/bin/env python3
"""Checks the catalogue of one language against the programs' source texts.

The source texts are those of the English catalogue (Spanish sources) and of the Spanish one (English sources), so
a text missing from English is caught by translatable-texts.py and one missing here by this. Every text must be
translated and not fuzzy, with the same placeholders (C ones in order unless numbered, "%2$s"), one accelerator
where the source has one, the same spaces and line breaks at both ends, and the same HTML tags. A plural text needs
the same plural source and as many forms as the catalogue's "Plural-Forms" header says, each checked like a text
against the source's plural. Usage:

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


class Entry(collections.namedtuple('Entry', 'text flags plural forms')):
    """A catalogue entry: its translation, or for a plural one its plural source and its forms."""


def read(path, header=None):
    """{msgid: Entry} of a catalogue, header left out (its text goes in header[0] when a list is given)."""
    entries, flags, msgid, msgstr, field = {}, set(), None, None, None
    plural, forms = None, {}

    def close():
        if msgid:
            if msgid in entries:
                raise SystemExit('%s: "%s" twice' % (path, msgid))
            entries[msgid] = Entry(msgstr or '', flags, plural, [forms[i] for i in sorted(forms)])
        elif msgid == '' and header is not None:
            header.append(msgstr or '')

    for line in open(path, encoding='utf-8'):
        line = line.strip()
        if line.startswith('#,'):
            flags = flags | {f.strip() for f in line[2:].split(',')}
        elif line.startswith('msgid_plural '):
            plural, field = unquote(line[13:]), 'plural'
        elif line.startswith('msgid '):
            close()
            msgid, msgstr, field, plural, forms = unquote(line[6:]), None, 'id', None, {}
        elif re.match(r'msgstr\[\d+\] ', line):
            index = int(line[7:line.index(']')])
            forms[index], field = unquote(line[line.index(']') + 2:]), index
        elif line.startswith('msgstr '):
            msgstr, field = unquote(line[7:]), 'str'
        elif line.startswith('"'):
            if field == 'id':
                msgid += unquote(line)
            elif field == 'plural':
                plural += unquote(line)
            elif field == 'str':
                msgstr += unquote(line)
            else:
                forms[field] += unquote(line)
        elif not line:
            close()
            msgid, flags, field = None, set(), None
    close()
    return entries


def plural_forms(header):
    """The number of forms of the catalogue's plural texts, or None without a "Plural-Forms" header."""
    m = re.search(r'^Plural-Forms:\s*nplurals\s*=\s*(\d+)\s*;\s*plural\s*=[^;\n]+;?\s*$', header, re.M | re.I)
    return int(m.group(1)) if m else None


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
    header = []
    catalogue = read(path, header)
    nplurals = plural_forms(header[0] if header else '')
    out = []
    if nplurals is None and any(e.plural is not None for e in sources.values()):
        out.append('no "Plural-Forms" header for its plural texts')
    for source in sorted(sources):
        if source not in catalogue:
            out.append('missing: "%s"' % source)
            continue
        text, flags, plural, forms = catalogue[source]
        if sources[source].plural is not None:
            if plural != sources[source].plural:
                out.append('not the plural text of the source: "%s"' % source)
            elif 'fuzzy' in flags:
                out.append('fuzzy: "%s"' % source)
            elif nplurals is not None and len(forms) != nplurals:
                out.append('%d forms instead of %d: "%s"' % (len(forms), nplurals, source))
            elif not all(f.strip() for f in forms):
                out.append('not translated: "%s"' % source)
            else:
                for i, form in enumerate(forms):
                    out.extend('%s: "%s" => [%d] "%s"' % (p, source, i, form)
                               for p in problems(sources[source].plural, form))
            continue
        if plural is not None:
            out.append('a plural text for a singular source: "%s"' % source)
        elif not text.strip():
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
    translated = sum(1 for s in sources if s in catalogue and (catalogue[s].text.strip() or any(catalogue[s].forms)))
    print('%s: %d of %d source texts translated, %d problems' % (language, translated, len(sources), len(out)))
    return 1 if out else 0


if __name__ == '__main__':
    sys.exit(main())
