#!/usr/bin/python3
"""The message catalogues against the program's texts.

  check_catalogues.py SOURCE_DIR POT MO_DIR

Fails when a text that the code marks for translation (_("..."),
wxTRANSLATE("...")) or that a user-interface description holds (as
`wxrc -g` lists it) is missing from the generated template, when a catalogue
of languages/ leaves a text of the template untranslated, or when a
catalogue was not compiled beside the program.
"""
import ast
import glob
import os
import re
import subprocess
import sys

source_dir, pot, mo_dir = sys.argv[1:4]
failures = []

# A C++ string literal, possibly split over lines ("a" "b").
literal = r'"(?:[^"\\]|\\.)*"'
marked = re.compile(r'\b(?:_|wxTRANSLATE)\s*\(\s*((?:' + literal + r'\s*)+)\)')


def unquote(literals):
    return ''.join(ast.literal_eval(piece) for piece in re.findall(literal, literals))


def pot_ids(path):
    ids, current, field = set(), None, None
    for line in open(path, encoding='utf-8'):
        line = line.rstrip('\n')
        if line.startswith('msgid '):
            current, field = ast.literal_eval(line[6:]), 'id'
        elif line.startswith('msgstr'):
            ids.add(current)
            field = None
        elif line.startswith('"') and field == 'id':
            current += ast.literal_eval(line)
    return ids


template = pot_ids(pot)

texts = {}
for folder in ('model', 'engine', 'dialogs', 'views', 'app'):
    for path in sorted(glob.glob(os.path.join(source_dir, folder, '*.[ch]*'))):
        code = open(path, encoding='utf-8').read()
        for match in marked.finditer(code):
            texts.setdefault(unquote(match.group(1)), os.path.relpath(path, source_dir))

descriptions = sorted(glob.glob(os.path.join(source_dir, 'resources', '*.xrc')))
listed = subprocess.run(['wxrc', '-g'] + descriptions, capture_output=True, text=True, check=True).stdout
for match in marked.finditer(listed):
    texts.setdefault(unquote(match.group(1)), 'a user-interface description')

for text, where in sorted(texts.items()):
    if text and text not in template:
        failures.append('missing from tarnvale.pot: %r (%s)' % (text, where))

for po in sorted(glob.glob(os.path.join(source_dir, 'languages', '*.po'))):
    code = os.path.splitext(os.path.basename(po))[0]
    # msgcmp: every text of the template must have a translation.
    result = subprocess.run(['msgcmp', po, pot], capture_output=True, text=True)
    if result.returncode != 0:
        failures.append('%s is incomplete:\n%s' % (os.path.basename(po), result.stderr.strip()))
    if not os.path.isfile(os.path.join(mo_dir, code, 'LC_MESSAGES', 'tarnvale.mo')):
        failures.append('no compiled catalogue for %s under %s' % (code, mo_dir))

for failure in failures:
    print(failure)
print('%d texts, %d catalogue(s) checked' % (len(texts), len(glob.glob(os.path.join(source_dir, 'languages', '*.po')))))
sys.exit(1 if failures else 0)
