#!/usr/bin/env python3
"""Lists the Spanish source texts of the programs that the English catalogue lacks.

The texts are the string literals passed to the translation routines (Tr, Translate, Traducible, ...) and to every
function or lambda that hands one of its parameters on to them, and those marked with N_ where a table keeps them
for a later translation. Texts the Spanish catalogue holds have English sources
and count as present. Usage:

    scripts/translatable-texts.py [--po resources/locale/en_US/LC_MESSAGES/kolvar.po] [--all] [FOLDERS...]

Prints one missing text a line (as a .po entry with an empty translation); --all prints every text found.
Exit status 1 when a text is missing.
"""

import argparse
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Translation routines and the position of their text argument; "list" routines take a brace list of texts.
DIRECT = {
    'Tr': (0, False), 'Translate': (0, False), 'Traducible': (1, False), 'AyudaTraducible': (1, False),
    'TextoVista': (1, False), 'EntradasTraducibles': (1, True), 'PestanasTraducibles': (1, True),
    'CabecerasTraducibles': (1, True), 'N_': (0, False),
    # The meeting window's detail columns: titled by their source text, translated when shown.
    'AnadirColumna': (1, False),
}

# Plural routines and the positions of their singular and plural texts.
PLURAL = {'TrPlural': (0, 1), 'TranslatePlural': (0, 1)}

STRING = r'"(?:[^"\\]|\\.)*"'
CHOICE = re.compile(r'^[^"?]+\?\s*((?:' + STRING + r'\s*)+):\s*((?:' + STRING + r'\s*)+)$', re.S)
LITERAL = re.compile(r'^(?:u8)?(?:QStringLiteral\(|QString::fromUtf8\(|QLatin1String\()?\s*((?:' + STRING + r'\s*)+)\)?$')


def past_quoted(text, i):
    """Index just past the string or character literal that starts at i."""
    j = i + 1
    while j < len(text) and text[j] != text[i]:
        j += 2 if text[j] == '\\' else 1
    return j + 1


def strip_comments(text):
    out, i, n = [], 0, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            j = past_quoted(text, i)
            out.append(text[i:j])
            i = j
        elif text.startswith('//', i):
            j = text.find('\n', i)
            i = n if j < 0 else j
        elif text.startswith('/*', i):
            j = text.find('*/', i + 2)
            out.append(' ' * ((n if j < 0 else j + 2) - i))
            i = n if j < 0 else j + 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def matching(text, start, open_c, close_c):
    """Index just past the bracket that closes the one at `start`."""
    depth, i, n = 0, start, len(text)
    while i < n:
        c = text[i]
        if c == '"' or c == "'":
            i = past_quoted(text, i)
            continue
        if c == open_c:
            depth += 1
        elif c == close_c:
            depth -= 1
            if depth == 0:
                return i + 1
        i += 1
    return n


def split_args(inner):
    args, depth, cur, i, n = [], 0, [], 0, len(inner)
    while i < n:
        c = inner[i]
        if c == '"' or c == "'":
            j = past_quoted(inner, i)
            cur.append(inner[i:j])
            i = j
            continue
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        if c == ',' and depth == 0:
            args.append(''.join(cur).strip())
            cur = []
        else:
            cur.append(c)
        i += 1
    if ''.join(cur).strip():
        args.append(''.join(cur).strip())
    return args


def unescape(lit):
    parts = re.findall(STRING, lit)
    s = ''.join(p[1:-1] for p in parts)
    return bytes(s, 'utf-8').decode('unicode_escape').encode('latin-1').decode('utf-8')


def literal_texts(arg, is_list):
    arg = arg.strip()
    if is_list:
        if arg.startswith('QStringList'):
            arg = arg[len('QStringList'):].strip()
        if arg.startswith('{') and arg.endswith('}'):
            return [t for a in split_args(arg[1:-1]) for t in literal_texts(a, False)]
        return []
    m = LITERAL.match(arg)
    if m:
        return [unescape(m.group(1))]
    # A choice between two texts: enCurso ? "Detener carrera" : "Iniciar carrera".
    m = CHOICE.match(arg)
    return [unescape(m.group(1)), unescape(m.group(2))] if m else []


def array_texts(text, arg):
    """The texts of a brace-initialised array of the file when the argument is one of its elements (textos[i])."""
    m = re.match(r'^(\w+)\s*\[[^\]]*\]$', arg.strip())
    if not m:
        return []
    d = re.search(r'\b' + m.group(1) + r'\s*\[[^\]]*\]\s*=\s*\{', text)
    if not d:
        return []
    end = matching(text, d.end() - 1, '{', '}')
    return [t for a in split_args(text[d.end():end - 1]) for t in literal_texts(a, False)]


CALL = re.compile(r'(?<![\w.])((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s*\(')
FUNC = re.compile(r'(?:[\w:<>*&,\s]+?[\s*&]|^)((?:[A-Za-z_]\w*::)*[A-Za-z_]\w*)\s*\(([^;{}()]*(?:\([^()]*\)[^;{}()]*)*)\)\s*'
                  r'(?:const\s*)?(?:override\s*)?(?:->\s*[\w:<>*&]+\s*)?\{', re.M)
LAMBDA = re.compile(r'\b(?:auto|const auto)\s+(\w+)\s*=\s*\[[^\]]*\]\s*\(([^()]*)\)\s*(?:mutable\s*)?(?:->\s*[\w:<>*&]+\s*)?\{')


def param_names(params):
    names = []
    for p in split_args(params):
        p = p.split('=')[0].strip()
        m = re.search(r'(\w+)\s*(?:\[\])?$', p)
        names.append(m.group(1) if m else '')
    return names


CONVERTERS = {'QString', 'fromUtf8', 'fromLatin1', 'QLatin1String', 'toUtf8', 'constData', 'data', 'trimmed',
              'QStringLiteral', 'toString', 'c_str'}


def passed_param(arg, params):
    """The parameter that the argument hands on, through conversions such as texto.toUtf8().constData()."""
    names = [n for n in re.findall(r'[A-Za-z_]\w*', arg) if n not in CONVERTERS]
    return names[0] if len(names) == 1 and names[0] in params else None


def calls(text):
    for m in CALL.finditer(text):
        name = m.group(1).split('::')[-1]
        end = matching(text, m.end() - 1, '(', ')')
        yield name, split_args(text[m.end():end - 1]), m.start()


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument('--po', default=os.path.join(ROOT, 'resources/locale/en_US/LC_MESSAGES/kolvar.po'))
    ap.add_argument('--es', default=os.path.join(ROOT, 'resources/locale/es/LC_MESSAGES/kolvar.po'),
                    help='catalogue of the texts whose sources are English')
    ap.add_argument('--all', action='store_true')
    ap.add_argument('folders', nargs='*', default=['timing', 'manager', 'platform', 'track', 'viewer', 'club', 'link', 'liveapi', 'sound', 'decoders', 'display'])
    a = ap.parse_args()

    files = {}
    for folder in a.folders:
        for base, _, names in os.walk(os.path.join(ROOT, folder)):
            for n in names:
                if n.endswith(('.cpp', '.h')):
                    path = os.path.join(base, n)
                    with open(path, encoding='utf-8') as f:
                        files[path] = strip_comments(f.read())

    # Wrappers: functions and lambdas that pass a parameter on to a translation routine, to a fixed point.
    known = {k: [(v[0], v[1])] for k, v in DIRECT.items()}
    local = {}  # per file: lambda and static helper wrappers
    changed = True
    while changed:
        changed = False
        for path, text in files.items():
            scope = local.setdefault(path, {})
            for rx in (FUNC, LAMBDA):
                for m in rx.finditer(text):
                    name = m.group(1).split('::')[-1]
                    if name in ('if', 'for', 'while', 'switch', 'return', 'catch') or name in DIRECT:
                        continue
                    params = param_names(m.group(2))
                    body_end = matching(text, m.end() - 1, '{', '}')
                    body = text[m.end():body_end]
                    for callee, args, _ in calls(body):
                        for pos, is_list in known.get(callee, []) + scope.get(callee, []):
                            param = passed_param(args[pos], params) if pos < len(args) else None
                            if param is not None:
                                entry = (params.index(param), is_list)
                                target = scope if (rx is LAMBDA or path.endswith('.cpp') and '::' not in m.group(1)
                                                   and not re.search(r'\b' + name + r'\s*\(', ''.join(
                                                       t for p, t in files.items() if p.endswith('.h')))) else known
                                if entry not in target.setdefault(name, []):
                                    target[name].append(entry)
                                    changed = True

    texts, plurals = {}, {}
    for path, text in files.items():
        scope = local.get(path, {})
        for name, args, at in calls(text):
            if name in PLURAL and max(PLURAL[name]) < len(args):
                pair = [literal_texts(args[i], False) for i in PLURAL[name]]
                if all(pair):
                    line = text.count('\n', 0, at) + 1
                    plurals.setdefault((pair[0][0], pair[1][0]), '%s:%d' % (os.path.relpath(path, ROOT), line))
            for pos, is_list in known.get(name, []) + scope.get(name, []):
                if pos < len(args):
                    for t in literal_texts(args[pos], is_list) or array_texts(text, args[pos]):
                        if t.strip():
                            line = text.count('\n', 0, at) + 1
                            texts.setdefault(t, '%s:%d' % (os.path.relpath(path, ROOT), line))

    catalogue, catalogue_plurals = set(), set()
    quoted = r'((?:"(?:[^"\\]|\\.)*"\s*)+)'
    for path in (a.po, a.es):
        if not os.path.exists(path):
            continue
        with open(path, encoding='utf-8') as f:
            po = f.read()
        for m in re.finditer(r'^msgid\s+' + quoted + r'(?:^msgid_plural\s+' + quoted + ')?', po, re.M):
            if m.group(2) is None:
                catalogue.add(unescape(m.group(1)))
            else:
                catalogue_plurals.add((unescape(m.group(1)), unescape(m.group(2))))

    def esc(t):
        return t.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n').replace('\t', '\\t').replace('\r', '\\r')

    missing = sorted(t for t in texts if t not in catalogue)
    missing_plurals = sorted(p for p in plurals if p not in catalogue_plurals)
    for t in sorted(texts) if a.all else missing:
        print('#: %s\nmsgid "%s"\nmsgstr ""\n' % (texts[t], esc(t)))
    for p in sorted(plurals) if a.all else missing_plurals:
        print('#: %s\nmsgid "%s"\nmsgid_plural "%s"\nmsgstr[0] ""\nmsgstr[1] ""\n' % (plurals[p], esc(p[0]), esc(p[1])))
    print('%d texts and %d plural texts, %d missing from %s' % (len(texts), len(plurals), len(missing) + len(missing_plurals),
                                                                os.path.relpath(a.po, ROOT)), file=sys.stderr)
    return 1 if missing or missing_plurals else 0


if __name__ == '__main__':
    sys.exit(main())
