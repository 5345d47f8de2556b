# SPDX-License-Identifier: MIT
# The link check against small trees with one known fault each (and one
# without), so a checker that stopped finding faults would fail here.
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import doc_links_check  # noqa: E402

GOOD_CHAPTER = '# Keeping robots out\n\n## The time trap\n\n## Notes\n\n## Notes\n\nBack to [the front](../README.md#mailvane).\n'
CASES = [
    # name, README text, docs/robots.md text, the fault expected (None: no fault)
    ('every link found', '# Mailvane\n\n[Robots](docs/robots.md#the-time-trap), [twice](docs/robots.md#notes-1)\n',
     GOOD_CHAPTER, None),
    ('a missing chapter', '# Mailvane\n\n[Delivery](docs/delivery.md)\n', GOOD_CHAPTER, 'no file docs/delivery.md'),
    ('a missing anchor', '# Mailvane\n\n[Trap](docs/robots.md#the-tyme-trap)\n', GOOD_CHAPTER,
     'no heading #the-tyme-trap'),
    ('a third heading of one name', '# Mailvane\n\n[Third](docs/robots.md#notes-2)\n', GOOD_CHAPTER,
     'no heading #notes-2'),
    ('a broken picture', '# Mailvane\n\n![Setup](docs/setup.png)\n', GOOD_CHAPTER, 'no file docs/setup.png'),
    ('links in code are not followed', '# Mailvane\n\n```\n[x](nowhere.md)\n```\n`[y](gone.md)`\n[Robots](docs/robots.md)\n',
     GOOD_CHAPTER, None),
    ('a link back from a chapter', '# Mailvane\n\n[Robots](docs/robots.md)\n', GOOD_CHAPTER.replace('#mailvane', '#install'),
     'docs/robots.md:9: ../README.md#install: no heading #install'),
    ('a README too long for a front page', '# Mailvane\n\n[Robots](docs/robots.md)\n' + 'line\n' * 300, GOOD_CHAPTER,
     'more than a front page'),
]


def main():
    failures = 0
    for name, readme, chapter, fault in CASES:
        with tempfile.TemporaryDirectory() as root:
            os.mkdir(os.path.join(root, 'docs'))
            with open(os.path.join(root, 'README.md'), 'w', encoding='utf-8') as f:
                f.write(readme)
            with open(os.path.join(root, 'docs', 'robots.md'), 'w', encoding='utf-8') as f:
                f.write(chapter)
            problems, followed = doc_links_check.Check(root)
        if fault is None:
            ok = not problems and followed > 0
        else:
            ok = len(problems) == 1 and fault in problems[0]
        print(('PASS' if ok else 'FAIL') + f': {name}' + ('' if ok else f': {problems}'))
        failures += not ok
    print(f'{len(CASES) - failures} passed, {failures} failed')
    return 1 if failures else 0


if __name__ == '__main__':
    sys.exit(main())
