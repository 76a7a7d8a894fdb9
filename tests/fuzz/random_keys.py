#!/usr/bin/env python3
# Random key scripts against the real environment, headless (WENKEYS/WENSCREEN), each run in a
# fresh drive tree on a generated file with long lines, tabs and control characters. A run
# passes when it ends with status 3 (keys used up) or 0 (after "Q"), within the time limit,
# with a well-formed screen file and no sanitizer report on standard error.
#   random_keys.py PROGRAM RUNS [SEED] [OUT_DIR]
# Environment: WORKERS (parallel runs, default 6), MAXLINES (lines of a generated file, 120).
# A failing run leaves its keys, file and standard error in OUT_DIR (default
# /tmp/wen-random-keys) as caseN.keys, caseN.hv, caseN.err.
import os, random, subprocess, sys, shutil, tempfile, concurrent.futures as cf

PCWEN = os.path.abspath(sys.argv[1])
RUNS = int(sys.argv[2])
SEED = int(sys.argv[3]) if len(sys.argv) > 3 else 1
OUT = sys.argv[4] if len(sys.argv) > 4 else '/tmp/wen-random-keys'
os.makedirs(OUT, exist_ok=True)

SPECIAL = ['<Enter>', '<Esc>', '<Tab>', '<BS>', '<Del>', '<Ins>', '<Up>', '<Down>', '<Left>',
           '<Right>', '<F1>', '<F2>', '<F3>', '<F4>', '<Alt-c>', '<lt>'] + \
          ['<C-%s>' % c for c in 'abcdefghijklmnopqrstuvwxyz']
NAMES = ['x', 'f', 'a.hv', 'long' + 'n' * 60, 'c:x', 'c:\\varisk\\tmp\\y', 'd:nope', 'sub\\z',
         'nul', '', 'a.hv.bak', '%', '.', '..', 'a b']
COMMANDS = [':w', ':w {n}', ':e {n}', ':e', ':r {n}', ':f {n}', ':f', ':e!',
            ':{a}w {n}', ':{a},{a}w {n}', ':{a},{a}r {n}', ':{a}', ':{a};', ':{a},{a}=', ':=',
            ':V', ':X', ':{a},{a}m', ':{a}r {n}', ':{a},{a}', ':#', ':z', ':{a}e {n}']

def addr(r):
    return r.choice(['1', '5', '0', '$', '.', '+', '-', '.+3', '$-2', '99999999999', '-5',
                     str(r.randint(0, 400)), '', ',', '+++', '2147483647'])

def piece(r):
    k = r.random()
    if k < 0.30:
        return r.choice('abcdefghijklmnoprstuvwxyzABCDEFGHIJKLMNOPRSTUVWXYZ0123456789;<>[]=+-.$,#!/?{} ')
    if k < 0.55:
        return r.choice(SPECIAL)
    if k < 0.80:
        c = r.choice(COMMANDS)
        while '{a}' in c: c = c.replace('{a}', addr(r), 1)
        c = c.replace('{n}', r.choice(NAMES))
        return c + r.choice(['<Enter>', '<Enter>', '<Enter>', '<Esc>', '<BS><Enter>', ''])
    if k < 0.88:
        return 'm' + ''.join(r.choice(['<Down>', '<Up>', '+', '-', '5', '<Enter>']) for _ in range(r.randint(0, 6))) + r.choice(['m', 'w', ':w x<Enter>', 'X', 'd', ''])
    if k < 0.94:
        return ':' + ''.join(r.choice(SPECIAL + list('abc:;,1$ w')) for _ in range(r.randint(0, 90))) + '<Enter>'
    return chr(r.randint(0x80, 0xff)) if r.random() < 0.5 else chr(r.randint(1, 31))

def make_text(r):
    lines = []
    for _ in range(r.randint(0, int(os.environ.get('MAXLINES', '120')))):
        k = r.random()
        if k < 0.1:
            lines.append(b'x' * r.randint(95, 700))
        elif k < 0.2:
            lines.append(b'\t' * r.randint(1, 40) + b'tabbed\tline\t')
        elif k < 0.3:
            lines.append(bytes(r.randint(0, 255) for _ in range(r.randint(0, 150))).replace(b'\n', b''))
        elif k < 0.35:
            lines.append(b'')
        else:
            lines.append(b'        ' * r.randint(0, 3) + b'procedure line %d = begin end;' % r.randint(0, 999))
    sep = r.choice([b'\n', b'\r\n'])
    body = sep.join(lines)
    if r.random() < 0.5: body += sep
    if r.random() < 0.1: body += b'\x1amore after ctrl-z'
    return body

def run(i):
    r = random.Random(SEED * 1000003 + i)
    root = tempfile.mkdtemp(prefix='wenkeys.')
    try:
        os.makedirs(root + '/drives/c/varisk/tmp')
        os.makedirs(root + '/work/sub')
        os.makedirs(root + '/path')
        text = make_text(r)
        open(root + '/work/a.hv', 'wb').write(text)
        n = r.randint(1, 400) if r.random() < 0.8 else r.randint(400, 3000)
        keys = ''.join(piece(r) for _ in range(n))
        if r.random() < 0.3: keys += 'Q'
        kb = keys.encode('latin1')
        open(root + '/keys', 'wb').write(kb)
        env = {'HVDRIVES': root + '/drives', 'WENKEYS': root + '/keys', 'WENSCREEN': root + '/screen',
               'PATH': root + '/path', 'HOME': root, 'TERM': 'dumb',
               'ASAN_OPTIONS': 'detect_leaks=1:abort_on_error=0', 'UBSAN_OPTIONS': 'print_stacktrace=1:halt_on_error=1'}
        args = [PCWEN] + (['a.hv'] if r.random() < 0.9 else [])
        try:
            p = subprocess.run(args, cwd=root + '/work', env=env, stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=30)
            status, err = p.returncode, p.stderr
        except subprocess.TimeoutExpired as e:
            status, err = 'timeout', e.stderr or b''
        ok = status in (0, 3) and b'Sanitizer' not in err and b'runtime error' not in err
        try:
            lines = open(root + '/screen', 'rb').read().decode('utf-8').split('\n')
            shape = len(lines) == 52 and all(len(l) == 80 for l in lines[:25]) and \
                lines[25].startswith('cursor ') and all(len(l) == 160 for l in lines[26:51])
        except Exception:
            shape = False
        if not shape:
            ok = False; err = b'bad screen file\n' + err
        if not ok:
            base = '%s/case%d' % (OUT, i)
            open(base + '.keys', 'wb').write(kb)
            open(base + '.hv', 'wb').write(text)
            open(base + '.err', 'wb').write(('status %s\n' % status).encode() + err)
        return i, status, ok, len(kb)
    finally:
        shutil.rmtree(root, ignore_errors=True)

bad = 0; keysum = 0; counts = {}
with cf.ThreadPoolExecutor(max_workers=int(os.environ.get('WORKERS', '6'))) as ex:
    for i, status, ok, nk in ex.map(run, range(RUNS)):
        keysum += nk
        counts[status] = counts.get(status, 0) + 1
        if not ok:
            bad += 1
            print('FAIL', i, status, flush=True)
print('runs', RUNS, 'failed', bad, 'statuses', counts, 'key bytes', keysum)
