#!/usr/bin/env python3
"""Random generator of error-free modules of the whole language: the scalar
modules of il/random_modules.py, with arrays (one index type or several,
arrays of arrays, arrays of records), records (nested, with array fields),
whole-array and whole-record assignment, WITH (nested, over array elements,
with fields that hide variables), sets of a subrange, of CHAR and of an
enumeration (literals with ranges and one variable element, IN, = and #),
strings put into arrays of CHAR, POINTER variables that hold NIL, and
constant expressions (constants defined by expressions, array bounds and
BY steps that name constants).

Usage:
  whole_modules.py SEED [OUTDIR]       writes OUTDIR/Dt<SEED>.mod (default .)
  whole_modules.py --range FIRST LAST OUTDIR
  whole_modules.py --gm2 ...           the same, written for GNU Modula-2:
                                       each set literal has its type's name
  whole_modules.py --kit ...           modules of KitGen: also what gm2
                                       does not build alike

As in random_modules.py, the generator's own model runs the program, and
whatever would leave the common ground of the kit and PIM Modula-2 is
replaced by a literal until the program runs clean: an index outside its
range and a set element outside its base become a value inside it. The
model's exit status is the "(* exit: N *)" comment.

What the generator leaves out, because GNU Modula-2 12 refuses it, is wrong
on it or differs from the kit there: set literals with two variable
elements, a range with a variable bound, or a variable element that a
constant one follows (gm2 crashes), an index inside a set literal (gm2
reports a syntax error), set literals whose elements overlap (gm2 drops
elements), BOOLEAN constant expressions (gm2
crashes on CONST B = K < K2), field names that read as real numbers (gm2
reads r.E50 as one), a string shorter than its array by more than one
character (gm2 writes one 0C after it, the kit fills the array with 0C),
a + before an array element or a field (gm2 crashes on (+a[1]) + x),
indexes of CHAR or enumeration index types (the kit takes whole numbers
only, gm2 values of the index type), and AND or OR whose operands must not
both be evaluated (the kit evaluates both).
"""

import copy
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), 'il'))
import random_modules as rm  # noqa: E402
from random_modules import E, S, Unsafe  # noqa: E402

# When True, set literals are written with the name of their type, as gm2
# needs them.
GM2_TEXT = False

SCALARS = ('int', 'bool', 'char', 'real')
FIELD_NAMES = ['fa', 'fb', 'fc', 'fd', 'fe', 'fg', 'fh', 'fk', 'fm', 'fn']
OBS_CHARS = list('aAzZ09 .+#')


# ---------------------------------------------------------------- types
#
# A type is a scalar ('int', 'bool', 'char', 'real', ('enum', k)) or a dict:
#   {'k': 'arr', 'dims': [(lo, hi, lotext, hitext), ...], 'elem': T, 'name': N}
#   {'k': 'rec', 'fields': [(fname, T), ...], 'name': N}
#   {'k': 'set', 'base': ('sub', lo, hi) | 'char' | ('enum', k), 'name': N}
#   {'k': 'ptr', 'to': text, 'name': None}
# name is the TYPE name, or None for a type written in place.

def is_struct(t):
    return isinstance(t, dict)


def zero(t):
    if not is_struct(t):
        return {'int': 0, 'bool': False, 'char': 0, 'real': 0.0}.get(t, 0)
    if t['k'] == 'arr':
        def dim(ds):
            if not ds:
                return zero(t['elem'])
            lo, hi = ds[0][0], ds[0][1]
            return [dim(ds[1:]) for _ in range(hi - lo + 1)]
        return dim(t['dims'])
    if t['k'] == 'rec':
        return {f: zero(ft) for f, ft in t['fields']}
    if t['k'] == 'set':
        return frozenset()
    return 0                  # NIL


def type_text(t, enums):
    if not is_struct(t):
        if isinstance(t, tuple):
            return 'E%d' % t[1]
        return {'int': 'INTEGER', 'bool': 'BOOLEAN', 'char': 'CHAR', 'real': 'REAL'}[t]
    if t['name']:
        return t['name']
    return type_body(t, enums)


def type_body(t, enums):
    k = t['k']
    if k == 'arr':
        return 'ARRAY %s OF %s' % (', '.join(d[3] if d[2] is None else '[%s..%s]' % (d[2], d[3])
                                             for d in t['dims']),
                                   type_text(t['elem'], enums))
    if k == 'rec':
        return 'RECORD %s END' % '; '.join('%s: %s' % (f, type_text(ft, enums))
                                           for f, ft in t['fields'])
    if k == 'set':
        b = t['base']
        if b == 'char':
            return 'SET OF CHAR'
        if b[0] == 'enum':
            return 'SET OF E%d' % b[1]
        return 'SET OF [%d..%d]' % (b[1], b[2])
    return 'POINTER TO %s' % t['to']


def set_range(t):
    """The ordinal values of a set type's base, as a range."""
    b = t['base']
    if b == 'char':
        return 0, 255
    if b[0] == 'enum':
        return 0, None        # filled in with the enumeration's size
    return b[1], b[2]


def elem_ty(t):
    b = t['base']
    if b == 'char':
        return 'char'
    if b[0] == 'enum':
        return ('enum', b[1])
    return 'int'


# ---------------------------------------------------------------- rendering

def render_des(e):
    out = e.name
    kids = iter(e.kids)
    for sel in e.sel:
        if sel[0] == 'f':
            out += '.' + sel[1]
        else:
            out += '[%s]' % ', '.join(rm.render(next(kids)) for _ in range(sel[1]))
    return out


def render_setlit(e):
    parts = []
    kids = iter(e.kids)
    for is_range in e.shape:
        a = rm.render(next(kids))
        parts.append(a + '..' + rm.render(next(kids)) if is_range else a)
    prefix = e.tname if GM2_TEXT else ''
    return '%s{%s}' % (prefix, ', '.join(parts))


def render_in(e):
    return '%s IN %s' % (rm.render(e.kids[0], 1), rm.render(e.kids[1], 1))


def render_str(e):
    return e.text


def render_dassign(s, ind):
    return ['  ' * ind + '%s := %s' % (render_des(s.target), rm.render(s.expr))]


def render_with(s, ind):
    p = '  ' * ind
    return ([p + 'WITH %s DO' % render_des(s.des)] + rm.render_stats(s.body, ind + 1)
            + [p + 'END'])


rm.EXTRA_RENDER.update({'des': render_des, 'setlit': render_setlit, 'in': render_in,
                        'str': render_str, 'nil': lambda e: 'NIL'})
rm.EXTRA_LEVEL.update({'in': 0})
rm.EXTRA_STAT_RENDER.update({'dassign': render_dassign, 'with': render_with})


# ---------------------------------------------------------------- model

class WholeModel(rm.Model):
    def __init__(self, prog):
        rm.Model.__init__(self, prog)
        for n, t in prog.svars.items():
            self.env[n] = zero(t)
        self.with_stack = []

    def locate(self, e):
        """The container and key of the object that designator e denotes."""
        if e.wlevel is not None:
            cont, key = self.with_stack[e.wlevel], e.name
        else:
            cont, key = self.env, e.name
        kids = iter(e.kids)
        for sel in e.sel:
            obj = cont[key]
            if sel[0] == 'f':
                cont, key = obj, sel[1]
                continue
            for n in range(sel[1]):
                kid = next(kids)
                v = self.ev(kid)
                lo, hi = kid.rng
                if not lo <= v <= hi:
                    raise Unsafe(kid, 'index')
                if n > 0:
                    obj = obj[key]
                cont, key = obj, v - lo
        return cont, key

    def ev(self, e):
        k = e.kind
        if k == 'des':
            cont, key = self.locate(e)
            return copy.deepcopy(cont[key])
        if k == 'setlit':
            vals = set()
            kids = iter(e.kids)
            for is_range in e.shape:
                a = next(kids)
                va = self.elem(a)
                if is_range:
                    b = next(kids)
                    vb = self.elem(b)
                    vals.update(range(va, vb + 1))
                else:
                    vals.add(va)
            return frozenset(vals)
        if k == 'in':
            return self.elem(e.kids[0]) in self.ev(e.kids[1])
        if k == 'str':
            return e.val
        if k == 'nil':
            return 0          # a pointer holds NIL, the address 0
        return rm.Model.ev(self, e)

    def elem(self, e):
        v = self.ev(e)
        lo, hi = e.rng
        if not lo <= v <= hi:
            raise Unsafe(e, 'set element')
        return v

    def run(self, s):
        k = s.kind
        if k == 'dassign':
            self.tick()
            v = self.ev(s.expr)
            cont, key = self.locate(s.target)
            if s.expr.kind == 'str':
                v = v + [0] * (len(cont[key]) - len(v))
            put(cont, key, v)
        elif k == 'with':
            self.tick()
            cont, key = self.locate(s.des)
            self.with_stack.append(cont[key])
            try:
                self.run_seq(s.body)
            finally:
                self.with_stack.pop()
        else:
            rm.Model.run(self, s)


def put(cont, key, v):
    """Stores v in place: a WITH that holds an inner object sees the new value."""
    cur = cont[key]
    if isinstance(cur, list):
        for i, x in enumerate(v):
            put(cur, i, x)
    elif isinstance(cur, dict):
        for f, x in v.items():
            put(cur, f, x)
    else:
        cont[key] = v


# ---------------------------------------------------------------- generator

class WholeGen(rm.Gen):
    kit = False     # KitGen: also what gm2 cannot build

    def __init__(self, seed):
        rm.Gen.__init__(self, seed)
        self.p.model = WholeModel
        self.p.static_extra = self.static_ranges
        self.p.svars = {}       # name -> type
        self.p.types = []       # named types in declaration order
        self.p.strconsts = {}   # name -> list of codes
        self.with_stack = []    # record types of the WITH statements around
        self.des_depth = 0

    # -- declarations
    def declare(self):
        rm.Gen.declare(self)
        r = self.r
        p = self.p
        # constants defined by expressions; N.. are array bounds
        nvals = {}
        base = r.randint(1, 4)
        p.consts['N0'] = ('int', base, str(base))
        nvals['N0'] = base
        for i in range(1, r.randint(2, 4)):
            prev = 'N%d' % r.randrange(i)
            pv = nvals[prev]
            form = r.randrange(4)
            if form == 0:
                a = r.randint(1, 3)
                v, txt = pv + a, '%s + %d' % (prev, a)
            elif form == 1:
                v, txt = pv * 2, '%s * 2' % prev
            elif form == 2:
                v, txt = pv * 3 - pv, '%s * 3 - %s' % (prev, prev)
            else:
                v, txt = (pv + 7) // 2, '(%s + 7) DIV 2' % prev
            if v > 9:
                v, txt = pv, '(%s)' % prev
            p.consts['N%d' % i] = ('int', v, txt)
            nvals['N%d' % i] = v
        self.bounds = nvals
        ks = [n for n, c in p.consts.items() if c[0] == 'int' and n.startswith('K')]
        if ks:
            for i in range(r.randint(0, 2)):
                a = r.choice(ks)
                m = r.choice([2, 3, -1])
                c = r.randint(0, 9)
                v = p.consts[a][1] * m + c
                p.consts['Kx%d' % i] = ('int', v, '%s * %d + %d' % (a, m, c) if m > 0
                                        else '%d - %s' % (c, a))
        if self.kit and ks:
            for i in range(r.randint(1, 2)):
                a, b = r.choice(ks), r.choice(ks)
                op = r.choice(['<', '<=', '=', '#', '>'])
                va, vb = p.consts[a][1], p.consts[b][1]
                v = {'<': va < vb, '<=': va <= vb, '=': va == vb, '#': va != vb, '>': va > vb}[op]
                p.consts['Bk%d' % i] = ('bool', v, '%s %s %s' % (a, op, b))
        # BY steps that name constants
        self.steps = {}
        st = r.choice([2, 3])
        p.consts['Up'] = ('int', st, str(st))
        p.consts['Down'] = ('int', -st, '-Up')
        self.steps = {st: 'Up', -st: 'Down'}
        # types and variables
        self.nsv = 0
        rec = self.new_record(depth=0)
        if r.random() < 0.5:
            self.add_svar(rec)
        for _ in range(r.randint(1, 3)):
            self.add_svar(self.new_array())
        if r.random() < 0.6:
            t = self.new_array(elem=rec)
            self.add_svar(t)
            if r.random() < 0.4:
                self.add_svar(t)
        if r.random() < 0.5:
            t = self.new_array(named=True)
            self.add_svar(t)
            self.add_svar(t)
        self.add_svar(rec)
        for _ in range(r.randint(1, 3)):
            self.add_svar(self.new_set())
        for _ in range(r.randint(0, 2)):
            n = r.randint(2, 8)
            t = {'k': 'arr', 'dims': [(0, n - 1, '0', str(n - 1))], 'elem': 'char',
                 'name': 'Str%d' % len(p.types), 'str': True}
            p.types.append(t)
            self.add_svar(t)
            if r.random() < 0.5:
                codes = self.str_codes(max(2, n - r.randint(0, 1)))
                p.strconsts['Text%d' % len(p.strconsts)] = codes
        if r.random() < 0.5:
            self.add_svar({'k': 'ptr', 'to': r.choice(['INTEGER', rec['name']]), 'name': None})
        # a field that hides a variable of the module
        ints = [n for n, d in p.vars.items() if d['ty'] == 'int' and d['role'] == 'normal'
                and d.get('lo') is None]
        if ints and r.random() < 0.6:
            hid = r.choice(ints)
            t = {'k': 'rec', 'fields': [(hid, 'int'), ('fz', r.choice(SCALARS))],
                 'name': 'Cover', 'hides': hid}
            p.types.append(t)
            self.add_svar(t)
        # FOR variable of the observation loops
        p.vars['fo'] = {'ty': 'int', 'role': 'hash'}

    def str_codes(self, n):
        chars = [c for c in rm.CHARS if c not in '\'"']
        return [ord(self.r.choice(chars)) for _ in range(n)]

    def bound(self, lo_pref=None):
        """(lo, hi, lotext, hitext) of an index range of 1 to 10 values;
        hitext alone (lotext None) names a whole type, an enumeration."""
        r = self.r
        if self.kit and lo_pref is None and r.random() < 0.25:
            if self.p.enums and r.random() < 0.5:
                k = r.randrange(len(self.p.enums))
                return 0, len(self.p.enums[k]) - 1, None, 'E%d' % k
            lo = r.choice([ord('a'), ord('A'), ord('0')])
            hi = lo + r.randint(0, 6)
            return lo, hi, "'%s'" % chr(lo), "'%s'" % chr(hi)
        lo = r.choice([0, 0, 1, -2, 3]) if lo_pref is None else lo_pref
        hi_names = [n for n, v in self.bounds.items() if lo <= v <= lo + 9]
        if hi_names and r.random() < 0.6:
            n = r.choice(hi_names)
            return lo, self.bounds[n], str(lo), n
        hi = lo + r.randint(0, 6)
        return lo, hi, str(lo), str(hi)

    def new_array(self, elem=None, named=False):
        r = self.r
        if elem is None:
            elem = r.choice(SCALARS + ('int', 'int'))
            if r.random() < 0.3:
                inner = {'k': 'arr', 'dims': [self.bound()], 'elem': elem, 'name': None}
                elem = inner
        dims = [self.bound()]
        if not is_struct(elem) and r.random() < 0.3:
            dims.append(self.bound())
        t = {'k': 'arr', 'dims': dims, 'elem': elem, 'name': None}
        if named or is_struct(elem) and elem['k'] == 'arr' and r.random() < 0.5:
            t['name'] = 'Arr%d' % len(self.p.types)
            self.p.types.append(t)
        return t

    def new_record(self, depth):
        r = self.r
        names = list(FIELD_NAMES)
        r.shuffle(names)
        fields = []
        for _ in range(r.randint(2, 4)):
            fields.append((names.pop(), r.choice(SCALARS)))
        if r.random() < 0.5:
            fields.append((names.pop(), {'k': 'arr', 'dims': [self.bound()],
                                         'elem': r.choice(SCALARS), 'name': None}))
        if depth == 0 and r.random() < 0.5:
            inner = self.new_record(depth + 1)
            fields.append((names.pop(), inner))
        t = {'k': 'rec', 'fields': fields, 'name': None}
        if depth == 0:
            t['name'] = 'Rec%d' % len(self.p.types)
            self.p.types.append(t)
        return t

    def new_set(self):
        r = self.r
        x = r.random()
        if x < 0.3:
            base = 'char'
        elif x < 0.5 and self.p.enums:
            base = ('enum', r.randrange(len(self.p.enums)))
        else:
            lo = r.choice([0, 0, 1, 5])
            base = ('sub', lo, lo + r.choice([7, 15, 31, 40]))
        t = {'k': 'set', 'base': base, 'name': 'Set%d' % len(self.p.types)}
        self.p.types.append(t)
        return t

    def add_svar(self, t):
        self.p.svars['v%d' % self.nsv] = t
        self.nsv += 1

    def types_after_consts(self):
        p = self.p
        lines = []
        for t in p.types:
            lines.append('  %s = %s;' % (t['name'], type_body(t, p.enums)))
        out = ['TYPE'] + lines if lines else []
        if p.strconsts:
            out.append('CONST')
            for n, codes in p.strconsts.items():
                out.append("  %s = '%s';" % (n, ''.join(chr(c) for c in codes)))
        return out

    def more_vars(self):
        return ['  %s: %s;' % (n, type_text(t, self.p.enums)) for n, t in self.p.svars.items()]

    # -- designators
    def set_bounds(self, t):
        lo, hi = set_range(t)
        if hi is None:
            hi = len(self.p.enums[t['base'][1]]) - 1
        return lo, hi

    def set_domain(self, t):
        """The values a set literal of type t may name: for CHAR, the
        printable characters of the scalar generator."""
        if t['base'] == 'char':
            return sorted(ord(c) for c in rm.CHARS)
        lo, hi = self.set_bounds(t)
        return list(range(lo, hi + 1))

    def roots(self):
        """(name, type, WITH level or None) of each name a designator may
        start with: the fields of the WITH statements around, innermost
        first, then the structured variables not hidden by them."""
        seen = set()
        out = []
        for level in range(len(self.with_stack) - 1, -1, -1):
            for f, ft in self.with_stack[level]['fields']:
                if f not in seen:
                    seen.add(f)
                    out.append((f, ft, level))
        for n, t in self.p.svars.items():
            if n not in seen:
                out.append((n, t, None))
        return out

    def paths(self, t, want):
        """The selector lists from an object of type t to objects that want(type) accepts."""
        out = []
        if want(t):
            out.append([])
        if is_struct(t):
            if t['k'] == 'arr':
                for rest in self.paths(t['elem'], want):
                    out.append([('i', t['dims'])] + rest)
            elif t['k'] == 'rec':
                for f, ft in t['fields']:
                    for rest in self.paths(ft, want):
                        out.append([('f', f)] + rest)
        return out

    def targets(self, want):
        out = []
        for name, t, level in self.roots():
            for path in self.paths(t, want):
                out.append((name, level, path, self.type_at(t, path)))
        return out

    def type_at(self, t, path):
        for sel in path:
            if sel[0] == 'f':
                t = dict(t['fields'])[sel[1]]
            else:
                t = t['elem']
        return t

    def make_des(self, name, level, path, ty, literal=False):
        sel, kids = [], []
        for s in path:
            if s[0] == 'f':
                sel.append(s)
                continue
            sel.append(('i', len(s[1])))
            for d in s[1]:
                kids.append(self.index(d, literal))
        e = E('des', ty, name=name, kids=kids)
        e.sel = sel
        e.wlevel = level
        return e

    def index(self, d, literal=False):
        lo, hi = d[0], d[1]
        r = self.r
        if literal or r.random() < 0.45:
            e = self.lit(r.randint(lo, hi))
        else:
            self.des_depth += 1
            e = self.gen_int(1)
            self.des_depth -= 1
        e.rng = (lo, hi)
        return e

    def gen_des(self, ty):
        """A designator of scalar type ty, or None."""
        if self.des_depth > 1:
            return None
        ts = self.targets(lambda t: t == ty)
        if not ts:
            return None
        name, level, path, t = self.r.choice(ts)
        return self.make_des(name, level, path, t)

    def named(self, ty, x, p_var, p_const, vs, cs):
        if ty in SCALARS and self.r.random() < 0.3:
            e = self.gen_des(ty)
            if e is not None:
                return e
        return rm.Gen.named(self, ty, x, p_var, p_const, vs, cs)

    # -- expressions
    def gen_setlit(self, t):
        r = self.r
        lo, hi = self.set_bounds(t)
        ety = elem_ty(t)
        free = self.set_domain(t)
        shape, kids = [], []
        if self.kit:
            return self.kit_setlit(t, lo, hi, ety)
        # {} is a set of whole numbers: a set of CHAR or of an enumeration
        # needs an element
        for _ in range(r.randint(0 if ety == 'int' else 1, 4)):
            if not free:
                break
            a = r.choice(free)
            if r.random() < 0.35:
                b = a
                while b + 1 in free and r.random() < 0.7:
                    b += 1
                for v in range(a, b + 1):
                    free.remove(v)
                shape.append(True)
                kids += [self.elem_lit(ety, a, lo, hi), self.elem_lit(ety, b, lo, hi)]
            else:
                free.remove(a)
                shape.append(False)
                kids.append(self.elem_lit(ety, a, lo, hi))
        # one variable element at most, and the last: gm2 12 crashes on two,
        # and on one that a constant element follows
        if free and r.random() < 0.3:
            e = self.elem_expr(ety, lo, hi)
            if e is not None:
                e.avoid = set(range(lo, hi + 1)) - set(free)
                shape.append(False)
                kids.append(e)
        e = E('setlit', ('set', t['name']), kids=kids)
        e.shape = shape
        e.tname = t['name']
        return e

    def kit_setlit(self, t, lo, hi, ety):
        """A set literal of the kit's whole language: elements in any order
        that may name a value twice, variable elements anywhere, ranges with
        variable bounds."""
        r = self.r
        dom = self.set_domain(t)
        shape, kids = [], []
        def one():
            e = self.elem_expr(ety, lo, hi) if r.random() < 0.35 else None
            return e if e is not None else self.elem_lit(ety, r.choice(dom), lo, hi)
        for _ in range(r.randint(0 if ety == 'int' else 1, 5)):
            if r.random() < 0.35:
                a, b = one(), one()
                shape.append(True)
                kids += [a, b]
            else:
                shape.append(False)
                kids.append(one())
        e = E('setlit', ('set', t['name']), kids=kids)
        e.shape = shape
        e.tname = t['name']
        return e

    def elem_lit(self, ety, v, lo, hi):
        if ety == 'int':
            e = self.lit(v)
        elif ety == 'char':
            e = E('lit', 'char', val=v, text=rm.char_text(chr(v), self.r))
        else:
            e = E('lit', ety, val=v, text=self.p.enums[ety[1]][v])
        e.rng = (lo, hi)
        return e

    def elem_expr(self, ety, lo, hi):
        """A variable element: an expression of the element type without a
        designator (gm2 12 cannot parse an index inside a set literal)."""
        if ety == 'int':
            self.des_depth += 2
            e = self.gen_int(1)
            self.des_depth -= 2
        elif ety == 'char':
            vs = self.var_names('char')
            if not vs:
                return None
            e = E('var', 'char', name=self.r.choice(vs))
        else:
            vs = self.var_names(ety)
            if not vs:
                return None
            e = E('var', ety, name=self.r.choice(vs))
        e.rng = (lo, hi)
        return e

    def set_des(self):
        ts = self.targets(lambda t: is_struct(t) and t['k'] == 'set')
        if not ts:
            return None
        name, level, path, t = self.r.choice(ts)
        return self.make_des(name, level, path, t), t

    def gen_bool(self, d):
        r = self.r
        if d > 0 and r.random() < 0.15:
            sd = self.set_des()
            if sd is not None:
                des, t = sd
                des.ty = ('set', t['name'])
                if r.random() < 0.6:
                    lo, hi = self.set_bounds(t)
                    ety = elem_ty(t)
                    el = self.elem_expr(ety, lo, hi) if r.random() < 0.5 else None
                    if el is None:
                        el = self.elem_lit(ety, r.choice(self.set_domain(t)), lo, hi)
                    return E('in', 'bool', kids=[el, des])
                other = self.gen_setlit(t) if r.random() < 0.5 else self.same_set(t)
                op = r.choice(['=', '#'])
                return E('cmp', 'bool', op=op, opt=op, kids=[des, other], paren=True)
            ps = [n for n, t in self.p.svars.items() if is_struct(t) and t['k'] == 'ptr']
            if ps:
                op = r.choice(['=', '#'])
                return E('cmp', 'bool', op=op, opt=op, paren=True,
                         kids=[self.ptr_des(r.choice(ps)), E('nil', 'ptr')])
        return rm.Gen.gen_bool(self, d)

    def ptr_des(self, n):
        e = E('des', 'ptr', name=n, kids=[])
        e.sel, e.wlevel = [], None
        return e

    def same_set(self, t):
        ts = self.targets(lambda x: x is t)
        name, level, path, tt = self.r.choice(ts)
        e = self.make_des(name, level, path, tt)
        e.ty = ('set', t['name'])
        return e

    # -- statements
    def gen_stat(self, d):
        r = self.r
        if r.random() < 0.4:
            kinds = ['scalar'] * 5 + ['copy', 'set', 'set', 'str', 'fill']
            if d > 0:
                kinds += ['with', 'with']
            k = r.choice(kinds)
            out = getattr(self, 'stat_' + k)(d)
            if out is not None:
                return out
        return rm.Gen.gen_stat(self, d)

    def scalar_rhs(self, ty):
        r = self.r
        if ty == 'int':
            return self.gen_int(r.choice([1, 2, 3]))
        if ty == 'bool':
            return self.gen_bool(r.randint(1, 2))
        if ty == 'char':
            return self.gen_char()
        return self.gen_real(r.randint(1, 2))

    def stat_scalar(self, d):
        ts = self.targets(lambda t: t in SCALARS)
        if not ts:
            return None
        name, level, path, t = self.r.choice(ts)
        return [S('dassign', target=self.make_des(name, level, path, t), expr=self.scalar_rhs(t))]

    def stat_copy(self, d):
        """A whole array, record or set from another one of the same named type."""
        named = [t for t in self.p.types if t['k'] in ('arr', 'rec', 'set')]
        if not named:
            return None
        t = self.r.choice(named)
        ts = self.targets(lambda x: x is t)
        if not ts:
            return None
        a, b = self.r.choice(ts), self.r.choice(ts)
        return [S('dassign', target=self.make_des(*a), expr=self.make_des(*b))]

    def stat_set(self, d):
        sd = self.set_des()
        if sd is None:
            return None
        des, t = sd
        return [S('dassign', target=des, expr=self.gen_setlit(t))]

    def stat_str(self, d):
        ts = self.targets(lambda t: is_struct(t) and t.get('str'))
        if not ts:
            return None
        name, level, path, t = self.r.choice(ts)
        n = t['dims'][0][1] + 1
        consts = [c for c, codes in self.p.strconsts.items() if len(codes) in (n - 1, n)]
        if consts and self.r.random() < 0.4:
            c = self.r.choice(consts)
            e = E('str', 'str', val=list(self.p.strconsts[c]), text=c)
        else:
            codes = self.str_codes(self.r.randint(2, n) if self.kit else n - self.r.randint(0, 1))
            if len(codes) < 2:
                return None       # one character is a CHAR, not a string
            e = E('str', 'str', val=codes, text="'%s'" % ''.join(chr(c) for c in codes))
        if len(e.val) < 2:
            return None
        return [S('dassign', target=self.make_des(name, level, path, t), expr=e)]

    def stat_fill(self, d):
        """FOR over the index range of an array, setting each element."""
        free = [f for f in self.for_free if f not in self.active_for
                and self.p.vars[f]['ty'] == 'int' and self.p.vars[f].get('lo') is None]
        ts = [x for x in self.targets(lambda t: t in SCALARS)
              if x[2] and x[2][-1][0] == 'i' and len(x[2][-1][1]) == 1]
        if not free or not ts:
            return None
        v = self.r.choice(free)
        name, level, path, t = self.r.choice(ts)
        des = self.make_des(name, level, path, t)
        lo, hi = path[-1][1][0][0], path[-1][1][0][1]
        idx = E('var', 'int', name=v)
        idx.rng = (lo, hi)
        des.kids[-1] = idx
        self.active_for.append(v)
        rhs = self.scalar_rhs(t)
        self.active_for.remove(v)
        step, steptext = None, None
        if self.r.random() < 0.4:
            step = self.r.choice(list(self.steps))
            steptext = self.steps[step]
        a, b = (lo, hi) if step is None or step > 0 else (hi, lo)
        return [S('for', var=v, lo=self.lit(a), hi=self.lit(b), step=step, steptext=steptext,
                  body=[S('dassign', target=des, expr=rhs)])]

    def stat_with(self, d):
        ts = self.targets(lambda t: is_struct(t) and t['k'] == 'rec')
        if not ts:
            return None
        name, level, path, t = self.r.choice(ts)
        des = self.make_des(name, level, path, t)
        hidden = []
        for f, _ in t['fields']:
            if f in self.p.vars and self.p.vars[f]['role'] == 'normal':
                self.p.vars[f]['role'] = 'hidden'
                hidden.append(f)
        self.with_stack.append(t)
        body = self.gen_seq(d - 1, self.r.randint(1, 3))
        self.with_stack.pop()
        for f in hidden:
            self.p.vars[f]['role'] = 'normal'
        return [S('with', des=des, body=body)]

    # -- the start and the end of the program
    def leaves(self, t, path=()):
        """Every scalar, set and pointer object below a type, as selector
        lists with literal index values."""
        if not is_struct(t) or t['k'] in ('set', 'ptr'):
            yield list(path), t
            return
        if t['k'] == 'rec':
            for f, ft in t['fields']:
                yield from self.leaves(ft, path + (('f', f),))
            return
        def combos(ds):
            if not ds:
                yield ()
                return
            for v in range(ds[0][0], ds[0][1] + 1):
                for rest in combos(ds[1:]):
                    yield (v,) + rest
        for vals in combos(t['dims']):
            yield from self.leaves(t['elem'], path + (('v', vals, t['dims']),))

    def leaf_des(self, name, path, ty):
        sel, kids = [], []
        for s in path:
            if s[0] == 'f':
                sel.append(s)
            else:
                sel.append(('i', len(s[1])))
                for v, d in zip(s[1], s[2]):
                    k = self.lit(v)
                    k.rng = (d[0], d[1])
                    kids.append(k)
        e = E('des', ty, name=name, kids=kids)
        e.sel, e.wlevel = sel, None
        return e

    def build(self):
        rm.Gen.build(self)
        r = self.r
        init, fin = [], []
        for n, t in self.p.svars.items():
            for path, lt in self.leaves(t):
                mk = (lambda n=n, path=path, lt=lt: self.leaf_des(n, path, lt))
                if not is_struct(lt):
                    if isinstance(lt, tuple):
                        continue
                    init.append(S('dassign', target=mk(), expr=self.init_literal(lt)))
                    fin.extend(self.observe_value(mk, lt))
                elif lt['k'] == 'set':
                    init.append(S('dassign', target=mk(), expr=self.gen_setlit(lt)))
                    fin.extend(self.observe_set(mk, lt))
                else:
                    init.append(S('dassign', target=mk(), expr=E('nil', 'ptr')))
                    cond = E('cmp', 'bool', op='=', opt='=', kids=[mk(), E('nil', 'ptr')])
                    fin.append(S('if', arms=[(cond, [self.fold(7)])], els=None))
        r.shuffle(init)
        self.p.init = self.p.init + init
        for s in rm.all_stats(self.p.body):
            if s.kind == 'for' and s.step in self.steps and r.random() < 0.5:
                s.steptext = self.steps[s.step]
        # gm2 12 crashes on (+a[i]) + x and (+a[i]) / x: no + before an element
        # (a sign before a sign before an element: until none is left)
        signed = not self.kit
        while signed:
            signed = [e for e in rm.all_exprs(self.p.body)
                      if e.kind == 'pos' and e.kids[0].kind == 'des']
            for e in signed:
                e.become(e.kids[0])
        self.p.fin = self.p.fin[:-1] + fin + self.p.fin[-1:]

    def init_literal(self, ty):
        r = self.r
        if ty == 'int':
            return self.lit(r.randint(-20, 40))
        if ty == 'bool':
            v = r.random() < 0.5
            return E('lit', 'bool', val=v, text='TRUE' if v else 'FALSE')
        if ty == 'char':
            c = r.choice(rm.CHARS)
            return E('lit', 'char', val=ord(c), text=rm.char_text(c, r))
        t, v = self.real_lit_text()
        return E('lit', 'real', val=v, text=t)

    def fold(self, x):
        """hh := (hh * 3 + x) MOD 1009, x a whole-number node or value."""
        if not isinstance(x, E):
            x = self.lit(x)
        hv = E('var', 'int', name='hh')
        m = E('bin', 'int', op='*', kids=[hv, self.lit(3)])
        a = E('bin', 'int', op='+', kids=[m, x])
        return S('assign', target='hh', expr=E('bin', 'int', op='MOD', kids=[a, self.lit(1009)]))

    def observe_set(self, mk, t):
        lo, hi = self.set_bounds(t)
        ety = elem_ty(t)
        if ety == 'int':
            fv = E('var', 'int', name='fo')
            fv.rng = (lo, hi)
            cond = E('in', 'bool', kids=[fv, mk()])
            body = [S('if', arms=[(cond, [self.fold(E('var', 'int', name='fo'))])], els=None)]
            return [S('for', var='fo', lo=self.lit(lo), hi=self.lit(hi), step=None,
                      steptext=None, body=body)]
        out = []
        vals = range(lo, hi + 1) if ety != 'char' else [ord(c) for c in OBS_CHARS]
        for i, v in enumerate(vals):
            cond = E('in', 'bool', kids=[self.elem_lit(ety, v, lo, hi), mk()])
            out.append(S('if', arms=[(cond, [self.fold(i + 1)])], els=None))
        return out

    # -- checks before the run and repairs
    def static_ranges(self, m):
        """A constant index or set element outside its range (the kit refuses
        such a module), as (node, why), or None."""
        for e in rm.all_exprs(self.p.init + self.p.body + self.p.fin):
            rng = getattr(e, 'rng', None)
            if rng is not None and rm.is_const(e):
                try:
                    v = m.ev(e)
                except Unsafe as u:
                    return u.node, u.why
                if not rng[0] <= v <= rng[1]:
                    return e, 'constant index'
                if v in getattr(e, 'avoid', ()):
                    return e, 'constant element that another one names'
        return None

    def repair_own(self, node, why):
        """An index or set element outside its range becomes a literal inside
        it; a set element one that no other element of its literal names."""
        rng = getattr(node, 'rng', None)
        if not isinstance(node, E) or rng is None:
            return False
        avoid = getattr(node, 'avoid', set())
        if node.ty == 'char':
            c = self.r.choice([c for c in rm.CHARS if ord(c) not in avoid])
            node.become(E('lit', 'char', val=ord(c), text=rm.char_text(c, self.r)))
            return True
        v = self.r.choice([v for v in range(rng[0], rng[1] + 1) if v not in avoid])
        if isinstance(node.ty, tuple):
            node.become(E('lit', node.ty, val=v, text=self.p.enums[node.ty[1]][v]))
        else:
            node.become(self.lit(v))
        return True


class KitGen(WholeGen):
    """Modules of the kit's whole language that gm2 does not build alike:
    arrays indexed by CHAR subranges and enumerations (with whole numbers),
    set literals whose elements repeat values, are variables anywhere or are
    ranges with variable bounds, strings of any length up to the array's
    (the rest 0C), BOOLEAN constants defined by relations, and signs before
    array elements. Only tolvar-cc builds them."""
    kit = True


def generate(seed, gm2=False, kit=False):
    """(module text, model exit status) of the seed; gm2: the text for gm2;
    kit: a module of KitGen."""
    global GM2_TEXT
    g, v = rm.generate_gen(seed, KitGen if kit else WholeGen)
    GM2_TEXT = gm2
    try:
        text = g.text(v).replace('generated by random_modules.py', 'generated by whole_modules.py')
    finally:
        GM2_TEXT = False
    return text, v


def main(argv):
    gm2, kit = '--gm2' in argv, '--kit' in argv
    return rm.main([a for a in argv if a not in ('--gm2', '--kit')],
                   lambda s: generate(s, gm2, kit)[0])


if __name__ == '__main__':
    sys.exit(main(sys.argv))
