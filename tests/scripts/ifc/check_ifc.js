// Reads an IFC file with web-ifc, a reader independent of IFC++: the schema must be IFC4, every
// line must parse, every entity's attribute count must equal the arity of web-ifc's IFC4 class,
// and the attributes IFC4 makes mandatory must be set for every entity kind the program writes
// (a kind missing from the table is an error too). Prints one JSON object: the count per type;
// per named building element the box of its triangulated body in the file's frame (Z up) and the
// signed volume of web-ifc's triangles; per named element the state of its closed shells read
// from the file's own loops (every edge used once each way, and the signed volume of the
// loops); the closed shells of the file (bars too) that are open or turned inward, with their
// owner; every element on its own: kind, box, volume, whether it belongs to a stair, and its
// storey's levels (the storey's Elevation and the height its name gives, through containment
// and aggregation); and every reinforcing bar: name, diameter, length and whether it has a body.
// Exits non-zero on the first problem found.
//   node check_ifc.js FILE.ifc
'use strict';
const fs = require('fs');
const path = require('path');
const WebIFC = require(path.join(__dirname, '../../node_modules/web-ifc/web-ifc-api-node.js'));

// Mandatory attributes per entity, by position among web-ifc's class attributes (a derived
// attribute is not among them, so IFCSIUNIT starts at UnitType), from the IFC4 schema.
// The second number is the least size of a list attribute.
const MANDATORY = {
  IFCPERSON: [],
  IFCORGANIZATION: [[1]],
  IFCPERSONANDORGANIZATION: [[0], [1]],
  IFCOWNERHISTORY: [[0], [1], [7]],
  IFCAPPLICATION: [[0], [1], [2], [3]],
  IFCSIUNIT: [[0], [2]],
  IFCUNITASSIGNMENT: [[0, 1]],
  IFCAXIS2PLACEMENT3D: [[0]],
  IFCCARTESIANPOINT: [[0, 1]],
  IFCDIRECTION: [[0, 2]],
  IFCLOCALPLACEMENT: [[1]],
  IFCPROJECT: [[0]],
  IFCBUILDING: [[0]],
  IFCBUILDINGSTOREY: [[0]],
  IFCRELAGGREGATES: [[0], [4], [5, 1]],
  IFCRELCONTAINEDINSPATIALSTRUCTURE: [[0], [4, 1], [5]],
  IFCGEOMETRICREPRESENTATIONCONTEXT: [[2], [4]],
  IFCPRODUCTDEFINITIONSHAPE: [[2, 1]],
  IFCSHAPEREPRESENTATION: [[0], [3, 1]],
  IFCFACETEDBREP: [[0]],
  IFCCLOSEDSHELL: [[0, 1]],
  IFCFACE: [[0, 1]],
  IFCFACEOUTERBOUND: [[0], [1]],
  IFCFACEBOUND: [[0], [1]],
  IFCPOLYLOOP: [[0, 3]],
  IFCBOUNDINGBOX: [[0], [1], [2], [3]],
  IFCBEAM: [[0]],
  IFCCOLUMN: [[0]],
  IFCWALL: [[0]],
  IFCSLAB: [[0]],
  IFCSTAIR: [[0]],
  IFCSTAIRFLIGHT: [[0]],
  IFCBUILDINGELEMENTPART: [[0]],
  IFCREINFORCINGBAR: [[0]],
  IFCELEMENTASSEMBLY: [[0]],
};
const ELEMENTS = ['IFCBEAM', 'IFCCOLUMN', 'IFCWALL', 'IFCSLAB', 'IFCSTAIR', 'IFCSTAIRFLIGHT', 'IFCBUILDINGELEMENTPART'];

function decodeStep(text) {
  return text.replace(/\\X2\\([0-9A-F]+)\\X0\\/g, (m, hex) => {
    let out = '';
    for (let i = 0; i < hex.length; i += 4) out += String.fromCharCode(parseInt(hex.substr(i, 4), 16));
    return out;
  });
}

async function main() {
  const file = process.argv[2];
  const api = new WebIFC.IfcAPI();
  await api.Init();
  const data = fs.readFileSync(file);
  const model = api.OpenModel(new Uint8Array(data));
  const schema = api.GetModelSchema(model);
  if (schema !== 'IFC4') throw new Error('schema ' + schema);
  const ids = api.GetAllLines(model);
  const counts = {};
  const names = {};
  for (let i = 0; i < ids.size(); ++i) {
    const id = ids.get(i);
    const raw = api.GetRawLineData(model, id);
    const name = api.GetNameFromTypeCode(raw.type);
    const upper = name.toUpperCase();
    const cls = WebIFC.IFC4[name] || Object.values(WebIFC.IFC4).find((c) => c && c.name && c.name.toUpperCase() === name);
    if (!cls) throw new Error('#' + id + ': unknown IFC4 type ' + name);
    // web-ifc's classes leave out derived attributes that the file writes as '*'.
    const derived = { IFCSIUNIT: 1 }[upper] || 0;
    if (raw.arguments.length !== cls.length + derived)
      throw new Error('#' + id + ' ' + name + ': ' + raw.arguments.length + ' attributes, IFC4 has ' + cls.length);
    const mandatory = MANDATORY[upper];
    if (!mandatory) throw new Error('#' + id + ': no mandatory-attribute entry for ' + name);
    for (const [position, least] of mandatory) {
      const index = position + derived;
      const value = raw.arguments[index];
      if (value === null || value === undefined)
        throw new Error('#' + id + ' ' + name + ': mandatory attribute ' + index + ' unset');
      if (least !== undefined && (!Array.isArray(value) || value.length < least))
        throw new Error('#' + id + ' ' + name + ': attribute ' + index + ' needs at least ' + least + ' entries');
    }
    api.GetLine(model, id);
    counts[name] = (counts[name] || 0) + 1;
    if (ELEMENTS.includes(upper) && raw.arguments[2]) names[id] = decodeStep(String(raw.arguments[2].value));
  }

  // Boxes of the triangulated bodies. web-ifc hands out Y-up coordinates: (X, Y, Z) of the file
  // becomes (X, Z, -Y); undone here, so the boxes are in the file's frame.
  const boxes = {};
  const volumes = {};
  const elementBoxes = {};
  api.StreamAllMeshes(model, (mesh) => {
    const name = names[mesh.expressID];
    if (name === undefined) return;
    const box = boxes[name] || (boxes[name] = { min: [Infinity, Infinity, Infinity], max: [-Infinity, -Infinity, -Infinity] });
    const own = elementBoxes[mesh.expressID] ||
      (elementBoxes[mesh.expressID] = { min: [Infinity, Infinity, Infinity], max: [-Infinity, -Infinity, -Infinity], volume: 0 });
    volumes[name] = volumes[name] || 0;
    for (let g = 0; g < mesh.geometries.size(); ++g) {
      const placed = mesh.geometries.get(g);
      const geometry = api.GetGeometry(model, placed.geometryExpressID);
      const vertices = api.GetVertexArray(geometry.GetVertexData(), geometry.GetVertexDataSize());
      const m = placed.flatTransformation;
      const indices = api.GetIndexArray(geometry.GetIndexData(), geometry.GetIndexDataSize());
      const world = (k) => {
        const x = vertices[6 * k], y = vertices[6 * k + 1], z = vertices[6 * k + 2];
        return [m[0] * x + m[4] * y + m[8] * z + m[12], m[1] * x + m[5] * y + m[9] * z + m[13],
                m[2] * x + m[6] * y + m[10] * z + m[14]];
      };
      for (let t = 0; t + 2 < indices.length; t += 3) {
        const a = world(indices[t]), b = world(indices[t + 1]), c = world(indices[t + 2]);
        const v = (a[0] * (b[1] * c[2] - b[2] * c[1]) - a[1] * (b[0] * c[2] - b[2] * c[0]) +
                   a[2] * (b[0] * c[1] - b[1] * c[0])) / 6;
        volumes[name] += v;
        own.volume += v;
      }
      for (let v = 0; v < vertices.length; v += 6) {
        const x = vertices[v], y = vertices[v + 1], z = vertices[v + 2];
        const wx = m[0] * x + m[4] * y + m[8] * z + m[12];
        const wy = m[1] * x + m[5] * y + m[9] * z + m[13];
        const wz = m[2] * x + m[6] * y + m[10] * z + m[14];
        const p = [wx, -wz, wy];
        for (let k = 0; k < 3; ++k) {
          box.min[k] = Math.min(box.min[k], p[k]);
          box.max[k] = Math.max(box.max[k], p[k]);
          own.min[k] = Math.min(own.min[k], p[k]);
          own.max[k] = Math.max(own.max[k], p[k]);
        }
      }
      if (geometry.delete) geometry.delete();
    }
  });
  // The shells, from the file's own loops: each bound's loop in the sense it is used in (its
  // flag), every directed edge between the shell's points once and its reverse once (edges are
  // the points' own, not their coordinates': a lapped stirrup touches itself where its hook
  // lies on its corner, and two points at one place that no face joins are a crack); volume by
  // the divergence theorem.
  const raw = (id) => api.GetRawLineData(model, id);
  const ref = (v) => (v && typeof v === 'object' && v.type === 5 ? v.value : null);
  const coordinates = {};
  const pointOf = (id) => {
    if (!coordinates[id]) coordinates[id] = raw(id).arguments[0].map((c) => Number(c.value));
    return coordinates[id];
  };
  const flag = (v) => !(v && (v.value === 'F' || v.value === false || v.value === '.F.'));
  function shellState(shellId) {
    const edges = new Map();
    let volume = 0;
    for (const face of raw(shellId).arguments[0]) {
      for (const boundRef of raw(ref(face)).arguments[0]) {
        const bound = raw(ref(boundRef));
        let loopIds = raw(ref(bound.arguments[0])).arguments[0].map((p) => ref(p));
        if (!flag(bound.arguments[1])) loopIds = loopIds.slice().reverse();
        const loop = loopIds.map(pointOf);
        const a = [0, 0, 0];
        for (let i = 0; i < loop.length; ++i) {
          const p = loop[i], q = loop[(i + 1) % loop.length];
          a[0] += p[1] * q[2] - p[2] * q[1];
          a[1] += p[2] * q[0] - p[0] * q[2];
          a[2] += p[0] * q[1] - p[1] * q[0];
          const e = loopIds[i] + '>' + loopIds[(i + 1) % loop.length];
          edges.set(e, (edges.get(e) || 0) + 1);
        }
        if (loop.length) volume += (loop[0][0] * a[0] + loop[0][1] * a[1] + loop[0][2] * a[2]) / 6;
      }
    }
    let closed = edges.size > 0;
    for (const [e, n] of edges) {
      const [p, q] = e.split('>');
      if (n !== 1 || edges.get(q + '>' + p) !== 1) closed = false;
    }
    return { closed, volume };
  }
  const shells = {};
  const badShells = [];
  const shellIds = api.GetLineIDsWithType(model, WebIFC.IFCCLOSEDSHELL);
  const stateOf = {};
  for (let i = 0; i < shellIds.size(); ++i) {
    const id = shellIds.get(i);
    stateOf[id] = shellState(id);
  }
  // The product each shell belongs to, for the report of the bad ones.
  const ownerOfShell = {};
  for (let i = 0; i < ids.size(); ++i) {
    const id = ids.get(i);
    const line = raw(id);
    const type = api.GetNameFromTypeCode(line.type).toUpperCase();
    if (!(ELEMENTS.includes(type) || type === 'IFCREINFORCINGBAR')) continue;
    const shape = ref(line.arguments[6]);
    if (!shape) continue;
    for (const r of raw(shape).arguments[2])
      for (const item of raw(ref(r)).arguments[3] || []) {
        const entity = raw(ref(item));
        if (api.GetNameFromTypeCode(entity.type).toUpperCase() === 'IFCFACETEDBREP')
          ownerOfShell[ref(entity.arguments[0])] = { id, type, name: line.arguments[2] ? decodeStep(String(line.arguments[2].value)) : '' };
      }
  }
  for (const [id, state] of Object.entries(stateOf))
    if (!state.closed || !(state.volume > 0)) badShells.push({ shell: Number(id), ...state, owner: ownerOfShell[id] || null });

  // Every element on its own (names may repeat across storeys): its storey's levels, from the
  // storey's Elevation up by the storey's height (the span its name gives, "( 标高 a~b )"; the
  // name's lower level must be the Elevation), through containment and the aggregation above it.
  const storeyOf = {};
  const levelsOf = {};
  for (const id of Array.from({ length: api.GetLineIDsWithType(model, WebIFC.IFCBUILDINGSTOREY).size() },
                              (_, k) => api.GetLineIDsWithType(model, WebIFC.IFCBUILDINGSTOREY).get(k))) {
    const line = raw(id);
    const name = decodeStep(String(line.arguments[2].value));
    const elevation = line.arguments[9];
    if (!elevation || elevation.value === undefined) throw new Error('#' + id + ' ' + name + ': no Elevation');
    const base = Number(elevation.value);
    const m = /标高 (-?[0-9.]+)~(-?[0-9.]+)/.exec(name);
    if (!m) throw new Error('#' + id + ' ' + name + ': no levels in the name');
    if (Math.abs(Number(m[1]) - base) > 0.0005)
      throw new Error('#' + id + ' ' + name + ': Elevation ' + base + ' is not the level the name gives');
    levelsOf[id] = [base, base + Number(m[2]) - Number(m[1])];
  }
  const contained = api.GetLineIDsWithType(model, WebIFC.IFCRELCONTAINEDINSPATIALSTRUCTURE);
  for (let i = 0; i < contained.size(); ++i) {
    const rel = raw(contained.get(i));
    for (const e of rel.arguments[4]) storeyOf[ref(e)] = ref(rel.arguments[5]);
  }
  const aggregates = api.GetLineIDsWithType(model, WebIFC.IFCRELAGGREGATES);
  const parentOf = {};
  for (let i = 0; i < aggregates.size(); ++i) {
    const rel = raw(aggregates.get(i));
    for (const e of rel.arguments[5]) parentOf[ref(e)] = ref(rel.arguments[4]);
  }
  const storeyLevels = (id) => {
    for (let k = id, n = 0; k !== undefined && n < 64; k = parentOf[k], ++n)
      if (storeyOf[k] !== undefined) return levelsOf[storeyOf[k]] || null;
    return null;
  };
  const typeOf = (id) => api.GetNameFromTypeCode(raw(id).type).toUpperCase();
  // Whether the element is a stair or hangs below one (its flights and landings).
  const inStair = (id) => {
    for (let k = id, n = 0; k !== undefined && n < 64; k = parentOf[k], ++n)
      if (typeOf(k) === 'IFCSTAIR') return true;
    return false;
  };
  const elements = Object.entries(elementBoxes).map(([id, box]) => ({
    id: Number(id), name: names[id], type: typeOf(Number(id)), stair: inStair(Number(id)), min: box.min, max: box.max,
    volume: box.volume, levels: storeyLevels(Number(id)),
  }));
  // Every reinforcing bar as a bar schedule reads it.
  const bars = [];
  const barIds = api.GetLineIDsWithType(model, WebIFC.IFCREINFORCINGBAR);
  const number = (v) => (v && v.value !== undefined && v.value !== null ? Number(v.value) : null);
  for (let i = 0; i < barIds.size(); ++i) {
    const id = barIds.get(i);
    const line = raw(id);
    let body = false;
    const shape = ref(line.arguments[6]);
    if (shape)
      for (const r of raw(shape).arguments[2])
        for (const item of raw(ref(r)).arguments[3] || [])
          if (api.GetNameFromTypeCode(raw(ref(item)).type).toUpperCase() === 'IFCFACETEDBREP') body = true;
    bars.push({ id, name: line.arguments[2] ? decodeStep(String(line.arguments[2].value)) : '',
                diameter: number(line.arguments[9]), area: number(line.arguments[10]), length: number(line.arguments[11]),
                body });
  }
  for (const [id, name] of Object.entries(names)) {
    const shape = ref(raw(Number(id)).arguments[6]);
    if (!shape) continue;
    const list = shells[name] || (shells[name] = []);
    for (const r of raw(shape).arguments[2]) {
      const representation = raw(ref(r));
      for (const item of representation.arguments[3] || []) {
        const entity = raw(ref(item));
        if (api.GetNameFromTypeCode(entity.type).toUpperCase() !== 'IFCFACETEDBREP') continue;
        list.push(stateOf[ref(entity.arguments[0])]);
      }
    }
  }
  console.log(JSON.stringify({ counts, boxes, volumes, shells, badShells, elements, bars }));
  api.CloseModel(model);
}

main().catch((e) => {
  console.error(String(e && e.stack || e));
  process.exit(1);
});
