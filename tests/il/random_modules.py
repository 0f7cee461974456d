#!/usr/bin/env python3
"""Random generator of error-free modules of tolvar's scalar subset.

Usage:
  random_modules.py SEED [OUTDIR]       writes OUTDIR/Dt<SEED>.mod (default .)
  random_modules.py --range FIRST LAST OUTDIR
                                        writes Dt<FIRST>.mod .. Dt<LAST>.mod

Each module carries "(* exit: N *)", the exit status computed by the
generator's own model of the program (PIM/ISO meaning), which il_check.py
compares with the interpreted IL and with GNU Modula-2's program.

Every program is generated from a fixed seed and then executed by the model;
any construct whose meaning would leave the common ground of tolvar and
ISO/PIM Modula-2 (overflow, DIV/MOD with a negative or zero operand, a
subrange violation, a CASE without a matching label and without ELSE, a
non-finite or zero-divided REAL, too many steps) is replaced by a harmless
literal, and the program is executed again, until it runs clean.
"""

import random
import sys
import os

INT_MIN, INT_MAX = -(1 << 31), (1 << 31) - 1
STEP_LIMIT = 20000

# ---------------------------------------------------------------- AST


class E:
    """Expression node. kind: lit var const bin neg not cmp."""

    def __init__(self, kind, ty, **kw):
        self.kind = kind
        self.ty = ty          # 'int' 'card' 'bool' 'char' 'real' ('enum', k)
        self.op = kw.get('op')
        self.opt = kw.get('opt')   # operator text (AND / &, # / <>, ...)
        self.kids = kw.get('kids', [])
        self.val = kw.get('val')
        self.text = kw.get('text')
        self.name = kw.get('name')
        self.paren = kw.get('paren', False)

    def become(self, other):
        # an index or set element keeps the range it must lie in, and the
        # values it must not take
        keep = {k: v for k, v in self.__dict__.items() if k in ('rng', 'avoid')}
        self.__dict__ = dict(other.__dict__)
        self.__dict__.update(keep)


class S:
    """Statement node. kind: assign if while repeat loop for case exit."""

    def __init__(self, kind, **kw):
        self.kind = kind
        self.__dict__.update(kw)


class Unsafe(Exception):
    def __init__(self, node, why):
        Exception.__init__(self, why)
        self.node = node
        self.why = why


class TooLong(Exception):
    pass


class ExitLoop(Exception):
    pass


# ---------------------------------------------------------------- rendering

# precedence levels: 0 expression, 1 simple expression, 2 term, 3 factor
LEVEL = {'+': 1, '-': 1, 'OR': 1, '*': 2, '/': 2, 'DIV': 2, 'MOD': 2, 'AND': 2}

# Node kinds that an extension of the generator adds (whole_modules.py):
# kind -> the function that renders such a node, and its precedence level.
EXTRA_RENDER = {}
EXTRA_LEVEL = {}
EXTRA_STAT_RENDER = {}


def node_level(e):
    if e.kind == 'bin':
        return LEVEL[e.op]
    if e.kind in ('neg', 'pos'):
        return 1
    if e.kind == 'cmp':
        return 0
    return EXTRA_LEVEL.get(e.kind, 3)


def render(e, need=0):
    s = render_raw(e)
    if node_level(e) < need or e.paren:
        s = '(' + s + ')'
    return s


def render_raw(e):
    k = e.kind
    if k in EXTRA_RENDER:
        return EXTRA_RENDER[k](e)
    if k == 'lit':
        return e.text
    if k in ('var', 'const'):
        return e.name
    if k == 'bin':
        lv = LEVEL[e.op]
        return '%s %s %s' % (render(e.kids[0], lv), e.opt or e.op, render(e.kids[1], lv + 1))
    if k == 'neg':
        return '-' + render(e.kids[0], 2)
    if k == 'pos':
        return '+' + render(e.kids[0], 2)
    if k == 'not':
        return '%s%s' % (e.opt, render(e.kids[0], 3))
    if k == 'cmp':
        return '%s %s %s' % (render(e.kids[0], 1), e.opt or e.op, render(e.kids[1], 1))
    raise ValueError(k)


LAYOUT = random.Random(0)


def render_stats(seq, ind):
    out = []
    for i, s in enumerate(seq):
        lines = render_stat(s, ind)
        if i < len(seq) - 1:
            lines[-1] += ';'
        elif LAYOUT.random() < 0.05:
            lines[-1] += ';'          # an empty statement follows
        out.extend(lines)
    return out


def render_else_end(els, p, ind):
    """The ELSE part, when there is one, and the END of IF or CASE."""
    out = [] if els is None else [p + 'ELSE'] + render_stats(els, ind + 1)
    return out + [p + 'END']


def render_stat(s, ind):
    p = '  ' * ind
    k = s.kind
    if k in EXTRA_STAT_RENDER:
        return EXTRA_STAT_RENDER[k](s, ind)
    if k == 'assign':
        return [p + '%s := %s' % (s.target, render(s.expr))]
    if k == 'exit':
        return [p + 'EXIT']
    if k == 'if':
        out = []
        for i, (c, body) in enumerate(s.arms):
            out.append(p + ('IF %s THEN' if i == 0 else 'ELSIF %s THEN') % render(c))
            out.extend(render_stats(body, ind + 1))
        return out + render_else_end(s.els, p, ind)
    if k == 'while':
        return ([p + 'WHILE %s DO' % render(s.cond)] + render_stats(s.body, ind + 1)
                + [p + 'END'])
    if k == 'repeat':
        return ([p + 'REPEAT'] + render_stats(s.body, ind + 1)
                + [p + 'UNTIL %s' % render(s.cond)])
    if k == 'loop':
        return [p + 'LOOP'] + render_stats(s.body, ind + 1) + [p + 'END']
    if k == 'for':
        by = '' if s.step is None else ' BY %s' % s.steptext
        return ([p + 'FOR %s := %s TO %s%s DO' % (s.var, render(s.lo), render(s.hi), by)]
                + render_stats(s.body, ind + 1) + [p + 'END'])
    if k == 'case':
        out = [p + 'CASE %s OF' % render(s.sel)]
        first = True
        for labels, body in s.arms:
            lead = '  ' if first else '| '
            first = False
            if labels is None:          # an empty arm
                out.append(p + lead.rstrip())
                continue
            lt = ', '.join(render_label(l) for l in labels)
            out.append(p + lead + lt + ':')
            out.extend(render_stats(body, ind + 2))
        return out + render_else_end(s.els, p, ind)
    raise ValueError(k)


def render_label(l):
    if l[1] is None:
        return l[0][0]
    return '%s..%s' % (l[0][0], l[1][0])


# ---------------------------------------------------------------- model


class Model:
    def __init__(self, prog):
        self.p = prog
        self.env = {}
        self.steps = 0

    def tick(self):
        self.steps += 1
        if self.steps > STEP_LIMIT:
            raise TooLong()

    def chk_int(self, e, v):
        lo = 0 if e.ty == 'card' else INT_MIN
        if not (lo <= v <= INT_MAX):
            raise Unsafe(e, 'range')
        return v

    def ev(self, e):
        k = e.kind
        if k == 'lit':
            return e.val
        if k == 'var':
            return self.env[e.name]
        if k == 'const':
            return self.p.consts[e.name][1]
        if k == 'neg':
            v = -self.ev(e.kids[0])
            if e.ty == 'real':
                return self.chk_real(e, v)
            return self.chk_int(e, v)
        if k == 'not':
            return not self.ev(e.kids[0])
        if k == 'pos':
            return self.ev(e.kids[0])
        a = self.ev(e.kids[0])
        b = self.ev(e.kids[1])
        op = e.op
        if k == 'cmp':
            return {'=': a == b, '#': a != b, '<': a < b, '<=': a <= b,
                    '>': a > b, '>=': a >= b}[op]
        if op == 'AND':
            return a and b
        if op == 'OR':
            return a or b
        if e.ty == 'real':
            if op == '/':
                if b == 0.0:
                    raise Unsafe(e, 'real division by zero')
                v = a / b
            else:
                v = {'+': a + b, '-': a - b, '*': a * b}[op]
            return self.chk_real(e, v)
        if op in ('DIV', 'MOD'):
            if a < 0 or b <= 0:
                raise Unsafe(e, 'div/mod operands')
            return a // b if op == 'DIV' else a % b
        v = {'+': a + b, '-': a - b, '*': a * b}[op]
        return self.chk_int(e, v)

    def chk_real(self, e, v):
        if v != v or abs(v) > 1e12 or (v != 0.0 and abs(v) < 1e-12):
            raise Unsafe(e, 'real range')
        return v

    def run_seq(self, seq):
        for s in seq:
            self.run(s)

    def run(self, s):
        self.tick()
        k = s.kind
        if k == 'assign':
            v = self.ev(s.expr)
            info = self.p.vars[s.target]
            if info.get('lo') is not None and not (info['lo'] <= v <= info['hi']):
                raise Unsafe(s, 'subrange')
            if info['ty'] == 'card' and v < 0:
                raise Unsafe(s, 'subrange')
            if info['ty'] == 'int' and s.expr.ty == 'card' and v > INT_MAX:
                raise Unsafe(s, 'subrange')
            self.env[s.target] = v
        elif k == 'exit':
            raise ExitLoop()
        elif k == 'if':
            for c, body in s.arms:
                if self.ev(c):
                    self.run_seq(body)
                    return
            if s.els is not None:
                self.run_seq(s.els)
        elif k == 'while':
            while self.ev(s.cond):
                self.tick()
                self.run_seq(s.body)
        elif k == 'repeat':
            while True:
                self.tick()
                self.run_seq(s.body)
                if self.ev(s.cond):
                    break
        elif k == 'loop':
            try:
                while True:
                    self.tick()
                    self.run_seq(s.body)
            except ExitLoop:
                pass
        elif k == 'for':
            lo = self.ev(s.lo)
            hi = self.ev(s.hi)
            step = 1 if s.step is None else s.step
            info = self.p.vars[s.var]
            rg = range(lo, hi + 1, step) if step > 0 else range(lo, hi - 1, step)
            if len(rg) > 60:
                raise Unsafe(s, 'for too long')
            vals = list(rg)
            if info.get('lo') is not None:
                for v in vals + [lo]:
                    if not (info['lo'] <= v <= info['hi']):
                        raise Unsafe(s, 'for subrange')
            for v in vals:
                self.tick()
                self.env[s.var] = v
                self.run_seq(s.body)
            # the value after the loop is not defined; nothing reads it
            self.env[s.var] = None
        elif k == 'case':
            v = self.ev(s.sel)
            for labels, body in s.arms:
                if labels is None:
                    continue
                for l in labels:
                    lo = l[0][1]
                    hi = lo if l[1] is None else l[1][1]
                    if lo <= v <= hi:
                        self.run_seq(body)
                        return
            if s.els is None:
                raise Unsafe(s, 'case without match')
            self.run_seq(s.els)
        else:
            raise ValueError(k)


# ---------------------------------------------------------------- generator

ENUM_NAMES = [
    ['Red', 'Green', 'Blue', 'Cyan', 'Magenta', 'Yellow', 'Black'],
    ['Mon', 'Tue', 'Wed', 'Thu', 'Fri', 'Sat', 'Sun'],
    ['North', 'East', 'South', 'West'],
]
CHARS = list('abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789 .+*#') + ["'", '"']


def char_text(c, rnd):
    if c == "'":
        return '"\'"'
    if c == '"':
        return '\'"\''
    return ('"%s"' if rnd.random() < 0.15 else "'%s'") % c


class Prog:
    pass


class Gen:
    def __init__(self, seed):
        self.seed = seed
        self.r = random.Random(seed)
        self.p = Prog()
        self.p.model = Model    # the class that runs the program
        self.p.static_extra = None  # further checks of static_problem, or None
        self.p.vars = {}        # name -> info dict
        self.p.consts = {}      # name -> (ty, value, text)
        self.p.enums = []       # list of lists of names
        self.p.subtypes = []    # (name, lo, hi)
        self.active_for = []    # FOR control variables whose body is being generated
        self.loop_depth = 0
        self.counter_n = 0
        self.for_free = []
        self.nid = 0

    # -- declarations
    def declare(self):
        r = self.r
        ne = r.choice([0, 1, 1, 2])
        for i in range(ne):
            names = ENUM_NAMES[i][: r.randint(2, len(ENUM_NAMES[i]))]
            self.p.enums.append(names)
        # constants
        cid = 0
        for _ in range(r.randint(0, 4)):
            v = r.choice([0, 1, 2, 3, 5, 7, 10, 12, 100, 255, 1000, -1, -3, -7, -100])
            if v > 0 and r.random() < 0.3:
                txt = '0%XH' % v
            else:
                txt = str(v)
            self.p.consts['K%d' % cid] = ('int', v, txt)
            cid += 1
        for _ in range(r.randint(0, 2)):
            v = r.choice(CHARS)
            self.p.consts['C%d' % cid] = ('char', ord(v), char_text(v, r))
            cid += 1
        for _ in range(r.randint(0, 2)):
            v = r.random() < 0.5
            self.p.consts['B%d' % cid] = ('bool', v, 'TRUE' if v else 'FALSE')
            cid += 1
        for _ in range(r.randint(0, 3)):
            txt, v = self.real_lit_text(allow_zero=True)
            self.p.consts['R%d' % cid] = ('real', v, txt)
            cid += 1
        # variables
        def add(name, ty, **kw):
            d = {'ty': ty, 'role': 'normal'}
            d.update(kw)
            self.p.vars[name] = d
        n = 0
        for _ in range(r.randint(2, 5)):
            add('i%d' % n, 'int'); n += 1
        for _ in range(r.randint(0, 3)):
            # every subrange holds 0: gm2 rejects assignments between subranges
            # that do not overlap, even in code that never runs
            lo = r.choice([0, 0, 0, -1, -5, -20])
            hi = max(0, lo + r.choice([3, 9, 20, 100]))
            named = r.random() < 0.5
            tname = None
            if named:
                tname = 'Sub%d' % len(self.p.subtypes)
                self.p.subtypes.append((tname, lo, hi))
            add('s%d' % n, 'int', lo=lo, hi=hi, tname=tname); n += 1
        for _ in range(r.randint(0, 2)):
            add('u%d' % n, 'card'); n += 1
        for _ in range(r.randint(1, 3)):
            add('b%d' % n, 'bool'); n += 1
        for _ in range(r.randint(0, 3)):
            add('c%d' % n, 'char'); n += 1
        for _ in range(r.randint(0, 3)):
            add('r%d' % n, 'real'); n += 1
        for k in range(len(self.p.enums)):
            for _ in range(r.randint(1, 2)):
                add('e%d' % n, ('enum', k)); n += 1
        for j in range(r.randint(1, 3)):
            add('f%d' % j, 'int', role='for')
            self.for_free.append('f%d' % j)
        if r.random() < 0.3:
            add('fs', 'int', role='for', lo=0, hi=30, tname=None)
            self.for_free.append('fs')
        if r.random() < 0.3:
            add('fu', 'card', role='for')
            self.for_free.append('fu')
        add('hh', 'int', role='hash')
        add('ob', 'int', role='hash')
        ec = r.choice(['int'] * 6 + ['sub', 'card'])
        if ec == 'sub':
            add('ExitCode', 'int', role='exit', lo=0, hi=255, tname=None)
        else:
            add('ExitCode', ec, role='exit')

    def real_lit_text(self, allow_zero=False):
        r = self.r
        choices = [0.5, 1.5, 2.5, 0.25, 3.0, 10.0, 0.1, 0.75, 100.0, 2.0, 1.0, 7.125]
        if allow_zero:
            choices += [0.0]
        v = r.choice(choices)
        form = r.random()
        if v == 0.0:
            txt = r.choice(['0.0', '0.00', '0.0E0'])
        elif form < 0.6:
            txt = repr(v)
        elif form < 0.8:
            txt = '%sE-1' % repr(v * 10)
        else:
            txt = '%.4fE+1' % (v / 10)
        if allow_zero and r.random() < 0.2 and v != 0.0:
            return '-' + txt, -float(txt)
        return txt, float(txt)

    def var_names(self, ty, assignable=False):
        out = []
        for name, d in self.p.vars.items():
            if d['ty'] != ty:
                continue
            if d['role'] == 'normal':
                out.append(name)
            elif d['role'] == 'counter' and not assignable:
                out.append(name)
            elif d['role'] == 'for' and not assignable and name in self.active_for:
                out.append(name)
        return out

    def const_names(self, ty, nonneg=False):
        return [n for n, c in self.p.consts.items() if c[0] == ty and (not nonneg or c[1] >= 0)]

    def named(self, ty, x, p_var, p_const, vs, cs):
        """A variable of type ty when x < p_var and there is one, else a
        constant when x < p_const and there is one, else None."""
        if x < p_var and vs:
            return E('var', ty, name=self.r.choice(vs))
        if x < p_const and cs:
            return E('const', ty, name=self.r.choice(cs))
        return None

    # -- expressions
    def lit_int(self, card=False):
        r = self.r
        x = r.random()
        if x < 0.6:
            v = r.randint(0, 10)
        elif x < 0.85:
            v = r.randint(0, 300)
        elif x < 0.97:
            v = r.randint(0, 70000)
        else:
            v = r.choice([2147483647, 65535, 1000000, 46340])
        t = str(v)
        y = r.random()
        if y < 0.08 and v > 0:
            t = '0%XH' % v
        elif y < 0.12:
            t = '0' + t
        return E('lit', 'card' if card else 'int', val=v, text=t)

    def gen_int(self, d, card=False):
        r = self.r
        ty = 'card' if card else 'int'
        if d <= 0 or r.random() < 0.3:
            x = r.random()
            e = self.named(ty, x, 0.45, 0.6, self.var_names(ty), self.const_names('int', nonneg=card))
            return e if e else self.lit_int(card)
        x = r.random()
        if x < 0.12 and not card:
            e = E('neg', ty, kids=[self.gen_int(d - 1, card)])
        elif x < 0.16:
            e = E('pos', ty, kids=[self.gen_int(d - 1, card)])
        else:
            op = r.choice(['+', '+', '-', '-', '*', '*', 'DIV', 'MOD'])
            e = E('bin', ty, op=op, kids=[self.gen_int(d - 1, card), self.gen_int(d - 1, card)])
        if r.random() < 0.15:
            e.paren = True
        return e

    def gen_real(self, d):
        r = self.r
        if d <= 0 or r.random() < 0.3:
            vs, cs = self.var_names('real'), self.const_names('real')
            e = self.named('real', r.random(), 0.45, 0.6, vs, cs)
            if e:
                return e
            t, v = self.real_lit_text()
            return E('lit', 'real', val=v, text=t)
        x = r.random()
        if x < 0.15:
            e = E('neg', 'real', kids=[self.gen_real(d - 1)])
        elif x < 0.19:
            e = E('pos', 'real', kids=[self.gen_real(d - 1)])
        else:
            op = r.choice(['+', '-', '*', '/'])
            e = E('bin', 'real', op=op, kids=[self.gen_real(d - 1), self.gen_real(d - 1)])
        if r.random() < 0.1:
            e.paren = True
        return e

    def gen_char(self):
        r = self.r
        vs, cs = self.var_names('char'), self.const_names('char')
        e = self.named('char', r.random(), 0.5, 0.65, vs, cs)
        if e:
            return e
        c = r.choice(CHARS)
        return E('lit', 'char', val=ord(c), text=char_text(c, r))

    def gen_enum(self, k):
        r = self.r
        vs = self.var_names(('enum', k))
        if vs and r.random() < 0.5:
            return E('var', ('enum', k), name=r.choice(vs))
        names = self.p.enums[k]
        i = r.randrange(len(names))
        return E('lit', ('enum', k), val=i, text=names[i])

    def gen_bool(self, d):
        r = self.r
        if d <= 0 or r.random() < 0.2:
            vs, cs = self.var_names('bool'), self.const_names('bool')
            x = r.random()
            e = self.named('bool', x, 0.5, 0.6, vs, cs)
            if e:
                return e
            if x < 0.75:
                v = r.random() < 0.5
                return E('lit', 'bool', val=v, text='TRUE' if v else 'FALSE')
            return self.gen_cmp(max(d - 1, 1))
        x = r.random()
        if x < 0.25:
            e = E('bin', 'bool', op='AND', opt=r.choice(['AND', '&']),
                  kids=[self.gen_bool(d - 1), self.gen_bool(d - 1)])
        elif x < 0.5:
            e = E('bin', 'bool', op='OR', opt='OR',
                  kids=[self.gen_bool(d - 1), self.gen_bool(d - 1)])
        elif x < 0.62:
            opt = r.choice(['NOT ', '~'])
            e = E('not', 'bool', opt=opt, kids=[self.gen_bool(d - 1)])
        else:
            e = self.gen_cmp(d - 1)
        if r.random() < 0.1:
            e.paren = True
        return e

    def gen_bool_plain(self, d):
        r = self.r
        vs, cs = self.var_names('bool'), self.const_names('bool')
        e = self.named('bool', r.random(), 0.6, 0.8, vs, cs)
        if e:
            return e
        v = r.random() < 0.5
        return E('lit', 'bool', val=v, text='TRUE' if v else 'FALSE')

    def gen_cmp(self, d):
        r = self.r
        kinds = ['int'] * 5 + ['bool']
        if self.var_names('card'):
            kinds += ['card']
        if self.var_names('char') or self.const_names('char'):
            kinds += ['char'] * 2
        if self.var_names('real') or self.const_names('real'):
            kinds += ['real'] * 2
        if self.p.enums:
            kinds += ['enum'] * 2
        k = r.choice(kinds)
        if k == 'bool':
            # gm2 12 miscompiles or crashes on = and # whose operand holds
            # AND, OR, NOT or a relation; the operands here are plain
            a, b = self.gen_bool_plain(d), self.gen_bool_plain(d)
            op = r.choice(['=', '#'])
        else:
            if k == 'int':
                a, b = self.gen_int(min(d, 2)), self.gen_int(min(d, 2))
            elif k == 'card':
                a, b = self.gen_int(min(d, 2), True), self.gen_int(min(d, 2), True)
            elif k == 'char':
                a, b = self.gen_char(), self.gen_char()
            elif k == 'real':
                a, b = self.gen_real(min(d, 2)), self.gen_real(min(d, 2))
            else:
                ek = r.randrange(len(self.p.enums))
                a, b = self.gen_enum(ek), self.gen_enum(ek)
            op = r.choice(['=', '#', '<', '<=', '>', '>='])
        opt = op
        if op == '#' and r.random() < 0.4:
            opt = '<>'
        return E('cmp', 'bool', op=op, opt=opt, kids=[a, b])

    def gen_expr_for(self, name):
        d = self.p.vars[name]
        ty = d['ty']
        r = self.r
        if ty == 'int':
            if d.get('lo') is not None:
                if r.random() < 0.5:
                    v = r.randint(d['lo'], d['hi'])
                    return E('lit', 'int', val=v, text=str(v)) if v >= 0 else \
                        E('neg', 'int', kids=[E('lit', 'int', val=-v, text=str(-v))])
            if self.var_names('card') and r.random() < 0.1:
                return self.gen_int(2, True)
            return self.gen_int(r.choice([1, 2, 3, 3, 5]))
        if ty == 'card':
            if r.random() < 0.15:
                return self.gen_int(2)
            return self.gen_int(r.randint(1, 3), True)
        if ty == 'bool':
            return self.gen_bool(r.randint(1, 3))
        if ty == 'char':
            return self.gen_char()
        if ty == 'real':
            return self.gen_real(r.randint(1, 3))
        return self.gen_enum(ty[1])

    def init_value(self, name):
        d = self.p.vars[name]
        ty = d['ty']
        r = self.r
        if ty in ('int', 'card'):
            if d.get('lo') is not None:
                v = r.randint(d['lo'], d['hi'])
            elif d['role'] != 'normal':
                v = 0
            else:
                v = r.randint(0, 20) if ty == 'card' or r.random() < 0.7 else -r.randint(1, 20)
            if v < 0:
                return E('neg', 'int', kids=[E('lit', 'int', val=-v, text=str(-v))])
            return E('lit', ty, val=v, text=str(v))
        if ty == 'bool':
            v = r.random() < 0.5
            return E('lit', 'bool', val=v, text='TRUE' if v else 'FALSE')
        if ty == 'char':
            c = r.choice(CHARS)
            return E('lit', 'char', val=ord(c), text=char_text(c, r))
        if ty == 'real':
            t, v = self.real_lit_text()
            return E('lit', 'real', val=v, text=t)
        i = r.randrange(len(self.p.enums[ty[1]]))
        return E('lit', ty, val=i, text=self.p.enums[ty[1]][i])

    # -- statements
    def new_counter(self):
        name = 'w%d' % self.counter_n
        self.counter_n += 1
        self.p.vars[name] = {'ty': 'int', 'role': 'counter'}
        return name

    def lit(self, v):
        if v < 0:
            return E('neg', 'int', kids=[E('lit', 'int', val=-v, text=str(-v))])
        return E('lit', 'int', val=v, text=str(v))

    def observe(self, name):
        """Statements folding the value of a variable into hh."""
        ty = self.p.vars[name]['ty']
        return self.observe_value(lambda: E('var', ty, name=name), ty)

    def observe_value(self, mk, ty):
        """Statements folding the value of the designator that mk() makes
        (a new node on each call) into hh."""
        r = self.r
        hv = E('var', 'int', name='hh')
        def upd(x):
            m = E('bin', 'int', op='*', kids=[hv, self.lit(r.choice([3, 5, 7]))])
            a = E('bin', 'int', op='+', kids=[m, x])
            return S('assign', target='hh', expr=E('bin', 'int', op='MOD', kids=[a, self.lit(1009)]))
        def upd_c(c):
            return upd(self.lit(c))
        if ty == 'int':
            v = mk()
            pos = E('bin', 'int', op='MOD', kids=[v, self.lit(101)])
            negv = E('neg', 'int', kids=[mk()])
            neg = E('bin', 'int', op='MOD', kids=[negv, self.lit(103)])
            cond = E('cmp', 'bool', op='>=', opt='>=', kids=[mk(), self.lit(0)])
            return [S('if', arms=[(cond, [upd(pos)])], els=[upd(neg), upd_c(1)])]
        if ty == 'card':
            v = mk()
            m = E('bin', 'card', op='MOD', kids=[v, E('lit', 'card', val=101, text='101')])
            return [S('assign', target='ob', expr=m), upd(E('var', 'int', name='ob'))]
        if ty == 'bool':
            return [S('if', arms=[(mk(), [upd_c(1)])], els=[upd_c(2)])]
        if ty == 'char':
            c = r.choice(CHARS)
            op = r.choice(['<', '=', '>='])
            cond = E('cmp', 'bool', op=op, opt=op, kids=[mk(),
                                                  E('lit', 'char', val=ord(c), text=char_text(c, r))])
            return [S('if', arms=[(cond, [upd_c(3)])], els=[upd_c(4)])]
        if ty == 'real':
            t, v = self.real_lit_text()
            op = r.choice(['<', '<=', '>', '='])
            cond = E('cmp', 'bool', op=op, opt=op, kids=[mk(), E('lit', 'real', val=v, text=t)])
            return [S('if', arms=[(cond, [upd_c(5)])], els=[upd_c(6)])]
        # enumeration: a CASE over its values
        names = self.p.enums[ty[1]]
        arms = []
        for i, n in enumerate(names):
            arms.append(([((n, i), None)], [upd_c(i + 1)]))
        return [S('case', sel=mk(), arms=arms, els=None)]

    def gen_seq(self, d, n=None):
        r = self.r
        if n is None:
            n = r.choice([0, 1, 1, 1, 2, 2, 2, 3, 4])
        out = []
        for _ in range(n):
            out.extend(self.gen_stat(d))
        return out

    def gen_stat(self, d):
        r = self.r
        kinds = ['assign'] * 6 + ['observe'] * 2
        if d > 0:
            kinds += ['if'] * 3 + ['while', 'repeat', 'loop', 'case', 'case'] + ['for'] * 2
        if self.loop_depth > 0:
            kinds += ['exit']
        k = r.choice(kinds)
        if k == 'assign':
            targets = [n for n, dd in self.p.vars.items() if dd['role'] == 'normal']
            t = r.choice(targets)
            return [S('assign', target=t, expr=self.gen_expr_for(t))]
        if k == 'observe':
            targets = [n for n, dd in self.p.vars.items() if dd['role'] in ('normal', 'counter')] + self.active_for
            return self.observe(r.choice(targets))
        if k == 'exit':
            if r.random() < 0.6:
                return [S('if', arms=[(self.gen_bool(2), [S('exit')])], els=None)]
            return [S('exit')]
        if k == 'if':
            arms = [(self.gen_bool(r.randint(1, 3)), self.gen_seq(d - 1))]
            for _ in range(r.choice([0, 0, 1, 2])):
                arms.append((self.gen_bool(r.randint(1, 3)), self.gen_seq(d - 1)))
            els = self.gen_seq(d - 1) if r.random() < 0.5 else None
            return [S('if', arms=arms, els=els)]
        if k in ('while', 'repeat', 'loop'):
            c = self.new_counter()
            n = r.randint(0, 6)
            cv = E('var', 'int', name=c)
            inc = S('assign', target=c, expr=E('bin', 'int', op='+', kids=[E('var', 'int', name=c), self.lit(1)]))
            init = S('assign', target=c, expr=self.lit(0))
            if k == 'loop':
                self.loop_depth += 1
            body = self.gen_seq(d - 1)
            if k == 'loop':
                self.loop_depth -= 1
            if k == 'while':
                guard = E('cmp', 'bool', op='<', opt='<', kids=[cv, self.lit(n)])
                if r.random() < 0.6:
                    guard = E('bin', 'bool', op='AND', opt=r.choice(['AND', '&']), kids=[guard, self.gen_bool(2)])
                return [init, S('while', cond=guard, body=[inc] + body)]
            if k == 'repeat':
                guard = E('cmp', 'bool', op='>=', opt='>=', kids=[cv, self.lit(n)])
                if r.random() < 0.6:
                    guard = E('bin', 'bool', op='OR', opt='OR', kids=[guard, self.gen_bool(2)])
                return [init, S('repeat', cond=guard, body=[inc] + body)]
            g = E('cmp', 'bool', op='>', opt='>', kids=[cv, self.lit(n)])
            gs = S('if', arms=[(g, [S('exit')])], els=None)
            if r.random() < 0.5:
                body = [inc, gs] + body
            else:
                body = body + [inc, gs]
            return [init, S('loop', body=body)]
        if k == 'for':
            free = [f for f in self.for_free if f not in self.active_for]
            if not free:
                return self.gen_stat(0)
            v = r.choice(free)
            info = self.p.vars[v]
            step = None
            steptext = None
            x = r.random()
            if x < 0.4:
                pass
            elif x < 0.7:
                step = r.randint(1, 4)
                steptext = ('+%d' if r.random() < 0.15 else '%d') % step
            else:
                step = -r.randint(1, 3)
                steptext = str(step)
            if info.get('lo') is not None:
                a, b = r.randint(0, 30), r.randint(0, 30)
                lo, hi = self.lit(a), self.lit(b)
            elif info['ty'] == 'card':
                if r.random() < 0.5:
                    lo = E('lit', 'card', val=r.randint(0, 12), text=None)
                    hi = E('lit', 'card', val=r.randint(0, 12), text=None)
                    lo.text, hi.text = str(lo.val), str(hi.val)
                elif step is not None and step < 0:
                    # gm2 12 runs a downward CARDINAL loop with a limit that
                    # is not a literal once too often: literal bounds only
                    lo = E('lit', 'card', val=r.randint(0, 12), text=None)
                    hi = E('lit', 'card', val=r.randint(0, 12), text=None)
                    lo.text, hi.text = str(lo.val), str(hi.val)
                else:
                    lo = self.gen_int(1, True)
                    hi = self.gen_int(1, True)
                if step is not None and step < 0 and r.random() < 0.7:
                    lo, hi = hi, lo
            else:
                if r.random() < 0.5:
                    lo = self.lit(r.randint(-5, 10))
                    hi = self.lit(r.randint(-5, 10))
                else:
                    lo = self.gen_int(1)
                    hi = self.gen_int(1)
                if step is not None and step < 0 and r.random() < 0.7:
                    lo, hi = hi, lo
            self.active_for.append(v)
            body = self.gen_seq(d - 1)
            self.active_for.remove(v)
            return [S('for', var=v, lo=lo, hi=hi, step=step, steptext=steptext, body=body)]
        if k == 'case':
            return [self.gen_case(d)]
        raise ValueError(k)

    def gen_case(self, d):
        r = self.r
        kinds = ['int', 'int', 'char']
        if self.p.enums:
            kinds += ['enum', 'enum']
        if self.var_names('bool'):
            kinds += ['bool']
        if self.var_names('card'):
            kinds += ['card']
        k = r.choice(kinds)
        if k == 'int':
            sel = self.gen_int(r.randint(0, 2))
            dom = list(range(-4, 16))
            def lab(v):
                cs = [n for n, c in self.p.consts.items() if c[0] == 'int' and c[1] == v]
                if cs and r.random() < 0.4:
                    return (r.choice(cs), v)
                return (str(v), v)
        elif k == 'bool':
            sel = self.gen_bool_plain(1)     # gm2 12 crashes on a CASE over a relation
            dom = [0, 1]
            def lab(v):
                cs = [n for n, c in self.p.consts.items() if c[0] == 'bool' and c[1] == v]
                if cs and r.random() < 0.4:
                    return (r.choice(cs), v)
                return ('TRUE' if v else 'FALSE', v)
        elif k == 'card':
            sel = self.gen_int(r.randint(0, 2), True)
            dom = list(range(0, 16))
            def lab(v):
                return (str(v), v)
        elif k == 'char':
            sel = self.gen_char()
            dom = sorted(set(ord(c) for c in CHARS))
            def lab(v):
                cs = [n for n, c in self.p.consts.items() if c[0] == 'char' and c[1] == v]
                if cs and r.random() < 0.5:
                    return (r.choice(cs), v)
                return (char_text(chr(v), r), v)
        else:
            ek = r.randrange(len(self.p.enums))
            sel = self.gen_enum(ek)
            dom = list(range(len(self.p.enums[ek])))
            names = self.p.enums[ek]
            def lab(v):
                return (names[v], v)
        # disjoint labels: cut a random subset of the sorted domain into runs
        used = set()
        arms = []
        for _ in range(r.randint(1, 4)):
            if r.random() < 0.08:
                arms.append((None, None))
                continue
            labels = []
            for _ in range(r.randint(1, 3)):
                free = [v for v in dom if v not in used]
                if not free:
                    break
                a = r.choice(free)
                if r.random() < 0.3:
                    # a range a..b over consecutive free values
                    i = dom.index(a)
                    j = i
                    while j + 1 < len(dom) and dom[j + 1] not in used and r.random() < 0.7:
                        j += 1
                    for v in dom[i:j + 1]:
                        used.add(v)
                    labels.append((lab(a), lab(dom[j])))
                else:
                    used.add(a)
                    labels.append((lab(a), None))
            if labels:
                arms.append((labels, self.gen_seq(d - 1)))
        if not any(l for l, _ in arms):
            v = r.choice(dom)
            arms.append(([(lab(v), None)], self.gen_seq(d - 1)))
        els = self.gen_seq(d - 1) if r.random() < 0.5 else None
        return S('case', sel=sel, arms=arms, els=els)

    # -- whole program
    def build(self):
        r = self.r
        self.declare()
        body = self.gen_seq(r.randint(2, 3), r.randint(4, 9))
        init = []
        names = list(self.p.vars)
        r.shuffle(names)
        for n in names:
            if n == 'ExitCode':
                continue
            init.append(S('assign', target=n, expr=self.init_value(n)))
        fin = []
        for n, dd in self.p.vars.items():
            if dd['role'] in ('normal', 'counter'):
                fin.extend(self.observe(n))
        fin.append(S('assign', target='ExitCode',
                     expr=E('bin', 'int', op='MOD', kids=[E('var', 'int', name='hh'), self.lit(256)])))
        self.p.init, self.p.body, self.p.fin = init, body, fin

    def types_after_consts(self):
        """Lines of a TYPE section after the constants (none here)."""
        return []

    def more_vars(self):
        """Lines of further variable declarations (none here)."""
        return []

    def text(self, model=None):
        p = self.p
        name = 'Dt%d' % self.seed
        global LAYOUT
        LAYOUT = random.Random(self.seed + 1)
        lines = ['MODULE %s;' % name]
        if model is not None:
            lines.append('(* exit: %d *)' % model)
        lines.append('(* generated by random_modules.py, seed %d *)' % self.seed)
        tdecl = []
        for i, names in enumerate(p.enums):
            tdecl.append('  E%d = (%s);' % (i, ', '.join(names)))
        for (tn, lo, hi) in p.subtypes:
            tdecl.append('  %s = [%d..%d];' % (tn, lo, hi))
        if tdecl:
            lines.append('TYPE')
            lines.extend(tdecl)
        if p.consts:
            lines.append('CONST')
            for n, (ty, v, t) in p.consts.items():
                lines.append('  %s = %s;' % (n, t))
        lines.extend(self.types_after_consts())
        lines.append('VAR')
        groups = {}
        layout = random.Random(self.seed)
        for n, d in p.vars.items():
            ty = d['ty']
            if d.get('lo') is not None:
                tt = d['tname'] or '[%d..%d]' % (d['lo'], d['hi'])
            elif ty == 'int':
                tt = 'INTEGER'
            elif ty == 'card':
                tt = 'CARDINAL'
            elif ty == 'bool':
                tt = 'BOOLEAN'
            elif ty == 'char':
                tt = 'CHAR'
            elif ty == 'real':
                tt = 'REAL'
            else:
                tt = 'E%d' % ty[1]
            groups.setdefault(tt, []).append(n)
        for tt, ns in groups.items():
            # sometimes one declaration per name, sometimes a list
            if len(ns) > 10 or (len(ns) > 1 and layout.random() < 0.5):
                for n in ns:
                    lines.append('  %s: %s;' % (n, tt))
            else:
                lines.append('  %s: %s;' % (', '.join(ns), tt))
        lines.extend(self.more_vars())
        lines.append('BEGIN')
        lines.extend(render_stats(p.init + p.body + p.fin, 1))
        lines.append('END %s.' % name)
        return '\n'.join(lines) + '\n'


def nested_lists(s):
    """The statement lists directly inside the statement s."""
    for attr in ('body', 'els'):
        sub = getattr(s, attr, None)
        if sub:
            yield sub
    if s.kind in ('if', 'case'):
        for _, body in s.arms:
            if body:
                yield body


def all_stats(seq):
    for s in seq:
        yield s
        for sub in nested_lists(s):
            yield from all_stats(sub)


def statement_lists(seq):
    """Every statement list inside seq, seq itself first."""
    yield seq
    for s in seq:
        for sub in nested_lists(s):
            yield from statement_lists(sub)


def repair(g, node, why):
    r = g.r
    own = getattr(g, 'repair_own', None)
    if own is not None and own(node, why):
        return
    if isinstance(node, E):
        if node.ty == 'real':
            t, v = g.real_lit_text()
            node.become(E('lit', 'real', val=v, text=t))
        elif node.ty == 'bool':
            v = r.random() < 0.5
            node.become(E('lit', 'bool', val=v, text='TRUE' if v else 'FALSE'))
        else:
            v = r.randint(1, 9)
            node.become(E('lit', node.ty, val=v, text=str(v)))
        return
    if node.kind == 'assign':
        d = g.p.vars[node.target]
        lo = d.get('lo')
        if lo is None:
            lo, hi = 0, 9
        else:
            hi = d['hi']
        node.expr = g.lit(r.randint(lo, hi))
        return
    if node.kind == 'case':
        node.els = []
        return
    if node.kind == 'for':
        node.lo = g.lit(r.randint(0, 5))
        node.hi = g.lit(r.randint(0, 5))
        if node.step is not None and node.step < 0:
            node.lo, node.hi = node.hi, node.lo
        return
    raise ValueError(why)


def is_const(e):
    if e.kind in ('lit', 'const'):
        return True
    if e.kind in ('var', 'des'):
        return False
    return all(is_const(k) for k in e.kids)


# the attributes of a statement that hold expressions (a designator as the
# target of an assignment or of a WITH holds its index expressions)
STAT_EXPRS = ('expr', 'cond', 'sel', 'lo', 'hi', 'target', 'des')


def all_exprs(seq):
    def ex(e):
        yield e
        for c in e.kids:
            yield from ex(c)
    for s in all_stats(seq):
        for attr in STAT_EXPRS:
            e = getattr(s, attr, None)
            if isinstance(e, E):
                yield from ex(e)
        if s.kind == 'if':
            for c, _ in s.arms:
                yield from ex(c)


def has_logic(e):
    """An operand of a BOOLEAN = or # that gm2 12 does not translate right."""
    return e.kind not in ('var', 'const', 'lit')


def static_problem(p):
    """The first expression that gm2 12 cannot compile even where it is never
    executed: it crashes (internal compiler error) on an ordering comparison
    of two constant REAL operands, and on constant expressions that divide
    by zero or overflow.  Returns (node, why) or None."""
    m = p.model(p)
    for e in all_exprs(p.init + p.body + p.fin):
        if e.kind == 'cmp' and e.op not in ('=', '#') and e.kids[0].ty == 'real' \
                and is_const(e.kids[0]) and is_const(e.kids[1]):
            return e, 'constant real ordering'
        if e.kind == 'cmp' and e.kids[0].ty == 'bool' and (has_logic(e.kids[0]) or has_logic(e.kids[1])):
            return e, 'logic in boolean comparison'
        if e.kind == 'bin' and e.op in ('DIV', 'MOD', '/') and is_const(e.kids[1]):
            try:
                v = m.ev(e.kids[1])
            except Unsafe as u:
                return u.node, u.why
            if v <= 0:
                return e, 'constant divisor'
        if is_const(e):
            try:
                m.ev(e)
            except Unsafe as u:
                return u.node, u.why
    if p.static_extra is not None:
        pr = p.static_extra(m)
        if pr is not None:
            return pr
    for s in all_stats(p.init + p.body + p.fin):
        if s.kind == 'for' and p.vars[s.var]['ty'] == 'card' and s.step is not None and s.step < 0 \
                and (s.hi.kind != 'lit' or s.lo.kind != 'lit'):
            return s, 'downward CARDINAL loop'
        if s.kind == 'case' and s.sel.ty == 'bool' and has_logic(s.sel):
            return s.sel, 'relation as CASE selector'
        if s.kind == 'assign' and is_const(s.expr):
            d = p.vars[s.target]
            v = m.ev(s.expr)
            if d.get('lo') is not None and not (d['lo'] <= v <= d['hi']):
                return s, 'constant out of subrange'
            if d['ty'] == 'card' and v < 0:
                return s, 'constant out of subrange'
    return None


def real_text(v):
    """A Modula-2 real literal with exactly the value v (v >= 0)."""
    t = repr(v).upper()
    if 'E' in t:
        m, x = t.split('E')
        if '.' not in m:
            m += '.0'
        return m + 'E' + x
    if '.' not in t:
        t += '.0'
    return t


def lit_of(ty, v):
    if ty == 'bool':
        return E('lit', 'bool', val=v, text='TRUE' if v else 'FALSE')
    if ty == 'real':
        if v < 0 or (v == 0.0 and str(v).startswith('-')):
            return E('neg', 'real', kids=[E('lit', 'real', val=-v, text=real_text(-v))])
        return E('lit', 'real', val=v, text=real_text(v))
    if v < 0:
        return E('neg', ty, kids=[E('lit', ty, val=-v, text=str(-v))])
    return E('lit', ty, val=v, text=str(v))


def fold_some(g):
    """gm2 12 crashes on programs with many constant expressions; most of
    them (three in four) are folded into their value before the program is
    written.  Only maximal constant operator trees are considered."""
    m = g.p.model(g.p)
    def visit(e):
        if e.kind in ('bin', 'cmp', 'not') or (e.kind == 'neg' and e.kids[0].kind != 'lit'):
            if is_const(e) and e.ty in ('int', 'card', 'bool', 'real'):
                if g.r.random() < 0.75:
                    e.become(lit_of(e.ty, m.ev(e)))
                return
        for c in e.kids:
            visit(c)
    for s in all_stats(g.p.init + g.p.body + g.p.fin):
        for attr in STAT_EXPRS:
            e = getattr(s, attr, None)
            if isinstance(e, E):
                visit(e)
        if s.kind == 'if':
            for c, _ in s.arms:
                visit(c)


def static_fix(g):
    for _ in range(1000):
        pr = static_problem(g.p)
        if pr is None:
            return
        node, why = pr
        if why == 'constant real ordering':
            node.op = node.opt = '='
        else:
            repair(g, node, why)


def generate(seed):
    """Returns (module text, model exit status)."""
    g, v = generate_gen(seed)
    return g.text(v), v


def generate_gen(seed, gen_class=None):
    """Returns (generator with the final program, model exit status)."""
    attempt = 0
    while True:
        g = (gen_class or Gen)(seed * 1000 + attempt)
        g.seed = seed
        g.build()
        ok = False
        folded = False
        for _ in range(400):
            static_fix(g)
            if not folded:
                fold_some(g)
                folded = True
                continue
            m = g.p.model(g.p)
            try:
                m.run_seq(g.p.init + g.p.body + g.p.fin)
                ok = True
                break
            except Unsafe as u:
                repair(g, u.node, u.why)
            except TooLong:
                break
        if ok:
            return g, m.env['ExitCode']
        attempt += 1


def main(argv, text_of=None):
    """text_of(seed): the module text of a seed (default: generate's)."""
    text_of = text_of or (lambda s: generate(s)[0])
    if len(argv) >= 2 and argv[1] == '--range':
        first, last, out = int(argv[2]), int(argv[3]), argv[4]
        seeds = range(first, last + 1)
    elif len(argv) >= 2:
        seeds, out = [int(argv[1])], (argv[2] if len(argv) > 2 else '.')
    else:
        print(__doc__)
        return 2
    os.makedirs(out, exist_ok=True)
    for s in seeds:
        text = text_of(s)
        with open(os.path.join(out, 'Dt%d.mod' % s), 'w') as f:
            f.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
