#!/usr/bin/env python3
"""Checks of the layout conventions that the compiler does not make.

  conventions.py includes    --root SRC --targets MANIFEST [--program-folder FOLDER]
  conventions.py folders     --root SRC --targets MANIFEST
  conventions.py loops       --root SRC --targets MANIFEST
  conventions.py core-links  --targets MANIFEST
  conventions.py conditionals --root SRC
  conventions.py prompts     --root SRC
  conventions.py proven      --root SRC --proven MANIFEST [--units UNITS]
  conventions.py plan-units  --root SRC --needs NEEDS --plan PLAN

The manifest is written by CMake (cmake/TavriConventions.cmake): one tab-separated fact a line,
  target <name> <type>        dir|rdir <name> <folder>        source|exclude <name> <file>
  link <name> public|private|interface <item>
The proven manifest lists the headers the header check leaves to other translation units,
  <target> <header> <source> <unity file, empty when the source is compiled alone>
  <target> <header> <header that starts with it> <empty>
and the units manifest the header check's own units, <target> <header> <unit file>. A unit may
compile several headers one after the other, each one after a header it includes itself:
plan-units writes these chains, <target> <header>..., for the headers that need a unit,
<target> <header> <1 when the header must open its unit>.
Each finding is printed as one "error:" line; the exit code is 1 when there is any.
"""
import argparse
import os
import re
import sys
from collections import defaultdict

# A quoted include of a path below a folder; it is a project header when that folder is one of the project's.
INCLUDE = re.compile(r'^\s*#\s*include\s*"(([^"/]+)/[^"]+)"')
QUOTED_INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
CONDITIONAL = re.compile(r'^\s*#\s*(if|ifdef|ifndef|elif|elifdef|elifndef)\b')
DIRECTIVE = re.compile(r'^\s*#\s*(\w+)\s*(\S*)')
SOURCE_SUFFIXES = ('.h', '.hpp', '.cpp', '.cc', '.cxx')
# Link items that bring a GUI toolkit or VTK, by target name or library file.
GUI_LINK = re.compile(r'(^|[^A-Za-z0-9_])(Qt[56]?::|VTK::|vtk[A-Z]\w*|lib(Qt[56]|vtk)\w*\.(so|a))')


class Target:
    def __init__(self, name, kind):
        self.name, self.kind = name, kind
        self.dirs, self.rdirs, self.sources, self.excludes = [], [], [], []
        self.links = defaultdict(list)   # public / private / interface -> items


def read_manifest(path):
    targets = {}
    with open(path, encoding='utf-8') as f:
        for line in f:
            fields = line.rstrip('\n').split('\t')
            if fields[0] == 'target':
                targets[fields[1]] = Target(fields[1], fields[2])
            elif fields[0] in ('dir', 'rdir', 'source', 'exclude'):
                getattr(targets[fields[1]], fields[0] + 's').append(fields[2])
            elif fields[0] == 'link':
                targets.setdefault(fields[1], Target(fields[1], 'IMPORTED')).links[fields[2]].append(fields[3])
    return targets


def files_in(root, folder, recursive, suffixes):
    base = os.path.join(root, folder)
    if not os.path.isdir(base):
        return []
    if recursive:
        walked = ((d, fs) for d, _, fs in os.walk(base))
    else:
        walked = [(base, os.listdir(base))]
    return sorted(os.path.relpath(os.path.join(d, f), root).replace(os.sep, '/')
                  for d, fs in walked for f in fs if f.endswith(suffixes))


def owned_files(root, target):
    """The target's sources and the headers of its folders."""
    files = set(target.sources)
    for folder in target.dirs:
        files.update(files_in(root, folder, False, SOURCE_SUFFIXES))
    for folder in target.rdirs:
        files.update(files_in(root, folder, True, SOURCE_SUFFIXES))
    return files - set(target.excludes)


def reachable(targets, start, scopes):
    """Targets whose headers `start` may include: its links of the given scopes, then the
    public links of those, transitively (what CMake passes on to a consumer)."""
    seen = set()
    todo = [item for scope in scopes for item in targets[start].links[scope]]
    while todo:
        name = todo.pop()
        if name in seen or name not in targets:
            continue
        seen.add(name)
        todo.extend(targets[name].links['public'])
    return seen


def project_folders(root):
    """The top folders of the project: an include that starts with one names a project header."""
    return {f for f in os.listdir(root) if not f.startswith('.') and os.path.isdir(os.path.join(root, f))
            and not os.path.exists(os.path.join(root, f, 'CMakeCache.txt'))}


def under(path, folder):
    return path == folder or path.startswith(folder + '/')


def check_includes(root, targets, program_folders=()):
    files = {name: owned_files(root, t) for name, t in targets.items() if t.kind != 'IMPORTED'}
    folders = project_folders(root)
    owner = {}
    for name, owned in files.items():
        if targets[name].kind == 'EXECUTABLE':
            continue   # executables own no headers that others include
        for f in owned:
            owner.setdefault(f, name)
    # The headers beside a program's sources: shared between the test and benchmark programs.
    program_files = set()
    for name in files:
        if targets[name].kind == 'EXECUTABLE':
            for folder in {os.path.dirname(f) for f in files[name]}:
                program_files.update(files_in(root, folder, False, SOURCE_SUFFIXES))
    errors = []
    for name in sorted(files):
        allPublic = reachable(targets, name, ('public',))
        allLinks = reachable(targets, name, ('public', 'private'))
        isProgram = targets[name].kind == 'EXECUTABLE'
        for f in sorted(files[name]):
            isLibraryHeader = f.endswith(('.h', '.hpp')) and not isProgram
            with open(os.path.join(root, f), encoding='utf-8', errors='replace') as text:
                for number, line in enumerate(text, 1):
                    m = INCLUDE.match(line)
                    if not m or m.group(2) not in folders:
                        continue
                    header = m.group(1)
                    where = '%s:%d: %s includes "%s"' % (f, number, name, header)
                    target = owner.get(header)
                    if header in files[name] or (isProgram and target is None and header in program_files):
                        continue
                    if target is None:
                        errors.append('%s, which belongs to no target' % where)
                    elif target not in allLinks:
                        errors.append('%s of %s, but declares no link to %s' % (where, target, target))
                    elif isLibraryHeader and target not in allPublic:
                        # A header's includes reach every consumer: the link must be public.
                        errors.append('%s of %s in a header, but links %s only privately'
                                      % (where, target, target))
                    # The program's folder is the top floor: nothing below it looks up into it.
                    for top in program_folders:
                        if not isProgram and under(header, top) and not under(f, top):
                            errors.append('%s, a header of %s/, from below it' % (where, top))
    return errors


def check_folders(root, targets):
    """Every library is whole folders: its sources lie in the folders it declares, it leaves
    none of their files to another target, and no folder belongs to two libraries."""
    errors = []
    folder_owners = defaultdict(set)
    for name in sorted(targets):
        target = targets[name]
        if target.kind not in ('STATIC_LIBRARY', 'OBJECT_LIBRARY'):
            continue
        for excluded in target.excludes:
            errors.append('%s leaves %s of its folders to others' % (name, excluded))
        for source in target.sources:
            folder = os.path.dirname(source)
            if folder not in target.dirs and not any(under(folder, r) for r in target.rdirs):
                errors.append('%s takes %s from a folder that is not its own' % (name, source))
        for folder in target.dirs:
            folder_owners[folder].add(name)
        for top in target.rdirs:
            for d, subdirs, _ in os.walk(os.path.join(root, top)):
                subdirs.sort()
                folder_owners[os.path.relpath(d, root).replace(os.sep, '/')].add(name)
    for folder in sorted(folder_owners):
        if len(folder_owners[folder]) > 1:
            errors.append('%s: folder of %s' % (folder, ' and '.join(sorted(folder_owners[folder]))))
    return errors


def strongly_connected(graph):
    """The sets of more than one node of `graph` (node -> successors) that reach each other."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(graph.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            part = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                part.add(w)
                if w == v:
                    break
            if len(part) > 1:
                found.append(part)
    for v in sorted(set(graph) | {w for ws in graph.values() for w in ws}):
        if v not in index:
            visit(v)
    return found


def check_loops(root, targets):
    """No two folders of the GUI's libraries include each other, directly or through siblings:
    below every folder its subfolders stand in floors, and an include from one subfolder's tree
    into another's goes down only. Each direction of a loop is reported with its first include."""
    files = set()
    for name, target in targets.items():
        if target.kind.endswith('LIBRARY') and not is_core(target):
            files.update(owned_files(root, target))
    arrows = defaultdict(list)    # (parent, from subfolder, to subfolder) -> includes
    for f in sorted(files):
        with open(os.path.join(root, f), encoding='utf-8', errors='replace') as text:
            for number, line in enumerate(text, 1):
                m = QUOTED_INCLUDE.match(line)
                if not m or m.group(1) not in files:
                    continue
                source, header = f.split('/'), m.group(1).split('/')
                depth = 0
                while depth < min(len(source), len(header)) - 1 and source[depth] == header[depth]:
                    depth += 1
                if depth == len(source) - 1 or depth == len(header) - 1:
                    continue   # a file of the parent folder itself stands beside its subfolders
                arrows[('/'.join(source[:depth]), source[depth], header[depth])].append(
                    '%s:%d: includes "%s"' % (f, number, m.group(1)))
    graphs = defaultdict(lambda: defaultdict(set))
    for parent, a, b in arrows:
        graphs[parent][a].add(b)
    errors = []
    for parent in sorted(graphs):
        for part in strongly_connected(graphs[parent]):
            where = parent + '/' if parent else ''
            for (p, a, b), includes in sorted(arrows.items()):
                if p == parent and a in part and b in part:
                    errors.append('%s: %s%s includes %s%s (%d include(s)), which includes it back'
                                  % (includes[0], where, a, where, b, len(includes)))
    return errors


def is_core(target):
    folders = target.dirs + target.rdirs + target.sources
    return (target.kind.endswith('LIBRARY') and folders
            and all(f == 'tavri' or f.startswith('tavri/') for f in folders))


def check_core_links(root, targets):
    errors = []
    for name in sorted(targets):
        target = targets[name]
        if not is_core(target):
            continue
        # Every link counts, private ones too: a static library passes them on to the program.
        paths, todo = {}, [(item, [name]) for scope in ('public', 'private') for item in target.links[scope]]
        while todo:
            item, path = todo.pop(0)
            if item in paths:
                continue
            paths[item] = path + [item]
            if GUI_LINK.search(item):
                errors.append('%s is a core target but links %s' % (name, ' -> '.join(paths[item][1:])))
                continue
            if item in targets:
                todo.extend((sub, paths[item]) for scope in ('public', 'private', 'interface')
                            for sub in targets[item].links[scope])
    return errors


def guard_lines(directives):
    """Line numbers of a classic include guard: the first directive `#ifndef X` right before
    `#define X`, closed by the last directive `#endif`. Such a guard is not conditional
    compilation (the headers here use #pragma once, but a guard does no harm)."""
    if (len(directives) >= 3 and directives[0][1:3] == ('ifndef', directives[1][2])
            and directives[1][1] == 'define' and directives[-1][1] == 'endif'):
        return {directives[0][0], directives[1][0], directives[-1][0]}
    return set()


def source_lines(root, skip):
    """(relative path, file name, lines) of every source file below the root, leaving out the
    skipped folders, hidden folders and build trees."""
    skipped = {os.path.normpath(os.path.join(root, s)) for s in skip}
    for d, subdirs, fs in os.walk(root):
        subdirs[:] = sorted(s for s in subdirs if not s.startswith('.')
                            and os.path.normpath(os.path.join(d, s)) not in skipped
                            and not os.path.exists(os.path.join(d, s, 'CMakeCache.txt')))
        for f in sorted(fs):
            if not f.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(d, f)
            with open(path, encoding='utf-8', errors='replace') as text:
                yield os.path.relpath(path, root).replace(os.sep, '/'), f, text.readlines()


def check_conditionals(root, skip):
    """No conditional compilation (#if, #ifdef, #ifndef, #elif) outside tavri/platform."""
    errors = []
    for rel, f, lines in source_lines(root, skip):
        directives = [(n, m.group(1), m.group(2)) for n, line in enumerate(lines, 1)
                      for m in [DIRECTIVE.match(line)] if m]
        guard = guard_lines(directives) if f.endswith(('.h', '.hpp')) else set()
        for n, line in enumerate(lines, 1):
            if n not in guard and CONDITIONAL.match(line):
                errors.append('%s:%d: conditional compilation outside tavri/platform: %s'
                              % (rel, n, line.strip()))
    return errors


# A modal dialog or message box started past the prompts: a static box or file, colour, input
# or font dialog, or a dialog's exec().
DIRECT_PROMPT = re.compile(r'\bQMessageBox::(critical|warning|information|question|about|aboutQt)\s*\('
                           r'|\bQ(File|Color|Input|Font)Dialog::get\w+\s*\('
                           r'|(\.|->)\s*exec\s*\(\s*\)')
STRING_OR_COMMENT = re.compile(r'"(?:\\.|[^"\\])*"|//.*$')


def check_prompts(root, skip):
    """No modal prompt outside Common/prompts starts on its own: each runs through prompts(), so
    that a test answers it. The tests and the benchmarks are not the program."""
    errors = []
    for rel, _, lines in source_lines(root, ['tests', 'bench', 'Common/prompts'] + skip):
        for n, line in enumerate(lines, 1):
            if line.lstrip().startswith(('*', '/*')):
                continue
            m = DIRECT_PROMPT.search(STRING_OR_COMMENT.sub('""', line))
            if m:
                errors.append('%s:%d: a prompt past prompts(): %s' % (rel, n, m.group(0).strip()))
    return errors


def code_lines(path, count):
    """The first `count` lines that are neither blank nor a comment, trailing comments removed."""
    lines = []
    in_comment = False
    with open(path, encoding='utf-8', errors='replace') as f:
        for line in f:
            text = line.strip()
            if in_comment:
                in_comment = '*/' not in text
                continue
            if not text or text.startswith('//'):
                continue
            if text.startswith('/*'):
                in_comment = '*/' not in text
                continue
            lines.append(re.sub(r'\s*//.*$', '', text) if text.startswith('#include') else text)
            if len(lines) == count:
                break
    return lines + [''] * (count - len(lines))


def first_code_line(path):
    """The first line that is neither blank nor a comment."""
    return code_lines(path, 1)[0]


class ProjectIncludes:
    """The project files a file includes with #include "...", directly and through others, as
    the preprocessor would find them below the root. A file with conditional directives is not
    followed: what it includes is not known without the compiler."""

    def __init__(self, root):
        self.root = root
        self.direct_ = {}
        self.closure_ = {}

    def direct(self, name):
        if name not in self.direct_:
            found = []
            path = os.path.join(self.root, name)
            if os.path.isfile(path):
                with open(path, encoding='utf-8', errors='replace') as f:
                    lines = f.readlines()
                directives = [(n, m.group(1), m.group(2)) for n, line in enumerate(lines, 1)
                              for m in [DIRECTIVE.match(line)] if m]
                guard = guard_lines(directives)
                if not any(n not in guard and CONDITIONAL.match(lines[n - 1]) for n, _, _ in directives):
                    in_comment = False
                    for line in lines:
                        text = line.strip()
                        if in_comment:
                            in_comment = '*/' not in text
                            continue
                        if text.startswith('/*'):
                            in_comment = '*/' not in text
                            continue
                        m = QUOTED_INCLUDE.match(text)
                        if m and os.path.isfile(os.path.join(self.root, m.group(1))):
                            found.append(m.group(1))
            self.direct_[name] = found
        return self.direct_[name]

    def closure(self, name):
        """Every project file that compiling `name` reads, `name` left out."""
        if name not in self.closure_:
            seen = set()
            todo = list(self.direct(name))
            while todo:
                item = todo.pop()
                if item not in seen:
                    seen.add(item)
                    todo.extend(self.direct(item))
            seen.discard(name)
            self.closure_[name] = seen
        return self.closure_[name]

    def may_follow(self, earlier, later):
        """Whether `later`, compiled right after `earlier` in one translation unit, still
        compiles as it does alone: it includes `earlier` (and so all that comes with it)."""
        return earlier in self.closure(later) and later not in self.closure(earlier)


def plan_header_units(includes, headers, heads):
    """The fewest chains that hold every header, each chain one translation unit in which every
    header may follow the one before it; `heads` open their chain (other proofs rely on their
    being compiled first). A minimum path cover: a maximum matching of header to successor."""
    headers = sorted(headers)
    successors = {a: [b for b in headers if b not in heads and b != a and includes.may_follow(a, b)]
                  for a in headers}
    predecessor = {}

    def augment(a, seen):
        for b in successors[a]:
            if b not in seen:
                seen.add(b)
                if b not in predecessor or augment(predecessor[b], seen):
                    predecessor[b] = a
                    return True
        return False

    for a in headers:
        augment(a, set())
    successor = {a: b for b, a in predecessor.items()}
    chains = []
    for header in headers:
        if header not in predecessor:
            chain = [header]
            while chain[-1] in successor:
                chain.append(successor[chain[-1]])
            chains.append(chain)
    return chains


def write_unit_plan(root, needs, plan):
    includes = ProjectIncludes(root)
    wanted = defaultdict(list)
    heads = set()
    for target, header, head in read_table(needs):
        wanted[target].append(header)
        if head == '1':
            heads.add(header)
    with open(plan, 'w', encoding='utf-8') as f:
        for target in wanted:
            for chain in plan_header_units(includes, wanted[target], heads):
                f.write('\t'.join([target] + chain) + '\n')


def read_table(path):
    with open(path, encoding='utf-8') as f:
        return [line.rstrip('\n').split('\t') for line in f if line.strip()]


def check_proven(root, manifest, units):
    """Headers left out of the header check because a translation unit compiles each one first:
    the header guards itself (#pragma once, the second inclusion the header check would make),
    and either a library source starts with it and opens its unity batch, or another header
    that is compiled first starts with it right after its #pragma once (that header has a
    unit of the header check, or is itself such a header)."""
    errors = []
    entries = read_table(manifest)
    unit_rows = read_table(units) if units else []
    unit_of = {(target, header): unit for target, header, unit in unit_rows}
    errors += check_shared_units(root, unit_rows)
    proven = {(target, header): source for target, header, source, _ in entries}
    for target, header, source, unity in entries:
        if first_code_line(os.path.join(root, header)) != '#pragma once':
            errors.append('%s: does not start with #pragma once' % header)
        if source.endswith('.h'):
            errors += check_opened_by_header(root, target, header, source, proven, unit_of)
            continue
        source_path = os.path.normpath(os.path.join(root, source))
        if first_code_line(source_path) != '#include "%s"' % header:
            errors.append('%s: not compiled alone: %s does not start with #include "%s"'
                          % (header, source, header))
        elif unity:
            unity_path = os.path.join(root, unity)
            first = first_code_line(unity_path) if os.path.exists(unity_path) else ''
            m = re.match(r'#include "([^"]+)"$', first)
            if not m or os.path.normpath(os.path.join(root, m.group(1))) != source_path:
                errors.append('%s: not compiled alone: %s does not start with %s' % (header, unity, source))
    return errors


def check_shared_units(root, rows):
    """Units that compile several headers: each header follows one it includes itself, so that
    what comes before it in the unit is what it brings along anyway."""
    errors = []
    includes = ProjectIncludes(root)
    listed = defaultdict(set)
    for _, header, unit in rows:
        listed[unit].add(header)
    for unit in sorted(listed):
        path = os.path.join(root, unit)
        if not os.path.exists(path):
            continue   # not generated: the header check's build reports it
        with open(path, encoding='utf-8', errors='replace') as f:
            order = [m.group(1) for line in f for m in [QUOTED_INCLUDE.match(line)] if m]
        order = [h for i, h in enumerate(order) if i == 0 or order[i - 1] != h]
        for header in sorted(listed[unit] - set(order)):
            errors.append('%s: not compiled alone: %s does not include it' % (header, unit))
        for earlier, later in zip(order, order[1:]):
            if not includes.may_follow(earlier, later):
                errors.append('%s: not compiled alone: follows %s in %s, which it does not include'
                              ' (configure again to plan the units anew)'
                              % (later, earlier, unit))
    return errors


def check_opened_by_header(root, target, header, opener, proven, unit_of):
    """The claim that `opener`, compiled first in a translation unit, starts with `header`."""
    if code_lines(os.path.join(root, opener), 2) != ['#pragma once', '#include "%s"' % header]:
        return ['%s: not compiled alone: %s does not include it right after #pragma once'
                % (header, opener)]
    seen = {header}
    while (target, opener) in proven and proven[(target, opener)].endswith('.h'):
        if opener in seen:
            return ['%s: not compiled alone: %s starts a cycle of headers' % (header, opener)]
        seen.add(opener)
        opener = proven[(target, opener)]
    if (target, opener) in proven:
        return []   # a library source opens it; that entry is checked on its own
    unit = unit_of.get((target, opener))
    unit = unit and os.path.join(root, unit)
    if unit and os.path.exists(unit) and first_code_line(unit) == '#include "%s"' % opener:
        return []
    return ['%s: not compiled alone: %s is not compiled first in a translation unit' % (header, opener)]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('check', choices=['includes', 'loops', 'folders', 'core-links', 'conditionals', 'prompts', 'proven', 'plan-units'])
    parser.add_argument('--root', default='.')
    parser.add_argument('--targets')
    parser.add_argument('--proven')
    parser.add_argument('--units', help='the header check\'s units: <target> <header> <unit file>')
    parser.add_argument('--needs', help='headers that need a unit: <target> <header> <1 when it opens its unit>')
    parser.add_argument('--plan', help='where plan-units writes the chains')
    parser.add_argument('--program-folder', action='append', default=[],
                        help='folder (relative to the root) whose headers no folder outside it includes')
    parser.add_argument('--skip', action='append', default=[],
                        help='folder (relative to the root) the conditionals and prompts checks leave out')
    args = parser.parse_args()
    if args.check == 'plan-units':
        write_unit_plan(args.root, args.needs, args.plan)
        return 0
    if args.check == 'conditionals':
        errors = check_conditionals(args.root, ['tavri/platform'] + args.skip)
    elif args.check == 'prompts':
        errors = check_prompts(args.root, args.skip)
    elif args.check == 'proven':
        errors = check_proven(args.root, args.proven, args.units)
    elif args.check == 'includes':
        errors = check_includes(args.root, read_manifest(args.targets), args.program_folder)
    elif args.check == 'loops':
        errors = check_loops(args.root, read_manifest(args.targets))
    elif args.check == 'folders':
        errors = check_folders(args.root, read_manifest(args.targets))
    else:
        errors = check_core_links(args.root, read_manifest(args.targets))
    for e in errors:
        print('error: ' + e)
    print('%s: %d finding(s)' % (args.check, len(errors)))
    return 1 if errors else 0


if __name__ == '__main__':
    sys.exit(main())
