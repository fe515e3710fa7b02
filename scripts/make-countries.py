#!/usr/bin/env python3
"""Writes resources/locale/<lang>/LC_MESSAGES/countries.po: the driver dialog's country names in each language.

The names come from the iso-codes package (Debian: iso-codes), matched to the manager's country list by ISO code;
the catalogue's sources are the list's printable (English) names. Run it again after a change of that list.

    scripts/make-countries.py
"""

import gettext
import json
import os
import re

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LOCALE = os.path.join(ROOT, 'resources', 'locale')
ISO = '/usr/share/iso-codes/json/iso_3166-1.json'
SEED = os.path.join(ROOT, 'manager', 'model', 'CountrySeed.cpp')
# Our catalogue folders and the iso-codes language of each.
LANGUAGES = {'cs_CZ': 'cs', 'de_DE': 'de', 'es': 'es', 'fr_FR': 'fr', 'id_ID': 'id', 'it_IT': 'it', 'ja_JP': 'ja',
             'nl_NL': 'nl', 'pt_PT': 'pt', 'sv_SE': 'sv', 'zh_CN': 'zh_CN'}


def quote(s):
    return '"' + s.replace('\\', '\\\\').replace('"', '\\"') + '"'


def main():
    ours = re.findall(r'\{"([A-Z]{2})", "[^"]*", "([^"]*)"', open(SEED, encoding='utf-8').read())
    english = {c['alpha_2']: c['name'] for c in json.load(open(ISO, encoding='utf-8'))['3166-1']}
    for folder, code in LANGUAGES.items():
        mo = gettext.translation('iso_3166-1', '/usr/share/locale', languages=[code], fallback=True)
        lines = ['# Country names of the driver dialog, from the iso-codes package; made by scripts/make-countries.py.',
                 'msgid ""', 'msgstr ""', '"Project-Id-Version: kolvar\\n"', '"PO-Revision-Date: 2026-12-17 00:00+0000\\n"',
                 '"Last-Translator: iso-codes\\n"', '"Language-Team: iso-codes\\n"', '"Language: %s\\n"' % folder,
                 '"MIME-Version: 1.0\\n"', '"Content-Type: text/plain; charset=UTF-8\\n"',
                 '"Content-Transfer-Encoding: 8bit\\n"', '']
        seen = set()
        for iso, name in ours:
            if iso not in english or name in seen:
                continue
            shown = mo.gettext(english[iso])
            if shown == english[iso]:
                # Not translated in that language: the list's own name stays.
                continue
            seen.add(name)
            lines += ['msgid ' + quote(name), 'msgstr ' + quote(shown), '']
        path = os.path.join(LOCALE, folder, 'LC_MESSAGES', 'countries.po')
        with open(path, 'w', encoding='utf-8') as f:
            f.write('\n'.join(lines))
        print(path, len(seen))


if __name__ == '__main__':
    main()
