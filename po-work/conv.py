#!/usr/bin/env python3
# Turns raw lines "N<TAB>text" into fill.py's TSV: adds the "(&X)" accelerator where the source has one
# and the text has none, and gives each text the source's leading/trailing whitespace.
import sys, re
sys.path.insert(0, '/work/wt/lang')
import pofile
skel = pofile.read('/work/wt/lang/skeleton.po')
en = {e['msgid']: e['msgstr'] for e in pofile.read('/work/wt/lang-ja-zh/resources/locale/en_US/LC_MESSAGES/kolvar.po')}
def accletter(s):
    m = re.search(r'(?<!&)&(?![&\s]|[a-z]+;|#\d+;)(.)', s.replace('&&', ''))
    return m.group(1).upper() if m else None
def quote(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"').replace('\r', '\\r').replace('\n', '\\n').replace('\t', '\\t') + '"'
out = open(sys.argv[2], 'w', encoding='utf-8')
for line in open(sys.argv[1], encoding='utf-8'):
    line = line.rstrip('\n')
    if not line.strip() or line.startswith('#'):
        continue
    n, _, t = line.partition('\t')
    n = int(n)
    src = skel[n - 1]['msgid']
    t = t.replace('\\r', '\r').replace('\\n', '\n').strip(' ')
    t = t.strip()
    if accletter(src) and not accletter(t):
        e = en.get(src) or src
        letter = accletter(e) or accletter(src)
        if accletter(src) == None: pass
        m = re.match(r'^(.*?)(\s*(?:\.\.\.|…|:|：)?)$', t, re.S)
        t = m.group(1) + '(&' + letter + ')' + m.group(2)
    lead = re.match(r'^\s*', src).group(0)
    trail = re.search(r'\s*$', src).group(0)
    out.write('%d\t%s\n' % (n, quote(lead + t + trail)))
