#!/usr/bin/python3
"""Writes the GFC text fixtures of the GFC reader and model tests, each from a compact
description, with the values the description gives beside it (NAME.expect.json).

Run from any folder: /usr/bin/python3 tests/data/gfc/make_fixtures.py
"""
import json
import os

HERE = os.path.dirname(os.path.abspath(__file__))


class Ref:
    def __init__(self, n):
        self.n = n


class Enum:
    def __init__(self, name):
        self.name = name


class Real:
    """A REAL written as given (e.g. 3000 written as an integer)."""

    def __init__(self, text):
        self.text = text


def fmt(v):
    if v is None:
        return '$'
    if isinstance(v, bool):
        return '.T.' if v else '.F.'
    if isinstance(v, int):
        return str(v)
    if isinstance(v, float):
        r = repr(v)
        return r if ('.' in r or 'e' in r) else r + '.'
    if isinstance(v, Real):
        return v.text
    if isinstance(v, str):
        return "'" + v.replace('\\', '\\\\').replace("'", "\\'").replace('\n', '\\n').replace('\r', '\\r') + "'"
    if isinstance(v, Ref):
        return '#%d' % v.n
    if isinstance(v, Enum):
        return '.%s.' % v.name
    if isinstance(v, (list, tuple)):
        return '(' + ','.join(fmt(x) for x in v) + ')'
    raise TypeError(v)


class Gfc:
    """A GFC file under construction; add() returns the new entity's number."""

    def __init__(self, schema='GFC3X1', codepage='65001', prefix='GFC'):
        self.schema, self.codepage, self.prefix = schema, codepage, prefix
        self.lines = []
        self.next = 1

    def add(self, type_name, *attrs, number=None):
        n = number if number is not None else self.next
        self.next = max(self.next, n + 1)
        name = type_name if not type_name.startswith('GFC') else self.prefix + type_name[3:]
        self.lines.append('#%d=%s(%s);' % (n, name, ','.join(fmt(a) for a in attrs)))
        return n

    # --- building blocks of the model fixtures ---
    def vec2(self, x, y):
        return self.add('GFCVECTOR2D', float(x), float(y))

    def vec3(self, x, y, z):
        return self.add('GFCVECTOR3D', float(x), float(y), float(z))

    def coords3(self, origin=(0, 0, 0), x=(1, 0, 0), y=(0, 1, 0), z=(0, 0, 1)):
        o = self.vec3(*origin)
        vx = self.vec3(*x) if x else None
        vy = self.vec3(*y) if y else None
        vz = self.vec3(*z) if z else None
        return self.add('GFCCOORDINATES3D', Ref(o), *(Ref(v) if v else None for v in (vx, vy, vz)))

    def props(self, values, owners):
        """A property set of Code -> Val entries (the Python type picks the property class),
        related to the owners."""
        entries = []
        for code, val in values.items():
            if isinstance(val, bool):
                entries.append(self.add('GFCBOOLEANPROPERTY', code, code, None, val))
            elif isinstance(val, int):
                entries.append(self.add('GFCINTEGERPROPERTY', code, code, None, val))
            elif isinstance(val, float):
                entries.append(self.add('GFCDOUBLEPROPERTY', code, code, None, val))
            elif isinstance(val, str):
                entries.append(self.add('GFCSTRINGPROPERTY', code, code, None, val))
            elif isinstance(val, Ref):
                entries.append(self.add('GFCGEOPROPERTY', code, code, None, val))
            else:
                raise TypeError(val)
        ps = self.add('GFCPROPERTYSET', 'props', [Ref(e) for e in entries])
        self.add('GFCRELDEFINESBYPROPERTIES', 'rel', Ref(ps), [Ref(o) for o in owners])
        return ps

    def element(self, etype, id_='', name='', props=None, shapes=(), number=None):
        n = self.add('GFCELEMENT', id_, name, etype, [], [Ref(s) for s in shapes], number=number)
        if props:
            self.props(props, [n])
        return n

    def aggregate(self, relating, related):
        return self.add('GFCRELAGGREGATES', 'agg', Ref(relating), [Ref(r) for r in related])

    def voids(self, opening, elements):
        return self.add('GFCRELVOIDSELEMENT', 'void', Ref(opening), [Ref(e) for e in elements])

    def rect_extrusion(self, x, y, length, origin=(0, 0, 0), direction=(0, 0, 1), position_x=None,
                       with_len=True):
        pos = None
        if position_x is not None:
            pos = self.add('GFCCOORDINATES2D', Ref(self.vec2(0, 0)), Ref(self.vec2(*position_x)), None)
        sec = self.add('GFCRECTANGLESECTION', Ref(pos) if pos else None, float(x), float(y))
        d = self.vec3(*direction)
        lc = self.coords3(origin)
        return self.add('GFCEXTRUDEDAREASOLIDSHAPE', Ref(lc), None, Ref(sec), Ref(d),
                        float(length) if with_len else None)

    def grid_line(self, start, end):
        line = self.add('GFCLINE3D', Ref(self.vec3(*start)), Ref(self.vec3(*end)))
        shape = self.add('GFCGEOMETRYSHAPE', Ref(self.coords3()), None, [Ref(line)])
        return self.element('14-06.81.02', shapes=[shape])

    def text(self, crlf=False, bom=False, header_case=str.upper):
        head = [
            header_case('HEADER') + ';',
            "FILE_DESCRIPTION(('%s'),'%s');" % (self.schema, self.codepage),
            "FILE_NAME('fixture.gfc','2026-01-01T00:00:00',('kvta'),('kvta'),'','','');",
            "FILE_SCHEMA(('%s'));" % self.schema,
            header_case('ENDSEC') + ';',
            header_case('DATA') + ';',
        ]
        out = '\r\n' if crlf else '\n'
        body = out.join(head + self.lines + [header_case('ENDSEC') + ';']) + out
        return ('\ufeff' if bom else '') + body


def write(name, data, expect, limit=50000):
    if isinstance(data, str):
        data = data.encode('utf-8')
    with open(os.path.join(HERE, name + '.gfc'), 'wb') as f:
        f.write(data)
    with open(os.path.join(HERE, name + '.expect.json'), 'w', encoding='utf-8') as f:
        json.dump(expect, f, ensure_ascii=False, indent=1, sort_keys=True)
        f.write('\n')
    assert len(data) < limit, name


# --- reader fixtures: value forms ----------------------------------------------------------------
# "entities": number -> {"type", "attrs"} with attrs encoded as {"i": int}, {"d": float},
# {"s": text}, {"b": bool}, {"e": enum}, {"r": number}, {"l": [items]} or null (unset).

def values_fixtures():
    g = Gfc()
    g.add('GFCSTRINGPROPERTY', "it's", 'a\nb\rc\\d', '', "梁 乗")
    g.add('GFCINTEGERPROPERTY', 'n', 'Limb', None, -2147483648)
    g.add('GFCDOUBLEPROPERTY', 'd', 'DevElev', None, Real('3000'))
    g.add('GFCDOUBLEPROPERTY', 'd', 'Exp', None, Real('-1.5E3'))
    g.add('GFCVECTOR3D', Real('1'), Real('2.'), Real('+3.25'))
    g.add('GFCSIMPLEVERTEX', Ref(99), Real('0'), Enum('AT_ACL'))
    g.add('GFCBOOLEANPROPERTY', 'b', 'PrecastSlabPostCasting', None, False)
    g.add('GFCUNKNOWNTHING', [], [[], [Ref(1), [Ref(2)]]], (), 7, True, Enum('X_Y'))
    g.add('GFCVECTOR2D', 1.0, 2.0, 3.0)  # a count no layout has: generic
    g.add('GFCBREPBODY', [Ref(20)], [Ref(21)])
    g.add('GFCBREPBODY', Ref(30), [Ref(20), Ref(22)], [])
    expect = {'schema': 'GFC3X1', 'entities': {
        '1': {'type': 'GfcStringProperty', 'names': ['Name', 'Code', 'Extension', 'Val'],
              'attrs': [{'s': "it's"}, {'s': 'a\nb\rc\\d'}, {'s': ''}, {'s': '梁 乗'}]},
        '2': {'type': 'GfcIntegerProperty', 'attrs': [{'s': 'n'}, {'s': 'Limb'}, None, {'i': -2147483648}]},
        '3': {'type': 'GfcDoubleProperty', 'attrs': [{'s': 'd'}, {'s': 'DevElev'}, None, {'d': 3000.0}]},
        '4': {'type': 'GfcDoubleProperty', 'attrs': [{'s': 'd'}, {'s': 'Exp'}, None, {'d': -1500.0}]},
        '5': {'type': 'GfcVector3d', 'attrs': [{'d': 1.0}, {'d': 2.0}, {'d': 3.25}]},
        '6': {'type': 'GfcSimpleVertex', 'attrs': [{'r': 99}, {'d': 0.0}, {'e': 'AT_ACL'}]},
        '7': {'type': 'GfcBooleanProperty', 'attrs': [{'s': 'b'}, {'s': 'PrecastSlabPostCasting'}, None,
                                                      {'b': False}]},
        '8': {'type': 'GFCUNKNOWNTHING', 'names': ['', '', '', '', '', ''],
              'attrs': [{'l': []}, {'l': [{'l': []}, {'l': [{'r': 1}, {'l': [{'r': 2}]}]}]}, {'l': []},
                        {'i': 7}, {'b': True}, {'e': 'X_Y'}]},
        '9': {'type': 'GFCVECTOR2D', 'attrs': [{'d': 1.0}, {'d': 2.0}, {'d': 3.0}]},
        '10': {'type': 'GfcBrepBody', 'names': ['Faces', 'Edges'], 'attrs': [{'l': [{'r': 20}]}, {'l': [{'r': 21}]}]},
        '11': {'type': 'GfcBrepBody', 'names': ['CustomPropSet', 'Faces', 'Edges'],
               'attrs': [{'r': 30}, {'l': [{'r': 20}, {'r': 22}]}, {'l': []}]},
    }}
    write('values_forms', g.text(), expect)

    # GFC3X0: names with the prefix GFC2, CRLF line ends, a byte order mark, keywords in lower case.
    g = Gfc(schema='GFC3X0', prefix='GFC2')
    g.add('GFCVECTOR2D', 5, Real('6.5'))
    g.add('GFCLINE2D', Ref(1), Ref(1))
    write('values_gfc2_crlf_bom', g.text(crlf=True, bom=True, header_case=str.lower), {
        'schema': 'GFC3X0', 'entities': {
            '1': {'type': 'GfcVector2d', 'attrs': [{'d': 5.0}, {'d': 6.5}]},
            '2': {'type': 'GfcLine2d', 'attrs': [{'r': 1}, {'r': 1}]}}})

    # Code page 936: strings are decoded; a trail byte 0x5C is no escape.
    g = Gfc(codepage='936')
    g.add('GFCSTRINGPROPERTY', '乗梁', 'ElementName', '', "a\\'乗")
    data = g.text().encode('gbk')
    write('values_cp936', data, {'schema': 'GFC3X1', 'entities': {
        '1': {'type': 'GfcStringProperty', 'attrs': [{'s': '乗梁'}, {'s': 'ElementName'}, {'s': ''}, {'s': "a\\'乗"}]}}})


# --- reader fixtures: refused inputs ---------------------------------------------------------------

def refused_fixtures():
    good = Gfc()
    good.add('GFCVECTOR2D', 1.0, 2.0)
    good.add('GFCSTRINGPROPERTY', 'a', 'b', 'c', 'd')
    base = good.text()

    def refuse(name, data, error, line=None, column=None):
        expect = {'error': error}
        if line is not None:
            expect['where'] = 'line %d, column %d' % (line, column)
        write('refused_' + name, data, expect)

    refuse('binary', b'GFCB\x00\x01\x02\x03' + bytes(range(32)), 'binary form')
    refuse('json', '{"header": {"schema": "GFC3X1"}, "data": []}', 'JSON form')
    refuse('first_line', 'ISO-10303-21;\n' + base, 'does not start with HEADER;', 1, 1)
    refuse('old_schema', base.replace('GFC3X1', 'GFC2X0'), 'older than GFC3X0')
    refuse('older_schema', base.replace('GFC3X1', 'GFC1X9'), 'older than GFC3X0')
    refuse('cut_entity', base[:base.index("'c','d'") + 2], 'unterminated string', 8, 30)
    refuse('cut_list', base[:base.index("1.0,2.0") + 3], 'unbalanced brackets', 7, 15)
    refuse('unbalanced', base.replace('(1.0,2.0)', '((1.0,2.0)'), 'unbalanced brackets')
    refuse('bad_escape', base.replace("'d'", "'a\\tb'"), "bad escape '\\t'", 8, 36)
    refuse('big_number', base.replace('#1=', '#2147483648='), 'above 2147483647', 7, 2)
    refuse('big_integer', base.replace('1.0,2.0', '2147483648,2.0'), '32-bit range', 7, 16)
    refuse('deep_nesting', base.replace('1.0,2.0', '(' * 40 + ')' * 40 + ',2.0'), 'nested more than 32')
    refuse('no_endsec', base[:base.rindex('ENDSEC')], 'no ENDSEC')
    refuse('bad_utf8', base.replace("'d'", "'\xff'").encode('latin-1'), 'not valid UTF-8')


# --- model fixtures ------------------------------------------------------------------------------
# "objects": number -> expected fields of that object after reading ("kind", "id", "children",
# lists of numbers for the typed lists, ...); "buildings": numbers in order; "converted": the
# same after convertToModelSpace of the first building; "nonEmptyFloors": per building.

CODES = {
    11: ['14-07.35.00', '14-07.35.07', '14-07.35.20', '14-07.35.25', '14-07.35.30', '14-07.84.00'],
    10: ['14-07.40.00', '14-07.40.07', '14-07.40.10', '14-07.40.15', '14-07.40.20', '14-07.40.25',
         '14-07.40.30', '14-07.40.35', '14-07.40.45'],
    12: ['14-07.20.00', '14-07.20.07', '14-07.20.10', '14-07.20.15', '14-07.20.20', '14-07.20.25',
         '14-07.20.30'],
    5: ['14-07.45.00', '14-07.45.10', '14-07.45.12', '14-07.45.15'],
    6: ['14-09.05.10', '14-14.05.10'],
    7: ['14-07.82.07'],
    8: ['14-11.10.10', '14-11.10.05'],
    9: ['14-12.05.05'],
    1: ['14-07.45.22'],
    13: ['14-07.50.00', '14-07.50.07', '14-07.50.15'],
}


def etype_fixture():
    g = Gfc()
    objects = {}
    for kind, codes in CODES.items():
        for code in codes:
            objects[str(g.element(code))] = {'kind': kind}
    for code, kind in [('14-07.40.00 ', 2), ('14-07.40.0', 2), ('14-06.81.04', 3), ('14-06.81.04.99', 3),
                       ('14-06.81.02', 4), ('14-06.81.02xy', 4), ('14-06.81.03', 2), ('', 2), ('x', 2)]:
        objects[str(g.element(code))] = {'kind': kind}
    objects[str(g.add('GFCELEMENT', 'id', 'no code', None, [], []))] = {'kind': 2}
    objects[str(g.add('GFCBUILDING', 'b', 'B'))] = {'kind': 15}
    objects[str(g.add('GFCFLOOR', 'f', 'F', 3000.0, 1, 0.0, 1, ''))] = {'kind': 14}
    objects[str(g.add('GFCPROJECT', 'p', 'P'))] = {'kind': 0}
    objects[str(g.add('GFCELEMENTTYPE', 't', 'T', '14-07.40.00'))] = {'kind': 0}
    write('model_etype', g.text(), {'objects': objects})


def linking_fixture():
    g = Gfc()
    b1 = g.add('GFCBUILDING', 'b1', 'B1')
    f1 = g.add('GFCFLOOR', 'f1', 'F1', 3000.0, 1, 0.0, 1, '')
    slab = g.element('14-07.45.00', 'S1')
    opening = g.element('14-07.82.07', 'H1', props={'ParentObjectID': 'S1', 'ProtectiveThickness': 30})
    wall = g.element('14-07.20.00', 'W1')
    beam = g.element('14-07.40.00', 'B1')
    g.aggregate(b1, [f1])
    # The floor is aggregated by two relations: both link (the second alone would lose the slab).
    g.aggregate(f1, [slab, opening])
    g.aggregate(f1, [wall, beam])
    g.voids(opening, [slab])
    b2 = g.add('GFCBUILDING', 'b2', 'B2')
    f2 = g.add('GFCFLOOR', 'f2', 'F2', 3000.0, 1, 0.0, 2, '')
    col = g.element('14-07.35.00', 'C1')
    g.aggregate(b2, [f2, 9999])
    g.aggregate(f2, [col])
    g.add('GFCRELAGGREGATES', 'dangling', Ref(8888), [Ref(col)])
    # An entity number given twice: the later entity is the one kept.
    g.element('14-07.20.00', 'first', number=500)
    g.element('14-07.40.00', 'second', number=500)
    g.aggregate(f2, [500])
    write('model_linking', g.text(), {
        'buildings': [b1, b2],
        'objects': {
            str(b1): {'floors': [f1], 'level': 1},
            str(f1): {'plates': [slab], 'walls': [wall], 'beams': [beam], 'slabHoles': [], 'level': 2},
            str(slab): {'openings': [opening], 'holes': []},
            str(opening): {'kind': 7, 'parentObjectId': 'S1', 'protectiveThickness': 30},
            str(b2): {'floors': [f2]},
            str(f2): {'columns': [col], 'beams': [500]},
            '500': {'kind': 10, 'id': 'second'},
        }})


def cycle_fixture():
    g = Gfc()
    b = g.add('GFCBUILDING', 'b', 'B')
    f = g.add('GFCFLOOR', 'f', 'F', 3000.0, 1, 0.0, 1, '')
    wall = g.element('14-07.20.00', 'W', shapes=[g.rect_extrusion(200, 3000, 2800)])
    hole_b = g.element('14-07.82.07', 'HB', props={'ParentObjectID': 'x'})
    hole_c = g.element('14-07.82.07', 'HC', props={'ParentObjectID': 'y'})
    g.voids(hole_b, [wall, hole_c])
    g.voids(hole_c, [hole_b])  # two openings that void each other
    # Entities that refer to each other and to themselves.
    x = g.add('GFCUNKNOWN', Ref(g.next), Ref(g.next + 1))
    y = g.add('GFCUNKNOWN', Ref(x))
    g.aggregate(b, [f])
    g.aggregate(f, [wall, x, b])  # the building under its own floor
    write('model_cycle', g.text(), {'buildings': [b], 'objects': {
        str(b): {'floors': [f]}, str(f): {'walls': [wall]}, str(wall): {'openings': [hole_b]},
        str(hole_b): {'openings': [hole_c], 'parentObjectId': 'x'}, str(hole_c): {'openings': [hole_b]},
        str(x): {'children': [x, y]}, str(y): {'children': [x]}}})


def properties_fixture():
    g = Gfc()
    b = g.add('GFCBUILDING', 'b', 'B')
    f = g.add('GFCFLOOR', 'f', 'F', 3000.0, 1, 0.0, 1, '')
    s12 = g.element('14-07.45.00', '12')
    s15 = g.element('14-07.45.00', '15')
    v1, v2 = g.vec2(100, 200), g.vec2(300, 400)
    line = g.add('GFCLINE2D', Ref(v1), Ref(v2))
    rb1 = g.element('14-07.45.22', 'R1', props={
        'RelationRevitSlabID': '12, 15 ,,20', 'BarInfo': 'C8@200', 'CurveData': Ref(line)})
    rb2 = g.element('14-07.45.22', 'R2', props={'RelationRevitSlabID': '99', 'BarInfo': 'A@B@150'})
    rb3 = g.element('14-07.45.22', 'R3', props={'RelationRevitSlabID': '15', 'BarInfo': 'C8'})
    spans = json.dumps({'BeamSpans': [{'BottomBar': '3C20', 'HoopBar': 'A8@100(2)', 'SideLabelBar': '',
                                       'LeftSupportBar': '2C22'}, {'BottomBar': 'ignored'}]})
    beam1 = g.element('14-07.40.00', 'BM1', props={
        'TopHoriBar': '2C18', 'TopThroughBar': '2C16', 'BottomHoriBar': '2C20', 'SideBar': 'G2C12',
        'HoopBar': 'A8@200', 'Limb': ' 4', 'StartPtTopElev': 6000.0, 'BeamSpansInfo': spans,
        'ProtectiveThickness': 0, 'ConcGradeID': 5, 'AseismaticLevel': 1, 'Thickness': 250,
        'PrecastSlabPostCasting': True})
    spans2 = json.dumps({'BeamSpans': [{'LeftSupportBar': '', 'RightSupportBar': '2C25'}]})
    beam2 = g.element('14-07.40.00', 'BM2', props={'BeamSpansInfo': spans2, 'StartPtTopElev': 0.0,
                                                   'ProtectiveThickness': 30.0})
    beam3 = g.element('14-07.40.00', 'BM3', props={'TopThroughBar': '2C16', 'BeamSpansInfo': spans2,
                                                   'Limb': 'x', 'ProtectiveThickness': 30})
    beam4 = g.element('14-07.40.00', 'BM4', props={'TopHoriBar': '2C18', 'BeamSpansInfo': '{not json'})
    sbe = json.dumps({
        'PointBars': [{'ID': 1, 'BarInfo': '1C25', 'GeoPoint': 'x=100 y=-50'},
                      {'ID': 2, 'BarInfo': '1C25', 'GeoPoint': 'X= 1.5e2,Y=-2', 'IsVirture': False},
                      {'ID': 3, 'BarInfo': 'virtual', 'GeoPoint': 'x=1 y=1', 'IsVirture': True},
                      {'BarInfo': None}],
        'LineBars': [{'BarInfo': '2C20', 'AssitLineList': [{'RelativeIDs': [7, 3]}, {'RelativeIDs': [7]},
                                                           {'Other': 1}]},
                     {'AssitLineList': 5}]})
    col = g.element('14-07.35.00', 'C1', props={'SBEInfo': sbe})
    box = g.element('14-11.10.10', 'CB', props={'DevElev': 'high', 'ElementName': '接线盒'})
    ws = g.element('14-12.05.05', 'WS', props={'DevElev': 150.0, 'NominalDiameter': 100.0,
                                                'CasingOuterDiameter': 140.0})
    joint = g.element('14-09.05.10', 'J1', props={'RelationSlabID': '12'})
    # A property set two levels below an element (under a shape) is not used.
    deep_shape = g.add('GFCGEOMETRYSHAPE', None, None, [])
    deep = g.element('14-07.20.00', 'W-deep', shapes=[deep_shape])
    g.props({'ProtectiveThickness': 40}, [deep_shape])
    g.aggregate(b, [f])
    g.aggregate(f, [s12, s15, rb1, rb2, rb3, beam1, beam2, beam3, beam4, col, box, ws, joint, deep])
    write('model_properties', g.text(), {
        'buildings': [b],
        'objects': {
            str(rb1): {'relatedSlabIds': ['12', '15', '20', '12', '15', '20'], 'barSpec': 'C8', 'barSpacing': 200,
                       'lineStart': [100, 200], 'lineEnd': [300, 400], 'id': 'R1'},
            str(rb2): {'relatedSlabIds': ['99', '99'], 'barSpec': 'A@B', 'barSpacing': 150},
            str(rb3): {'barSpec': '', 'barSpacing': 0},
            str(s12): {'rebarSettings': [rb1], 'joints': [joint]},
            str(s15): {'rebarSettings': [rb1, rb3]},
            str(f): {'rebarSettings': [rb2], 'slabJoints': []},
            str(beam1): {'topBar': '2C22', 'bottomBar': '3C20', 'sideBar': 'G2C12', 'hoopBar': 'A8@100(2)',
                         'limb': 4, 'startPtTopElev': 6000, 'protectiveThickness': 25, 'concGradeId': 5,
                         'aseismaticLevel': 1, 'thickness': 250, 'precastSlabPostCasting': True, 'name': ''},
            str(beam2): {'topBar': '2C25', 'protectiveThickness': 25, 'startPtTopElev': 0},
            str(beam3): {'topBar': '2C16', 'limb': 0, 'protectiveThickness': 30},
            str(beam4): {'topBar': '2C18'},
            str(col): {'pointBars': [[100, -50, '1C25', 1], [150, -2, '1C25', 2], [0, 0, '', 0]],
                       'lineBars': [[[3, 7], '2C20'], [[], '']]},
            str(box): {'devElev': 0, 'elementName': '接线盒'},
            str(ws): {'devElev': 150, 'nominalDiameter': 100, 'casingOuterDiameter': 140},
            str(deep): {'protectiveThickness': 25},
        }})


def geometry_fixture():
    g = Gfc()
    b = g.add('GFCBUILDING', 'b', 'B')
    f = g.add('GFCFLOOR', 'f', 'F', 3000.0, 1, 0.0, 1, '')
    members = []
    rect = [[-200, -300, 0, 0], [200, -300, 0, 0], [200, 300, 0, 0], [-200, 300, 0, 0]]
    col = g.element('14-07.35.00', 'C1', shapes=[g.rect_extrusion(400, 600, 3000, origin=(1000, 2000, 0))])
    col2 = g.element('14-07.35.00', 'C2', shapes=[g.rect_extrusion(400, 600, 3000, position_x=(0, 1))])
    col3 = g.element('14-07.35.00', 'C3', shapes=[g.add(
        'GFCEXTRUDEDAREASOLIDSHAPE', Ref(g.coords3((1000, 2000, 3000), x=(0, 1, 0), y=(-1, 0, 0))), None,
        Ref(g.add('GFCRECTANGLESECTION', None, 400.0, 600.0)), Ref(g.vec3(0, 0, 1)), 3000.0)])
    members += [col, col2, col3]
    # A composite curve of three lines and one arc.
    sec = g.add('GFCRECTANGLESECTION', None, 200.0, 500.0)
    segs = []
    pts = [(0, 0), (4000, 0), (4000, 3000), (0, 3000)]
    for i in range(3):
        segs.append(g.add('GFCLINE2D', Ref(g.vec2(*pts[i])), Ref(g.vec2(*pts[i + 1]))))
    segs.insert(2, g.add('GFCARC2D', Ref(g.vec2(0, 0)), 100.0, 0.0, 1.0, False))
    sweep = g.add('GFCCOMPOSITECURVE2DSWEPTSOLIDSHAPE', Ref(g.coords3()), None, Ref(sec), [Ref(s) for s in segs])
    beam = g.element('14-07.40.00', 'BM', shapes=[sweep])
    members.append(beam)
    # An arbitrary polygon section with an arc vertex.
    verts = []
    for (x, y, r, a) in [(0, 0, 0, 'AT_LINE'), (1000, 0, 500, 'AT_ACS'), (1000, 800, 0, 'AT_CL')]:
        verts.append(g.add('GFCSIMPLEVERTEX', Ref(g.vec2(x, y)), float(r), Enum(a)))
    loop = g.add('GFCSIMPLELOOP', [Ref(v) for v in verts])
    poly = g.add('GFCSIMPLEPOLYGON', [Ref(loop)])
    arb = g.add('GFCARBITRARYSECTION', Ref(poly))
    slab_shape = g.add('GFCEXTRUDEDAREASOLIDSHAPE', Ref(g.coords3((0, 0, 2900))), None, Ref(arb),
                       Ref(g.vec3(0, 0, 1)), 120.0)
    slab = g.element('14-07.45.00', 'S1', shapes=[slab_shape])
    members.append(slab)
    # A B-rep: one face chained from two coedge lines given head to tail in opposite directions
    # (the loop repeats its start point), one face whose plane has no DirV; one edge.
    a, bb, c = g.vec2(0, 0), g.vec2(1000, 0), g.vec2(1000, 500)
    l1 = g.add('GFCLINE2D', Ref(a), Ref(bb))
    l2 = g.add('GFCLINE2D', Ref(g.vec2(0, 0.01)), Ref(c))  # runs backwards onto the chain's end
    l2b = g.add('GFCLINE2D', Ref(c), Ref(bb))
    co = [g.add('GFCCOEDGE', Ref(l), 0, True) for l in (l1, l2b, l2)]
    cl = g.add('GFCCOEDGELISTEX', [Ref(x) for x in co])
    plane = g.add('GFCPLANE', Ref(g.vec3(0, 0, 100)), Ref(g.vec3(1, 0, 0)), Ref(g.vec3(0, 0, 1)), None, None)
    face = g.add('GFCFACE', [Ref(cl)], Ref(plane), None, True, 0)
    plane2 = g.add('GFCPLANE', Ref(g.vec3(0, 0, 0)), Ref(g.vec3(1, 0, 0)), None, None, None)
    face2 = g.add('GFCFACE', [Ref(cl)], Ref(plane2), None, True, 1)
    eline = g.add('GFCLINE3D', Ref(g.vec3(0, 0, 0)), Ref(g.vec3(0, 0, 3000)))
    edge = g.add('GFCEDGE', Ref(eline), 0, 1, 0, 0, 0, 1)
    body = g.add('GFCBREPBODY', [Ref(face), Ref(face2)], [Ref(edge)])
    brep_shape = g.add('GFCGEOMETRYSHAPE', Ref(g.coords3((10, 20, 30))), None, [Ref(body)])
    # Its circular swept solid is never read, its extrusion has no length: the B-rep is used.
    circ = g.add('GFCCIRCLESECTION', None, 250.0)
    circ_shape = g.add('GFCEXTRUDEDAREASOLIDSHAPE', Ref(g.coords3()), None, Ref(circ), Ref(g.vec3(0, 0, 1)), None)
    wall = g.element('14-07.20.00', 'W1', shapes=[circ_shape, brep_shape])
    members.append(wall)
    # Edges only.
    body2 = g.add('GFCBREPBODY', Ref(99999), [], [Ref(edge)])
    stair = g.element('14-07.50.00', 'ST', shapes=[g.add('GFCGEOMETRYSHAPE', Ref(g.coords3()), None, [Ref(body2)])])
    members.append(stair)
    # An extrusion without length alone: the swept-solid case reads its profile, with no path.
    wall2 = g.element('14-07.20.00', 'W2', shapes=[g.rect_extrusion(200, 1000, 0, with_len=False)])
    members.append(wall2)
    # Grid lines.
    gy = g.grid_line((0, 5000, 0), (0, 0, 0))
    gx = g.grid_line((0, 0, 0), (6000, 100, 0))
    gx2 = g.grid_line((0, -500, 0), (6000, -500, 0))
    members += [gy, gx, gx2]
    g.aggregate(b, [f])
    g.aggregate(f, members)
    write('model_geometry', g.text(), {
        'buildings': [b],
        'objects': {
            str(col): {'origin': [1000, 2000, 0], 'xAxis': [1, 0, 0], 'zAxis': [0, 0, 1],
                       'profile': [rect], 'path': [[[0, 0, 0], [0, 0, 3000]]],
                       'box': [[-200, -300, 0], [200, 300, 3000]]},
            str(col2): {'profile': [[[-300, 200, 0, 0], [-300, -200, 0, 0], [300, -200, 0, 0], [300, 200, 0, 0]]]},
            str(beam): {'path': [[[0, 0, 0], [4000, 0, 0]], [[4000, 0, 0], [4000, 3000, 0]], [],
                                 [[4000, 3000, 0], [0, 3000, 0]]]},
            str(slab): {'profile': [[[0, 0, 0, 0], [1000, 0, 500, 1], [1000, 800, 0, 4]]],
                        'path': [[[0, 0, 0], [0, 0, 120]]], 'origin': [0, 0, 2900]},
            str(wall): {'faces': [[[0, 0, 100], [1000, 0, 100], [1000, 0, 600]]],
                        'edges': [[0, 0, 0], [0, 0, 3000]], 'faceStarts': [0], 'edgeStarts': [0],
                        'origin': [10, 20, 30], 'box': [[0, 0, 0], [1000, 0, 3000]]},
            str(stair): {'faces': [], 'edges': [[0, 0, 0], [0, 0, 3000]]},
            str(wall2): {'profile': [[[-100, -500, 0, 0], [100, -500, 0, 0], [100, 500, 0, 0], [-100, 500, 0, 0]]],
                         'path': [], 'box': [[0, 0, 0], [0, 0, 0]]},
            str(gy): {'points': [[0, 0, 0], [0, 5000, 0]], 'orientation': 1},
            str(gx): {'points': [[0, 0, 0], [6000, 100, 0]], 'orientation': 0},
            str(f): {'gridDots': [gx2, gx, gy]},
        },
        'converted': {
            str(col): {'origin': [1, 0, -2], 'xAxis': [1, 0, 0], 'yAxis': [0, 1, 0], 'zAxis': [0, 0, 1],
                       'profile': [[[x / 1000 for x in v[:3]] + [0] for v in rect]],
                       'path': [[[0, 0, 0], [0, 3, 0]]]},
            str(gy): {'points': [[0, 0, 0], [0, 0, -5]], 'orientation': 2},
            str(col3): {'origin': [1, 3, -2], 'xAxis': [0, 0, -1], 'yAxis': [0, 1, 0], 'zAxis': [1, 0, 0]},
        }})


def floors_fixture():
    g = Gfc()
    b = g.add('GFCBUILDING', 'b', 'B')
    f3 = g.add('GFCFLOOR', 'f3', 'F3', 3000.0, 1, 6000.0, 3, '')
    f1 = g.add('GFCFLOOR', 'f1', 'F1', Real('2800'), 1, 0.0, 1, '')
    f2 = g.add('GFCFLOOR', 'f2', 'F2', 3000.0, 1, 3000.0, 2, '')
    f0 = g.add('GFCFLOOR', 'f0', 'F0', 3000.0, 1, -3000.0, 0, '')
    fg = g.add('GFCFLOOR', 'fg', 'Grid only', 3000.0, 1, 0.0, 5, '')
    # Elevation of floor 1: level 2800, placed at (100, 200, 2800) with a turned frame.
    elev_shape = g.add('GFCGEOMETRYSHAPE', Ref(g.coords3((100, 200, 2800), x=(0, 1, 0), y=None, z=(0, 0, 1))),
                       None, [])
    elev = g.element('14-06.81.04', 'E1', props={'absolutelevel': 2800.0}, shapes=[elev_shape])
    s0 = g.element('14-07.45.00', 'P0')
    s1 = g.element('14-07.45.00', 'P1')
    s2 = g.element('14-07.45.00', 'P2')
    j1 = g.element('14-09.05.10', 'J1', props={'RelationSlabID': 'P0'})  # floor 1 -> plate of floor 0
    j2 = g.element('14-09.05.10', 'J2', props={'RelationSlabID': 'P1'})  # floor 2 -> floor 1: stays
    h0 = g.element('14-07.82.07', 'H0', props={'ParentObjectID': 'P1'})  # floor 0 -> plate of floor 1
    h2 = g.element('14-07.82.07', 'H2', props={'ParentObjectID': 'P2'})
    bm1 = g.element('14-07.40.00', 'BM1', props={'StartPtTopElev': 5600.0})
    bm0 = g.element('14-07.40.00', 'BM0', props={'StartPtTopElev': 0.0})
    bm3 = g.element('14-07.40.00', 'BM3', props={'StartPtTopElev': 9000.0})
    elev3 = g.element('14-06.81.04', 'E3')  # no absolutelevel: -1000
    gd = g.grid_line((0, 0, 0), (100, 0, 0))
    g.aggregate(b, [f3, f1, f2, f0, fg])
    g.aggregate(f0, [s0, h0])
    g.aggregate(f1, [elev, s1, j1, bm1, bm0])
    g.aggregate(f2, [s2, j2, h2])
    g.aggregate(f3, [elev3, bm3])
    g.aggregate(fg, [gd])
    write('model_floors', g.text(), {
        'buildings': [b],
        'nonEmptyFloors': [[f0, f1, f2, f3]],
        'objects': {
            str(b): {'floors': [f0, f1, f2, f3, fg]},
            str(f1): {'startFloorNo': 1, 'height': 2800, 'elevation': elev, 'origin': [100, 200, 2800],
                      'xAxis': [0, 1, 0], 'yAxis': [-1, 0, 0], 'zAxis': [0, 0, 1], 'slabJoints': [], 'id': ''},
            str(f0): {'slabHoles': [], 'origin': [0, 0, 0], 'xAxis': [0, 0, 0]},
            str(f2): {'slabJoints': [j2], 'slabHoles': []},
            str(s0): {'joints': [j1]},
            str(s1): {'holes': [h0]},
            str(s2): {'holes': [h2]},
            str(elev): {'absoluteLevel': 2800, 'id': ''},
            str(elev3): {'absoluteLevel': -1000},
            str(bm1): {'startPtTopElev': 2800},
            str(bm0): {'startPtTopElev': 0},
            str(bm3): {'startPtTopElev': 9000},
        }})


def conversion_fixture():
    g = Gfc()
    b = g.add('GFCBUILDING', 'b', 'B')
    # Floor 1: grid lines that only touch at an end point give no origin.
    f1 = g.add('GFCFLOOR', 'f1', 'F1', 3000.0, 1, 0.0, 1, '')
    t1 = g.grid_line((0, 0, 0), (5000, 0, 0))
    t2 = g.grid_line((5000, 0, 0), (5000, 4000, 0))
    t3 = g.grid_line((0, 9000, 0), (5000, 9000, 0))
    el = g.element('14-07.20.00', 'W', shapes=[g.rect_extrusion(200, 3000, 2800, origin=(1000, 2000, 3000),
                                                                 direction=(0, 1, 0))])
    # Floor 2: a proper crossing at (3000, 1000).
    f2 = g.add('GFCFLOOR', 'f2', 'F2', 3000.0, 1, 3000.0, 2, '')
    c1 = g.grid_line((0, 1000, 0), (8000, 1000, 0))
    c2 = g.grid_line((3000, -2000, 0), (3000, 6000, 0))
    c3 = g.grid_line((0, 7000, 0), (8000, 7000, 0))
    box = g.element('14-11.10.10', 'CB', props={'DevElev': 300.0},
                    shapes=[g.rect_extrusion(100, 100, 50, origin=(4000, 2000, 0))])
    g.aggregate(b, [f1, f2])
    g.aggregate(f1, [t1, t2, t3, el])
    g.aggregate(f2, [c1, c2, c3, box])
    write('model_conversion', g.text(), {
        'buildings': [b],
        'objects': {str(el): {'origin': [1000, 2000, 3000], 'xAxis': [1, 0, 0]}},
        'converted': {
            str(el): {'origin': [-2, 3, -1], 'xAxis': [1, 0, 0], 'yAxis': [0, 1, 0], 'zAxis': [0, 0, 1],
                      'path': [[[0, 0, 0], [0, 0, -2.8]]]},
            str(box): {'origin': [1, 0, -1], 'devElev': 0.3},
            str(c1): {'points': [[0, 0, -1], [8, 0, -1]], 'origin': [-3, 0, 1], 'orientation': 0},
            str(c2): {'orientation': 2},
            str(f1): {'origin': [0, 0, 0]},
        }})


# --- import building ---------------------------------------------------------------------------
# Two storeys on a 3 x 2 bay grid (6 m bays), the same building with the storey height written in
# millimetres and in metres. "floors": per storey record the counts and values the import's floor
# records must hold, by construction.

BAY = 6000
GRID_X = [0, BAY, 2 * BAY, 3 * BAY]
GRID_Y = [0, BAY, 2 * BAY]


def column_bars(per_corner=1):
    """12 bars, four per side of a 0.6 x 0.6 column (cover to bar centres 50 mm), or two bars
    side by side at each corner."""
    pts = []
    coords = [-250, -250 + 500 / 3, -250 + 1000 / 3, 250]
    for r, y in enumerate(coords):
        for c, x in enumerate(coords):
            if r not in (0, 3) and c not in (0, 3):
                continue
            corner = r in (0, 3) and c in (0, 3)
            for k in range(per_corner if corner else 1):
                pts.append((x + (40 if c == 0 else -40) * k, y))
    bars = [{'ID': i + 1, 'BarInfo': '1C25', 'GeoPoint': 'x=%g y=%g' % p} for i, p in enumerate(pts)]
    outer = [b['ID'] for b in bars]
    return json.dumps({'PointBars': bars,
                       'LineBars': [{'BarInfo': 'C10@100/200', 'AssitLineList': [{'RelativeIDs': outer}]}]})


def swept(g, section, points, origin):
    """A composite-curve sweep of a section along plan points (file millimetres)."""
    segs = [g.add('GFCLINE2D', Ref(g.vec2(*points[i])), Ref(g.vec2(*points[i + 1]))) for i in range(len(points) - 1)]
    return g.add('GFCCOMPOSITECURVE2DSWEPTSOLIDSHAPE', Ref(g.coords3(origin)), None, Ref(section),
                 [Ref(s) for s in segs])


def brep_box(g, origin, size):
    """One planar face of a box as a B-rep body."""
    x, y = size
    a, b, c, d = g.vec2(0, 0), g.vec2(x, 0), g.vec2(x, y), g.vec2(0, y)
    lines = [g.add('GFCLINE2D', Ref(p), Ref(q)) for p, q in ((a, b), (b, c), (c, d), (d, a))]
    co = [g.add('GFCCOEDGE', Ref(l), 0, True) for l in lines]
    cl = g.add('GFCCOEDGELISTEX', [Ref(x) for x in co])
    plane = g.add('GFCPLANE', Ref(g.vec3(0, 0, 0)), Ref(g.vec3(1, 0, 0)), Ref(g.vec3(0, 0, 1)), None, None)
    face = g.add('GFCFACE', [Ref(cl)], Ref(plane), None, True, 0)
    body = g.add('GFCBREPBODY', [Ref(face)], [])
    return g.add('GFCGEOMETRYSHAPE', Ref(g.coords3(origin)), None, [Ref(body)])


def import_building(height, storeys=2):
    g = Gfc()
    b = g.add('GFCBUILDING', 'b', 'B')
    beam_sec = g.add('GFCRECTANGLESECTION', None, 300.0, 600.0)
    wall_sec = g.add('GFCRECTANGLESECTION', None, 200.0, 3000.0)
    spans = json.dumps({'BeamSpans': [{'BottomBar': '4C25', 'HoopBar': 'C8@100/200(2)'}]})
    floors, expect = [], []
    door_sec = g.add('GFCRECTANGLESECTION', None, 900.0, 2100.0)
    for storey in range(storeys):
        z = 3000 * storey
        f = g.add('GFCFLOOR', 'f%d' % storey, 'F%d' % (storey + 1), height, 1, float(z), storey + 1, '')
        floors.append(f)
        members = []
        for x in GRID_X:
            members.append(g.grid_line((x, -1000, 0), (x, GRID_Y[-1] + 1000, 0)))
        for y in GRID_Y:
            members.append(g.grid_line((-1000, y, 0), (GRID_X[-1] + 1000, y, 0)))
        n = 0
        for y in GRID_Y:
            for x in GRID_X:
                n += 1
                members.append(g.element('14-07.35.00', 'C%d-%d' % (storey, n), 'KZ1', shapes=[
                    g.rect_extrusion(600, 600, 3000, origin=(x, y, z))],
                    props={'SBEInfo': column_bars(2 if n == 1 else 1), 'ConcGradeID': 5}))
        beam_props = {'HoopBar': 'C8@100/200(2)', 'TopThroughBar': '2C25', 'BottomThroughBar': '4C25',
                      'BeamSpansInfo': spans, 'StartPtTopElev': float(z + 3000)}
        beams = 0
        for y in GRID_Y:
            for i in range(3):
                beams += 1
                members.append(g.element('14-07.40.00', 'BX%d-%d' % (storey, beams), 'KL%d' % (beams % 3 + 1),
                                         shapes=[swept(g, beam_sec, [(GRID_X[i], y), (GRID_X[i + 1], y)],
                                                       (0, 0, z + 2700))], props=dict(beam_props)))
        for x in GRID_X:
            for i in range(2):
                beams += 1
                members.append(g.element('14-07.40.00', 'BY%d-%d' % (storey, beams), 'KL%d' % (beams % 3 + 1),
                                         shapes=[swept(g, beam_sec, [(x, GRID_Y[i]), (x, GRID_Y[i + 1])],
                                                       (0, 0, z + 2700))], props=dict(beam_props)))
        # An L of two walls meeting at (18, 12), and a T: a wall along y = 6 crossed by the column
        # at (12, 6), with a stem down to y = 0.
        walls = [[(12000, 12000), (18000, 12000)], [(18000, 12000), (18000, 6000)],
                 [(6000, 6000), (18000, 6000)], [(9000, 6000), (9000, 0)]]
        for k, pts in enumerate(walls):
            members.append(g.element('14-07.20.00', 'W%d-%d' % (storey, k + 1), 'Q1',
                                     shapes=[swept(g, wall_sec, pts, (0, 0, z + 1500))]))
        # A door 0.9 wide and 2.1 high in the first leg of the L, placed at x = 15 and swept
        # across the wall in its own frame.
        door = g.element('14-07.60.00', 'D%d' % storey, 'M1',
                         shapes=[swept(g, door_sec, [(0, -100), (0, 100)], (15000, 12000, z + 1050))])
        g.aggregate(members[-4], [door])
        # A plate over the two bays from x = 0 to 12 and y = 0 to 6, with a hole and a joint.
        plate_id = 'P%d' % storey
        # A precast slab with a cast topping ("PrecastSlabPostCasting"): its regions are laid out
        # in panels.
        plate = g.element('14-07.45.00', plate_id, 'B1', props={'PrecastSlabPostCasting': True}, shapes=[
            g.rect_extrusion(12000, 6000, 120, origin=(6000, 3000, z + 2880))])
        hole = g.element('14-07.82.07', 'H%d' % storey, props={'ParentObjectID': plate_id}, shapes=[
            g.rect_extrusion(400, 400, 120, origin=(3000, 3000, z + 2880))])
        joint = g.element('14-09.05.10', 'J%d' % storey, props={'RelationSlabID': plate_id}, shapes=[
            g.rect_extrusion(20, 6000, 120, origin=(3000, 3000, z + 2880))])
        v1, v2, v3 = g.vec2(0, 0), g.vec2(1000, 0), g.vec2(0, 1000)
        rx = g.element('14-07.45.22', 'RX%d' % storey, props={
            'RelationRevitSlabID': plate_id, 'BarInfo': 'C8@200', 'CurveData': Ref(g.add('GFCLINE2D', Ref(v1), Ref(v2)))})
        ry = g.element('14-07.45.22', 'RY%d' % storey, props={
            'RelationRevitSlabID': plate_id, 'BarInfo': 'C8/C10@150',
            'CurveData': Ref(g.add('GFCLINE2D', Ref(v1), Ref(v3)))})
        box = g.element('14-11.10.10', 'CB%d' % storey, props={'DevElev': 0.0, 'ElementName': '接线盒'},
                        shapes=[brep_box(g, (2000, 2000, z + 2880), (100, 100))])
        stop = g.element('14-12.05.05', 'WS%d' % storey, props={'DevElev': 0.0, 'NominalDiameter': 100.0,
                                                                'CasingOuterDiameter': 140.0},
                         shapes=[brep_box(g, (4000, 2000, z + 2880), (140, 140))])
        members += [plate, hole, joint, rx, ry, box, stop]
        g.aggregate(f, members)
        expect.append({'columns': 12, 'beams': 17, 'walls': 4, 'plates': 1, 'plateHoles': 1, 'joints': 1,
                       'xAxes': len(GRID_Y), 'yAxes': len(GRID_X), 'cableBoxes': 1, 'waterStops': 1,
                       'storeyHeight': 3.0, 'plateRb': [8, 0, 2, 200, 8, 10, 2, 150],
                       'plateArea': 72.0, 'holeArea': 0.16, 'wallOpenings': 1})
    g.aggregate(b, floors)
    return g.text(), {'floors': expect}


def import_fixtures():
    for name, height in (('import_building_mm', Real('3000')), ('import_building_m', 3.0)):
        text, expect = import_building(height)
        write(name, text, expect, limit=120000)  # a whole two-storey building
    # Four storeys of the same building for the import on worker threads.
    text, expect = import_building(Real('3000'), storeys=4)
    write('import_building_4', text, expect, limit=240000)


# --- the whole job's building --------------------------------------------------------------------
# The building of the whole-job window test's plan drawing (tests/data/job/job_plan.py) as a GFC
# model: two storeys of 3000 on a 3 x 2 grid of 6 m x 5 m bays, 500 x 500 columns on the grid
# points, 300 x 600 beams between them (KL1 along x, KL2 along y, the plan notation's bars), the
# first two bays of the row y = 0 closed by 200 thick walls instead of beams, one post-cast slab a
# bay with a 600 x 500 opening in the middle bay of that row. Plan coordinates as the drawing's,
# each storey on the same plan. "floors": what each storey holds, by construction.

JOB_BX, JOB_BY, JOB_NX, JOB_NY, JOB_HEIGHT = 6000, 5000, 3, 2, 3000


def job_column_bars(half=250, cover=50, per_side=3):
    """Point bars around a square column: per_side bars on each side (corners shared), their
    centres the cover inside the faces, one hoop around them all."""
    a = half - cover
    coords = [-a + 2 * a * k / (per_side - 1) for k in range(per_side)]
    pts = [(x, y) for y in coords for x in coords if x in (coords[0], coords[-1]) or y in (coords[0], coords[-1])]
    bars = [{'ID': i + 1, 'BarInfo': '1C20', 'GeoPoint': 'x=%g y=%g' % p} for i, p in enumerate(pts)]
    return json.dumps({'PointBars': bars,
                       'LineBars': [{'BarInfo': 'C8@100/200',
                                     'AssitLineList': [{'RelativeIDs': [b['ID'] for b in bars]}]}]})


def job_building(storeys=2):
    g = Gfc()
    b = g.add('GFCBUILDING', 'b', 'JOB')
    beam_sec = g.add('GFCRECTANGLESECTION', None, 300.0, 600.0)
    wall_sec = g.add('GFCRECTANGLESECTION', None, 200.0, float(JOB_HEIGHT))
    xs = [i * JOB_BX for i in range(JOB_NX + 1)]
    ys = [j * JOB_BY for j in range(JOB_NY + 1)]
    floors, expect = [], []
    for storey in range(storeys):
        z = JOB_HEIGHT * storey
        f = g.add('GFCFLOOR', 'f%d' % storey, '%dF' % (storey + 1), Real(str(JOB_HEIGHT)), 1, float(z), storey + 1, '')
        floors.append(f)
        # The axis grid 2 m beyond the outer columns; the crossing of the first two is the plan's
        # origin, the corner column's centre.
        members = [g.grid_line((-2000, y, 0), (xs[-1] + 2000, y, 0)) for y in ys]
        members += [g.grid_line((x, -2000, 0), (x, ys[-1] + 2000, 0)) for x in xs]
        columns = beams = walls = 0
        for y in ys:
            for x in xs:
                columns += 1
                members.append(g.element('14-07.35.00', 'C%d-%d' % (storey, columns), 'KZ1', shapes=[
                    g.rect_extrusion(500, 500, JOB_HEIGHT, origin=(x, y, z))],
                    props={'SBEInfo': job_column_bars(), 'ConcGradeID': 5}))

        def beam(name, a, c):
            spans = json.dumps({'BeamSpans': [{'BottomBar': '3C20', 'HoopBar': 'C8@100/200(2)'}]})
            return g.element('14-07.40.00', 'B%d-%d' % (storey, beams), name,
                             shapes=[swept(g, beam_sec, [a, c], (0, 0, z + JOB_HEIGHT - 300))],
                             props={'HoopBar': 'C8@100/200(2)', 'TopThroughBar': '2C20', 'BottomThroughBar': '3C20',
                                    'BeamSpansInfo': spans, 'StartPtTopElev': float(z + JOB_HEIGHT)})

        for j, y in enumerate(ys):
            for i in range(JOB_NX):
                if j == 0 and i < 2:
                    walls += 1
                    members.append(g.element('14-07.20.00', 'W%d-%d' % (storey, walls), 'Q1', shapes=[
                        swept(g, wall_sec, [(xs[i], y), (xs[i + 1], y)], (0, 0, z + JOB_HEIGHT / 2))]))
                else:
                    beams += 1
                    members.append(beam('KL1', (xs[i], y), (xs[i + 1], y)))
        for x in xs:
            for j in range(JOB_NY):
                beams += 1
                members.append(beam('KL2', (x, ys[j]), (x, ys[j + 1])))
        plates = holes = 0
        for j in range(JOB_NY):
            for i in range(JOB_NX):
                plates += 1
                plate_id = 'P%d-%d' % (storey, plates)
                members.append(g.element('14-07.45.00', plate_id, 'B1', props={'PrecastSlabPostCasting': True}, shapes=[
                    g.rect_extrusion(JOB_BX, JOB_BY, 120, origin=(xs[i] + JOB_BX / 2, ys[j] + JOB_BY / 2,
                                                                   z + JOB_HEIGHT - 120))]))
                if (i, j) == (1, 0):
                    holes += 1
                    members.append(g.element('14-07.82.07', 'H%d' % storey, props={'ParentObjectID': plate_id},
                                             shapes=[g.rect_extrusion(600, 500, 120, origin=(
                                                 xs[1] + 2300, 2250, z + JOB_HEIGHT - 120))]))
        g.aggregate(f, members)
        expect.append({'columns': columns, 'beams': beams, 'walls': walls, 'plates': plates, 'plateHoles': holes,
                       'xAxes': len(ys), 'yAxes': len(xs), 'storeyHeight': JOB_HEIGHT / 1000})
    g.aggregate(b, floors)
    return g.text(), {'floors': expect}


def job_fixture():
    text, expect = job_building()
    write('job_building', text, expect, limit=120000)


def main():
    values_fixtures()
    refused_fixtures()
    etype_fixture()
    linking_fixture()
    cycle_fixture()
    properties_fixture()
    geometry_fixture()
    floors_fixture()
    conversion_fixture()
    import_fixtures()
    job_fixture()


if __name__ == '__main__':
    main()
