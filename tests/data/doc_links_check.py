# SPDX-License-Identifier: MIT
# Follows every relative link and picture of README.md and docs/*.md under
# a folder (the source tree, or an installed /usr/share/doc/mailvane) and
# fails on each one whose file is missing or whose anchor names no heading
# of that file. Anchors are made from headings as the repository's web view
# makes them: lower case, punctuation dropped, blanks as '-', a repeated
# heading numbered '-1', '-2', ... The README stays a front page: at most
# FRONT_PAGE_LINES lines, the manual in docs/.
#   doc_links_check.py ROOT
import functools
import os
import re
import sys

FRONT_PAGE_LINES = 300
LINK = re.compile(r'!?\[(?:[^\]\\]|\\.)*\]\(([^)\s]+)(?:\s+"[^"]*")?\)')


def Prose(text):
    """The lines outside fenced code blocks, inline code removed."""
    fenced = False
    for number, line in enumerate(text.split('\n'), 1):
        if line.lstrip().startswith('```'):
            fenced = not fenced
            continue
        if not fenced:
            yield number, re.sub(r'`[^`]*`', '', line)


@functools.lru_cache(maxsize=None)
def AnchorsOf(path):
    """A file's anchors, read once however many links point into it."""
    with open(path, encoding='utf-8') as linked:
        return Anchors(linked.read())


def Anchors(text):
    seen = {}
    anchors = set()
    for _, line in Prose(text):
        match = re.match(r'^#{1,6}\s+(.*?)\s*#*\s*$', line)
        if not match:
            continue
        title = re.sub(r'\[([^\]]*)\]\([^)]*\)', r'\1', match.group(1))
        slug = re.sub(r'[^\w\- ]', '', title.lower()).replace(' ', '-')
        count = seen.get(slug, 0)
        seen[slug] = count + 1
        anchors.add(slug if count == 0 else f'{slug}-{count}')
    return anchors


def Documents(root):
    names = ['README.md']
    docs = os.path.join(root, 'docs')
    if os.path.isdir(docs):
        names += sorted(os.path.join('docs', n) for n in os.listdir(docs) if n.endswith('.md'))
    return [n for n in names if os.path.isfile(os.path.join(root, n))]


def Check(root):
    problems = []
    followed = 0
    documents = Documents(root)
    if 'README.md' not in documents or len(documents) < 2:
        return [f'{root}: no README.md with docs/*.md beside it'], 0
    with open(os.path.join(root, 'README.md'), encoding='utf-8') as front:
        lines = front.read().count('\n')
    if lines > FRONT_PAGE_LINES:
        problems.append(f'README.md: {lines} lines, more than a front page\'s {FRONT_PAGE_LINES}')
    for name in documents:
        path = os.path.join(root, name)
        text = open(path, encoding='utf-8').read()
        for number, line in Prose(text):
            for target in LINK.findall(line):
                if re.match(r'^[a-z][a-z0-9+.-]*:', target):
                    continue  # a web address or mailto: not ours to follow
                followed += 1
                file_part, _, anchor = target.partition('#')
                linked = os.path.normpath(os.path.join(os.path.dirname(path), file_part)) if file_part else path
                where = f'{name}:{number}: {target}'
                if not os.path.exists(linked):
                    problems.append(f'{where}: no file {os.path.relpath(linked, root)}')
                    continue
                if anchor:
                    if not linked.endswith('.md'):
                        problems.append(f'{where}: an anchor into a file that is not Markdown')
                    elif anchor not in AnchorsOf(linked):
                        problems.append(f'{where}: no heading #{anchor} in {os.path.relpath(linked, root)}')
    return problems, followed


def main():
    if len(sys.argv) != 2:
        print('usage: doc_links_check.py ROOT', file=sys.stderr)
        return 64
    problems, followed = Check(sys.argv[1])
    for problem in problems:
        print('FAIL:', problem)
    if not problems:
        print(f'ok: {followed} relative links followed, every file and anchor found')
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
