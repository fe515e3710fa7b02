#!/usr/bin/env python3
"""Checks the layout rules of the source tree from its CMake files.

- No program folder (timing/, manager/, viewer/, designer/, tester/) links a library of another program folder, and
  no folder below the programs links a library of a program folder.
- Every library is named after its folder: the path from the root with "/" for "_" (track/design/ builds
  track_design). The detector libraries that other hosts load keep the file names those hosts ask for.

Usage: scripts/check-layout.py [ROOT]   (exit status 1 and one line a fault when a rule is broken)
       scripts/check-layout.py --self-test
"""

import os
import re
import sys
import tempfile

PROGRAMS = ('timing', 'manager', 'viewer', 'designer', 'tester')
# Shared libraries loaded by name by hosts outside this tree.
LOADED_BY_NAME = {'qxevent', 'qxeventu'}
SKIPPED = ('tests', 'bench', 'cmake', 'resources', 'scripts')

CALL = re.compile(r'\b(\w+)\s*\(((?:[^()]|\([^()]*\))*)\)', re.S)
DEFINES = {'kolvar_library', 'add_library', 'detector_core_library', 'detector_shared_library', 'add_executable'}
KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'STATIC', 'SHARED', 'OBJECT'}


def targets(root):
    """name -> (folder, kind, [linked names]) of every target the source folders define."""
    found = {}
    links = []
    for base, dirs, files in os.walk(root):
        rel = os.path.relpath(base, root)
        dirs[:] = sorted(d for d in dirs if not d.startswith(('.', 'build')) and
                         not (rel == '.' and d in SKIPPED))
        if 'CMakeLists.txt' not in files:
            continue
        folder = '' if rel == '.' else rel.replace(os.sep, '/')
        text = re.sub(r'#[^\n]*', '', open(os.path.join(base, 'CMakeLists.txt'), encoding='utf-8').read())
        for call, body in CALL.findall(text):
            words = body.split()
            if not words or words[0].startswith('$'):
                continue
            if call in DEFINES:
                linked = []
                for key in ('DEPENDS', 'CORE'):
                    if key in words:
                        rest = words[words.index(key) + 1:]
                        stop = next((i for i, w in enumerate(rest) if w.isupper() and w != key), len(rest))
                        linked += rest[:stop] if key == 'DEPENDS' else rest[:1]
                kind = 'program' if call == 'add_executable' else 'library'
                found[words[0]] = (folder, kind, linked)
            elif call == 'target_link_libraries':
                links.append((words[0], [w for w in words[1:] if w not in KEYWORDS]))
    for name, linked in links:
        if name in found:
            found[name][2].extend(linked)
    return found


def program_of(folder):
    top = folder.split('/')[0]
    return top if top in PROGRAMS else None


def faults(root):
    found = targets(root)
    out = []
    for name, (folder, kind, linked) in sorted(found.items()):
        if kind == 'library' and folder and name not in LOADED_BY_NAME and name != folder.replace('/', '_'):
            out.append(f'{folder}/: library {name} is not named after its folder ({folder.replace("/", "_")})')
        own = program_of(folder)
        for other in sorted(set(linked)):
            if other not in found or found[other][1] != 'library':
                continue
            theirs = program_of(found[other][0])
            if theirs and theirs != own:
                where = f'the {own}/ program folder' if own else 'a folder below the programs'
                out.append(f'{folder or "."}/: {name} links {other} of {theirs}/, from {where}')
    return out


def self_test():
    cases = [
        ('clean', {'platform/text': 'kolvar_library(platform_text SOURCES a.cpp)',
                   'club/schema': 'kolvar_library(club_schema SOURCES a.cpp DEPENDS platform_text Qt6::Sql)',
                   'timing/data': 'kolvar_library(timing_data SOURCES a.cpp DEPENDS club_schema)',
                   'timing': 'add_executable(kolvar main.cpp)\ntarget_link_libraries(kolvar PRIVATE timing_data)',
                   'detector/qxevent': 'detector_shared_library(qxevent CORE detector_qxevent SOURCE e.cpp)'},
         []),
        ('a program links another program folder',
         {'manager/model': 'kolvar_library(manager_model SOURCES a.cpp)',
          'timing/live': 'kolvar_library(timing_live SOURCES a.cpp)\n'
                         'target_link_libraries(timing_live PUBLIC manager_model)'},
         ['timing/live/: timing_live links manager_model of manager/, from the timing/ program folder']),
        ('a shared folder links a program folder',
         {'viewer/splash': 'kolvar_library(viewer_splash SOURCES a.cpp)',
          'display/lapwindow': 'kolvar_library(display_lapwindow SOURCES a.cpp # comment )\n'
                               '  DEPENDS viewer_splash)'},
         ['display/lapwindow/: display_lapwindow links viewer_splash of viewer/, from a folder below the programs']),
        ('a library named after another folder',
         {'track/design': 'kolvar_library(designer_design SOURCES a.cpp)'},
         ['track/design/: library designer_design is not named after its folder (track_design)']),
    ]
    failed = 0
    for title, tree, expected in cases:
        with tempfile.TemporaryDirectory() as root:
            for folder, text in tree.items():
                os.makedirs(os.path.join(root, folder), exist_ok=True)
                with open(os.path.join(root, folder, 'CMakeLists.txt'), 'w', encoding='utf-8') as f:
                    f.write(text + '\n')
            got = faults(root)
            if got != expected:
                failed += 1
                print(f'self-test "{title}": expected {expected}, got {got}')
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ['--self-test']:
        return self_test()
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    out = faults(root)
    for line in out:
        print(line)
    return 1 if out else 0


if __name__ == '__main__':
    sys.exit(main())
